// SQLite file -> server: the SQLite catalogue read, the tables made on the server, the rows sent
// through COPY, the counters set after them, the indexes made last; all in one transaction.

#include "CopySchema.h"

#include "util/DateTime.h"
#include "util/Exceptions.h"
#include "util/FreshFile.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

using namespace DatabaseCopy;

QVector<TCopyTable> DatabaseCopy::ReadSqliteSchema(const TSqliteFile& file, const TCopyNoteHandler& note)
{
    QVector<TCopyTable> tables;
    bool hasSequences = false;
    {
        // In LIKE a bare _ matches any character, so it is escaped to mean itself; this drops
        // SQLite's own entries such as sqlite_sequence. Index entries come back too but match
        // neither branch below, as the second pass reads them per table.
        TStatementPtr s = file.Prepare(QStringLiteral(
            "select type, name, tbl_name, sql from sqlite_master where name not like 'sqlite\\_%' escape '\\' order by rowid"));
        while (file.Step(s.get(), QStringLiteral("Reading the tables"))) {
            const QString type = ColumnText(s.get(), 0), name = ColumnText(s.get(), 1), sql = ColumnText(s.get(), 3);
            if (type == QLatin1String("table")) {
                TCopyTable table;
                table.Name = name;
                // An AUTOINCREMENT column is the table's counter column.
                static const QRegularExpression autoincrement(QStringLiteral("\\bautoincrement\\b"),
                                                              QRegularExpression::CaseInsensitiveOption);
                table.Counter = autoincrement.match(sql).hasMatch() ? 0 : -1;
                tables.push_back(table);
            } else if (type == QLatin1String("view") || type == QLatin1String("trigger")) {
                note(QStringLiteral("the %1 \"%2\" is not copied").arg(type, name));
            }
        }
        // sqlite_sequence exists only once a table with AUTOINCREMENT has been made. Preparing a
        // select on it in other files would fail, so its presence is asked first.
        TStatementPtr seq = file.Prepare(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_sequence'"));
        hasSequences = file.Step(seq.get(), QStringLiteral("Reading the counters")) && sqlite3_column_int(seq.get(), 0) > 0;
    }
    for (TCopyTable& table : tables) {
        const bool hasCounter = table.Counter == 0;
        // The mark has been read, so Counter returns to its documented meaning, 0 for none yet. A
        // -1 left here would reach setval in ContinueServerCounters.
        table.Counter = 0;
        const QString quoted = QuoteSqliteName(table.Name);
        // Columns of table_info used here: 1 name, 2 declared type, 3 not null, 4 default as SQL
        // text, 5 place in the primary key.
        TStatementPtr info = file.Prepare(QStringLiteral("pragma table_info(%1)").arg(quoted));
        QVector<QPair<int, QString>> key;
        while (file.Step(info.get(), QStringLiteral("Reading the columns of %1").arg(table.Name))) {
            TCopyColumn column;
            column.Name = ColumnText(info.get(), 1);
            column.DeclaredType = ColumnText(info.get(), 2);
            column.NotNull = sqlite3_column_int(info.get(), 3) != 0;
            // A null here means no default at all, which needs no note. A default such as
            // datetime('now') is an expression that PlainDefault answers with an empty text, so it
            // is reported and dropped.
            if (sqlite3_column_type(info.get(), 4) != SQLITE_NULL) {
                const QString given = ColumnText(info.get(), 4);
                column.Default = PlainDefault(given);
                if (column.Default.isEmpty())
                    note(QStringLiteral("the default %1 of %2.%3 is not copied").arg(given, table.Name, column.Name));
            }
            // The place counts from 1, and 0 means the column is not in the key. With columns a, b
            // and primary key (b, a), a has 2 and b has 1; the sort below puts b first, as the key
            // was declared.
            if (const int position = sqlite3_column_int(info.get(), 5); position > 0)
                key.push_back({position, column.Name});
            if (KindOf(column).Kind == TFieldKind::AutoInc)
                column.AutoIncrement = true;
            table.Columns.push_back(column);
        }
        std::sort(key.begin(), key.end());
        for (const auto& part : key)
            table.PrimaryKey << part.second;
        // SQLite allows AUTOINCREMENT only on a single integer primary key column, so the one key
        // column is the counter.
        if (hasCounter && table.PrimaryKey.size() == 1) {
            for (TCopyColumn& column : table.Columns) {
                if (column.Name == table.PrimaryKey.first())
                    column.AutoIncrement = true;
            }
        }
        if (hasSequences) {
            // The table's name is a value in this query, not an identifier, so it is bound rather
            // than quoted. A table that has never had a row inserted has no entry here and keeps
            // Counter at 0.
            TStatementPtr s = file.Prepare(QStringLiteral("select seq from sqlite_sequence where name = ?1"));
            const QByteArray name = table.Name.toUtf8();
            sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (file.Step(s.get(), QStringLiteral("Reading the counter of %1").arg(table.Name)))
                table.Counter = sqlite3_column_int64(s.get(), 0);
        }
        // Columns of index_list used here: 1 name, 2 unique, 3 origin, 4 partial.
        TStatementPtr indexes = file.Prepare(QStringLiteral("pragma index_list(%1)").arg(quoted));
        while (file.Step(indexes.get(), QStringLiteral("Reading the indexes of %1").arg(table.Name))) {
            TCopyIndex index;
            index.Name = ColumnText(indexes.get(), 1);
            index.Unique = sqlite3_column_int(indexes.get(), 2) != 0;
            const QString origin = ColumnText(indexes.get(), 3);
            const bool partial = sqlite3_column_int(indexes.get(), 4) != 0;
            // The primary key clause in ServerTableDefinition makes the server build this index
            // itself; copying it would give a second one.
            if (origin == QLatin1String("pk"))
                continue;
            if (partial) {
                note(QStringLiteral("the index \"%1\" on part of %2 is not copied").arg(index.Name, table.Name));
                continue;
            }
            TStatementPtr columns = file.Prepare(QStringLiteral("pragma index_info(%1)").arg(QuoteSqliteName(index.Name)));
            bool onExpression = false;
            while (file.Step(columns.get(), QStringLiteral("Reading the index %1").arg(index.Name))) {
                // index_info gives one row per indexed column, with a null name where the index
                // holds an expression. The loop still runs to its end, and the whole index is then
                // skipped, since one with fewer columns would be a different index.
                if (sqlite3_column_type(columns.get(), 2) == SQLITE_NULL)
                    onExpression = true;
                else
                    index.Columns << ColumnText(columns.get(), 2);
            }
            if (onExpression) {
                note(QStringLiteral("the index \"%1\" on an expression of %2 is not copied").arg(index.Name, table.Name));
                continue;
            }
            // A unique rule of the table definition has an index SQLite named; it gets a name of
            // the server's kind.
            if (index.Name.startsWith(QLatin1String("sqlite_autoindex_")))
                index.Name = table.Name + u'_' + index.Columns.join(u'_') + QStringLiteral("_key");
            table.Indexes.push_front(index);  // index_list runs from the newest
        }
        // One row is enough to know that the table has references, so the statement is stepped
        // once and the table gets a single note.
        TStatementPtr keys = file.Prepare(QStringLiteral("pragma foreign_key_list(%1)").arg(quoted));
        if (file.Step(keys.get(), QStringLiteral("Reading the references of %1").arg(table.Name)))
            note(QStringLiteral("the references of %1 to other tables are not copied").arg(table.Name));
        // The count serves only as the total for the progress meter; the copying itself runs until
        // the select has no more rows.
        TStatementPtr count = file.Prepare(QStringLiteral("select count(*) from %1").arg(quoted));
        if (file.Step(count.get(), QStringLiteral("Counting the rows of %1").arg(table.Name)))
            table.RowCount = sqlite3_column_int64(count.get(), 0);
    }
    return tables;
}

namespace {

// How a value is handed to the server: what the column's kind wants from SQLite's storage.
enum class TServerValue { Integer, Float, Bytes, DateTime, Date, Time, Text };

// Must agree with the type ServerColumnType gives the same column, or the server refuses the
// field. Booleans go as integers, in line with the yesno domain over smallint that
// CopySqliteToServer makes.
TServerValue ServerValueOf(const TCopyColumn& column)
{
    switch (KindOf(column).Kind) {
    case TFieldKind::Smallint:
    case TFieldKind::Integer:
    case TFieldKind::Word:
    case TFieldKind::LargeInt:
    case TFieldKind::Boolean:
    case TFieldKind::AutoInc: return TServerValue::Integer;
    case TFieldKind::Float:
    case TFieldKind::Currency: return TServerValue::Float;
    case TFieldKind::Blob: return TServerValue::Bytes;
    case TFieldKind::DateTime: return TServerValue::DateTime;
    case TFieldKind::Date: return TServerValue::Date;
    case TFieldKind::Time: return TServerValue::Time;
    default: break;
    }
    // A counter column whose declared type names none of the kinds above is still a serial on the
    // server, so its values go as integers.
    return column.AutoIncrement ? TServerValue::Integer : TServerValue::Text;
}

// The shortest digits that read back as the same double: 0.1 gives 0.1, not 0.10000000000000001.
QByteArray FloatText(double value) { return QByteArray::number(value, 'g', QLocale::FloatingPointShortest); }

// Tab ends a field, newline ends a row and backslash starts an escape in COPY text, so these may
// not appear bare in a value. Doubling the backslash also keeps a stored text \N from being read
// as a null. Bytes of multi-byte UTF-8 characters never equal these four and pass unchanged.
void AppendCopyText(QByteArray& out, const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    }
}

// One SQLite value as a field of the server's COPY text format.
void AppendCopyField(QByteArray& out, sqlite3_stmt* s, int column, TServerValue want)
{
    // SQLite keeps a storage class per value, not per column, so each value is asked anew. It is
    // asked before any sqlite3_column_ call that may convert the value, as the type is undefined
    // after a conversion.
    const int storage = sqlite3_column_type(s, column);
    if (storage == SQLITE_NULL) {
        // COPY's mark for null, a single backslash and N. An empty text leaves an empty field
        // instead, so the two stay distinct.
        out += "\\N";
        return;
    }
    switch (want) {
    case TServerValue::Integer:
        if (storage == SQLITE_FLOAT) {
            // 3.0 goes as 3, while 2.5 goes as 2.5. The bound lies just under the largest qint64,
            // about 9.22e18, so the conversion below cannot overflow.
            double v = sqlite3_column_double(s, column);
            // A whole number kept as a real goes as the whole number; any other is left for the
            // server to refuse, naming the row.
            if (v == std::floor(v) && std::fabs(v) < 9.2e18) {
                out += QByteArray::number(qint64(v));
                return;
            }
            out += FloatText(v);
            return;
        }
        break;
    case TServerValue::Float:
        if (storage == SQLITE_FLOAT) {
            out += FloatText(sqlite3_column_double(s, column));
            return;
        }
        break;
    case TServerValue::Bytes: {
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(s, column));
        const int size = sqlite3_column_bytes(s, column);
        static const char digits[] = "0123456789abcdef";
        // The literal writes two backslashes and an x; COPY takes one backslash away, leaving the
        // \x that starts bytea's hex form. The bytes 0A FF become \\x0aff, and an empty blob is
        // just \\x, since the loop does not run.
        out += "\\\\x";
        for (int i = 0; i < size; ++i) {
            out += digits[data[i] >> 4];
            out += digits[data[i] & 15];
        }
        return;
    }
    case TServerValue::DateTime:
    case TServerValue::Date:
    case TServerValue::Time:
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            // A date kept as the number the data layer computes with (days since 1899-12-30 and
            // the part of the day) goes as the text the data layer writes for it.
            char text[kIsoDateTimeBufferSize];
            const int length = DateTimeToIso(sqlite3_column_double(s, column), text);
            // The text is cut at its first space: from "2024-05-01 08:30:00" a date takes
            // "2024-05-01" and a time "08:30:00". Without a space, find gives npos, so min keeps
            // the whole text for a date, and a time becomes midnight.
            const std::string_view iso(text, size_t(length));
            if (want == TServerValue::DateTime)
                out.append(iso.data(), qsizetype(iso.size()));
            else if (want == TServerValue::Date)
                out.append(iso.data(), qsizetype(std::min<size_t>(iso.size(), iso.find(' '))));
            else
                out += iso.find(' ') == std::string_view::npos
                           ? QByteArray("00:00:00")
                           : QByteArray(iso.substr(iso.find(' ') + 1).data(), qsizetype(iso.size() - iso.find(' ') - 1));
            return;
        }
        // A date already stored as text goes to the server as it stands, through the shared path
        // below.
        break;
    case TServerValue::Text:
        // Written by FloatText rather than by SQLite's own conversion, so that the text gives back
        // the same double.
        if (storage == SQLITE_FLOAT) {
            out += FloatText(sqlite3_column_double(s, column));
            return;
        }
        break;
    }
    // The text is fetched before its length, because fetching it may convert the value: the
    // integer 42 becomes two characters, and sqlite3_column_bytes then counts those.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    AppendCopyText(out, text, sqlite3_column_bytes(s, column));
}

// Looks in every schema but the system, toast and temporary ones, for tables, partitioned tables,
// views, materialized views, sequences and foreign tables. Types are not in the list, so a yesno
// domain already there does not stop the copy. At most five names go into the message.
void RefuseNonEmptyDatabase(TPgLink& link)
{
    TPgResult held = link.Run(QStringLiteral(
        "select c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind in ('r', 'p', 'v', 'm', 'S', 'f') and n.nspname not in ('pg_catalog', 'information_schema') "
        "and n.nspname not like 'pg\\_toast%' and n.nspname not like 'pg\\_temp\\_%' order by c.relkind, c.relname"));
    if (held.Rows() == 0)
        return;
    QStringList names;
    for (int i = 0; i < held.Rows() && i < 5; ++i)
        names << held.Text(i, 0);
    if (held.Rows() > 5)
        names << QStringLiteral("...");
    throw EDatabaseError(QStringLiteral("The %1 is not empty: it holds %2 tables, views or sequences (%3). "
                                        "gmd-datafile copies into an empty database only.")
                             .arg(link.Description())
                             .arg(held.Rows())
                             .arg(names.join(QStringLiteral(", "))));
}

// Builds for example create table "t" ("id" serial not null, primary key ("id")). Indexes, unique
// ones included, are left to IndexDefinition after the rows are in.
QString ServerTableDefinition(const TCopyTable& table)
{
    QStringList parts;
    for (const TCopyColumn& column : table.Columns) {
        QString part = TPgLink::QuoteName(ServerName(column.Name)) + u' ' + ServerColumnType(column);
        if (column.NotNull)
            part += QStringLiteral(" not null");
        // A serial brings its own default, the next value of its sequence, and the server refuses
        // a second one.
        if (!column.Default.isEmpty() && !column.AutoIncrement)
            part += QStringLiteral(" default ") + column.Default;
        parts << part;
    }
    if (!table.PrimaryKey.isEmpty()) {
        QStringList key;
        for (const QString& name : table.PrimaryKey)
            key << TPgLink::QuoteName(ServerName(name));
        parts << QStringLiteral("primary key (%1)").arg(key.join(QStringLiteral(", ")));
    }
    return QStringLiteral("create table %1 (%2)")
        .arg(TPgLink::QuoteName(ServerName(table.Name)), parts.join(QStringLiteral(", ")));
}

// The select list, the COPY column list and wants are filled in one loop, so field i of a row
// belongs to column i in all three. A row holding 7 and a null is sent as 7, a tab, \N and a
// newline.
void CopyRowsToServer(const TSqliteFile& file, TPgLink& link, const TCopyTable& table, TProgressMeter& meter)
{
    QStringList sourceColumns, targetColumns;
    QVector<TServerValue> wants;
    for (const TCopyColumn& column : table.Columns) {
        sourceColumns << QuoteSqliteName(column.Name);
        targetColumns << TPgLink::QuoteName(ServerName(column.Name));
        wants << ServerValueOf(column);
    }
    // Prepared before the COPY starts, so a statement SQLite refuses raises while the connection
    // can still take ordinary commands.
    TStatementPtr s = file.Prepare(
        QStringLiteral("select %1 from %2").arg(sourceColumns.join(QStringLiteral(", ")), QuoteSqliteName(table.Name)));
    link.BeginCopyIn(QStringLiteral("copy %1 (%2) from stdin")
                         .arg(TPgLink::QuoteName(ServerName(table.Name)), targetColumns.join(QStringLiteral(", "))));
    QByteArray buffer;
    buffer.reserve(1 << 20);
    const int count = int(wants.size());
    while (file.Step(s.get(), QStringLiteral("Reading %1").arg(table.Name))) {
        for (int i = 0; i < count; ++i) {
            if (i)
                buffer += '\t';
            AppendCopyField(buffer, s.get(), i, wants[i]);
        }
        buffer += '\n';
        // Checked only after a whole row, so a block sent always ends at a row's end and may be
        // somewhat longer than 1 MiB.
        if (buffer.size() >= (1 << 20)) {
            link.PutCopyData(buffer);
            buffer.clear();
        }
        meter.Row();
    }
    if (!buffer.isEmpty())
        link.PutCopyData(buffer);
    // Ends the COPY; until then the connection takes no other statement, such as the setval and
    // create index that follow.
    link.EndCopyIn();
}

// Sets the server's counter of each counter column after the highest value copied or the
// counter the source had reached, whichever is further: deleted rows do not give their
// identifiers again.
void ContinueServerCounters(TPgLink& link, const TCopyTable& table)
{
    for (const TCopyColumn& column : table.Columns) {
        if (!column.AutoIncrement)
            continue;
        const QString tableName = TPgLink::QuoteName(ServerName(table.Name));
        const QString columnName = TPgLink::QuoteName(ServerName(column.Name));
        // The last argument of setval says whether the value is already used. With 7 the highest
        // copied and 12 reached by the source, the counter is set to 12, used, and the next row
        // gets 13. With no rows and Counter 0 it is set to 1, unused, and the next row gets 1.
        // pg_get_serial_sequence reads its first argument as an identifier, hence quoted, but
        // takes the second literally, hence the bare column name.
        link.Run(
            QStringLiteral(
                "select setval(pg_get_serial_sequence($1, $2), greatest(coalesce((select max(%1) from %2), 0), $3::bigint, 1), "
                "greatest(coalesce((select max(%1) from %2), 0), $3::bigint) > 0)")
                .arg(columnName, tableName),
            {tableName, ServerName(column.Name), QString::number(table.Counter)});
    }
}

}  // namespace

// Everything that can be checked beforehand is done before the transaction begins: opening both
// sides, refusing a database in use, reading the schema and comparing the names. A failure there
// has changed nothing on the server.
void CopySqliteToServer(const QString& sqlitePath, const QString& uri, const TCopyProgressHandler& progress,
                        const TCopyNoteHandler& note)
{
    // Opened read-only, so the source is never changed, and a path with no file raises an error
    // instead of making an empty database.
    TSqliteFile source(sqlitePath, false);
    TPgLink link(uri);
    RefuseNonEmptyDatabase(link);
    const QVector<TCopyTable> tables = ReadSqliteSchema(source, note);
    // Two names that fold to the same server name would make one table (or column) of two.
    {
        // Maps each server name to the first source table that took it, so that the message can
        // name both tables.
        QHash<QString, QString> seen;
        for (const TCopyTable& table : tables) {
            const QString folded = ServerName(table.Name);
            if (seen.contains(folded))
                throw EDatabaseError(QStringLiteral("The tables \"%1\" and \"%2\" would both be \"%3\" on the server")
                                         .arg(seen.value(folded), table.Name, folded));
            seen.insert(folded, table.Name);
        }
    }

    // PostgreSQL rolls back created tables and their sequences along with rows, so a failure at
    // any table leaves none of the copy behind.
    link.Run(QStringLiteral("begin"));
    try {
        // The column type of yes/no values; the program's sessions make it the same way.
        link.Run(QStringLiteral("do $$begin if to_regtype('yesno') is null then create domain yesno as smallint; end if; end$$"));
        TProgressMeter meter(progress, int(tables.size()));
        for (const TCopyTable& table : tables) {
            meter.StartTable(table);
            link.Run(ServerTableDefinition(table));
            CopyRowsToServer(source, link, table, meter);
            // COPY sends the identifiers explicitly, which does not move the sequence, so the
            // counter is set once the rows are there to take the maximum from.
            ContinueServerCounters(link, table);
            // Indexes after the rows: one build instead of one change per row.
            for (const TCopyIndex& index : table.Indexes)
                link.Run(IndexDefinition(index, table.Name, ServerName));
            meter.EndTable();
        }
        // Inside the try, so that a failing commit is also followed by a rollback and reaches the
        // caller.
        link.Run(QStringLiteral("commit"));
    } catch (...) {
        // The rollback has its own try so that its failure does not replace the first error; the
        // throw below passes that first error on.
        try {
            link.Run(QStringLiteral("rollback"));
        } catch (const Exception&) {
            // The connection itself failed; the server drops the transaction with it.
        }
        throw;
    }
}
