// The statement language of the system as each engine reads it: the embedded database takes it
// as it stands, the server gets it translated.

#include "db/Connection.h"
#include "db/SqlDialect.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlDialectTest, TheServerReadsTheSystemsStatementsTranslated)
{
    struct {
        const char* Sql;
        const char* Server;
        QStringList Names;
    } cases[] = {
        {"select * from t where name like 'a%'", "select * from t where name ILIKE 'a%'"},
        {"select * from t where name not like :p", "select * from t where name not ILIKE $1", {"p"}},
        {"select * from t where a = :x or b = :X or c = :y", "select * from t where a = $1 or b = $1 or c = $2", {"x", "y"}},
        {"insert into t values (?1, ?2, ?1)", "insert into t values ($1, $2, $1)", {"", ""}},
        {"select ':no' as a, \"like\" from t -- :comment like\n", "select ':no' as a, \"like\" from t -- :comment like\n"},
        {"select x::text from t", "select x::text from t"},
        {"select [order], `group` from [my table]", "select \"order\", \"group\" from \"my table\""},
        // A plain name is folded as the server folds it unquoted; any other keeps its spelling.
        {"select [ImageIndex], `Obj_Name2` from [Tavro_Objects]", "select \"imageindex\", \"obj_name2\" from \"tavro_objects\""},
        {"select [My Table].[Name] from [My Table]", "select \"My Table\".\"name\" from \"My Table\""},
        {"select [Größe], [Клиент] from t", "select \"größe\", \"Клиент\" from t"},
        {"select \"ImageIndex\", ImageIndex from t", "select \"ImageIndex\", ImageIndex from t"},
        {"alter table [Clients] add [NewNote] text(50)", "alter table \"clients\" add \"newnote\" varchar(50)"},
        {"select * from t where d >= #2024-03-01# and d < #3/15/2024 10:30#",
         "select * from t where d >= '2024-03-01' and d < '2024-03-15 10:30'"},
        {"select * from t where name = 'x' collate nocase order by name collate nocase",
         "select * from t where name = 'x'  order by name "},
        {"select ifnull(a, 0), nz(b, 1), instr(c, 'x'), iif(a > 1, 'y', 'n'), round(p, 2) from t",
         "select coalesce(a, 0), coalesce(b, 1), strpos(c, 'x'), pg_temp.iif(a > 1, 'y', 'n'), pg_temp.round(p, 2) from t"},
        {"create table t (id integer primary key, name text(50) collate nocase not null, note memo, flag bit, pic image, "
         "at datetime, price currency, short text, n numeric(10,2))",
         "create table t (id integer primary key, name varchar(50)  not null, note text, flag yesno, pic bytea, "
         "at timestamp(3), price numeric(19,4), short varchar(255), n numeric(10,2))"},
        {"create table t (id integer primary key autoincrement, \"text\" text(5))",
         "create table t (id serial primary key , \"text\" varchar(5))"},
        {"alter table \"t\" add \"f\" bit", "alter table \"t\" add \"f\" yesno"},
        {"-- a comment\n/* and one more */ create table t (n text(5))",
         "-- a comment\n/* and one more */ create table t (n varchar(5))"},
        {"alter table t add column f datetime", "alter table t add column f timestamp(3)"},
        {"alter table t drop column memo", "alter table t drop column memo"},
        {"select memo, image, bit from t", "select memo, image, bit from t"},
        {"select 'a' || char(13, 10) || cast(x as char(5)) from t",
         "select 'a' || pg_temp.chars(13, 10) || cast(x as char(5)) from t"},
    };
    for (const auto& c : cases) {
        QStringList names;
        EXPECT_EQ(TSqlDialect::PostgreSql().Translate(QString::fromUtf8(c.Sql), &names).toStdString(), std::string(c.Server))
            << c.Sql;
        EXPECT_EQ(names, c.Names) << c.Sql;
        EXPECT_EQ(TSqlDialect::Sqlite().Translate(QString::fromUtf8(c.Sql)), QString::fromUtf8(c.Sql));
    }
}

// On the server a plain name (letters, digits, _, not starting with a digit) is quoted in the
// lower case the server folds it to unquoted, only its Latin capitals; others stay exact. The
// embedded database compares names without case and gets them as they are.
TEST(SqlDialectTest, ServerNamesArePlainNamesFoldedAsTheServerFoldsThem)
{
    struct {
        const char* Name;
        const char* Server;
    } cases[] = {
        {"ImageIndex", "\"imageindex\""},
        {"fld_12", "\"fld_12\""},
        {"_Tmp", "\"_tmp\""},
        {"Größe", "\"größe\""},
        {"КЛИЕНТ", "\"КЛИЕНТ\""},
        {"My Table", "\"My Table\""},
        {"2Col", "\"2Col\""},
        {"a\"B", "\"a\"\"B\""},
        {"Name-1", "\"Name-1\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(TSqlDialect::PostgreSql().QuoteName(name).toStdString(), std::string(c.Server)) << c.Name;
        EXPECT_EQ(TSqlDialect::PostgreSql().QuoteName(TSqlDialect::ServerName(name)), TSqlDialect::PostgreSql().QuoteName(name));
        QString exact = name;
        EXPECT_EQ(TSqlDialect::Sqlite().QuoteName(name), u'"' + exact.replace(u'"', QStringLiteral("\"\"")) + u'"') << c.Name;
        EXPECT_EQ(TSqlDialect::QuoteExactName(name), TSqlDialect::Sqlite().QuoteName(name));
    }
}

TEST(SqlDialectTest, ServerTypesReadAsTheSystemsDeclaredTypes)
{
    struct {
        const char* Server;
        const char* Declared;
        TFieldKind Kind;
        int Size;
    } cases[] = {
        {"character varying(50)", "text(50)", TFieldKind::String, 50},
        {"character(38)", "char(38)", TFieldKind::String, 38},
        {"text", "memo", TFieldKind::Memo, 0},
        {"yesno", "bit", TFieldKind::Boolean, 0},
        {"boolean", "bit", TFieldKind::Boolean, 0},
        {"bytea", "image", TFieldKind::Blob, 0},
        {"timestamp(3) without time zone", "datetime", TFieldKind::DateTime, 0},
        {"date", "date", TFieldKind::Date, 0},
        {"double precision", "float", TFieldKind::Float, 0},
        {"numeric(19,4)", "currency", TFieldKind::Currency, 0},
        {"integer", "integer", TFieldKind::Integer, 0},
        {"bigint", "bigint", TFieldKind::LargeInt, 0},
        {"smallint", "smallint", TFieldKind::Smallint, 0},
    };
    for (const auto& c : cases) {
        const QString declared = TSqlDialect::DeclaredTypeOfServerType(QString::fromUtf8(c.Server));
        EXPECT_EQ(declared.toStdString(), std::string(c.Declared)) << c.Server;
        EXPECT_EQ(ColumnTypeFromDeclaredType(declared).Kind, c.Kind) << c.Server;
        EXPECT_EQ(ColumnTypeFromDeclaredType(declared).Size, c.Size) << c.Server;
    }
}

TEST(SqlDialectTest, EveryFieldKindHasAColumnTypeTheServerKeepsItsKindIn)
{
    for (TFieldKind kind : {TFieldKind::String, TFieldKind::Memo, TFieldKind::Smallint, TFieldKind::Integer, TFieldKind::LargeInt,
                            TFieldKind::Boolean, TFieldKind::Float, TFieldKind::Currency, TFieldKind::Date, TFieldKind::DateTime,
                            TFieldKind::Blob}) {
        const QString server = TSqlDialect::PostgreSql().ColumnTypeName(kind, 30);
        // What the catalogue reports of such a column: the type as written, "varchar" spelled out.
        QString reported = server;
        reported.replace(QLatin1String("varchar"), QLatin1String("character varying"));
        reported.replace(QLatin1String("timestamp(3)"), QLatin1String("timestamp(3) without time zone"));
        EXPECT_EQ(ColumnTypeFromDeclaredType(TSqlDialect::DeclaredTypeOfServerType(reported)).Kind, kind) << server.toStdString();
        EXPECT_EQ(ColumnTypeFromDeclaredType(TSqlDialect::Sqlite().ColumnTypeName(kind, 30)).Kind, kind);
    }
}

TEST(SqlDialectTest, ServerUrisAreShownWithTheirPasswordMasked)
{
    struct {
        const char* Uri;
        const char* Shown;
    } cases[] = {
        {"postgresql://clerk:pw@db.office/shop", "postgresql://clerk:***@db.office/shop"},
        {"postgresql://clerk@db.office/shop?password=pw&sslmode=require",
         "postgresql://clerk@db.office/shop?password=***&sslmode=require"},
        {"postgres://a:b:c@host:5433/db", "postgres://a:***@host:5433/db"},
        {"postgresql:///shop?host=/tmp&user=x", "postgresql:///shop?host=/tmp&user=x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskedServerUri(QString::fromUtf8(c.Uri)).toStdString(), std::string(c.Shown));
    EXPECT_TRUE(IsServerUri(QStringLiteral(" postgresql://x/y")));
    EXPECT_FALSE(IsServerUri(QStringLiteral("/home/x/postgresql.db")));
}

}  // namespace
