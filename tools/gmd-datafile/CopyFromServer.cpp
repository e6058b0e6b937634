// Server -> new SQLite file: the server's catalogue read in one snapshot, the tables made with
// the system's declared types, the rows inserted, SQLite's counters continued after the server's.

#include "CopySchema.h"

#include "db/SqlDialect.h"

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

// Reads the tables of the current schema with their columns, keys, indexes, counters and row
// counts, running several queries per table. What cannot be carried over is reported through note
// and left out, and the copy goes on. The answers agree with one another because the caller has
// opened a repeatable read transaction on the same link.
QVector<TCopyTable> DatabaseCopy::ReadServerSchema(TPgLink& link, const TCopyNoteHandler& note)
{
    QVector<TCopyTable> tables;
    TPgResult relations = link.Run(
        QStringLiteral("select c.oid, c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                       "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'm', 'f') order by c.oid"));
    for (int i = 0; i < relations.Rows(); ++i) {
        // Ordinary and partitioned tables go on; the other kinds the query selects are reported
        // and skipped.
        const QString kind = relations.Text(i, 2);
        if (kind != QLatin1String("r") && kind != QLatin1String("p")) {
            note(QStringLiteral("the view \"%1\" is not copied").arg(relations.Text(i, 1)));
            continue;
        }
        const QString oid = relations.Text(i, 0);
        TCopyTable table;
        table.Name = relations.Text(i, 1);
        // System columns have numbers below 1 and dropped columns leave a marked entry, so both
        // are filtered out. The type is read twice: format_type gives the full declaration with
        // its length, while bt.typname is the bare type, with a domain replaced by the type it is
        // based on.
        TPgResult columns = link.Run(
            QStringLiteral(
                "select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
                "bt.typname, pg_get_serial_sequence(format('%I.%I', n.nspname, c.relname), a.attname) "
                "from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                "join pg_type t on t.oid = a.atttypid join pg_type bt on bt.oid = case when t.typtype = 'd' then t.typbasetype else t.oid end "
                "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                "where a.attrelid = $1::oid and a.attnum > 0 and not a.attisdropped order by a.attnum"),
            {oid});
        for (int c = 0; c < columns.Rows(); ++c) {
            TCopyColumn column;
            column.Name = columns.Text(c, 0);
            // The declared type goes into the new table's definition; the base type tells
            // SqliteValueOf how to read the values.
            column.DeclaredType = TSqlDialect::DeclaredTypeOfServerType(columns.Text(c, 1));
            column.NotNull = columns.Text(c, 2) == QLatin1String("t");
            column.ServerBaseType = columns.Text(c, 4);
            // Null for a column that owns no sequence. Otherwise the name comes back already
            // qualified and quoted, which is why it can be put into the next query as it stands.
            const QString sequence = columns.IsNull(c, 5) ? QString() : columns.Text(c, 5);
            if (!sequence.isEmpty()) {
                column.AutoIncrement = true;
                TPgResult state = link.Run(QStringLiteral("select last_value, is_called from %1").arg(sequence));
                // last_value has been handed out only if is_called is true; otherwise it is the
                // number that comes next. So 42 with "t" gives 42, while a fresh sequence at 1
                // with "f" gives 0. The maximum covers a table with several sequences.
                if (state.Rows() == 1)
                    table.Counter = std::max(table.Counter, state.Text(0, 1) == QLatin1String("t") ? state.Integer(0, 0)
                                                                                                   : state.Integer(0, 0) - 1);
            } else if (!columns.IsNull(c, 3)) {
                const QString given = columns.Text(c, 3);
                // Reached only for columns without a sequence, so a counter's nextval default is
                // neither copied nor reported. An empty result means that the expression has no
                // plain form to carry over.
                column.Default = PlainDefault(given);
                if (column.Default.isEmpty())
                    note(QStringLiteral("the default %1 of %2.%3 is not copied").arg(given, table.Name, column.Name));
            }
            table.Columns.push_back(column);
        }
        // The names come as a JSON array in key order, so a name containing a comma or a quote
        // survives the trip. An aggregate returns one row even without a primary key, and the
        // value in it is then null, which is what the check below looks for.
        TPgResult key = link.Run(
            QStringLiteral(
                "select json_agg(a.attname order by k.ord) from pg_index i, unnest(i.indkey::int2[]) with ordinality k(num, ord) "
                "join pg_attribute a on a.attnum = k.num where a.attrelid = i.indrelid and i.indrelid = $1::oid and i.indisprimary"),
            {oid});
        if (key.Rows() == 1 && !key.IsNull(0, 0)) {
            for (const QJsonValue& v :
                 QJsonDocument::fromJson(QByteArray(key.Bytes(0, 0).data(), qsizetype(key.Bytes(0, 0).size()))).array())
                table.PrimaryKey << v.toString();
        }
        // The primary key's index is left out, since the key is part of the table definition. The
        // third column is true for an index on an expression or with a condition.
        TPgResult indexes = link.Run(
            QStringLiteral(
                "select ic.relname, i.indisunique, i.indexprs is not null or i.indpred is not null, "
                "(select json_agg(a.attname order by k.ord) from unnest(i.indkey::int2[]) with ordinality k(num, ord) "
                " join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.num) "
                "from pg_index i join pg_class ic on ic.oid = i.indexrelid where i.indrelid = $1::oid and not i.indisprimary order by ic.oid"),
            {oid});
        for (int x = 0; x < indexes.Rows(); ++x) {
            TCopyIndex index;
            index.Name = indexes.Text(x, 0);
            index.Unique = indexes.Text(x, 1) == QLatin1String("t");
            if (indexes.Text(x, 2) == QLatin1String("t") || indexes.IsNull(x, 3)) {
                note(QStringLiteral("the index \"%1\" on an expression or part of %2 is not copied").arg(index.Name, table.Name));
                continue;
            }
            for (const QJsonValue& v :
                 QJsonDocument::fromJson(QByteArray(indexes.Bytes(x, 3).data(), qsizetype(indexes.Bytes(x, 3).size()))).array())
                index.Columns << v.toString();
            table.Indexes.push_back(index);
        }
        // Counts foreign keys, checks and exclusion rules. One note is enough for a table, however
        // many it has.
        TPgResult references = link.Run(
            QStringLiteral("select count(*) from pg_constraint where conrelid = $1::oid and contype in ('f', 'c', 'x')"), {oid});
        if (references.Integer(0, 0) > 0)
            note(QStringLiteral("the references and checks of %1 are not copied").arg(table.Name));
        // A table name cannot be passed as a parameter, so it is quoted into the text.
        TPgResult count = link.Run(QStringLiteral("select count(*) from %1").arg(TPgLink::QuoteName(table.Name)));
        table.RowCount = count.Integer(0, 0);
        tables.push_back(table);
    }
    // Internal triggers are those the server makes itself to enforce constraints, which the note
    // on references already covers.
    TPgResult triggers = link.Run(QStringLiteral(
        "select t.tgname from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and not t.tgisinternal"));
    for (int i = 0; i < triggers.Rows(); ++i)
        note(QStringLiteral("the trigger \"%1\" is not copied").arg(triggers.Text(i, 0)));
    return tables;
}

namespace {

// Builds the create table statement. Quoting aside, a counter key becomes "id integer primary key
// autoincrement", and a required text column gets its type followed by "collate nocase not null".
QString SqliteTableDefinition(const TCopyTable& table)
{
    QStringList parts;
    // A key of one column is written with the column, the one place where SQLite accepts
    // autoincrement. A key of several columns becomes a clause at the end.
    const bool inlineKey = table.PrimaryKey.size() == 1;
    for (const TCopyColumn& column : table.Columns) {
        const TColumnType type = KindOf(column);
        // A counter column is SQLite's integer key, which counts by itself.
        const QString declared = column.AutoIncrement ? QStringLiteral("integer") : column.DeclaredType;
        QString part = QuoteSqliteName(column.Name) + u' ' + declared;
        // Text compares without regard to case in this system's SQLite databases.
        if (IsTextKind(type.Kind))
            part += QStringLiteral(" collate nocase");
        if (inlineKey && column.Name == table.PrimaryKey.first()) {
            part += QStringLiteral(" primary key");
            if (column.AutoIncrement)
                part += QStringLiteral(" autoincrement");
        }
        // The server marks every key column not null; SQLite's integer key needs no such rule.
        if (column.NotNull && !(inlineKey && column.Name == table.PrimaryKey.first()))
            part += QStringLiteral(" not null");
        // The text goes in as SQL, so it must already be in the form PlainDefault gives. Counter
        // columns have none, as ReadServerSchema sets either the counter or the default.
        if (!column.Default.isEmpty())
            part += QStringLiteral(" default ") + column.Default;
        parts << part;
    }
    if (table.PrimaryKey.size() > 1) {
        QStringList key;
        for (const QString& name : table.PrimaryKey)
            key << QuoteSqliteName(name);
        parts << QStringLiteral("primary key (%1)").arg(key.join(QStringLiteral(", ")));
    }
    return QStringLiteral("create table %1 (%2)").arg(QuoteSqliteName(table.Name), parts.join(QStringLiteral(", ")));
}

// The ways CopyRowsToSqlite can bind a value.
enum class TSqliteValue { Integer, Float, Boolean, Bytes, DateTime, Text };

// Chooses by the server's type and not by the declared one, because the server's type decides how
// the value is spelled in the result. Types not listed here, such as uuid or date, are stored as
// the text the server sends.
TSqliteValue SqliteValueOf(const TCopyColumn& column)
{
    const QString& base = column.ServerBaseType;
    if (base == QLatin1String("int2") || base == QLatin1String("int4") || base == QLatin1String("int8")
        || base == QLatin1String("oid"))
        return TSqliteValue::Integer;
    if (base == QLatin1String("float4") || base == QLatin1String("float8") || base == QLatin1String("numeric"))
        return TSqliteValue::Float;
    if (base == QLatin1String("bool"))
        return TSqliteValue::Boolean;
    if (base == QLatin1String("bytea"))
        return TSqliteValue::Bytes;
    if (base == QLatin1String("timestamp") || base == QLatin1String("timestamptz"))
        return TSqliteValue::DateTime;
    return TSqliteValue::Text;
}

// Copies a table row by row through one prepared insert. The column names, placeholders and value
// kinds are built in the same order, so result column i belongs to wants[i] and to parameter i +
// 1, as SQLite counts parameters from 1.
void CopyRowsToSqlite(TPgLink& link, const TSqliteFile& file, const TCopyTable& table, TProgressMeter& meter)
{
    QStringList sourceColumns, targetColumns, placeholders;
    QVector<TSqliteValue> wants;
    for (const TCopyColumn& column : table.Columns) {
        sourceColumns << TPgLink::QuoteName(column.Name);
        targetColumns << QuoteSqliteName(column.Name);
        placeholders << QStringLiteral("?");
        wants << SqliteValueOf(column);
    }
    TStatementPtr insert = file.Prepare(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(QuoteSqliteName(table.Name), targetColumns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    sqlite3_stmt* s = insert.get();
    const int count = int(wants.size());
    link.ForEachRow(
        QStringLiteral("select %1 from %2").arg(sourceColumns.join(QStringLiteral(", ")), TPgLink::QuoteName(table.Name)),
        [&](const TPgResult& row) {
            for (int i = 0; i < count; ++i) {
                // Nulls are dealt with first, so that a null and an empty text stay different in
                // the copy.
                if (row.IsNull(0, i)) {
                    sqlite3_bind_null(s, i + 1);
                    continue;
                }
                const std::string_view bytes = row.Bytes(0, i);
                switch (wants[i]) {
                case TSqliteValue::Integer:
                    // Values arrive as text, here as decimal digits, and are bound as numbers so
                    // that SQLite stores integers.
                    sqlite3_bind_int64(s, i + 1, QByteArray(bytes.data(), qsizetype(bytes.size())).toLongLong());
                    break;
                case TSqliteValue::Float:
                    sqlite3_bind_double(s, i + 1, QByteArray(bytes.data(), qsizetype(bytes.size())).toDouble());
                    break;
                // The server spells booleans "t" and "f"; the copy holds 1 and 0.
                case TSqliteValue::Boolean: sqlite3_bind_int(s, i + 1, bytes == "t" ? 1 : 0); break;
                case TSqliteValue::Bytes: {
                    size_t size = 0;
                    // Takes no length and reads up to the closing zero, so the bytes must be a
                    // zero-terminated text, as libpq's values are. A null result means that memory
                    // ran out.
                    unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(bytes.data()), &size);
                    if (!data)
                        throw EOutOfMemory(QStringLiteral("Out of memory"));
                    // SQLITE_TRANSIENT makes SQLite take its own copy, so the buffer can be freed
                    // straight away. It came from libpq and has to go back through PQfreemem.
                    sqlite3_bind_blob64(s, i + 1, data, size, SQLITE_TRANSIENT);
                    PQfreemem(data);
                    break;
                }
                case TSqliteValue::DateTime: {
                    // Stored as the data layer writes dates: no time at midnight.
                    TDateTime value = 0;
                    // Milliseconds are padded to three digits: in "10:20:30.5" two characters
                    // remain from the dot on, so two zeros are added and it ends in ".500". Texts
                    // without a fraction, or with three digits or more, stay as they are.
                    QString text = row.Text(0, i);
                    // The server leaves out the trailing zeros of the milliseconds.
                    if (const qsizetype dot = text.lastIndexOf(u'.'); dot > 0 && text.size() - dot < 4)
                        text += QString(4 - (text.size() - dot), u'0');
                    // A text that cannot be read as a date is stored as the server sent it. The
                    // bytes live only inside this case, so SQLite has to copy them before the
                    // statement runs.
                    const QByteArray iso = IsoToDateTime(text, value) ? DateTimeToIso(value).toLatin1() : text.toUtf8();
                    sqlite3_bind_text64(s, i + 1, iso.constData(), sqlite3_uint64(iso.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
                case TSqliteValue::Text:
                    sqlite3_bind_text64(s, i + 1, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
            }
            // An insert that succeeds returns SQLITE_DONE; anything else raises and ends the copy.
            if (sqlite3_step(s) != SQLITE_DONE)
                RaiseSqlite(file.Db(), file.Path(), QStringLiteral("Writing a row of %1").arg(table.Name));
            // A statement must be reset before it can be bound again. The old values need no
            // clearing, because the loop binds every parameter for each row.
            sqlite3_reset(s);
            meter.Row();
        });
}

}  // namespace

// Copies the whole schema into a file under a temporary path and commits that file as the very
// last step, so an exception on the way skips the commit. The tables are created and filled one by
// one in a single SQLite transaction, and the counters are set when all rows are in.
void CopyServerToSqlite(const QString& uri, const QString& sqlitePath, const TCopyProgressHandler& progress,
                        const TCopyNoteHandler& note)
{
    // exists() follows links and answers false for one whose target is gone, so links are asked
    // about separately.
    if (QFileInfo::exists(sqlitePath) || QFileInfo(sqlitePath).isSymLink())
        throw EFCreateError(
            QStringLiteral("The file \"%1\" already exists; gmd-datafile copies into a new file only").arg(sqlitePath));
    TPgLink link(uri);
    // One snapshot for the whole read: rows written meanwhile by others are all in or all out.
    link.Run(QStringLiteral("begin isolation level repeatable read read only"));
    // Read inside the transaction that also reads the rows, so the definitions fit the data copied
    // later.
    const QVector<TCopyTable> tables = ReadServerSchema(link, note);

    TFreshFile fresh(sqlitePath, TFileSync::Durable);
    {
        TSqliteFile target(fresh.TemporaryPath(), true);
        target.Execute(QStringLiteral("pragma journal_mode = off; pragma synchronous = off; begin"));
        TProgressMeter meter(progress, int(tables.size()));
        bool anyCounter = false;
        for (const TCopyTable& table : tables) {
            meter.StartTable(table);
            target.Execute(SqliteTableDefinition(table));
            CopyRowsToSqlite(link, target, table, meter);
            // The indexes are made after the rows, so each is built in one go instead of being
            // updated by every insert. A unique index is checked against the finished table here.
            for (const TCopyIndex& index : table.Indexes)
                target.Execute(IndexDefinition(index, table.Name, [](const QString& name) { return name; }));
            meter.EndTable();
            for (const TCopyColumn& column : table.Columns)
                anyCounter = anyCounter || column.AutoIncrement;
        }
        // SQLite creates sqlite_sequence with the first autoincrement table, so without a counter
        // the table below may not exist.
        if (anyCounter) {
            for (const TCopyTable& table : tables) {
                bool counted = false;
                for (const TCopyColumn& column : table.Columns)
                    counted = counted || (column.AutoIncrement && table.PrimaryKey == QStringList{column.Name});
                // Only a counter that is the whole primary key was declared autoincrement by
                // SqliteTableDefinition. A counter of 0 means that the server has not handed out a
                // number yet, so there is nothing to continue.
                if (!counted || table.Counter <= 0)
                    continue;
                // SQLite continues after the larger of its counter and the highest key; the
                // inserts above left the highest key there already.
                const QByteArray name = table.Name.toUtf8();
                // Two statements cover both states. A table that received rows already has its
                // entry, so the update raises it and the insert finds nothing to do; an empty
                // table has none, so the update changes nothing and the insert adds it. With a
                // highest key of 40 and a server counter of 42, the next new row gets 43.
                for (const char* sql : {"update sqlite_sequence set seq = max(seq, ?2) where name = ?1",
                                        "insert into sqlite_sequence (name, seq) select ?1, ?2 where not exists "
                                        "(select 1 from sqlite_sequence where name = ?1)"}) {
                    TStatementPtr s = target.Prepare(QString::fromLatin1(sql));
                    sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int64(s.get(), 2, table.Counter);
                    target.Step(s.get(), QStringLiteral("Writing the counter of %1").arg(table.Name));
                }
            }
        }
        // The data is committed and the database closed inside this block, before the file is
        // given its final place.
        target.Execute(QStringLiteral("commit"));
        target.Close();
    }
    // Ends the read transaction, which changed nothing on the server.
    link.Run(QStringLiteral("commit"));
    fresh.Commit();
}
