#include "db/Params.h"
#include "db/DbMessages.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include <QStringEncoder>
#include <sqlite3.h>

#include <new>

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
    QVector<TParam> items;
    for (const QString& name : SqlText::ParameterNames(sql)) {
        TParam param(name);
        if (TParam* old = FindParam(name))
            param.SetValue(old->Value());
        items.push_back(param);
    }
    FItems = std::move(items);
}

namespace {
// The text as UTF-8 in memory the statement takes over: one conversion and no copy, where
// toUtf8 and a transient bind would allocate and copy twice.
void BindText(sqlite3_stmt* statement, int index, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
        return;
    }
    QStringEncoder encoder(QStringConverter::Utf8);
    const qsizetype space = encoder.requiredSpace(text.size());
    char* bytes = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(space) + 1));
    if (!bytes)
        throw std::bad_alloc();
    char* end = encoder.appendToBuffer(bytes, text);
    // sqlite frees the bytes, also when the bind fails.
    sqlite3_bind_text64(statement, index, bytes, sqlite3_uint64(end - bytes), sqlite3_free, SQLITE_UTF8);
}
}  // namespace

void BindValue(sqlite3_stmt* statement, int index, const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null:
        sqlite3_bind_null(statement, index);
        break;
    case TVarType::Single:
    case TVarType::Double:
        sqlite3_bind_double(statement, index, value.AsFloat());
        break;
    case TVarType::Currency:
        sqlite3_bind_double(statement, index, value.AsFloat());
        break;
    case TVarType::Boolean:
        // Stored as 1 and 0, as every other writer of a bit column stores it; the variant's own
        // integer form of True (-1) would make "= 1" miss the row.
        sqlite3_bind_int(statement, index, value.AsBoolean() ? 1 : 0);
        break;
    case TVarType::Date: {
        char text[kIsoDateTimeBufferSize];
        const int length = DateTimeToIso(value.AsDateTime(), text);
        sqlite3_bind_text(statement, index, text, length, SQLITE_TRANSIENT);
        break;
    }
    case TVarType::String:
        BindText(statement, index, value.AsString());
        break;
    case TVarType::Bytes: {
        QByteArray bytes = value.AsBytes();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_bind_int64(statement, index, value.AsInteger());
        break;
    }
}

void TParams::Bind(sqlite3_stmt* statement) const
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        const char* slot = sqlite3_bind_parameter_name(statement, i);
        if (!slot || slot[0] != ':') {
            sqlite3_bind_null(statement, i);
            continue;
        }
        QString name = QString::fromUtf8(slot + 1);
        const TParam* found = nullptr;
        for (const TParam& p : FItems)
            if (p.Name().compare(name, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        BindValue(statement, i, found ? found->Value() : TVariant());
    }
}
