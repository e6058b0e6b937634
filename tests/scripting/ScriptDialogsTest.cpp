// The script dialogs as scripts reach them, without windows: the rows of the multi-field
// dialog (editor by value type, comma text, index rules), InputBoxEx with its value types, the
// selections' checks, the tree of records, and the two implementations without windows: the
// one without a user interface and the console of the headless runner.

#include "ScriptTestSupport.h"

#include "exchange/ExchangeModule.h"
#include "exchange/Progress.h"
#include "scripting/ConsoleDialogs.h"
#include "scripting/RecordTree.h"
#include "scripting/ScriptDialogs.h"

#include <deque>

using namespace ScriptTest;

namespace {

// Checks the dialogs that scripts can open, from the plain functions that build rows, split lists
// and arrange records up to whole PASCAL scripts answered by a simulated console. Script tests
// open a database, install a console with queued answers where one is needed, run a script and
// compare its output, the console text and the recorded boxes. Without an installed console, or
// with one that is not interactive, a question ends in an error box. The order of the queued lines
// matters, since the dialogs take them one by one as they ask.
TEST(DialogRowTest, EditorFollowsTheValueTypeUnlessAnEditorIsNamed)
{
    // With no Editor given, the type of Value picks the editor. The type name depends on the
    // editor as well: the same date is "DateTime" with its own editor and "Date" once another
    // editor has been named.
    struct TCase {
        const char* Name;
        TVariant Value;
        QString Editor;
        TDialogRowEditor Expected;
        QString TypeName;
    } cases[] = {
        {"integer", TVariant(5), {}, TDialogRowEditor::Integer, QStringLiteral("Integer")},
        {"64-bit integer", TVariant(qint64(5)), {}, TDialogRowEditor::Integer, QStringLiteral("Int64")},
        {"small integer",
         TVariant::FromInteger(5, TVarType::Smallint),
         {},
         TDialogRowEditor::Integer,
         QStringLiteral("Smallint")},
        {"byte", TVariant::FromInteger(5, TVarType::Byte), {}, TDialogRowEditor::Integer, QStringLiteral("Byte")},
        {"double", TVariant(5.5), {}, TDialogRowEditor::Float, QStringLiteral("Double")},
        {"single", TVariant::FromSingle(5.5f), {}, TDialogRowEditor::Float, QStringLiteral("Single")},
        {"currency", TVariant::FromCurrency(5.5), {}, TDialogRowEditor::Float, QStringLiteral("Currency")},
        {"date", TVariant::FromDateTime(45000.0), {}, TDialogRowEditor::Date, QStringLiteral("DateTime")},
        {"boolean", TVariant(true), {}, TDialogRowEditor::CheckBox, QStringLiteral("Boolean")},
        {"text", TVariant(QStringLiteral("abc")), {}, TDialogRowEditor::Text, QStringLiteral("UnicodeString")},
        {"null", TVariant::Null(), {}, TDialogRowEditor::Text, QStringLiteral("Null")},
        {"empty", TVariant(), {}, TDialogRowEditor::Text, QStringLiteral("Empty")},
        {"combobox in any case", TVariant(5), QStringLiteral("ComboBox"), TDialogRowEditor::ComboBox, QStringLiteral("Integer")},
        // Any other editor text is no editor at all: the default text editor, not the template.
        {"spin named", TVariant(5), QStringLiteral("spin"), TDialogRowEditor::Text, QStringLiteral("Integer")},
        {"date with a named editor", TVariant::FromDateTime(45000.0), QStringLiteral("calendar"), TDialogRowEditor::Text,
         QStringLiteral("Date")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The list "a,b" is passed for every case, although only a combo box has a use for it; the
        // last check of the loop shows that the other editors drop it.
        const TDialogRow row = MakeDialogRow(QStringLiteral("Поле"), c.Value, c.Editor, QStringLiteral("a,b"));
        EXPECT_EQ(row.Editor, c.Expected);
        EXPECT_EQ(row.TypeName, c.TypeName);
        // The row remembers the type of the value even when a named editor replaces the one that
        // would suit it.
        EXPECT_EQ(row.ValueType, c.Value.Type());
        EXPECT_EQ(row.Items.isEmpty(), c.Expected != TDialogRowEditor::ComboBox);
    }
}

TEST(DialogRowTest, CommaTextSplitsAtCommasAndBlanksOutsideQuotes)
{
    // Blanks around a comma belong to it, so "a , b" gives two items, but two commas in a row
    // enclose an empty one. A final comma adds an empty item, while final blanks add nothing.
    // Inside quotes a doubled quote stands for one quote. A closing quote ends the item even with
    // no separator after it, and a quote that is never closed runs to the end of the text.
    struct TCase {
        QString Text;
        QStringList Items;
    } cases[] = {
        {QStringLiteral("Red,Green,\"Dark blue\""),
         {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Dark blue")}},
        {QStringLiteral("Red,Green,Dark blue"),
         {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Dark"), QStringLiteral("blue")}},
        {QStringLiteral("  one   two\tthree "), {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        {QStringLiteral("\"a, b\",\"say \"\"hi\"\"\""), {QStringLiteral("a, b"), QStringLiteral("say \"hi\"")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("a , b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\"x y\"z"), {QStringLiteral("x y"), QStringLiteral("z")}},
        {QStringLiteral("\"open quote"), {QStringLiteral("open quote")}},
        {QStringLiteral("Красный,Синий"), {QStringLiteral("Красный"), QStringLiteral("Синий")}},
        {QString(), {}},
        {QStringLiteral("   "), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(CommaTextItems(c.Text), c.Items);
    }
}

TEST(DialogRowTest, MemoTextIsItsLinesEachEndedByCrLf)
{
    // Line feeds and CR LF pairs both count as line ends, and a last line without one is given
    // one. A break already at the end is not doubled: "a\r\nb\r\n" comes back unchanged. "a\n\n"
    // is two lines, the second empty, and an empty text has no lines at all, so it stays empty.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc\r\n")},
        {QStringLiteral("a\nb"), QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("a\n\n"), QStringLiteral("a\r\n\r\n")},
        {QStringLiteral("\n"), QStringLiteral("\r\n")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MemoLinesText(text), expected) << text.toStdString();
}

TEST(RecordTreeTest, TopNodesAreTheRecordsUnderTheRootValue)
{
    // id, parent: 1 and 2 under -1; 3 and 4 under 1; 5 under 4; 6 under a missing 99; 7 with no parent.
    QTemporaryDir dir;
    // Declared after the temporary directory, the connection is destroyed before it, so the
    // database file is closed by the time the directory is removed.
    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("tree.sqlite")));
    connection.Open();
    connection.Execute(QStringLiteral("create table nodes (id integer, parent integer, name text(20))"));
    connection.Execute(
        QStringLiteral("insert into nodes values (1, -1, 'a'), (2, -1, 'b'), (3, 1, 'c'), (4, 1, 'd'), (5, 4, 'e'), "
                       "(6, 99, 'f'), (7, null, 'g')"));
    TDataSet nodes(&connection);
    // Sorting by id makes record numbers equal to ids here, which is why the expected lists below
    // can be read as either.
    nodes.SetCommandText(QStringLiteral("select * from nodes order by id"));
    nodes.Open();

    // A null root value asks for the whole table. Records 1 and 2 are at the top as well, because
    // no record has the id -1 that they name as parent.
    const TRecordTree all(nodes, QStringLiteral("id"), QStringLiteral("parent"), TVariant::Null());
    // Shown at once: what names no parent is at the top too, so nothing is out of reach.
    EXPECT_EQ(all.TopRecords(), (QVector<int>{1, 2, 6, 7}));
    EXPECT_FALSE(all.LoadsOnExpand());
    EXPECT_EQ(all.Children(1), (QVector<int>{3, 4}));
    EXPECT_EQ(all.Children(4), (QVector<int>{5}));
    EXPECT_TRUE(all.HasChildren(1));
    EXPECT_FALSE(all.HasChildren(3));
    // The keys were read as integers and the lookup passes 4.0, so a comparison by type would miss
    // the record.
    EXPECT_EQ(all.RecordOfKey(TVariant(4.0)), 4) << "keys compare by value across number kinds";

    // With a root value only the records directly under it are at the top: 3 and 4 here, and
    // neither record 1 itself nor the stray 6 and 7. Deeper records such as 5 are still found
    // through Children.
    const TRecordTree underOne(nodes, QStringLiteral("id"), QStringLiteral("parent"), TVariant(1));
    EXPECT_EQ(underOne.TopRecords(), (QVector<int>{3, 4}));
    EXPECT_TRUE(underOne.LoadsOnExpand());
    EXPECT_EQ(underOne.Children(4), (QVector<int>{5}));
    EXPECT_EQ(nodes.RecNo(), 1) << "reading the records leaves the cursor";
}

// A console whose answers the test queues; everything written is kept.
struct TScriptedConsole {
    // Answers in the order in which they will be asked for; each read removes one, so what is left
    // over shows how much was consumed.
    std::deque<QString> Lines;
    QString Written;
    // Both callbacks hold a pointer to this object, so it must outlive the console made here and
    // must not be moved while that console is in use.
    TConsole Console(bool interactive = true)
    {
        TConsole console;
        console.Interactive = interactive;
        // An empty queue means the end of the input, which the dialogs treat as cancel. That
        // differs from a queued empty line, which confirms the present value in a field and
        // cancels a selection.
        console.ReadLine = [this]() -> std::optional<QString> {
            if (Lines.empty())
                return std::nullopt;
            QString line = Lines.front();
            Lines.pop_front();
            return line;
        };
        console.Write = [this](const QString& text) { Written += text; };
        return console;
    }
};

// Adds a queued console to the script fixture. Tests that never call UseConsole run with no
// console installed, which is the case without a user interface.
class ScriptDialogsTest : public TScriptFixture {
protected:
    void TearDown() override
    {
        // The console dialogs were installed through a bare pointer to an object this fixture
        // owns, so the pointer has to be withdrawn before the members are destroyed.
        SetScriptDialogs(nullptr);
        TScriptFixture::TearDown();
    }

    // Can be called several times in one test. The queue is replaced each time, but Written keeps
    // growing, so a search in it also sees what earlier consoles of the same test wrote.
    void UseConsole(std::initializer_list<QString> lines, bool interactive = true)
    {
        Terminal.Lines.assign(lines.begin(), lines.end());
        Console = std::make_unique<TConsoleDialogs>(Terminal.Console(interactive));
        SetScriptDialogs(Console.get());
    }

    // The one box a failing script shows.
    QString OnlyBox()
    {
        // This has to be EXPECT, since ASSERT cannot be used in a function that returns a value.
        // The line below therefore guards against an empty list itself.
        EXPECT_EQ(Dialogs->Records().size(), 1) << Boxes();
        return Dialogs->Records().isEmpty() ? QString() : Dialogs->Records()[0].text;
    }

    // Two records stand at the top under -1: 1 with the children 2 and 3, and 4 with none. The
    // selection tests need both a record with children and leaves.
    void MakeTreeDatabase()
    {
        MakeDatabase(
            {}, {QStringLiteral("create table groups (id integer, parent_id integer, name text(20))"),
                 QStringLiteral("insert into groups values (1, -1, 'Бумага'), (2, 1, 'A4'), (3, 1, 'A3'), (4, -1, 'Ручки')")});
    }

    // Declared before Console and so destroyed after it: the callbacks held by the console dialogs
    // point into this object.
    TScriptedConsole Terminal;
    std::unique_ptr<TConsoleDialogs> Console;
};

TEST_F(ScriptDialogsTest, WithoutAUserInterfaceQuestionsFailAndProgressAndWaitDrawNothing)
{
    MakeTreeDatabase();
    Open();
    // A value type outside the enumeration returns at once, with no dialog.
    RunText(QStringLiteral(
        "var v: Variant;\nbegin\n  v := 'keep';\n  PrintLn(BoolToStr(InputBoxEx('?', v, ditType(7)), True) + ' ' + v);\nend."));
    // The result is False and the variable keeps its value. No "needs an answer" error arises,
    // because the type is checked before any dialog is asked for.
    EXPECT_EQ(Output, QStringLiteral("False keep\n")) << Boxes();

    // Each script is paired with the name its error must give. The value type of InputBoxEx makes
    // no difference, so it appears both with and without one.
    const std::pair<QString, QString> asking[] = {
        {QStringLiteral("var v: Variant; begin InputBoxEx('?', v); end."), QStringLiteral("\"InputBoxEx\"")},
        {QStringLiteral("var v: Variant; begin v := 1; InputBoxEx('?', v, ditInt); end."), QStringLiteral("\"InputBoxEx\"")},
        {QStringLiteral("var q: TSQL; begin q := TSQL.Create; q.SetSQL('select * from groups'); q.Open; GridSelect(q); end."),
         QStringLiteral("\"GridSelect\"")},
        {QStringLiteral(
             "var q: TSQL; begin q := TSQL.Create; q.SetSQL('select * from groups'); q.Open; TreeSelect(q, 'parent_id'); end."),
         QStringLiteral("\"TreeSelect\"")},
        {QStringLiteral("var d: TexDialogBox; begin d := TexDialogBox.Create; d.AddItem('a', 1); d.ShowModal; end."),
         QStringLiteral("\"TexDialogBox.ShowModal\"")},
    };
    for (const auto& [text, name] : asking) {
        SCOPED_TRACE(text.toStdString());
        Dialogs->Clear();
        RunText(text);
        // The failing script shows a single box, whose text must name the very dialog the script
        // tried to open.
        const QString box = OnlyBox();
        EXPECT_TRUE(box.contains(name + QStringLiteral(" needs an answer from the user, and this run has no user interface")))
            << box.toStdString();
    }

    // The loop above left both boxes and printed text behind; they are cleared so that the checks
    // below see this script alone.
    Dialogs->Clear();
    Output.clear();
    // The first ShowProgress gives position and maximum, the later calls only a position. None of
    // these calls waits for an answer, so the script runs to its end even without a user
    // interface.
    RunText(
        QStringLiteral("var i: Integer;\nbegin\n  ShowWait;\n  ShowProgress(0, 1000);\n  for i := 1 to 1000 do ShowProgress(i);\n"
                       "  ShowWait('ещё');\n  HideWait;\n  HideProgress;\n  PrintLn('done');\nend."));
    EXPECT_EQ(Output, QStringLiteral("done\n")) << Boxes();
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();
    // Hiding the progress resets the maximum to 0 but keeps the last position, so 1000 can still
    // be read after the script has ended.
    EXPECT_EQ(SessionProgress().LastPosition(), 1000) << "the session's progress holder took the positions";
    EXPECT_EQ(SessionProgress().Maximum(), 0);
}

TEST_F(ScriptDialogsTest, SelectionsRefuseAMissingDataSetKeyOrParent)
{
    MakeTreeDatabase();
    Open();
    // The first two scripts pass a query variable that was never created. The third query lacks
    // the id column that the tree needs as its key. The last one names an unknown parent field,
    // which the message repeats in upper case: 'Owner' becomes "OWNER".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("var q: TSQL; begin GridSelect(q); end."), QStringLiteral("Данные не установлены!")},
        {QStringLiteral("var q: TSQL; begin TreeSelect(q, 'parent_id'); end."), QStringLiteral("Данные не установлены!")},
        {QStringLiteral("var q: TSQL; begin q := TSQL.Create; q.SetSQL('select parent_id, name from groups'); q.Open; "
                        "TreeSelect(q, 'parent_id'); end."),
         QStringLiteral("Field ID not found")},
        {QStringLiteral(
             "var q: TSQL; begin q := TSQL.Create; q.SetSQL('select * from groups'); q.Open; TreeSelect(q, 'Owner'); end."),
         QStringLiteral("ParentField \"OWNER\" not found")},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        Dialogs->Clear();
        RunText(text);
        // These messages come from checks made before any dialog is needed; otherwise the box
        // would complain about the lack of a user interface, as no console is installed here.
        EXPECT_TRUE(OnlyBox().contains(message)) << Boxes();
    }
}

TEST_F(ScriptDialogsTest, MultiFieldDialogIndexRules)
{
    MakeDatabase();
    Open();
    UseConsole({});
    // An index past the last row is harmless: reading gives an empty value and writing does
    // nothing, so SetValue(7, ...) leaves no trace in the output. The property Values and the pair
    // GetValue and SetValue reach the same rows, and so do the property and method forms of the
    // sizes.
    RunText(QStringLiteral("var d: TexDialogBox;\n"
                           "begin\n"
                           "  d := TexDialogBox.Create;\n"
                           "  d.FocusRow(3);\n"  // no rows: nothing
                           "  d.AddItem('a', 1); d.AddItem('b', 'x'); d.AddItem('c', True);\n"
                           "  PrintLn(VarToStr(d.GetValue(1)));\n"
                           "  if VarIsEmpty(d.GetValue(3)) then PrintLn('empty beyond the rows');\n"
                           "  d.SetValue(7, 'nothing');\n"
                           "  d.Values[1] := 'y';\n"
                           "  PrintLn(VarToStr(d.Values[1]));\n"
                           "  d.SetValue(0, 42, True);\n"
                           "  PrintLn(VarToStr(d.GetValue(0)));\n"
                           "  d.Width := 500; d.SetHeight(321);\n"
                           "  PrintLn(IntToStr(d.Width) + 'x' + IntToStr(d.GetHeight));\n"
                           "end."));
    EXPECT_EQ(Output, QStringLiteral("x\nempty beyond the rows\ny\n42\n500x321\n")) << Boxes();
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();

    // Negative indexes are errors in every form, unlike indexes past the end.
    for (const QString& call : {QStringLiteral("d.GetValue(-1)"), QStringLiteral("d.SetValue(-1, 0)"),
                                QStringLiteral("d.SetValue(-1, 0, True)"), QStringLiteral("d.Values[-2] := 0")}) {
        SCOPED_TRACE(call.toStdString());
        Dialogs->Clear();
        // GetValue returns a value, so its call is turned into an assignment to v; the other calls
        // already stand as statements.
        RunText(QStringLiteral("var d: TexDialogBox; v: Variant;\nbegin\n  d := TexDialogBox.Create;\n  d.AddItem('a', 1);\n  ")
                + (call.startsWith(QStringLiteral("d.GetValue")) ? QStringLiteral("v := ") : QString()) + call
                + QStringLiteral(";\nend."));
        EXPECT_TRUE(OnlyBox().contains(QStringLiteral("Index error"))) << Boxes();
    }
}

TEST_F(ScriptDialogsTest, FocusRowIsClampedToTheRows)
{
    // Rows and focus are kept by the base class in memory, so the rules can be checked without a
    // script or a window. ShowModal is not called in this test.
    struct TRows : TMemoryMultiFieldDialog {
        int ShowModal() override { return 2; }
    } dialog;
    dialog.FocusRow(2);
    EXPECT_EQ(dialog.FocusedRow(), -1) << "without rows nothing is focused";
    for (int i = 0; i < 3; ++i)
        dialog.AddRow(QStringLiteral("r%1").arg(i), TVariant(i));
    // With three rows the valid indexes are 0 to 2: -5 is raised to 0, while 3 and 1000 are
    // lowered to 2. A negative index is no error here, unlike in GetValue and SetValue.
    const std::pair<int, int> cases[] = {{-5, 0}, {1, 1}, {2, 2}, {3, 2}, {1000, 2}};
    for (const auto& [index, focused] : cases) {
        dialog.FocusRow(index);
        EXPECT_EQ(dialog.FocusedRow(), focused) << index;
    }
    // Only the row that holds the focus can give it up. Row 2 has it from the last case above, so
    // the call for row 1 changes nothing.
    dialog.UnfocusRow(1);
    EXPECT_EQ(dialog.FocusedRow(), 2) << "another row keeps the focus";
    dialog.UnfocusRow(2);
    EXPECT_EQ(dialog.FocusedRow(), -1);
}

TEST_F(ScriptDialogsTest, InputBoxExGivesTheValueInItsTypeAndLeavesItOnCancel)
{
    MakeDatabase();
    Open();
    // Start and Type are pasted into the script as PASCAL source. Printed holds the result, the
    // value and the type code of the variable after the call, separated by bars. The typed
    // 8388609,5 lies halfway between two single-precision numbers and goes to the even one,
    // 8388610.
    struct TCase {
        const char* Name;
        QString Start;
        QString Type;
        QString Answer;  // a null text: the input ends (cancel)
        QString Printed;
    } cases[] = {
        {"text as lines ended by CR LF", QStringLiteral("'abc'"), QStringLiteral("ditStr"), QStringLiteral("новое"),
         QStringLiteral("True|новое#13#10|258")},
        {"text confirmed unchanged", QStringLiteral("'abc'"), QStringLiteral("ditStr"), QStringLiteral(""),
         QStringLiteral("True|abc#13#10|258")},
        {"integer", QStringLiteral("5"), QStringLiteral("ditInt"), QStringLiteral("17"), QStringLiteral("True|17|20")},
        // More than seven significant digits: single precision rounds 16777217 to 16777216, and
        // a fraction above eight million is lost.
        {"float through single precision", QStringLiteral("16777217.0"), QStringLiteral("ditFloat"), QStringLiteral(""),
         QStringLiteral("True|16777216|5")},
        {"fraction lost above eight million", QStringLiteral("1.5"), QStringLiteral("ditFloat"), QStringLiteral("8388609,5"),
         QStringLiteral("True|8388610|5")},
        {"date without its time", QStringLiteral("EncodeDate(2024, 3, 5) + 0.75"), QStringLiteral("ditDateTime"),
         QStringLiteral(""), QStringLiteral("True|05.03.2024|7")},
        {"date typed", QStringLiteral("Now"), QStringLiteral("ditDateTime"), QStringLiteral("01.02.2023"),
         QStringLiteral("True|01.02.2023|7")},
        {"cancel keeps the value", QStringLiteral("'keep'"), QStringLiteral("ditStr"), QString(),
         QStringLiteral("False|keep|258")},
        {"cancel keeps a number", QStringLiteral("5"), QStringLiteral("ditInt"), QString(), QStringLiteral("False|5|")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The null answer and the empty one mean opposite things, cancel and confirm, so the test
        // must be isNull(); isEmpty() would be true for both.
        if (c.Answer.isNull())
            UseConsole({});
        else
            UseConsole({c.Answer});
        Output.clear();
        Dialogs->Clear();
        // The script spells CR LF out as visible characters. This keeps the output on one line and
        // stops the trimming below from removing a line break that belongs to the value.
        RunText(QStringLiteral("var v: Variant; ok: Boolean;\nbegin\n  v := %1;\n  ok := InputBoxEx('Значение', v, %2);\n"
                               "  PrintLn(BoolToStr(ok, True) + '|' + StringReplace(VarToStr(v), #13#10, '#13#10') + '|' + "
                               "IntToStr(VarType(v)));\nend.")
                    .arg(c.Start, c.Type));
        QString printed = Output.trimmed();
        // An expected text that ends in a bar leaves the type code open: "False|5|" is compared
        // with the first two parts of the output plus a bar.
        if (QString(c.Printed).endsWith(u'|'))
            printed = printed.section(u'|', 0, 1) + u'|';
        EXPECT_EQ(printed, c.Printed) << Boxes();
    }
}

TEST_F(ScriptDialogsTest, ConsoleAsksTheRowsAndRefusesAnswersOfAnotherKind)
{
    MakeDatabase();
    Open();
    // Row by row; "12x" is no number and is asked again; an empty line keeps the value.
    UseConsole({QStringLiteral("Иванов"), QStringLiteral("12x"), QStringLiteral("12"), QStringLiteral(""), QStringLiteral("нет"),
                QStringLiteral("Синий")});
    // Six queued lines serve five rows, because the discount uses two, "12x" and "12". The empty
    // line keeps the date, and "нет" turns the check box off. The values are read after ShowModal
    // from the same object, through its default property.
    RunText(QStringLiteral(
        "var d: TexDialogBox;\n"
        "begin\n"
        "  d := TexDialogBox.Create;\n"
        "  d.InfoText := 'Новый клиент';\n"
        "  d.AddItem('Имя', '');\n"
        "  d.AddItem('Скидка', 5);\n"
        "  d.AddItem('Дата', EncodeDate(2024, 1, 2));\n"
        "  d.AddItem('Активен', True);\n"
        "  d.AddItem('Цвет', 'Красный', 'combobox', 'Красный,Синий');\n"
        "  if d.ShowModal = mrOk then\n"
        "    PrintLn(d[0] + '|' + VarToStr(d[1]) + '|' + IntToStr(VarType(d[1])) + '|' + DateToStr(d[2]) + '|' + BoolToStr(d[3], True) + '|' + d[4]);\n"
        "end."));
    EXPECT_EQ(Output, QStringLiteral("Иванов|12|20|02.01.2024|False|Синий\n")) << Boxes();
    // The information text is written once before the first question. The name row has an empty
    // value, so its prompt shows no default in brackets, unlike the rows below.
    EXPECT_TRUE(Terminal.Written.startsWith(QStringLiteral("Новый клиент\nИмя: "))) << Terminal.Written.toStdString();
    // The refusal follows the prompt directly, as the queue does not echo what was typed.
    EXPECT_TRUE(Terminal.Written.contains(QStringLiteral("Скидка [5]: Неверное значение"))) << Terminal.Written.toStdString();
    // A combo box lists its choices in parentheses before the present value in brackets.
    EXPECT_TRUE(Terminal.Written.contains(QStringLiteral("Цвет (Красный | Синий) [Красный]: ")))
        << Terminal.Written.toStdString();

    // The end of the input cancels; the rows answered before keep their new values.
    UseConsole({QStringLiteral("7")});
    Output.clear();
    RunText(
        QStringLiteral("var d: TexDialogBox;\nbegin\n  d := TexDialogBox.Create;\n  d.AddItem('a', 1);\n  d.AddItem('b', 2);\n"
                       "  PrintLn(IntToStr(d.ShowModal) + ' ' + VarToStr(d[0]) + ' ' + VarToStr(d[1]));\nend."));
    // The first 2 is the result of ShowModal on cancel, 7 is the answer to row a, and the last 2
    // is the untouched value of row b.
    EXPECT_EQ(Output, QStringLiteral("2 7 2\n")) << Boxes();
}

TEST_F(ScriptDialogsTest, ConsoleSelectionsTakeARecordNumber)
{
    MakeTreeDatabase();
    Open();
    // The grid: 9 is no record and is asked again; 2 chooses the second record.
    UseConsole({QStringLiteral("9"), QStringLiteral("2")});
    // The selection returns only True or False; the choice itself is passed on by moving the
    // query's cursor, which is why the script reads the name and id from q afterwards.
    RunText(
        QStringLiteral("var q: TSQL;\nbegin\n  q := TSQL.Create;\n  q.SetSQL('select * from groups order by id');\n  q.Open;\n"
                       "  if GridSelect(q, 'Группа') then PrintLn(q['name'] + ' ' + VarToStr(q['id']));\nend."));
    EXPECT_EQ(Output, QStringLiteral("A4 2\n")) << Boxes();
    // The number in front is the record's place in the list, and that is what the user types. The
    // columns after it are parent_id and name.
    EXPECT_TRUE(Terminal.Written.contains(QStringLiteral("Группа\n1. -1 | Бумага\n2. 1 | A4\n")))
        << Terminal.Written.toStdString();
    EXPECT_FALSE(Terminal.Written.contains(QStringLiteral("1. 1 |"))) << "the ID field is hidden";

    // The tree: record 1 has children and is refused; 3 is a leaf.
    UseConsole({QStringLiteral("1"), QStringLiteral("3")});
    Output.clear();
    // The parent field is given as 'PARENT_ID' while the column is parent_id, so the name has to
    // match without regard to case.
    RunText(
        QStringLiteral("var q: TSQL;\nbegin\n  q := TSQL.Create;\n  q.SetSQL('select * from groups order by id');\n  q.Open;\n"
                       "  if TreeSelect(q, 'PARENT_ID', 'Формат') then PrintLn(q['name']);\nend."));
    EXPECT_EQ(Output, QStringLiteral("A3\n")) << Boxes();
    // Children follow their parent, indented by two blanks, and the numbering runs on through all
    // levels. A3 is therefore 3 and can be chosen without opening anything first.
    EXPECT_TRUE(Terminal.Written.contains(QStringLiteral("1. Бумага\n  2. A4\n  3. A3\n4. Ручки\n")))
        << Terminal.Written.toStdString();
    EXPECT_TRUE(Terminal.Written.contains(QStringLiteral("Выберите запись без подчинённых записей")))
        << Terminal.Written.toStdString();

    // An empty line cancels and leaves the cursor where it was.
    UseConsole({QStringLiteral("")});
    Output.clear();
    RunText(
        QStringLiteral("var q: TSQL;\nbegin\n  q := TSQL.Create;\n  q.SetSQL('select * from groups order by id');\n  q.Open;\n"
                       "  PrintLn(BoolToStr(GridSelect(q), True) + ' ' + q['name']);\nend."));
    // The result is False, and q still stands on its first record, so the name read is that of
    // record 1.
    EXPECT_EQ(Output, QStringLiteral("False Бумага\n")) << Boxes();
}

TEST_F(ScriptDialogsTest, ConsoleWithoutATerminalRefusesAtOnce)
{
    MakeDatabase();
    Open();
    // The console has an answer waiting but is marked as not interactive; the dialog must look at
    // that mark before it reads or writes anything.
    UseConsole({QStringLiteral("never read")}, /*interactive=*/false);
    RunText(QStringLiteral("var v: Variant; begin v := 1; InputBoxEx('?', v, ditInt); end."));
    EXPECT_TRUE(
        OnlyBox().contains(QStringLiteral("\"InputBoxEx\" needs an answer from the user, and this run has no user interface")))
        << Boxes();
    // The queued line is still there, so the refusal came before any read; input meant for
    // something else is not eaten.
    EXPECT_EQ(Terminal.Lines.size(), 1u) << "nothing was read";
    EXPECT_TRUE(Terminal.Written.isEmpty());
}

}  // namespace
