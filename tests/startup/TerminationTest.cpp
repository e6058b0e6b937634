// SIGTERM, SIGINT and SIGHUP end gmd and gmd-run as a normal exit would: nothing decrypted is
// left in the working copy's folder, an open transaction on a database in place is rolled back,
// and the lock and the run's own settings file are gone.

#include "SessionTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

using namespace SessionTest;

namespace {

const struct {
    const char* Name;
    int Signal;
} TerminationSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

class TerminationTest : public TSessionFixture {
protected:
    // Starts a program of the build with TEMP at the fixture's folder, the demo settings beside
    // the program, and the per-user files kept inside the fixture.
    void Start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TEMP"), TempFolder);
        // Qt's temporary files (gmd-run's settings of a database in place) go here.
        QDir().mkpath(QtTempFolder());
        environment.insert(QStringLiteral("TMPDIR"), QtTempFolder());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("GMD_STARTUP_TIMES"), QStringLiteral("1"));
        environment.remove(QStringLiteral("GMD_SETTINGS"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(GMD_BINARY_DIR "/bin/") + program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Waits until the program has written the text on the given channel.
    static bool WaitFor(QProcess& process, QProcess::ProcessChannel channel, const QByteArray& text)
    {
        QByteArray seen;
        QElapsedTimer timer;
        timer.start();
        process.setReadChannel(channel);
        while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            seen += process.readAll();
            if (seen.contains(text))
                return true;
        }
        return false;
    }

    QString QtTempFolder() const { return Dir.filePath(QStringLiteral("qt-temp")); }
    // What the run made there; Qt's own stand-in for a missing XDG_RUNTIME_DIR is not the run's.
    QStringList RunFiles() const
    {
        QStringList entries =
            QDir(QtTempFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("runtime-")); });
        return entries;
    }

    QString WriteScript(const QString& text)
    {
        const QString path = Dir.filePath(QStringLiteral("job.pas"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
};

TEST_F(TerminationTest, GmdRunLeavesNothingDecrypted)
{
    const QString script = WriteScript(QStringLiteral("begin PrintLn('ready'); while True do begin end; end."));
    for (const auto& s : TerminationSignals) {
        SCOPED_TRACE(s.Name);
        QProcess process;
        Start(process, QStringLiteral("gmd-run"), {script});
        ASSERT_TRUE(WaitFor(process, QProcess::StandardOutput, "ready")) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(TempEntries().contains(QStringLiteral("ltvjlfnf.mdb"))) << TempEntries().join(u' ').toStdString();
        ::kill(pid_t(process.processId()), s.Signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
    }
}

TEST_F(TerminationTest, GmdRunOnADatabaseInPlaceRollsTheOpenTransactionBack)
{
    const QString database = Dir.filePath(QStringLiteral("kept.sqlite"));
    MakeDatabase(database, StandardRows());
    const QString script =
        WriteScript(QStringLiteral("var c: TSQLCommand;\n"
                                   "begin\n"
                                   "  c := TSQLCommand.Create;\n"
                                   "  c.SetSQL('insert into clients values (1, ''committed'')'); c.Execute;\n"
                                   "  c.SetSQL('begin'); c.Execute;\n"
                                   "  c.SetSQL('insert into clients values (2, ''open'')'); c.Execute;\n"
                                   "  c.SetSQL('update clients set name = ''changed'' where id = 1'); c.Execute;\n"
                                   "  PrintLn('ready');\n"
                                   "  while True do begin end;\n"
                                   "end."));
    for (const auto& s : TerminationSignals) {
        SCOPED_TRACE(s.Name);
        QProcess process;
        Start(process, QStringLiteral("gmd-run"), {QStringLiteral("--database"), database, script});
        ASSERT_TRUE(WaitFor(process, QProcess::StandardOutput, "ready")) << process.readAllStandardError().toStdString();
        EXPECT_FALSE(RunFiles().isEmpty());  // the run's settings file
        ::kill(pid_t(process.processId()), s.Signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral(".lock")));
        EXPECT_TRUE(RunFiles().isEmpty()) << RunFiles().join(u' ').toStdString();

        TConnection connection;
        connection.SetDatabaseFile(database);
        connection.Open();
        TDataSet rows(&connection);
        rows.SetCommandText(QStringLiteral("select group_concat(id || ':' || name, ' ') from clients"));
        rows.Open();
        EXPECT_EQ(rows.Fields(0).AsString(), QStringLiteral("1:committed"));
        rows.Close();
        connection.Execute(QStringLiteral("delete from clients"));
        connection.Close();
    }
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

// The program ends through its message loop: the session closes as when the window is closed,
// and the exit code tells which signal ended it.
TEST_F(TerminationTest, GmdClosesItsSessionAndEnds)
{
    for (const auto& s : TerminationSignals) {
        SCOPED_TRACE(s.Name);
        QProcess process;
        Start(process, QStringLiteral("gmd"), {});
        ASSERT_TRUE(WaitFor(process, QProcess::StandardError, "message loop")) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(TempEntries().contains(QStringLiteral("ltvjlfnf.mdb"))) << TempEntries().join(u' ').toStdString();
        ::kill(pid_t(process.processId()), s.Signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + s.Signal);
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
    }
}

}  // namespace
