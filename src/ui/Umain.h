#pragma once
// TFmain: the program's only working window. A navigation bar with the role's operations on the
// left, two pages on the right (the object views and the parameter editor, one shown at a time),
// the tool bars "Объекты" and "Свойства", the status bar and the action list AL1. Its creation
// runs the main-window start-up: the data module, the filter dialog, the grid view store, the
// session and the population of the navigation bar and tool bars from the role's operations,
// then the user's layout from bar.ini and props.ini and the role's start object.
//
// The object views, the parameter editor, printing and export fill the hooks of
// MainWindowHooks(); without them the shell shows the pages empty.

#include "bizobjects/BusyCursor.h"

#include <QAction>
#include <QFrame>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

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
class TStatusPanels;
class TToolBarManager;
class TFmain;

// "tavro/" + AppName inside the per-user application-data folder, created when missing; with a
// trailing "/". bar.ini and props.ini live there.
QString PerUserFolder();

// What the later parts of the window give it. Every hook is optional.
struct TMainWindowHooks {
    // Shows an object's records in the object-views page (grid level, record editor, operations).
    std::function<void(TFmain&, const QString& objectName, const QString& extraCaption)> OpenObjectView;
    // Lets every object view go (before the object cache is cleared).
    std::function<void(TFmain&)> CloseObjectViews;
    // Follows the active level: its record editor, with the layout of the record editor position.
    std::function<void(TFmain&)> SyncActiveLevel;
    // Handlers of the actions whose work lives elsewhere, by action name ("ActionPrint",
    // "ActionExportToExcel", "ActionEditObjects", "ActionSetAppVersion", ...), and of the click
    // on the status bar's filter panel ("SBarFilterPanel") and on the server filter button
    // ("btnSetFilter").
    QHash<QString, std::function<void(TFmain&)>> Actions;
};
TMainWindowHooks& MainWindowHooks();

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
    // Tests prepare the data module (data file, settings, user) before the session opens.
    struct TSetup {
        std::function<void(TDM&)> PrepareSession;
        // Services that live exactly as long as the session (the script host): made before the
        // session opens, released before the data module goes.
        std::function<std::vector<std::shared_ptr<void>>(TFmain&, TDM&)> CreateSessionServices;
    };

    explicit TFmain(const TSetup& setup = {});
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
    QSplitter* NavSplitter() const { return FNavSplitter; }         // cxSplitter1
    QSplitter* ObjectsSplitter() const { return FObjectsSplitter; } // SplitterObjectsGrid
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
    void RunActionHook(const QString& name);
    void ActionRefreshExecute(QAction* sender);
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
    std::vector<std::shared_ptr<void>> FSessionServices;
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
    int FNavBarWidth = 230;      // the width the navigation bar takes when it is opened again
    bool FNavBarClosed = false;
    QString FActiveLevelName;
    QString FLastErrorText;
    QString FErrorLogPath;
    bool FTerminationRequested = false;
    bool FShutDown = false;
    bool FInIdle = false;
};
