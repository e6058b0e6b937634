// Data set benchmark: reading a large table through a client cursor against the sqlite3 shell,
// the resident memory of its rows against their raw bytes, the cost of a server cursor's first
// window over a small and a huge table, and edit-and-post against a prepared UPDATE loop. Ends
// with one "ratio" line per goal.
//
//   bench_dataset [rows=1000000] [hugeRows=10000000] [editRows=100000]

#include "db/Connection.h"
#include "db/DataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The second field of statm is the number of resident pages, taken here as 4 KiB each: 1200 pages
// give 4915200 bytes. Where the file cannot be read the result is 0, so a difference of two such
// readings is 0 as well.
long ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4096 : 0;
}

// Accepts several statements in one string. A failure ends the whole program with code 1, so
// callers go on without checking.
void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::exit(1);
    }
}

// Fills the table through the C API with one prepared statement in one transaction. The values
// follow from the row number alone, so runs with the same row count read the same data.
void MakeWideTable(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    Exec(db, "pragma journal_mode=off; pragma synchronous=off;"
             "create table t (id integer primary key, qty int, price double, weight double, "
             "code text(20), title text(60), made date, seen datetime)");
    // Without an explicit transaction SQLite would commit after each insert, and making a million
    // rows would take far longer.
    Exec(db, "begin");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "insert into t values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &stmt, nullptr);
    // The sizes are in bytes, and a Cyrillic letter takes two in UTF-8. The fixed text of a title
    // is 41 bytes, so even a ten-digit row number and a three-digit remainder fit into 80 with the
    // closing zero.
    char code[32], title[80], made[16], seen[24];
    for (int i = 1; i <= rows; ++i) {
        std::snprintf(code, sizeof code, "C%08d", i);
        std::snprintf(title, sizeof title, "Изделие номер %d, партия %d", i, i % 977);
        // Days stop at 28, so the date exists in whichever month it falls. Row 100 gives
        // 2000-05-17: 100 % 25 is 0, 1 + 100 % 12 is 5 and 1 + 100 % 28 is 17.
        std::snprintf(made, sizeof made, "20%02d-%02d-%02d", i % 25, 1 + i % 12, 1 + i % 28);
        std::snprintf(seen, sizeof seen, "2024-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_int(stmt, 2, i % 1000);
        sqlite3_bind_double(stmt, 3, i * 0.37);
        // Rows are numbered from 1, so the divisor is not zero.
        sqlite3_bind_double(stmt, 4, 1.0 / i);
        // SQLITE_STATIC makes SQLite use the buffer in place without copying it. That holds here
        // because the buffers are rewritten only after the row has been stepped and the statement
        // reset.
        sqlite3_bind_text(stmt, 5, code, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 6, title, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 7, made, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 8, seen, -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Exec(db, "commit");
    sqlite3_close(db);
}

// Adds one table to the file, which may already hold another: main calls this twice on the same
// path. The rows come from a single insert over a recursive query counting from 1 to rows, and as
// one statement it is one transaction without an explicit begin.
void MakeNarrowTable(const QString& path, const char* table, qint64 rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    Exec(db, "pragma journal_mode=off; pragma synchronous=off;");
    // The space in "x % 1000" matters: written as "%1000" it would be taken for a marker by arg
    // and the table name or row count would land in the expression.
    QByteArray sql = QStringLiteral("create table %1 (id integer primary key, v int, s text(20));"
                                    "with recursive c(x) as (select 1 union all select x+1 from c where x < %2) "
                                    "insert into %1 select x, x % 1000, 'row ' || x from c")
                         .arg(QString::fromLatin1(table))
                         .arg(rows)
                         .toUtf8();
    Exec(db, sql.constData());
    sqlite3_close(db);
}

// Opening a server cursor and reading the first rows of every column, once.
void FirstWindow(TConnection& conn, const QString& sql, int rows)
{
    TDataSet ds(&conn);
    ds.SetCursorLocation(TCursorLocation::Server);
    // The cache holds fewer rows than the 300 that main asks for, so a window takes more than one
    // filling of it.
    ds.SetCacheSize(100);
    ds.SetCommandText(sql);
    ds.Open();
    // Counting the values that are not null makes the loop touch each field of each row, and the
    // check at the end makes use of the count. Both tables have a non-null id, so a sum of 0 means
    // that no row came back.
    qint64 sum = 0;
    for (int i = 0; i < rows && !ds.Eof(); ++i, ds.Next())
        for (int f = 0; f < ds.FieldCount(); ++f)
            sum += ds.Fields(f).Value().IsNull() ? 0 : 1;
    ds.Close();
    if (sum == 0)
        std::printf("no values read\n");
}

// Takes the vector by value, so the sort leaves the caller's order alone. It must not be empty.
// For an even number of values the upper of the two middle ones is returned; for 11 values it is
// the sixth.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first window over the small and over the huge table, in turns of batches so that a drift
// of the machine's speed falls on both alike, until each figure rests on at least minSeconds of
// measured time; each figure is the median of its batches' mean time per window.
std::pair<double, double> FirstWindowSeconds(TConnection& conn, const char* small, const char* huge, int rows, double minSeconds)
{
    const QString smallSql = QStringLiteral("select * from %1").arg(QString::fromLatin1(small));
    const QString hugeSql = QStringLiteral("select * from %1").arg(QString::fromLatin1(huge));
    constexpr int Batch = 25;
    std::vector<double> smallTimes, hugeTimes;
    double smallTotal = 0, hugeTotal = 0;
    // Adds the batch's whole time to total, which decides when to stop, and its mean per window to
    // times, which the median is taken from.
    auto batch = [&](const QString& sql, std::vector<double>& times, double& total) {
        const auto start = TClock::now();
        for (int i = 0; i < Batch; ++i)
            FirstWindow(conn, sql, rows);
        const double seconds = Seconds(start);
        total += seconds;
        times.push_back(seconds / Batch);
    };
    // A pass adds one batch to both lists, so checking the length of one is enough. At 40 us per
    // window a batch takes 1 ms, and 0.3 s then needs about 300 passes; slow windows still get at
    // least 11.
    while (smallTotal < minSeconds || hugeTotal < minSeconds || smallTimes.size() < 11) {
        batch(smallSql, smallTimes, smallTotal);
        batch(hugeSql, hugeTimes, hugeTotal);
    }
    std::printf("server cursor: %zu batches of %d windows each, %.2f s and %.2f s measured\n", smallTimes.size(), Batch,
                smallTotal, hugeTotal);
    return {Median(smallTimes), Median(hugeTimes)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const qint64 hugeRows = argc > 2 ? std::atoll(argv[2]) : 10000000;
    const int editRows = argc > 3 ? std::atoi(argv[3]) : 100000;
    QTemporaryDir dir;
    const QString widePath = dir.filePath(QStringLiteral("wide.db"));
    const QString windowPath = dir.filePath(QStringLiteral("window.db"));

    // 1. Client cursor over the wide table against the sqlite3 shell.
    auto start = TClock::now();
    MakeWideTable(widePath, rows);
    std::printf("made %d rows of 8 columns in %.2f s\n", rows, Seconds(start));

    start = TClock::now();
    QProcess shell;
    // The shell still formats the rows as text, but they go to the null device, so neither a
    // terminal nor a pipe that nobody reads slows it down.
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {widePath, QStringLiteral("select * from t")});
    // Waits up to ten minutes. A shell that is not installed, runs out of time or returns an error
    // leaves this false, and the ratio at the end is then printed as 0.00. The measured time
    // includes starting the process.
    bool shellRan = shell.waitForFinished(600000) && shell.exitCode() == 0;
    double shellTime = Seconds(start);
    if (!shellRan)
        std::printf("sqlite3 shell did not run: %s\n", qPrintable(shell.errorString()));

    TConnection conn;
    conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + widePath);
    conn.Open();
    // Taken with the connection already open, so the difference to the later reading is due to the
    // data set and not to opening the database.
    long before = ResidentBytes();
    start = TClock::now();
    double ourTime = 0, residentPerRow = 0, rawPerRow = 0;
    {
        TDataSet ds(&conn);
        ds.SetCommandText(QStringLiteral("select * from t"));
        ds.Open();
        // Read right after Open and before the walk, when the client cursor has fetched its rows
        // but the loop below has not yet added anything.
        long after = ResidentBytes();
        double openTime = Seconds(start);
        double check = 0;
        for (; !ds.Eof(); ds.Next())
            for (int f = 0; f < ds.FieldCount(); ++f) {
                const TVariant& v = ds.Fields(f).Value();
                // Summing string sizes and numbers forces each value to be read, and printing the
                // sum keeps the work from being dropped as unused.
                check += v.IsString() ? double(v.AsString().size()) : v.AsFloat();
            }
        ourTime = Seconds(start);
        sqlite3_stmt* stmt = nullptr;
        // The 32 stands for the four numeric columns at 8 bytes each; the lengths of the four text
        // columns are added. The aggregate returns one row, so a single step is enough.
        sqlite3_prepare_v2(conn.Handle(), "select avg(32 + length(code) + length(title) + length(made) + length(seen)) from t",
                           -1, &stmt, nullptr);
        sqlite3_step(stmt);
        double raw = sqlite3_column_double(stmt, 0);
        sqlite3_finalize(stmt);
        std::printf("client cursor: open and read %d rows in %.3f s (open %.3f s), sqlite3 shell %.3f s, checksum %.0f\n",
                    ds.RecordCount(), ourTime, openTime, shellTime, check);
        residentPerRow = double(after - before) / rows;
        rawPerRow = raw;
        std::printf("resident memory per row %.1f bytes, raw bytes per row %.1f\n", residentPerRow, raw);
    }
    conn.Close();

    // 2. Server cursor: the first window costs the same over 10 thousand and over 10 million rows.
    start = TClock::now();
    MakeNarrowTable(windowPath, "small", 10000);
    MakeNarrowTable(windowPath, "huge", hugeRows);
    std::printf("made %lld and 10000 rows in %.2f s\n", hugeRows, Seconds(start));
    TConnection windowConn;
    windowConn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + windowPath);
    windowConn.Open();
    // The result is dropped. Even with 0.05 s as the limit, both tables are read for at least 11
    // batches.
    FirstWindowSeconds(windowConn, "small", "huge", 300, 0.05);  // warm the page cache
    const auto [small, huge] = FirstWindowSeconds(windowConn, "small", "huge", 300, 0.3);
    std::printf("server cursor, first 300 rows: %.1f us over 10000 rows, %.1f us over %lld rows\n", small * 1e6, huge * 1e6,
                hugeRows);

    // 3. Edit and post against a prepared UPDATE loop, each in one transaction.
    {
        QByteArray sql = QStringLiteral("create table edits (id integer primary key, v int, s text(20)); "
                                        "with recursive c(x) as (select 1 union all select x+1 from c where x < %1) "
                                        "insert into edits select x, x, 'row ' || x from c")
                             .arg(editRows)
                             .toUtf8();
        // Goes through the handle of the open connection, so the table is made on the same
        // connection that both sides of the comparison use.
        Exec(windowConn.Handle(), sql.constData());
    }
    // Five rounds of the prepared loop and the data set in turn; the best time of each counts.
    double apiTime = 1e9, postTime = 1e9;
    // In round r the prepared loop sets v to id + 10r + 1 and the data set then adds 1. Round 0
    // leaves id + 2 and round 1 id + 12, so both sides always write a changed value and the check
    // can tell the rounds apart.
    for (int round = 0; round < 5; ++round) {
        sqlite3* db = windowConn.Handle();
        start = TClock::now();
        Exec(db, "begin");
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "update edits set v=?1 where id=?2", -1, &stmt, nullptr);
        for (int i = 1; i <= editRows; ++i) {
            sqlite3_bind_int(stmt, 1, i + 10 * round + 1);
            sqlite3_bind_int(stmt, 2, i);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        Exec(db, "commit");
        apiTime = std::min(apiTime, Seconds(start));

        TDataSet ds(&windowConn);
        ds.SetCommandText(QStringLiteral("select * from edits"));
        ds.Open();
        // The clock starts after Open, so the data set is charged for walking, editing and posting
        // but not for fetching. The prepared loop's time includes preparing its statement.
        start = TClock::now();
        windowConn.BeginTrans();
        // Looked up once before the loop, so the search by name is not repeated for each row; the
        // reference follows the current row as the cursor moves.
        TField& v = ds.FieldByName(QStringLiteral("v"));
        for (; !ds.Eof(); ds.Next()) {
            ds.Edit();
            v.SetAsInteger(v.AsInteger() + 1);
            ds.Post();
        }
        windowConn.CommitTrans();
        postTime = std::min(postTime, Seconds(start));
        ds.Close();
        // Runs after the clock has stopped and counts the rows holding this round's final value. A
        // shortfall is reported, but the benchmark goes on.
        ds.SetCommandText(QStringLiteral("select count(*) as n from edits where v = id + %1").arg(10 * round + 2));
        ds.Open();
        if (ds.Fields(0).AsInteger() != editRows)
            std::printf("edit and post: only %lld of %d rows were written\n", ds.Fields(0).AsInteger(), editRows);
    }
    std::printf("edit and post %d rows: %.3f s (prepared UPDATE loop %.3f s)\n", editRows, postTime, apiTime);
    windowConn.Close();

    std::printf("ratio client-read-vs-sqlite3-shell %.2f goal 1.00\n", shellRan ? ourTime / shellTime : 0.0);
    std::printf("ratio client-memory-vs-raw %.2f goal 1.20\n", rawPerRow > 0 ? residentPerRow / rawPerRow : 0.0);
    // A value near 1 means that the first window does not depend on the size of the table. Windows
    // of 40 us and 44 us would give 1.10.
    std::printf("ratio server-window-huge-vs-small %.2f goal 1.20\n", huge / small);
    std::printf("ratio edit-post-vs-prepared-update %.2f goal 2.00\n", postTime / apiTime);
    return 0;
}
