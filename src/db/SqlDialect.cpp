/*
 * Gives each engine its spelling of names, column types, hidden columns and catalogue queries, and
 * turns the stored SQL into PostgreSQL text. The methods that differ by engine branch on FEngine,
 * set at construction. Translate does the main work in two passes: it cuts the statement into
 * pieces of text and parameter slots, then numbers the slots once they are all known. It writes
 * calls to pg_temp functions, so the statements of SessionSetup have to run first in a PostgreSQL
 * session. ColumnTypeName, ServerColumnType and DeclaredTypeOfServerType deal with the same types
 * in opposite directions and have to change together.
 */
#include "db/SqlDialect.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

// Both dialects are function-local statics, built on the first call and then shared, so callers
// hold a reference and own nothing.
const TSqlDialect& TSqlDialect::Sqlite()
{
    static const TSqlDialect dialect(TSqlEngine::Sqlite);
    return dialect;
}

const TSqlDialect& TSqlDialect::PostgreSql()
{
    static const TSqlDialect dialect(TSqlEngine::PostgreSql);
    return dialect;
}

// Doubling an inner quote keeps it part of the name: a"b becomes "a""b". Nothing is folded here,
// so a name read from the catalogue keeps its capitals.
QString TSqlDialect::QuoteExactName(const QString& name)
{
    QString inner = name;
    return u'"' + inner.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// On PostgreSQL Name gives "name", while Order ID gives "Order ID", because a name with a blank is
// not plain. A name taken from the catalogue belongs in QuoteExactName, since folding would miss a
// column really called Name.
QString TSqlDialect::QuoteName(const QString& name) const
{
    return QuoteExactName(FEngine == TSqlEngine::PostgreSql ? ServerName(name) : name);
}

// Letters of any script pass, so a Cyrillic name is plain too. An empty name, a leading digit, a
// blank or a dot makes it not plain, and ServerName then leaves its case alone.
bool TSqlDialect::IsPlainName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

QString TSqlDialect::ServerName(const QString& name)
{
    if (!IsPlainName(name))
        return name;
    // The server folds only the Latin letters of an unquoted name.
    QString folded = name;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

QString TSqlDialect::RowIdColumn() const { return FEngine == TSqlEngine::Sqlite ? QStringLiteral("rowid") : QString(); }

QString TSqlDialect::RowVersionColumn() const
{
    // xmin is the transaction that wrote the row's current version: it changes with every
    // update, and a deleted row has none.
    return FEngine == TSqlEngine::PostgreSql ? QStringLiteral("xmin") : QString();
}

// The expression is written into the PostgreSQL text twice, so it should give the same value both
// times. The null test is needed because pg_typeof reports the declared type even for a null,
// whereas SQLite's typeof answers 'null' and fails the comparison by itself.
QString TSqlDialect::IsIntegerValue(const QString& expression) const
{
    if (FEngine == TSqlEngine::PostgreSql)
        return QStringLiteral(
                   "(%1 is not null and pg_catalog.pg_typeof(%1) in ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype))")
            .arg(expression);
    return QStringLiteral("typeof(%1)='integer'").arg(expression);
}

// The PostgreSQL text carries ?1, which the server cannot read, so it has to pass through
// Translate; both uses of ?1 become the same $1. attnum > 0 leaves out system columns, and
// attisdropped marks the entries that dropped columns leave in the catalogue. In SQLite's
// table_xinfo, hidden is 2 for a virtual and 3 for a stored generated column.
QString TSqlDialect::GeneratedColumnsSelect() const
{
    if (FEngine == TSqlEngine::PostgreSql)
        // The table found as the catalogue finds it: an unquoted name is folded to lower case.
        return QStringLiteral("select a.attname from pg_catalog.pg_attribute a join pg_catalog.pg_class c on c.oid = a.attrelid "
                              "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                              "where n.nspname = current_schema() and (c.relname = ?1 or c.relname = lower(?1)) "
                              "and a.attnum > 0 and not a.attisdropped and a.attgenerated <> ''");
    return QStringLiteral("select name from pragma_table_xinfo(?1) where hidden in (2, 3)");
}

// PostgreSQL has no built-in type yesno, so the database has to define it before a table with a
// Boolean column can be created.
QString TSqlDialect::ColumnTypeName(TFieldKind kind, int size) const
{
    if (FEngine == TSqlEngine::Sqlite)
        return ColumnTypeOfKind(kind, size);
    const bool server = true;
    switch (kind) {
    // A String without a usable length gets 255: size 0 gives varchar(255), size 50 gives
    // varchar(50).
    case TFieldKind::String:
        return (server ? QStringLiteral("varchar(%1)") : QStringLiteral("text(%1)")).arg(size > 0 ? size : 255);
    case TFieldKind::Memo: return server ? QStringLiteral("text") : QStringLiteral("memo");
    case TFieldKind::Smallint: return QStringLiteral("smallint");
    case TFieldKind::Integer: return QStringLiteral("integer");
    case TFieldKind::Word: return server ? QStringLiteral("integer") : QStringLiteral("byte");
    case TFieldKind::LargeInt: return QStringLiteral("bigint");
    case TFieldKind::Boolean: return server ? QStringLiteral("yesno") : QStringLiteral("bit");
    case TFieldKind::Float: return server ? QStringLiteral("double precision") : QStringLiteral("float");
    // DeclaredTypeOfServerType looks for exactly numeric(19,4); with another precision here a
    // currency column would no longer read back as currency.
    case TFieldKind::Currency: return server ? QStringLiteral("numeric(19,4)") : QStringLiteral("currency");
    case TFieldKind::Date: return QStringLiteral("date");
    case TFieldKind::Time: return server ? QStringLiteral("time(3)") : QStringLiteral("time");
    case TFieldKind::DateTime: return server ? QStringLiteral("timestamp(3)") : QStringLiteral("datetime");
    case TFieldKind::Blob: return server ? QStringLiteral("bytea") : QStringLiteral("image");
    case TFieldKind::AutoInc: return server ? QStringLiteral("serial") : QStringLiteral("counter");
    case TFieldKind::Unknown:
    case TFieldKind::Variant: break;
    }
    return server ? QStringLiteral("text") : QString();
}

// The first matching test wins. The input is trimmed and lower-cased before the tests, and a type
// that none of them knows, such as integer or numeric(10,2), comes back in that form.
QString TSqlDialect::DeclaredTypeOfServerType(const QString& serverType)
{
    const QString type = serverType.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("^(character varying|character|varchar|char|bpchar)\\s*\\((\\d+)\\)"));
    const QRegularExpressionMatch m = sized.match(type);
    // character varying(50) and varchar(50) give text(50); character(38) and char(38) give
    // char(38). The extra comparison is needed because character varying also starts with char.
    if (m.hasMatch())
        return (m.captured(1).startsWith(QLatin1String("char")) && m.captured(1) != QLatin1String("character varying")
                    ? QStringLiteral("char(%1)")
                    : QStringLiteral("text(%1)"))
            .arg(m.captured(2));
    // A varchar without a length becomes text(255), the same length ColumnTypeName and
    // ServerColumnType use when none is given.
    if (type == QLatin1String("character varying") || type == QLatin1String("varchar"))
        return QStringLiteral("text(255)");
    // The server's text has no length limit and so maps to memo; in the system's own language text
    // is the short type.
    if (type == QLatin1String("text") || type == QLatin1String("citext"))
        return QStringLiteral("memo");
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
    // Has to come before the test for time, which a timestamp would also pass. Comparing only the
    // start covers forms such as timestamp(3) without time zone.
    if (type.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("datetime");
    if (type.startsWith(QLatin1String("time")))
        return QStringLiteral("time");
    return type;
}

// Run these once in each new session: pg_temp functions vanish with it, and CREATE FUNCTION fails
// if the same function is already there. The integer form of iif takes conditions that are
// numbers; in both forms a null condition picks the last argument. chars numbers its arguments so
// that string_agg joins them in the order given. PostgreSQL has no two-argument round for double
// precision, hence the detour through numeric; the separate numeric form keeps exact values from
// passing through floating point.
QStringList TSqlDialect::SessionSetup() const
{
    if (FEngine != TSqlEngine::PostgreSql)
        return {};
    // Session-local functions (pg_temp) for the engine functions of the stored statements that
    // the server lacks; Translate names them with their schema, since the server never looks
    // into pg_temp for an unqualified function.
    return {
        QStringLiteral("SET client_encoding = 'UTF8'"),
        QStringLiteral("SET datestyle = 'ISO, YMD'"),
        QStringLiteral("SET client_min_messages = warning"),
        // Compiling a plan pays off for long reports, not for the screens of rows a client reads
        // through a cursor: on a large table it made the first screen cost several times more.
        QStringLiteral("SET jit = off"),
        QStringLiteral("CREATE FUNCTION pg_temp.iif(boolean, anycompatible, anycompatible) RETURNS anycompatible "
                       "LANGUAGE sql IMMUTABLE AS 'select case when $1 then $2 else $3 end'"),
        QStringLiteral("CREATE FUNCTION pg_temp.iif(integer, anycompatible, anycompatible) RETURNS anycompatible "
                       "LANGUAGE sql IMMUTABLE AS 'select case when $1 <> 0 then $2 else $3 end'"),
        QStringLiteral("CREATE FUNCTION pg_temp.chars(VARIADIC integer[]) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "'select string_agg(chr(c), '''' order by n) from unnest($1) with ordinality as u(c, n)'"),
        QStringLiteral("CREATE FUNCTION pg_temp.round(double precision, integer DEFAULT 0) RETURNS double precision "
                       "LANGUAGE sql IMMUTABLE AS 'select pg_catalog.round($1::numeric, $2)::double precision'"),
        QStringLiteral("CREATE FUNCTION pg_temp.round(numeric, integer DEFAULT 0) RETURNS numeric "
                       "LANGUAGE sql IMMUTABLE AS 'select pg_catalog.round($1, $2)'"),
    };
}

// ---------------------------------------------------------------------------------------------
// Translation into PostgreSQL

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Where the statement's first word starts, past blanks and comments.
qsizetype StatementStart(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql[i] == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// One piece of the translated text: text as it stands, or a parameter slot still to be numbered.
struct TPiece {
    // Text and Named use Value, Numbered uses Number, Next uses neither. Numbering waits for the
    // second pass because a ?N further on can raise the number at which named slots begin.
    enum { Text, Named, Numbered, Next } Kind = Text;
    QString Value;  // the text, or the parameter's name
    int Number = 0;
};

// The Jet / SQLite column types and what PostgreSQL calls them.
QString ServerColumnType(const QString& lower, bool sized)
{
    // Looked up by the lower-case word alone; a size in brackets is copied after it by Translate.
    // An unknown word gives an empty string, which tells Translate to keep the word as written.
    static const QHash<QString, QString> types = {
        {"memo", "text"},
        {"longtext", "text"},
        {"note", "text"},
        {"longchar", "text"},
        {"ntext", "text"},
        {"datetime", "timestamp(3)"},
        {"bit", "yesno"},
        {"yesno", "yesno"},
        {"logical", "yesno"},
        {"boolean", "yesno"},
        {"bool", "yesno"},
        {"image", "bytea"},
        {"longbinary", "bytea"},
        {"oleobject", "bytea"},
        {"blob", "bytea"},
        {"binary", "bytea"},
        {"varbinary", "bytea"},
        {"general", "bytea"},
        {"currency", "numeric(19,4)"},
        {"money", "numeric(19,4)"},
        {"double", "double precision"},
        {"float", "double precision"},
        {"single", "real"},
        {"byte", "smallint"},
        {"tinyint", "smallint"},
        {"long", "integer"},
        {"counter", "serial"},
        {"autoincrement", "serial"},
        {"autoinc", "serial"},
        {"guid", "char(38)"},
        {"string", "varchar"},
        {"nvarchar", "varchar"},
        {"nchar", "char"},
    };
    // text(50) becomes varchar, and the (50) follows from the source; a bare text gets 255. Left
    // alone, it would become the server's unlimited text, which reads back as memo.
    if (lower == QLatin1String("text"))
        return sized ? QStringLiteral("varchar") : QStringLiteral("varchar(255)");
    return types.value(lower);
}

}  // namespace

// One scan copies the statement into text, changing words on the way, and each branch moves i past
// what it consumed. Quoted text and comments are handled before words and parameters, so a ? or
// like inside a literal is left alone. For example, "select ifnull(a, 0) from t where b like :x"
// becomes "select coalesce(a, 0) from t where b ILIKE $1", with x in the name list.
QString TSqlDialect::Translate(const QString& sql, QStringList* parameterNames) const
{
    if (parameterNames)
        parameterNames->clear();
    if (FEngine != TSqlEngine::PostgreSql)
        return sql;

    std::vector<TPiece> pieces;
    QString text;
    // Closes the text gathered so far. It has to run before a parameter piece is added, or the
    // parameter would end up ahead of the text that precedes it.
    auto flush = [&] {
        if (!text.isEmpty())
            pieces.push_back({TPiece::Text, text, 0});
        text.clear();
    };
    const qsizetype n = sql.size();

    // A table definition or change: the second word of each column definition is its type.
    static const QRegularExpression ddlStart(QStringLiteral("^\\s*(create|alter)\\s+(temp\\s+|temporary\\s+)?table\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Leading comments are left out because ddlStart matches only at the start. The scan below
    // still covers the whole sql, so they stay in the result.
    const QString statement = sql.mid(StatementStart(sql));
    const bool ddl = ddlStart.match(statement).hasMatch();
    const bool alter = ddl && statement.trimmed().startsWith(QLatin1String("alter"), Qt::CaseInsensitive);
    // Counts open brackets outside literals. In "create table t (id long, name text(50))" the
    // columns stand at depth 1: id is word 1 and long is word 2, so long becomes integer, and the
    // comma restarts the count for name.
    int depth = 0;
    int wordsInDefinition = -1;  // words since the start of a column definition; -1 outside one
    qsizetype lastTypeAt = -1;   // where in text the last column type went (for "autoincrement")
    QString lastType;
    QString previousWord;

    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Literals and comments go through as they are.
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside belongs to the literal, as in 'it''s'. Without a closing
            // quote the rest of the statement is copied.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            text += sql.mid(i, j + 1 - i);
            i = j + 1;
            // A quoted column name counts as a word, so that the word after it is still taken for
            // the type.
            if (c == u'"' && wordsInDefinition >= 0)
                ++wordsInDefinition;
            continue;
        }
        // Jet's [name] and `name`: the name as QuoteName gives it, a plain one folded as the server
        // folds it unquoted.
        if (c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = sql.indexOf(close, i + 1);
            if (j < 0)
                j = n;
            QString name = sql.mid(i + 1, j - i - 1);
            // [Name] becomes "name" and [Order ID] becomes "Order ID"; a name already in double
            // quotes was copied above with its capitals.
            text += QuoteName(name);
            i = j + 1;
            if (wordsInDefinition >= 0)
                ++wordsInDefinition;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            // The line break is left for the next round, so the comment still ends where it did.
            text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // Jet date literals: #2024-03-01#, #03/01/2024# (month first), with an optional time.
        if (c == u'#') {
            const qsizetype j = sql.indexOf(u'#', i + 1);
            // Needs a closing # with something in between. A text that fits neither pattern falls
            // through, and its # is copied as an ordinary character.
            if (j > i + 1) {
                const QString inner = sql.mid(i + 1, j - i - 1).trimmed();
                static const QRegularExpression iso(
                    QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}([ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
                static const QRegularExpression us(
                    QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(\\s+\\d{1,2}:\\d{2}(:\\d{2})?)?$"));
                if (iso.match(inner).hasMatch()) {
                    text += u'\'' + inner + u'\'';
                    i = j + 1;
                    continue;
                }
                const QRegularExpressionMatch m = us.match(inner);
                if (m.hasMatch()) {
                    // #3/1/2024 9:30# becomes '2024-03-01 9:30': month and day are padded to two
                    // digits, and group 4 brings its own leading blank, or nothing when there is
                    // no time.
                    text += QStringLiteral("'%1-%2-%3%4'")
                                .arg(m.captured(3), m.captured(1).rightJustified(2, u'0'), m.captured(2).rightJustified(2, u'0'),
                                     m.captured(4));
                    i = j + 1;
                    continue;
                }
            }
        }
        // Parameters: ":name" (but not the "::" of a cast), "?N" and a bare "?".
        if (c == u':') {
            // Both colons are consumed together; otherwise the second one in x::text would look
            // like the start of a parameter named text.
            if (i + 1 < n && sql[i + 1] == u':') {
                text += QStringLiteral("::");
                i += 2;
                continue;
            }
            // A colon directly after a word character, as in a:b, starts no parameter and is
            // copied.
            if (i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_') && (i == 0 || !IsWordChar(sql[i - 1]))) {
                qsizetype j = i + 1;
                while (j < n && IsWordChar(sql[j]))
                    ++j;
                flush();
                pieces.push_back({TPiece::Named, sql.mid(i + 1, j - i - 1), 0});
                i = j;
                continue;
            }
        }
        if (c == u'?') {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit())
                ++j;
            flush();
            if (j > i + 1)
                pieces.push_back({TPiece::Numbered, QString(), sql.mid(i + 1, j - i - 1).toInt()});
            else
                pieces.push_back({TPiece::Next, QString(), 0});
            i = j;
            continue;
        }
        if (IsWordChar(c) && !c.isDigit()) {
            qsizetype j = i;
            while (j < n && IsWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            const QString lower = word.toLower();
            qsizetype after = j;
            while (after < n && sql[after].isSpace())
                ++after;
            // Blanks before the bracket are allowed, so ifnull (a, 0) counts as a call too, while
            // a column named round is left alone.
            const bool call = after < n && sql[after] == u'(';
            i = j;
            if (lower == QLatin1String("collate")) {
                // "collate nocase": the comparison without regard to case is ILIKE's here.
                qsizetype k = after;
                while (k < n && IsWordChar(sql[k]))
                    ++k;
                // Both words are dropped; collate with another name falls through and is copied.
                if (sql.mid(after, k - after).compare(QLatin1String("nocase"), Qt::CaseInsensitive) == 0) {
                    i = k;
                    continue;
                }
            }
            if (ddl && depth == 1 && wordsInDefinition >= 0) {
                ++wordsInDefinition;
                // Word 1 is the column's name, word 2 its type. In primary key (a, b) the second
                // word is key, which ServerColumnType does not know, so it passes unchanged.
                if (wordsInDefinition == 2) {
                    const QString type = ServerColumnType(lower, call);
                    lastTypeAt = text.size();
                    lastType = type.isEmpty() ? lower : type;
                    text += type.isEmpty() ? word : type;
                    previousWord = lower;
                    continue;
                }
                // The type is already written when this word is met, so it is replaced in place:
                // id integer primary key autoincrement becomes id serial primary key. A long
                // column works as well, since lastType holds the translated name.
                if (lower == QLatin1String("autoincrement")) {
                    // "integer primary key autoincrement": the engine numbers the rows itself.
                    if (lastTypeAt >= 0 && lastType == QLatin1String("integer"))
                        text.replace(lastTypeAt, lastType.size(), QStringLiteral("serial"));
                    previousWord = lower;
                    continue;
                }
            }
            // Here the definition stands outside brackets, so add starts the count. In add column
            // note memo, column sets it to 0 again, note is 1 and memo is 2, written as text; the
            // count then returns to -1.
            if (alter && depth == 0) {
                // "alter table t add [column] name type"
                if (lower == QLatin1String("add"))
                    wordsInDefinition = 0;
                else if (lower == QLatin1String("column") && previousWord == QLatin1String("add"))
                    wordsInDefinition = 0;
                else if (wordsInDefinition >= 0) {
                    ++wordsInDefinition;
                    if (wordsInDefinition == 2) {
                        const QString type = ServerColumnType(lower, call);
                        text += type.isEmpty() ? word : type;
                        wordsInDefinition = -1;
                        previousWord = lower;
                        continue;
                    }
                }
            }
            // The test for char below needs the word before this one, which the next line
            // overwrites.
            const QString previousWordBefore = previousWord;
            previousWord = lower;
            if (lower == QLatin1String("like")) {
                text += QStringLiteral("ILIKE");
                continue;
            }
            if (call) {
                if (lower == QLatin1String("ifnull") || lower == QLatin1String("nz")) {
                    text += QStringLiteral("coalesce");
                    continue;
                }
                // Both functions take the text to be searched first, so the arguments can stay as
                // they are.
                if (lower == QLatin1String("instr")) {
                    text += QStringLiteral("strpos");
                    continue;
                }
                // After as, in cast(a as char(10)), char is a type and stays; so it does in a
                // table definition.
                if (lower == QLatin1String("char") && !ddl && previousWordBefore != QLatin1String("as")) {
                    // char(13, 10): the text of those code points (the server reads char(n) as a type)
                    text += QStringLiteral("pg_temp.chars");
                    continue;
                }
                if (lower == QLatin1String("iif") || lower == QLatin1String("round")) {
                    text += QStringLiteral("pg_temp.") + lower;
                    continue;
                }
            }
            text += word;
            continue;
        }
        if (c == u'(') {
            ++depth;
            if (ddl && !alter && depth == 1)
                wordsInDefinition = 0;
        } else if (c == u')') {
            --depth;
            if (depth == 0)
                wordsInDefinition = -1;
        } else if (c == u',' && ddl && !alter && depth == 1) {
            // Only a comma at depth 1 separates columns; the one in numeric(10,2) is at depth 2
            // and leaves the count alone.
            wordsInDefinition = 0;
        }
        text += c;
        ++i;
    }
    flush();

    // Numbered slots keep their numbers; named ones follow, one slot per name; a bare "?" takes
    // the slot after the previous one, as SQLite numbers it.
    int highest = 0;
    for (const TPiece& piece : pieces)
        if (piece.Kind == TPiece::Numbered)
            highest = std::max(highest, piece.Number);
    // Starts with an empty name for each number up to the highest ?N; named slots are appended
    // after them. In "a = ?2 and b = :x and c = :X" highest is 2, so x takes slot 3 and the result
    // is "a = $2 and b = $3 and c = $3", with two empty names and x in the list.
    QStringList names(highest);
    QHash<QString, int> slotByName;
    int previous = 0;
    QString result;
    result.reserve(sql.size() + 16);
    for (const TPiece& piece : pieces) {
        switch (piece.Kind) {
        case TPiece::Text: result += piece.Value; break;
        case TPiece::Numbered:
            previous = piece.Number;
            result += u'$' + QString::number(piece.Number);
            break;
        case TPiece::Next:
            ++previous;
            // Growing the list reserves this slot, so a name that first appears later gets a
            // higher number.
            if (previous > names.size())
                names.resize(previous);
            result += u'$' + QString::number(previous);
            break;
        case TPiece::Named: {
            const QString key = piece.Value.toLower();
            // Slots count from 1, so the 0 that value gives for an absent key means a new name.
            // The key is in lower case, while the list keeps the first spelling.
            int slot = slotByName.value(key);
            if (!slot) {
                names << piece.Value;
                slot = int(names.size());
                slotByName.insert(key, slot);
            }
            previous = slot;
            result += u'$' + QString::number(slot);
            break;
        }
        }
    }
    if (parameterNames)
        *parameterNames = names;
    return result;
}
