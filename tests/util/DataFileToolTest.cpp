#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct TRun {
    int exitCode = -1;
    QString errors;
};

class DataFileTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        ASSERT_TRUE(QFile::exists(Tool())) << Tool().toStdString();
    }

    static QString Tool() { return QStringLiteral(GMD_BINARY_DIR "/bin/gmd-datafile"); }
    QString Path(const char* name) const { return FTemp.filePath(QString::fromLatin1(name)); }

    // Runs the tool with a settings file of its own, holding the given pass phrase line (or none),
    // so that the demo settings beside the tool never answer for the test.
    TRun Run(const QStringList& args, const QByteArray& passPhraseSetting = QByteArray()) const
    {
        const QString settings = Path("settings.ini");
        {
            QFile file(settings);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[GDII]\n" + passPhraseSetting + "\n");
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GMD_SETTINGS"), settings);
        process.setProcessEnvironment(env);
        process.start(Tool(), args);
        process.waitForFinished(30000);
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    void Write(const char* name, const QByteArray& data) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QByteArray Read(const char* name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FTemp;
};
}

TEST_F(DataFileTool, EncodeThenDecodeGivesTheFileBack)
{
    QByteArray database;
    for (int i = 0; i < 20000; ++i)
        database += QByteArray::number(i) + ";row;";
    Write("db.sqlite", database);
    Write("pass", "HollowCrane\r\nsecond line ignored\n");
    const QString pass = Path("pass");
    EXPECT_EQ(Run({QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("encode"), Path("db.sqlite"), Path("gmd.mdb")}).exitCode, 0);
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
    const struct {
        const char* name;
        QStringList args;
        QByteArray setting;
        QString error;
    } cases[] = {
        {"missing source", {QStringLiteral("--pass-phrase-file"), pass, QStringLiteral("decode"), Path("absent.mdb"), Path("x")},
         {}, QStringLiteral("File \"%1\" not found").arg(Path("absent.mdb"))},
        {"no pass phrase", {QStringLiteral("decode"), Path("absent.mdb"), Path("x")}, {},
         QStringLiteral("No pass phrase is configured")},
        {"missing pass phrase file", {QStringLiteral("--pass-phrase-file"), Path("nopass"), QStringLiteral("encode"), pass, Path("x")},
         {}, QStringLiteral("File \"%1\" not found").arg(Path("nopass"))},
        {"empty pass phrase setting", {QStringLiteral("encode"), pass, Path("x")}, "DataFilePassPhrase=",
         QStringLiteral("No pass phrase is configured")},
        {"empty pass phrase file", {QStringLiteral("--pass-phrase-file"), Path("empty-pass"), QStringLiteral("encode"), pass, Path("x")},
         {}, QStringLiteral("holds no pass phrase")},
        {"unknown command", {QStringLiteral("info"), pass}, {}, QStringLiteral("usage:")},
        {"option without file", {QStringLiteral("encode"), pass, Path("x"), QStringLiteral("--pass-phrase-file")}, {},
         QStringLiteral("needs a file name")},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.args, c.setting);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.errors.contains(c.error)) << c.name << ": " << run.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("x")));
}
