// TDataSet, part: writing back. A post or delete goes to the base table of the statement by the
// row key; an insert sends the assigned columns and reads back what the table filled in.

#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "util/Exceptions.h"

#include <QLocale>

#include <sqlite3.h>

namespace {

QString Quoted(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The ISO text a date, time or date-time column keeps.
QString DateTextOfKind(const TVariant& value, TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Date: return DecodeDate(value.AsDateTime()).toString(Qt::ISODate);
    case TFieldKind::Time: {
        QTime t = DecodeTime(value.AsDateTime());
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    default: return DateTimeToIso(value.AsDateTime());
    }
}

// A value as its column keeps it: dates as ISO text by kind, booleans 0/1.
void BindColumnValue(sqlite3_stmt* stmt, int index, const TVariant& value, TFieldKind kind)
{
    if (value.IsEmptyOrNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (kind) {
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: {
        QByteArray utf8 = DateTextOfKind(value, kind).toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    case TFieldKind::Boolean: BindValue(stmt, index, TVariant(value.AsBoolean())); return;
    default: BindValue(stmt, index, value); return;
    }
}

// Runs a write-back statement of the rows' cache, with values bound from ?1 on; reset after use.
struct TWriteStatement {
    TConnection& Connection;
    sqlite3_stmt* Stmt = nullptr;
    TWriteStatement(TRowSet& rows, const QByteArray& signature, const std::function<QString()>& sql)
        : Connection(*rows.Connection), Stmt(rows.WriteStatement(signature, sql))
    {
    }
    TWriteStatement(TRowSet& rows, sqlite3_stmt* stmt) : Connection(*rows.Connection), Stmt(stmt) {}
    ~TWriteStatement()
    {
        sqlite3_reset(Stmt);
        sqlite3_clear_bindings(Stmt);
    }
    int Step()
    {
        int rc = sqlite3_step(Stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_reset(Stmt);
            Connection.RaiseError(rc);
        }
        return rc;
    }
};

// The statement's signature: the operation and the indexes of the columns it sends.
QByteArray Signature(char operation, const QVector<int>& columns)
{
    QByteArray signature;
    signature.reserve(1 + columns.size() * 2);
    signature.append(operation);
    for (int c : columns) {
        signature.append(char(c & 0xff));
        signature.append(char((c >> 8) & 0xff));
    }
    return signature;
}

}  // namespace

QString StoredValueText(const TVariant& value, TFieldKind kind)
{
    if (value.IsEmptyOrNull())
        return {};
    switch (kind) {
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: return DateTextOfKind(value, kind);
    case TFieldKind::Boolean: return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldKind::Smallint:
    case TFieldKind::Integer:
    case TFieldKind::Word:
    case TFieldKind::LargeInt:
    case TFieldKind::AutoInc: return QString::number(value.AsInteger());
    case TFieldKind::Float:
    case TFieldKind::Currency: return QString::number(value.AsFloat(), 'g', QLocale::FloatingPointShortest);
    default: break;
    }
    // A column without a declared type keeps the value's own type.
    switch (value.Type()) {
    case TVarType::Date: return DateTimeToIso(value.AsDateTime());
    case TVarType::Boolean: return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: return QString::number(value.AsFloat(), 'g', QLocale::FloatingPointShortest);
    default: return value.AsString();
    }
}

void TDataSet::WriteUpdate()
{
    if (!FRows->Connection)
        return;
    const QVector<TColumnInfo>& columns = FRows->Columns;
    QVector<int>& bound = FBound;
    bound.clear();
    for (int i = 0; i < columns.size(); ++i)
        if (FAssigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            bound << i;
    if (bound.isEmpty())
        return;
    const TColumnInfo& key = columns[FRows->KeyColumn];
    const TVariant& keyValue = FOldBuffer[FRows->KeyColumn];
    if (keyValue.IsEmptyOrNull())
        throw EDatabaseError(DbMessages::RowNotFound());
    if (!FUpdateStatement || bound != FUpdateColumns) {
        FUpdateStatement = FRows->WriteStatement(Signature('U', bound), [&] {
            QStringList sets;
            for (int i = 0; i < bound.size(); ++i)
                sets << Quoted(columns[bound[i]].BaseColumn) + QStringLiteral("=?") + QString::number(i + 1);
            return QStringLiteral("UPDATE ") + Quoted(FRows->BaseTable) + QStringLiteral(" SET ") + sets.join(u',') +
                   QStringLiteral(" WHERE ") + (FRows->KeyIsRowid ? QStringLiteral("rowid") : Quoted(key.BaseColumn)) +
                   QStringLiteral("=?") + QString::number(bound.size() + 1);
        });
        FUpdateColumns = bound;
    }
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    TWriteStatement statement(*FRows, FUpdateStatement);
    for (int i = 0; i < bound.size(); ++i)
        BindColumnValue(statement.Stmt, i + 1, FBuffer[bound[i]], columns[bound[i]].Kind);
    BindColumnValue(statement.Stmt, int(bound.size()) + 1, keyValue, key.Kind);
    statement.Step();
    if (sqlite3_changes(connection.Handle()) == 0)
        throw EDatabaseError(DbMessages::RowNotFound());
}

void TDataSet::WriteInsert()
{
    if (!FRows->Connection)
        return;
    const QVector<TColumnInfo>& columns = FRows->Columns;
    QVector<int> bound;
    for (int i = 0; i < columns.size(); ++i)
        if (FAssigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            bound << i;
    auto sql = [&] {
        QStringList names, placeholders;
        for (int i = 0; i < bound.size(); ++i) {
            names << Quoted(columns[bound[i]].BaseColumn);
            placeholders << QStringLiteral("?") + QString::number(i + 1);
        }
        return QStringLiteral("INSERT INTO ") + Quoted(FRows->BaseTable) +
               (bound.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") + placeholders.join(u',') + u')');
    };
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    qint64 rowid;
    {
        TWriteStatement statement(*FRows, Signature('I', bound), sql);
        for (int i = 0; i < bound.size(); ++i)
            BindColumnValue(statement.Stmt, i + 1, FBuffer[bound[i]], columns[bound[i]].Kind);
        statement.Step();
        rowid = sqlite3_last_insert_rowid(connection.Handle());
    }
    if (FRows->KeyIsRowid)
        FBuffer[FRows->KeyColumn] = TVariant(rowid);
    // What the table filled in itself (auto-increment values, defaults) is read back by rowid.
    QVector<int> unassigned;
    for (int i = 0; i < columns.size(); ++i)
        if (!FAssigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            unassigned << i;
    if (unassigned.isEmpty())
        return;
    TWriteStatement select(*FRows, Signature('S', unassigned), [&] {
        QStringList readBack;
        for (int i : unassigned)
            readBack << Quoted(columns[i].BaseColumn);
        return QStringLiteral("SELECT ") + readBack.join(u',') + QStringLiteral(" FROM ") + Quoted(FRows->BaseTable) +
               QStringLiteral(" WHERE rowid=?1");
    });
    sqlite3_bind_int64(select.Stmt, 1, rowid);
    if (select.Step() != SQLITE_ROW)
        return;
    QVector<TColumnInfo> readColumns;
    for (int i : unassigned)
        readColumns << columns[i];
    std::string scratch;
    TVariantArray values;
    RecordCodec::FromStatement(select.Stmt, readColumns, scratch);
    RecordCodec::Decode(scratch, readColumns, values);
    for (int i = 0; i < unassigned.size(); ++i)
        FBuffer[unassigned[i]] = values[i];
}

void TDataSet::WriteDelete()
{
    if (!FRows->Connection)
        return;
    const TColumnInfo& key = FRows->Columns[FRows->KeyColumn];
    TVariantArray current;
    RecordCodec::Decode(FRows->Rows[size_t(FCurrent)].Data, FRows->Columns, current);
    const TVariant& keyValue = current[FRows->KeyColumn];
    if (keyValue.IsEmptyOrNull())
        throw EDatabaseError(DbMessages::RowNotFound());
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    TWriteStatement statement(*FRows, QByteArray("D"), [&] {
        return QStringLiteral("DELETE FROM ") + Quoted(FRows->BaseTable) + QStringLiteral(" WHERE ") +
               (FRows->KeyIsRowid ? QStringLiteral("rowid") : Quoted(key.BaseColumn)) + QStringLiteral("=?1");
    });
    BindColumnValue(statement.Stmt, 1, keyValue, key.Kind);
    statement.Step();
    if (sqlite3_changes(connection.Handle()) == 0)
        throw EDatabaseError(DbMessages::RowNotFound());
}

