/*
 * Copies a whole database between an SQLite file and a PostgreSQL server, in either direction.
 * Both directions first read the source's schema into a list of TCopyTable, with column types
 * under the system's own names, then take the tables one by one: create the table, stream its
 * rows, build its indexes. Counters are carried over so that new rows continue after the old
 * numbers. The target is written in one transaction, and a failure ends the copy with an
 * exception. What the schema readers recognise but cannot carry over, such as views, triggers and
 * references, goes to the caller's note handler as a message.
 */
#include "DatabaseCopy.h"

#include "PgLink.h"

#include "db/FieldKind.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"
#include "util/FreshFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QVector>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

// ---------------------------------------------------------------------------------------------
// The schema as both sides describe it

struct TCopyColumn {
    // Spelled as the source has it. ServerName is applied only when a statement for the server is
    // put together, so messages still show the source's spelling.
    QString Name;
    QString DeclaredType;  // in the system's names: text(50), memo, bit, image, datetime ...
    QString ServerBaseType; // server side only: the base type's name (int4, bool, bytea ...)
    bool NotNull = false;
    // Set from an AUTOINCREMENT key or a counter type on the SQLite side, and from an owned
    // sequence on the server side.
    bool AutoIncrement = false;
    QString Default;  // a plain default as SQL text, empty: none
};

// Describes indexes over plain columns only. Both schema readers leave out the primary key's own
// index, which the target builds from the key, and indexes on expressions or on part of a table.
struct TCopyIndex {
    QString Name;
    bool Unique = false;
    QStringList Columns;
};

struct TCopyTable {
    QString Name;
    QVector<TCopyColumn> Columns;
    // In the order of the key, which can differ from the order of the columns. Empty means the
    // table has no primary key.
    QStringList PrimaryKey;
    QVector<TCopyIndex> Indexes;
    qint64 Counter = 0;  // the last value handed out by the counter column, 0: none yet
    // Counted while the schema is read and used for the progress total alone; the row loops run
    // until the source has no more rows.
    qint64 RowCount = 0;
};

// The kind comes from DeclaredType alone, so that field must hold the system's names. The server
// reader therefore translates its type names through DeclaredTypeOfServerType before anything asks
// for the kind.
TColumnType KindOf(const TCopyColumn& column)
{
    return ColumnTypeFromDeclaredType(column.DeclaredType);
}

// Tells whether ServerName may fold a name: letters of any script, digits and underscores, not
// starting with a digit. "Order Items" or "2ndName" fail the test and keep their spelling.
bool IsOrdinaryName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

// A default both engines read alike: a number, a quoted text, NULL or the current date and time.
// The server shows its defaults with a cast ("'abc'::character varying", "(-1)"); the cast and
// the brackets go.
QString PlainDefault(QString text)
{
    text = text.trimmed();
    // The lazy first group stops at the first "::" after which nothing but a type name follows to
    // the end. In "'a::b'::text" the inner "::" does not qualify, because a quote follows the b,
    // so the group holds the whole quoted text 'a::b'.
    static const QRegularExpression cast(QStringLiteral("^(.*?)::[a-z_][a-z0-9_ ]*(\\([0-9, ]*\\))?(\\[\\])?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Casts and brackets can be nested, so each round removes one layer and starts again.
    // "('-1'::integer)" loses its brackets, then the cast, and ends as '-1' in quotes. Every round
    // that continues shortens the text, so the loop ends.
    for (;;) {
        QRegularExpressionMatch m = cast.match(text);
        if (m.hasMatch() && !m.captured(1).isEmpty()) {
            text = m.captured(1).trimmed();
            continue;
        }
        if (text.size() >= 2 && text.startsWith(u'(') && text.endsWith(u')')) {
            text = text.mid(1, text.size() - 2).trimmed();
            continue;
        }
        break;
    }
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$"));
    static const QRegularExpression quoted(QStringLiteral("^'([^']|'')*'$"));
    static const QRegularExpression keyword(QStringLiteral("^(null|current_timestamp|current_date|current_time)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only a text that matches one of the three forms as a whole passes. "(1)+(2)" is cut to
    // "1)+(2" by the loop above and fails here, as does a function call such as now().
    if (number.match(text).hasMatch() || quoted.match(text).hasMatch() || keyword.match(text).hasMatch())
        return text;
    // Empty stands for "cannot be carried over"; the schema readers test for it and send a note
    // naming the default they drop.
    return {};
}

// ---------------------------------------------------------------------------------------------
// Column types: the system's declared names and the server's

// The server's type for a column, from the kind its declared type names. Boolean columns get the
// yesno domain (a small integer, so that statements comparing them with 0 and 1 read alike on
// both engines); counter columns a serial.
QString ServerColumnType(const TCopyColumn& column)
{
    const TColumnType type = KindOf(column);
    // Checked before the kind, since a counter may be declared as a plain integer. A serial type
    // brings its own sequence and default, which ContinueServerCounters later moves forward.
    if (column.AutoIncrement)
        return type.Kind == TFieldKind::LargeInt ? QStringLiteral("bigserial") : QStringLiteral("serial");
    switch (type.Kind) {
    case TFieldKind::String: {
        const QString lower = column.DeclaredType.trimmed().toLower();
        // Only the declared name tells fixed from varying length, as the kind is String for both.
        // With a size of 3, char(3) stays char(3); with a size of 50, text(50) becomes
        // varchar(50). Without a size the length is 255.
        const bool fixed = lower.startsWith(QLatin1String("char")) || lower.startsWith(QLatin1String("nchar"));
        return (fixed ? QStringLiteral("char(%1)") : QStringLiteral("varchar(%1)")).arg(type.Size > 0 ? type.Size : 255);
    }
    case TFieldKind::Memo: return QStringLiteral("text");
    case TFieldKind::Smallint: return QStringLiteral("smallint");
    case TFieldKind::Integer: return QStringLiteral("integer");
    case TFieldKind::Word: return QStringLiteral("smallint");
    case TFieldKind::LargeInt: return QStringLiteral("bigint");
    case TFieldKind::Boolean: return QStringLiteral("yesno");
    case TFieldKind::Float: {
        const QString lower = column.DeclaredType.trimmed().toLower();
        // The Float kind does not separate the two widths, so the declared name decides: single
        // and real get the four-byte type, the others the eight-byte one.
        return lower == QLatin1String("single") || lower == QLatin1String("real") ? QStringLiteral("real")
                                                                                  : QStringLiteral("double precision");
    }
    case TFieldKind::Currency: return QStringLiteral("numeric(19,4)");
    case TFieldKind::Date: return QStringLiteral("date");
    case TFieldKind::Time: return QStringLiteral("time(3)");
    case TFieldKind::DateTime: return QStringLiteral("timestamp(3)");
    case TFieldKind::Blob: return QStringLiteral("bytea");
    case TFieldKind::AutoInc: return QStringLiteral("serial");
    // Both leave the switch for the text type below, which takes a value of any form as it is
    // written.
    case TFieldKind::Unknown:
    case TFieldKind::Variant: break;
    }
    return QStringLiteral("text");
}

// The declared type in the system's names for a type the server's catalogue reports.
QString DeclaredTypeOfServerType(const QString& serverType)
{
    // Works in the opposite direction to ServerColumnType, on the names that format_type writes.
    // "character varying(50)" gives text(50) and "character(3)" gives char(3).
    const QString type = serverType.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("^(character varying|character|varchar|char|bpchar)\\s*\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = sized.match(type);
    if (m.hasMatch()) {
        const bool fixed = m.captured(1) != QLatin1String("character varying") && m.captured(1) != QLatin1String("varchar");
        return (fixed ? QStringLiteral("char(%1)") : QStringLiteral("text(%1)")).arg(m.captured(2));
    }
    // No length was given, so it gets the same 255 that ServerColumnType assumes. SQLite does not
    // enforce the length, so longer values are still stored whole.
    if (type == QLatin1String("character varying") || type == QLatin1String("varchar"))
        return QStringLiteral("text(255)");
    if (type == QLatin1String("text") || type == QLatin1String("citext"))
        return QStringLiteral("memo");
    // format_type reports a domain under its own name, so a yes/no column made by the other
    // direction arrives here as yesno and not as smallint.
    if (type == QLatin1String("boolean") || type == QLatin1String("yesno"))
        return QStringLiteral("bit");
    if (type == QLatin1String("bytea"))
        return QStringLiteral("image");
    if (type == QLatin1String("double precision"))
        return QStringLiteral("float");
    if (type == QLatin1String("real"))
        return QStringLiteral("single");
    if (type == QLatin1String("numeric(19,4)") || type == QLatin1String("money"))
        return QStringLiteral("currency");
    // Must come before the test for "time" below, because "timestamp" starts with those letters
    // too.
    if (type.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("datetime");
    if (type.startsWith(QLatin1String("time")))
        return QStringLiteral("time");
    // Any other name, integer or bigint for instance, passes through in lower case.
    return type;
}

// ---------------------------------------------------------------------------------------------
// Values

// How a value is handed to the server: what the column's kind wants from SQLite's storage.
enum class TServerValue { Integer, Float, Bytes, DateTime, Date, Time, Text };

// Chosen once per column from its declared type. SQLite lets each value have a storage class of
// its own, so AppendCopyField still looks at how the single value is stored.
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
    // A counter column whose declared type names none of the kinds above still holds whole
    // numbers. Strings, memos and unknown types go as text.
    return column.AutoIncrement ? TServerValue::Integer : TServerValue::Text;
}

// Writes the fewest digits that read back as the same double: 0.1 goes as "0.1", without a tail of
// rounding digits and without losing precision.
QByteArray FloatText(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// In COPY's text format a tab ends a field, a newline ends a row and a backslash starts an escape,
// so these must not appear bare in a value. The escape also keeps a text that reads \N apart from
// a null: it goes out as \\N.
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
    // Asked before any of the value functions below, because SQLite may convert the value in place
    // when it is read, and the type reported after that is undefined.
    const int storage = sqlite3_column_type(s, column);
    if (storage == SQLITE_NULL) {
        // The format's mark for null. An empty text writes nothing between the separators, so the
        // two stay distinct.
        out += "\\N";
        return;
    }
    switch (want) {
    case TServerValue::Integer:
        if (storage == SQLITE_FLOAT) {
            double v = sqlite3_column_double(s, column);
            // A whole number kept as a real goes as the whole number; any other is left for the
            // server to refuse, naming the row.
            if (v == std::floor(v) && std::fabs(v) < 9.2e18) {
                // 5.0 goes as "5", while 5.5 goes on as it is. The limit of 9.2e18 lies just under
                // the largest 64-bit integer, about 9.223e18, so the cast cannot overflow.
                out += QByteArray::number(qint64(v));
                return;
            }
            out += FloatText(v);
            return;
        }
        // Integers and texts leave the switch for the end of the function, where SQLite writes an
        // integer as its decimal digits.
        break;
    case TServerValue::Float:
        if (storage == SQLITE_FLOAT) {
            out += FloatText(sqlite3_column_double(s, column));
            return;
        }
        break;
    case TServerValue::Bytes: {
        // The pointer is fetched before the size, the order SQLite recommends, so that the size
        // belongs to the converted value. A zero-length blob gives a null pointer, which the loop
        // below never touches.
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(s, column));
        const int size = sqlite3_column_bytes(s, column);
        static const char digits[] = "0123456789abcdef";
        // COPY strips one level of backslashes, so \\x on the wire reaches the bytea reader as \x,
        // its sign for hexadecimal. The bytes 10 and 255 go as \\x0aff, and an empty blob goes as
        // \\x, which is an empty value and not a null.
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
            // The text is then cut at its first space. From "2023-03-15 12:00:00" a Date column
            // gets "2023-03-15" and a Time column "12:00:00". A text without a space has no time
            // part: Date takes it whole and Time becomes 00:00:00.
            const int length = DateTimeToIso(sqlite3_column_double(s, column), text);
            const std::string_view iso(text, size_t(length));
            if (want == TServerValue::DateTime)
                out.append(iso.data(), qsizetype(iso.size()));
            else if (want == TServerValue::Date)
                out.append(iso.data(), qsizetype(std::min<size_t>(iso.size(), iso.find(' '))));
            else
                out += iso.find(' ') == std::string_view::npos ? QByteArray("00:00:00") : QByteArray(iso.substr(iso.find(' ') + 1).data(), qsizetype(iso.size() - iso.find(' ') - 1));
            return;
        }
        // A date stored as text is sent as it stands, for the server to read.
        break;
    case TServerValue::Text:
        if (storage == SQLITE_FLOAT) {
            out += FloatText(sqlite3_column_double(s, column));
            return;
        }
        break;
    }
    // Reached by texts and by integers that need no special form. The text must be fetched before
    // its length: the first call converts the value to UTF-8, and sqlite3_column_bytes then counts
    // the bytes of that form.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    AppendCopyText(out, text, sqlite3_column_bytes(s, column));
}

// ---------------------------------------------------------------------------------------------
// SQLite

struct TSqliteCloser {
    // The _v2 form accepts a connection that still has open statements and finishes closing once
    // the last of them is finalized, so the order in which the owners are destroyed does not
    // matter.
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using TSqlitePtr = std::unique_ptr<sqlite3, TSqliteCloser>;

struct TStatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TStatementPtr = std::unique_ptr<sqlite3_stmt, TStatementFinalizer>;

// Takes the reason from the connection's last error, so it has to be called straight after the
// failing call, before another one on the same connection replaces the message.
[[noreturn]] void RaiseSqlite(sqlite3* db, const QString& path, const QString& context)
{
    throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(context, path, QString::fromUtf8(sqlite3_errmsg(db))));
}

// Both engines accept names quoted in the same way, so one function serves both.
QString QuoteSqliteName(const QString& name)
{
    return TPgLink::QuoteName(name);
}

// Owns one connection to an SQLite file and turns SQLite's error codes into EDatabaseError with
// the path in the message. The methods are const because they leave the handle itself alone;
// Execute and Step can still change the database.
class TSqliteFile {
public:
    TSqliteFile(const QString& path, bool write) : FPath(path)
    {
        sqlite3* db = nullptr;
        // A source is opened read-only, so the copy cannot change it, and a wrong path fails
        // instead of creating an empty database. NOMUTEX leaves out SQLite's own locking, so a
        // connection must not be used by two threads at once.
        const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        // Takes ownership before the result is checked: SQLite usually hands out a handle even
        // when opening fails. It supplies the error message and must still be closed when the
        // exception leaves the constructor.
        FDb.reset(db);
        if (rc != SQLITE_OK)
            RaiseSqlite(db, path, QStringLiteral("Cannot open the database"));
        sqlite3_extended_result_codes(db, 1);
    }

    sqlite3* Db() const { return FDb.get(); }
    const QString& Path() const { return FPath; }

    // Compiles a single statement. The message of a failure shows at most the first 120 characters
    // of the SQL, enough to recognise it.
    TStatementPtr Prepare(const QString& sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(Db(), sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            RaiseSqlite(Db(), FPath, sql.left(120));
        return TStatementPtr(s);
    }

    // Runs one or several statements separated by semicolons, without parameters or results.
    // Statements that need values bound go through Prepare and Step.
    void Execute(const QString& sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(Db(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            QString reason = QString::fromUtf8(error ? error : sqlite3_errmsg(Db()));
            // SQLite allocated the message, so it is freed here, after its text has been copied
            // into reason and before the throw.
            sqlite3_free(error);
            throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(sql.left(120), FPath, reason));
        }
    }

    // Every row of a query; step raises the SQLite error.
    bool Step(sqlite3_stmt* s, const QString& context) const
    {
        // True means a row is ready to read and false means the statement has finished. A
        // statement that writes does its whole work in the first call and returns false.
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        RaiseSqlite(Db(), FPath, context);
    }

    // Lets go of the file before the object goes out of scope. Db() is null afterwards, so no
    // other method may follow.
    void Close() { FDb.reset(); }

private:
    QString FPath;
    TSqlitePtr FDb;
};

// Gives a null string for an SQL null. The text is fetched before its length, so that the length
// counts UTF-8 bytes.
QString ColumnText(sqlite3_stmt* s, int column)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

QVector<TCopyTable> ReadSqliteSchema(const TSqliteFile& file, const TCopyNoteHandler& note)
{
    QVector<TCopyTable> tables;
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table. In a database without
    // one, preparing a query on it would fail, so its presence is looked up first.
    bool hasSequences = false;
    {
        // The underscore is a wildcard in LIKE, hence the escape: only SQLite's internal names
        // starting with "sqlite_" are left out, not a table called "sqlitedata".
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
                // Until the second pass Counter serves as a mark: 0 for a table declared with
                // AUTOINCREMENT, -1 for the others. The second pass turns the mark into hasCounter
                // and sets the field back to 0 before reading the real value.
                table.Counter = autoincrement.match(sql).hasMatch() ? 0 : -1;
                tables.push_back(table);
            } else if (type == QLatin1String("view") || type == QLatin1String("trigger")) {
                note(QStringLiteral("the %1 \"%2\" is not copied").arg(type, name));
            }
        }
        TStatementPtr seq = file.Prepare(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_sequence'"));
        hasSequences = file.Step(seq.get(), QStringLiteral("Reading the counters")) && sqlite3_column_int(seq.get(), 0) > 0;
    }
    for (TCopyTable& table : tables) {
        const bool hasCounter = table.Counter == 0;
        table.Counter = 0;
        const QString quoted = QuoteSqliteName(table.Name);
        // The columns read below are 1 name, 2 declared type, 3 not null, 4 default and 5 place in
        // the primary key.
        TStatementPtr info = file.Prepare(QStringLiteral("pragma table_info(%1)").arg(quoted));
        QVector<QPair<int, QString>> key;
        while (file.Step(info.get(), QStringLiteral("Reading the columns of %1").arg(table.Name))) {
            TCopyColumn column;
            column.Name = ColumnText(info.get(), 1);
            column.DeclaredType = ColumnText(info.get(), 2);
            column.NotNull = sqlite3_column_int(info.get(), 3) != 0;
            // A null here means that the column has no default. A default given as the word NULL
            // arrives as text and is kept.
            if (sqlite3_column_type(info.get(), 4) != SQLITE_NULL) {
                const QString given = ColumnText(info.get(), 4);
                column.Default = PlainDefault(given);
                if (column.Default.isEmpty())
                    note(QStringLiteral("the default %1 of %2.%3 is not copied").arg(given, table.Name, column.Name));
            }
            // The place counts from 1, and 0 means the column is not part of the key. For columns
            // a and b with primary key (b, a), a has place 2 and b place 1, so the sort below
            // yields b, a.
            if (const int position = sqlite3_column_int(info.get(), 5); position > 0)
                key.push_back({position, column.Name});
            // A column declared with a counter type counts even when the table does not use
            // AUTOINCREMENT.
            if (KindOf(column).Kind == TFieldKind::AutoInc)
                column.AutoIncrement = true;
            table.Columns.push_back(column);
        }
        std::sort(key.begin(), key.end());
        for (const auto& part : key)
            table.PrimaryKey << part.second;
        // SQLite allows AUTOINCREMENT only on a single integer primary key, so the one key column
        // must be the counter.
        if (hasCounter && table.PrimaryKey.size() == 1) {
            for (TCopyColumn& column : table.Columns) {
                if (column.Name == table.PrimaryKey.first())
                    column.AutoIncrement = true;
            }
        }
        // SQLite adds a table's row here with the first insert. When there is none, Counter stays
        // 0, "none yet".
        if (hasSequences) {
            TStatementPtr s = file.Prepare(QStringLiteral("select seq from sqlite_sequence where name = ?1"));
            const QByteArray name = table.Name.toUtf8();
            // The table name is a value in this query, not an identifier, so it is bound unquoted.
            // SQLITE_TRANSIENT makes SQLite keep a copy of its own.
            sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (file.Step(s.get(), QStringLiteral("Reading the counter of %1").arg(table.Name)))
                table.Counter = sqlite3_column_int64(s.get(), 0);
        }
        // The columns read below are 1 name, 2 unique, 3 origin ("pk" for the primary key's index)
        // and 4 partial.
        TStatementPtr indexes = file.Prepare(QStringLiteral("pragma index_list(%1)").arg(quoted));
        while (file.Step(indexes.get(), QStringLiteral("Reading the indexes of %1").arg(table.Name))) {
            TCopyIndex index;
            index.Name = ColumnText(indexes.get(), 1);
            index.Unique = sqlite3_column_int(indexes.get(), 2) != 0;
            const QString origin = ColumnText(indexes.get(), 3);
            const bool partial = sqlite3_column_int(indexes.get(), 4) != 0;
            if (origin == QLatin1String("pk"))
                continue;
            if (partial) {
                note(QStringLiteral("the index \"%1\" on part of %2 is not copied").arg(index.Name, table.Name));
                continue;
            }
            TStatementPtr columns = file.Prepare(QStringLiteral("pragma index_info(%1)").arg(QuoteSqliteName(index.Name)));
            bool onExpression = false;
            while (file.Step(columns.get(), QStringLiteral("Reading the index %1").arg(index.Name))) {
                // index_info gives no name for a part that is not a table column.
                if (sqlite3_column_type(columns.get(), 2) == SQLITE_NULL)
                    onExpression = true;
                else
                    index.Columns << ColumnText(columns.get(), 2);
            }
            // The index is dropped whole. Keeping just its named columns would build a different
            // index, and a unique one over fewer columns could refuse rows the source accepts.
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
        // One row is enough to know that references exist, so a table gets a single note however
        // many it has.
        TStatementPtr keys = file.Prepare(QStringLiteral("pragma foreign_key_list(%1)").arg(quoted));
        if (file.Step(keys.get(), QStringLiteral("Reading the references of %1").arg(table.Name)))
            note(QStringLiteral("the references of %1 to other tables are not copied").arg(table.Name));
        TStatementPtr count = file.Prepare(QStringLiteral("select count(*) from %1").arg(quoted));
        if (file.Step(count.get(), QStringLiteral("Counting the rows of %1").arg(table.Name)))
            table.RowCount = sqlite3_column_int64(count.get(), 0);
    }
    return tables;
}

// ---------------------------------------------------------------------------------------------
// Progress

class TProgressMeter {
public:
    // Keeps a reference to the handler, not a copy, so the handler must outlive the meter. Calls
    // go in the order StartTable, Row for each row, EndTable.
    TProgressMeter(const TCopyProgressHandler& handler, int tableCount) : FHandler(handler) { FState.TableCount = tableCount; }

    void StartTable(const TCopyTable& table)
    {
        // Reports at once, so the table's name shows before its first row, and also starts the
        // half-second clock that Row compares against.
        ++FState.TableNumber;
        FState.Table = table.Name;
        FState.Rows = 0;
        FState.TotalRows = table.RowCount;
        Report();
    }
    // Reports at most twice a second while a table is copied, and at its end.
    void Row()
    {
        ++FState.Rows;
        // The clock is read only at rows 1024, 2048 and so on, which keeps the cost per row to a
        // count and a mask. The handler is called if half a second has also passed.
        if ((FState.Rows & 1023) == 0 && std::chrono::steady_clock::now() - FLast > std::chrono::milliseconds(500))
            Report();
    }
    void EndTable()
    {
        // For an empty table the report made by StartTable already gave the final count of zero.
        if (FState.Rows != 0)
            Report();
    }

private:
    void Report()
    {
        FLast = std::chrono::steady_clock::now();
        if (FHandler)
            FHandler(FState);
    }

    const TCopyProgressHandler& FHandler;
    TCopyProgress FState;
    std::chrono::steady_clock::time_point FLast;
};

// ---------------------------------------------------------------------------------------------
// The server

void RefuseNonEmptyDatabase(TPgLink& link)
{
    // Looks at tables, partitioned and foreign tables, views, materialized views and sequences in
    // all schemas but the system's, not just the current one. A domain is no relation, so a yesno
    // type that is already there does not make the database count as filled.
    TPgResult held = link.Run(QStringLiteral(
        "select c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind in ('r', 'p', 'v', 'm', 'S', 'f') and n.nspname not in ('pg_catalog', 'information_schema') "
        "and n.nspname not like 'pg\\_toast%' and n.nspname not like 'pg\\_temp\\_%' order by c.relkind, c.relname"));
    if (held.Rows() == 0)
        return;
    QStringList names;
    // Shows at most five names but the full count: with seven relations the message says 7, lists
    // five and ends in "...".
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

// Names pass through ServerName and are then quoted. The quotes keep the folded spelling exact and
// allow reserved words and spaces.
QString ServerTableDefinition(const TCopyTable& table)
{
    QStringList parts;
    for (const TCopyColumn& column : table.Columns) {
        QString part = TPgLink::QuoteName(ServerName(column.Name)) + u' ' + ServerColumnType(column);
        if (column.NotNull)
            part += QStringLiteral(" not null");
        // A serial column already has a default drawn from its sequence, and the server refuses a
        // second one.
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
    return QStringLiteral("create table %1 (%2)").arg(TPgLink::QuoteName(ServerName(table.Name)), parts.join(QStringLiteral(", ")));
}

// Shared by both directions. The name function decides the spelling: ServerName when writing to
// the server, the unchanged name when writing to SQLite. It applies to the index, its table and
// its columns alike.
QString IndexDefinition(const TCopyIndex& index, const QString& table, const std::function<QString(const QString&)>& name)
{
    QStringList columns;
    for (const QString& column : index.Columns)
        columns << TPgLink::QuoteName(name(column));
    return QStringLiteral("create %1index %2 on %3 (%4)")
        .arg(index.Unique ? QStringLiteral("unique ") : QString(), TPgLink::QuoteName(name(index.Name)),
             TPgLink::QuoteName(name(table)), columns.join(QStringLiteral(", ")));
}

// The three lists are filled in one loop, so position i means the same column in the select, in
// the COPY column list and in wants. Keep them in step when changing which columns are copied.
void CopyRowsToServer(const TSqliteFile& file, TPgLink& link, const TCopyTable& table, TProgressMeter& meter)
{
    QStringList sourceColumns, targetColumns;
    QVector<TServerValue> wants;
    for (const TCopyColumn& column : table.Columns) {
        sourceColumns << QuoteSqliteName(column.Name);
        targetColumns << TPgLink::QuoteName(ServerName(column.Name));
        wants << ServerValueOf(column);
    }
    // Prepared before the COPY begins, so an error in the select comes up while the link still
    // takes ordinary statements.
    TStatementPtr s = file.Prepare(QStringLiteral("select %1 from %2").arg(sourceColumns.join(QStringLiteral(", ")), QuoteSqliteName(table.Name)));
    link.BeginCopyIn(QStringLiteral("copy %1 (%2) from stdin").arg(TPgLink::QuoteName(ServerName(table.Name)), targetColumns.join(QStringLiteral(", "))));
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
        // Rows are gathered into blocks of about one mebibyte instead of being sent singly. The
        // size is checked after a complete row, so a block may run over by the length of its last
        // row.
        if (buffer.size() >= (1 << 20)) {
            link.PutCopyData(buffer);
            buffer.clear();
        }
        meter.Row();
    }
    // Sends the last block, which is below the limit. An empty table has none and goes straight to
    // the end of the COPY.
    if (!buffer.isEmpty())
        link.PutCopyData(buffer);
    // The COPY has to be ended before the link can run the counter and index statements that
    // follow for this table.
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
        // pg_get_serial_sequence reads its first argument as an identifier, so the table name is
        // passed with quotes, but takes the second literally, so the column name goes without
        // them.
        const QString tableName = TPgLink::QuoteName(ServerName(table.Name));
        const QString columnName = TPgLink::QuoteName(ServerName(column.Name));
        // The last argument of setval says whether the value counts as used. With a highest key of
        // 7 and a source counter of 10 it sets 10 as used, and the next number is 11. An empty
        // table with counter 0 gets 1 as not used, because a serial's sequence cannot be set to 0,
        // and the next number is 1.
        link.Run(QStringLiteral("select setval(pg_get_serial_sequence($1, $2), greatest(coalesce((select max(%1) from %2), 0), $3::bigint, 1), "
                                "greatest(coalesce((select max(%1) from %2), 0), $3::bigint) > 0)")
                     .arg(columnName, tableName),
                 {tableName, ServerName(column.Name), QString::number(table.Counter)});
    }
}

// ---------------------------------------------------------------------------------------------
// Server -> SQLite

QVector<TCopyTable> ReadServerSchema(TPgLink& link, const TCopyNoteHandler& note)
{
    // Reads from the server's catalogue the same description that ReadSqliteSchema takes from a
    // file. It covers the current schema only, and each table costs several queries.
    QVector<TCopyTable> tables;
    TPgResult relations = link.Run(QStringLiteral(
        "select c.oid, c.relname, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'm', 'f') order by c.oid"));
    for (int i = 0; i < relations.Rows(); ++i) {
        const QString kind = relations.Text(i, 2);
        if (kind != QLatin1String("r") && kind != QLatin1String("p")) {
            note(QStringLiteral("the view \"%1\" is not copied").arg(relations.Text(i, 1)));
            continue;
        }
        const QString oid = relations.Text(i, 0);
        TCopyTable table;
        table.Name = relations.Text(i, 1);
        // format_type gives the type with its length and leaves a domain's name in place, while
        // bt.typname is the base type beneath the domain. A yesno column therefore arrives as
        // "yesno" and int2. Dropped columns stay in the catalogue and system columns have numbers
        // below 1, so both are filtered out.
        TPgResult columns = link.Run(QStringLiteral(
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
            column.DeclaredType = DeclaredTypeOfServerType(columns.Text(c, 1));
            column.NotNull = columns.Text(c, 2) == QLatin1String("t");
            column.ServerBaseType = columns.Text(c, 4);
            // The function returns the sequence's name already qualified and quoted where needed,
            // so it goes into the next query as it is. It is null for a column that owns no
            // sequence.
            const QString sequence = columns.IsNull(c, 5) ? QString() : columns.Text(c, 5);
            if (!sequence.isEmpty()) {
                column.AutoIncrement = true;
                TPgResult state = link.Run(QStringLiteral("select last_value, is_called from %1").arg(sequence));
                // While is_called is false, last_value is the number still to be handed out, so
                // the last one used is one less. A fresh sequence has 1 and false, which gives 0;
                // after the first number it has 1 and true, which gives 1.
                if (state.Rows() == 1)
                    table.Counter = std::max(table.Counter, state.Text(0, 1) == QLatin1String("t") ? state.Integer(0, 0) : state.Integer(0, 0) - 1);
            } else if (!columns.IsNull(c, 3)) {
                // Reached only by columns without a sequence; the default of a serial column is a
                // call on its sequence and is replaced by SQLite's own counting.
                const QString given = columns.Text(c, 3);
                column.Default = PlainDefault(given);
                if (column.Default.isEmpty())
                    note(QStringLiteral("the default %1 of %2.%3 is not copied").arg(given, table.Name, column.Name));
            }
            table.Columns.push_back(column);
        }
        // The names come back as one JSON array, which keeps them in key order and intact whatever
        // characters they contain.
        TPgResult key = link.Run(QStringLiteral(
            "select json_agg(a.attname order by k.ord) from pg_index i, unnest(i.indkey::int2[]) with ordinality k(num, ord) "
            "join pg_attribute a on a.attnum = k.num where a.attrelid = i.indrelid and i.indrelid = $1::oid and i.indisprimary"),
            {oid});
        // The aggregate returns one row even for a table without a primary key, with a null in it.
        if (key.Rows() == 1 && !key.IsNull(0, 0)) {
            for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray(key.Bytes(0, 0).data(), qsizetype(key.Bytes(0, 0).size()))).array())
                table.PrimaryKey << v.toString();
        }
        TPgResult indexes = link.Run(QStringLiteral(
            "select ic.relname, i.indisunique, i.indexprs is not null or i.indpred is not null, "
            "(select json_agg(a.attname order by k.ord) from unnest(i.indkey::int2[]) with ordinality k(num, ord) "
            " join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.num) "
            "from pg_index i join pg_class ic on ic.oid = i.indexrelid where i.indrelid = $1::oid and not i.indisprimary order by ic.oid"),
            {oid});
        for (int x = 0; x < indexes.Rows(); ++x) {
            TCopyIndex index;
            index.Name = indexes.Text(x, 0);
            index.Unique = indexes.Text(x, 1) == QLatin1String("t");
            // An expression has no column number to join on, so it would silently be missing from
            // the name list. The flag in column 2 tells such indexes, and partial ones, apart.
            if (indexes.Text(x, 2) == QLatin1String("t") || indexes.IsNull(x, 3)) {
                note(QStringLiteral("the index \"%1\" on an expression or part of %2 is not copied").arg(index.Name, table.Name));
                continue;
            }
            for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray(indexes.Bytes(x, 3).data(), qsizetype(indexes.Bytes(x, 3).size()))).array())
                index.Columns << v.toString();
            table.Indexes.push_back(index);
        }
        // Counts foreign keys, checks and exclusion rules. Unique constraints are not counted,
        // because they are copied through their indexes above.
        TPgResult references = link.Run(QStringLiteral("select count(*) from pg_constraint where conrelid = $1::oid and contype in ('f', 'c', 'x')"), {oid});
        if (references.Integer(0, 0) > 0)
            note(QStringLiteral("the references and checks of %1 are not copied").arg(table.Name));
        // The name is quoted exactly as the catalogue spells it; ServerName is meant for names
        // that come from SQLite.
        TPgResult count = link.Run(QStringLiteral("select count(*) from %1").arg(TPgLink::QuoteName(table.Name)));
        table.RowCount = count.Integer(0, 0);
        tables.push_back(table);
    }
    // Internal triggers are the ones the server makes itself to enforce foreign keys, so they are
    // left out of the notes.
    TPgResult triggers = link.Run(QStringLiteral(
        "select t.tgname from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and not t.tgisinternal"));
    for (int i = 0; i < triggers.Rows(); ++i)
        note(QStringLiteral("the trigger \"%1\" is not copied").arg(triggers.Text(i, 0)));
    return tables;
}

QString SqliteTableDefinition(const TCopyTable& table)
{
    QStringList parts;
    // SQLite accepts AUTOINCREMENT only in the form "integer primary key autoincrement" within the
    // column's own definition, so a key of one column is written there. A longer key follows as a
    // separate clause after the columns.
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
        // Cannot clash with autoincrement: ReadServerSchema reads no default for a column that has
        // a sequence.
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

enum class TSqliteValue { Integer, Float, Boolean, Bytes, DateTime, Text };

// Goes by the server's base type, since that decides how the value's text is to be read. A yesno
// column has int2 beneath it and is stored as an integer, a real bool arrives as "t" or "f".
// Dates, times and character types are kept as text.
TSqliteValue SqliteValueOf(const TCopyColumn& column)
{
    const QString& base = column.ServerBaseType;
    if (base == QLatin1String("int2") || base == QLatin1String("int4") || base == QLatin1String("int8") || base == QLatin1String("oid"))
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

// Runs one prepared insert again for each row: bind all the values, step, reset. Position i is the
// same column in the select, in the insert and in wants, and SQLite counts its parameters from 1.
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
    TStatementPtr insert = file.Prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                            .arg(QuoteSqliteName(table.Name), targetColumns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    sqlite3_stmt* s = insert.get();
    const int count = int(wants.size());
    // The callback gets a result that holds a single row, so the row index is 0 throughout.
    link.ForEachRow(QStringLiteral("select %1 from %2").arg(sourceColumns.join(QStringLiteral(", ")), TPgLink::QuoteName(table.Name)),
                    [&](const TPgResult& row) {
                        for (int i = 0; i < count; ++i) {
                            if (row.IsNull(0, i)) {
                                // Bindings survive sqlite3_reset, so a null has to be bound
                                // explicitly; otherwise the value of the previous row would be
                                // written again.
                                sqlite3_bind_null(s, i + 1);
                                continue;
                            }
                            const std::string_view bytes = row.Bytes(0, i);
                            switch (wants[i]) {
                            case TSqliteValue::Integer:
                                sqlite3_bind_int64(s, i + 1, QByteArray(bytes.data(), qsizetype(bytes.size())).toLongLong());
                                break;
                            case TSqliteValue::Float:
                                sqlite3_bind_double(s, i + 1, QByteArray(bytes.data(), qsizetype(bytes.size())).toDouble());
                                break;
                            case TSqliteValue::Boolean:
                                sqlite3_bind_int(s, i + 1, bytes == "t" ? 1 : 0);
                                break;
                            case TSqliteValue::Bytes: {
                                size_t size = 0;
                                // Turns the server's text form, such as \x0aff, back into bytes.
                                // The memory belongs to libpq and is released with PQfreemem,
                                // which is possible right after binding because SQLITE_TRANSIENT
                                // makes SQLite copy the data. Null is returned only when memory
                                // runs out.
                                unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(bytes.data()), &size);
                                if (!data)
                                    throw EOutOfMemory(QStringLiteral("Out of memory"));
                                sqlite3_bind_blob64(s, i + 1, data, size, SQLITE_TRANSIENT);
                                PQfreemem(data);
                                break;
                            }
                            case TSqliteValue::DateTime: {
                                // Stored as the data layer writes dates: no time at midnight.
                                TDateTime value = 0;
                                QString text = row.Text(0, i);
                                // The server leaves out the trailing zeros of the milliseconds.
                                if (const qsizetype dot = text.lastIndexOf(u'.'); dot > 0 && text.size() - dot < 4)
                                    text += QString(4 - (text.size() - dot), u'0');
                                // A fraction of ".5" has been filled up to ".500" by now, and one
                                // of three or more digits is left as it was. A text that
                                // IsoToDateTime does not accept is stored as text, not replaced by
                                // a date.
                                const QByteArray iso = IsoToDateTime(text, value) ? DateTimeToIso(value).toLatin1() : text.toUtf8();
                                sqlite3_bind_text64(s, i + 1, iso.constData(), sqlite3_uint64(iso.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                                break;
                            }
                            case TSqliteValue::Text:
                                sqlite3_bind_text64(s, i + 1, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                                break;
                            }
                        }
                        // An insert returns no rows, so SQLITE_DONE is the only success. Any other
                        // result, a broken key for instance, ends the copy.
                        if (sqlite3_step(s) != SQLITE_DONE)
                            RaiseSqlite(file.Db(), file.Path(), QStringLiteral("Writing a row of %1").arg(table.Name));
                        // Makes the statement ready to run again for the next row.
                        sqlite3_reset(s);
                        meter.Row();
                    });
}

}  // namespace

// Gives the name the server would look for if a statement wrote it without quotes: "OrderItems"
// becomes "orderitems". "Order Items" has to be quoted in any statement, so it stays as it is.
// "ÄRGER" becomes "Ärger", since letters outside A to Z are not folded.
QString ServerName(const QString& name)
{
    if (!IsOrdinaryName(name))
        return name;
    // The server folds only the Latin letters of an unquoted name.
    QString folded = name;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

void CopySqliteToServer(const QString& sqlitePath, const QString& uri, const TCopyProgressHandler& progress,
                        const TCopyNoteHandler& note)
{
    // Opening the file, the check for an empty database and the reading of the schema all come
    // before the transaction, so an error in any of them leaves the server unchanged.
    TSqliteFile source(sqlitePath, false);
    TPgLink link(uri);
    RefuseNonEmptyDatabase(link);
    const QVector<TCopyTable> tables = ReadSqliteSchema(source, note);
    // Two names that fold to the same server name would make one table (or column) of two.
    {
        // Maps each folded name to the name first seen for it, so that the message can show both
        // tables.
        QHash<QString, QString> seen;
        for (const TCopyTable& table : tables) {
            const QString folded = ServerName(table.Name);
            if (seen.contains(folded))
                throw EDatabaseError(QStringLiteral("The tables \"%1\" and \"%2\" would both be \"%3\" on the server")
                                         .arg(seen.value(folded), table.Name, folded));
            seen.insert(folded, table.Name);
        }
    }

    // Creating tables is part of a transaction on this server, so a failure in any table undoes
    // the earlier ones too, and the copy can be tried again on a database that is still empty.
    link.Run(QStringLiteral("begin"));
    try {
        // The column type of yes/no values; the program's sessions make it the same way.
        link.Run(QStringLiteral("do $$begin if to_regtype('yesno') is null then create domain yesno as smallint; end if; end$$"));
        TProgressMeter meter(progress, int(tables.size()));
        for (const TCopyTable& table : tables) {
            meter.StartTable(table);
            link.Run(ServerTableDefinition(table));
            CopyRowsToServer(source, link, table, meter);
            // Has to follow the rows, because it reads the highest key from the filled table.
            ContinueServerCounters(link, table);
            // Indexes after the rows: one build instead of one change per row.
            for (const TCopyIndex& index : table.Indexes)
                link.Run(IndexDefinition(index, table.Name, ServerName));
            meter.EndTable();
        }
        link.Run(QStringLiteral("commit"));
    } catch (...) {
        try {
            // A failed statement leaves the transaction unusable until it is rolled back. An error
            // of the rollback itself is swallowed, so that the throw below passes on the first
            // error, the one that explains the failure.
            link.Run(QStringLiteral("rollback"));
        } catch (const Exception&) {
            // The connection itself failed; the server drops the transaction with it.
        }
        throw;
    }
}

void CopyServerToSqlite(const QString& uri, const QString& sqlitePath, const TCopyProgressHandler& progress,
                        const TCopyNoteHandler& note)
{
    // exists() follows a symbolic link and answers false when its target is missing, hence the
    // separate test for the link itself.
    if (QFileInfo::exists(sqlitePath) || QFileInfo(sqlitePath).isSymLink())
        throw EFCreateError(QStringLiteral("The file \"%1\" already exists; gmd-datafile copies into a new file only").arg(sqlitePath));
    TPgLink link(uri);
    // One snapshot for the whole read: rows written meanwhile by others are all in or all out.
    link.Run(QStringLiteral("begin isolation level repeatable read read only"));
    // Runs inside the snapshot, so the row counts match the rows that CopyRowsToSqlite reads
    // later.
    const QVector<TCopyTable> tables = ReadServerSchema(link, note);

    // The database is built at TemporaryPath(), and fresh.Commit() is reached only when every step
    // before it has succeeded.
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
            for (const TCopyIndex& index : table.Indexes)
                target.Execute(IndexDefinition(index, table.Name, [](const QString& name) { return name; }));
            meter.EndTable();
            for (const TCopyColumn& column : table.Columns)
                anyCounter = anyCounter || column.AutoIncrement;
        }
        if (anyCounter) {
            for (const TCopyTable& table : tables) {
                bool counted = false;
                // The same condition under which SqliteTableDefinition writes "autoincrement". It
                // ensures that sqlite_sequence exists when the statements below are prepared; a
                // sequence on any other column has no counter in SQLite.
                for (const TCopyColumn& column : table.Columns)
                    counted = counted || (column.AutoIncrement && table.PrimaryKey == QStringList{column.Name});
                if (!counted || table.Counter <= 0)
                    continue;
                // SQLite continues after the larger of its counter and the highest key; the
                // inserts above left the highest key there already.
                const QByteArray name = table.Name.toUtf8();
                // The update covers a table that received rows, the insert one that stayed empty
                // and so has no entry. With a highest key of 7 and a Counter of 10 the update sets
                // 10, the insert finds the entry and does nothing, and the next row gets 11. An
                // empty table gets its 10 from the insert.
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
        target.Execute(QStringLiteral("commit"));
        // Closes the file before fresh.Commit() below, so that SQLite no longer holds it open at
        // that point.
        target.Close();
    }
    // Nothing was written on the server, so this just ends the snapshot. It comes before the file
    // is committed, so an error here still stops the copy.
    link.Run(QStringLiteral("commit"));
    fresh.Commit();
}
