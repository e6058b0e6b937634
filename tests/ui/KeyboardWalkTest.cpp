// A day's work without the mouse, on the demo data in the real window: from the navigation bar to
// the clients, finding one by typing its name, changing its city through the lookup of the record
// editor, saving it, and going on to the orders, by keys alone. At each step the focus is on a
// visible control whose accessible name says what it is.

#include "AccessibilityTestSupport.h"
#include "UiTestSupport.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "db/DataSet.h"
#include "ui/Uogrid.h"
#include "widgets/TableView.h"
#include "widgets/VerticalGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QTest>

using namespace AccessibilityWalk;

namespace {

class KeyboardWalkTest : public UiTest::TWindowFixture {
protected:
    TFmain* StartDemo()
    {
        const QString bin = QStringLiteral(GMD_BINARY_DIR "/bin/");
        DataFile = bin + QStringLiteral("gmd.mdb");
        SettingsFile = bin + QStringLiteral("gmd.ini");
        ObjectViews = CreateObjectViews;
        TFmain* window = Start(QStringLiteral("admin"));
        if (window) {
            window->show();
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window, 2000);
            QApplication::processEvents();
        }
        return window;
    }

    QString Scalar(const QString& sql)
    {
        std::unique_ptr<TDataSet> rows = Windows->MainWindow->DM()->CreateDataSet();
        rows->SetCommandText(sql);
        rows->Open();
        return rows->IsEmpty() ? QString() : rows->Fields(0).AsString();
    }

    // The widget with the keyboard's focus, which must be a visible control of the window.
    QWidget* Focus()
    {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr) << "the focus is lost";
        if (focus) {
            EXPECT_TRUE(focus->isVisible()) << "the focus is on a hidden control: " << FocusName(focus).toStdString();
        }
        return focus;
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Windows->MainWindow.get(), key, modifiers);
        QApplication::processEvents();
    }

    // Tab (or Shift+Tab) until the focus is on the stop named so; the stops passed on the way.
    bool TabTo(const QString& stop, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int limit = 40)
    {
        QStringList passed;
        for (int i = 0; i < limit; ++i) {
            QWidget* focus = Focus();
            const QString name = FocusName(focus);
            if (name == stop)
                return true;
            passed << name;
            Press(Qt::Key_Tab, modifiers);
        }
        ADD_FAILURE() << stop.toStdString() << " is never reached by Tab; passed\n" << passed.join(u'\n').toStdString();
        return false;
    }
};

}  // namespace

TEST_F(KeyboardWalkTest, AClerkFindsAClientChangesItsCityThroughTheLookupSavesAndGoesOnToTheOrders)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TObjectViews& views = TObjectViews::Of(*window);

    const QString client = QStringLiteral("ИП Громов А. В.");
    const QString clientId = Scalar(QStringLiteral("select id from clients where name = 'ИП Громов А. В.'"));
    const QString cityBefore =
        Scalar(QStringLiteral("select c.name from clients k join cities c on c.id = k.city_id where k.id = %1").arg(clientId));
    ASSERT_FALSE(cityBefore.isEmpty());
    // The city after it in the lookup's list, which holds the cities in the order of their rows.
    const QString cityAfter =
        Scalar(QStringLiteral("select name from cities where id > (select city_id from clients where id = %1) "
                              "order by id limit 1")
                   .arg(clientId));
    ASSERT_FALSE(cityAfter.isEmpty());

    // 1. The navigation bar's item opens the clients.
    ASSERT_TRUE(TabTo(QStringLiteral("QAbstractButton Клиенты")));
    Press(Qt::Key_Return);
    TGridTableView* clients = views.ActiveTableView();
    ASSERT_NE(clients, nullptr);
    ASSERT_EQ(clients->objectName(), QStringLiteral("gv_clients"));

    // 2. Into the grid, and the client found by typing the first letters of its name.
    ASSERT_TRUE(TabTo(QStringLiteral("TGridTree Клиенты")));
    for (const QChar letter : QStringLiteral("ИП Гр"))
        QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
    QApplication::processEvents();
    const int nameColumn = clients->ColumnByField(QStringLiteral("name"));
    ASSERT_GE(nameColumn, 0);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(clients->TreeView());
    ASSERT_NE(grid, nullptr);
    const QModelIndex current = clients->TreeView()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.siblingAtColumn(nameColumn).data(Qt::DisplayRole).toString(), client);
    ASSERT_NE(grid->tableInterface(), nullptr);
    QAccessibleInterface* cell = grid->tableInterface()->cellAt(current.row(), nameColumn);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), client) << "the found record's name is what a screen reader says";

    // 3. Tab goes on into the record editor, to the city row, which says its caption and city.
    ASSERT_TRUE(TabTo(QStringLiteral("QLineEdit Город")));
    QWidget* city = Focus();
    auto* cityEdit = qobject_cast<QLineEdit*>(city);
    ASSERT_NE(cityEdit, nullptr);
    EXPECT_EQ(cityEdit->text(), cityBefore);
    auto* editor = window->findChild<TVerticalGrid*>(QStringLiteral("dvg_clients"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isAncestorOf(city));

    // 4. F4 opens the lookup's list, Down moves to the next city, Enter takes it.
    Press(Qt::Key_F4);
    QWidget* list = Focus();
    ASSERT_NE(list, city) << "the list opens and takes the keys";
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_EQ(Focus(), city) << "the focus comes back to the row";
    EXPECT_EQ(cityEdit->text(), cityAfter);

    // 5. Ctrl+Enter saves the record.
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(GetBizObject(*window->DM(), QStringLiteral("clients"))->DataSet().State(), TDataSetState::Browse);
    EXPECT_EQ(
        Scalar(QStringLiteral("select c.name from clients k join cities c on c.id = k.city_id where k.id = %1").arg(clientId)),
        cityAfter);

    // 6. Back to the navigation bar and on to the orders.
    ASSERT_TRUE(TabTo(QStringLiteral("QAbstractButton Заказы"), Qt::ShiftModifier));
    Press(Qt::Key_Space);
    TGridTableView* orders = views.ActiveTableView();
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->objectName(), QStringLiteral("gv_orders"));
    ASSERT_TRUE(TabTo(QStringLiteral("TGridTree Заказы")));
    Stop();
}
namespace {

// The keys a tool tip or description shows at its end: "Печать (Ctrl+P)" gives Ctrl+P.
QKeySequence KeysShown(const QString& hint)
{
    if (!hint.endsWith(u')'))
        return {};
    const qsizetype open = hint.lastIndexOf(QStringLiteral(" ("));
    if (open < 0)
        return {};
    return QKeySequence::fromString(hint.mid(open + 2, hint.size() - open - 3), QKeySequence::PortableText);
}

// A button of the window's bars, pressed by its keys where the focus is: its action runs or its
// menu opens.
struct TButtonRun {
    QString Name;
    QKeySequence Keys;
    bool Ran = false;
};

}  // namespace

TEST_F(KeyboardWalkTest, EveryButtonOfTheBarsHasKeysShownInItsToolTipThatRunIt)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    // Whatever the keys open modally (the print preview, the save dialog, the about box) is closed.
    // A menu the keys open is seen and closed the same way.
    QTimer closer;
    bool menuOpened = false;
    QObject::connect(&closer, &QTimer::timeout, [&menuOpened] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(5);

    const auto pressAll = [&](QWidget* focus, const QList<QToolButton*>& buttons, const QStringList& skipped) {
        QList<TButtonRun> runs;
        for (QToolButton* button : buttons) {
            TButtonRun run{button->text(), KeysShown(button->toolTip())};
            if (run.Keys.isEmpty()) {
                ADD_FAILURE() << "no keys in the tool tip of \"" << run.Name.toStdString()
                              << "\": " << button->toolTip().toStdString();
                continue;
            }
            if (skipped.contains(run.Name) || !button->isEnabled())
                continue;
            QAction* action = button->defaultAction();
            bool ran = false;
            menuOpened = false;
            QMetaObject::Connection counted;
            if (action && !action->menu())
                counted = QObject::connect(action, &QAction::triggered, [&ran] { ran = true; });
            // A dialog the keys before opened and closed hands the window its activation back.
            window->activateWindow();
            QApplication::setActiveWindow(window);
            focus->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, run.Keys[0].key(),
                            run.Keys[0].keyboardModifiers());
            QApplication::processEvents();
            if (menuOpened)
                ran = true;  // a menu of the bars
            menuOpened = false;
            QObject::disconnect(counted);
            EXPECT_TRUE(ran) << run.Keys.toString().toStdString() << " does not run \"" << run.Name.toStdString() << '"';
        }
    };
    const auto barButtons = [&](const char* bar) {
        QList<QToolButton*> buttons;
        if (auto* toolBar = window->findChild<QToolBar*>(QString::fromLatin1(bar)))
            for (QToolButton* button : toolBar->findChildren<QToolButton*>())
                if (button->isVisible() && button->objectName() != QStringLiteral("qt_toolbar_ext_button"))
                    buttons << button;
        return buttons;
    };

    // The tool bar of the objects, from the grid; the record editor's navigator, from its rows.
    TGridTableView* orders = TObjectViews::Of(*window).ActiveTableView();
    ASSERT_NE(orders, nullptr);
    const QList<QToolButton*> objectButtons = barButtons("ShowObjects");
    EXPECT_GE(objectButtons.size(), 6);
    pressAll(orders->TreeView(), objectButtons, {});
    auto* editor = window->findChild<TVerticalGrid*>(QStringLiteral("dvg_orders"));
    ASSERT_NE(editor, nullptr);
    QWidget* firstRow = nullptr;
    for (QLineEdit* row : editor->findChildren<QLineEdit*>())
        if (row->isVisible() && !firstRow)
            firstRow = row;
    ASSERT_NE(firstRow, nullptr);
    QList<QToolButton*> navigator = barButtons("VGDBNav");
    ASSERT_EQ(navigator.size(), 4);
    // Editing and saving the record shown, then a new record given up: nothing is left half done.
    navigator = {navigator[1], navigator[2], navigator[0], navigator[3]};
    {
        SCOPED_TRACE("the record editor's navigator");
        pressAll(firstRow, navigator, {});
    }
    EXPECT_EQ(GetBizObject(*window->DM(), QStringLiteral("orders"))->DataSet().State(), TDataSetState::Browse);

    // The field editor opens by its keys, which its item in the navigation bar shows.
    QAction* fieldEditor = window->Action(QStringLiteral("ActionEditObjects"));
    ASSERT_NE(fieldEditor, nullptr);
    const QKeySequence fieldEditorKeys = KeysShown(fieldEditor->toolTip());
    ASSERT_FALSE(fieldEditorKeys.isEmpty()) << fieldEditor->toolTip().toStdString();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    orders->TreeView()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(orders->TreeView(), fieldEditorKeys[0].key(), fieldEditorKeys[0].keyboardModifiers());
    QApplication::processEvents();
    ASSERT_TRUE(window->PanelObjectsEdit()->isVisible()) << "the field editor opens";
    const QList<QToolButton*> properties = barButtons("EditObjects");
    EXPECT_EQ(properties.size(), 5);
    QWidget* fields = window->PanelObjectsEdit()->findChild<QTreeView*>();
    ASSERT_NE(fields, nullptr);
    // Adding and deleting change the definitions: their keys are only read here.
    SCOPED_TRACE("the bar of the field editor");
    pressAll(fields, properties, {QStringLiteral("Добавить"), QStringLiteral("Удалить")});
    Stop();
}

// What a right click on a column's header offers, the menu key offers from the grid's cell.
TEST_F(KeyboardWalkTest, TheMenuKeyOpensTheColumnMenuOfTheGrid)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TGridTableView* orders = TObjectViews::Of(*window).ActiveTableView();
    ASSERT_NE(orders, nullptr);
    QTreeView* tree = orders->TreeView();
    tree->setFocus(Qt::OtherFocusReason);
    tree->setCurrentIndex(tree->model()->index(0, orders->ColumnByField(QStringLiteral("client_id"))));
    QStringList offered;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                offered << action->text();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    reader.start(5);
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        offered.clear();
        QTest::keyClick(tree, modifiers == Qt::NoModifier ? Qt::Key_Menu : Qt::Key_F10, modifiers);
        QApplication::processEvents();
        for (const char* entry : {"Сортировать по возрастанию", "Фильтр...", "Оптимальная ширина", "Столбцы"})
            EXPECT_TRUE(offered.contains(QString::fromUtf8(entry)))
                << entry << " is not offered: " << offered.join(u'|').toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Esc closes the menu";
        EXPECT_EQ(window->focusWidget(), tree) << "the focus goes back to the grid";
    }
    reader.stop();

    // "Фильтр..." of that menu, chosen by keys, opens the column's filter on its pattern line.
    QString patternName, listName;
    bool choosing = true;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (choosing) {
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Фильтр..."))
                    menu->setActiveAction(action);
            choosing = false;
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        patternName = FocusName(focus);
        if (auto* list = menu->findChild<QListWidget*>())
            listName = QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name);
        QTest::keyClick(focus ? focus : menu, Qt::Key_Escape);
    });
    chooser.start(5);
    QTest::keyClick(tree, Qt::Key_Menu);
    for (int i = 0; i < 100 && patternName.isEmpty(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(patternName, QStringLiteral("QLineEdit Шаблон"));
    EXPECT_EQ(listName, QStringLiteral("Значения: Клиент"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Esc closes the filter";
    Stop();
}
