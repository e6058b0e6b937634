// gmd-demo, the builder of the demo database: a database comes out whole or not at all.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The tests run the built program as a separate process and judge it by its exit code, its output
// and the files it leaves.
const QString Builder = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo");

// What one run left behind. An ExitCode of -1 stands for a run that did not end normally, so it
// cannot be mistaken for the 0, 1 or 2 the tests expect.
struct TRun {
    int ExitCode = -1;
    QString Errors;
    QByteArray Output;
};

// Waits up to 30 seconds for the program to end. The exit code is used only after a normal exit,
// because QProcess gives no meaningful code after a crash.
TRun RunBuilder(const QStringList& args)
{
    QProcess process;
    process.start(Builder, args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError()), process.readAllStandardOutput()};
}

class DemoBuilderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing builder is reported
    // once by its path.
    void SetUp() override { ASSERT_TRUE(QFileInfo::exists(Builder)) << Builder.toStdString(); }

    // Writes a script into the test's folder and returns its full path. The file is closed when
    // the function returns, so the text is on disk before the builder starts.
    QString Write(const QString& name, const QByteArray& text)
    {
        QFile file(FDir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // Gives the first column of the first row, or -1 when the statement does not prepare or
    // returns no row. A missing table therefore gives -1, while an empty one gives 0.
    qint64 Count(const QString& database, const char* sql)
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        // Finalizing comes before closing, since sqlite3_close refuses a connection with open
        // statements. A null statement after a failed prepare is harmless here.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }

    QTemporaryDir FDir;
};

}  // namespace

// The second script fills the table the first one creates, so the build succeeds only in the given
// order. The scripts also mix comments of both kinds, non-ASCII text and a last statement without
// a line end.
TEST_F(DemoBuilderTest, BuildsTheMetadataTablesThenTheScriptsInOrder)
{
    const QString first = Write(QStringLiteral("a.sql"), "-- shop\ncreate table t (id integer primary key, name text(50));\n");
    const QString second = Write(QStringLiteral("b.sql"),
                                 "insert into t values (1, 'Москва');\n/* two more */\ninsert into t values (2, 'x'), (3, 'y');\n"
                                 "insert into tavro_roles (id, caption, startobject) values (11, 'Администраторы', 0);");
    const QString output = FDir.filePath(QStringLiteral("out.sqlite"));
    const TRun run = RunBuilder({QStringLiteral("build"), output, first, second});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(Count(output, "select count(*) from t"), 3);
    // No script creates this table, so the insert works only if the metadata tables were made
    // beforehand. The 0 for tavro_generator likewise means present and empty.
    EXPECT_EQ(Count(output, "select count(*) from tavro_roles"), 1);
    EXPECT_EQ(Count(output, "select count(*) from tavro_generator"), 0);
    EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral(".part")));
}

// Every failing build starts with the good script, so it breaks off after some statements have
// already worked. The output must still be the database of the first build, and the partial file
// must be gone.
TEST_F(DemoBuilderTest, FailedStatementNamesFileAndLineAndKeepsTheOldDatabase)
{
    const QString good = Write(QStringLiteral("good.sql"), "create table t (id integer);\ninsert into t values (1);\n");
    const QString output = FDir.filePath(QStringLiteral("out.sqlite"));
    ASSERT_EQ(RunBuilder({QStringLiteral("build"), output, good}).ExitCode, 0);

    struct TCase {
        const char* Name;
        QByteArray Text;
        const char* Where;
    };
    const TCase cases[] = {
        {"syntax.sql", "create table u (id integer);\n\n-- next one is wrong\nselec 1;\n", "syntax.sql:4:"},
        {"runtime.sql", "create table u (id integer not null);\ninsert into u values (1);\n  insert into u values (null);\n",
         "runtime.sql:3:"},
        {"missing.sql", QByteArray(), "missing.sql"},
    };
    for (const TCase& c : cases) {
        // A null text marks the script that must not exist; its path is formed without creating
        // the file.
        const QString script =
            c.Text.isNull() ? FDir.filePath(QString::fromLatin1(c.Name)) : Write(QString::fromLatin1(c.Name), c.Text);
        const TRun run = RunBuilder({QStringLiteral("build"), output, good, script});
        EXPECT_EQ(run.ExitCode, 1) << c.Name;
        EXPECT_TRUE(run.Errors.contains(QString::fromLatin1(c.Where))) << run.Errors.toStdString();
        EXPECT_EQ(Count(output, "select count(*) from t"), 1) << c.Name;
        // The first two scripts create table u successfully before they fail, so finding it here
        // would mean that a part of the failed build got through.
        EXPECT_EQ(Count(output, "select count(*) from sqlite_master where name = 'u'"), 0) << c.Name;
        EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral(".part"))) << c.Name;
    }
}

// Exit code 2 stands for a wrong command line, apart from the 1 of a failed build. Calling the
// program with no command at all counts as wrong too.
TEST_F(DemoBuilderTest, PrintsTheSchemaAndRefusesUnknownCommands)
{
    const TRun schema = RunBuilder({QStringLiteral("schema")});
    EXPECT_EQ(schema.ExitCode, 0);
    EXPECT_TRUE(schema.Output.contains("create table tavro_generator (\n  GenName text(50) collate nocase,"));
    EXPECT_EQ(RunBuilder({}).ExitCode, 2);
    EXPECT_EQ(RunBuilder({QStringLiteral("make")}).ExitCode, 2);
}
