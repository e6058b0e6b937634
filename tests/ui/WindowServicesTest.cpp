// The window's fixed parts as the user meets them: the actions with their captions, hints and
// shortcuts, the two tool bars, the idle updates, the about box with the session's version, and
// the help file.

#include "UiTestSupport.h"

#include "bizobjects/BusyCursor.h"

#include "ui/UAbout.h"
#include "ui/UILView.h"
#include "widgets/StatusPanels.h"
#include "widgets/ToolBarManager.h"
#include "util/Shell.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace UiTest;

namespace {

// Gives each test its own running window, with a data file made beforehand. Tests reach the window
// through Window and read the message boxes it raised from Dialogs, so a test that expects silence
// checks that Dialogs holds no records.
class WindowServicesTest : public TWindowFixture {
protected:
    // The order matters: the base fixture is set up first, then the data file is made, and Start
    // comes last because the window needs that file. If the start ended in termination, the
    // assertion prints the dialog texts, and gtest skips the test body, so no test runs with an
    // unusable window.
    void SetUp() override
    {
        TWindowFixture::SetUp();
        MakeDataFile();
        Window = Start(QStringLiteral("ivanova"));
        ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    }
    // Set by Start and not deleted here. After Stop the window is gone, so a test that calls Stop
    // must not use this pointer again.
    TFmain* Window = nullptr;
};

// One expected action. Name is the key passed to Window->Action; Caption and Hint are UTF-8 and
// are compared with the action's text and status tip. An empty Shortcut means that the action must
// have none.
struct TActionCase {
    const char* Name;
    const char* Caption;
    const char* Hint;
    QKeySequence Shortcut;
};

TEST_F(WindowServicesTest, ActionsCarryTheirCaptionsHintsAndShortcuts)
{
    const TActionCase cases[] = {
        {"ActionEditObjects", "Редактор параметров", "", {}},
        {"ActionShowAbout", "About", "", {}},
        {"ActionPrint", "Печать", "Печать", {}},
        {"ActionRefresh", "Refresh", "Обновить данные", QKeySequence(Qt::Key_F5)},
        {"ActionHardRefresh", "ActionHardRefresh", "", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"ActionExportToExcel", "Excel", "Экспортировать в Excel", {}},
        {"ActionExportToHTML", "HTML", "Экспортировать в HTML", {}},
        {"ShowHelp", "Помощь", "", QKeySequence(Qt::Key_F1)},
        {"ActionShowImageList", "Show ImageList", "", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {"ActionCreateFuncList", "ActionCreateFuncList", "", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)},
        {"ActionLargeTableMode", "Режим просмотра", "Переключение режима просмотра", {}},
        {"ActionIncFromFile", "ActionIncFromFile", "", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12)},
        {"ActionSetAppVersion", "Action", "", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V)},
    };
    // The size check makes the table complete in both directions: an action added to the window
    // without a row here fails, even though the loop below would never look for it.
    EXPECT_EQ(Window->AL1().size(), int(std::size(cases)));
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QAction* action = Window->Action(QString::fromLatin1(c.Name));
        // A fatal check, because the lines after it dereference the action. SCOPED_TRACE adds the
        // action's name to whatever fails in this round.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.Hint));
        EXPECT_EQ(action->shortcut(), c.Shortcut);
        // Shortcuts work from anywhere in the window, also for actions on no bar.
        EXPECT_TRUE(Window->actions().contains(action));
    }
    // Actions whose work lives in other parts of the program run it: the image-list window of the
    // start-up comes up; printing with no object view open shows nothing.
    QWidget* imageList = Windows->ImageListView.get();
    ASSERT_NE(imageList, nullptr);
    // Checked before the trigger, so that the visible window afterwards is known to come from the
    // action and not from the start-up.
    EXPECT_FALSE(imageList->isVisible());
    Window->Action(QStringLiteral("ActionShowImageList"))->trigger();
    EXPECT_TRUE(imageList->isVisible());
    Window->Action(QStringLiteral("ActionPrint"))->trigger();
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

TEST_F(WindowServicesTest, ToolBarsHoldTheirItemsInOrder)
{
    TToolBarManager* bars = Window->BarManager();
    TBar* show = bars->FindBar(QStringLiteral("ShowObjects"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->Caption(), QStringLiteral("Объекты"));
    EXPECT_FALSE(show->AllowClose());
    EXPECT_TRUE(show->Visible());
    QStringList links;
    // Flattens the bar into strings so that one comparison covers the items, their order and their
    // grouping. A link that begins a group gets a leading "|": the print button, which starts the
    // second group, becomes "|dxBarButtonPrint".
    for (const TBarLink& link : show->Links())
        links << (link.BeginGroup ? QStringLiteral("|") : QString()) + link.ItemName;
    EXPECT_EQ(links, (QStringList{"dxBarStatic1", "dxBarControlContainerItem1", "dxBarButtonVGPos", "|dxBarButtonPrint",
                                  "dxBarSubItemExport", "dxBarUserFunctions", "|dxBarButtonLargeTableMode", "dxBarButtonRefresh",
                                  "|dxBarButtonAbout"}));
    EXPECT_EQ(bars->FindItem(QStringLiteral("dxBarStatic1"))->Caption(), QStringLiteral("Представление"));
    EXPECT_EQ(bars->FindItem(QStringLiteral("dxBarControlContainerItem1"))->Control(),
              static_cast<QWidget*>(Window->ViewNameBox()));
    EXPECT_EQ(bars->FindItem(QStringLiteral("dxBarButtonVGPos"))->Caption(), QStringLiteral("Положение редактора"));
    TBarItem* exportMenu = bars->FindItem(QStringLiteral("dxBarSubItemExport"));
    EXPECT_EQ(exportMenu->Caption(), QStringLiteral("Экспорт"));
    // Compares QAction pointers, not captions: the menu must hold the window's own action objects,
    // in this order, so that a change to an action's state or text shows in the menu as well.
    EXPECT_EQ(exportMenu->Menu()->actions(), (QList<QAction*>{Window->Action(QStringLiteral("ActionExportToExcel")),
                                                              Window->Action(QStringLiteral("ActionExportToHTML"))}));
    EXPECT_EQ(bars->FindItem(QStringLiteral("dxBarUserFunctions"))->Caption(), QStringLiteral("Операции"));
    TBarItem* about = bars->FindItem(QStringLiteral("dxBarButtonAbout"));
    ASSERT_NE(about->Menu(), nullptr);
    EXPECT_EQ(about->Menu()->actions(),
              (QList<QAction*>{Window->Action(QStringLiteral("ShowHelp")), Window->Action(QStringLiteral("ActionShowAbout"))}));

    TBar* edit = bars->FindBar(QStringLiteral("EditObjects"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Caption(), QStringLiteral("Свойства"));
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(edit->Row(), 1);
    QStringList captions;
    // The same flattening as above, but with captions looked up through the manager, so the items'
    // internal names stay free to change. The order does matter elsewhere: the field navigator
    // test takes "Добавить" as link 0 and "Отмена" as link 4.
    for (const TBarLink& link : edit->Links())
        captions << (link.BeginGroup ? QStringLiteral("|") : QString()) + bars->FindItem(link.ItemName)->Caption();
    EXPECT_EQ(captions, (QStringList{"Добавить", "Удалить", "Редактировать", "|Сохранить", "Отмена"}));
    EXPECT_EQ(bars->FindItem(edit->Link(0).ItemName)->Category(), 0);  // "DB Navigator", not offered
}

TEST_F(WindowServicesTest, PagesTakeTurnsInTheirPlace)
{
    // The start object shows the object-views page; the parameter editor's page waits hidden.
    EXPECT_FALSE(Window->PanelObjectLists()->isHidden());
    // isHidden reads the widget's own hide flag, whereas isVisible would also depend on whether
    // all its parents are on screen. The page switch is therefore checked independently of the
    // window's visibility.
    EXPECT_TRUE(Window->PanelObjectsEdit()->isHidden());
    Window->ShowPage(Window->PanelObjectsEdit());
    EXPECT_TRUE(Window->PanelObjectLists()->isHidden());
    EXPECT_FALSE(Window->PanelObjectsEdit()->isHidden());
    // A shown page stays as it is; the other comes back only when asked for.
    Window->ShowPage(Window->PanelObjectsEdit());
    EXPECT_FALSE(Window->PanelObjectsEdit()->isHidden());
    Window->ShowPage(Window->PanelObjectLists());
    EXPECT_FALSE(Window->PanelObjectLists()->isHidden());
    EXPECT_TRUE(Window->PanelObjectsEdit()->isHidden());
    // The record editors' panel (Tag 3) is never taken for a page.
    EXPECT_FALSE(Window->PanelDetailVGrids()->isHidden());
}

TEST_F(WindowServicesTest, OperationsMenuIsEnabledOnlyWithItems)
{
    // The enabled state follows the content of the menu, but the update happens in
    // ApplicationEventsIdle, not at the moment an item is added or removed. The test therefore
    // runs the idle step after each change before it looks at the action.
    TBarItem* operations = Window->BarManager()->FindItem(QStringLiteral("dxBarUserFunctions"));
    Window->ApplicationEventsIdle();
    EXPECT_FALSE(operations->Action()->isEnabled());
    operations->Menu()->addAction(QStringLiteral("Пересчитать"));
    Window->ApplicationEventsIdle();
    EXPECT_TRUE(operations->Action()->isEnabled());
    operations->Menu()->clear();
    // The idle update runs when the loop has nothing else to do.
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    // ApplicationEventsIdle is not called by name this time. The action goes grey because the
    // handler is connected to the dispatcher's aboutToBlock signal, which the test emits itself
    // instead of running an event loop.
    EXPECT_FALSE(operations->Action()->isEnabled());
}

TEST_F(WindowServicesTest, AddOfTheFieldNavigatorIsEnabledOnlyWhileBrowsing)
{
    TDataSet& fieldDefs = Window->DM()->ADOTFieldDefs();
    // The parameter gets its value before Open, so the dataset opens with it and starts in the
    // Browse state that the first check depends on.
    fieldDefs.Parameters().ParamByName(QStringLiteral("idparam")).SetValue(TVariant(qint64(20)));
    fieldDefs.Open();
    TBar* edit = Window->BarManager()->FindBar(QStringLiteral("EditObjects"));
    // Link 0 is "Добавить". Button and dataset work on each other: the trigger moves the dataset
    // to Insert, and the next idle update reads that state and disables the button, so a second
    // append cannot be started over an unfinished one.
    QAction* add = Window->BarManager()->FindItem(edit->Link(0).ItemName)->Action();
    Window->ApplicationEventsIdle();
    EXPECT_TRUE(add->isEnabled());
    add->trigger();  // appends a row
    EXPECT_EQ(fieldDefs.State(), TDataSetState::Insert);
    Window->ApplicationEventsIdle();
    EXPECT_FALSE(add->isEnabled());
    Window->BarManager()->FindItem(edit->Link(4).ItemName)->Action()->trigger();  // "Отмена"
    // Cancelling drops the appended row and returns the dataset to Browse; the button follows at
    // the next idle update.
    EXPECT_EQ(fieldDefs.State(), TDataSetState::Browse);
    Window->ApplicationEventsIdle();
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(WindowServicesTest, BusinessObjectsShowTheWindowsWaitCursorWhileTheyWork)
{
    // The window is the busy indicator of the business objects while it lives; nested begins show
    // one wait cursor until the last end.
    ASSERT_EQ(dynamic_cast<THeadlessBusyIndicator*>(&BusyIndicator()), nullptr);
    // The baseline: a cursor left over from elsewhere would make the checks for a null cursor
    // below meaningless.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    BeginBusyCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The depth goes 1, 2, 1, 0 over these calls. The cursor must appear at the first begin and
    // disappear at the last end; a cursor that vanished on the inner end would leave the outer
    // work without a sign.
    BeginBusyCursor();
    EndBusyCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the outer begin still waits for its end";
    EndBusyCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A window that goes while they work takes its cursor with it.
    BeginBusyCursor();
    Stop();
    // The indicator is fetched anew through BusyIndicator, because the window that served as one
    // no longer exists. The headless indicator takes its place.
    EXPECT_NE(dynamic_cast<THeadlessBusyIndicator*>(&BusyIndicator()), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The begin made before Stop is still counted, at depth 1. Its matching end now reaches the
    // headless indicator, must not touch the destroyed window, and brings the depth back to 0.
    EndBusyCursor();
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST_F(WindowServicesTest, AboutBoxShowsTheCaptionAndTheSessionsVersion)
{
    TFAbout about;
    // Shown before the checks because a child of a hidden window reports isVisible as false: the
    // check on LabelInit would then pass without proving anything, and the one on OkButton would
    // fail.
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(about.LabelTitle()->text(), QStringLiteral("TAVRO™ Marrowgate"));
    EXPECT_EQ(about.LabelVersion()->text(), QStringLiteral("Версия 1.02.3"));
    EXPECT_FALSE(about.LabelInit()->isVisible());
    EXPECT_TRUE(about.OkButton()->isVisible());
    EXPECT_EQ(about.OkButton()->text(), QStringLiteral("Ok"));
}

TEST_F(WindowServicesTest, HelpOpensTheFirstHelpFileOfTheCurrentFolder)
{
    // Files are created empty in a fresh folder; Opened is the name that must reach the shell.
    // With both files present help.chm is chosen over help.mht.
    struct THelpCase {
        QStringList Files;
        const char* Opened;  // "" for none
    };
    const THelpCase cases[] = {
        {{}, ""},
        {{QStringLiteral("help.mht")}, "help.mht"},
        {{QStringLiteral("help.chm"), QStringLiteral("help.mht")}, "help.chm"},
    };
    // The current folder belongs to the whole process, so it is kept here and put back in each
    // round before the temporary folder is deleted.
    const QString previous = QDir::currentPath();
    for (const THelpCase& c : cases) {
        QTemporaryDir folder;
        for (const QString& name : c.Files) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QStringList opened;
        // Replaces the real shell call with a recorder. The lambda refers to the local list
        // opened, so it has to be taken out again by SetShellOpener({}) before this round ends, or
        // a later call would write to a dead object.
        SetShellOpener([&](const QString& file, const QString&, TShowMode) {
            opened << QFileInfo(file).fileName();
            return true;
        });
        QDir::setCurrent(folder.path());
        Window->Action(QStringLiteral("ShowHelp"))->trigger();
        QDir::setCurrent(previous);
        SetShellOpener({});
        // Joining also catches a surplus call: two opened files would give "help.chm,help.mht",
        // which matches no row. An empty list joins to "", the expected value when there is no
        // help file.
        EXPECT_EQ(opened.join(u','), QString::fromLatin1(c.Opened));
    }
    // This includes the round without a help file: the action then does nothing and shows no
    // message.
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

}  // namespace
