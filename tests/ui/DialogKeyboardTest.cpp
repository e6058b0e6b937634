// Every dialog of the program under the keyboard and as assistive technology reads it: opened the
// way the program opens it over the demo data, it has no control without a name, takes the focus
// on its first field, Tab goes round its visible controls in reading order, Esc closes it and
// Enter confirms it where it has a default button.

#include "AccessibilityTestSupport.h"
#include "ModalAnswers.h"
#include "UiTestSupport.h"

#include "db/DataSet.h"
#include "ui/FieldDefEditor.h"
#include "ui/QtInteraction.h"
#include "ui/KeyboardAccess.h"
#include "ui/ScriptStopWindow.h"
#include "ui/UGridSelect.h"
#include "ui/UMultiControlDlg.h"
#include "ui/UTreeSelect.h"
#include "ui/UfilterDlg.h"
#include "ui/UinputDialog.h"
#include "ui/Uogrid.h"
#include "ui/WindowScriptDialogs.h"
#include "widgets/BarCustomizeDialog.h"
#include "widgets/FilterBuilder.h"
#include "widgets/TableView.h"
#include "widgets/ToolBarManager.h"
#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridCustomizeForm.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <optional>

using namespace AccessibilityWalk;

namespace {

// What the checks saw of one dialog.
struct TSeen {
    bool Shown = false;
    QString Title;
    QString Focus;
    bool FocusOnFirstField = false;
    QStringList Unnamed;
    QStringList Chain;
    QStringList HiddenStops;
    bool RoundComesBack = false;
    bool EscCloses = false;
};

class DialogKeyboardTest : public UiTest::TWindowFixture {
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

    std::unique_ptr<TDataSet> Query(TFmain& window, const QString& sql)
    {
        std::unique_ptr<TDataSet> rows = window.DM()->CreateDataSet();
        rows->SetCommandText(sql);
        rows->Open();
        return rows;
    }
};

// The window in front with the keyboard's focus: a modal dialog, or the tool window just shown.
QWidget* WindowInFront(QWidget* main)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    QWidget* active = QApplication::activeWindow();
    return active && active != main && active->isVisible() ? active : nullptr;
}

QString StopName(QWidget* widget) { return FocusName(widget); }

// The checks made on a dialog in front; Esc last, so the dialog closes as a user closes it.
void Examine(QWidget& dialog, const std::function<QWidget*(QWidget&)>& firstField, TSeen& seen)
{
    // A window comes up active a moment after it shows when the machine is busy.
    if (!dialog.isActiveWindow())
        (void)QTest::qWaitForWindowActive(&dialog, 2000);
    QApplication::processEvents();
    seen.Shown = true;
    seen.Title = dialog.windowTitle();
    QWidget* focus = QApplication::focusWidget();
    seen.Focus = FocusName(focus);
    if (QWidget* first = firstField(dialog))
        seen.FocusOnFirstField = focus && (focus == first || first->isAncestorOf(focus) || focus->focusProxy() == first);
    TWalk walk;
    walk.ListsNeedNames = true;
    Walk(QAccessible::queryAccessibleInterface(&dialog), walk);
    seen.Unnamed = walk.Unnamed;
    // Tab once round from the first field, until a stop comes again.
    QWidget* start = focus;
    QList<QWidget*> visited;
    for (int i = 0; i < 40 && focus && !visited.contains(focus); ++i) {
        visited << focus;
        if (!focus->isVisible() || !dialog.isAncestorOf(focus))
            seen.HiddenStops << StopName(focus);
        seen.Chain << StopName(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        QApplication::processEvents();
        focus = QApplication::focusWidget();
    }
    seen.RoundComesBack = focus == start;
    if (!seen.RoundComesBack)
        seen.Chain << QStringLiteral("then ") + StopName(focus);
    if (start)
        start->setFocus(Qt::TabFocusReason);
    QWidget* escTo = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
    QTest::keyClick(escTo, Qt::Key_Escape);
    QApplication::processEvents();
    seen.EscCloses = !dialog.isVisible();
}

// Opens a dialog with open() (which may run it modally), examines it once it is in front.
TSeen OpenAndExamine(TFmain& main, const std::function<void()>& open, const std::function<void(QWidget&)>& prepare,
                     const std::function<QWidget*(QWidget&)>& firstField)
{
    TSeen seen;
    TModalAnswers answers;
    answers.Then<QWidget>([&](QWidget& dialog) {
        if (prepare)
            prepare(dialog);
        Examine(dialog, firstField, seen);
    });
    open();
    QApplication::processEvents();
    // A modal window shown without a loop of its own (the long script's) is answered by the poll
    // once it is active; examining it here as well would run the checks twice, one inside the other.
    QElapsedTimer waited;
    waited.start();
    while (!seen.Shown && waited.elapsed() < 20000) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!seen.Shown)
        if (QWidget* front = WindowInFront(&main))
            Examine(*front, firstField, seen);
    return seen;
}

// Opens the dialog again and presses Enter in its first field; the dialog's own answer comes back.
std::optional<bool> EnterInFirstField(const std::function<std::optional<bool>()>& open)
{
    TModalAnswers answers;
    answers.Then<QWidget>([](QWidget& dialog) {
        if (!dialog.isActiveWindow())
            (void)QTest::qWaitForWindowActive(&dialog, 2000);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &dialog, Qt::Key_Return);
        QApplication::processEvents();
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    return open();
}

}  // namespace

TEST_F(DialogKeyboardTest, EveryDialogIsNamedOpensOnItsFirstFieldAndClosesWithEsc)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    window->OpenObjectView(QStringLiteral("orders"));
    QApplication::processEvents();
    TWindowScriptDialogs scripts(window);
    std::unique_ptr<TDataSet> clients = Query(*window, QStringLiteral("select id, name, phone from clients order by id"));
    std::unique_ptr<TDataSet> cities =
        Query(*window, QStringLiteral("select id, case when id > 2 then 2 end as parent_id, name from cities order by id"));
    std::shared_ptr<TMultiFieldDialog> fields;
    std::unique_ptr<TScriptStopWindow> stopper;

    struct TCase {
        const char* Name;
        std::function<std::optional<bool>()> Open;     // opens it the program's way; its answer, if any
        std::function<QWidget*(QWidget&)> FirstField;  // the field that takes the focus
        QStringList Reading;                           // Tab stops in reading order
        bool EnterConfirms = false;                    // Enter in the first field answers "Ok"
        bool EscCloses = true;
        std::function<void(QWidget&)> Prepare;  // done in the dialog before it is read
    };
    const auto child = [](const char* name) {
        return [name](QWidget& dialog) { return dialog.findChild<QWidget*>(QString::fromLatin1(name)); };
    };
    const QList<TCase> cases{
        {"grid selection",
         [&] { return std::optional<bool>(scripts.GridSelect(*clients, QStringLiteral("Выберите клиента"), true)); },
         [](QWidget& d) { return static_cast<QWidget*>(static_cast<TFGridSelect&>(d).sGrid()->TreeView()); },
         {"TGridTree Выберите клиента", "QPushButton Ok", "QPushButton Cancel"},
         true},
        {"tree selection",
         [&] {
             return std::optional<bool>(scripts.TreeSelect(*cities, QStringLiteral("ID"), QStringLiteral("parent_id"),
                                                           QStringLiteral("Выберите город"), TVariant::Null()));
         },
         child("cxTL"),
         {"QTreeWidget Выберите город", "QPushButton Ok", "QPushButton Cancel"},
         true},
        {"text input",
         [&] {
             QString text = QStringLiteral("Ромашка");
             return std::optional<bool>(scripts.InputText(QStringLiteral("Название клиента"), text));
         },
         child("cxMemo1"),
         {"QPlainTextEdit Название клиента", "QPushButton Ok", "QPushButton Cancel"}},
        {"integer input",
         [&] {
             int value = 5;
             return std::optional<bool>(scripts.InputInteger(QStringLiteral("Количество"), value));
         },
         child("cxSpinEdit1"),
         {"Количество", "QPushButton Ok", "QPushButton Cancel"},
         true},
        {"number input",
         [&] {
             float value = 2.5f;
             return std::optional<bool>(scripts.InputFloat(QStringLiteral("Скидка"), value));
         },
         child("cxCalcEdit1"),
         {"Скидка", "QPushButton Ok", "QPushButton Cancel"},
         true},
        {"date input",
         [&] {
             TDateTime value = 45000;
             return std::optional<bool>(scripts.InputDate(QStringLiteral("Дата отгрузки"), value));
         },
         child("cxDateEdit1"),
         {"Дата отгрузки", "QPushButton Ok", "QPushButton Cancel"},
         true},
        {"fields of a script",
         [&] {
             fields = scripts.CreateMultiFieldDialog();
             fields->AddRow(QStringLiteral("Город"), TVariant(QStringLiteral("Краснодар")));
             fields->AddRow(QStringLiteral("Скидка"), TVariant(qint64(5)));
             fields->AddRow(QStringLiteral("Оптовый"), TVariant(true));
             return std::optional<bool>(fields->ShowModal() == 1);
         },
         child("editor_0"),
         {"Город", "Скидка", "Оптовый", "QPushButton Ok", "QPushButton Cancel"},
         true},
        {"about box",
         [&] {
             window->Action(QStringLiteral("ActionShowAbout"))->trigger();
             return std::optional<bool>();
         },
         child("cxButton1"),
         {"QPushButton Ok"}},
        {"bar customisation",
         [&] {
             window->BarManager()->Customize(window);
             return std::optional<bool>();
         },
         child("lbBars"),
         {"QListWidget Панели", "QListWidget Элементы панели", "QComboBox Default", "QListWidget Команды",
          "QPushButton Закрыть"}},
        {"server filter",
         [&] {
             window->SetFilterButton()->click();
             return std::optional<bool>();
         },
         child("GroupOperator"),
         {"QComboBox И", "QToolButton + Условие", "QCheckBox Сохранить в качестве фильтра по умолчанию",
          "QPushButton Применить"}},
        {"server filter with a condition",
         [&] {
             window->SetFilterButton()->click();
             return std::optional<bool>();
         },
         child("GroupOperator"),
         {"QComboBox И", "QComboBox Номер", "Номер", "QToolButton Удалить условие", "QPushButton Применить"},
         false,
         true,
         [](QWidget& dialog) {
             QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("AddCondition")), Qt::LeftButton);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows made before
             dialog.findChild<QWidget*>(QStringLiteral("GroupOperator"))->setFocus(Qt::TabFocusReason);
         }},
        {"print preview",
         [&] {
             window->Action(QStringLiteral("ActionPrint"))->trigger();
             return std::optional<bool>();
         },
         [](QWidget& d) { return static_cast<QWidget*>(d.findChild<QPrintPreviewWidget*>()); },
         {"Номер страницы"}},
        {"export file",
         [&] {
             window->Action(QStringLiteral("ActionExportToExcel"))->trigger();
             return std::optional<bool>();
         },
         child("fileNameEdit"),
         {}},
        {"record editor customisation",
         [&] {
             // Opened from a row of the record editor by the keys its description names.
             auto* editor = window->findChild<TVerticalGrid*>(QStringLiteral("dvg_orders"));
             QLineEdit* row = nullptr;
             for (QLineEdit* edit : editor->findChildren<QLineEdit*>())
                 if (!row && edit->isVisible())
                     row = edit;
             window->activateWindow();
             QApplication::setActiveWindow(window);
             row->setFocus(Qt::TabFocusReason);
             const QKeySequence keys = RecordEditorCustomizationKeys();
             EXPECT_TRUE(editor->accessibleDescription().endsWith(u'(' + keys.toString() + u')'));
             EXPECT_EQ(editor->accessibleName(), QStringLiteral("Редактор записи: Заказы"));
             QTest::keyClick(row, keys[0].key(), keys[0].keyboardModifiers());
             return std::optional<bool>();
         },
         [](QWidget& d) { return static_cast<QWidget*>(static_cast<TVerticalGridCustomizeForm&>(d).Tree()); },
         {"QTreeWidget Строки редактора", "QPushButton Новая категория...", "QPushButton Закрыть"}},
        {"image lists",
         [&] {
             window->Action(QStringLiteral("ActionShowImageList"))->trigger();
             return std::optional<bool>();
         },
         child("ImageListBox1"),
         {"ILBar24 (24x24)", "ActionsImages (16x16)"}},
        {"question box",
         [&] {
             TQtInteraction boxes;
             return std::optional<bool>(boxes.MessageBox(QStringLiteral("Удалить запись?"), QStringLiteral("Заказы"),
                                                         TMsgIcon::Question, TMsgButtons::YesNo)
                                        == TMsgResult::Yes);
         },
         [](QWidget& d) { return static_cast<QWidget*>(static_cast<QMessageBox&>(d).defaultButton()); },
         {},
         true},
        {"input query",
         [&] {
             TQtInteraction boxes;
             QString caption = QStringLiteral("Категория");
             return std::optional<bool>(
                 boxes.InputQuery(QStringLiteral("Новая категория"), QStringLiteral("Название категории:"), caption));
         },
         [](QWidget& d) { return static_cast<QWidget*>(d.findChild<QLineEdit*>()); },
         {},
         true},
        {"long script",
         [&] {
             stopper = std::make_unique<TScriptStopWindow>(window, std::chrono::milliseconds(0));
             stopper->RunStarted(QStringLiteral("Пересчёт"));
             stopper->Poll();
             return std::optional<bool>();
         },
         child("btnStopScript"),
         {"QPushButton Остановить"},
         false,
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSeen seen = OpenAndExamine(
            *window, [&] { c.Open(); }, c.Prepare, c.FirstField);
        ASSERT_TRUE(seen.Shown) << "the dialog did not come up";
        const std::string chain = seen.Chain.join(u'\n').toStdString();
        EXPECT_TRUE(seen.Unnamed.isEmpty()) << seen.Unnamed.join(u'\n').toStdString();
        EXPECT_TRUE(seen.FocusOnFirstField) << "the focus is on " << seen.Focus.toStdString();
        EXPECT_TRUE(seen.HiddenStops.isEmpty()) << seen.HiddenStops.join(u'\n').toStdString();
        EXPECT_TRUE(seen.RoundComesBack) << "Tab comes round to the first field\n" << chain;
        // Each stop of the reading order comes after the one before it (a stop is named by its
        // class and spoken name, or by the name alone).
        qsizetype at = -1;
        for (const QString& stop : c.Reading) {
            qsizetype next = at + 1;
            while (next < seen.Chain.size() && seen.Chain[next] != stop && !seen.Chain[next].endsWith(u' ' + stop))
                ++next;
            EXPECT_LT(next, seen.Chain.size()) << stop.toStdString() << " out of reading order\n" << chain;
            at = next;
        }
        EXPECT_EQ(seen.EscCloses, c.EscCloses) << "Esc";
        if (c.EnterConfirms) {
            EXPECT_EQ(EnterInFirstField(c.Open), std::optional<bool>(true)) << "Enter confirms";
        }
    }
    // Esc asked the long script to stop; its window goes when the run ends.
    ASSERT_NE(stopper, nullptr);
    EXPECT_TRUE(stopper->Poll());
    stopper->RunEnded();
    fields.reset();
    Stop();
}

// The field editor is a page of the window, not a dialog: its tree, field list, property grid and
// bar are read the same way.
TEST_F(DialogKeyboardTest, TheFieldEditorPageNamesEveryControl)
{
    TFmain* window = StartDemo();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    window->Action(QStringLiteral("ActionEditObjects"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window->PanelObjectsEdit()->isVisible());
    TWalk walk;
    walk.ListsNeedNames = true;
    Walk(QAccessible::queryAccessibleInterface(window->PanelObjectsEdit()), walk);
    EXPECT_TRUE(walk.Unnamed.isEmpty()) << walk.Unnamed.join(u'\n').toStdString();
    EXPECT_GT(walk.Named, 3);
    Stop();
}
