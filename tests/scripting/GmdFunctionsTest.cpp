// The functions and the variable of unit "GMD" and the unit "Shell": the generator, amounts in
// words, StringReplace, the catalogue, dates, the window functions with and without a window.
// The dialog functions have tests of their own (ScriptDialogsTest).

#include "ScriptTestSupport.h"

#include "scripting/ScriptWindow.h"
#include "startup/AppProfile.h"
#include "util/Shell.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

using namespace ScriptTest;

// Runs short PASCAL scripts and compares what they print with the expected text; Printed turns a
// single expression into such a script. Effects outside the script are watched through
// replacements: a shell opener or a main window installed by the test writes down what it is
// asked, and message boxes are recorded. Opener and window are installed globally and may refer to
// a test's locals, so TearDown takes both out before the base class cleans up. A test makes and
// opens its database before it runs a script.
class GmdFunctionsTest : public TScriptFixture {
protected:
    void TearDown() override
    {
        // TearDown runs even when a fatal assertion has ended the test early, so the next test
        // does not meet this one's window or opener.
        SetScriptWindow(nullptr);
        SetShellOpener(nullptr);
        TScriptFixture::TearDown();
    }

    // What a one-expression script prints.
    QString Printed(const QString& expression)
    {
        // Output grows from script to script, so what earlier ones printed is dropped first.
        Output.clear();
        // Joined with + and not with arg(), so a percent sign in the expression keeps its plain
        // meaning.
        RunText(QStringLiteral("begin PrintLn(") + expression + QStringLiteral("); end."));
        // Cuts the line end of PrintLn and nothing more, because a trailing space can be part of
        // the result, as in the euro amounts. A script that failed before printing gives an empty
        // string.
        return Output.chopped(Output.endsWith(u'\n') ? 1 : 0);
    }
};

TEST_F(GmdFunctionsTest, GenIdReservesFromTheCounter)
{
    MakeDatabase();
    Open();
    // The first call makes the counter; the reservations after it are what is measured.
    RunText(QStringLiteral(
        "var a, b, c: Integer;\nbegin\n  Gen_ID('probe');\n  a := Gen_ID('probe');\n  b := Gen_ID('PROBE', 5);\n  c := Gen_ID('probe');\n"
        "  PrintLn(b - a);\n  PrintLn(c - b);\nend."));
    // If a is 10, b is 11, and its reservation takes 11 to 16, one id and five extra, so c is 17.
    // The differences are then 1 and 6. The second call spells the name in capitals and still
    // draws on the same counter.
    EXPECT_EQ(Output, QStringLiteral("1\n6\n")) << Boxes();
}

TEST_F(GmdFunctionsTest, AmountsInWords)
{
    MakeDatabase();
    Open();
    // The cases cover the endings Russian picks by number: 21 takes the singular, 2 to 4 the
    // second form, 0 and 5 the third. Thousands are feminine ("Две тысячи"), while the unit counts
    // as masculine whatever word is passed ("Два штуки"). Without words for the hundredths their
    // two digits stand alone.
    struct TCase {
        QString Expression;
        QString Expected;
    } cases[] = {
        {QStringLiteral("SumToStrRUB(0)"), QStringLiteral("Ноль рублей 00 копеек")},
        {QStringLiteral("SumToStrRUB(21)"), QStringLiteral("Двадцать один рубль 00 копеек")},
        {QStringLiteral("SumToStrRUB(2000)"), QStringLiteral("Две тысячи рублей 00 копеек")},
        {QStringLiteral("SumToStrRUB(3000000)"), QStringLiteral("Тpи миллиона рублей 00 копеек")},
        {QStringLiteral("SumToStrRUB(1234.05)"), QStringLiteral("Одна тысяча двести тpидцать четыpе рубля 05 копеек")},
        {QStringLiteral("SumToStrRUB(0.01)"), QStringLiteral("Ноль рублей 01 копейка")},
        {QStringLiteral("SumToStrRUB(0.22)"), QStringLiteral("Ноль рублей 22 копейки")},
        {QStringLiteral("SumToStrUSD(1)"), QStringLiteral("Один доллар 00 центов")},
        {QStringLiteral("SumToStrUSD(2.21)"), QStringLiteral("Два доллара 21 цент")},
        {QStringLiteral("SumToStrUSD(5.03)"), QStringLiteral("Пять долларов 03 цента")},
        {QStringLiteral("SumToStrEUR(5)"), QStringLiteral("Пять евро 00 ")},
        {QStringLiteral("SumToStrEUR(105.5)"), QStringLiteral("Сто пять евро 50 ")},
        {QStringLiteral("SumToStr(1)"), QStringLiteral("Один 00")},
        {QStringLiteral("SumToStr(2, 'штука', 'штуки', 'штук')"), QStringLiteral("Два штуки 00")},
        {QStringLiteral("SumToStr(1.02, 'ед.', 'ед.', 'ед.', 'сотая', 'сотые', 'сотых')"), QStringLiteral("Один ед. 02 сотые")},
    };
    // The texts are compared character by character, down to a trailing space, so an expected word
    // is better copied than retyped.
    for (const TCase& c : cases)
        EXPECT_EQ(Printed(c.Expression), c.Expected) << c.Expression.toStdString() << Boxes();
}

TEST_F(GmdFunctionsTest, ShellRunStartsAProgramWithItsOwnArgumentsAndNoShell)
{
    // Used by its bare name and later by its full path, and its files show exactly which arguments
    // arrived.
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        GTEST_SKIP() << "no touch program";
    MakeDatabase();
    Open();
    QStringList opened;
    // Answers false, so a True from Run below can come only from a program started directly.
    SetShellOpener([&](const QString& file, const QString&, TShowMode) {
        opened << file;
        return false;
    });
    const QString folder = Dir.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Quotes group, and nothing a shell would act on ($(...), ;, *) is acted on.
    const QString parameters = QStringLiteral("\"%1/a b\" %1/c$(id) %1/d;e %1/*").arg(folder);
    // Four arguments go in, the first in quotes because of its space. Split or expanded by a
    // shell, they would create other files than the four expected.
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run('touch', %1), True)").arg(Quoted(parameters))), QStringLiteral("True"))
        << Boxes();
    const QStringList expected{QStringLiteral("*"), QStringLiteral("a b"), QStringLiteral("c$(id)"), QStringLiteral("d;e")};
    // Run answers once the program is started, not when it has finished, so the files are waited
    // for, up to a minute.
    QDeadlineTimer deadline(60000);
    // The whole list is compared, so a folder that has just some of the files yet keeps the loop
    // waiting.
    while (QDir(folder).entryList(QDir::Files, QDir::Name) != expected && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    // A program by its path; one that is not there is no program and goes to the desktop.
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run(%1, %2), True)").arg(Quoted(touch), Quoted(folder + QStringLiteral("/f")))),
              QStringLiteral("True"));
    // The False is the opener's own answer, passed back by Run.
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run('/no/such/program', '-x'), True)")), QStringLiteral("False"));
    // The path that does not exist is the one request the opener got; touch went past it both by
    // name and by full path.
    EXPECT_EQ(opened, QStringList{QStringLiteral("/no/such/program")});
}

TEST_F(GmdFunctionsTest, ShellRunOfADocumentWithoutAnOpenerSaysSo)
{
    // With an opener installed, Run would really try to show the file on the desktop.
    if (DocumentOpenerInstalled())
        GTEST_SKIP() << "this machine has a document opener";
    MakeDatabase();
    Open();
    // This test sets no shell opener, so the real way of opening documents is taken.
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run('/tmp/report.pdf'), True)")), QStringLiteral("False"));
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text,
              QStringLiteral("\"/tmp/report.pdf\" не открыт: не установлена программа открытия документов (xdg-open)"));
}

TEST_F(GmdFunctionsTest, AmountsOutsideTheirRangeAndNegativeReservationsAreScriptErrors)
{
    MakeDatabase();
    Open();
    // Each row pairs a statement with the text its error box must contain. Amounts fail below zero
    // and at 1e12, which the message writes out in full digits, and a reservation fails when
    // negative.
    const struct {
        const char* Statement;
        const char* Message;
    } cases[] = {
        {"PrintLn(SumToStrRUB(-1))", "Сумму -1 нельзя записать прописью"},
        {"PrintLn(SumToStrUSD(1e12))", "Сумму 1000000000000 нельзя записать прописью"},
        {"PrintLn(Gen_ID('goods', -3))", "Резерв идентификаторов не может быть отрицательным: -3"},
    };
    for (const auto& c : cases) {
        // Names the statement in a failure message, since the checks are the same on each turn.
        SCOPED_TRACE(c.Statement);
        Dialogs->Clear();
        Output.clear();
        RunText(QStringLiteral("begin ") + QString::fromUtf8(c.Statement) + QStringLiteral("; end."));
        // The argument fails before PrintLn is reached, so nothing may be printed.
        EXPECT_TRUE(Output.isEmpty()) << Output.toStdString();
        // ASSERT guards the access to the first record below.
        ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
        EXPECT_TRUE(Dialogs->Records()[0].text.contains(QString::fromUtf8(c.Message))) << Boxes();
    }
}

TEST_F(GmdFunctionsTest, StringReplaceIgnoresCaseAndReplacesEveryOccurrence)
{
    MakeDatabase();
    Open();
    EXPECT_EQ(Printed(QStringLiteral("StringReplace('ab AB aB xy', 'ab', '-')")), QStringLiteral("- - - xy"));
    // An empty search text matches nothing and leaves the string as it is.
    EXPECT_EQ(Printed(QStringLiteral("StringReplace('abc', '', '-')")), QStringLiteral("abc"));
    // Case is ignored for Cyrillic letters too, not just for ASCII.
    EXPECT_EQ(Printed(QStringLiteral("StringReplace('Счёт СЧЁТ', 'счёт', 'акт')")), QStringLiteral("акт акт"));
}

TEST_F(GmdFunctionsTest, CatalogueFunctionsIgnoreCaseAndSeeNewTablesAfterTheRefresh)
{
    MakeDatabase();
    Open();
    RunText(QStringLiteral("var c: TSQLCommand;\nbegin\n"
                           "  PrintLn(BoolToStr(TableExists('Goods'), True) + BoolToStr(ColumnExists('GOODS', 'Qty'), True));\n"
                           "  PrintLn(BoolToStr(ColumnExists('goods', 'colour'), True));\n"
                           "  c := TSQLCommand.Create;\n  c.SetSQL('create table extra (id integer)');\n  c.Execute;\n"
                           "  PrintLn(BoolToStr(TableExists('extra'), True));\n"
                           "  internal_RefreshMetaData;\n"
                           "  PrintLn(BoolToStr(TableExists('EXTRA'), True));\nend."));
    // The third answer is False although the table has just been created: the catalogue is
    // remembered and does not notice the command. After internal_RefreshMetaData the same table is
    // found, in capitals as well.
    EXPECT_EQ(Output, QStringLiteral("TrueTrue\nFalse\nFalse\nTrue\n")) << Boxes();
}

TEST_F(GmdFunctionsTest, SessionAndProfileValues)
{
    MakeDatabase();
    Open();
    EXPECT_EQ(Printed(QStringLiteral("UserID")), QStringLiteral("7"));
    EXPECT_EQ(Printed(QStringLiteral("AppID")), AppName());
    const QString guid = Printed(QStringLiteral("GenerateNewGUID"));
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_EQ(guid, guid.toUpper());
    EXPECT_TRUE(guid.startsWith(u'{') && guid.endsWith(u'}'));
    // One number checks both constants: 1 for mrOk plus 10 times 2 for mrCancel is 21.
    EXPECT_EQ(Printed(QStringLiteral("mrOk + mrCancel * 10")), QStringLiteral("21"));
    EXPECT_EQ(Printed(QStringLiteral("Ord(ditDateTime)")), QStringLiteral("3"));
}

TEST_F(GmdFunctionsTest, DatePartsOfADateTime)
{
    MakeDatabase();
    Open();
    // 45000.75 is 1 March 2023, 18:00.
    EXPECT_EQ(Printed(QStringLiteral("FloatToStr(DateOf(45000.75))")), QStringLiteral("45000"));
    // FloatToStr writes the decimal separator of the format settings, so the expected text is
    // adapted to it.
    EXPECT_EQ(Printed(QStringLiteral("FloatToStr(TimeOf(45000.75))")),
              QStringLiteral("0.75").replace(u'.', FormatSettings().DecimalSeparator));
    // Three quarters of a day are 0.75 * 24 = 18 hours.
    EXPECT_EQ(Printed(QStringLiteral("HourOf(45000.75)")), QStringLiteral("18"));
    // This is a fraction of a second before midnight, and the hour must not be rounded up to 24.
    EXPECT_EQ(Printed(QStringLiteral("HourOf(45000.999999)")), QStringLiteral("23"));
}

TEST_F(GmdFunctionsTest, WindowFunctionsWithoutAWindow)
{
    MakeDatabase();
    Open();
    // The brackets show that the text is empty, where a bare empty line could not be told from a
    // script that failed.
    EXPECT_EQ(Printed(QStringLiteral("'[' + CurrentBizObject + ']'")), QStringLiteral("[]"));
    Output.clear();
    // Without a window the status text is dropped quietly, and the script goes on to its next
    // statement.
    RunText(QStringLiteral("begin StatusText := 'nobody sees this'; PrintLn('on'); end."));
    EXPECT_EQ(Output, QStringLiteral("on\n")) << Boxes();
    // These two cannot do their work without a window, so unlike the status text they end in an
    // error box.
    for (const QString& call : {QStringLiteral("ShowObject('goods')"), QStringLiteral("SelectFolder")}) {
        Dialogs->Clear();
        RunText(QStringLiteral("begin ") + call + QStringLiteral("; end."));
        ASSERT_EQ(Dialogs->Records().size(), 1) << call.toStdString();
        EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("needs the main window"))) << Boxes();
    }
}

TEST_F(GmdFunctionsTest, WindowFunctionsThroughTheServicesOfTheMainWindow)
{
    MakeDatabase();
    Open();
    // A window whose active tab is GOODS, that writes down what it is asked and chooses a folder
    // inside any path it is given.
    class TWrittenDownWindow : public TScriptWindow {
    public:
        QStringList Calls;
        QString CurrentBizObject() const override { return QStringLiteral("GOODS"); }
        void ShowObject(const QString& name, const QString& caption) override { Calls << name + u'/' + caption; }
        void SetStatusText(const QString& text) override { Calls << QStringLiteral("status ") + text; }
        // An empty path plays the user who cancels, and another path yields a folder inside it, so
        // both outcomes can be driven from the script.
        std::optional<QString> SelectFolder(const QString& title, const QString& path) override
        {
            Calls << title + u'@' + path;
            if (path.isEmpty())
                return std::nullopt;
            return path + QStringLiteral("/chosen");
        }
    } window;
    QStringList& calls = window.Calls;
    // The window is a local object and is handed over by address, so it is taken out again at the
    // end of this test.
    SetScriptWindow(&window);
    RunText(QStringLiteral(
        "begin\n  PrintLn(CurrentBizObject);\n  ShowObject('goods');\n  ShowObject('goods', ' (мои)');\n"
        "  StatusText := 'готово';\n  PrintLn('[' + SelectFolder + ']');\n  PrintLn(SelectFolder('Куда', '/tmp'));\nend."));
    // SelectFolder without arguments passes an empty path, so the window chooses nothing and the
    // script gets an empty string.
    EXPECT_EQ(Output, QStringLiteral("GOODS\n[]\n/tmp/chosen\n")) << Boxes();
    // The entries show the defaults for arguments left out: an empty caption for ShowObject, and
    // the Russian title with an empty path for SelectFolder.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("goods/"), QStringLiteral("goods/ (мои)"), QStringLiteral("status готово"),
                                  QStringLiteral("Выберите папку@"), QStringLiteral("Куда@/tmp")}));
    SetScriptWindow(nullptr);
}

TEST_F(GmdFunctionsTest, ShellRunAnswersWhetherTheDesktopStartedIt)
{
    MakeDatabase();
    Open();
    QStringList opened;
    // Refuses a single name, so the opener's answer can be followed through to the result of Run.
    SetShellOpener([&](const QString& file, const QString& parameters, TShowMode) {
        opened << file + u'|' + parameters;
        return file != QLatin1StringView("missing");
    });
    // An empty name is answered with False before the opener is asked, which is why it does not
    // appear in the list checked below.
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run(''), True)")), QStringLiteral("False"));
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run('report.pdf'), True)")), QStringLiteral("True"));
    EXPECT_EQ(Printed(QStringLiteral("BoolToStr(Run('missing', '-x'), True)")), QStringLiteral("False"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("report.pdf|"), QStringLiteral("missing|-x")}));
}

TEST_F(GmdFunctionsTest, StatusTextCanOnlyBeWritten)
{
    MakeDatabase();
    Open();
    // Reading the variable already fails when the script is compiled, so none of it runs.
    RunText(QStringLiteral("begin PrintLn(StatusText); end."));
    // The failure shows two boxes, and the first carries the compiler's message.
    ASSERT_EQ(Dialogs->Records().size(), 2) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.startsWith(QStringLiteral("Ошибка компиляции скрипта:"))) << Boxes();
    EXPECT_TRUE(Output.isEmpty());
}

// The functions both languages have answer alike in each: the same call in PASCAL and through
// GMD in JavaScript gives the same text; a JavaScript call that leaves an optional argument out
// gets its default, as PASCAL does.
TEST_F(GmdFunctionsTest, FunctionsOfBothLanguagesAnswerAlikeInEach)
{
    MakeDatabase();
    Open();
    const struct {
        const char* Call;  // without the GMD. of JavaScript
        // The languages write a boolean differently, so such results are turned into 'True' or
        // 'False' on both sides before they are compared.
        bool Boolean;
    } calls[] = {
        {"StringReplace('ab AB aB xy', 'ab', '-')", false},
        {"SumToStrRUB(1234.5)", false},
        {"SumToStrUSD(21)", false},
        {"SumToStrEUR(5)", false},
        {"UserID()", false},
        {"AppID()", false},
        {"TableExists('Goods')", true},
        {"ColumnExists('GOODS', 'Qty')", true},
        {"ColumnExists('goods', 'colour')", true},
    };
    // The JavaScript calls are gathered into one script that logs each result as a row, while the
    // PASCAL ones run one by one through Printed. Both keep the order of the table, so the lists
    // can be compared whole.
    QString javaScript;
    QStringList pascal;
    for (const auto& c : calls) {
        const QString call = QString::fromUtf8(c.Call);
        const QString js = QStringLiteral("GMD.") + call;
        // String() turns numbers such as the user id into text, so they are logged as PASCAL
        // prints them.
        javaScript += QStringLiteral("GMD.ExecSQL('insert into script_log (what) values (:w)', String(%1));\n")
                          .arg(c.Boolean ? QStringLiteral("(%1 ? 'True' : 'False')").arg(js) : js);
        pascal << Printed(c.Boolean ? QStringLiteral("BoolToStr(%1, True)").arg(call) : call);
    }
    // The first reservation makes the counter; the next reserve one and, with 5 extra, six ids.
    javaScript +=
        QStringLiteral("GMD.Gen_ID('js'); var a = GMD.Gen_ID('js'); var b = GMD.Gen_ID('JS', 5); var c = GMD.Gen_ID('js');\n"
                       "GMD.ExecSQL('insert into script_log (what) values (:w)', (b - a) + ' ' + (c - b));\n");
    // The language is named explicitly; without it RunText takes the text as PASCAL.
    RunText(javaScript, QStringLiteral("JScript"));
    // An error would end the script midway and leave the log short, and the box tells why.
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();
    // The last row holds both differences between the reservations, 1 and then 6 for one id with
    // five extra, the same as in PASCAL.
    EXPECT_EQ(Log(), pascal + QStringList{QStringLiteral("1 6")});
}
