// PostgreSQL benchmark, on a throw-away cluster of its own: reading a wide table into a client
// data set against psql's \copy to /dev/null, the first window of a server cursor over 10 million
// rows against one over 10 thousand, opening the demo's orders object against the same on the
// SQLite demo database, and 8 gmd-run sessions posting edits at once without a lost update or a
// duplicate identifier. Ends with one "ratio" line per goal.
//
//   bench_pg [rows=1000000] [hugeRows=10000000] [sessions=8] [edits=1000]

#include "support/PgCluster.h"

#include "bizobjects/BizObjectLoader.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

QString BinaryFolder() { return QStringLiteral(GMD_BINARY_DIR "/bin"); }

// Runs a program to its end; false (with its errors printed) when it fails.
bool RunProgram(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("%s failed: %s\n", qPrintable(program), process.readAllStandardError().left(2000).constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QString Psql() { return TPgCluster::ServerBinFolder() + QStringLiteral("/psql"); }

// 1. The wide table: 8 columns of the kinds the system's tables have, made on the server.
void MakeWideTable(TPgCluster& cluster, const QString& database, int rows)
{
    cluster.Execute(
        database,
        QStringLiteral("create table wide (id integer primary key, qty integer, price double precision, weight double precision, "
                       "code varchar(20), title varchar(60), made date, seen timestamp(3));"
                       "insert into wide select i, i % 1000, i * 0.37, 1.0 / i, 'C' || lpad(i::text, 8, '0'), "
                       "'Изделие номер ' || i || ', партия ' || i % 977, date '2000-01-01' + i % 9000, "
                       "timestamp '2024-01-01' + i * interval '17 second' from generate_series(1, %1) i")
            .arg(rows));
    cluster.Execute(database, QStringLiteral("vacuum analyze wide"));
}

// Median time of opening a server cursor and reading every column of the first rows.
double FirstWindowSeconds(TConnection& conn, const QString& table, int rows, int repeats)
{
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        auto start = TClock::now();
        TDataSet ds(&conn);
        ds.SetCursorLocation(TCursorLocation::Server);
        ds.SetCacheSize(100);
        ds.SetCommandText(QStringLiteral("select * from %1").arg(table));
        ds.Open();
        qint64 sum = 0;
        for (int i = 0; i < rows && !ds.Eof(); ++i, ds.Next())
            for (int f = 0; f < ds.FieldCount(); ++f)
                sum += ds.Fields(f).Value().IsNull() ? 0 : 1;
        ds.Close();
        times.push_back(Seconds(start));
        if (sum == 0)
            std::printf("no values read from %s\n", qPrintable(table));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The best time of opening the demo's orders object on a session of the given settings.
double OpenOrdersSeconds(const QString& settingsFile, int repeats, int* rows)
{
    TScopedDialogs dialogs;
    TDM dm;
    dm.SetSettings(TSettings::FromFile(settingsFile));
    dm.SetUserNameSource([] { return QStringLiteral("bench"); });
    dm.OpenSession();
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        ClearObjectCache(dm);
        const auto start = TClock::now();
        TBizObject* object = GetBizObject(dm, QStringLiteral("orders"));
        best = std::min(best, Seconds(start));
        *rows = object->DataSet().RecordCount();
    }
    ClearObjectCache(dm);
    return best;
}

bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

}  // namespace

int Bench(int argc, char** argv);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    // An error ends the run through here, so that the cluster is stopped and removed.
    try {
        return Bench(argc, argv);
    } catch (const std::exception& e) {
        std::printf("bench_pg: %s\n", e.what());
        return 1;
    }
}

int Bench(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int hugeRows = argc > 2 ? std::atoi(argv[2]) : 10000000;
    const int sessions = argc > 3 ? std::atoi(argv[3]) : 8;
    const int edits = argc > 4 ? std::atoi(argv[4]) : 1000;

    std::unique_ptr<TPgCluster> cluster = TPgCluster::Start();
    std::printf("cluster in %s\n", qPrintable(cluster->Folder()));
    QTemporaryDir dir;

    // 1. Client data set over the wide table against psql's \copy.
    const QString wideUri = cluster->CreateDatabase(QStringLiteral("wide"));
    auto start = TClock::now();
    MakeWideTable(*cluster, wideUri, rows);
    std::printf("made %d rows of 8 columns in %.2f s\n", rows, Seconds(start));
    // Best of three for each, taken in turn, so that neither side profits from a warmer cache.
    double psqlTime = 1e9, ourTime = 1e9;
    bool psqlRan = true;
    for (int round = 0; round < 3; ++round) {
        start = TClock::now();
        psqlRan = RunProgram(Psql(), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-c"),
                                      QStringLiteral("\\copy wide to /dev/null"), wideUri})
                  && psqlRan;
        psqlTime = std::min(psqlTime, Seconds(start));

        TConnection conn;
        start = TClock::now();
        conn.SetDatabaseServer(wideUri);
        conn.Open();
        TDataSet ds(&conn);
        ds.SetCommandText(QStringLiteral("select * from wide"));
        ds.Open();
        double check = 0;
        for (; !ds.Eof(); ds.Next())
            for (int f = 0; f < ds.FieldCount(); ++f) {
                const TVariant& v = ds.Fields(f).Value();
                check += v.IsString() ? double(v.AsString().size()) : v.AsFloat();
            }
        ourTime = std::min(ourTime, Seconds(start));
        if (round == 0)
            std::printf("client data set: %d rows, checksum %.0f\n", ds.RecordCount(), check);
    }
    std::printf("client data set: connect, open and read in %.3f s; psql \\copy to /dev/null %.3f s\n", ourTime, psqlTime);

    // 2. Server cursor: the first 300 rows of 10 million cost what those of 10 thousand do.
    const QString windowUri = cluster->CreateDatabase(QStringLiteral("window"));
    start = TClock::now();
    cluster->Execute(windowUri,
                     QStringLiteral("create table small (id integer primary key, v integer, s varchar(20));"
                                    "insert into small select i, i % 1000, 'row ' || i from generate_series(1, 10000) i;"
                                    "create table huge (id integer primary key, v integer, s varchar(20));"
                                    "insert into huge select i, i % 1000, 'row ' || i from generate_series(1, %1) i")
                         .arg(hugeRows));
    cluster->Execute(windowUri, QStringLiteral("vacuum analyze"));
    std::printf("made %d and 10000 rows in %.2f s\n", hugeRows, Seconds(start));
    double small = 0, huge = 0;
    {
        TConnection conn;
        conn.SetDatabaseServer(windowUri);
        conn.Open();
        FirstWindowSeconds(conn, QStringLiteral("small"), 300, 5);  // warm the caches
        FirstWindowSeconds(conn, QStringLiteral("huge"), 300, 5);
        small = FirstWindowSeconds(conn, QStringLiteral("small"), 300, 41);
        huge = FirstWindowSeconds(conn, QStringLiteral("huge"), 300, 41);
    }
    std::printf("server cursor, first 300 rows: %.1f us over 10000 rows, %.1f us over %d rows\n", small * 1e6, huge * 1e6,
                hugeRows);

    // 3. The demo's orders object on the server and on the SQLite demo database.
    const QString demoUri = cluster->CreateDatabase(QStringLiteral("demo"));
    // A copy of the build's demo database: a session writes into the database it opens.
    const QString demoDatabase = dir.filePath(QStringLiteral("demo.sqlite"));
    QFile::copy(BinaryFolder() + QStringLiteral("/gmd-demo.sqlite"), demoDatabase);
    const bool demoCopied =
        RunProgram(BinaryFolder() + QStringLiteral("/gmd-datafile"), {QStringLiteral("copy"), demoDatabase, demoUri});
    const QString serverSettings = dir.filePath(QStringLiteral("server.ini"));
    const QString fileSettings = dir.filePath(QStringLiteral("file.ini"));
    WriteFile(serverSettings, QStringLiteral("[GDII]\nDatabaseServer=%1\n").arg(demoUri).toUtf8());
    WriteFile(fileSettings, QStringLiteral("[GDII]\nDatabaseFile=%1\n").arg(demoDatabase).toUtf8());
    int serverRows = 0, fileRows = 0;
    double serverOpen = 0, fileOpen = 0;
    try {
        serverOpen = demoCopied ? OpenOrdersSeconds(serverSettings, 7, &serverRows) : 0;
    } catch (const std::exception& e) {
        std::printf("orders object on the server: %s\n", e.what());
    }
    try {
        fileOpen = OpenOrdersSeconds(fileSettings, 7, &fileRows);
    } catch (const std::exception& e) {
        std::printf("orders object on the SQLite demo: %s\n", e.what());
    }
    std::printf("orders object: %.1f ms on the server (%d rows), %.1f ms on the SQLite demo (%d rows)\n", serverOpen * 1000,
                serverRows, fileOpen * 1000, fileRows);

    // 4. Concurrent gmd-run sessions, each editing the same ten products and adding new ones.
    const QString editUri = cluster->CreateDatabase(QStringLiteral("edits"));
    const bool editCopied =
        RunProgram(BinaryFolder() + QStringLiteral("/gmd-datafile"), {QStringLiteral("copy"), demoDatabase, editUri});
    const QString editSettings = dir.filePath(QStringLiteral("edits.ini"));
    WriteFile(editSettings, QStringLiteral("[GDII]\nDatabaseServer=%1\n").arg(editUri).toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GMD_SETTINGS"), editSettings);
    env.insert(QStringLiteral("TEMP"), dir.path());
    const qint64 stockBefore =
        editCopied ? TPgCluster::QueryRows(editUri, QStringLiteral("select sum(stock) from products where id <= 10"))
                         .value(0)
                         .toLongLong()
                   : 0;
    start = TClock::now();
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int s = 1; s <= sessions && editCopied; ++s) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(env);
        runs.back()->start(BinaryFolder() + QStringLiteral("/gmd-run"),
                           {QStringLiteral(GMD_SOURCE_DIR "/tests/fixtures/pg/concurrent-edits.pas"), QString::number(edits),
                            QString::number(s)});
    }
    int failedSessions = editCopied ? 0 : sessions;
    qint64 refused = 0;
    for (auto& run : runs) {
        if (!run->waitForFinished(-1) || run->exitStatus() != QProcess::NormalExit || run->exitCode() != 0) {
            ++failedSessions;
            std::printf("a gmd-run session failed: %s\n", run->readAllStandardError().right(2000).constData());
        }
        // Each session ends with "refused posts: N": the posts refused over the others' changes.
        const QByteArray out = run->readAllStandardOutput();
        const qsizetype at = out.lastIndexOf("refused posts: ");
        if (at >= 0)
            refused += out.mid(at + 15).trimmed().toLongLong();
    }
    const double editTime = Seconds(start);
    qint64 lost = qint64(sessions) * edits, duplicates = 0;
    if (editCopied) {
        lost -=
            TPgCluster::QueryRows(editUri, QStringLiteral("select sum(stock) from products where id <= 10")).value(0).toLongLong()
            - stockBefore;
        const QStringList counts = TPgCluster::QueryRows(
            editUri,
            QStringLiteral(
                "select count(*), count(distinct id), count(distinct article) from products where name like 'Session %'"));
        const QStringList parts = counts.value(0).split(u'|');
        duplicates = 2 * parts.value(0).toLongLong() - parts.value(1).toLongLong() - parts.value(2).toLongLong();
        std::printf("%s new products (rows|ids|articles), %lld expected\n", qPrintable(counts.value(0)),
                    static_cast<long long>(sessions) * (edits / 10));
    }
    std::printf("%d sessions x %d edits in %.2f s (%lld posts refused and done again), %d sessions failed, %lld edits lost, "
                "%lld identifiers drawn twice\n",
                sessions, edits, editTime, static_cast<long long>(refused), failedSessions, static_cast<long long>(lost),
                static_cast<long long>(duplicates));

    std::printf("ratio client-read-vs-psql-copy %.2f goal 1.50\n", psqlRan ? ourTime / psqlTime : 0.0);
    std::printf("ratio server-window-huge-vs-small %.2f goal 1.20\n", std::max(small, huge) / std::min(small, huge));
    std::printf("ratio orders-open-server-vs-file %.2f goal 2.00\n",
                serverOpen > 0 && fileOpen > 0 ? serverOpen / fileOpen : 0.0);
    // Counts, not ratios: a lost edit, a duplicate identifier or a failed session is one too many.
    std::printf("ratio concurrent-edits-lost %lld goal 0\n",
                static_cast<long long>(failedSessions ? qint64(sessions) * edits : lost));
    std::printf("ratio concurrent-duplicate-ids %lld goal 0\n", static_cast<long long>(duplicates));
    return 0;
}
