#pragma once
// TGridViewStore: the named layouts ("views") of every generated grid view, switched with the
// view-name box of the tool bar and kept in one file, the grid's name + ".gvstore"
// (LayoutFileFormat.h). Every grid view also has " Простой список", its generated layout. The
// store follows the grid's active top-level level: leaving a grid view captures its current named
// layout, coming to one shows the layout it had.
//
// The main window creates it with the application name and the executable's folder, the first
// object opening binds it to the grid and the box, loads and activates it, and the window saves
// it when it goes.

#include "widgets/Grid.h"
#include "viewstore/ViewStoreLists.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TGridViewStore : public QObject {
    Q_OBJECT
public:
    explicit TGridViewStore(QObject* owner = nullptr);
    ~TGridViewStore() override;

    // The store's name (the application name).
    const QString& StoreName() const { return FStoreName; }
    void SetStoreName(const QString& name) { FStoreName = name; }

    // The folder given at start-up (with a trailing "/"). The file lives there when files can be
    // made in it, otherwise (an installed program's folder, or none given) in the per-user folder
    // that SetPerUserFolder provides.
    const QString& Folder() const { return FFolder; }
    void SetFolder(const QString& folder) { FFolder = folder; }
    void SetPerUserFolder(std::function<QString()> folder) { FPerUserFolder = std::move(folder); }
    QString StoreFolder() const;
    // StoreFolder() + the grid's name + ".gvstore".
    QString FilePath() const;

    // Reads the file into the store when it exists. Raises EAssertionFailed "Грид не установлен!"
    // without a grid, EFOpenError when the file cannot be read and ELayoutStreamError for a
    // damaged file (the lists read before the damage are kept; a damaged layout list is emptied
    // and does not stop the reading).
    void Load();
    // Writes every named layout; with none the file is removed. Nothing without a grid. Raises
    // EFCreateError or EWriteError, the previous file then untouched.
    void Save();
    int SaveCount() const { return FSaveCount; }
    // SetGrid(nullptr).
    void Clear();

    // Unbinds the grid that was bound and forgets every list; binds the new one (its file name is
    // gridName, or the grid's object name) with an empty store.
    void SetGrid(TGrid* grid, const QString& gridName = {});
    TGrid* Grid() const { return FGrid; }
    const QString& GridName() const { return FGridName; }
    // The view-name box: Enter or choosing an item switches the layout. Emptied when bound.
    void SetNameBox(QComboBox* box);
    QComboBox* NameBox() const { return FNameBox; }

    // Set: the store follows the grid and starts with its active view.
    void SetActive(bool active);
    bool Active() const { return FActive; }
    // Leaves the current grid view (capturing its layout) and shows the named one's.
    void SwitchGridView(const QString& gridViewName);
    const QString& CurrentGridView() const { return FCurrentGridView; }

    TStoreList* StoreList() const { return FStoreList.get(); }
    // The layout list of the grid view shown; nullptr for none.
    TViewStoreList* CurrentList() const;
    // Captures the named layout shown, as leaving it would; for the moment before the views go.
    void StoreCurrentLayout();

private:
    void ActiveLevelChanged(TGridLevel* level);
    void NameBoxChanged();
    void FillNameBox(const TViewStoreList& list);
    void EmptyNameBox();
    QWidget* ActiveView() const;

    QString FStoreName;
    QString FFolder;
    std::function<QString()> FPerUserFolder;
    QPointer<TGrid> FGrid;
    QString FGridName;
    QPointer<QComboBox> FNameBox;
    std::unique_ptr<TStoreList> FStoreList;
    QString FCurrentGridView;
    bool FActive = false;
    bool FFillingBox = false;  // the store itself changes the box: its events are not the user's
    int FSaveCount = 0;
};
