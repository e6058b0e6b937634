// The windows of the script dialogs, offscreen and answered as a person answers them: the
// multi-field dialog's editors and focus, the input dialog, the grid and tree selections on real
// SQLite data sets, and the one wait window.

#include "ModalAnswers.h"
#include "UiTestSupport.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "scripting/ScriptDialogs.h"
#include "ui/UGridSelect.h"
#include "ui/UMultiControlDlg.h"
#include "ui/UTreeSelect.h"
#include "ui/UWaitWin.h"
#include "ui/UinputDialog.h"
#include "ui/WindowScriptDialogs.h"
#include "widgets/EditorKinds.h"
#include "widgets/TableView.h"
#include "util/ErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <cmath>

namespace {

// Types the text into the widget key by key, as a person does.
void Type(QWidget* widget, const QString& text)
{
    // The key code is left unknown and the character travels as the event's text, which is what an
    // input widget inserts. That way Cyrillic letters need no key mapping, and the text is in
    // place when the function returns.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Gives each test its own SQLite file in a temporary folder and registers real windows as the
// script dialogs, so that InputBoxEx, GridSelectDialog and the others show them. As a modal call
// does not return until its window closes, a test queues its answers in TModalAnswers beforehand
// and checks the results afterwards.
class ScriptDialogWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test creates its first widget.
        UiTest::EnsureApplication();
        ASSERT_TRUE(Dir.isValid());
        Connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                       + Dir.filePath(QStringLiteral("data.sqlite")));
        Connection.Open();
        // The tests count on these rows: record numbers equal ids when ordered by id, and a parent
        // of -1, which is no group's id, marks a top group.
        for (
            const char* statement : {
                "create table clients (id integer primary key, name text(40), city text(40))",
                "insert into clients values (1, 'Ромашка', 'Тверь'), (2, 'Василёк', 'Омск'), (3, 'Лютик', 'Тула')",
                "create table groups (id integer, parent_id integer, name text(40))",
                // 1 Бумага > 2 A4, 3 A3 > 5 A3 глянцевая; 4 Ручки
                "insert into groups values (1, -1, 'Бумага'), (2, 1, 'A4'), (3, 1, 'A3'), (4, -1, 'Ручки'), (5, 3, 'A3 глянцевая')",
            })
            Connection.Execute(QString::fromUtf8(statement));
        // From here on the free dialog functions reach the windows of this fixture.
        SetScriptDialogs(&Windows);
    }
    void TearDown() override
    {
        // The registration is withdrawn while Windows still exists; otherwise the global pointer
        // would outlive the fixture.
        SetScriptDialogs(nullptr);
        // A wait window left by a failed test must not be found by the next one.
        ReleaseWaitWindow();
    }

    // The caller owns the data set, which points at the fixture's connection and so must be gone
    // before the fixture is.
    std::unique_ptr<TDataSet> Open(const QString& sql)
    {
        auto dataSet = std::make_unique<TDataSet>(&Connection);
        dataSet->SetCommandText(sql);
        dataSet->Open();
        return dataSet;
    }

    // Members are destroyed in reverse order, so the connection goes before the folder with its
    // database file is removed.
    QTemporaryDir Dir;
    TConnection Connection;
    TWindowScriptDialogs Windows{nullptr};
};

TEST_F(ScriptDialogWindowsTest, EachRowGetsTheEditorOfItsValueType)
{
    TFMCD dialog;
    EXPECT_EQ(dialog.windowTitle(), ApplicationTitle());
    EXPECT_TRUE(dialog.InfoLabel()->text().isEmpty());
    // Items is compared for combo boxes only; the zeros of the other cases are never looked at.
    struct TCase {
        const char* Name;
        TVariant Value;
        QString Editor;
        QString Parameters;
        TEditorKind Kind;
        int Items;
    } cases[] = {
        {"integer", TVariant(5), {}, {}, TEditorKind::SpinEdit, 0},
        {"float", TVariant(5.5), {}, {}, TEditorKind::CalcEdit, 0},
        {"date", TVariant::FromDateTime(45000.0), {}, {}, TEditorKind::DateEdit, 0},
        {"boolean", TVariant(true), {}, {}, TEditorKind::CheckBox, 0},
        {"text", TVariant(QStringLiteral("abc")), {}, {}, TEditorKind::Text, 0},
        {"combobox, quoted item with a blank", TVariant(QStringLiteral("Red")), QStringLiteral("ComboBox"),
         QStringLiteral("Red,Green,\"Dark blue\""), TEditorKind::ComboBox, 3},
        {"combobox, the same item unquoted", TVariant(QStringLiteral("Red")), QStringLiteral("combobox"),
         QStringLiteral("Red,Green,Dark blue"), TEditorKind::ComboBox, 4},
        {"integer with another editor text", TVariant(5), QStringLiteral("spin"), {}, TEditorKind::Text, 0},
    };
    // All rows are added before any is checked, and row i belongs to case i from here on.
    for (const TCase& c : cases)
        dialog.AddRow(QString::fromUtf8(c.Name), c.Value, c.Editor, c.Parameters);
    ASSERT_EQ(dialog.RowCount(), int(std::size(cases)));
    for (int i = 0; i < dialog.RowCount(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        TEditorWidget* editor = dialog.RowEditor(i);
        ASSERT_NE(editor, nullptr);
        // Without an editor name the type of the value decides, so 5 gets a spin editor and 5.5 a
        // calculator. "ComboBox" is recognised in either case of letters, while the unknown name
        // "spin" gives a text editor even for an integer.
        EXPECT_EQ(editor->Kind(), c.Kind);
        EXPECT_EQ(dialog.RowCaption(i)->text(), QString::fromUtf8(c.Name));
        EXPECT_EQ(dialog.RowCaption(i)->width(), TFMCD::RowHeaderWidth);
        if (auto* combo = dynamic_cast<TComboBoxEditor*>(editor)) {
            // A blank separates items just as a comma does: unquoted, "Red,Green,Dark blue" yields
            // Red, Green, Dark and blue, four instead of three.
            EXPECT_EQ(combo->Items().size(), c.Items);
        }
    }
    // The row numbers used here are positions in the table of cases, so inserting a case means
    // adjusting them.
    EXPECT_FALSE(static_cast<TDateEditor*>(dialog.RowEditor(2))->Properties().ShowTime) << "a date without time";
    EXPECT_TRUE(static_cast<TCheckBoxEditor*>(dialog.RowEditor(3))->CheckBox()->isChecked());
    // The quotes hold the item together and are not part of it.
    EXPECT_EQ(static_cast<TComboBoxEditor*>(dialog.RowEditor(5))->Items().at(2), QStringLiteral("Dark blue"));
}

TEST_F(ScriptDialogWindowsTest, MultiFieldDialogGivesEditsBackInTheRowTypeAndKeepsThemBetweenShowings)
{
    TFMCD dialog;
    dialog.SetInfoText(QStringLiteral("Параметры отчёта"));
    dialog.AddRow(QStringLiteral("Количество"), TVariant(5));
    dialog.AddRow(QStringLiteral("Имя"), TVariant(QStringLiteral("abc")));
    dialog.AddRow(QStringLiteral("Не трогать"), TVariant(2.25));
    EXPECT_EQ(dialog.InfoLabel()->text(), QStringLiteral("Параметры отчёта"));

    // The answers are queued before the first showing and used up one for each showing, in this
    // order.
    TModalAnswers answers;
    answers
        .Then<TFMCD>([](TFMCD& shown) {
            static_cast<TSpinEditor*>(shown.RowEditor(0))->SpinBox()->setValue(12);
            QLineEdit* edit = static_cast<TTextEditor*>(shown.RowEditor(1))->LineEdit();
            // With the old text selected, the first typed letter replaces "abc" instead of being
            // added to it.
            edit->selectAll();
            Type(edit, QStringLiteral("новое"));
            shown.OkButton()->click();
        })
        .Then<TFMCD>([](TFMCD& shown) { shown.CancelButton()->click(); })
        .Then<TFMCD>([](TFMCD& shown) { shown.close(); });  // the close box
    // The result is 1 for OK and 2 for both Cancel and the close box.
    EXPECT_EQ(dialog.ShowModal(), 1);
    // The edited value comes back as an integer, the type the row was added with, and not as text.
    EXPECT_EQ(dialog.GetRowValue(0).Type(), TVarType::Integer);
    EXPECT_EQ(dialog.GetRowValue(0).AsInteger(), 12);
    EXPECT_EQ(dialog.GetRowValue(1).AsString(), QStringLiteral("новое"));
    EXPECT_EQ(dialog.GetRowValue(2).AsFloat(), 2.25) << "an untouched row keeps the value it was given";
    EXPECT_EQ(dialog.ShowModal(), 2);
    EXPECT_EQ(dialog.ShowModal(), 2);
    // Each of the three answers has met its window, so no showing ended in some other way.
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(dialog.GetRowValue(0).AsInteger(), 12) << "rows and values stay between showings";
    // The rows are numbered 0 to 2; asking for one past the end gives an unassigned value and no
    // error.
    EXPECT_TRUE(dialog.GetRowValue(3).IsUnassigned());

    dialog.SetRowValue(2, TVariant(7.5));
    // The value is read from the editor and not from the dialog, which proves that the widget on
    // screen was changed too.
    EXPECT_EQ(static_cast<TCalcEditor*>(dialog.RowEditor(2))->Value().AsFloat(), 7.5);
}

TEST_F(ScriptDialogWindowsTest, EnterConfirmsAndEscapeCancelsFromTheKeyboard)
{
    // Unlike Type, this sends a real key code without text, as Enter and Escape are recognised by
    // their code.
    auto key = [](QWidget* widget, Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    };
    struct TCase {
        const char* Name;
        Qt::Key Key;
        int Result;
    } cases[] = {{"Enter", Qt::Key_Return, 1}, {"Escape", Qt::Key_Escape, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFMCD dialog;
        dialog.AddRow(QStringLiteral("Имя"), TVariant(QStringLiteral("abc")));
        dialog.AddRow(QStringLiteral("Количество"), TVariant(3));
        TModalAnswers answers;
        // The key goes to the line edit inside the row, where a person's focus would be, so it
        // must find its way from there to the dialog.
        answers.Then<TFMCD>([&](TFMCD& shown) { key(static_cast<TTextEditor*>(shown.RowEditor(0))->LineEdit(), c.Key); });
        EXPECT_EQ(dialog.ShowModal(), c.Result);
        EXPECT_EQ(answers.GivenUp(), 0);

        std::unique_ptr<TDataSet> clients = Open(QStringLiteral("select id, name from clients order by id"));
        answers.Then<TFGridSelect>([&](TFGridSelect& shown) {
            // The key is sent to the tree inside the grid, with a record focused that Enter can
            // choose.
            shown.sGrid()->SetFocusedRecord(2);
            key(shown.sGrid()->TreeView(), c.Key);
        });
        // The grid selection answers with a boolean where the multi-field dialog returns a number:
        // true for Enter, false for Escape.
        EXPECT_EQ(GridSelectDialog(clients.get(), QString(), false), c.Result == 1);
        EXPECT_EQ(answers.GivenUp(), 0);
    }
}

TEST_F(ScriptDialogWindowsTest, FocusRowIsClampedAndTheRowHasTheFocusWhenShown)
{
    TFMCD dialog;
    dialog.FocusRow(0);  // no rows: nothing
    EXPECT_EQ(dialog.FocusedRowIndex(), -1);
    for (int i = 0; i < 3; ++i)
        dialog.AddRow(QStringLiteral("r%1").arg(i), TVariant(i));
    // Indexes are drawn to the nearest row: -5 gives the first and 1000 the last of three. The
    // case of row 1 must stay last, because the checks after the loop start from the focus it
    // leaves.
    const std::pair<int, int> cases[] = {{-5, 0}, {1000, 2}, {1, 1}};
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index);
        dialog.FocusRow(index);
        // -2 is neither a row nor the -1 that means no focus, so an answer that never ran cannot
        // pass for a result.
        int focusedWhenShown = -2;
        TModalAnswers answers;
        answers.Then<TFMCD>([&](TFMCD& shown) {
            // The focus is read while the window is up, before the click closes it.
            focusedWhenShown = shown.FocusedRowIndex();
            shown.CancelButton()->click();
        });
        dialog.ShowModal();
        EXPECT_EQ(focusedWhenShown, expected);
    }
    // SetValue with ReadOnly: the focused row gives the focus up, another row keeps it.
    dialog.UnfocusRow(2);
    // Row 2 does not have the focus, so taking it away changes nothing and row 1 keeps it.
    EXPECT_EQ(dialog.FocusedRowIndex(), 1);
    dialog.UnfocusRow(1);
    EXPECT_EQ(dialog.FocusedRowIndex(), -1);
}

TEST_F(ScriptDialogWindowsTest, InputDialogFitsItsPromptAndShowsTheEditorOfItsKind)
{
    // What is seen is copied out here, because the dialog is gone once the question is answered.
    struct TSeen {
        int Height = 0;
        QString Prompt;
        QString Title;
        TFInputDialog::TKind Kind = TFInputDialog::TKind::Text;
        bool OnlyItsPanel = false;
    };
    // Asks one question and answers it, after an optional edit of the shown dialog. The value
    // types are 0 for text, 1 for an integer, 2 for a float and 3 for a date; value is both the
    // start value and the place of the result.
    auto ask = [&](const QString& prompt, int valueType, TVariant& value, bool confirm,
                   std::function<void(TFInputDialog&)> edit = {}) {
        TSeen seen;
        TModalAnswers answers;
        answers.Then<TFInputDialog>([&](TFInputDialog& shown) {
            EXPECT_EQ(FInputDialog(), &shown) << "the one dialog of the question";
            seen.Height = shown.height();
            seen.Prompt = shown.PromptLabel()->text();
            seen.Title = shown.windowTitle();
            seen.Kind = shown.Kind();
            seen.OnlyItsPanel = true;
            // Exactly the panel of the dialog's own kind may be visible. isVisible is true only
            // while the window itself is shown, so this has to be read inside the answer.
            for (int kind = 0; kind < 4; ++kind)
                if (shown.ValuePanel(TFInputDialog::TKind(kind))->isVisible() != (kind == int(shown.Kind())))
                    seen.OnlyItsPanel = false;
            if (edit)
                edit(shown);
            (confirm ? shown.OkButton() : shown.CancelButton())->click();
        });
        // The call blocks until the answer above has clicked a button.
        const bool result = InputBoxEx(prompt, value, valueType);
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_EQ(FInputDialog(), nullptr) << "released after the question";
        EXPECT_EQ(result, confirm);
        return seen;
    };

    TVariant text(QStringLiteral("первая\r\nвторая"));
    const TSeen shortPrompt = ask(QStringLiteral("Имя & фамилия"), 0, text, true, [](TFInputDialog& shown) {
        // The editor's plain text has bare line feeds where the value has a carriage return and a
        // line feed; the pairs are put back when the value is returned.
        EXPECT_EQ(shown.Memo()->TextEdit()->toPlainText(), QStringLiteral("первая\nвторая"));
        shown.Memo()->TextEdit()->setPlainText(QStringLiteral("один\nдва\n"));
    });
    EXPECT_EQ(shortPrompt.Prompt, QStringLiteral("Имя & фамилия")) << "ampersands as typed";
    EXPECT_EQ(shortPrompt.Title, ApplicationTitle());
    EXPECT_TRUE(shortPrompt.OnlyItsPanel);
    // The line break at the very end survives as well, so no trimming takes place.
    EXPECT_EQ(text.AsString(), QStringLiteral("один\r\nдва\r\n"));

    QString longPrompt;
    // 30 times 21 characters make 630, far too long for a single line.
    for (int i = 0; i < 30; ++i)
        longPrompt += QStringLiteral("Очень длинный вопрос ");
    TVariant other(QStringLiteral("x"));
    const TSeen wrapped = ask(longPrompt, 0, other, false);
    // The margin of 40 pixels asks for several more lines of text, not just a slight difference in
    // layout.
    EXPECT_GT(wrapped.Height, shortPrompt.Height + 40) << "the height grows with the wrapped prompt";
    EXPECT_EQ(other.AsString(), QStringLiteral("x")) << "cancel leaves the value";

    // 16777217 is 2 to the power of 24 plus 1, the first whole number that single precision cannot
    // hold; it is rounded to 16777216.
    TVariant number(16777217.0);
    const TSeen floatKind = ask(QStringLiteral("Сумма"), 2, number, true);
    EXPECT_EQ(floatKind.Kind, TFInputDialog::TKind::Float);
    EXPECT_TRUE(floatKind.OnlyItsPanel);
    EXPECT_EQ(number.AsFloat(), 16777216.0) << "the value passes through single precision";

    TVariant whole(5);
    ask(QStringLiteral("Количество"), 1, whole, true, [](TFInputDialog& shown) { shown.SpinEdit()->SpinBox()->setValue(42); });
    EXPECT_EQ(whole.AsInteger(), 42);

    // The fraction .75 is six in the evening; the answer has to come back as the bare day 45000.
    TVariant date = TVariant::FromDateTime(45000.75);
    ask(QStringLiteral("Дата"), 3, date, true);
    EXPECT_EQ(date.Type(), TVarType::Date);
    EXPECT_EQ(date.AsDateTime(), 45000.0) << "the time of day is dropped";

    TVariant untouched(5);
    // The editor is changed to 9 before the cancel, so the 5 that remains shows that edits reach
    // the value only through OK.
    ask(QStringLiteral("Количество"), 1, untouched, false,
        [](TFInputDialog& shown) { shown.SpinEdit()->SpinBox()->setValue(9); });
    EXPECT_EQ(untouched.AsInteger(), 5);
}

TEST_F(ScriptDialogWindowsTest, GridSelectionHidesTheKeyAndLeavesTheCursorOnTheChosenRecord)
{
    std::unique_ptr<TDataSet> clients = Open(QStringLiteral("select id, name, city from clients order by id"));
    QStringList columns;
    bool headerShown = true;
    TModalAnswers answers;
    answers.Then<TFGridSelect>([&](TFGridSelect& shown) {
        // The columns are collected from the grid on screen: id is selected by the query but must
        // be missing from them.
        for (int i = 0; i < shown.sGrid()->ColumnCount(); ++i)
            columns << shown.sGrid()->ColumnFieldName(i);
        headerShown = shown.sGrid()->TreeView()->header()->isVisible();
        EXPECT_EQ(shown.PromptLabel()->text(), QStringLiteral("Клиент"));
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Выбор из списка"));
        // Records are counted from 1, so 3 is the last client, Лютик.
        shown.sGrid()->SetFocusedRecord(3);
        shown.OkButton()->click();
    });
    // The last argument decides whether the column headers are shown: false here, true in the
    // second call below.
    EXPECT_TRUE(GridSelectDialog(clients.get(), QStringLiteral("Клиент"), false));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("name"), QStringLiteral("city")}));
    EXPECT_FALSE(headerShown);
    // The choice is handed to the caller through the data set's cursor; the function itself tells
    // only whether one was made.
    EXPECT_EQ(clients->RecNo(), 3);
    EXPECT_EQ(clients->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Лютик"));
    EXPECT_FALSE(clients->FieldByName(QStringLiteral("id")).Visible()) << "the key stays hidden in the data set";

    // A later grid on the same data set shows no key either; cancelling answers false.
    int laterColumns = -1;
    answers.Then<TFGridSelect>([&](TFGridSelect& shown) {
        laterColumns = shown.sGrid()->ColumnCount();
        headerShown = shown.sGrid()->TreeView()->header()->isVisible();
        shown.sGrid()->SetFocusedRecord(1);
        shown.CancelButton()->click();
    });
    EXPECT_FALSE(GridSelectDialog(clients.get(), QString(), true));
    // Still name and city: the key was hidden in the data set by the first call, and the second
    // grid does not bring it back.
    EXPECT_EQ(laterColumns, 2);
    EXPECT_TRUE(headerShown);
}

TEST_F(ScriptDialogWindowsTest, TreeSelectionConfirmsLeavesOnly)
{
    std::unique_ptr<TDataSet> groups = Open(QStringLiteral("select * from groups order by id"));
    // The flags start at the opposite of what is expected, so they fail the test if the answer
    // never runs.
    struct TSeen {
        bool OkOnFirst = true;
        bool OkOnLeaf = false;
        bool OkOnBranch = true;
        QStringList Tops;
        QStringList Columns;
    } seen;
    TModalAnswers answers;
    answers.Then<TFTreeSelect>([&](TFTreeSelect& shown) {
        QTreeWidget* tree = shown.cxTL();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            seen.Tops << tree->topLevelItem(i)->text(0);
        for (int i = 0; i < tree->columnCount(); ++i)
            seen.Columns << tree->headerItem()->text(i);
        // Shown on the current record, Бумага, which has children.
        seen.OkOnFirst = shown.OkButton()->isEnabled();
        // NodeOfRecord takes a record number, which equals the id here only because the query is
        // ordered by id.
        tree->setCurrentItem(shown.NodeOfRecord(2));  // A4
        seen.OkOnLeaf = shown.OkButton()->isEnabled();
        tree->setCurrentItem(shown.NodeOfRecord(3));  // A3, with a child
        seen.OkOnBranch = shown.OkButton()->isEnabled();
        // Record 5 lies below A3 and is found without opening A3 first; under a root value, as in
        // the next test, its node would not exist yet.
        tree->setCurrentItem(shown.NodeOfRecord(5));
        shown.OkButton()->click();
    });
    // The parent field is spelled in other letters than in the table, so it has to be found
    // regardless of case. With a null root the tree starts at the groups that have no parent in
    // the list.
    EXPECT_TRUE(TreeSelectDialog(groups.get(), QStringLiteral("Parent_ID"), QStringLiteral("Группа"), TVariant::Null()));
    EXPECT_EQ(seen.Tops, (QStringList{QStringLiteral("Бумага"), QStringLiteral("Ручки")}));
    EXPECT_EQ(seen.Columns, QStringList{QStringLiteral("name")}) << "key and parent are hidden";
    EXPECT_FALSE(seen.OkOnFirst) << "a branch cannot be confirmed, also the first one shown";
    EXPECT_TRUE(seen.OkOnLeaf);
    EXPECT_FALSE(seen.OkOnBranch);
    // As with the grid, the chosen leaf is where the data set's cursor stands afterwards.
    EXPECT_EQ(groups->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("A3 глянцевая"));
    EXPECT_FALSE(groups->FieldByName(QStringLiteral("parent_id")).Visible());
}

TEST_F(ScriptDialogWindowsTest, TreeSelectionUnderARootValueMakesChildrenWhenANodeOpens)
{
    std::unique_ptr<TDataSet> groups = Open(QStringLiteral("select * from groups order by id"));
    QStringList tops;
    // Both flags start at the wrong value, so each has to be set by the answer for the test to
    // pass.
    bool grandChildBefore = true;
    bool grandChildAfter = false;
    TModalAnswers answers;
    answers.Then<TFTreeSelect>([&](TFTreeSelect& shown) {
        QTreeWidget* tree = shown.cxTL();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops << tree->topLevelItem(i)->text(0);
        // Record 5 is a child of A3, and its node must not be there as long as A3 is closed.
        grandChildBefore = shown.NodeOfRecord(5) != nullptr;
        // The child is made while the node opens, so it can be asked for on the next line.
        shown.NodeOfRecord(3)->setExpanded(true);
        grandChildAfter = shown.NodeOfRecord(5) != nullptr;
        shown.CancelButton()->click();
    });
    EXPECT_FALSE(TreeSelectDialog(groups.get(), QStringLiteral("parent_id"), QString(), TVariant(1)));
    // With 1 as the root the tree begins at the children of Бумага; neither Бумага itself nor
    // Ручки appears.
    EXPECT_EQ(tops, (QStringList{QStringLiteral("A4"), QStringLiteral("A3")}));
    EXPECT_FALSE(grandChildBefore);
    EXPECT_TRUE(grandChildAfter);
}

TEST_F(ScriptDialogWindowsTest, OneWaitWindowForTwoCalls)
{
    // The call returns with the window on screen and no answer needed, so the script can go on
    // working behind it.
    ShowWaitWindow(QStringLiteral("Загрузка ..."));
    TFWaitWin* first = FWaitWin();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->Animate1()->Running());
    ShowWaitWindow(QStringLiteral("Пересчёт ..."));
    // The second call finds the window of the first and changes only its text.
    EXPECT_EQ(FWaitWin(), first);
    EXPECT_EQ(first->Label1()->text(), QStringLiteral("Пересчёт ..."));
    // The top-level widgets are counted as well, since a second window could exist without
    // FWaitWin knowing of it.
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows += qobject_cast<TFWaitWin*>(widget) != nullptr;
    EXPECT_EQ(windows, 1);
    // One call is enough although the window was asked for twice: the calls are not counted. The
    // pointer in first is not used after this.
    HideWaitWindow();
    EXPECT_EQ(FWaitWin(), nullptr);
    HideWaitWindow();  // none left: nothing happens
}

}  // namespace
