// TDataSet, part: writing back. A post or delete goes to the base table of the statement by the
// row key; an insert sends the assigned columns and reads back what the table filled in.

#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "util/Exceptions.h"

#include <QLocale>

#include "db/DataSetPending.h"
#include "db/DbDriver.h"
#include "db/SqlDialect.h"

namespace {

// The ISO text a date, time or date-time column keeps.
QString DateTextOfKind(const TVariant& value, TFieldKind kind)
{
    // A Date drops the time of day. The caller passes DateTime as the remaining kind, which keeps
    // both parts.
    switch (kind) {
    case TFieldKind::Date: return DecodeDate(value.AsDateTime()).toString(Qt::ISODate);
    case TFieldKind::Time: {
        // Milliseconds are written only when there are some: 08:05:00 stays "08:05:00", while a
        // quarter of a second more gives "08:05:00.250".
        QTime t = DecodeTime(value.AsDateTime());
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    default: return DateTimeToIso(value.AsDateTime());
    }
}

// A value as its column keeps it: dates as ISO text by kind, booleans 0/1.
void BindColumnValue(TDbStatement& stmt, int index, const TVariant& value, TFieldKind kind)
{
    // Null is settled before the switch, so the date and Boolean conversions below never see an
    // empty value.
    if (value.IsEmptyOrNull()) {
        stmt.BindNull(index);
        return;
    }
    switch (kind) {
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: {
        // The UTF-8 bytes live in a local that is gone when this case returns, before the
        // statement runs. They must therefore be bound as Copied; Kept would leave the slot
        // pointing at freed memory.
        const QByteArray utf8 = DateTextOfKind(value, kind).toUtf8();
        stmt.BindText(index, utf8.constData(), utf8.size(), TBoundBytes::Copied);
        return;
    }
    case TFieldKind::Boolean: BindValue(stmt, index, TVariant(value.AsBoolean())); return;
    default: BindValue(stmt, index, value); return;
    }
}

// Runs a write-back statement of the rows' cache, with values bound from ?1 on; reset after use.
struct TWriteStatement {
    // A reference into the row set's cache: this guard does not own the statement, it only borrows
    // it for one run.
    TDbStatement& Stmt;
    // The text is passed as a function, so the caller does not build it before WriteStatement asks
    // for it.
    TWriteStatement(TRowSet& rows, const QByteArray& signature, const std::function<QString()>& sql)
        : Stmt(rows.WriteStatement(signature, sql))
    {
        Stmt.Reset();
    }
    // For a statement already looked up, as WriteUpdate remembers one between posts.
    explicit TWriteStatement(TDbStatement& stmt) : Stmt(stmt) { Stmt.Reset(); }
    ~TWriteStatement()
    {
        // This also runs when an exception leaves the writing method, so the cached statement does
        // not keep an open run or old values for its next user.
        Stmt.Reset();
        Stmt.ClearBindings();
    }
    bool Step() { return Stmt.Step(); }
    // Runs to the end; true when the statement returned a row (read it before calling Finish).
    int Finish()
    {
        // Remaining rows are stepped over because the change count is read for a completed run.
        // Calling this after Step has already returned false is harmless: the statement stays
        // finished until Reset.
        while (Stmt.Step()) {
        }
        return Stmt.Changes();
    }
};

// The statement's signature: the operation and the indexes of the columns it sends.
QByteArray Signature(char operation, const QVector<int>& columns)
{
    // Each index takes two bytes, low byte first: 'U' with columns 1 and 258 gives 'U', 01 00, 02
    // 01. The fixed width keeps neighbouring indexes from running together, and -1 becomes FF FF,
    // which WriteInsert uses as a separator.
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

// The text counterpart of BindColumnValue: dates go through the same DateTextOfKind and Booleans
// become 1 or 0. The column's kind decides first, and the value's own type only where the kind
// settles nothing. Null and empty values give a null string.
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
    // The shortest digits that still read back as the same double, so 0.1 gives "0.1" and not a
    // long tail of digits.
    case TFieldKind::Currency: return QString::number(value.AsFloat(), 'g', QLocale::FloatingPointShortest);
    default: break;
    }
    // A column without a declared type keeps the value's own type.
    switch (value.Type()) {
    // No column kind says which part matters here, so the full date and time are kept.
    case TVarType::Date: return DateTimeToIso(value.AsDateTime());
    case TVarType::Boolean: return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: return QString::number(value.AsFloat(), 'g', QLocale::FloatingPointShortest);
    default: return value.AsString();
    }
}

namespace {

// The row a post or delete did not find as it was read: another session changed or deleted it.
[[noreturn]] void RaiseRecordChanged(const TRowSet& rows, const TVariant& key)
{
    // The row id is a hidden column added by Execute, so it is named by a fixed word instead of a
    // column of the table.
    const QString keyName = rows.KeyIsRowid ? QStringLiteral("rowid") : rows.Columns[rows.KeyColumn].BaseColumn;
    throw EDatabaseError(DbMessages::RecordChanged().arg(rows.BaseTable, keyName, key.AsString()));
}

// "key=?n", and "and version=?n+1" where the rows keep the version they were read with.
QString RowCondition(const TRowSet& rows, const TSqlDialect& dialect, int firstSlot)
{
    // With firstSlot 3 and a key column id, this gives the quoted id followed by =?3, and the
    // version is compared with ?4. Callers must bind the key and version to these same slots.
    QString condition =
        (rows.KeyIsRowid ? dialect.RowIdColumn() : dialect.QuoteExactName(rows.Columns[rows.KeyColumn].BaseColumn))
        + QStringLiteral("=?") + QString::number(firstSlot);
    if (rows.VersionColumn >= 0)
        condition += QStringLiteral(" AND ") + dialect.RowVersionColumn() + QStringLiteral("=?") + QString::number(firstSlot + 1);
    return condition;
}

}  // namespace

// Updates the base row with just the columns assigned since Edit. The row is found by its original
// key and, where kept, its original version; a new version is put into the pending values.
void TDataSet::WriteUpdate()
{
    // Rows without a connection have no table to write to, so the call ends without an error.
    if (!FRows->Connection)
        return;
    const QVector<TColumnInfo>& columns = FRows->Columns;
    // The list is a member, so its storage can serve again at the next post.
    QVector<int>& bound = FBound;
    bound.clear();
    for (int i = 0; i < columns.size(); ++i)
        if (FPending->Assigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            bound << i;
    // With no column to send, the SET list would be empty and the statement invalid.
    if (bound.isEmpty())
        return;
    const TColumnInfo& key = columns[FRows->KeyColumn];
    // The key comes from the record as read, because the key itself may have been edited: changing
    // 5 to 7 must send SET id=7 WHERE id=5.
    const TVariant& keyValue = FPending->Original[FRows->KeyColumn];
    if (keyValue.IsEmptyOrNull())
        throw EDatabaseError(DbMessages::RowNotFound());
    const TSqlDialect& dialect = FRows->Connection->Dialect();
    // Posting the same columns again skips building the signature and the cache lookup. The
    // pointer leads into the cache of FRows, so it is valid only while that row set keeps the
    // statement.
    if (!FUpdateStatement || bound != FUpdateColumns) {
        FUpdateStatement = &FRows->WriteStatement(Signature('U', bound), [&] {
            QStringList sets;
            for (int i = 0; i < bound.size(); ++i)
                sets << dialect.QuoteExactName(columns[bound[i]].BaseColumn) + QStringLiteral("=?") + QString::number(i + 1);
            QString sql = QStringLiteral("UPDATE ") + dialect.QuoteExactName(FRows->BaseTable) + QStringLiteral(" SET ")
                          + sets.join(u',') + QStringLiteral(" WHERE ") + RowCondition(*FRows, dialect, int(bound.size()) + 1);
            // The returned version serves two ends: a row coming back proves that the condition
            // matched, and its value replaces the old version.
            if (FRows->VersionColumn >= 0)
                sql += QStringLiteral(" RETURNING ") + dialect.RowVersionColumn();
            return sql;
        });
        FUpdateColumns = bound;
    }
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    TWriteStatement statement(*FUpdateStatement);
    for (int i = 0; i < bound.size(); ++i)
        BindColumnValue(statement.Stmt, i + 1, FPending->Values[bound[i]], columns[bound[i]].Kind);
    // The slots follow the SET values: with two columns sent, 1 and 2 are values, 3 is the key and
    // 4 the version.
    BindColumnValue(statement.Stmt, int(bound.size()) + 1, keyValue, key.Kind);
    if (FRows->VersionColumn >= 0) {
        BindValue(statement.Stmt, int(bound.size()) + 2, FPending->Original[FRows->VersionColumn]);
        // The row's new version, for the next post of the same record.
        if (!statement.Step())
            RaiseRecordChanged(*FRows, keyValue);
        // The column must be read before Finish, which steps past this row.
        FPending->Values[FRows->VersionColumn] = TVariant(statement.Stmt.ColumnInteger(0));
        statement.Finish();
        return;
    }
    // Without a version there is no returned row to look for, so a count of zero is the sign that
    // the key matched nothing.
    if (statement.Finish() == 0)
        throw EDatabaseError(DbMessages::RowNotFound());
}

// Inserts the assigned columns and copies the values the table supplied into the pending record,
// so that the row has its key and version for later edits.
void TDataSet::WriteInsert()
{
    if (!FRows->Connection)
        return;
    const QVector<TColumnInfo>& columns = FRows->Columns;
    const TSqlDialect& dialect = FRows->Connection->Dialect();
    QVector<int> bound;
    for (int i = 0; i < columns.size(); ++i)
        if (FPending->Assigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            bound << i;
    // What the table fills in itself (the row id, auto-increment values, defaults, the version)
    // comes back from the insert.
    QVector<int> returned;
    // The order of this list is the order of the RETURNING columns, and the values are matched to
    // it by position below.
    if (FRows->KeyIsRowid)
        returned << FRows->KeyColumn;
    if (FRows->VersionColumn >= 0)
        returned << FRows->VersionColumn;
    for (int i = 0; i < columns.size(); ++i)
        if (!FPending->Assigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            returned << i;
    // The -1 keeps the two lists apart: sending 1 and reading back 2 would otherwise have the same
    // signature as sending 1 and 2 and reading back nothing.
    QVector<int> signatureColumns = bound;
    signatureColumns << -1 << returned;
    auto sql = [&] {
        QStringList names, placeholders;
        for (int i = 0; i < bound.size(); ++i) {
            names << dialect.QuoteExactName(columns[bound[i]].BaseColumn);
            placeholders << QStringLiteral("?") + QString::number(i + 1);
        }
        QStringList readBack;
        for (int i : returned)
            readBack << (i == FRows->KeyColumn && FRows->KeyIsRowid ? dialect.RowIdColumn()
                         : i == FRows->VersionColumn                ? dialect.RowVersionColumn()
                                                                    : dialect.QuoteExactName(columns[i].BaseColumn));
        // An insert with nothing assigned cannot use empty column and value lists, so it asks for
        // a row made of defaults.
        return QStringLiteral("INSERT INTO ") + dialect.QuoteExactName(FRows->BaseTable)
               + (bound.isEmpty()
                      ? QStringLiteral(" DEFAULT VALUES")
                      : QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") + placeholders.join(u',') + u')')
               + (readBack.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + readBack.join(u','));
    };
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    TWriteStatement statement(*FRows, Signature('I', signatureColumns), sql);
    for (int i = 0; i < bound.size(); ++i)
        BindColumnValue(statement.Stmt, i + 1, FPending->Values[bound[i]], columns[bound[i]].Kind);
    // With nothing to read back, Step is not called here and Finish performs the insert itself.
    if (returned.isEmpty() || !statement.Step()) {
        statement.Finish();
        return;
    }
    QVector<TColumnInfo> readColumns;
    for (int i : returned)
        readColumns << columns[i];
    std::string scratch;
    TVariantArray values;
    // The row passes through the same codec as fetched rows, with column descriptions in the order
    // of the returned list.
    RecordCodec::FromStatement(statement.Stmt, readColumns, scratch);
    RecordCodec::Decode(scratch, readColumns, values);
    for (int i = 0; i < returned.size(); ++i)
        FPending->Values[returned[i]] = values[i];
    statement.Finish();
}

// Deletes the current row. There is no pending change to consult, so key and version are decoded
// from the stored row, and FCurrent must be a valid index.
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
    const TSqlDialect& dialect = FRows->Connection->Dialect();
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    // The letter alone is enough as a signature, since the text depends on the row set's table,
    // key and version and not on chosen columns.
    TWriteStatement statement(*FRows, QByteArray("D"), [&] {
        return QStringLiteral("DELETE FROM ") + dialect.QuoteExactName(FRows->BaseTable) + QStringLiteral(" WHERE ")
               + RowCondition(*FRows, dialect, 1);
    });
    BindColumnValue(statement.Stmt, 1, keyValue, key.Kind);
    if (FRows->VersionColumn >= 0)
        BindValue(statement.Stmt, 2, current[FRows->VersionColumn]);
    // With a version, zero rows means the record was changed or deleted since it was read; without
    // one, only that the key was not found.
    if (statement.Finish() == 0) {
        if (FRows->VersionColumn >= 0)
            RaiseRecordChanged(*FRows, keyValue);
        throw EDatabaseError(DbMessages::RowNotFound());
    }
}
