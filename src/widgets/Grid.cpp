/*
 * Switches between top-level levels and opens detail views under expanded master rows. A new view
 * goes into the stack when its level is top-level, or under a hidden parent as a pattern when it
 * is a detail. BindDetails gives a master table a factory; on expansion CreateDetails reads the
 * master's key and CreateDetailView builds a view from the pattern, which gets a factory of its
 * own when its level has further levels. The detail views share the pattern's data set and differ
 * by the key they hold. Add detail levels first, then call BindDetails.
 */
#include "widgets/Grid.h"

#include "db/DataSet.h"
#include "widgets/CardView.h"
#include "widgets/DataSetModel.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"
#include "util/Exceptions.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Rows a detail view shows before it scrolls.
constexpr int kDetailRows = 8;

// Gives an invalid QVariant when the data set is null or closed, the field is unknown or the
// record cannot be read; ToVariant turns that into a null key, for which a detail shows no
// records.
QVariant KeyOfRecord(TDataSet* dataSet, const QString& keyField, int recNo)
{
    if (!dataSet || !dataSet->Active())
        return {};
    TField* field = dataSet->FindField(keyField);
    TVariantArray values;
    if (!field || !dataSet->ReadRecord(recNo, values))
        return {};
    return GridValueToQVariant(values.value(field->Index()), field->Kind());
}

// Goes by the stored type, so both integer widths end as a 64-bit integer. A type without a case
// of its own is carried as text.
TVariant ToVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return TVariant(qint64(value.toLongLong()));
    case QMetaType::Double: return TVariant(value.toDouble());
    case QMetaType::Bool: return TVariant(value.toBool());
    case QMetaType::QDateTime: return TVariant::FromDateTime(EncodeDateTime(value.toDateTime()));
    default: return value.isNull() ? TVariant::Null() : TVariant(value.toString());
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGridLevel

TGridLevel::TGridLevel(TGrid* grid, TGridLevel* parentLevel, const QString& name, const QString& caption)
    : QObject(parentLevel ? static_cast<QObject*>(parentLevel) : static_cast<QObject*>(grid)),
      FGrid(grid),
      FParentLevel(parentLevel),
      FName(name),
      FCaption(caption.isEmpty() ? name : caption)
{
    setObjectName(name);
}

void TGridLevel::SetCaption(const QString& caption)
{
    FCaption = caption;
    // Only top-level levels have tabs in the grid itself. A detail level's caption is read when
    // CreateDetails adds its tab, so details already open keep the old text.
    if (!FParentLevel)
        FGrid->RebuildTabs();
}

TGridLevel* TGridLevel::AddLevel(const QString& name, const QString& caption)
{
    auto* level = new TGridLevel(FGrid, this, name, caption);
    FLevels << level;
    return level;
}

// Null when the level has no view or has a card view; the code below uses this, and CardView
// likewise, to tell which kind of pattern it has.
TGridTableView* TGridLevel::TableView() const { return qobject_cast<TGridTableView*>(FView.data()); }

TGridCardView* TGridLevel::CardView() const { return qobject_cast<TGridCardView*>(FView.data()); }

TGridTableView* TGridLevel::CreateTableView()
{
    auto* view = new TGridTableView;
    ViewCreated(view);
    connect(view, &TGridTableView::ViewFocused, FGrid, [this](TGridTableView* v) { FGrid->ViewFocused(v); });
    return view;
}

TGridCardView* TGridLevel::CreateCardView()
{
    auto* view = new TGridCardView;
    ViewCreated(view);
    connect(view, &TGridCardView::ViewFocused, FGrid, [this](TGridCardView* v) { FGrid->ViewFocused(v); });
    return view;
}

// The old view is deleted along with the detail factory set on it, so after replacing a master
// view BindDetails must be called again.
void TGridLevel::ViewCreated(QWidget* view)
{
    delete FView.data();
    FView = view;
    if (FParentLevel) {
        // A pattern: never shown itself.
        view->setParent(FGrid->FPatterns);
        view->hide();
    } else {
        FGrid->FStack->addWidget(view);
        // The level may have been made active before it had a view, when SetActiveLevel had no
        // page to switch to; the switch is made up for here.
        if (FGrid->FActiveLevel == this)
            FGrid->FStack->setCurrentWidget(view);
    }
}

// Read at each expansion. With an empty detail key the detail view shows no records.
void TGridLevel::SetDetailKeys(const QString& masterKeyField, const QString& detailKeyField)
{
    FMasterKeyField = masterKeyField;
    FDetailKeyField = detailKeyField;
}

// ---------------------------------------------------------------------------------------------
// TGrid

TGrid::TGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs = new QTabBar(this);
    FTabs->setVisible(false);
    FStack = new QStackedWidget(this);
    FPatterns = new QWidget(this);
    FPatterns->hide();
    layout->addWidget(FTabs);
    layout->addWidget(FStack, 1);
    // Tab indexes equal positions in FLevels because RebuildTabs adds the tabs in that order. The
    // range check drops the -1 sent when no tab is left.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < FLevels.size())
            SetActiveLevel(FLevels[index]);
    });
}

TGrid::~TGrid() = default;

// The new level is not made active; that takes a call of SetActiveLevel.
TGridLevel* TGrid::AddLevel(const QString& name, const QString& caption)
{
    auto* level = new TGridLevel(this, nullptr, name, caption);
    FLevels << level;
    RebuildTabs();
    return level;
}

TGridLevel* TGrid::FindLevel(const QString& name) const
{
    TGridLevel* found = nullptr;
    for (TGridLevel* level : FLevels)
        if (level->Name() == name)
            found = level;
    return found;
}

// Takes top-level levels only; null or a level not in FLevels is ignored. No other level is made
// active in place of the removed one.
void TGrid::RemoveLevel(TGridLevel* level)
{
    if (!level || !FLevels.contains(level))
        return;
    const bool wasActive = level == FActiveLevel;
    FLevels.removeAll(level);
    if (wasActive)
        FActiveLevel = nullptr;
    // The focus may sit in a detail view opened inside this level's view, hence the ancestor test.
    // FocusedViewChanged is not emitted for this.
    if (FFocusedView && level->View() && (FFocusedView == level->View() || level->View()->isAncestorOf(FFocusedView)))
        FFocusedView = nullptr;
    // The view goes before the level because its detail factory holds a plain pointer to the
    // level. Deleting the level also deletes its sublevels, which are its QObject children.
    delete level->View();
    delete level;
    RebuildTabs();
    if (wasActive)
        emit ActiveLevelChanged(nullptr);
}

// Null is accepted and means no active level; the stack then keeps the page it was showing.
void TGrid::SetActiveLevel(TGridLevel* level)
{
    if (level == FActiveLevel || (level && !FLevels.contains(level)))
        return;
    FActiveLevel = level;
    if (level && level->View())
        FStack->setCurrentWidget(level->View());
    {
        // Keeps the tab bar from calling back into this method through currentChanged. Only the
        // tab bar is silenced, not the grid's own signal below.
        const QSignalBlocker block(FTabs);
        FTabs->setCurrentIndex(level ? int(FLevels.indexOf(level)) : -1);
    }
    emit ActiveLevelChanged(level);
}

void TGrid::SetLevelTabsVisible(bool visible) { FTabs->setVisible(visible); }

void TGrid::RebuildTabs()
{
    // A tab bar makes its first added tab current by itself. With levels A and B and B active,
    // adding A's tab would otherwise activate A in the middle of the rebuild.
    const QSignalBlocker block(FTabs);
    while (FTabs->count() > 0)
        FTabs->removeTab(0);
    for (TGridLevel* level : FLevels)
        FTabs->addTab(level->Caption());
    FTabs->setCurrentIndex(FActiveLevel ? int(FLevels.indexOf(FActiveLevel)) : -1);
}

void TGrid::ViewFocused(QWidget* view)
{
    if (view == FFocusedView)
        return;
    FFocusedView = view;
    emit FocusedViewChanged(view);
}

// Only a table view can be a master; with a card view or no view nothing happens. The factory asks
// the master for its data set at expansion, so the data set may be assigned or changed after
// binding.
void TGrid::BindDetails(TGridLevel* level)
{
    TGridTableView* master = level ? level->TableView() : nullptr;
    if (!master)
        return;
    if (level->Levels().isEmpty()) {
        master->SetDetailFactory({});
        return;
    }
    master->SetDetailFactory(
        [this, level, master](int recNo, QWidget* parent) { return CreateDetails(level, master->DataSet(), recNo, parent); });
}

QWidget* TGrid::CreateDetails(TGridLevel* level, TDataSet* masterDataSet, int recNo, QWidget* parent)
{
    QList<TGridLevel*> details;
    for (TGridLevel* child : level->Levels())
        if (child->View())
            details << child;
    if (details.isEmpty())
        return nullptr;
    // Each child level names its own master key field, so the key is read once per child.
    auto keyFor = [&](TGridLevel* child) { return KeyOfRecord(masterDataSet, child->MasterKeyField(), recNo); };
    QWidget* result = nullptr;
    if (details.size() == 1) {
        result = CreateDetailView(details.first(), keyFor(details.first()), parent);
    } else {
        auto* tabs = new QTabWidget(parent);
        tabs->setTabPosition(QTabWidget::North);
        tabs->setDocumentMode(true);
        int height = 0;
        for (TGridLevel* child : details) {
            QWidget* view = CreateDetailView(child, keyFor(child), tabs);
            tabs->addTab(view, child->Caption());
            // CreateDetailView fixes the height of its view, so minimumHeight is the full height.
            // Views of 120 and 200 pixels both become 200, and the tab widget adds its bar and 4
            // pixels.
            height = std::max(height, view->minimumHeight());
        }
        for (int i = 0; i < tabs->count(); ++i)
            tabs->widget(i)->setFixedHeight(height);
        tabs->setFixedHeight(height + tabs->tabBar()->sizeHint().height() + 4);
        result = tabs;
    }
    return result;
}

QWidget* TGrid::CreateDetailView(TGridLevel* level, const QVariant& masterKey, QWidget* parent)
{
    TDataSet* dataSet = nullptr;
    if (level->TableView())
        dataSet = level->TableView()->DataSet();
    else if (level->CardView())
        dataSet = level->CardView()->DataSet();
    const QString keyField = level->DetailKeyField();
    const TVariant key = ToVariant(masterKey);
    // Copies the key, so each open detail keeps its own master's records although the data set is
    // shared. The index is set only when it is on another field, and it has to be in place before
    // IndexedRecords looks the key up.
    auto provider = [dataSet, keyField, key]() -> QVector<int> {
        if (!dataSet || !dataSet->Active() || keyField.isEmpty() || key.IsEmptyOrNull())
            return {};
        if (dataSet->IndexFieldNames().compare(keyField, Qt::CaseInsensitive) != 0)
            dataSet->SetIndexFieldNames(keyField);
        return dataSet->IndexedRecords(TVariantArray{key});
    };
    // A record inserted into a detail belongs to its master.
    auto insert = [dataSet, keyField, key] {
        if (!dataSet || !dataSet->Active())
            return;
        // Append comes first so that the key is written into the new record and not into the
        // current one.
        dataSet->Append();
        if (TField* field = dataSet->FindField(keyField))
            field->SetValue(key);
    };
    QWidget* view = nullptr;
    int rows = 0;
    int rowHeight = parent->fontMetrics().height() + 6;
    if (TGridTableView* pattern = level->TableView()) {
        auto* table = new TGridTableView(parent);
        // The provider is set before the data set, so the view knows which records are its own
        // when the data arrive.
        table->SetRecordProvider(provider);
        table->SetDataSet(dataSet);
        table->CopySettingsFrom(*pattern);
        table->setObjectName(pattern->objectName());
        table->SetInsertHandler(insert);
        connect(table, &TGridTableView::ViewFocused, this, [this](TGridTableView* v) { ViewFocused(v); });
        // Leads back into CreateDetails with this table as the master, which is how details nest
        // to the depth of the level tree.
        if (!level->Levels().isEmpty())
            table->SetDetailFactory(
                [this, level, table](int recNo, QWidget* p) { return CreateDetails(level, table->DataSet(), recNo, p); });
        rows = table->DataModel()->rowCount();
        const int header = table->TreeView()->header()->sizeHint().height();
        const int navigator = table->Options().Navigator ? table->Navigator()->sizeHint().height() : 0;
        // No rows still get the room of one, and 20 rows get that of 8. With a font 16 pixels high
        // a row takes 16 + 6 + 4 = 26, so 3 rows take 78 plus header, navigator and 12.
        table->setFixedHeight(header + std::clamp(rows, 1, kDetailRows) * (rowHeight + 4) + navigator + 12);
        view = table;
    } else if (TGridCardView* pattern = level->CardView()) {
        auto* cards = new TGridCardView(parent);
        cards->SetRecordProvider(provider);
        cards->SetDataSet(dataSet);
        cards->CopySettingsFrom(*pattern);
        cards->setObjectName(pattern->objectName());
        cards->SetInsertHandler(insert);
        connect(cards, &TGridCardView::ViewFocused, this, [this](TGridCardView* v) { ViewFocused(v); });
        // One line of cards in sight: the caption line, the visible rows, the gaps and the frame.
        int lines = 1;
        // Counted after CopySettingsFrom. With 4 visible rows and a font 16 pixels high the height
        // is 5 * 20 + 32 = 132 plus the navigator.
        for (int r = 0; r < cards->RowCount(); ++r)
            lines += cards->RowVisible(r) ? 1 : 0;
        const int navigator = cards->Options().Navigator ? cards->Navigator()->sizeHint().height() : 0;
        cards->setFixedHeight(lines * (parent->fontMetrics().height() + 4) + 10 + 2 * 8 + 6 + navigator);
        view = cards;
    }
    return view;
}
