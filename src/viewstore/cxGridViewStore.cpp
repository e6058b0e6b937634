/*
 * Ties the layouts of a grid's views to the active level, the name box and a file on disk. SetGrid
 * comes first, since it makes the empty store that Load fills and Save writes; Load belongs before
 * SetActive(true), which shows the active view with whatever lists are there. After that a level
 * change goes through SwitchGridView and a choice in the box through NameBoxChanged, and both end
 * in the TViewStoreList that CurrentList finds under FCurrentGridView. The list captures and
 * applies layouts; this class decides when.
 */
#include "viewstore/cxGridViewStore.h"

#include "widgets/Grid.h"
#include "widgets/TableView.h"
#include "util/Cp1251.h"
#include "layoutfile/LayoutFile.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeView>

namespace {

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Raises the flag for one scope and puts back the value it found, so a fill nested in another does
// not lower the flag early, and an exception cannot leave it raised.
class TFillingBox {
public:
    explicit TFillingBox(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~TFillingBox() { FFlag = FWas; }

private:
    bool& FFlag;
    bool FWas;
};

}  // namespace

TGridViewStore::TGridViewStore(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("GridViewStore")); }

TGridViewStore::~TGridViewStore() = default;

QString TGridViewStore::StoreFolder() const
{
    // A folder that is set but takes no files falls through to the per-user one; with no per-user
    // function the given folder is returned all the same, empty or not.
    if (!FFolder.isEmpty() && FolderTakesFiles(FFolder))
        return FFolder;
    if (FPerUserFolder)
        return FPerUserFolder();
    return FFolder;
}

QString TGridViewStore::FilePath() const
{
    // An empty folder gets no slash, so the path stays relative instead of pointing at the root:
    // the grid name "Grid" alone gives "Grid.gvstore", and with the folder "data" it gives
    // "data/Grid.gvstore".
    QString folder = StoreFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + FGridName + QStringLiteral(".gvstore");
}

void TGridViewStore::Load()
{
    if (!FGrid || !FStoreList)
        throw EAssertionFailed(QStringLiteral("Грид не установлен!"));
    const QString path = FilePath();
    if (!QFileInfo::exists(path))
        return;
    // ReadStoreList adds to what the list holds, so the old lists go first.
    FStoreList->Clear();
    QByteArray bytes = ReadLayoutFile(path);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    ReadStoreList(stream, *FStoreList);
}

void TGridViewStore::Save()
{
    ++FSaveCount;
    if (!FStoreList)
        return;
    // The whole store is built in memory before the disk is touched, so an exception while
    // building it leaves the old file as it was.
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    WriteStoreList(stream, *FStoreList);
    const QString path = FilePath();
    if (stream.data().isEmpty())
        RemoveLayoutFile(path);
    else
        WriteLayoutFile(path, stream.data());
}

void TGridViewStore::Clear() { SetGrid(nullptr); }

void TGridViewStore::SetGrid(TGrid* grid, const QString& gridName)
{
    if (FGrid)
        disconnect(FGrid, nullptr, this, nullptr);
    // Dropping the lists captures nothing: a layout still on screen has to be stored with
    // StoreCurrentLayout and saved before this call.
    FStoreList.reset();
    FCurrentGridView.clear();
    EmptyNameBox();
    FGrid = grid;
    FGridName.clear();
    if (!grid)
        return;
    FGridName = gridName.isEmpty() ? grid->objectName() : gridName;
    FStoreList = std::make_unique<TStoreList>();
    // Connected after the window's own follower of the active level, so that runs first.
    connect(grid, &TGrid::ActiveLevelChanged, this, &TGridViewStore::ActiveLevelChanged);
}

void TGridViewStore::SetNameBox(QComboBox* box)
{
    if (FNameBox) {
        disconnect(FNameBox, nullptr, this, nullptr);
        if (FNameBox->lineEdit())
            disconnect(FNameBox->lineEdit(), nullptr, this, nullptr);
    }
    FNameBox = box;
    if (box) {
        connect(box, &QComboBox::activated, this, [this](int) { NameBoxChanged(); });
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { NameBoxChanged(); });
    }
    EmptyNameBox();
}

void TGridViewStore::SetActive(bool active)
{
    FActive = active;
    if (!active)
        return;
    // With no current name SwitchGridView captures nothing and cannot return early, so the active
    // view goes through the full switch and meets any list that Load has read.
    FCurrentGridView.clear();
    if (QWidget* view = ActiveView())
        SwitchGridView(view->objectName());
}

QWidget* TGridViewStore::ActiveView() const
{
    if (!FGrid || !FGrid->ActiveLevel())
        return nullptr;
    return FGrid->ActiveLevel()->View();
}

TViewStoreList* TGridViewStore::CurrentList() const
{
    if (!FStoreList || FCurrentGridView.isEmpty())
        return nullptr;
    return FStoreList->Find(FCurrentGridView);
}

void TGridViewStore::StoreCurrentLayout()
{
    if (TViewStoreList* list = CurrentList(); list && list->View())
        list->StoreCurrentLayout();
}

void TGridViewStore::ActiveLevelChanged(TGridLevel* level)
{
    // Detail levels (the tabs inside an expanded master row) keep the master's list.
    if (!level || level->ParentLevel())
        return;
    if (FActive && level->View())
        SwitchGridView(level->View()->objectName());
}

void TGridViewStore::SwitchGridView(const QString& gridViewName)
{
    QWidget* view = ActiveView();
    TViewStoreList* current = CurrentList();
    // The name alone is not enough: a view rebuilt under the same name still needs AttachView.
    if (SameName(gridViewName, FCurrentGridView) && current && current->View() && current->View() == view)
        return;
    if (current && current->View())
        current->StoreCurrentLayout();
    if (gridViewName.isEmpty() || !FStoreList)
        return;
    FCurrentGridView = gridViewName;
    if (!view || !SameName(view->objectName(), gridViewName))
        throw EAssertionFailed(QStringLiteral("Assertion failed: the active grid view is not %1").arg(gridViewName));

    TViewStoreList* list = FStoreList->Find(gridViewName);
    if (!list) {
        auto made = std::make_unique<TViewStoreList>();
        // Attached before any layout is applied, because AttachView records what the view shows
        // now as its generated layout.
        made->AttachView(view);
        made->SetCurrentView(PlainListName);
        list = &FStoreList->Put(gridViewName, std::move(made));
    } else if (list->View() != view) {
        // Read from the file, or its view was built again: the generated layout is taken now.
        list->AttachView(view);
    }
    if (!list->PendingView().isEmpty()) {
        // A copy, since PendingView returns a reference to the field that the next line empties.
        // Once emptied, the name is not applied again, and later visits keep the user's choice.
        const QString pending = list->PendingView();
        list->SetPendingView({});
        // A name the file announced but whose layout did not survive is not made up anew.
        if (IsPlainList(pending) || list->Find(pending))
            list->SetCurrentView(pending);
    }
    if (list->CurrentView().isEmpty())
        list->SetCurrentView(PlainListName);
    FillNameBox(*list);
}

void TGridViewStore::NameBoxChanged()
{
    if (!FActive || !FNameBox || FFillingBox)
        return;
    TViewStoreList* list = CurrentList();
    if (!list)
        return;
    const QString text = FNameBox->currentText();
    if (text.isEmpty())
        list->Delete(list->CurrentView());
    else
        // The file keeps names in cp1251: the name in use is the one the file will give back.
        list->SetCurrentView(FromCp1251(ToCp1251(text)));
    FillNameBox(*list);
    if (QWidget* view = ActiveView()) {
        auto* table = qobject_cast<TGridTableView*>(view);
        QWidget* target = table && table->TreeView() ? static_cast<QWidget*>(table->TreeView()) : view;
        target->setFocus(Qt::OtherFocusReason);
    }
}

void TGridViewStore::FillNameBox(const TViewStoreList& list)
{
    if (!FNameBox)
        return;
    TFillingBox filling(FFillingBox);
    FNameBox->clear();
    FNameBox->addItem(PlainListName);
    FNameBox->addItems(list.Names());
    // MatchFixedString ignores case, as the lists do: with "Склад" stored and "СКЛАД" current the
    // item is still found.
    const int shown = FNameBox->findText(list.CurrentView(), Qt::MatchFixedString);
    if (shown >= 0)
        FNameBox->setCurrentIndex(shown);
}

void TGridViewStore::EmptyNameBox()
{
    if (!FNameBox)
        return;
    TFillingBox filling(FFillingBox);
    FNameBox->clear();
    FNameBox->clearEditText();
}
