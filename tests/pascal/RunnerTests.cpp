// gmd-pascal: output, arguments, includes beside the script, exit codes and messages.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

// An exit code of -1 marks a result that was never filled in.
struct TResult {
    int ExitCode = -1;
    QString Out, Err;
};

class RunnerTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so a build without the runner reports
    // skipped tests and not failures.
    void SetUp() override
    {
        Runner = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-pascal");
        if (!QFile::exists(Runner))
            GTEST_SKIP() << "gmd-pascal is not built";
        ASSERT_TRUE(Dir.isValid());
    }
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(Dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The script's path comes first and its own arguments follow. Output and error text are kept
    // apart, so a test can check that each message went to the right stream.
    TResult Run(const QString& name, const QStringList& args = {})
    {
        QProcess p;
        p.setWorkingDirectory(QDir::tempPath());  // includes resolve against the script, not here
        p.start(Runner, QStringList{Dir.filePath(name)} + args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString Runner;
    QTemporaryDir Dir;
};

TEST_F(RunnerTest, PrintsAndReadsArguments)
{
    // The include lies beside the script while the process works in another folder. ParamStr(1) is
    // the first argument, so "ab" doubled plus "c" prints "ababc" after the count 2.
    Write("lib.inc", "function Twice(s: String): String; begin Result := s + s; end;");
    Write("main.pas", "{$I 'lib.inc'}\nPrint(IntToStr(ParamCount) + ' ');\nPrintLn(Twice(ParamStr(1)) + ParamStr(2));\n");
    TResult r = Run("main.pas", {"ab", "c"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "2 ababc\n");
    EXPECT_EQ(r.Err, "");
}

TEST_F(RunnerTest, CompileErrorsExitWithOne)
{
    // Two blanks and "PrintLn(" fill ten columns, so the unknown x is at column 11.
    Write("bad.pas", "begin\n  PrintLn(x);\nend");
    TResult r = Run("bad.pas");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "Syntax Error: Unknown name \"x\" [line: 2, column: 11]\n");
}

TEST_F(RunnerTest, RuntimeErrorsExitWithTwo)
{
    // Exit code 2 means that the script had started: the line printed before the error is kept,
    // and the one after it does not appear.
    Write("fail.pas", "PrintLn('first');\nraise Exception.Create('stop here');\nPrintLn('never');");
    TResult r = Run("fail.pas");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Out, "first\n");
    EXPECT_EQ(r.Err, "Runtime Error: stop here [line: 2, column: 1]\n");
}

TEST_F(RunnerTest, MissingFileExitsWithOne)
{
    // A script that cannot be read shares exit code 1 with compile errors, as in both cases
    // nothing was run.
    TResult r = Run("none.pas");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.contains("cannot read"));
}

}  // namespace
