/*
 * Exercises a database connection against real SQLite files: connection strings, schema listing,
 * transactions, time-outs, exclusive locking, text comparison, SELECT TOP and error reporting.
 * Tests on the TDbTest fixture start with its Conn already open on the file at Path; the plain
 * TEST cases that need a connection build their own, in a temporary folder when a file is
 * involved. Data sets and commands hold on to a connection by pointer, so two tests check what
 * becomes of them when it closes or is destroyed. Refusals are expected as EDatabaseError, with
 * the connection or the object left in a state that can be asked about.
 */
#include "DbTestSupport.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "db/JetCompatibility.h"
#include "util/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sqlite3.h>

using ConnectionTest = TDbTest;

// The first text names another provider, the second has no path and the third has no provider, so
// a file path alone is not enough to open. A fresh connection per case keeps one failure from
// colouring the next.
TEST(ConnectionStringTest, RejectsOtherProvidersAndMissingPath)
{
    struct Case {
        const char* text;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/x.mdb"},
        {"Provider=SQLite"},
        {"Data Source=/tmp/x.db"},
    };
    for (const auto& c : cases) {
        TConnection conn;
        conn.SetConnectionString(QString::fromUtf8(c.text));
        EXPECT_THROW(conn.Open(), EDatabaseError) << c.text;
        EXPECT_FALSE(conn.Connected());
    }
}

// The tables are created b first, then A, so the expected list shows ordering by name, not by
// creation. Column lookup ignores the case of the table name but returns the columns as declared,
// and an unknown table gives an empty list instead of an exception.
TEST_F(ConnectionTest, ListsUserTablesAndColumns)
{
    Conn.Execute("create table b_table (id integer primary key, Name text(20)); create table A_table (x int)");
    EXPECT_EQ(Conn.TableNames(), (QStringList{"A_table", "b_table"}));
    EXPECT_EQ(Conn.ColumnNames("B_TABLE"), (QStringList{"id", "Name"}));
    EXPECT_TRUE(Conn.ColumnNames("missing").isEmpty());
}

TEST_F(ConnectionTest, AfterDisconnectRunsOnEveryClose)
{
    int calls = 0;
    // The handler stays registered on the fixture's Conn while the counter is a local of this
    // body. The body therefore ends with Conn closed: closing it once more does not run the
    // handler, as the second Close below shows.
    Conn.AddAfterDisconnect([&](TConnection& c) {
        EXPECT_FALSE(c.Connected());
        ++calls;
    });
    Conn.Close();
    Conn.Close();
    EXPECT_EQ(calls, 1);
    // Handlers survive a close and reopen, so the count goes from 1 to 2 without adding the
    // handler again.
    Conn.Open();
    Conn.Close();
    EXPECT_EQ(calls, 2);
}

TEST_F(ConnectionTest, CloseClosesTheDataSetsOnIt)
{
    Conn.Execute("create table t (id integer primary key); insert into t values (1)");
    TDataSet ds(&Conn);
    // A server cursor fetches its rows on demand, so it cannot remain open once the connection it
    // reads from is closed.
    ds.SetCursorLocation(TCursorLocation::Server);
    ds.SetCommandText("select * from t");
    ds.Open();
    Conn.Close();
    EXPECT_FALSE(ds.Active());
}

TEST(ConnectionLifetimeTest, DataSetsAndCommandsOutliveTheirConnection)
{
    QTemporaryDir dir;
    // Held by pointer so that it can be destroyed while the data set and the command still exist.
    // The folder is declared first and so is removed last, after the objects that use the file in
    // it.
    auto conn = std::make_unique<TConnection>();
    conn->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath("x.db"));
    conn->Open();
    conn->Execute("create table t (v int)");
    TDataSet ds(conn.get());
    ds.SetCommandText("select * from t");
    ds.Open();
    TCommand cmd(conn.get());
    cmd.SetCommandText("insert into t values (1)");
    // The command is prepared before the connection goes, so Execute must notice the loss and
    // throw instead of running what it prepared earlier.
    cmd.Prepare();
    conn.reset();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.Connection(), nullptr);
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_THROW(cmd.Execute(), EDatabaseError);
}

TEST_F(ConnectionTest, TransactionsCommitRollbackAndRefuseNesting)
{
    Conn.Execute("create table t (v int)");
    Conn.BeginTrans();
    // The refused second BeginTrans must leave the first transaction running: the insert of 1
    // still belongs to it and vanishes with the rollback. Only the 2 from the committed
    // transaction is left for the count below.
    EXPECT_THROW(Conn.BeginTrans(), EDatabaseError);
    Conn.Execute("insert into t values (1)");
    Conn.RollbackTrans();
    EXPECT_FALSE(Conn.InTransaction());
    Conn.BeginTrans();
    Conn.Execute("insert into t values (2)");
    Conn.CommitTrans();
    // With no transaction open, both ways of ending one are errors, not silent no-ops.
    EXPECT_THROW(Conn.CommitTrans(), EDatabaseError);
    EXPECT_THROW(Conn.RollbackTrans(), EDatabaseError);
    TDataSet ds(&Conn);
    ds.SetCommandText("select v from t");
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("v").AsInteger(), 2);
}

TEST_F(ConnectionTest, TimeoutInterruptsARunningStatement)
{
    TCommand cmd(&Conn);
    cmd.SetCommandTimeout(1);
    // The recursion has no end condition, and count(*) gives its row only after the last input
    // row, so the statement can finish only by being interrupted.
    cmd.SetCommandText("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c");
    QElapsedTimer timer;
    timer.start();
    try {
        cmd.Execute();
        // FAIL returns from the test body, so the checks after the catch are skipped when the
        // statement comes back by itself.
        FAIL() << "no time-out";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Истекло время ожидания выполнения запроса"));
    }
    // The timer counts milliseconds. Five seconds is a loose bound that shows the wait was cut
    // short without demanding an exact moment.
    EXPECT_LT(timer.elapsed(), 5000);
    // The connection stays usable and the deadline is gone afterwards.
    EXPECT_EQ(Conn.Execute("create table after_timeout (x int)"), 0);
}

TEST_F(ConnectionTest, ExclusiveModeKeepsASecondConnectionOut)
{
    // The fixture has already opened Conn in its own mode, so it is closed first and the new share
    // mode takes effect with the next Open.
    Conn.Close();
    Conn.SetShareMode(TShareMode::Exclusive);
    Conn.Open();
    Conn.Execute("create table t (x int)");
    TConnection exclusive;
    exclusive.SetConnectionString(Conn.ConnectionString());
    exclusive.SetShareMode(TShareMode::Exclusive);
    EXPECT_THROW(exclusive.Open(), EDatabaseError);
    EXPECT_FALSE(exclusive.Connected());
    TConnection second;
    second.SetConnectionString(Conn.ConnectionString());
    // A connection in the default mode may be turned away at Open or not until it first reads the
    // table. Both calls sit in one try block and either refusal counts.
    bool refused = false;
    try {
        second.Open();
        second.Execute("select * from t", 1);
    } catch (const EDatabaseError&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    Conn.Close();
    // Closing first gives the same starting point whether or not the earlier Open got through. The
    // insert then shows that the exclusive hold ended with Conn.Close.
    second.Close();
    second.Open();
    EXPECT_NO_THROW(second.Execute("insert into t values (1)"));
}

// Text comparison ignores case in every alphabet, as the system's queries expect.
TEST_F(ConnectionTest, TextComparisonIgnoresCaseWithCyrillic)
{
    Conn.Execute("create table t (name text(40) collate nocase)");
    Conn.Execute("insert into t values ('Иванов'), ('ПЕТРОВ'), ('smith'), ('Ёлкин')");
    // LIKE has to fold letters and count characters, not bytes: '_' stands for the whole "И",
    // which takes two bytes in UTF-8. The pattern '%ОВ' finds both "Иванов" and "ПЕТРОВ", hence 2.
    struct Case {
        const char* where;
        int count;
    } cases[] = {
        {"name = 'иванов'", 1},        {"name = 'петров'", 1},
        {"name = 'SMITH'", 1},         {"name like 'ив%'", 1},
        {"name like '%ОВ'", 2},        {"name like '_ванов'", 1},
        {"name like 'ёлкин'", 1},      {"upper(name) = 'ИВАНОВ'", 1},
        {"lower(name) = 'петров'", 1}, {"name collate nocase = 'ЁЛКИН'", 1},
    };
    for (const auto& c : cases) {
        TDataSet ds(&Conn);
        ds.SetCommandText(QStringLiteral("select * from t where ") + QString::fromUtf8(c.where));
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), c.count) << c.where;
    }
    TDataSet sorted(&Conn);
    sorted.SetCommandText("select name from t order by name collate nocase");
    sorted.Open();
    QStringList names;
    for (; !sorted.Eof(); sorted.Next())
        names << sorted.Fields(0).AsString();
    // The order is that of the lower-case code points: "s" comes before Cyrillic, and "ё" (U+0451)
    // lies after "п" (U+043F), so "Ёлкин" is last. Folding to upper case would put it before
    // "Иванов", as "Ё" is U+0401.
    EXPECT_EQ(names, (QStringList{"smith", "Иванов", "ПЕТРОВ", "Ёлкин"}));
}

TEST_F(ConnectionTest, ServesSelectTop)
{
    Conn.Execute("create table t (v int); insert into t values (3),(1),(2)");
    // SQLite has no TOP clause, so the statement must be turned into one it accepts. The cases
    // cover a trailing semicolon, DISTINCT in front of TOP, and the words "top 1" inside a
    // literal, which must stay as they are and match no row.
    struct Case {
        const char* sql;
        QStringList values;
    } cases[] = {
        {"select top 1 v from t order by v", {"1"}},
        {"SELECT TOP 2 * FROM t ORDER BY v DESC;", {"3", "2"}},
        {"select distinct top 2 v from t order by v", {"1", "2"}},
        {"select v from t where v = 'top 1' ", {}},
    };
    for (const auto& c : cases) {
        TDataSet ds(&Conn);
        ds.SetCommandText(QString::fromUtf8(c.sql));
        ds.Open();
        QStringList values;
        for (; !ds.Eof(); ds.Next())
            values << ds.Fields(0).AsString();
        EXPECT_EQ(values, c.values) << c.sql;
    }
}

TEST_F(ConnectionTest, TextIndexesFollowTheComparisonAfterRebuild)
{
    // The file is written by the plain engine, whose NOCASE folds ASCII letters only.
    Conn.Close();
    // With ASCII folding the unique index holds the names as Аб, Ив, Як, ив2, яз. Folded in full,
    // the order is Аб, Ив, ив2, яз, Як, so a search through the index as written could take a
    // wrong turn until it is rebuilt.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw,
                 "create table t (name text(20) collate nocase unique);"
                 "insert into t values ('Ив'), ('Як'), ('ив2'), ('Аб'), ('яз')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    Conn.Open();
    Conn.RebuildTextIndexes();
    TDataSet ds(&Conn);
    ds.SetCommandText("select name from t where name = 'ЯЗ'");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    // "ив" and the stored "Ив" are now the same key, so the unique index refuses the insert.
    EXPECT_THROW(Conn.Execute("insert into t values ('ив')"), EDatabaseError);
}

TEST(CompareTextNoCaseTest, FoldsEveryAlphabetAndOrdersByFoldedText)
{
    // "Я" against "а" tells folding from plain code point order: as written "Я" (U+042F) comes
    // before "а" (U+0430), but folded it comes after. The last two cases are not valid UTF-8 and
    // still need a stable result, a cut-off character sorting before the complete one.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},   {"Иванов", "иВАНОВ", 0},
        {"ab", "abc", -1},   {"abd", "ABC", 1},
        {"Ä", "ä", 0},       {"Я", "а", 1},
        {"", "", 0},         {"a", "", 1},
        {"\xff", "\xff", 0}, {"\xd0", "\xd0\x90", -1},
    };
    for (const auto& c : cases) {
        int r = CompareTextNoCase(c.a, int(strlen(c.a)), c.b, int(strlen(c.b)));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        // Swapping the arguments must flip the sign; sorting and index searches rely on that. Only
        // signs are compared, since the size of the result carries no meaning here.
        int back = CompareTextNoCase(c.b, int(strlen(c.b)), c.a, int(strlen(c.a)));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

// A database file is opened exactly as named: a path holding ";", "=" or quotes never passes
// through a connection string split at ";", and a name beginning with "file:" is no URI.
TEST(ConnectionStringTest, DatabaseFileIsOpenedExactlyAsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Puts the working folder back however the body ends. It is declared after the temporary
    // folder and so runs first, leaving that folder before it is removed.
    struct TRestore {
        QString Folder;
        ~TRestore() { QDir::setCurrent(Folder); }
    } restore{previous};
    const QString names[] = {
        dir.filePath(QStringLiteral("a;b.db")),
        dir.filePath(QStringLiteral("x;Data Source=other.db")),
        dir.filePath(QStringLiteral("\"quoted\" 'and' ;;.db")),
        QStringLiteral("file:plain.db?mode=memory"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TConnection conn;
        conn.SetDatabaseFile(name);
        conn.Open();
        conn.Execute(QStringLiteral("create table t (id integer)"));
        EXPECT_EQ(conn.DatabasePath(), name);
        conn.Close();
        // An absolute name passes through absoluteFilePath unchanged, while the relative "file:"
        // name is looked up in the temporary folder. Taken as a URI, that name would mean a
        // database in memory and no file would be there.
        EXPECT_TRUE(QFileInfo(QDir(dir.path()).absoluteFilePath(name)).isFile());
        // The connection string it shows names the same file when it is read back.
        TConnection again;
        again.SetConnectionString(conn.ConnectionString());
        again.Open();
        // Finding table t shows that the same file was opened; another name would have given a
        // new, empty database.
        EXPECT_EQ(again.TableNames(), QStringList{QStringLiteral("t")});
    }
    // These are the files that would appear if a name were cut at ";": "other.db" from the second
    // name and "a" from the first.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("other.db"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
}

// A disk that fills up under the database, or a write that fails, is reported with the file
// (and the system's reason when SQLite keeps it), not only as "database or disk is full".
TEST(ConnectionErrorTest, FullDiskAndFailedWritesNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both limits are far below the 1000000 bytes inserted. Three pages hold at most 3 * 65536 =
    // 196608 bytes even at SQLite's largest page size, and the file size limit is 65536 bytes. The
    // first makes SQLite report a full database, the second makes the system refuse the write.
    const struct {
        const char* Name;
        const char* Setting;   // run before the insert
        rlim_t FileSizeLimit;  // 0: none
        const char* Message;   // %1: the database file
    } cases[] = {
        {"database full", "PRAGMA max_page_count=3", 0, "Cannot write to \"%1\". database or disk is full"},
        {"write refused by the system", "", 64 * 1024, "disk I/O error: \"%1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".db"));
        TConnection conn;
        conn.SetDatabaseFile(path);
        conn.Open();
        conn.Execute(QStringLiteral("create table t (b blob)"));
        if (*c.Setting)
            conn.Execute(QString::fromLatin1(c.Setting));
        // Files of this process may grow to the limit only, as on a disk with that much room.
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that SQLite can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.FileSizeLimit) {
            rlimit small = previous;
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again afterwards.
            small.rlim_cur = c.FileSizeLimit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        QString message;
        try {
            conn.Execute(QStringLiteral("insert into t values (zeroblob(1000000))"));
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        // The limit holds for the whole process, so it is lifted before the checks and the second
        // insert. Had no exception come, the message would still be empty and the comparison would
        // fail.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(message, QString::fromUtf8(c.Message).arg(path));
        // The failed statement changed nothing; the database goes on working.
        conn.Execute(QStringLiteral("insert into t values (x'01')"));
        TDataSet rows(&conn);
        rows.SetCommandText(QStringLiteral("select count(*) from t"));
        rows.Open();
        EXPECT_EQ(rows.Fields(0).AsInteger(), 1);
    }
}
