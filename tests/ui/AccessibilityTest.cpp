// The main window as assistive technology reads it, through Qt's own accessibility interface:
// every control a user reaches has a name made of words, and every grid cell says what it shows.

#include "AccessibilityTestSupport.h"
#include "ObjectViewTestSupport.h"
#include "UiTestSupport.h"

#include "ui/UMultiControlDlg.h"
#include "ui/UfilterDlg.h"
#include "ui/Uogrid.h"
#include "widgets/Accessibility.h"
#include "widgets/CardView.h"
#include "widgets/EditorDelegate.h"
#include "widgets/FilterBuilder.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"
#include "widgets/EditorWidget.h"
#include "widgets/GridNavigator.h"
#include "widgets/TableView.h"
#include "widgets/VerticalGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QTabWidget>
#include <QToolButton>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

using namespace AccessibilityWalk;

// Runs the main window on the demo data that is built with the program. Tests call StartDemo(),
// check that the window exists and that the program has not ended itself, and finish with Stop().
class AccessibilityTest : public UiTest::TWindowFixture {
protected:
    // Sets the data file, the settings file and the object views before Start(), then shows the
    // window and lets pending events run, so that tests meet a laid-out window. Returns null when
    // Start() does; the caller has to check.
    TFmain* StartDemo()
    {
        const QString bin = QStringLiteral(GMD_BINARY_DIR "/bin/");
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns a pointer. A missing file is reported and the method goes on.
        EXPECT_TRUE(QFile::exists(bin + QStringLiteral("gmd.mdb"))) << "the demo data file is built with the program";
        DataFile = bin + QStringLiteral("gmd.mdb");
        SettingsFile = bin + QStringLiteral("gmd.ini");
        ObjectViews = CreateObjectViews;
        TFmain* window = Start(QStringLiteral("admin"));
        if (window) {
            window->show();
            QApplication::processEvents();
        }
        return window;
    }
};

}  // namespace

// Opens eight objects one after another in the same window, unfolds their first records and walks
// the accessible tree, collecting controls without a name and cells whose spoken text is wrong.
// Both lists must be empty, and the counts must show that the walk really met something.
TEST_F(AccessibilityTest, EveryDemoObjectOpensWithNamedControlsAndCellsThatSayWhatTheyShow)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    int cardViews = 0;
    for (const char* name : {"orders", "clients", "cities", "products", "employees", "journal", "order_lines", "payments"}) {
        SCOPED_TRACE(name);
        window->OpenObjectView(QString::fromLatin1(name));
        QApplication::processEvents();
        // Can be null when the object shows no table; the steps on records and tabs are then
        // skipped, but the walk and its expectations still apply.
        TGridTableView* view = TObjectViews::Of(*window).ActiveTableView();
        // The detail grids and cards of the first records are walked too.
        if (view)
            for (int row = 0; row < 3 && row < view->TreeView()->model()->rowCount(); ++row)
                view->TreeView()->expand(view->TreeView()->model()->index(row, 0));
        QApplication::processEvents();
        // This walk sees the tab that each detail opens on, so the loop below begins with tab 1,
        // not 0.
        TWalk walk = WalkWindow(*window);
        // Each further detail tab of the records opened (the payments' cards) is read in its turn.
        if (view)
            for (QTabWidget* tabs : view->findChildren<QTabWidget*>())
                for (int tab = 1; tab < tabs->count() && tabs->isVisible(); ++tab) {
                    // Pages that are not in front are hidden, so each has to be brought forward
                    // and its events processed before it is walked.
                    tabs->setCurrentIndex(tab);
                    QApplication::processEvents();
                    const TWalk more = WalkWindow(*tabs);
                    // The lists and the counts of cells and card views are merged into the first
                    // walk. Named is not, so the check for more than 10 named controls rests on
                    // the window's walk alone.
                    walk.Unnamed << more.Unnamed;
                    walk.WrongCells << more.WrongCells;
                    walk.Cells += more.Cells;
                    walk.CardViews += more.CardViews;
                }
        EXPECT_TRUE(walk.Unnamed.isEmpty()) << walk.Unnamed.join(u'\n').toStdString();
        // At most 20 wrong cells are printed, since one fault in a column can repeat on each of
        // its rows.
        EXPECT_TRUE(walk.WrongCells.isEmpty()) << walk.WrongCells.mid(0, 20).join(u'\n').toStdString();
        EXPECT_GT(walk.Cells, 0);
        EXPECT_GT(walk.Named, 10);
        // Summed over the objects, because most views need not hold cards; the check after the
        // loop asks only that some were met.
        cardViews += walk.CardViews;
    }
    EXPECT_GT(cardViews, 0) << "the payments of an order are cards";
    Stop();
}

// Reads the key from the grid's model, looks its name up in the database with a separate query,
// and expects the accessible cell to say that name. Expected values thus follow the demo data
// instead of being written into the test.
TEST_F(AccessibilityTest, LookupCellsOfTheFirstOrderSayTheNamesUnderTheirColumnHeaders)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    window->OpenObjectView(QStringLiteral("orders"));
    TGridTableView* view = TObjectViews::Of(*window).ActiveTableView();
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->TreeView();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    // Runs a query on a data set of its own, apart from the grid's, and returns the first field of
    // the first row, or an empty string when there are no rows.
    auto scalar = [&](const QString& sql) {
        std::unique_ptr<TDataSet> work = window->DM()->CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        return work->IsEmpty() ? QString() : work->Fields(0).AsString();
    };

    // Field finds the grid column, Header is the caption expected above it, and NameQuery turns
    // the key, put in for %1, into the name.
    struct TCase {
        const char* Field;
        const char* Header;
        const char* NameQuery;
    };
    const TCase cases[] = {
        {"client_id", "Клиент", "select name from clients where id = %1"},
        {"manager_id", "Менеджер", "select full_name from employees where id = %1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field);
        const int column = view->ColumnByField(QString::fromLatin1(c.Field));
        ASSERT_GE(column, 0);
        // The edit role carries the stored key, while the cell shows the name; the query below
        // needs the key.
        const QString key = tree->model()->index(0, column).data(Qt::EditRole).toString();
        ASSERT_FALSE(key.isEmpty());
        const QString name = scalar(QString::fromLatin1(c.NameQuery).arg(key));
        // Without a name from the database the comparison below would prove nothing, so an empty
        // one ends the test here.
        ASSERT_FALSE(name.isEmpty());
        QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), name) << "the key " << key.toStdString() << " is not what the grid shows";
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
        // Exactly one header is expected: with none, a screen reader could not say which column
        // the cell belongs to.
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers.first()->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(headers.first()->text(QAccessible::Name), QString::fromUtf8(c.Header));
        // Qt hands header cells out fresh and unregistered, for the asker to let go of.
        for (QAccessibleInterface* header : headers)
            QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(header));
    }
    Stop();
}

// A button without an accessible name is read by its text, which here is a glyph such as "|◀". The
// test compares glyph, tool tip and spoken name for each button, so a tool tip and a name that
// drift apart are noticed.
TEST(AccessibleNames, GridNavigatorButtonsSayInWordsWhatTheirGlyphsDo)
{
    // This test has no fixture to start the program, and a widget cannot be created before the
    // application object exists.
    UiTest::EnsureApplication();
    struct TCase {
        TGridNavigatorButton Button;
        const char* Glyph;
        const char* Name;
    };
    const TCase cases[] = {
        {TGridNavigatorButton::First, "|◀", "Первая запись"},      {TGridNavigatorButton::Prior, "◀", "Предыдущая запись"},
        {TGridNavigatorButton::Next, "▶", "Следующая запись"},     {TGridNavigatorButton::Last, "▶|", "Последняя запись"},
        {TGridNavigatorButton::Insert, "+", "Добавить запись"},    {TGridNavigatorButton::Delete, "−", "Удалить запись"},
        {TGridNavigatorButton::Edit, "✎", "Изменить запись"},      {TGridNavigatorButton::Post, "✔", "Сохранить изменения"},
        {TGridNavigatorButton::Cancel, "✖", "Отменить изменения"}, {TGridNavigatorButton::Refresh, "⟳", "Обновить данные"},
    };
    TGridNavigator navigator;
    for (const TCase& c : cases) {
        QToolButton* button = navigator.Button(c.Button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.Glyph)) << c.Name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.Name));
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(c.Name));
        EXPECT_EQ(spoken->role(), QAccessible::PushButton);
    }
}

// Checks both halves of a shortcut: that the tool tip names the keys, and that pressing them in
// the window triggers the action once.
TEST_F(AccessibilityTest, MainWindowFunctionsHaveKeysShownInTheirToolTips)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    // Qt delivers window shortcuts only to the active window, so without this the key presses
    // below could reach nothing.
    window->activateWindow();
    struct TCase {
        const char* Action;
        const char* ToolTip;
        QKeySequence Keys;
    };
    const TCase cases[] = {
        {"ActionPrint", "Печать (Ctrl+P)", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"ActionExportToExcel", "Экспортировать в Excel (Ctrl+E)", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"ActionExportToHTML", "Экспортировать в HTML (Ctrl+Shift+E)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {"ActionRefresh", "Обновить данные (F5)", QKeySequence(Qt::Key_F5)},
        {"ShowHelp", "Помощь (F1)", QKeySequence(Qt::Key_F1)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        QAction* action = window->Action(QString::fromLatin1(c.Action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.ToolTip));
        // The window's own work of the action (a modal print preview, a save dialog) is let go:
        // what is checked is that the keys reach the action.
        QObject::disconnect(action, &QAction::triggered, window, nullptr);
        int triggered = 0;
        // The lambda holds a reference to the local counter, so the connection must be cut before
        // the loop pass ends, or a later trigger would write to a variable that is gone.
        const QMetaObject::Connection counted = QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        EXPECT_TRUE(PressKeys(window, c.Keys));
        QApplication::processEvents();
        QObject::disconnect(counted);
        // Two shortcuts on the same keys would make the press ambiguous, and Qt then triggers
        // neither action: the count would be 0.
        EXPECT_EQ(triggered, 1) << "the keys run the action";
    }
    auto* views = window->findChild<QComboBox*>(QStringLiteral("cxMRUEdit1"));
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->toolTip(), QStringLiteral("Представление (Ctrl+Shift+V)"));
    EXPECT_TRUE(PressKeys(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)));
    // An editable combo box hands the focus to the line edit inside it, so either the box or one
    // of its children may have it.
    EXPECT_TRUE(views->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == views);
    Stop();
}

// Collects the stops that Tab makes from control to control and checks that the chain is finite,
// has no repeats and passes the main parts of the window in reading order.
TEST_F(AccessibilityTest, TabWalksTheFirstScreenInReadingOrder)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    window->activateWindow();
    QApplication::processEvents();
    const QStringList chain = TabChain(*window);
    const std::string shown = chain.join(u'\n').toStdString();
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_LT(chain.size(), 60) << "Tab comes round to where it started\n" << shown;
    // A set drops repeats, so the sizes agree only when all the entries differ. Entries are
    // compared as text: two controls with the same class and name would count as one stop met
    // twice.
    EXPECT_EQ(QSet<QString>(chain.begin(), chain.end()).size(), chain.size()) << "no stop twice in a round\n" << shown;
    // The navigation bar, its items, the server filter above the grid, the grid, then the record
    // editor's rows from the top.
    const QStringList reading{
        "TNavBar dxNavBar1",
        "QAbstractButton Заказы",
        "QAbstractButton Клиенты",
        "QAbstractButton Журнал событий",
        "QPushButton Серверный фильтр",
        "TGridTree Заказы",
        "QLineEdit Номер",
        "QLineEdit Дата",
        "QLineEdit Клиент",
        "QLineEdit Менеджер",
        "QLineEdit Срок оплаты",
        "QPlainTextEdit Примечание",
    };
    // Starts below the first index. A missing stop gives -1, which is never greater than at, so it
    // fails as well. With stops found at 0, 3 and 2, the third fails, and at stays at 3, so that
    // later stops are still measured against the furthest point.
    qsizetype at = -1;
    for (const QString& stop : reading) {
        const qsizetype next = chain.indexOf(stop);
        EXPECT_GT(next, at) << stop.toStdString() << " out of reading order\n" << shown;
        at = std::max(at, next);
    }
    Stop();
}

// Opens the filter with Ctrl+F, notes where the focus landed, presses Esc and checks that the
// dialog closed. The button's tool tip, compared before and after, shows that the filter was left
// alone.
TEST_F(AccessibilityTest, FilterDialogOpensOnItsFirstFieldAndEscCloses)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    window->activateWindow();
    TFFilterDlg* dialog = window->FilterDlg();
    ASSERT_NE(dialog, nullptr);
    const QString filterBefore = window->SetFilterButton()->toolTip();
    QString focused;
    bool inside = false, closed = false;
    // Queued before the keys are pressed, because the press may not return until the dialog
    // closes; the lambda then runs in the event loop while the dialog is open. It only records
    // what it sees, and the checks follow once the dialog is gone.
    QTimer::singleShot(0, dialog, [&] {
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        focused = FocusName(focus);
        inside = focus && dialog->FilterWin()->isAncestorOf(focus);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The event goes to the focused widget, as a real key would; if that widget ignores it, Qt
        // passes it on to its parents and so to the dialog. With no focus the dialog gets it
        // directly.
        QApplication::sendEvent(focus ? focus : dialog, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus ? focus : dialog, &release);
        QApplication::processEvents();
        closed = !dialog->isVisible();
        // If Esc did not work, the dialog is closed by its button, so that the test can go on and
        // report the failure instead of waiting for ever.
        if (!closed)
            dialog->cxButton2()->click();
    });
    EXPECT_TRUE(PressKeys(window, QKeySequence(Qt::CTRL | Qt::Key_F))) << "the filter opens from the keyboard";
    QApplication::processEvents();
    // If the lambda never ran, both flags are still false and the test fails here.
    EXPECT_TRUE(inside) << "the focus opens on the first field of the conditions, not on " << focused.toStdString();
    EXPECT_TRUE(closed) << "Esc closes the dialog";
    EXPECT_EQ(window->SetFilterButton()->toolTip(), filterBefore) << "and leaves the filter as it was";
    Stop();
}

// Fills the dialog with a text, a number and a choice from a list, to cover different kinds of
// editor. It is walked once while shown without blocking, then opened modally for the Esc check.
TEST(AccessibleDialogs, ScriptFieldsDialogNamesItsFieldsAndClosesWithEsc)
{
    UiTest::EnsureApplication();
    TFMCD dialog;
    dialog.AddRow(QStringLiteral("Город"), TVariant(QStringLiteral("Краснодар")));
    dialog.AddRow(QStringLiteral("Скидка"), TVariant(qint64(5)));
    dialog.AddRow(QStringLiteral("Вид"), TVariant(QStringLiteral("опт")), QStringLiteral("combobox"),
                  QStringLiteral("опт,розница"));
    TWalk walk;
    dialog.show();
    QApplication::processEvents();
    Walk(QAccessible::queryAccessibleInterface(&dialog), walk);
    EXPECT_TRUE(walk.Unnamed.isEmpty()) << walk.Unnamed.join(u'\n').toStdString();
    for (int row = 0; row < dialog.RowCount(); ++row) {
        // The widget that takes the typing is the one a screen reader lands on, so the caption is
        // looked for there as well as on the editor around it.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dialog.RowEditor(row)->InputWidget());
        ASSERT_NE(field, nullptr);
        // A combo box says its value as its name on this desktop; the editor holding it says the caption.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.RowEditor(row))->text(QAccessible::Name),
                  dialog.RowCaption(row)->text());
        if (field->role() != QAccessible::ComboBox) {
            EXPECT_EQ(field->text(QAccessible::Name), dialog.RowCaption(row)->text());
        }
    }
    // The walk is done; the dialog is hidden so that ShowModal() below opens it afresh.
    dialog.hide();

    bool closed = false;
    // ShowModal() blocks until the dialog closes, so the key press has to be queued first and runs
    // inside the modal loop.
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::processEvents();
        // The dialog opens on its grid of rows (the focused row's editor takes the keys).
        QWidget* focus = dialog.focusWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus ? focus : &dialog, &press);
        QApplication::processEvents();
        closed = !dialog.isVisible();
        if (!closed)
            dialog.CancelButton()->click();
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(closed) << "Esc closes the dialog";
    // Any result other than Ok will do: leaving with Esc must not look like accepting the fields.
    EXPECT_NE(result, int(TMsgResult::Ok));
}

// A lookup row of a card shows the name its key stands for, and a screen reader hears that name.
class CardLookupTest : public ObjectViewTest::TObjectViewFixture {};

// Adds a payer column to the payments and an entry that makes it a lookup, then compares what the
// card paints with what its accessible row says. The key is 1 in all payments, so the expected
// name is the same whichever payment the first card shows.
TEST_F(CardLookupTest, ALookupRowOfACardShowsAndSaysTheNameNotTheKey)
{
    StartWindow({"alter table payments add column payer_id integer", "update payments set payer_id = 1",
                 ObjectViewTest::EntryRow({533, 52, "payer_id", 1, 1, "Плательщик", 0, {}, {}, {}, "clientsx", "name"})});
    TGridTableView& view = Open(QStringLiteral("orders"));
    view.ExpandRecord(1);
    // The detail widget is asked for after the record has been expanded; the cards are then found
    // inside it.
    QWidget* details = view.DetailWidget(1);
    ASSERT_NE(details, nullptr);
    auto* cards = details->findChild<TGridCardView*>();
    ASSERT_NE(cards, nullptr);
    const int payer = cards->RowByField(QStringLiteral("payer_id"));
    ASSERT_GE(payer, 0);
    ASSERT_GT(cards->DataModel()->rowCount(), 0);
    EXPECT_EQ(cards->CardText(0, payer), QStringLiteral("Ромашка")) << "the card shows the client, not its key";
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(cards->CardArea());
    ASSERT_NE(area, nullptr);
    QAccessibleInterface* card = area->child(0);
    ASSERT_NE(card, nullptr);
    // The card's accessible children follow the rows it shows, so the row's number in the view has
    // to be turned into its position within this card. A row the card does not show gives -1 and
    // fails the check.
    const qsizetype line = cards->CardRows(0).indexOf(payer);
    ASSERT_GE(line, 0);
    QAccessibleInterface* spoken = card->child(int(line));
    ASSERT_NE(spoken, nullptr);
    // The name joins caption and value, so that the row makes sense when heard alone; the value
    // carries the looked-up text without the caption.
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Плательщик: Ромашка"));
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("Ромашка"));
    // Rows without a lookup show their field's text as before.
    const int paid = cards->RowByField(QStringLiteral("paid"));
    ASSERT_GE(paid, 0);
    // For a row without a lookup the model's own text is the reference, which shows that the
    // lookup handling leaves such rows unchanged.
    EXPECT_EQ(cards->CardText(0, paid), cards->DataModel()->RecordText(0, paid));
}
