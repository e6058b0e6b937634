/*
 * Carries named values from a parameter list into a prepared statement. ParseSql fills the list
 * from the text, callers set values through the lookups, and Bind walks the statement's own slots,
 * finds each name in the list and lets BindValue choose the call by the variant's type. Slots are
 * matched by name, ignoring case, so list order need not agree with slot order.
 */
#include "db/Params.h"
#include "db/DbMessages.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include "db/DbDriver.h"
#include "util/DateTime.h"

TParam& TParams::operator[](int index)
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[index];
}

const TParam& TParams::operator[](int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[index];
}

// The pointer leads into FItems, so it must not be kept across ParseSql or Clear.
TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : FItems)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(DbMessages::ParamNotFound().arg(name));
    return *p;
}

void TParams::ParseSql(const QString& sql)
{
    // Built aside because FindParam still searches the old list: a value set for ":id" carries
    // over to ":ID", under the new spelling.
    QVector<TParam> items;
    for (const QString& name : SqlText::ParameterNames(sql)) {
        TParam param(name);
        if (TParam* old = FindParam(name))
            param.SetValue(old->Value());
        items.push_back(param);
    }
    FItems = std::move(items);
}

void BindValue(TDbStatement& statement, int index, const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: statement.BindNull(index); break;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: statement.BindFloat(index, value.AsFloat()); break;
    case TVarType::Boolean:
        // Stored as 1 and 0, as every other writer of a bit column stores it; the variant's own
        // integer form of True (-1) would make "= 1" miss the row.
        statement.BindInteger(index, value.AsBoolean() ? 1 : 0);
        break;
    case TVarType::Date: {
        char text[kIsoDateTimeBufferSize];
        const int length = DateTimeToIso(value.AsDateTime(), text);
        // Copied, since the buffer ends with this block while the statement runs later; the blob
        // below is a local too.
        statement.BindText(index, text, length, TBoundBytes::Copied);
        break;
    }
    case TVarType::String: statement.BindString(index, value.AsString()); break;
    case TVarType::Bytes: {
        const QByteArray bytes = value.AsBytes();
        statement.BindBlob(index, bytes.constData(), bytes.size(), TBoundBytes::Copied);
        break;
    }
    default: statement.BindInteger(index, value.AsInteger()); break;
    }
}

void TParams::Bind(TDbStatement& statement) const
{
    const int count = statement.ParameterCount();
    // Slots count from 1. Each one is bound anew, so no value stays from an earlier run.
    for (int i = 1; i <= count; ++i) {
        const QString name = statement.ParameterName(i);
        if (name.isEmpty()) {
            statement.BindNull(i);
            continue;
        }
        const TParam* found = nullptr;
        for (const TParam& p : FItems)
            if (p.Name().compare(name, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        // A slot whose name is not in the list gets an empty variant, hence null, not an error.
        BindValue(statement, i, found ? found->Value() : TVariant());
    }
}
