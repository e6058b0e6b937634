/*
 * Builds the main window and runs the program through it: navigation bar, tool bars, the object
 * page with grid and record editor, the parameter editor page and the status bar. FormCreate makes
 * images first, then actions, panels and bars that draw on them, then the data module, and fills
 * the navigation bar once the session is open. Opening an object settles pending edits, then goes
 * to the object views, or to a bare page when no factory for them was given. FActiveLevelName
 * names the object that refresh and the edit check work on. Shutdown is shared by the destructor
 * and a failed constructor, and takes things down in a fixed order: layout, views, object cache,
 * scripts, data module.
 */
#include "ui/Umain.h"

#include "bizobjects/BizObjectLoader.h"
#include "bizobjects/BusyCursor.h"
#include "scripting/ScriptHost.h"
#include "startup/AppProfile.h"
#include "startup/StartupTimes.h"
#include "startup/UDM.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldDefEditor.h"
#include "ui/GridPrintExport.h"
#include "ui/KeyboardAccess.h"
#include "ui/ScriptServices.h"
#include "ui/UAbout.h"
#include "ui/UAppVersion.h"
#include "ui/UfilterDlg.h"
#include "ui/UserFuncActions.h"
#include "widgets/Accessibility.h"
#include "widgets/ImageList.h"
#include "widgets/NavBar.h"
#include "widgets/StatusPanels.h"
#include "widgets/ToolBarManager.h"
#include "util/ErrorBox.h"
#include "util/Folders.h"
#include "util/Shell.h"
#include "util/UserInteraction.h"
#include "viewstore/cxGridViewStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set at the start of the constructor, before FormCreate, so that code running during creation can
// already reach the window through Fmain().
TFmain* GFmain = nullptr;
// A count, not a flag: nested scopes keep the state busy until the outermost one ends.
int GBusyDepth = 0;
// The main window is being made: nothing of it is on the screen yet to repaint.
bool GWindowInCreation = false;

// The tag steers LayoutPanels and ShowPage. 0 leaves a panel as built, a positive tag takes its
// frame away, 1 and 2 also let it expand, and 2 marks a page that stays hidden until ShowPage
// brings it up.
constexpr const char* TagProperty = "Tag";
// Serves both as the window's object name and as the group in props.ini, so changing it makes
// saved window settings unreadable.
constexpr const char* PropertiesSection = "Fmain";
constexpr int NavBarMinimumWidth = 60;
constexpr int DetailPanelWidth = 330;

// Categories of the bar manager, in the order they are added.
enum BarCategory { CategoryNavigator = 0, CategoryDefault = 1, CategoryObjects = 2 };

QFrame* NewPanel(const QString& name, int tag, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // The property is set even for tag 0, because LayoutPanels tells a panel from other frames by
    // the presence of the property, not by its value.
    panel->setProperty(TagProperty, tag);
    return panel;
}

// Escape in the view-name box gives the focus back to the grid.
class TEscapeToGrid : public QObject {
public:
    TEscapeToGrid(QWidget* grid, QObject* owner) : QObject(owner), FGrid(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && FGrid) {
            FGrid->setFocus(Qt::OtherFocusReason);
            // Returning true consumes the key, so the box does not handle Escape as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A QPointer turns null when the grid is destroyed, so the filter, which lives as long as its
    // owner, cannot touch a dead widget.
    QPointer<QWidget> FGrid;
};

// The clicks come through Qt's signal emission, which does not let an exception pass cleanly:
// failures go to the application exception handler from here.
template <typename TWork>
void RunHandled(TWork work)
{
    try {
        work();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

QString ExceptionMessage(std::exception_ptr error) { return DescribeException(error).Message; }

// A window geometry read from props.ini is used only when some of it lies on a screen.
bool OnSomeScreen(const QRect& rect)
{
    // The rectangle is shrunk by 40 pixels on each side, so a sliver on the screen does not count.
    // On a screen 1920 wide, a window with its left edge at 1890 is tested from 1930 and fails,
    // while one at 1870 is tested from 1910 and passes.
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect.adjusted(40, 40, -40, -40)))
            return true;
    return false;
}

}  // namespace

// Callers append file names directly to the result, so it has to end with a separator.
QString PerUserFolder() { return AppDataPath(QStringLiteral("tavro\\") + AppName(), TCreateFolder::Yes); }

// OpenObjectView and the parameter editor action give up at once while this is true. Loading may
// process events, and a click delivered then must not start a second load inside the first.
bool ObjectViewBusy() { return GBusyDepth > 0; }
TObjectViewBusyScope::TObjectViewBusyScope() { ++GBusyDepth; }
TObjectViewBusyScope::~TObjectViewBusyScope() { --GBusyDepth; }

TLongOperation::TLongOperation(const QString& hint)
{
    // Qt stacks override cursors, so operations may nest: each one pushes its own here and the
    // destructor pops it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!hint.isEmpty())
        if (TFmain* window = Fmain())
            window->SBar()->SetHintText(hint);
    // Gives the new hint and cursor a chance to appear before the caller's work holds up the
    // thread.
    KeepPainting();
}

TLongOperation::~TLongOperation() { QApplication::restoreOverrideCursor(); }

void TLongOperation::KeepPainting()
{
    if (GWindowInCreation)
        return;
    // User input is held back, not lost: the window repaints, but clicks and keys wait until
    // events are processed without this flag. That keeps a command from starting in the middle of
    // the operation.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TFmain* Fmain() { return GFmain; }

// ---- Busy indicator -------------------------------------------------------------------------------

void TFmain::TBusyCursor::ShowBusy() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

// Must pair with ShowBusy. The cursor stack is shared with TLongOperation, so one pop too many
// would remove the wait cursor of an operation still running.
void TFmain::TBusyCursor::HideBusy() { QGuiApplication::restoreOverrideCursor(); }

void TFmain::TBusyCursor::ProcessEvents()
{
    // While the window is made (its start object opens then) nothing of it is on the screen to
    // repaint: the events wait for the message loop, and the grid of the start object is laid
    // out once when the window shows instead of again at each object loaded for it.
    if (GWindowInCreation)
        return;
    // Unlike KeepPainting, this lets user input through as well, so commands can arrive while an
    // object loads; ObjectViewBusy is what turns them away.
    QCoreApplication::processEvents();
}

// ---- Creation -------------------------------------------------------------------------------------

TFmain::TFmain() : TFmain(TSetup()) {}

// An exception from FormCreate is passed on after the clean-up. A session that fails or is refused
// does not throw: the window is constructed, but with FTerminationRequested set and nothing filled
// in.
TFmain::TFmain(const TSetup& setup) : QMainWindow(nullptr)
{
    setObjectName(QString::fromLatin1(PropertiesSection));
    GFmain = this;
    SetBusyIndicator(&FBusyCursor);
    try {
        GWindowInCreation = true;
        FormCreate(setup);
        GWindowInCreation = false;
    } catch (...) {
        GWindowInCreation = false;
        // The destructor does not run for a window whose creation failed: undo what it set up.
        FTerminationRequested = true;
        // With FTerminationRequested set just before, Shutdown skips SaveUserLayout, which would
        // otherwise read splitters and bars that may not have been made yet.
        Shutdown();
        // The handler and the hooks capture this window, so they have to be withdrawn before its
        // memory goes.
        SetApplicationExceptionHandler({});
        SetApplicationHintHook({});
        SetTerminationRequestHook({});
        // Withdrawn only when it is still this window's own indicator; one installed by somebody
        // else stays.
        if (&BusyIndicator() == &FBusyCursor)
            SetBusyIndicator(nullptr);
        GFmain = nullptr;
        throw;
    }
}

TFmain::~TFmain()
{
    // Comes before the handlers are withdrawn, because Shutdown reports its own failures through
    // the application exception handler.
    Shutdown();
    // The object views go while the window is whole: what they made lives in its widgets.
    FObjectViews.reset();
    SetApplicationExceptionHandler({});
    SetApplicationHintHook({});
    SetTerminationRequestHook({});
    if (&BusyIndicator() == &FBusyCursor)
        SetBusyIndicator(nullptr);
    if (GFmain == this)
        GFmain = nullptr;
}

// Returns early when the session fails or the data module asks for the end. The navigation bar
// then stays unfilled and the idle updates unconnected; both early returns set
// FTerminationRequested for the caller to see.
void TFmain::FormCreate(const TSetup& setup)
{
    const QString exeFolder = ExecutableFolder();
    // The factory is only kept here. MakeObjectViews calls it when the first object is opened, so
    // it has to be in place before PopulateFromSession opens the start object.
    FCreateObjectViews = setup.CreateObjectViews;
    // The image lists come before the actions, panels and bars, since those take their icons from
    // them while they are built.
    FActionsImages = CreateActionsImages(this);
    FActionsImages->setObjectName(QStringLiteral("ActionsImages"));
    FILBar24 = CreateBar24Images(this);
    FILBar24->setObjectName(QStringLiteral("ILBar24"));
    StartupMark("image lists");

    // 1. The navigation bar and the rest of the window's design-time content.
    CreateActions();
    CreatePanels();
    CreateBars();
    CreateNavBarDesignContent();
    InstallMainWindowKeys(*this);
    StartupMark("actions, panels, bars, navigation bar");

    // 2.-4. Application name, icon and title.
    QCoreApplication::setApplicationName(AppName());
    const QString iconFile = exeFolder + AppName() + QStringLiteral(".ico");
    // A missing file gives a null icon, and the test below then puts the built-in one in its
    // place.
    QIcon icon = QFileInfo::exists(iconFile) ? QIcon(iconFile) : QIcon();
    if (icon.isNull())
        icon = BuiltInApplicationIcon();
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    // Qt's application display name stays unset: the desktop would append it to the caption.
    SetApplicationTitle(AppCaption());
    setWindowTitle(AppCaption());

    // An empty path makes ApplicationEventsException use a default-constructed TErrorLog.
    FErrorLogPath.clear();
    // The handler touches the status bar, so it is installed after CreatePanels has made that bar.
    SetApplicationExceptionHandler([this](std::exception_ptr error) { ApplicationEventsException(error); });

    // 5. The data module, and the images of the strip files beside the executable.
    FDM = std::make_unique<TDM>();
    FDM->SetShowObjectHook([this](const QString& objectName) { OpenObjectView(objectName); });
    // Clearing the cache takes away the objects the views show, so the views are closed first.
    FDM->SetBeforeClearObjectCacheHook([this] { CloseObjectViews(); });
    SetApplicationHintHook([this](const QString& hint) { FSBar->SetHintText(hint); });
    // QCoreApplication::exit acts on a running event loop and has no effect before one starts.
    // During start-up the flag therefore carries the request; it also stops Shutdown from saving
    // the layout.
    SetTerminationRequestHook([this] {
        FTerminationRequested = true;
        QCoreApplication::exit(1);
    });
    // The strips have to be in place before PopulateFromSession, where AddSidebarAction picks
    // icons from FILBar24 by the index each operation carries.
    FActionsImages->TryAddStripFromFile(exeFolder + QStringLiteral("A16.IL"));
    FILBar24->TryAddStripFromFile(exeFolder + QStringLiteral("BAR24.IL"));

    // 6., 7. The filter dialog and the grid view store.
    FFilterDlg = std::make_unique<TFFilterDlg>();
    FGridViewStore = new TGridViewStore(this);
    FGridViewStore->SetStoreName(AppName());
    FGridViewStore->SetFolder(exeFolder);
    // An installed program's folder takes no files: the layouts then live with the user's.
    FGridViewStore->SetPerUserFolder([] { return PerUserFolder(); });

    // 8.
    LayoutPanels(this);
    StartupMark("data module, dialogs, layout");

    // 9. The session. A refused user has had the box "Нет доступа."; any other failure gets the
    // connection-error box here. Either way nothing further of the start-up runs.
    if (setup.PrepareSession)
        setup.PrepareSession(*FDM);
    // Left null when the setup does not ask for scripts; the two script actions then do nothing.
    if (setup.ScriptServices)
        FScriptServices = std::make_unique<TScriptServices>(*this, *FDM);
    try {
        FDM->OpenSession();
    } catch (...) {
        ShowErrorBox(QStringLiteral("Ошибка соединения с базой:\r\"%1\"").arg(ExceptionMessage(std::current_exception())));
        FTerminationRequested = true;
        return;
    }
    StartupMark("session open");
    // OpenSession can return without an exception and still have asked for the end of the program,
    // so passing the try block alone does not mean the session is usable.
    if (FDM->TerminationRequested()) {
        FTerminationRequested = true;
        return;
    }

    // Where the changes go, said once in the status bar: a working copy forgets them at the end
    // of the run, a database opened in place keeps them.
    FSBar->SetPanelText(TStatusPanels::TextPanel,
                        FDM->PersistentMode()
                            ? QStringLiteral("База данных: %1").arg(QDir::toNativeSeparators(FDM->WorkingCopyPath()))
                            : QStringLiteral("Изменения не сохранятся после выхода"));
    FSBar->PanelWidget(TStatusPanels::TextPanel)
        ->setToolTip(FDM->PersistentMode() ? QStringLiteral("Изменения записываются в эту базу данных и сохраняются")
                                           : QStringLiteral("База данных открыта из файла данных %1 во временной рабочей копии; "
                                                            "все изменения пропадут при выходе из программы")
                                                 .arg(QDir::toNativeSeparators(FDM->DataFilePath())));

    // 10. Administration is for administrators only.
    if (!FDM->UserIsAdmin())
        FNavBar->RemoveGroup(QStringLiteral("NBGAdmin"));

    // 11.
    PopulateFromSession();

    // The dispatcher emits aboutToBlock whenever it is about to wait for events, which makes it
    // the idle signal. It is connected last, so idle updates never meet a window whose start was
    // broken off.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &TFmain::ApplicationEventsIdle);
}

void TFmain::CreateActions()
{
    struct TActionRow {
        const char* name;
        const char* caption;
        const char* hint;
        QKeySequence shortcut;
        int image;
    };
    // The names are the keys Action() searches by, here and in CreateBars, so a name changed in
    // one place must change in the others. An image of -1 means no icon, and the order of the rows
    // carries no meaning.
    const TActionRow rows[] = {
        {"ActionEditObjects", "Редактор параметров", "", {}, ActionImage::Edit},
        {"ActionShowAbout", "About", "", {}, ActionImage::About},
        {"ActionPrint", "Печать", "Печать", {}, ActionImage::Print},
        {"ActionRefresh", "Refresh", "Обновить данные", QKeySequence(Qt::Key_F5), ActionImage::Refresh},
        {"ActionHardRefresh", "ActionHardRefresh", "", QKeySequence(Qt::CTRL | Qt::Key_F5), -1},
        {"ActionExportToExcel", "Excel", "Экспортировать в Excel", {}, ActionImage::Excel},
        {"ActionExportToHTML", "HTML", "Экспортировать в HTML", {}, ActionImage::Html},
        {"ShowHelp", "Помощь", "", QKeySequence(Qt::Key_F1), ActionImage::Help},
        {"ActionShowImageList", "Show ImageList", "", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), ActionImage::ImageList},
        {"ActionCreateFuncList", "ActionCreateFuncList", "", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), -1},
        {"ActionLargeTableMode", "Режим просмотра", "Переключение режима просмотра", {}, ActionImage::LargeTableMode},
        {"ActionIncFromFile", "ActionIncFromFile", "", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12), -1},
        {"ActionSetAppVersion", "Action", "", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), -1},
    };
    for (const TActionRow& row : rows) {
        auto* action = new QAction(QString::fromUtf8(row.caption), this);
        action->setObjectName(QString::fromLatin1(row.name));
        const QString hint = QString::fromUtf8(row.hint);
        action->setStatusTip(hint);
        // An empty hint falls back to the caption, so "Редактор параметров" becomes its own tool
        // tip while its status tip stays empty.
        action->setToolTip(hint.isEmpty() ? action->text() : hint);
        if (!row.shortcut.isEmpty()) {
            action->setShortcut(row.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (row.image >= 0)
            action->setIcon(FActionsImages->Icon(row.image));
        addAction(action);  // shortcuts of the whole window, also for actions on no bar
        FAL1.append(action);
    }

    connect(Action(QStringLiteral("ActionShowAbout")), &QAction::triggered, this, [this] { ShowAboutBox(this); });
    connect(Action(QStringLiteral("ActionRefresh")), &QAction::triggered, this,
            [this] { ActionRefreshExecute(Action(QStringLiteral("ActionRefresh"))); });
    // Both refresh actions share one method, which tells a hard refresh from a plain one by the
    // object name of the action passed in.
    connect(Action(QStringLiteral("ActionHardRefresh")), &QAction::triggered, this,
            [this] { ActionRefreshExecute(Action(QStringLiteral("ActionHardRefresh"))); });
    connect(Action(QStringLiteral("ShowHelp")), &QAction::triggered, this, [this] { ShowHelpExecute(); });
    connect(Action(QStringLiteral("ActionSetAppVersion")), &QAction::triggered, this,
            [this] { ActionSetAppVersionExecute(*this); });
    connect(Action(QStringLiteral("ActionEditObjects")), &QAction::triggered, this, [this] {
        if (ObjectViewBusy() || !FDM)
            return;
        TFieldDefEditor::Open(*this);
    });
    connect(Action(QStringLiteral("ActionPrint")), &QAction::triggered, this, [this] { PrintObjectsGrid(*this); });
    connect(Action(QStringLiteral("ActionExportToExcel")), &QAction::triggered, this,
            [this] { ExportObjectsGrid(*this, TExportFormat::Xls); });
    connect(Action(QStringLiteral("ActionExportToHTML")), &QAction::triggered, this,
            [this] { ExportObjectsGrid(*this, TExportFormat::Html); });
    connect(Action(QStringLiteral("ActionShowImageList")), &QAction::triggered, this, [this] { ActionShowImageListExecute(); });
    connect(Action(QStringLiteral("ActionLargeTableMode")), &QAction::triggered, this, [this] { ActionLargeTableModeExecute(); });
    // The services are tested at the moment of the click, because they may never have been made
    // and Shutdown releases them before the window itself goes.
    connect(Action(QStringLiteral("ActionCreateFuncList")), &QAction::triggered, this, [this] {
        if (FScriptServices)
            FScriptServices->Host().ActionCreateFuncListExecute();
    });
    connect(Action(QStringLiteral("ActionIncFromFile")), &QAction::triggered, this, [this] {
        if (FScriptServices)
            FScriptServices->Host().ActionIncFromFileExecute();
    });
}

// Compares object names exactly and gives nullptr for a name that is not in the table.
QAction* TFmain::Action(const QString& name) const
{
    for (QAction* action : FAL1)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TFmain::ActionShowImageListExecute()
{
    if (!FImageListWindow)
        return;
    FImageListWindow->show();
    FImageListWindow->raise();
    FImageListWindow->activateWindow();
}

void TFmain::ActionLargeTableModeExecute()
{
    // Null until the first object is opened with a factory present, so switching the mode before
    // that does nothing.
    if (FObjectViews)
        FObjectViews->SwitchLargeTableMode();
}

// Nests the window's content: FNavSplitter holds the navigation bar and PagePanel, and PagePanel
// holds two pages in one layout, of which ShowPage keeps one visible. The grid and the record
// editor share FObjectsSplitter inside the first page.
void TFmain::CreatePanels()
{
    // syspanel: hidden, hosts the view-name box until the tool bar takes it.
    auto* syspanel = NewPanel(QStringLiteral("syspanel"), 0, this);
    syspanel->hide();
    FMRUEdit = new QComboBox(syspanel);
    FMRUEdit->setObjectName(QStringLiteral("cxMRUEdit1"));
    FMRUEdit->setEditable(true);
    // Keeps Qt from adding typed text to the list by itself when Enter is pressed.
    FMRUEdit->setInsertPolicy(QComboBox::NoInsert);
    FMRUEdit->setMinimumWidth(220);
    FMRUEdit->setToolTip(QStringLiteral("Представление"));
    NameEditorControls(*FMRUEdit, QStringLiteral("Представление"));

    FViewPanel = NewPanel(QStringLiteral("ViewPanel"), 1, this);
    auto* viewLayout = new QHBoxLayout(FViewPanel);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    FNavSplitter = new QSplitter(Qt::Horizontal, FViewPanel);
    FNavSplitter->setObjectName(QStringLiteral("cxSplitter1"));
    FNavSplitter->setChildrenCollapsible(true);
    FNavSplitter->setHandleWidth(5);
    viewLayout->addWidget(FNavSplitter);

    FNavBar = new TNavBar(FNavSplitter);
    FNavBar->setObjectName(QStringLiteral("dxNavBar1"));
    FNavBar->SetLargeImages(FILBar24);
    FNavBar->SetSmallImages(FActionsImages);
    // Together with collapsible children this leaves the user two choices: a width of at least 60,
    // or a bar dragged fully shut, which the splitter reports as 0.
    FNavBar->setMinimumWidth(NavBarMinimumWidth);
    // The themed look where the desktop has a style engine, the plain one otherwise.
    FNavBar->SetViewStyle(QApplication::style() ? 13 : 9);

    auto* pages = new QWidget(FNavSplitter);
    pages->setObjectName(QStringLiteral("PagePanel"));
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);

    // The object-views page.
    FPanelObjectLists = NewPanel(QStringLiteral("PanelObjectLists"), 2, pages);
    auto* listsLayout = new QVBoxLayout(FPanelObjectLists);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(0);
    auto* panel3 = NewPanel(QStringLiteral("Panel3"), 0, FPanelObjectLists);
    panel3->setAutoFillBackground(true);
    auto* panel3Layout = new QHBoxLayout(panel3);
    panel3Layout->setContentsMargins(6, 4, 6, 4);
    FLabelCurrentLevel = new QLabel(panel3);
    FLabelCurrentLevel->setObjectName(QStringLiteral("LabelCurrentLevel"));
    QFont levelFont(QStringLiteral("Tahoma"));
    levelFont.setPixelSize(13);
    levelFont.setBold(true);
    FLabelCurrentLevel->setFont(levelFont);
    FSetFilterButton = new QPushButton(QStringLiteral("Серверный фильтр"), panel3);
    FSetFilterButton->setObjectName(QStringLiteral("btnSetFilter"));
    FSetFilterButton->setToolTip(QStringLiteral("Фильтр не установлен"));
    FSetFilterButton->setStatusTip(QStringLiteral("Фильтр не установлен"));
    FSetFilterButton->setIcon(FActionsImages->Icon(ActionImage::Filter));
    connect(FSetFilterButton, &QPushButton::clicked, this, [this] { RunHandled([this] { EditServerFilter(*this); }); });
    panel3Layout->addWidget(FLabelCurrentLevel, 1);
    panel3Layout->addWidget(FSetFilterButton);
    listsLayout->addWidget(panel3);

    FObjectsSplitter = new QSplitter(Qt::Horizontal, FPanelObjectLists);
    FObjectsSplitter->setObjectName(QStringLiteral("SplitterObjectsGrid"));
    FObjectsSplitter->setChildrenCollapsible(true);
    FObjectsSplitter->setHandleWidth(5);
    auto* grid = new QFrame(FObjectsSplitter);
    grid->setObjectName(QStringLiteral("ObjectsGrid"));
    grid->setFrameShape(QFrame::StyledPanel);
    grid->setBackgroundRole(QPalette::Base);
    grid->setAutoFillBackground(true);
    grid->setMinimumSize(NavBarMinimumWidth, NavBarMinimumWidth);
    auto* gridLayout = new QVBoxLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    FObjectsGrid = grid;
    FPanelDetailVGrids = NewPanel(QStringLiteral("PanelDetailVGrids"), 3, FObjectsSplitter);
    auto* detailLayout = new QVBoxLayout(FPanelDetailVGrids);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    auto* panel2 = NewPanel(QStringLiteral("Panel2"), 0, FPanelDetailVGrids);
    auto* panel2Layout = new QHBoxLayout(panel2);
    panel2Layout->setContentsMargins(2, 2, 2, 2);
    panel2Layout->setSpacing(1);
    auto* navigator = new QToolBar(panel2);
    navigator->setObjectName(QStringLiteral("VGDBNav"));
    navigator->setIconSize(QSize(16, 16));
    for (int image : {ActionImage::First, ActionImage::Prior, ActionImage::Next, ActionImage::Last}) {
        QAction* step = navigator->addAction(FActionsImages->Icon(image), QString());
        // The steps start disabled, as there is no record to move through yet.
        step->setEnabled(false);
    }
    panel2Layout->addWidget(navigator);
    panel2Layout->addStretch(1);
    detailLayout->addWidget(panel2);
    auto* editors = new QFrame(FPanelDetailVGrids);
    editors->setObjectName(QStringLiteral("RecordEditors"));
    editors->setFrameShape(QFrame::StyledPanel);
    editors->setBackgroundRole(QPalette::Base);
    editors->setAutoFillBackground(true);
    new QVBoxLayout(editors);
    editors->layout()->setContentsMargins(0, 0, 0, 0);
    auto* verticalGridTemplate = new QWidget(editors);
    verticalGridTemplate->setObjectName(QStringLiteral("VerticalGridTemplate"));
    verticalGridTemplate->hide();
    detailLayout->addWidget(editors, 1);
    // When the window grows, the grid takes the extra width and the record editor keeps its own.
    // SetVGPosition sets the factors again after moving the two.
    FObjectsSplitter->setStretchFactor(0, 1);
    FObjectsSplitter->setStretchFactor(1, 0);
    listsLayout->addWidget(FObjectsSplitter, 1);
    pagesLayout->addWidget(FPanelObjectLists, 1);

    // The parameter editor page; its tree, grid and property grid come with the editor.
    FPanelObjectsEdit = NewPanel(QStringLiteral("PanelObjectsEdit"), 2, pages);
    new QVBoxLayout(FPanelObjectsEdit);
    FPanelObjectsEdit->layout()->setContentsMargins(0, 0, 0, 0);
    pagesLayout->addWidget(FPanelObjectsEdit, 1);

    FNavSplitter->setStretchFactor(0, 0);
    FNavSplitter->setStretchFactor(1, 1);
    // The splitter scales these numbers to the space it really has, so 1000 is a large share for
    // the pages and not a width in pixels.
    FNavSplitter->setSizes({FNavBarWidth, 1000});
    // Follows the user's drags; setSizes does not emit this signal, so SetNavBarVisible updates
    // the same fields itself. A width of 0 means closed and is not stored: after widths of 60 and
    // then 0, FNavBarWidth is still 60 for the next opening.
    connect(FNavSplitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = FNavSplitter->sizes();
        FNavBarClosed = !sizes.isEmpty() && sizes.first() == 0;
        if (!FNavBarClosed && !sizes.isEmpty())
            FNavBarWidth = sizes.first();
    });
    setCentralWidget(FViewPanel);

    // Installed here because the filter needs the grid, which is made long after the box it
    // watches.
    FMRUEdit->installEventFilter(new TEscapeToGrid(FObjectsGrid, this));
    // Both children of the splitter have to exist for this call. No object views exist yet, so its
    // closing SyncActiveLevel does nothing.
    SetVGPosition(0);

    FSBar = new TStatusPanels(this);
    FSBar->setObjectName(QStringLiteral("SBar"));
    FSBar->SetImages(FActionsImages);
    setStatusBar(FSBar);
    connect(FSBar, &TStatusPanels::ErrorIndicatorClicked, this, &TFmain::SBarErrorPanelClick);
    connect(FSBar, &TStatusPanels::FilterPanelClicked, this, [this] { RunHandled([this] { ShowCurrentFilter(*this); }); });

    // The design size, within the screen and centred on it; props.ini replaces it.
    QSize size(1240, 760);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Caps each side at 94 percent of the free area. With 1280 by 720 free, 1240 by 760
        // becomes 1203 by 677; with 1920 by 1040 free it stays as it is.
        size = size.boundedTo(available.size() * 0.94);
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
}

// Items are first registered with the manager under a name and then placed on a bar by that name,
// so an AddLink has to follow the call that registers its item. The view-name box leaves its
// hidden panel here.
void TFmain::CreateBars()
{
    FBars = new TToolBarManager(this);
    FBars->setObjectName(QStringLiteral("dxBarManager1"));
    FBars->SetImages(FActionsImages);
    FBars->AddCategory(QStringLiteral("DB Navigator"), false);
    FBars->AddCategory(QStringLiteral("Default"));
    FBars->AddCategory(QStringLiteral("Objects"));

    FBars->AddStaticText(QStringLiteral("dxBarStatic1"), QStringLiteral("Представление"), CategoryDefault);
    FBars->AddControl(QStringLiteral("dxBarControlContainerItem1"), FMRUEdit, CategoryDefault, QStringLiteral("View Store"));
    auto* editorPosition =
        new QAction(FActionsImages->Icon(ActionImage::EditorPosition), QStringLiteral("Положение редактора"), this);
    editorPosition->setObjectName(QStringLiteral("dxBarButtonVGPosAction"));
    editorPosition->setToolTip(editorPosition->text());
    editorPosition->setStatusTip(editorPosition->text());
    // Steps through 0, 1, 2 and back to 0: the record editor right of the grid, below it, above
    // it.
    connect(editorPosition, &QAction::triggered, this, [this] { SetVGPosition((FVGPosition + 1) % 3); });
    FBars->AddButton(QStringLiteral("dxBarButtonVGPos"), editorPosition, CategoryDefault, TBarPaintStyle::Glyph);
    FBars->AddButton(QStringLiteral("dxBarButtonPrint"), Action(QStringLiteral("ActionPrint")), CategoryDefault,
                     TBarPaintStyle::CaptionAndGlyph);
    FBars->AddButton(QStringLiteral("dxBarButtonExcel"), Action(QStringLiteral("ActionExportToExcel")), CategoryDefault,
                     TBarPaintStyle::CaptionAndGlyph);
    FBars->AddButton(QStringLiteral("dxBarButtonHTML"), Action(QStringLiteral("ActionExportToHTML")), CategoryDefault,
                     TBarPaintStyle::CaptionAndGlyph);
    TBarItem* exportMenu =
        FBars->AddSubMenu(QStringLiteral("dxBarSubItemExport"), QStringLiteral("Экспорт"), ActionImage::Export, CategoryDefault);
    // The menu takes the same QAction objects as the separate buttons, so enabling or disabling
    // one of them shows in both places.
    exportMenu->Menu()->addAction(Action(QStringLiteral("ActionExportToExcel")));
    exportMenu->Menu()->addAction(Action(QStringLiteral("ActionExportToHTML")));
    // Starts with an empty menu; ApplicationEventsIdle keeps the button disabled for as long as
    // the menu has no entries.
    FBars->AddSubMenu(QStringLiteral("dxBarUserFunctions"), QStringLiteral("Операции"), ActionImage::Operations, CategoryDefault);
    FBars->AddButton(QStringLiteral("dxBarButtonLargeTableMode"), Action(QStringLiteral("ActionLargeTableMode")), CategoryDefault,
                     TBarPaintStyle::Glyph);
    FBars->AddButton(QStringLiteral("dxBarButtonRefresh"), Action(QStringLiteral("ActionRefresh")), CategoryDefault,
                     TBarPaintStyle::Glyph);
    TBarItem* about = FBars->AddButton(QStringLiteral("dxBarButtonAbout"), Action(QStringLiteral("ActionShowAbout")),
                                       CategoryDefault, TBarPaintStyle::Glyph);
    auto* helpMenu = new QMenu(this);
    helpMenu->setObjectName(QStringLiteral("dxBarPopupMenuHelp"));
    helpMenu->addAction(Action(QStringLiteral("ShowHelp")));
    helpMenu->addAction(Action(QStringLiteral("ActionShowAbout")));
    about->SetDropDownMenu(helpMenu);

    TBar* showObjects = FBars->AddBar(QStringLiteral("ShowObjects"), QStringLiteral("Объекты"), 0);
    // The bar cannot be closed; its items are the user's to arrange like those of any bar.
    showObjects->SetAllowClose(false);
    showObjects->AddLink(QStringLiteral("dxBarStatic1"));
    showObjects->AddLink(QStringLiteral("dxBarControlContainerItem1"));
    showObjects->AddLink(QStringLiteral("dxBarButtonVGPos"));
    // The second argument starts a new group on the bar, as beginGroup does in the navigator table
    // below.
    showObjects->AddLink(QStringLiteral("dxBarButtonPrint"), true);
    showObjects->AddLink(QStringLiteral("dxBarSubItemExport"));
    showObjects->AddLink(QStringLiteral("dxBarUserFunctions"));
    showObjects->AddLink(QStringLiteral("dxBarButtonLargeTableMode"), true);
    showObjects->AddLink(QStringLiteral("dxBarButtonRefresh"));
    showObjects->AddLink(QStringLiteral("dxBarButtonAbout"), true);

    // The data-set navigator of the field definitions (parameter editor page).
    struct TNavigatorButton {
        const char* name;
        const char* caption;
        int image;
        bool beginGroup;
    };
    // The position in this table is the number given to NavigatorExecute, whose cases run from 0
    // for append to 4 for cancel. The first entry is also the one ApplicationEventsIdle enables
    // and disables, so rows cannot be reordered here alone.
    const TNavigatorButton buttons[] = {
        {"dxBarDBNavInsert1", "Добавить", ActionImage::Add, false},
        {"dxBarDBNavDelete1", "Удалить", ActionImage::Delete, false},
        {"dxBarDBNavEdit1", "Редактировать", ActionImage::Edit, false},
        {"dxBarDBNavPost1", "Сохранить", ActionImage::Save, true},
        {"dxBarDBNavCancel1", "Отмена", ActionImage::Cancel, false},
    };
    TBar* editObjects = FBars->AddBar(QStringLiteral("EditObjects"), QStringLiteral("Свойства"), 1);
    for (int i = 0; i < int(std::size(buttons)); ++i) {
        auto* action = new QAction(FActionsImages->Icon(buttons[i].image), QString::fromUtf8(buttons[i].caption), this);
        action->setObjectName(QString::fromLatin1(buttons[i].name) + QStringLiteral("Action"));
        // The index is captured by value; a reference would outlive the loop variable.
        connect(action, &QAction::triggered, this, [this, i] { NavigatorExecute(i); });
        FNavigatorActions.append(action);
        FBars->AddButton(QString::fromLatin1(buttons[i].name), action, CategoryNavigator, TBarPaintStyle::CaptionAndGlyph);
        editObjects->AddLink(QString::fromLatin1(buttons[i].name), buttons[i].beginGroup);
    }
    // Hidden at the start because it belongs to the parameter editor page. OpenObjectView hides it
    // again when it returns to the object page without object views.
    editObjects->SetVisible(false);
}

void TFmain::CreateNavBarDesignContent()
{
    // Made for each user before the session is known; FormCreate removes the group again when the
    // user turns out not to be an administrator.
    TNavBarGroup* admin = FNavBar->AddGroup(QStringLiteral("NBGAdmin"), QStringLiteral("Управление"));
    admin->SetImageIndex(BarImage::Administration);
    admin->SetShowAsIcons(true);
    // Makes the image index of the item below count in FActionsImages, the list given to the bar
    // as its small images.
    admin->SetUseSmallImages(true);
    TNavBarItem* item = admin->AddItem(QStringLiteral("NBIEditObjects"), Action(QStringLiteral("ActionEditObjects")));
    item->SetImageIndex(ActionImage::Edit);
}

// ---- UI population ----------------------------------------------------------------------------------

void TFmain::PopulateFromSession()
{
    // 1. One navigation item and one bar button per sidebar operation of the role.
    for (TBOUserFuncAction* action : FDM->ALBar())
        AddSidebarAction(action);

    // 2. The eleven custom sub-menus, for the user's bar customisation.
    for (int i = 0; i <= 10; ++i)
        FBars->AddSubMenu(QStringLiteral("tbcustomSubItem%1").arg(i), QStringLiteral("CustomSubItem%1").arg(i), -1,
                          CategoryObjects);

    // 3. Administration at position 8 (or last), collapsed.
    if (TNavBarGroup* admin = FNavBar->FindGroup(QStringLiteral("NBGAdmin"))) {
        // Moved after the sidebar groups have been added, since the position only makes sense once
        // they are there.
        FNavBar->MoveGroup(admin, 8);
        admin->SetExpanded(false);
    }

    // 4.
    LoadUserLayout();
    StartupMark("sidebar actions, user layout");

    // 5.-7.
    const QString startObject = FDM->StartObjectName();
    if (!startObject.isEmpty())
        OpenObjectView(startObject);
    StartupMark("start object view");
    // A title "Stock" with the role "Manager" becomes "Stock [Manager]"; without a role caption
    // the title stays as it was.
    if (!FDM->RoleCaption().isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" [") + FDM->RoleCaption() + QLatin1Char(']'));
    if (!FDM->UserIsAdmin())
        FFilterDlg->CBSaveToBase()->hide();
}

// Operations with the same group name end up in one group: the first one creates it and the later
// ones find it by its caption.
void TFmain::AddSidebarAction(TBOUserFuncAction* action)
{
    const QString groupName = action->GroupName();
    TNavBarGroup* group = FNavBar->FindGroupByCaption(groupName);
    if (!group) {
        // Starts from the number of groups and moves on while the name is taken. With only the
        // administration group present the first new group is NBGroup1; with no group at all it is
        // NBGroup0.
        int number = FNavBar->GroupCount();
        while (FNavBar->FindGroup(QStringLiteral("NBGroup%1").arg(number)))
            ++number;
        group = FNavBar->AddGroup(QStringLiteral("NBGroup%1").arg(number));
        group->SetImageIndex(BarImage::Folder);
    }
    // A new group has no caption until this line, and later operations of the same group could not
    // find it without one.
    group->SetCaption(groupName);

    // One QAction serves both the navigation item and the bar button, so a change to its state
    // shows in both.
    QAction& shown = WindowAction(*action);
    shown.setIcon(FILBar24->Icon(action->ImageIndex()));
    shown.setStatusTip(action->text());
    TNavBarItem* item = group->AddItem(action->Name(), &shown);
    item->SetImageIndex(action->ImageIndex());
    // The bar opens on the group that holds the start object.
    if (action->ObjectName() == FDM->StartObjectName())
        FNavBar->SetActiveGroup(group);
    group->SetVisible(true);

    // The prefix keeps these names apart from the other bar items: an operation Orders becomes
    // tbbtn_Orders.
    FBars->AddButton(QStringLiteral("tbbtn_") + action->Name(), &shown, CategoryObjects, TBarPaintStyle::Caption);
}

// ---- Pages and panels ------------------------------------------------------------------------------

void TFmain::LayoutPanels(QWidget* container)
{
    for (QObject* child : container->children()) {
        auto* panel = qobject_cast<QFrame*>(child);
        // Widgets without a tag are not changed but still walked through. That is how the pages
        // are reached, which lie beneath an untagged splitter and PagePanel.
        if (!panel || !panel->property(TagProperty).isValid()) {
            if (auto* widget = qobject_cast<QWidget*>(child))
                LayoutPanels(widget);
            continue;
        }
        const int tag = panel->property(TagProperty).toInt();
        if (tag > 0) {
            panel->setFrameShape(QFrame::NoFrame);
            panel->setLineWidth(1);
        }
        if (tag == 1 || tag == 2)
            panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Pages start explicitly hidden, which is the state ShowPage looks for before it shows
        // one.
        if (tag == 2)
            panel->hide();
        LayoutPanels(panel);
    }
}

void TFmain::ShowPage(QWidget* panel)
{
    // Asks for isHidden and not for isVisible: before the main window is on the screen nothing is
    // visible, yet a page already chosen counts as shown and is left alone.
    if (!panel || !panel->isHidden())
        return;
    // The other pages are hidden before this one appears, so the layout never has to fit two at
    // once. Siblings without a tag read as 0 and are not touched.
    if (QWidget* parent = panel->parentWidget())
        for (QObject* child : parent->children())
            if (auto* sibling = qobject_cast<QWidget*>(child))
                if (sibling != panel && sibling->property(TagProperty).toInt() == 2)
                    sibling->hide();
    panel->show();
}

// ---- Object views -------------------------------------------------------------------------------------

void TFmain::OpenObjectView(const QString& objectName, const QString& extraCaption)
{
    // Tested before the question about pending edits, so a request arriving during a load is
    // dropped without a message box.
    if (ObjectViewBusy() || !FDM)
        return;
    if (!ConfirmPendingEdits())
        return;
    // Begins after the question and lasts to the end of the method, on each way out, so no second
    // object can be opened during the load.
    TObjectViewBusyScope busy;
    TLongOperation operation;
    if (TObjectViewsPage* views = MakeObjectViews()) {
        views->OpenObjectView(objectName, extraCaption);
        return;
    }
    // Without the object views: the object is loaded, the page shows its caption over an empty
    // grid. A failed load has shown its box and asked for the end of the program.
    TBizObject* object = nullptr;
    try {
        object = GetBizObject(*FDM, objectName);
    } catch (...) {
        // Leaves before the caption, the active name or the page has changed, so what was shown
        // stays in place.
        return;
    }
    QString caption = object->GetCaption();
    if (!extraCaption.isEmpty())
        caption += QLatin1Char(' ') + extraCaption;
    FLabelCurrentLevel->setText(QLatin1Char(' ') + caption);
    // Set only after a successful load, as RefreshActiveLevel and ConfirmPendingEdits look the
    // object up by this name.
    FActiveLevelName = objectName;
    if (TBar* bar = FBars->FindBar(QStringLiteral("EditObjects")))
        bar->SetVisible(false);
    if (TBar* bar = FBars->FindBar(QStringLiteral("ShowObjects")))
        bar->SetVisible(true);
    ShowPage(FPanelObjectLists);
}

// Reached from the data module before it clears its cache, and from Shutdown. The layout is stored
// first, while the grid still shows it.
void TFmain::CloseObjectViews()
{
    // The named layout shown is kept as it is now, as leaving it for another would keep it.
    if (FGridViewStore)
        FGridViewStore->StoreCurrentLayout();
    if (FObjectViews)
        FObjectViews->CloseObjectViews(QString());
    // An empty name tells the refresh and the edit check that nothing is shown, so they do not ask
    // for an object whose view is gone.
    FActiveLevelName.clear();
}

TObjectViewsPage* TFmain::MakeObjectViews()
{
    // Made once and then reused. Without a factory the result is nullptr, and OpenObjectView falls
    // back to the bare page.
    if (!FObjectViews && FCreateObjectViews)
        FObjectViews = FCreateObjectViews(*this);
    return FObjectViews.get();
}

void TFmain::SyncActiveLevel()
{
    if (FObjectViews)
        FObjectViews->SyncActiveLevel();
}

// True means the caller may leave the current object. It is true at once when no object is active,
// when there is no data set, or when the data set is inactive or merely browsing.
bool TFmain::ConfirmPendingEdits()
{
    if (FActiveLevelName.isEmpty())
        return true;
    TDataSet* dataSet = GetBizObject(*FDM, FActiveLevelName)->GetDataSet();
    if (!dataSet || dataSet->State() == TDataSetState::Browse || dataSet->State() == TDataSetState::Inactive)
        return true;
    switch (Dialogs().MessageBox(QStringLiteral("Данные в режиме изменения. Сохранить?"), ApplicationTitle(), TMsgIcon::Question,
                                 TMsgButtons::YesNoCancel)) {
    case TMsgResult::Cancel: return false;
    case TMsgResult::Yes:
        // A post its event script refuses keeps the row in edit, and the caller stays with it.
        try {
            // Only EAbort is turned into an answer here; another failure of the post passes on to
            // the caller, and the new object is not opened.
            dataSet->Post();
        } catch (const EAbort&) {
            return false;
        }
        return true;
    // The answer No lands here: the edits are dropped and the caller goes on.
    default: dataSet->Cancel(); return true;
    }
}

void TFmain::SetVGPosition(int position)
{
    // The value may come straight from props.ini, so a number outside 0 to 2 falls back to the
    // side-by-side arrangement.
    if (position < 0 || position > 2)
        position = 0;
    FVGPosition = position;
    if (position == 0) {
        FObjectsSplitter->setOrientation(Qt::Horizontal);
        // Inserting a widget the splitter already holds moves it, so placing one of the two at
        // index 0 is enough to fix the order of both.
        FObjectsSplitter->insertWidget(0, FObjectsGrid);
        FObjectsSplitter->setSizes({1000, DetailPanelWidth});
    } else {
        FObjectsSplitter->setOrientation(Qt::Vertical);
        if (position == 1)
            FObjectsSplitter->insertWidget(0, FObjectsGrid);
        else
            FObjectsSplitter->insertWidget(0, FPanelDetailVGrids);
        // Closed and opened again, so the record editor takes its new place with a fair share.
        const int total = qMax(FObjectsSplitter->height(), 400);
        // The editor gets two fifths of the height. Before the window is laid out the height may
        // be tiny, so at least 400 is assumed, giving 160 for the editor and 240 for the grid.
        const int editor = total * 2 / 5;
        FObjectsSplitter->setSizes(position == 1 ? QList<int>{total - editor, editor} : QList<int>{editor, total - editor});
    }
    // The factors belong to positions, not widgets, and the move above may have swapped the two,
    // so each is looked up again.
    FObjectsSplitter->setStretchFactor(FObjectsSplitter->indexOf(FObjectsGrid), 1);
    FObjectsSplitter->setStretchFactor(FObjectsSplitter->indexOf(FPanelDetailVGrids), 0);
    SyncActiveLevel();
}

// Returns true while the bar is closed. WriteProperties stores the value in this sense and
// ReadProperties passes it to SetNavBarVisible, where true closes the bar, so the three have to
// keep the same meaning.
bool TFmain::NavBarVisible() const { return FNavBarClosed; }

void TFmain::SetNavBarVisible(bool collapsed)
{
    FNavBarClosed = collapsed;
    const QList<int> sizes = FNavSplitter->sizes();
    // Until the splitter has been laid out its sizes may add up to 0; the window's width then
    // stands in for the total.
    const int total = sizes.size() == 2 && sizes[0] + sizes[1] > 0 ? sizes[0] + sizes[1] : width();
    if (collapsed) {
        // Remembers the open width for the next opening. A bar that is closed already reports 0,
        // which must not replace it.
        if (!sizes.isEmpty() && sizes.first() > 0)
            FNavBarWidth = sizes.first();
        FNavSplitter->setSizes({0, total});
    } else {
        // With a total of 1240 and a stored width of 200 the pages get 1040. The floor of 1 keeps
        // them from a zero or negative size when the total is smaller than the stored width.
        FNavSplitter->setSizes({FNavBarWidth, qMax(total - FNavBarWidth, 1)});
    }
}

void TFmain::RefreshActiveLevel(bool hard)
{
    if (FActiveLevelName.isEmpty())
        return;
    try {
        GetBizObject(*FDM, FActiveLevelName)->Refresh(hard);
    } catch (...) {
        // A refresh that fails leaves the rows as they were; the next one may succeed.
    }
}

void TFmain::ActionRefreshExecute(QAction* sender)
{
    // A null sender counts as a plain refresh.
    RefreshActiveLevel(sender && sender->objectName() == QLatin1String("ActionHardRefresh"));
}

void TFmain::ShowHelpExecute()
{
    const QString file = FindHelpFile(HelpFolders());
    // Without a help file F1 does nothing and shows no message.
    if (!file.isEmpty())
        OpenWithShell(file, QString(), TShowMode::Normal);
}

void TFmain::NavigatorExecute(int button)
{
    if (!FDM)
        return;
    // The parameter editor's own rules (its delete asks its questions) once it has been opened.
    if (TFieldDefEditor* editor = TFieldDefEditor::Find(*this)) {
        editor->NavigatorExecute(button);
        return;
    }
    TDataSet& fieldDefs = FDM->ADOTFieldDefs();
    // With the field definitions closed the buttons have nothing to act on.
    if (!fieldDefs.Active())
        return;
    // A refused operation (EAbort) ends the button's work quietly.
    try {
        // The numbers follow the order of the button table in CreateBars.
        switch (button) {
        case 0: fieldDefs.Append(); break;
        case 1:
            // The empty test comes first, so the question is not asked when there is no record to
            // delete.
            if (!fieldDefs.IsEmpty() && Dialogs().AskOkCancel(QStringLiteral("Удалить запись?"), ApplicationTitle()))
                fieldDefs.Delete();
            break;
        case 2: fieldDefs.Edit(); break;
        case 3: fieldDefs.Post(); break;
        case 4: fieldDefs.Cancel(); break;
        default: break;
        }
    } catch (const EAbort&) {
    }
}

// ---- Idle updates ---------------------------------------------------------------------------------------

void TFmain::ApplicationEventsIdle()
{
    // The first flag stops the updates from entering themselves, and the second stops them once
    // Shutdown has begun to release what they read.
    if (FInIdle || FShutDown)
        return;
    FInIdle = true;
    if (FDM && FDM->ADOTFieldDefs().Active() && !FNavigatorActions.isEmpty()) {
        // A new record can be started only while browsing, so the insert button is off during an
        // edit or an insert.
        const bool browsing = FDM->ADOTFieldDefs().State() == TDataSetState::Browse;
        if (FNavigatorActions.first()->isEnabled() != browsing)
            FNavigatorActions.first()->setEnabled(browsing);
    }
    if (TBarItem* operations = FBars->FindItem(QStringLiteral("dxBarUserFunctions"))) {
        const bool any = operations->Menu() && !operations->Menu()->isEmpty();
        if (operations->Action()->isEnabled() != any)
            operations->Action()->setEnabled(any);
    }
    FInIdle = false;
}

// ---- Errors ---------------------------------------------------------------------------------------------------

void TFmain::ApplicationEventsException(std::exception_ptr error)
{
    const TExceptionInfo info = DescribeException(error);
    // A deliberate abort and the end-of-data message count as normal flow: they are neither logged
    // nor shown.
    if (info.IsAbort || IsEndOfDataError(info.Message))
        return;
    TErrorLog log = FErrorLogPath.isEmpty() ? TErrorLog() : TErrorLog(FErrorLogPath);
    // An error that cannot be logged ends the program with exit code 1, after a box that carries
    // its text. The flag also keeps Shutdown from saving the layout.
    if (!log.Append(QDateTime::currentDateTime(), info.ClassName, info.Message)) {
        ShowErrorBox(ErrorLogFailureText(info.Message));
        FTerminationRequested = true;
        QCoreApplication::exit(1);
        return;
    }
    FSBar->SetErrorIndicatorVisible(true);
    FLastErrorText = ::LastErrorText(info.Message);
    // A database error gets its box at once. Other errors just light the indicator, and their text
    // waits in FLastErrorText for a click on it.
    if (info.IsDatabaseError)
        ShowErrorBox(info.Message);
}

void TFmain::SBarErrorPanelClick()
{
    if (!FSBar->ErrorIndicatorVisible())
        return;
    ShowErrorBox(FLastErrorText);
    // Reading the message counts as having seen it, so the indicator stays off until the next
    // error.
    FSBar->SetErrorIndicatorVisible(false);
}

// ---- User layout -------------------------------------------------------------------------------------------

void TFmain::LoadUserLayout()
{
    const QString folder = PerUserFolder();
    // The sidebar buttons and the custom sub-menus have been registered by now, so bars that hold
    // them can be restored.
    FBars->LoadFromIniFile(folder + QStringLiteral("bar.ini"));
    ReadProperties(folder + QStringLiteral("props.ini"));
}

void TFmain::SaveUserLayout()
{
    const QString folder = PerUserFolder();
    WriteProperties(folder + QStringLiteral("props.ini"));
    FBars->SaveToIniFile(folder + QStringLiteral("bar.ini"));
}

void TFmain::ReadProperties(const QString& path)
{
    // On a first start there is no file, and the size and position set in CreatePanels stay.
    if (!QFileInfo::exists(path))
        return;
    QSettings props(path, QSettings::IniFormat);
    props.beginGroup(QString::fromLatin1(PropertiesSection));
    // Reused for each number: a missing or malformed value leaves it false, so such a value is
    // ignored instead of being read as 0.
    bool ok = false;
    const int left = props.value(QStringLiteral("Left")).toInt(&ok);
    const bool hasLeft = ok;
    const int top = props.value(QStringLiteral("Top")).toInt(&ok);
    const bool hasTop = ok;
    const int width = props.value(QStringLiteral("Width")).toInt(&ok);
    const bool hasWidth = ok && width >= 200;
    const int height = props.value(QStringLiteral("Height")).toInt(&ok);
    const bool hasHeight = ok && height >= 150;
    // Applied before the position, because the screen test below works with the size the window
    // has by then. Width and height count only as a pair, with minimums of 200 and 150.
    if (hasWidth && hasHeight)
        resize(width, height);
    if (hasLeft && hasTop && OnSomeScreen(QRect(left, top, this->width(), this->height())))
        move(left, top);
    // 0 normal, 1 minimised, 2 maximised; a window is never restored minimised.
    if (props.value(QStringLiteral("WindowState")).toInt() == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (props.contains(QStringLiteral("VGPosition")))
        SetVGPosition(props.value(QStringLiteral("VGPosition")).toInt());
    if (props.contains(QStringLiteral("NavBarVisible"))) {
        const QString value = props.value(QStringLiteral("NavBarVisible")).toString();
        // "True", "true" and "1" close the bar; other text, such as "0", opens it.
        SetNavBarVisible(value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1"));
    }
    props.endGroup();
}

void TFmain::WriteProperties(const QString& path) const
{
    // The file is started afresh, so old keys do not linger beside the ones set below.
    QFile::remove(path);
    QSettings props(path, QSettings::IniFormat);
    props.beginGroup(QString::fromLatin1(PropertiesSection));
    // Left and Top are where the frame stands, as move() takes them back; Width and Height are
    // the inside, as resize() takes them. (The inside's corner lies a title bar lower, which
    // moved the window down by that much at every start.)
    const QRect inside = isMaximized() ? normalGeometry() : geometry();
    // For a frame at (100, 100) with the inside at (108, 131) the offset is (8, 31), and taking it
    // from the inside's corner gives (100, 100) again. A maximised window uses its normal
    // geometry, so the next start knows the size to return to.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    const QPoint corner = inside.topLeft() - frameOffset;
    props.setValue(QStringLiteral("Height"), inside.height());
    props.setValue(QStringLiteral("Left"), corner.x());
    props.setValue(QStringLiteral("Top"), corner.y());
    props.setValue(QStringLiteral("Width"), inside.width());
    props.setValue(QStringLiteral("WindowState"), isMaximized() ? 2 : isMinimized() ? 1 : 0);
    props.setValue(QStringLiteral("VGPosition"), FVGPosition);
    props.setValue(QStringLiteral("NavBarVisible"), NavBarVisible());
    props.endGroup();
    // Writes the file now instead of leaving it to a later moment in the shutdown.
    props.sync();
}

// ---- Shutdown ---------------------------------------------------------------------------------------------------

QMenu* TFmain::createPopupMenu() { return FBars->CreateBarsMenu(this); }

void TFmain::closeEvent(QCloseEvent* event)
{
    // The main window's end is the program's end, also while the image-list window is open.
    QMainWindow::closeEvent(event);
    // The base class may leave the event refused; the program then keeps running.
    if (event->isAccepted())
        QCoreApplication::quit();
}

// Runs once, whichever of the destructor and the failed constructor calls it, and copes with a
// window that was only partly built. A step that fails is reported and the following ones still
// run.
void TFmain::Shutdown()
{
    if (FShutDown)
        return;
    // Set before any work, so an idle update or a second call during the steps below returns at
    // once.
    FShutDown = true;
    disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    FFilterDlg.reset();
    if (FDM) {
        // The layout is kept only for a window that came up: a failed start writes nothing.
        if (!FTerminationRequested) {
            try {
                SaveUserLayout();
            } catch (...) {
                HandleApplicationException(std::current_exception());
            }
        }
        // Closes the views while the data module and the hooks are still in place. The cache hook
        // can go afterwards, since ClearObjectCache then finds no views left to close.
        CloseObjectViews();
        FDM->SetBeforeClearObjectCacheHook({});
        FDM->SetShowObjectHook({});
        // Pending edits are saved (or dropped) while the script host that validates them is
        // still there.
        try {
            FDM->ClearObjectCache();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
        // The script services were built on a reference to the data module, so they go before it.
        FScriptServices.reset();
        FDM.reset();
    }
    if (FGridViewStore) {
        try {
            // Comes after CloseObjectViews, which has put the last layout shown into the store.
            FGridViewStore->Save();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
    }
}
