// gmd-run killed with SIGKILL at random moments of an export and of an import, on copies of the
// demo database in place: the database afterwards is always the one before or the one after the
// run, a packet is marked sent only when it was written whole, and every packet under its own
// name is whole. GMD_KILL_MOMENTS sets how many moments each run is killed at (bench/exchange/
// kill-moments.sh runs 200 of each); the seed of the moments is printed so a failure can be
// repeated with GMD_KILL_SEED.

#include "ExchangeTestSupport.h"

#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

const QString kDemoDatabase = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite");
const QString kRunner = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-run");
const QString kBranchGuid = QStringLiteral("{6B1C3F0A-2D4E-4B7A-9C1D-5E8F7A6B3C21}");

int Moments()
{
    bool ok = false;
    const int moments = qEnvironmentVariableIntValue("GMD_KILL_MOMENTS", &ok);
    return ok && moments > 0 ? moments : 6;
}

quint32 Seed()
{
    bool ok = false;
    const int seed = qEnvironmentVariableIntValue("GMD_KILL_SEED", &ok);
    return ok ? quint32(seed) : QRandomGenerator::global()->generate();
}

// Runs one SQL text on a database file through the C API.
void ExecOn(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Everything the database holds, as one hash: every table's rows in rowid order, each value as
// SQL quotes it. The moment an export ran at is not part of its result, and neither are the
// identifier counters: every session moves them past the rows when it starts (a kill after that
// start is a session that did nothing), and what an import reserves there is only a promise of
// unused numbers.
QByteArray Digest(const QString& path, QString* integrity = nullptr)
{
    sqlite3* db = nullptr;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QByteArray("cannot open");
    }
    auto each = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            hash.addData(QByteArray("bad statement ") + sql.toUtf8());
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    QStringList tables;
    each(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"),
         [&](sqlite3_stmt* st) { tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
    tables.removeAll(QStringLiteral("tavro_generator"));
    for (const QString& table : tables) {
        QStringList columns;
        each(QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(table), [&](sqlite3_stmt* st) {
            const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (!(table == QLatin1String("tavro_exch_config") && column == QLatin1String("fld_lastdate")))
                columns << QStringLiteral("quote(\"%1\")").arg(column);
        });
        hash.addData(table.toUtf8());
        each(QStringLiteral("select %1 from \"%2\" order by rowid").arg(columns.join(QStringLiteral(" || '|' || ")), table),
             [&](sqlite3_stmt* st) {
                 hash.addData(
                     QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)));
                 hash.addData(QByteArrayView("\n"));
             });
    }
    if (integrity)
        each(QStringLiteral("pragma integrity_check"), [&](sqlite3_stmt* st) {
            *integrity = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        });
    sqlite3_close(db);
    return hash.result().toHex();
}

// A packet under its own name is whole: its header is sound, addressed to the branch, and its
// body passes the CRC and loads.
bool PacketIsWhole(const QString& path, QString& why)
{
    try {
        const TPacketItem item = ReadPacketItem(path);
        const TPacketHeader header = CheckedPacketHeader(item, kBranchGuid);
        TClientDataSet packet;
        LoadPacketDataSet(packet, ReadCheckedBody(item, header), item.FileName());
        return packet.RecordCount() > 0;
    } catch (const Exception& e) {
        why = e.Message();
        return false;
    }
}

// One installation for gmd-run: a database in place, its data home (the exchange folders) and its
// own temporary folder, all inside a folder of the test.
class TRunnerInstallation {
public:
    TRunnerInstallation(const QString& folder, const QString& identityScript) : FFolder(folder)
    {
        QDir().mkpath(folder + QStringLiteral("/temp"));
        EXPECT_TRUE(QFile::copy(kDemoDatabase, Database()));
        QFile::setPermissions(Database(), QFile::ReadOwner | QFile::WriteOwner);
        ExecOn(Database(), QString::fromUtf8(ReadWholeFile(QStringLiteral(GMD_SOURCE_DIR "/demo/") + identityScript)));
        WriteWholeFile(folder + QStringLiteral("/nothing.pas"), "begin end.");
        WriteWholeFile(folder + QStringLiteral("/export.pas"), "begin ExportFor(1); end.");
        WriteWholeFile(folder + QStringLiteral("/import.pas"), "begin ImportAll; end.");
    }

    QString Database() const { return FFolder + QStringLiteral("/db.sqlite"); }
    QString Pristine() const { return FFolder + QStringLiteral("/pristine.sqlite"); }
    QString ExchangeFolder(const char* which) const
    {
        return FFolder + QStringLiteral("/data/TAVRO/GDII/marrowgate/exchange/") + QLatin1String(which) + QLatin1Char('/');
    }

    void Start(QProcess& process, const char* script) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TEMP"), FFolder + QStringLiteral("/temp"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), FFolder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(FFolder);
        process.start(kRunner, {QStringLiteral("--database"), Database(), FFolder + QLatin1Char('/') + QLatin1String(script)});
        ASSERT_TRUE(process.waitForStarted());
    }
    // Runs a script to its end; returns the milliseconds it took.
    qint64 Run(const char* script) const
    {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        Start(process, script);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return timer.elapsed();
    }
    void KeepAsPristine() const
    {
        QFile::remove(Pristine());
        ASSERT_TRUE(QFile::copy(Database(), Pristine()));
    }
    void RestorePristine() const
    {
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(Database() + suffix);
        ASSERT_TRUE(QFile::copy(Pristine(), Database()));
    }
    static void Empty(const QString& folder)
    {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
    }

private:
    QString FFolder;
};

// The office sends its reference books, with enough rows that the work takes a while next to the
// start of the runner.
void GrowTheReferenceBooks(const QString& database)
{
    ExecOn(
        database,
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
            "insert into cities (id, name, region, sf_version) select 100000 + i, 'Город ' || i, 'Край ' || (i % 50), 1 from n"));
}

class ExchangeKillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(kDemoDatabase)) << "build the gmd_demo target first";
        ASSERT_TRUE(QFileInfo::exists(kRunner)) << "build gmd-run first";
        FSeed = Seed();
        FRandom.seed(FSeed);
        std::printf("kill moments: %d, seed %u\n", Moments(), FSeed);
    }
    // A moment from shortly before the runner gets to the work to a little after it ends.
    int Moment(qint64 start, qint64 whole)
    {
        return int(start * 8 / 10 + FRandom.bounded(quint32(qMax<qint64>(1, whole * 12 / 10 - start * 8 / 10))));
    }
    static void KillAfter(QProcess& process, int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        process.kill();
        process.waitForFinished(30000);
    }

    QTemporaryDir FDir;
    quint32 FSeed = 0;
    QRandomGenerator FRandom;
};

TEST_F(ExchangeKillTest, AKilledExportLeavesTheDatabaseBeforeOrAfterAndMarksSentOnlyAWholePacket)
{
    TRunnerInstallation office(FDir.filePath(QStringLiteral("office")), QStringLiteral("exchange-office.sql"));
    GrowTheReferenceBooks(office.Database());
    // The session's own first changes (upgrades, counters) belong to neither state.
    const qint64 start = office.Run("nothing.pas");
    office.KeepAsPristine();
    const QByteArray before = Digest(office.Database());
    const qint64 whole = office.Run("export.pas");
    const QByteArray after = Digest(office.Database());
    ASSERT_NE(before, after);
    const QString packet = office.ExchangeFolder("outbox") + kBranchGuid + QStringLiteral(".1.txp");
    QString why;
    ASSERT_TRUE(PacketIsWhole(packet, why)) << why.toStdString();

    int finishedBefore = 0, finishedAfter = 0;
    for (int moment = 0; moment < Moments(); ++moment) {
        office.RestorePristine();
        TRunnerInstallation::Empty(office.ExchangeFolder("outbox"));
        const int at = Moment(start, whole);
        SCOPED_TRACE(QStringLiteral("killed after %1 ms (seed %2)").arg(at).arg(FSeed).toStdString());
        QProcess process;
        office.Start(process, "export.pas");
        KillAfter(process, at);

        QString integrity;
        const QByteArray state = Digest(office.Database(), &integrity);
        EXPECT_EQ(integrity, QStringLiteral("ok"));
        EXPECT_TRUE(state == before || state == after) << "a state between before and after";
        if (state == after) {
            ++finishedAfter;
            EXPECT_TRUE(PacketIsWhole(packet, why)) << "marked sent, but the packet is not whole: " << why.toStdString();
        } else if (state == before) {
            ++finishedBefore;
        }
        for (const QFileInfo& file : QDir(office.ExchangeFolder("outbox")).entryInfoList({QStringLiteral("*.txp")}, QDir::Files))
            EXPECT_TRUE(PacketIsWhole(file.absoluteFilePath(), why))
                << file.fileName().toStdString() << ": " << why.toStdString();
    }
    std::printf("export killed %d times: %d before, %d after\n", Moments(), finishedBefore, finishedAfter);
}

TEST_F(ExchangeKillTest, AKilledImportLeavesTheDatabaseBeforeOrAfterAndKeepsAnUnappliedPacket)
{
    TRunnerInstallation office(FDir.filePath(QStringLiteral("office")), QStringLiteral("exchange-office.sql"));
    GrowTheReferenceBooks(office.Database());
    office.Run("export.pas");
    const QString sent = office.ExchangeFolder("outbox") + kBranchGuid + QStringLiteral(".1.txp");
    const QByteArray packetBytes = ReadWholeFile(sent);
    ASSERT_FALSE(packetBytes.isEmpty());

    TRunnerInstallation branch(FDir.filePath(QStringLiteral("branch")), QStringLiteral("exchange-branch.sql"));
    const qint64 start = branch.Run("nothing.pas");
    branch.KeepAsPristine();
    const QByteArray before = Digest(branch.Database());
    const QString inboxPacket = branch.ExchangeFolder("inbox") + QFileInfo(sent).fileName();
    ASSERT_TRUE(QDir().mkpath(branch.ExchangeFolder("inbox")));
    WriteWholeFile(inboxPacket, packetBytes);
    ASSERT_TRUE(QFile::exists(inboxPacket));
    const qint64 whole = branch.Run("import.pas");
    ASSERT_FALSE(QFile::exists(inboxPacket)) << "the reference import applied the packet";
    const QByteArray after = Digest(branch.Database());
    ASSERT_NE(before, after);

    int finishedBefore = 0, finishedAfter = 0;
    for (int moment = 0; moment < Moments(); ++moment) {
        branch.RestorePristine();
        TRunnerInstallation::Empty(branch.ExchangeFolder("inbox"));
        WriteWholeFile(inboxPacket, packetBytes);
        const int at = Moment(start, whole);
        SCOPED_TRACE(QStringLiteral("killed after %1 ms (seed %2)").arg(at).arg(FSeed).toStdString());
        QProcess process;
        branch.Start(process, "import.pas");
        KillAfter(process, at);

        QString integrity;
        const QByteArray state = Digest(branch.Database(), &integrity);
        EXPECT_EQ(integrity, QStringLiteral("ok"));
        EXPECT_TRUE(state == before || state == after) << "a state between before and after";
        if (state == before) {
            ++finishedBefore;
            EXPECT_EQ(ReadWholeFile(inboxPacket), packetBytes) << "a packet not applied stays in the inbox as it was";
        } else if (state == after) {
            ++finishedAfter;
        }
    }
    std::printf("import killed %d times: %d before, %d after\n", Moments(), finishedBefore, finishedAfter);
}

}  // namespace

namespace {

// Run as a batch job, the import names a sender it does not know on standard error, not only
// "Operation aborted" in the log; the packet stays.
TEST(ExchangeRunner, AnUnknownSenderIsNamedOnStandardError)
{
    ASSERT_TRUE(QFileInfo::exists(kDemoDatabase)) << "build the gmd_demo target first";
    QTemporaryDir dir;
    TRunnerInstallation office(dir.filePath(QStringLiteral("office")), QStringLiteral("exchange-office.sql"));
    office.Run("export.pas");
    const QString sent = office.ExchangeFolder("outbox") + kBranchGuid + QStringLiteral(".1.txp");
    TRunnerInstallation branch(dir.filePath(QStringLiteral("branch")), QStringLiteral("exchange-branch.sql"));
    ExecOn(branch.Database(), QStringLiteral("delete from tavro_exch_recipients"));
    ASSERT_TRUE(QDir().mkpath(branch.ExchangeFolder("inbox")));
    const QString inboxPacket = branch.ExchangeFolder("inbox") + QFileInfo(sent).fileName();
    ASSERT_TRUE(QFile::copy(sent, inboxPacket));

    QProcess process;
    branch.Start(process, "import.pas");
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("the sender {3E7A9C12-5B4D-4F60-8A2E-1C9D7B5E4F30} of the packet")))
        << errors.toStdString();
    EXPECT_TRUE(QFile::exists(inboxPacket));
}

}  // namespace
