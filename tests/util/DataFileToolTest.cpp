/*
 * Drives the gmd-datafile program as a child process and judges it by exit code, standard error
 * and the files it leaves. Each test first writes its inputs into a temporary directory, then
 * starts the tool through Run with absolute paths into that directory, and finally reads the
 * results back. The directory is the one thing the runs of a test share, so a file encoded by one
 * run can be decoded by the next. The failure tests are tables of cases, each run in a fresh
 * process.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {
struct TRun {
    int exitCode = -1;
    QString errors;
};

class DataFileTool : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so a tool that was not built shows
    // up as its missing path and not as a row of odd exit codes.
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        ASSERT_TRUE(QFile::exists(Tool())) << Tool().toStdString();
    }

    // GMD_BINARY_DIR must be a string literal set by the build, because it is joined to the rest
    // of the path at compile time.
    static QString Tool() { return QStringLiteral(GMD_BINARY_DIR "/bin/gmd-datafile"); }
    QString Path(const char* name) const { return FTemp.filePath(QString::fromLatin1(name)); }

    // Runs the tool with a settings file of its own, holding the given pass phrase line (or none),
    // so that the demo settings beside the tool never answer for the test.
    // fileSizeLimit > 0: the tool may write files of at most that many bytes, as on a disk that
    // fills up on the way (writes beyond it fail with the system's reason).
    TRun Run(const QStringList& args, const QByteArray& passPhraseSetting = QByteArray(), rlim_t fileSizeLimit = 0) const
    {
        // Rewritten on each run, so a pass phrase set for one run does not carry over to the next.
        const QString settings = Path("settings.ini");
        {
            // The inner block closes the file, and so flushes it, before the tool starts and reads
            // it.
            QFile file(settings);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[GDII]\n" + passPhraseSetting + "\n");
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited; a GMD_SETTINGS already present there is
        // replaced.
        env.insert(QStringLiteral("GMD_SETTINGS"), settings);
        process.setProcessEnvironment(env);
        if (fileSizeLimit > 0) {
            // Runs in the child before the tool is executed, so the test process keeps its own
            // limits. SIGXFSZ would kill the tool at the first write past the limit; the ignored
            // state survives exec, and the write fails with EFBIG instead.
            process.setChildProcessModifier([fileSizeLimit] {
                // Soft and hard limit are equal, so an unprivileged tool cannot raise its limit
                // again.
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN);
            });
        }
        process.start(Tool(), args);
        process.waitForFinished(30000);
        // Standard output is not returned, so a message printed there would not satisfy the error
        // checks.
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The assertion leaves just this helper; the calling test records the failure and goes on.
    void Write(const char* name, const QByteArray& data) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // A file that cannot be opened and an empty one both give an empty array, so a test that must
    // tell them apart also asks QFile::exists.
    QByteArray Read(const char* name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // gtest builds a new fixture for each test, so no files pass between tests; the directory is
    // deleted with the fixture.
    QTemporaryDir FTemp;
};
}  // namespace

TEST_F(DataFileTool, EncodeThenDecodeGivesTheFileBack)
{
    QByteArray database;
    // Gives 188890 bytes: 88890 digits and 20000 times the five characters of ";row;".
    for (int i = 0; i < 20000; ++i)
        database += QByteArray::number(i) + ";row;";
    Write("db.sqlite", database);
    // The decode below gets the bare phrase from the settings, so the round trip works only if
    // encoding took the first line without its "\r" and left out the second line.
    Write("pass", "HollowCrane\r\nsecond line ignored\n");
    const QString pass = Path("pass");
    EXPECT_EQ(
        Run({QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("encode"), Path("db.sqlite"), Path("gmd.mdb")}).exitCode,
        0);
    // Rules out that encoding merely copied the file.
    EXPECT_NE(Read("gmd.mdb"), database);
    // The same pass phrase from the installation's settings.
    EXPECT_EQ(Run({QStringLiteral("decode"), Path("gmd.mdb"), Path("out.sqlite")}, "DataFilePassPhrase=HollowCrane").exitCode, 0);
    EXPECT_EQ(Read("out.sqlite"), database);
}

TEST_F(DataFileTool, ErrorsGoToStandardErrorWithExitCodeOne)
{
    Write("pass", "HollowCrane\n");
    Write("empty-pass", "\n");
    const QString pass = Path("pass");
    // The case without a pass phrase also names an absent source, yet expects the pass phrase
    // message, which fixes the order of the two checks. The encode cases take the existing pass
    // file as source, so the pass phrase option or setting is the sole cause of failure.
    const struct {
        const char* name;
        QStringList args;
        QByteArray setting;
        // A part of the expected message; the rest of standard error is free.
        QString error;
    } cases[] = {
        {"missing source",
         {QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("decode"), Path("absent.mdb"), Path("x")},
         {},
         QStringLiteral("File \"%1\" not found").arg(Path("absent.mdb"))},
        {"no pass phrase",
         {QStringLiteral("decode"), Path("absent.mdb"), Path("x")},
         {},
         QStringLiteral("No pass phrase is configured")},
        {"missing pass phrase file",
         {QStringLiteral("--pass-phrase-file"), Path("nopass"), QStringLiteral("encode"), pass, Path("x")},
         {},
         QStringLiteral("File \"%1\" not found").arg(Path("nopass"))},
        {"empty pass phrase setting",
         {QStringLiteral("encode"), pass, Path("x")},
         "DataFilePassPhrase=",
         QStringLiteral("No pass phrase is configured")},
        {"empty pass phrase file",
         {QStringLiteral("--pass-phrase-file"), Path("empty-pass"), QStringLiteral("encode"), pass, Path("x")},
         {},
         QStringLiteral("holds no pass phrase")},
        {"unknown command", {QStringLiteral("info"), pass}, {}, QStringLiteral("usage:")},
        {"option without file",
         {QStringLiteral("encode"), pass, Path("x"), QStringLiteral("--pass-phrase-file")},
         {},
         QStringLiteral("needs a file name")},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.args, c.setting);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.errors.contains(c.error)) << c.name << ": " << run.errors.toStdString();
    }
    // One check after the loop is enough, since no case may create this destination.
    EXPECT_FALSE(QFile::exists(Path("x")));
}

// The destination is replaced only by a complete file: a full disk, a wrong pass phrase or a file
// that is no data file end with exit code 1, a message that names the cause, the destination as
// it was and nothing beside it.
TEST_F(DataFileTool, FailuresLeaveTheDestinationAsItWas)
{
    // The length 16 takes in the terminating zero after the 15 characters, as in the header of an
    // SQLite file.
    QByteArray database("SQLite format 3", 16);
    // Scatters the numbers, for example i = 13 gives 102947 % 100003 = 2944. The largest product,
    // 39999 * 7919 = 316752081, still fits an int. At two bytes or more per number the database
    // far exceeds the 4096 byte limit used below.
    for (int i = 0; i < 40000; ++i)
        database += QByteArray::number(i * 7919 % 100003) + ";";
    Write("db.sqlite", database);
    Write("pass", "HollowCrane\n");
    Write("other-pass", "GreyHeron\n");
    const QString pass = Path("pass");
    ASSERT_EQ(
        Run({QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("encode"), Path("db.sqlite"), Path("gmd.mdb")}).exitCode,
        0);
    const QByteArray dataFile = Read("gmd.mdb");
    // The reason the system gives for a write beyond RLIMIT_FSIZE, expected at the end of the
    // tool's message.
    const QString full = QString::fromLocal8Bit(std::strerror(EFBIG));
    // A file that was never encoded gives the same message as a wrong pass phrase; the pass file,
    // 12 bytes of text, stands in for it.
    const struct {
        const char* Name;
        QStringList Args;
        // 0 leaves the run without a limit.
        rlim_t Limit;
        QString Error;
    } cases[] = {
        {"decode on a full disk",
         {QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("decode"), Path("gmd.mdb"), Path("out")},
         4096,
         QStringLiteral("Cannot write to \"%1\". %2").arg(Path("out"), full)},
        {"encode on a full disk",
         {QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("encode"), Path("db.sqlite"), Path("out")},
         4096,
         QStringLiteral("Cannot write to \"%1\". %2").arg(Path("out"), full)},
        {"wrong pass phrase",
         {QStringLiteral("--pass-phrase-file"), Path("other-pass"), QStringLiteral("decode"), Path("gmd.mdb"), Path("out")},
         0,
         QStringLiteral("Парольная фраза не подходит к файлу данных \"%1\"").arg(Path("gmd.mdb"))},
        {"no data file",
         {QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("decode"), Path("pass"), Path("out")},
         0,
         QStringLiteral("Парольная фраза не подходит к файлу данных \"%1\"").arg(Path("pass"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each failure is tried without a destination and with one already there; the empty array
        // stands for no file.
        for (const QByteArray& before : {QByteArray(), QByteArray("the earlier file")}) {
            QFile::remove(Path("out"));
            if (!before.isEmpty())
                Write("out", before);
            const TRun run = Run(c.Args, {}, c.Limit);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.errors.contains(c.Error)) << run.errors.toStdString();
            // Read alone would not notice an empty "out" left where there was none before.
            EXPECT_EQ(QFile::exists(Path("out")), !before.isEmpty());
            EXPECT_EQ(Read("out"), before);
            // Finds partial output named after the destination, such as "out.tmp", as well as the
            // destination itself.
            const QStringList left = QDir(FTemp.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Hidden);
            EXPECT_EQ(left, before.isEmpty() ? QStringList() : QStringList{QStringLiteral("out")});
        }
    }
    // The failed runs must not have touched their source either.
    EXPECT_EQ(Read("gmd.mdb"), dataFile);
    // With room enough the same decode puts the whole database in place, for the owner only.
    ASSERT_EQ(Run({QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("decode"), Path("gmd.mdb"), Path("out")}).exitCode,
              0);
    // The last round left "the earlier file" in "out", so this decode replaced an existing
    // destination.
    EXPECT_EQ(Read("out"), database);
    EXPECT_EQ(QFile(Path("out")).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}
