// gmd-datafile copy between data files or SQLite databases and a PostgreSQL database of the
// test cluster: the demo goes there and back with the same rows, odd names and values survive,
// counters continue after the copied rows, and a copy that cannot be done leaves nothing behind.

#include "support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lists of rows print as their text when an expectation fails.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace {
// Errors is all that the program wrote to its error stream, so it holds progress lines as well as
// error messages.
struct TRun {
    int ExitCode = -1;
    QString Errors;
};

class DataFileCopy : public ::testing::Test {
protected:
    // Prepares the two files the runs depend on: "pass" with the pass phrase for the command line,
    // and a settings file with an empty section. A missing tool or demo setting file fails the
    // test; it does not skip it.
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        ASSERT_TRUE(QFile::exists(Tool())) << Tool().toStdString();
        // The pass phrase of the demo data file, from the demo settings.
        QFile settings(QStringLiteral(GMD_SOURCE_DIR "/demo/gmd.ini"));
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        for (const QByteArray& line : settings.readAll().split('\n')) {
            // sizeof counts the closing zero of the literal too, so one is taken off: 20 - 1 = 19
            // characters are cut from the front of the line, which leaves the value.
            if (line.startsWith("DataFilePassPhrase="))
                Write("pass", line.mid(int(sizeof("DataFilePassPhrase=")) - 1).trimmed() + "\n");
        }
        Write("settings.ini", "[GDII]\n");
    }

    static QString Tool() { return QStringLiteral(GMD_BINARY_DIR "/bin/gmd-datafile"); }
    // The demo exists in two forms, this data file and the SQLite database below. Copies start
    // from the one and are compared with the other.
    static QString DemoDataFile() { return QStringLiteral(GMD_BINARY_DIR "/bin/gmd.mdb"); }
    static QString DemoDatabase() { return QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite"); }
    QString Path(const QString& name) const { return FTemp.filePath(name); }

    void Write(const QString& name, const QByteArray& data) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

    // Runs the tool with settings that hold no pass phrase: only --pass-phrase-file gives one.
    TRun Copy(const QString& source, const QString& destination, bool withPassPhrase = true) const
    {
        // The option goes in front of the command word and its two operands.
        QStringList args;
        if (withPassPhrase)
            args << QStringLiteral("--pass-phrase-file") << Path(QStringLiteral("pass"));
        args << QStringLiteral("copy") << source << destination;
        return Run(Tool(), args);
    }

    // Runs the tool or sqlite3 and waits for its end. The error text is always returned, the
    // standard output only when the caller asks for it.
    TRun Run(const QString& program, const QStringList& args, QByteArray* output = nullptr) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the tool at the test's own settings, so the settings of whoever runs the tests
        // play no part.
        env.insert(QStringLiteral("GMD_SETTINGS"), Path(QStringLiteral("settings.ini")));
        process.setProcessEnvironment(env);
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
        if (output)
            *output = process.readAllStandardOutput();
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The rows of a query through the sqlite3 program, as SQL literals, sorted.
    QStringList SqliteRows(const QString& database, const QString& sql) const
    {
        // Quote mode writes each value as an SQL literal, so a null differs from the text 'NULL'
        // and a number from the same digits as text. Sorting makes the comparison independent of
        // the order in which rows were stored.
        QByteArray output;
        const TRun run =
            Run(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".mode quote"), database, sql}, &output);
        EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        QStringList rows = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
        rows.sort();
        return rows;
    }

    void Sqlite(const QString& database, const QString& sql) const
    {
        const TRun run = Run(QStringLiteral("sqlite3"), {database, sql});
        ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    }

    // SQLite's internal tables are left out, since their content may differ between equal
    // databases. The names come back still in single quotes.
    QStringList Tables(const QString& database) const
    {
        return SqliteRows(database,
                          QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
    }

    // Every table of two SQLite databases holds the same rows.
    void ExpectSameRows(const QString& expected, const QString& actual) const
    {
        const QStringList tables = Tables(expected);
        // Without this check an unreadable or empty reference would compare nothing and pass.
        ASSERT_FALSE(tables.isEmpty());
        EXPECT_EQ(Tables(actual), tables);
        for (QString table : tables) {
            // 'products' becomes products, which the statement below then puts in double quotes so
            // that names with blanks work too.
            table = table.mid(1, table.size() - 2);  // without the quotes of the quote mode
            const QString sql = QStringLiteral("select * from \"%1\"").arg(table);
            EXPECT_EQ(SqliteRows(actual, sql), SqliteRows(expected, sql)) << table.toStdString();
        }
    }

    QTemporaryDir FTemp;
};

TEST_F(DataFileCopy, TheDemoGoesToTheServerAndBackWithTheSameRows)
{
    TPgCluster& cluster = TPgCluster::Shared();
    const QString uri = cluster.CreateDatabase(QStringLiteral("demo"));
    // Starts from the data file, so the pass phrase is needed here.
    const TRun there = Copy(DemoDataFile(), uri);
    ASSERT_EQ(there.ExitCode, 0) << there.Errors.toStdString();
    EXPECT_TRUE(there.Errors.contains(QStringLiteral("journal (18 of 18): 50000 of 50000 rows"))) << "progress on the way";

    // The server's tables read as the program's statements name them (unquoted, any case).
    EXPECT_EQ(TPgCluster::QueryRows(
                  uri, QStringLiteral("select count(*) from Tavro_Objects where ImageIndex is null or ImageIndex >= 0")),
              TPgCluster::QueryRows(uri, QStringLiteral("select count(*) from tavro_objects")));
    // The rows come in the order of the table's columns, not of the name list: name, price,
    // on_sale, picture. The text column keeps its length of 100.
    EXPECT_EQ(
        TPgCluster::QueryRows(
            uri,
            QStringLiteral(
                "select format_type(atttypid, atttypmod) from pg_attribute "
                "where attrelid = 'products'::regclass and attname in ('on_sale', 'picture', 'price', 'name') order by attnum")),
        (QStringList{QStringLiteral("character varying(100)"), QStringLiteral("double precision"), QStringLiteral("yesno"),
                     QStringLiteral("bytea")}));
    // The counter of the table with a counter column continues after the copied identifiers.
    const QStringList maxId = TPgCluster::QueryRows(uri, QStringLiteral("select max(id) + 1 from tavro_objects"));
    EXPECT_EQ(TPgCluster::QueryRows(uri, QStringLiteral("select nextval(pg_get_serial_sequence('tavro_objects', 'id'))")), maxId);

    // Back into an SQLite database and into a data file.
    const TRun back = Copy(uri, Path(QStringLiteral("back.sqlite")), false);
    ASSERT_EQ(back.ExitCode, 0) << back.Errors.toStdString();
    ExpectSameRows(DemoDatabase(), Path(QStringLiteral("back.sqlite")));
    // The destination is a data file again, so the pass phrase is given. It is decoded below
    // because sqlite3 does the comparing and needs an SQLite database.
    const TRun backToDataFile = Copy(uri, Path(QStringLiteral("back.mdb")));
    ASSERT_EQ(backToDataFile.ExitCode, 0) << backToDataFile.Errors.toStdString();
    const TRun decode = Run(Tool(), {QStringLiteral("--pass-phrase-file"), Path(QStringLiteral("pass")), QStringLiteral("decode"),
                                     Path(QStringLiteral("back.mdb")), Path(QStringLiteral("decoded.sqlite"))});
    ASSERT_EQ(decode.ExitCode, 0) << decode.Errors.toStdString();
    ExpectSameRows(DemoDatabase(), Path(QStringLiteral("decoded.sqlite")));
    // Indexes are not part of the row comparison, so one is checked by its definition. The outer
    // single quotes come from the quote mode.
    EXPECT_EQ(SqliteRows(Path(QStringLiteral("back.sqlite")),
                         QStringLiteral("select sql from sqlite_master where name = 'orders_client'")),
              QStringList{QStringLiteral("'CREATE INDEX \"orders_client\" on \"orders\" (\"client_id\")'")});
}

// Names that need quotes, values that need escapes, and counters whose last identifiers were
// deleted: the copy keeps the names, every byte of the values, and hands out no identifier twice.
TEST_F(DataFileCopy, OddNamesValuesAndCountersSurviveTheRoundTrip)
{
    const QString source = Path(QStringLiteral("odd.sqlite"));
    // Each byte value from 0 to 255 once, passed to SQLite as a hexadecimal literal; a zero byte
    // or a wrong text conversion on the way would show.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    // Row 10 is added and deleted so that the counter stands at 10 while the highest remaining
    // identifier is 3. The other rows bring an apostrophe, an empty text, a very large float and
    // the smallest 32-bit integer.
    Sqlite(
        source,
        QStringLiteral(
            "create table \"Clients\" (id integer primary key autoincrement, \"Full Name\" text(50) collate nocase not null, "
            "  note memo, \"user\" text(20), ok bit default 0, born datetime, paid currency, photo image, ratio float, "
            "  qty integer default -1, at time, day date);"
            "create index \"Clients by name\" on \"Clients\" (\"Full Name\");"
            "create unique index clients_user on \"Clients\" (\"user\");"
            "insert into \"Clients\" values (1, 'Ёжик \"в\" тумане', 'tab\there' || char(10) || 'line\\two', 'admin', 1, '2024-02-29 13:45:10.250', 12.3456, x'%1', 0.1, 7, '08:30:00', '2024-03-01');"
            "insert into \"Clients\" (id, \"Full Name\") values (2, 'O''Brien');"
            "insert into \"Clients\" (id, \"Full Name\", ratio, qty) values (3, '', 1e300, -2147483648);"
            "insert into \"Clients\" (id, \"Full Name\") values (10, 'deleted later');"
            "delete from \"Clients\" where id = 10;"
            "create table tavro_generator (GenName text(50), value integer, step integer);"
            "insert into tavro_generator values ('CLIENTS', 1000, 1);"
            "create table \"Order Lines\" (\"Order\" integer not null, \"Line\" integer not null, amount float, primary key (\"Order\", \"Line\"));"
            "insert into \"Order Lines\" values (1, 1, 2.5), (1, 2, null);")
            .arg(QString::fromLatin1(allBytes.toHex())));

    TPgCluster& cluster = TPgCluster::Shared();
    const QString uri = cluster.CreateDatabase(QStringLiteral("odd"));
    // Both sides do without a pass phrase, so none is passed.
    const TRun there = Copy(source, uri, false);
    ASSERT_EQ(there.ExitCode, 0) << there.Errors.toStdString();

    // The table was created as "Clients" and is found here unquoted. The length of 256 shows that
    // the picture was not cut at its zero byte.
    EXPECT_EQ(TPgCluster::QueryRows(
                  uri, QStringLiteral("select \"Full Name\", \"user\", length(photo), note from clients where id = 1")),
              QStringList{QStringLiteral("Ёжик \"в\" тумане|admin|256|tab\there\nline\\two")});
    // The server prints fractions of a second without closing zeros, so .250 reads .25; the amount
    // keeps all four decimals.
    EXPECT_EQ(TPgCluster::QueryRows(uri, QStringLiteral("select born, paid, at, day from clients where id = 1")),
              QStringList{QStringLiteral("2024-02-29 13:45:10.25|12.3456|08:30:00|2024-03-01")});
    // Ordinary names are folded to lower case as the server folds unquoted names, reserved words
    // among them; others keep their spelling.
    EXPECT_EQ(TPgCluster::QueryRows(uri, QStringLiteral("select \"order\", \"line\", amount from \"Order Lines\" order by 2")),
              (QStringList{QStringLiteral("1|1|2.5"), QStringLiteral("1|2|NULL")}));
    // A new row continues after the deleted identifier 10, and gets the copied defaults.
    EXPECT_EQ(
        TPgCluster::QueryRows(uri, QStringLiteral("insert into clients (\"Full Name\") values ('new') returning id, ok, qty")),
        QStringList{QStringLiteral("11|0|-1")});
    // Takes the extra row out again so that the rows can be compared with the source after the way
    // back. The server's counter stays at 11.
    cluster.Execute(uri, QStringLiteral("delete from clients where id = 11"));
    // One index name has blanks and keeps its spelling, the other is an ordinary name; both must
    // be there.
    EXPECT_EQ(TPgCluster::QueryRows(
                  uri, QStringLiteral("select count(*) from pg_indexes where indexname in ('Clients by name', 'clients_user')")),
              QStringList{QStringLiteral("2")});

    const QString back = Path(QStringLiteral("back.sqlite"));
    const TRun home = Copy(uri, back, false);
    ASSERT_EQ(home.ExitCode, 0) << home.Errors.toStdString();
    // The query is added to each failure, so the report tells which table differs.
    for (const char* sql :
         {"select id, \"Full Name\", note, \"user\", ok, born, paid, hex(photo), ratio, qty, at, day from Clients",
          "select * from tavro_generator", "select * from \"Order Lines\""})
        EXPECT_EQ(SqliteRows(back, QString::fromUtf8(sql)), SqliteRows(source, QString::fromUtf8(sql))) << sql;
    // SQLite's counter went on with the server's: the identifier 11 was handed out there.
    Sqlite(back, QStringLiteral("insert into clients (\"Full Name\") values ('newer')"));
    // The highest remaining row is 3 and the source's counter stood at 10, so 12 can only come
    // from the server's counter, which had reached 11.
    EXPECT_EQ(SqliteRows(back, QStringLiteral("select max(id) from clients")), QStringList{QStringLiteral("12")});
}

TEST_F(DataFileCopy, RefusesWhatItCannotDoAndLeavesEverythingAsItWas)
{
    TPgCluster& cluster = TPgCluster::Shared();
    // Holds a single table, which the error message must name and the refused copy must leave
    // alone.
    const QString full = cluster.CreateDatabase(QStringLiteral("full"));
    cluster.Execute(full, QStringLiteral("create table keep (x integer); insert into keep values (42)"));
    // Destination of two cases, the refused value and the missing source; it has to be empty still
    // when both are done.
    const QString empty = cluster.CreateDatabase(QStringLiteral("empty"));
    // A text in an integer column, which SQLite keeps and the server refuses, after a good table.
    const QString bad = Path(QStringLiteral("bad.sqlite"));
    // The wrong value is in the second row of the second table, so the copy has already sent good
    // rows when the server refuses it.
    Sqlite(bad, QStringLiteral("create table good (id integer primary key, name text(20));"
                               "insert into good values (1, 'one'), (2, 'two');"
                               "create table wrong (id integer primary key, n integer);"
                               "insert into wrong values (1, 5), (2, 'five');"));
    Write(QStringLiteral("exists.sqlite"), "keep me");
    // The host is the escaped path /no/such/folder, a socket folder that does not exist, so
    // connecting fails without a network.
    const QString noSocket = QStringLiteral("postgresql:///x?host=%2Fno%2Fsuch%2Ffolder&user=gmd");
    // This database is never created, so the connection fails while the URI carries a password
    // that the message must leave out.
    const QString withPassword = cluster.Uri(QStringLiteral("absent")) + QStringLiteral("&password=s3cret");

    // Each case names a part of the message that only its own reason would give, so a copy that
    // fails for some other reason does not pass.
    const struct {
        const char* Name;
        QString Source;
        QString Destination;
        QString Error;
    } cases[] = {
        {"non-empty database", DemoDatabase(), full,
         QStringLiteral("is not empty: it holds 1 tables, views or sequences (keep)")},
        {"not a URI", DemoDatabase(), QStringLiteral("postgresql://[::1"), QStringLiteral("is not a PostgreSQL connection URI")},
        {"no server", DemoDatabase(), noSocket, QStringLiteral("Cannot connect to")},
        {"absent database, password", DemoDatabase(), withPassword, QStringLiteral("Cannot connect to")},
        {"refused value", bad, empty, QStringLiteral("invalid input syntax for type integer: \"five\"")},
        {"existing destination", full, Path(QStringLiteral("exists.sqlite")), QStringLiteral("already exists")},
        {"two files", DemoDatabase(), Path(QStringLiteral("x.sqlite")), QStringLiteral("on exactly one side")},
        {"missing source", Path(QStringLiteral("absent.mdb")), empty, QStringLiteral("not found")},
    };
    for (const auto& c : cases) {
        // The pass phrase is given every time, so no case can fail merely for want of one.
        const TRun run = Copy(c.Source, c.Destination);
        EXPECT_EQ(run.ExitCode, 1) << c.Name;
        EXPECT_TRUE(run.Errors.contains(c.Error)) << c.Name << ": " << run.Errors.toStdString();
        // Checked for every case, though only one URI has the password in it.
        EXPECT_FALSE(run.Errors.contains(QStringLiteral("s3cret"))) << c.Name << ": a password is never shown";
    }
    // One transaction: the good table that went first is not there either.
    EXPECT_EQ(
        TPgCluster::QueryRows(empty, QStringLiteral("select count(*) from pg_class where relnamespace = 'public'::regnamespace")),
        QStringList{QStringLiteral("0")});
    EXPECT_EQ(
        TPgCluster::QueryRows(full, QStringLiteral("select relname from pg_class where relnamespace = 'public'::regnamespace")),
        QStringList{QStringLiteral("keep")});
    EXPECT_EQ(TPgCluster::QueryRows(full, QStringLiteral("select x from keep")), QStringList{QStringLiteral("42")});
    // The file is not a database at all; its bytes must be the same, which shows that it was
    // neither replaced nor opened for writing data.
    QFile kept(Path(QStringLiteral("exists.sqlite")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    // The refusal of two files must come before the destination is created.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.sqlite"))));
    // Hidden files are listed too, so no partly written file with ".new-" in its name can go
    // unnoticed.
    EXPECT_EQ(QDir(FTemp.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".new-")), QStringList());
}
}  // namespace
