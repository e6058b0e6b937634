// gmd-run as administrators use it: a script file on a session of a database in place or of the
// data file beside the program, Print output on standard output, messages on standard error,
// exit codes 0, 1 and 2.

#include "ScriptTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace ScriptTest;

namespace {

// Outcome of one finished gmd-run process. ExitCode is -1 until a normal exit is seen, so a crash
// cannot pass for one of the codes 0, 1 or 2.
struct TRunResult {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

}  // namespace

// Tests drive the program as a separate process, so they can judge it only by its exit code, its
// two streams and what the database file holds afterwards. Scripts, databases and temporary files
// are kept under Dir.
class GmdRunTest : public TScriptFixture {
protected:
    // The two goods rows have quantities 3 and 4 and no note. Tests rely on both facts: the sum is
    // 7, and a note that is still null means no edit was saved. A test's own statements follow
    // these rows in the list.
    void MakeRunnerDatabase(const QStringList& statements = {})
    {
        MakeDatabase({}, QStringList{QStringLiteral(
                                         "insert into tavro_users (ID, login, status, user_role) values (8, 'ANONIMOUS', 2, 11)"),
                                     QStringLiteral("insert into goods (id, name, qty) values (1, 'Бумага', 3)"),
                                     QStringLiteral("insert into goods (id, name, qty) values (2, 'Ручка', 4)")}
                             + statements);
    }

    // Writes the text as UTF-8, so Cyrillic literals reach the program intact. A second call with
    // the same name replaces the first script. The file is closed when the function returns,
    // before a process can read it. The default name matters: expected error messages begin with
    // "job.pas".
    QString WriteScript(const QString& text, const QString& name = QStringLiteral("job.pas"))
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and so do not compile in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }

    // inputFile: standard input read from that file (a terminal's device, say); otherwise a
    // pipe that stays open and gives nothing, as a batch job's would.
    TRunResult Run(const QStringList& arguments, const QString& inputFile = {})
    {
        QProcess process;
        if (!inputFile.isEmpty())
            process.setStandardInputFile(inputFile);
        // Start from the inherited environment and override two variables; an empty one would drop
        // whatever else the program needs to start.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A temporary directory of the test's own lets OnTheDataFileChangesEndWithTheRun check
        // that no files stay behind. mkpath also succeeds when the directory exists, so a test may
        // call Run repeatedly.
        const QString temp = Dir.filePath(QStringLiteral("temp"));
        QDir().mkpath(temp);
        environment.insert(QStringLiteral("TEMP"), temp);
        // Qt's offscreen platform needs no display server, so the tests also run on a machine
        // without one.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // The arguments go as a list with no shell between, so spaces and Cyrillic letters in them
        // need no quoting.
        process.start(QStringLiteral(GMD_BINARY_DIR "/bin/gmd-run"), arguments);
        // QProcess collects both streams while it waits, so a run with much output does not block
        // on a full pipe before the reads below.
        EXPECT_TRUE(process.waitForFinished(60000));
        TRunResult result;
        // exitCode() has a meaning only after a normal exit; a crashed process is reported as -1.
        result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.Out = QString::fromUtf8(process.readAllStandardOutput());
        result.Err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
};

TEST_F(GmdRunTest, RunsAScriptOnADatabaseInPlaceWhoseChangesLast)
{
    // The include is stored as 'Tools' and requested as 'tools', so the run also depends on the
    // name being found regardless of case.
    MakeRunnerDatabase({QStringLiteral(
        "insert into tavro_inc (id, aname, atext) values (1, 'Tools', 'function Twice(X: Integer): Integer; begin Result := 2 * X; end;')")});
    // Expected output, traced: ParamStr(1) is the first argument after the script path and
    // ParamCount is 2, giving "первый 2"; 3 + 4 = 7 and Twice(7) gives 14; CurrentBizObject is
    // empty, giving "[]". The loop leaves the cursor past the last row, so the second First is
    // needed before the note is set on row 1.
    const QString script = WriteScript(QStringLiteral("{$I 'tools'}\n"
                                                      "var o: TBizObject; total: Integer;\n"
                                                      "begin\n"
                                                      "  PrintLn(ParamStr(1) + ' ' + IntToStr(ParamCount));\n"
                                                      "  o := TBizObject.Create('goods');\n"
                                                      "  total := 0;\n"
                                                      "  o.First;\n"
                                                      "  while not o.EOF do begin total := total + o['qty']; o.Next; end;\n"
                                                      "  PrintLn(Twice(total));\n"
                                                      "  o.First;\n"
                                                      "  o['note'] := 'by gmd-run';\n"
                                                      "  o.Post;\n"
                                                      "  PrintLn('[' + CurrentBizObject + ']');\n"
                                                      "end."));
    const TRunResult result =
        Run({QStringLiteral("--database"), Database, script, QStringLiteral("первый"), QStringLiteral("2")});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(result.Out, QStringLiteral("первый 2\n14\n[]\n"));
    EXPECT_TRUE(result.Err.isEmpty()) << result.Err.toStdString();

    // Read back through a new connection after the process has ended, so the note must be in the
    // file itself and not just in the session that set it.
    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
    connection.Open();
    TDataSet check(&connection);
    check.SetCommandText(QStringLiteral("select note from goods where id = 1"));
    check.Open();
    EXPECT_EQ(check.Fields(0).AsString(), QStringLiteral("by gmd-run"));
}

TEST_F(GmdRunTest, AScriptThatFailsPartWayThroughAnEditSavesNothing)
{
    // The before-post script would refuse the half-done row; the row is never posted at all.
    MakeRunnerDatabase({EntryInsert(
        TScriptEntry{1, QStringLiteral("guard"), 2, 5, QStringLiteral("PASCAL"), QStringLiteral("begin Abort; end."), {}})});
    // Setting note starts the edit, and the unknown column on the next line raises an error before
    // any Post. The column name is looked up only when the line runs, hence exit code 2 and not 1.
    const QString script = WriteScript(QStringLiteral("var o: TBizObject;\n"
                                                      "begin\n"
                                                      "  o := TBizObject.Create('goods');\n"
                                                      "  o['note'] := 'half done';\n"
                                                      "  o['no_such_column'] := 1;\n"
                                                      "end."));
    const TRunResult result = Run({QStringLiteral("--database"), Database, script});
    EXPECT_EQ(result.ExitCode, 2) << result.Err.toStdString();
    EXPECT_TRUE(result.Err.contains(QStringLiteral("no_such_column"))) << result.Err.toStdString();
    // The error must be the only outcome: no question about saving the open edit, and no complaint
    // that something is unavailable, may reach standard error.
    EXPECT_FALSE(result.Err.contains(QStringLiteral("Сохранить?"))) << result.Err.toStdString();
    EXPECT_FALSE(result.Err.contains(QStringLiteral("недоступен"))) << result.Err.toStdString();

    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
    connection.Open();
    TDataSet check(&connection);
    check.SetCommandText(QStringLiteral("select note from goods where id = 1"));
    check.Open();
    // The fixture inserts the row without a note, so null proves that 'half done' was not written.
    EXPECT_TRUE(check.Fields(0).IsNull()) << check.Fields(0).AsString().toStdString();
}

TEST_F(GmdRunTest, AnInterruptStopsAnEndlessScriptAndCancelsItsEdit)
{
    MakeRunnerDatabase();
    // 'started' is printed after the note is set, so once the test reads it, an edit is pending
    // and the loop is about to spin. Nothing in the script ends that loop.
    const QString script = WriteScript(QStringLiteral("var o: TBizObject;\n"
                                                      "begin\n"
                                                      "  o := TBizObject.Create('goods');\n"
                                                      "  o['note'] := 'half done';\n"
                                                      "  PrintLn('started');\n"
                                                      "  while True do ;\n"
                                                      "end."));
    // Run() returns only after the process ends, so this test handles its own process in order to
    // send a signal midway.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TEMP"), Dir.filePath(QStringLiteral("temp")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GMD_BINARY_DIR "/bin/gmd-run"), {QStringLiteral("--database"), Database, script});
    ASSERT_TRUE(process.waitForStarted(60000));
    // The line is out before the loop begins: the output goes line by line.
    QByteArray out;
    // One read may bring only part of the line, so the pieces are gathered until it is complete.
    // The loop also ends if the process exits or stays silent for 60 seconds.
    while (!out.contains("started\n") && process.state() == QProcess::Running && process.waitForReadyRead(60000))
        out += process.readAllStandardOutput();
    // Without this check the signal could arrive before the edit exists, and the null note at the
    // end would prove nothing.
    ASSERT_TRUE(out.contains("started\n")) << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    // Adds whatever came after the signal, so the exact comparison below also shows that nothing
    // more was printed.
    out += process.readAllStandardOutput();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // SIGINT's default action would kill the process, which QProcess reports as a crash. A normal
    // exit with code 2 shows that the program handled the signal and ended by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
    EXPECT_EQ(out, QByteArray("started\n"));
    EXPECT_TRUE(err.contains(QStringLiteral("Operation aborted"))) << err.toStdString();

    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
    connection.Open();
    TDataSet check(&connection);
    check.SetCommandText(QStringLiteral("select note from goods where id = 1"));
    check.Open();
    EXPECT_TRUE(check.Fields(0).IsNull()) << check.Fields(0).AsString().toStdString();
}

TEST_F(GmdRunTest, ExitCodesAndMessages)
{
    MakeRunnerDatabase();
    // An empty ErrContains means standard error must be empty. In the cases with exit code 1, Out
    // is empty although PrintLn('a') comes first, because the script has to compile as a whole
    // before any of it runs. In the 'boom' case the same line has already printed "a" when the
    // exception is raised.
    struct TCase {
        QString Text;
        int ExitCode;
        QString Out;
        QString ErrContains;
    } cases[] = {
        {QStringLiteral("begin\n  PrintLn('a')\n  x := ;\nend."), 1, QString(), QStringLiteral("job.pas: Syntax Error: ")},
        {QStringLiteral("begin\n  PrintLn('a');\n  x := 1;\nend."), 1, QString(),
         QStringLiteral("job.pas: Syntax Error: Unknown name \"x\" [line: 3, column: 3]")},
        {QStringLiteral("begin\n  PrintLn('a');\n  raise Exception.Create('boom');\nend."), 2, QStringLiteral("a\n"),
         QStringLiteral("job.pas: Runtime Error: boom [line: 3, column: 3]")},
        {QStringLiteral(
             "var o: TBizObject;\nbegin\n  PrintLn('a');\n  o := TBizObject.Create('goods');\n  o.GetFieldValue('colour');\nend."),
         2, QStringLiteral("a\n"), QStringLiteral("Field \"colour\" in object \"GOODS\" not found.")},
        {QStringLiteral("begin PrintLn('b'); Abort; end."), 2, QStringLiteral("b\n"), QStringLiteral("Operation aborted")},
        {QStringLiteral("begin ShowObject('goods'); end."), 2, QString(), QStringLiteral("needs the main window")},
        {QStringLiteral("var o: TBizObject; begin o := TBizObject.Create('nothing'); end."), 2, QString(),
         QStringLiteral("nothing")},
        {QStringLiteral("begin PrintLn(SumToStrRUB(2)); end."), 0, QStringLiteral("Два рубля 00 копеек\n"), QString()},
    };
    for (const TCase& c : cases) {
        // Each case overwrites the same job.pas, which is why the expected messages can name that
        // file.
        const TRunResult result = Run({QStringLiteral("--database"), Database, WriteScript(c.Text)});
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Text.toStdString() << "\n" << result.Err.toStdString();
        EXPECT_EQ(result.Out, c.Out) << c.Text.toStdString();
        // A successful run must leave standard error empty; otherwise a fragment of the message is
        // enough, compared without regard to case.
        if (c.ErrContains.isEmpty())
            EXPECT_TRUE(result.Err.isEmpty()) << result.Err.toStdString();
        else
            EXPECT_TRUE(result.Err.contains(c.ErrContains, Qt::CaseInsensitive)) << c.Text.toStdString() << "\n"
                                                                                 << result.Err.toStdString();
    }
}

// Separates two kinds of failure: a database that cannot serve as a session gives 2, while a wrong
// command line or a missing script gives 1.
TEST_F(GmdRunTest, ASessionThatCannotOpenEndsWithTwo)
{
    const QString script = WriteScript(QStringLiteral("begin PrintLn('never'); end."));
    // No such database; then a database without the metadata tables.
    TRunResult result = Run({QStringLiteral("--database"), Dir.filePath(QStringLiteral("absent.sqlite")), script});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_FALSE(result.Err.isEmpty());
    const QString empty = Dir.filePath(QStringLiteral("empty.sqlite"));
    {
        // The block ends the connection's life before gmd-run opens the same file.
        TConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + empty);
        connection.Open();
        // SQLite writes nothing to a new file until something is stored, so the table makes this a
        // real database that merely lacks the expected tables.
        connection.Execute(QStringLiteral("create table t (id integer)"));
    }
    result = Run({QStringLiteral("--database"), empty, script});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_TRUE(result.Out.isEmpty());
    EXPECT_FALSE(result.Err.isEmpty());

    // Bad arguments.
    EXPECT_EQ(Run({}).ExitCode, 1);
    // Help that was asked for is a success: it goes to standard output with code 0, and standard
    // error stays empty.
    const TRunResult help = Run({QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("usage: gmd-run [--database FILE] SCRIPT [ARGS...]\n")))
        << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains(QStringLiteral("--database FILE"))) << help.Out.toStdString();
    EXPECT_TRUE(help.Err.isEmpty()) << help.Err.toStdString();
    EXPECT_EQ(Run({QStringLiteral("--database")}).ExitCode, 1);
    EXPECT_EQ(Run({Dir.filePath(QStringLiteral("no-such-script.pas"))}).ExitCode, 1);
}

TEST_F(GmdRunTest, OnTheDataFileChangesEndWithTheRun)
{
    const QString dataFile = QStringLiteral(GMD_BINARY_DIR "/bin/gmd.mdb");
    if (!QFileInfo::exists(dataFile))
        GTEST_SKIP() << "the demo data file is not built";
    // With "if not exists" a table left by an earlier run would not cause an error; it would show
    // in the count instead. If changes were kept, the second run would print 2.
    const QString script = WriteScript(QStringLiteral(
        "var c: TSQLCommand; q: TSQL;\nbegin\n"
        "  c := TSQLCommand.Create;\n  c.SetSQL('create table if not exists run_marks (id integer)');\n  c.Execute;\n"
        "  c.SetSQL('insert into run_marks values (1)');\n  c.Execute;\n"
        "  q := TSQL.Create;\n  q.SetSQL('select count(*) as n from run_marks');\n  q.Open;\n"
        "  PrintLn(VarToStr(q['n']));\nend."));
    for (int run = 0; run < 2; ++run) {
        const TRunResult result = Run({script});
        EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
        EXPECT_EQ(result.Out, QStringLiteral("1\n"));
    }
    // Run() points TEMP at this directory, so files the two runs put there must be gone once they
    // end.
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("temp"))).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// A pseudo-terminal whose other end the test types into.
class TTerminal {
public:
    TTerminal()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process.
        FMaster = posix_openpt(O_RDWR | O_NOCTTY);
        // grantpt and unlockpt have to come before anyone opens the other end. ptsname returns a
        // static buffer, so the name is copied at once. If a step fails, FDevice stays empty, and
        // the test checks for that.
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FDevice = QString::fromLocal8Bit(ptsname(FMaster));
    }
    ~TTerminal()
    {
        if (FMaster >= 0)
            close(FMaster);
    }
    const QString& Device() const { return FDevice; }
    // The terminal holds the typed bytes until its device is read, so answers may be typed before
    // the run starts. Each answer needs its "\n", since a terminal hands over input by whole
    // lines.
    void Type(const QString& lines)
    {
        const QByteArray bytes = lines.toUtf8();
        ASSERT_EQ(write(FMaster, bytes.constData(), size_t(bytes.size())), bytes.size());
    }

private:
    int FMaster = -1;
    QString FDevice;
};

TEST_F(GmdRunTest, DialogsAskOnATerminalAndEndTheRunWithoutOne)
{
    MakeRunnerDatabase();
    // The wait and progress calls need no answer, so they must neither stop the run nor add to
    // standard output. InputBoxEx is the first call that needs one, and there a run without a
    // terminal ends.
    const QString script =
        WriteScript(QStringLiteral("var v: Variant; q: TSQL; i: Integer;\n"
                                   "begin\n"
                                   "  ShowWait('Подождите');\n"
                                   "  ShowProgress(0, 10000);\n"
                                   "  for i := 1 to 10000 do ShowProgress(i);\n"
                                   "  HideProgress;\n"
                                   "  HideWait;\n"
                                   "  v := 1;\n"
                                   "  if InputBoxEx('Сколько?', v, ditInt) then PrintLn('взято ' + VarToStr(v));\n"
                                   "  q := TSQL.Create;\n"
                                   "  q.SetSQL('select id, name from goods order by id');\n"
                                   "  q.Open;\n"
                                   "  if GridSelect(q, 'Товар') then PrintLn(q['name']);\n"
                                   "end."));

    // Standard input is a pipe nobody writes to: the run ends with the error, it does not wait.
    const TRunResult batch = Run({QStringLiteral("--database"), Database, script});
    EXPECT_EQ(batch.ExitCode, 2) << batch.Err.toStdString();
    EXPECT_TRUE(batch.Out.isEmpty()) << batch.Out.toStdString();
    EXPECT_TRUE(
        batch.Err.contains(QStringLiteral("\"InputBoxEx\" needs an answer from the user, and this run has no user interface")))
        << batch.Err.toStdString();

    // Has to live until the run is over: closing the master end would hang up the device the
    // program reads.
    TTerminal terminal;
    ASSERT_FALSE(terminal.Device().isEmpty());
    // "3" answers InputBoxEx in place of the offered 1, and "2" picks the second line of the grid,
    // 'Ручка'.
    terminal.Type(QStringLiteral("3\n2\n"));
    const TRunResult typed = Run({QStringLiteral("--database"), Database, script}, terminal.Device());
    EXPECT_EQ(typed.ExitCode, 0) << typed.Err.toStdString();
    // Prompts and lists go to standard error, so standard output holds just what the script
    // printed.
    EXPECT_EQ(typed.Out, QStringLiteral("взято 3\nРучка\n"));
    EXPECT_TRUE(typed.Err.contains(QStringLiteral("Сколько? [1]: "))) << typed.Err.toStdString();
    // Rows are numbered from 1 in the order of the query, which sorts by id.
    EXPECT_TRUE(typed.Err.contains(QStringLiteral("Товар\n1. Бумага\n2. Ручка\n"))) << typed.Err.toStdString();
}
