#include "viewstore/ViewStoreLists.h"

#include "db/DataSet.h"
#include "widgets/CardView.h"
#include "widgets/GridLayoutStream.h"
#include "widgets/TableView.h"
#include "util/ErrorBox.h"
#include "util/UserInteraction.h"
#include "layoutfile/LayoutFileFormat.h"

#include <QtEndian>

namespace Format = LayoutFileFormat;

namespace {

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// The view's own layout stream: table and card views store the same kind.
QByteArray OwnLayout(QWidget* view)
{
    if (auto* table = qobject_cast<TGridTableView*>(view))
        return table->StoreLayout();
    if (auto* cards = qobject_cast<TGridCardView*>(view))
        return cards->StoreLayout();
    return {};
}

void RestoreOwnLayout(QWidget* view, const TGridLayout& layout)
{
    if (auto* table = qobject_cast<TGridTableView*>(view))
        table->ApplyLayout(layout);
    else if (auto* cards = qobject_cast<TGridCardView*>(view))
        cards->ApplyLayout(layout);
}

// Flags and column count ahead of the view's own stream; both 0 for views other than tables.
QByteArray LayoutBytes(QWidget* view)
{
    quint32 flags = 0;
    quint32 columns = 0;
    if (auto* table = qobject_cast<TGridTableView*>(view)) {
        // The table view knows no group footers of their own, so flag 2 is never set.
        if (table->FooterVisible())
            flags |= Format::LayoutFlagFooter;
        columns = quint32(table->ColumnCount());
    }
    QByteArray bytes(Format::LayoutPrefixSize, '\0');
    qToLittleEndian<quint32>(flags, bytes.data());
    qToLittleEndian<quint32>(columns, bytes.data() + 4);
    return bytes + OwnLayout(view);
}

}  // namespace

bool IsPlainList(const QString& name) { return SameName(name, PlainListName); }

// ---- TViewStoreList --------------------------------------------------------------------------

QStringList TViewStoreList::Names() const
{
    QStringList names;
    for (const auto& [name, layout] : FLayouts)
        names << name;
    return names;
}

TMemViewStore* TViewStoreList::Find(const QString& name) const
{
    const auto found = FLayouts.find(name);
    return found == FLayouts.end() ? nullptr : found->second.get();
}

TMemViewStore& TViewStoreList::Add(const QString& name)
{
    FLayouts.erase(name);
    return *FLayouts.emplace(name, std::make_unique<TMemViewStore>()).first->second;
}

void TViewStoreList::Delete(QString name)
{
    if (!Find(name))
        return;
    if (SameName(name, FCurrentView))
        SetCurrentView(PlainListName);
    FLayouts.erase(name);
}

void TViewStoreList::AttachView(QWidget* view)
{
    FView = view;
    FGeneratedLayout = view ? OwnLayout(view) : QByteArray();
    // The new view shows its generated layout: the layout that was current is applied again
    // when the list is shown.
    if (!FCurrentView.isEmpty()) {
        if (FPendingView.isEmpty() && !IsPlainList(FCurrentView))
            FPendingView = FCurrentView;
        FCurrentView.clear();
    }
}

void TViewStoreList::SetCurrentView(QString name)
{
    if (!FCurrentView.isEmpty() && SameName(name, FCurrentView))
        return;
    if (FCurrentView.isEmpty())
        FCurrentView = PlainListName;
    StoreCurrentLayout();
    if (IsPlainList(name)) {
        FCurrentView = PlainListName;
        ShowGeneratedLayout();
    } else if (const auto found = FLayouts.find(name); found != FLayouts.end()) {
        FCurrentView = found->first;
        ApplyLayout(FCurrentView);
    } else if (StoreCurrentLayout(name)) {
        FCurrentView = name;
    } else {
        FCurrentView = PlainListName;
        ShowGeneratedLayout();
    }
}

bool TViewStoreList::StoreCurrentLayout(QString name)
{
    const QString target = name.isEmpty() ? FCurrentView : name;
    if (target.isEmpty() || IsPlainList(target) || !FView)
        return true;
    QByteArray bytes;
    try {
        bytes = LayoutBytes(FView);
    } catch (const Exception&) {
        // A layout the stream cannot hold (texts over its limits): a layout stored before keeps
        // its last state rather than being lost with the attempt.
        return false;
    }
    TMemViewStore* store = Find(target);
    if (!store)
        store = &Add(target);
    store->Bytes = bytes;
    return true;
}

void TViewStoreList::ApplyLayout(QString name)
{
    const TMemViewStore* store = Find(name);
    if (!store || !FView)
        return;
    const QByteArray bytes = store->Bytes;
    TGridLayout layout;
    try {
        if (bytes.size() < Format::LayoutPrefixSize)
            throw EReadError(QStringLiteral("Grid layout: shorter than its prefix"));
        layout = ReadGridLayout(bytes.mid(Format::LayoutPrefixSize));
    } catch (const EReadError&) {
        // A damaged layout from the file: the view keeps what it shows and the name goes.
        DropLayout(name);
        return;
    }
    const quint32 flags = qFromLittleEndian<quint32>(bytes.constData());
    const qint32 storedColumns = qFromLittleEndian<qint32>(bytes.constData() + 4);
    auto* table = qobject_cast<TGridTableView*>(FView.data());
    if (!table) {
        RestoreOwnLayout(FView, layout);
        return;
    }
    table->ApplyLayout(layout);
    table->SetFooterVisible(flags & Format::LayoutFlagFooter);
    bool changed = table->ColumnCount() != storedColumns;

    // Columns against the data set's fields. Without open fields nothing can be told, and every
    // column would look removed.
    const TDataSet* dataSet = table->DataSet();
    bool dropped = false;
    if (dataSet && dataSet->Active() && dataSet->FieldCount() > 0) {
        for (int column = table->ColumnCount() - 1; column >= 0; --column) {
            const QString field = table->ColumnFieldName(column);
            if (dataSet->FindField(field)) {
                // The plain byte search: a name inside another one counts as known.
                if (!bytes.contains(field.toUpper().toUtf8())) {
                    table->SetColumnVisible(column, false);
                    changed = true;
                }
            } else {
                // The generated view keeps its columns; one without a field is put out of sight.
                table->SetColumnVisible(column, false);
                dropped = true;
                changed = true;
            }
        }
        // Columns of the layout the view no longer has were passed over by the restore.
        for (const TGridLayoutColumn& column : layout.Columns)
            if (table->ColumnByField(column.FieldName) < 0 && !dataSet->FindField(column.FieldName)) {
                dropped = true;
                changed = true;
            }
    }
    if (dropped && layout.FilterActive && !layout.Filters.isEmpty()) {
        table->SetFilterActive(false);
        Dialogs().MessageBox(QStringLiteral("Состав полей изменился. Фильтр отключен."), ApplicationTitle(), TMsgIcon::Warning,
                             TMsgButtons::Ok);
    }
    if (changed)
        StoreCurrentLayout(name);
}

void TViewStoreList::ShowGeneratedLayout()
{
    if (!FView || FGeneratedLayout.isEmpty())
        return;
    RestoreOwnLayout(FView, ReadGridLayout(FGeneratedLayout));
}

void TViewStoreList::DropLayout(QString name)
{
    FLayouts.erase(name);
    if (SameName(name, FCurrentView)) {
        FCurrentView = PlainListName;
        ShowGeneratedLayout();
    }
}

// ---- TStoreList ------------------------------------------------------------------------------

QStringList TStoreList::Names() const
{
    QStringList names;
    for (const auto& [name, list] : FLists)
        names << name;
    return names;
}

TViewStoreList* TStoreList::Find(const QString& gridViewName) const
{
    const auto found = FLists.find(gridViewName);
    return found == FLists.end() ? nullptr : found->second.get();
}

TViewStoreList& TStoreList::Put(const QString& gridViewName, std::unique_ptr<TViewStoreList> list)
{
    FLists.erase(gridViewName);
    return *FLists.emplace(gridViewName, std::move(list)).first->second;
}
