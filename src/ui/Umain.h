#pragma once
// TFmain: the program's only working window. A navigation bar with the role's operations on the
// left, two pages on the right (the object views and the parameter editor, one shown at a time),
// the tool bars "Объекты" and "Свойства", the status bar and the action list AL1. Its creation
// runs the main-window start-up: the data module, the filter dialog, the grid view store, the
// session and the population of the navigation bar and tool bars from the role's operations,
// then the user's layout from bar.ini and props.ini and the role's start object.
//
// Each action runs a member of the window or a function of the file that does its work (printing
// and export in GridPrintExport.h, the server filter in UfilterDlg.h). The window owns its object
// views (TObjectViewsPage, the program's in Uogrid.h) and its script services (ScriptServices.h);
// a window made without them shows the pages empty and runs no scripts.

#include "bizobjects/BusyCursor.h"

#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class TDataSet;
class TDM;
class TFFilterDlg;
class TGridViewStore;
class TImageList;
class TNavBar;
class TNavBarGroup;
class TScriptServices;
class TStatusPanels;
class TToolBarManager;
class TFmain;

// "tavro/" + AppName inside the per-user application-data folder, created when missing; with a
// trailing "/". bar.ini and props.ini live there.
QString PerUserFolder();

// The object-views page as the window drives it: TObjectViews (Uogrid.h) in the program.
class TObjectViewsPage {
public:
    virtual ~TObjectViewsPage() = default;
    // Shows an object's records in the object-views page (grid level, record editor, operations);
    // the window has checked the busy flag and the pending edits.
    virtual void OpenObjectView(const QString& objectName, const QString& extraCaption) = 0;
    // Lets the views of that object go, or every view for an empty name (before the object
    // cache is cleared).
    virtual void CloseObjectViews(const QString& objectName) = 0;
    // Follows the active level: its record editor, with the layout of the record editor position.
    virtual void SyncActiveLevel() = 0;
    // ActionLargeTableMode: the switch between operator mode and analytics mode.
    virtual void SwitchLargeTableMode() = 0;
};

// The process-wide busy flag: set while an object view is being opened. While it is set, opening
// another object and opening the parameter editor do nothing.
bool ObjectViewBusy();
class TObjectViewBusyScope {
public:
    TObjectViewBusyScope();
    ~TObjectViewBusyScope();
    TObjectViewBusyScope(const TObjectViewBusyScope&) = delete;
    TObjectViewBusyScope& operator=(const TObjectViewBusyScope&) = delete;
};

// A long operation on the GUI thread: the busy cursor and the application hint while it lasts;
// KeepPainting lets pending paint and timer events run between its steps (user input waits).
class TLongOperation {
public:
    explicit TLongOperation(const QString& hint = {});
    ~TLongOperation();
    TLongOperation(const TLongOperation&) = delete;
    TLongOperation& operator=(const TLongOperation&) = delete;
    static void KeepPainting();
};

// The running main window (the most recently created one that still exists).
TFmain* Fmain();

class TFmain : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(int VGPosition READ VGPosition WRITE SetVGPosition)
    Q_PROPERTY(bool NavBarVisible READ NavBarVisible WRITE SetNavBarVisible)
public:
    // What the window is made with. Tests prepare the data module (data file, settings, user)
    // before the session opens.
    struct TSetup {
        std::function<void(TDM&)> PrepareSession;
        // The object views, made when the first object is opened; without them the page shows
        // the object's caption over an empty grid.
        std::function<std::unique_ptr<TObjectViewsPage>(TFmain&)> CreateObjectViews;
        // The script host and the window's services for scripts (ScriptServices.h): made before
        // the session opens, released before the data module goes.
        bool ScriptServices = false;
    };

    TFmain();
    explicit TFmain(const TSetup& setup);
    ~TFmain() override;

    // True when the start-up failed (its error box was shown); the program then ends.
    bool TerminationRequested() const { return FTerminationRequested; }

    TDM* DM() const { return FDM.get(); }
    TFFilterDlg* FilterDlg() const { return FFilterDlg.get(); }
    TGridViewStore* GridViewStore() const { return FGridViewStore; }
    TImageList* ActionsImages() const { return FActionsImages; }
    TImageList* ILBar24() const { return FILBar24; }
    TNavBar* NavBar() const { return FNavBar; }
    TToolBarManager* BarManager() const { return FBars; }
    TStatusPanels* SBar() const { return FSBar; }
    QComboBox* ViewNameBox() const { return FMRUEdit; }  // cxMRUEdit1
    QLabel* LabelCurrentLevel() const { return FLabelCurrentLevel; }
    QPushButton* SetFilterButton() const { return FSetFilterButton; }
    QWidget* ObjectsGrid() const { return FObjectsGrid; }
    QWidget* PanelObjectLists() const { return FPanelObjectLists; }
    QWidget* PanelObjectsEdit() const { return FPanelObjectsEdit; }
    QWidget* PanelDetailVGrids() const { return FPanelDetailVGrids; }
    QSplitter* NavSplitter() const { return FNavSplitter; }          // cxSplitter1
    QSplitter* ObjectsSplitter() const { return FObjectsSplitter; }  // SplitterObjectsGrid
    // The actions of AL1 by name ("ActionRefresh", "ShowHelp", ...); nullptr for another name.
    QAction* Action(const QString& name) const;
    QList<QAction*> AL1() const { return FAL1; }

    // Panels carry a "Tag": positive ones get a bevel, 1 fills its parent, 2 fills it and starts
    // hidden (the interchangeable pages).
    static void LayoutPanels(QWidget* container);
    // Shows a page and hides the other Tag-2 panels beside it.
    void ShowPage(QWidget* panel);

    // Before any switch of object: asks to save an edited record of the active level.
    // False when the user cancelled (the caller abandons its operation).
    bool ConfirmPendingEdits();

    // Record editor position: 0 right of the grid, 1 below it, 2 above it.
    int VGPosition() const { return FVGPosition; }
    void SetVGPosition(int position);
    // The closed state of the navigation bar's splitter: true while the bar is collapsed.
    bool NavBarVisible() const;
    void SetNavBarVisible(bool collapsed);

    void LoadUserLayout();
    void SaveUserLayout();

    // Opens an object in the object-views page (navigation items, the start object, scripts).
    // Does nothing while the busy flag is set or when the user keeps a pending edit.
    void OpenObjectView(const QString& objectName, const QString& extraCaption = {});
    void CloseObjectViews();
    // The object views once made (the first object opened); nullptr before that and in a window
    // made without them. MakeObjectViews makes them now when the window has them.
    TObjectViewsPage* ObjectViews() const { return FObjectViews.get(); }
    TObjectViewsPage* MakeObjectViews();
    // The script host of the session and the window's services for scripts; nullptr in a window
    // made without them and once the session has gone.
    TScriptServices* ScriptServices() const { return FScriptServices.get(); }
    // The window ActionShowImageList shows (the image-list window of the start-up).
    void SetImageListWindow(QWidget* window) { FImageListWindow = window; }
    // The level the object views show as active (its business object's name); empty for none.
    const QString& ActiveLevelName() const { return FActiveLevelName; }
    void SetActiveLevelName(const QString& name) { FActiveLevelName = name; }
    void SyncActiveLevel();

    // Refresh of the active level (F5), or its data set closed and re-opened (Ctrl+F5).
    void RefreshActiveLevel(bool hard);

    // The application exception handler: log, red indicator, last error text, database errors shown.
    void ApplicationEventsException(std::exception_ptr error);
    const QString& LastErrorText() const { return FLastErrorText; }
    // The error log file the handler writes; tests name their own.
    void SetErrorLogPath(const QString& path) { FErrorLogPath = path; }
    // Status panel 4 clicked: the last error shown, the indicator hidden.
    void SBarErrorPanelClick();

    // The idle updates of the tool bar items.
    void ApplicationEventsIdle();

    // The shutdown of the window's parts in their order: the filter dialog, the user layout, the
    // object views, the object cache, the session, then the grid view store. Idempotent; the
    // destructor runs it.
    void Shutdown();

protected:
    QMenu* createPopupMenu() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const TSetup& setup);
    void CreateActions();
    void CreatePanels();
    void CreateBars();
    void CreateNavBarDesignContent();
    void PopulateFromSession();
    void AddSidebarAction(class TBOUserFuncAction* action);
    void ActionRefreshExecute(QAction* sender);
    void ActionShowImageListExecute();
    void ActionLargeTableModeExecute();
    void ShowHelpExecute();
    void NavigatorExecute(int button);
    void ReadProperties(const QString& path);
    void WriteProperties(const QString& path) const;

    // The wait cursor the business objects show while they reload rows or run scripts.
    class TBusyCursor : public TBusyIndicator {
    public:
        void ShowBusy() override;
        void HideBusy() override;
        void ProcessEvents() override;
    };

    TBusyCursor FBusyCursor;
    std::unique_ptr<TDM> FDM;
    std::unique_ptr<TScriptServices> FScriptServices;
    std::function<std::unique_ptr<TObjectViewsPage>(TFmain&)> FCreateObjectViews;
    std::unique_ptr<TObjectViewsPage> FObjectViews;
    QPointer<QWidget> FImageListWindow;
    std::unique_ptr<TFFilterDlg> FFilterDlg;
    TGridViewStore* FGridViewStore = nullptr;
    TImageList* FActionsImages = nullptr;
    TImageList* FILBar24 = nullptr;
    TNavBar* FNavBar = nullptr;
    TToolBarManager* FBars = nullptr;
    TStatusPanels* FSBar = nullptr;
    QComboBox* FMRUEdit = nullptr;
    QLabel* FLabelCurrentLevel = nullptr;
    QPushButton* FSetFilterButton = nullptr;
    QFrame* FViewPanel = nullptr;
    QFrame* FPanelObjectLists = nullptr;
    QFrame* FPanelObjectsEdit = nullptr;
    QFrame* FPanelDetailVGrids = nullptr;
    QWidget* FObjectsGrid = nullptr;
    QSplitter* FNavSplitter = nullptr;
    QSplitter* FObjectsSplitter = nullptr;
    QList<QAction*> FAL1;
    QList<QAction*> FNavigatorActions;  // Добавить, Удалить, Редактировать, Сохранить, Отмена
    int FVGPosition = 0;
    int FNavBarWidth = 230;  // the width the navigation bar takes when it is opened again
    bool FNavBarClosed = false;
    QString FActiveLevelName;
    QString FLastErrorText;
    QString FErrorLogPath;
    bool FTerminationRequested = false;
    bool FShutDown = false;
    bool FInIdle = false;
};
