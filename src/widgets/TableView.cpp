/*
 * Shows a data set as a grid that can sort, group, filter, sum up and open details under a record.
 * Data goes from the data set through FData to FRows, which arranges the rows, and on to FTree;
 * the focus is kept equal in tree and data set in both directions, with FSyncing stopping the
 * echo. FColumns holds the wanted column settings and is pushed to the header and models by
 * ApplyColumns and ApplyColumnSettings. In grid mode sorting, grouping and filters are only
 * remembered, and they take effect again when the mode is left.
 */
#include "widgets/TableView.h"

#include "widgets/EditorDelegate.h"
#include "widgets/EditorDisplay.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableViewParts.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidgetAction>

// The lowest byte is red and the third is blue, the reverse of the usual RGB order: 0xFF8000 gives
// red 0, green 128, blue 255. Bits above the third byte are dropped.
QColor ColorFromTColor(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// Creates the models first, then the parts from top to bottom, then the connections between them.
// ApplyOptions comes last because it touches nearly all of the parts made here.
TGridTableView::TGridTableView(QWidget* parent) : QWidget(parent)
{
    FData = new TDataSetModel(this);
    FRows = new TGridRowsModel(FData, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FGroupBox = new TGridGroupByBox(this);
    FTree = new TGridTree(this, this);
    FTree->setItemDelegate(new TGridItemDelegate(this, FTree));
    FTree->setModel(FRows);
    FNewItemRow = new TGridNewItemRow(FTree);
    FTree->SetTopStrip(FNewItemRow);
    FFooter = new TGridFooter(this, FTree);
    FFilterBar = new TGridFilterBar(this);
    FNavigator = new TGridNavigator(this);
    layout->addWidget(FGroupBox);
    layout->addWidget(FTree, 1);
    layout->addWidget(FFooter);
    layout->addWidget(FFilterBar);
    layout->addWidget(FNavigator);

    FFilterBar->Refresh();
    // Mouse events of a header arrive at its viewport, so the filter has to sit there for
    // eventFilter to see a column being dragged out.
    FTree->header()->viewport()->installEventFilter(this);
    connect(FNewItemRow, &TGridNewItemRow::Clicked, this, &TGridTableView::InsertRecord);
    connect(FTree->header(), &QHeaderView::sectionClicked, this, &TGridTableView::HeaderClicked);
    connect(FTree->header(), &QHeaderView::customContextMenuRequested, this, &TGridTableView::HeaderMenu);
    connect(FTree->header(), &QHeaderView::sectionHandleDoubleClicked, this, &TGridTableView::BestFit);
    // Keeps FColumns in step with a header resized by hand. With a MinWidth of 40, a drag to 25
    // makes the handler ask for 40; that nested call stores 40 and the outer one returns. A size
    // of 0 comes from hiding a section and must not overwrite the remembered width.
    connect(FTree->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < FColumns.size() && !FTree->header()->isSectionHidden(logical)) {
            if (size < FColumns[logical].MinWidth && size > 0) {
                FTree->header()->resizeSection(logical, FColumns[logical].MinWidth);
                return;
            }
            if (size > 0)
                FColumns[logical].Width = size;
        }
        // Wrapped rows change height with their column; laid out once the resizing is over.
        if (FOptions.CellAutoHeight)
            FTree->ScheduleLayout();
    });
    // Reaching the bottom of the scroll range loads further rows, as long as FRows says there are
    // more to fetch.
    connect(FTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= FTree->verticalScrollBar()->maximum() && FRows->CanFetchRows())
            FRows->FetchRows();
    });
    connect(FTree, &QTreeView::expanded, this, &TGridTableView::Expanded);
    connect(FTree, &QTreeView::collapsed, this, &TGridTableView::Collapsed);
    // The direction from tree to data set. It stays out while SyncCurrentFromDataSet moves the
    // focus itself and while FData lays its rows out, since neither is a move made by the user.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (FSyncing || FData->LayingOutRows())
                    return;
                const int row = FRows->SourceRow(current);
                // An index without a source row gives a negative number here and leaves the data
                // set where it is.
                if (row >= 0 && row != FData->CurrentRow()) {
                    FSyncing = true;
                    FData->SetCurrentRow(row);
                    FSyncing = false;
                    // A refused move (a post that failed) keeps the focus where the data set is.
                    if (FData->CurrentRow() != row)
                        SyncCurrentFromDataSet();
                }
                // Compares rows, not cells: moving sideways within a record emits nothing.
                if (current.siblingAtColumn(0) != previous.siblingAtColumn(0)) {
                    FTree->viewport()->update();
                    emit FocusedRecordChanged(FocusedRecord());
                }
            });
    // The direction from data set to tree. When the move began in the tree the focus is already
    // right, but the navigator and the painting still have to follow.
    connect(FData, &TDataSetModel::CurrentRowChanged, this, [this] {
        if (!FSyncing)
            SyncCurrentFromDataSet();
        UpdateNavigator();
        FTree->viewport()->update();
    });
    connect(FData, &TDataSetModel::StateChanged, this, [this] {
        UpdateNavigator();
        FTree->viewport()->update();
    });
    connect(FData, &TDataSetModel::EditFailed, this, &TGridTableView::ReportError);
    connect(FNavigator, &TGridNavigator::ActionFailed, this, &TGridTableView::ReportError);
    // The tree lays out the new rows after the reset, so the choice between uniform and varying
    // heights is made before it.
    connect(FRows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { UpdateRowHeights(); });
    // The order matters: first the data set moves to a record that is shown, then the open details
    // return, and only then the focus is placed, because placing it looks at which branches are
    // expanded.
    connect(FRows, &TGridRowsModel::RowsRebuilt, this, [this] {
        UpdateRowHeights();
        FollowShownRecords();
        RestoreExpanded();
        SyncCurrentFromDataSet(false);
        UpdateFooter();
        UpdateNavigator();
    });
    connect(FRows, &QAbstractItemModel::dataChanged, this, [this] {
        if (FFooterVisible)
            FFooter->update();
    });
    ApplyOptions();
}

// FData and FRows are children created before FTree and can be deleted before it, so the tree is
// detached from them first.
TGridTableView::~TGridTableView()
{
    // The tree goes before the models it shows.
    FTree->setModel(nullptr);
}

// The common end for failed edits, navigator actions and inserts; an empty message shows no box.
void TGridTableView::ReportError(const QString& message)
{
    if (!message.isEmpty())
        Dialogs().MessageBox(message, QApplication::applicationName(), TMsgIcon::Error, TMsgButtons::Ok);
}

void TGridTableView::SetDataSet(TDataSet* dataSet)
{
    // Record numbers of the old data set mean nothing in the new one, so they are dropped before
    // the models are switched and rebuild their rows.
    FExpandedRecords.clear();
    FData->SetDataSet(dataSet);
    FNavigator->SetDataSet(dataSet);
    ApplyColumns();
}

TDataSet* TGridTableView::DataSet() const { return FData->DataSet(); }

QTreeView* TGridTableView::TreeView() const { return FTree; }

// Calls may nest. After two BeginUpdate the first EndUpdate only lowers the count to 1; the second
// brings it to 0 and applies the columns, if something asked for that meanwhile.
void TGridTableView::BeginUpdate() { ++FUpdateCount; }

void TGridTableView::EndUpdate()
{
    // The test for a positive count makes a surplus EndUpdate harmless.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FColumnsDirty)
        ApplyColumns();
}

// Takes caption and width from the field where the data set has one, and otherwise leaves the
// defaults of TColumn. The returned index is valid at once, even inside BeginUpdate, when the
// header does not know the column yet.
int TGridTableView::AddColumn(const QString& fieldName, const QString& caption)
{
    TColumn column;
    column.FieldName = fieldName;
    column.Caption = caption;
    if (TDataSet* ds = DataSet()) {
        if (TField* field = ds->FindField(fieldName)) {
            if (caption.isEmpty())
                column.Caption = field->DisplayLabel();
            // The display width counts characters: 10 of them at an average of 7 pixels give 10 *
            // 7 + 12 = 82, while 80 would give 572 and are held at 400.
            if (field->DisplayWidth() > 0)
                column.Width = std::clamp(field->DisplayWidth() * fontMetrics().averageCharWidth() + 12, 40, 400);
            // Dates and times are never cut.
            if (field->Kind() == TFieldKind::Date)
                column.Width = std::max(column.Width, fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 16);
            else if (field->Kind() == TFieldKind::DateTime)
                column.Width =
                    std::max(column.Width, fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 16);
        }
    }
    // Last resort, for a field that is not found or has an empty label.
    if (column.Caption.isEmpty())
        column.Caption = fieldName;
    FColumns << column;
    ApplyColumns();
    return int(FColumns.size()) - 1;
}

// Brings model, header and footer in line with FColumns. While an update is open it only sets the
// mark that EndUpdate looks at.
void TGridTableView::ApplyColumns()
{
    if (FUpdateCount > 0) {
        FColumnsDirty = true;
        return;
    }
    FColumnsDirty = false;
    QStringList names;
    for (const TColumn& c : FColumns)
        names << c.FieldName;
    // Keep the user's column order over a re-binding.
    QVector<int> order;
    // Read before SetFieldNames changes the columns under the header; the list holds logical
    // indexes from left to right.
    for (int visual = 0; visual < FTree->header()->count(); ++visual)
        order << FTree->header()->logicalIndex(visual);
    // Unchanged names leave the model alone, so a call made only for new settings does not set the
    // fields anew.
    if (names != FData->FieldNames())
        FData->SetFieldNames(names);
    // Restores the order from left to right, so later moves leave the places already filled alone.
    // For an old order of 2, 0, 1 and a header now at 0, 1, 2, moving column 2 to the front is
    // enough. With fewer columns than before the old order is not used.
    if (order.size() <= FColumns.size() && !order.isEmpty()) {
        for (int visual = 0; visual < order.size(); ++visual) {
            const int from = FTree->header()->visualIndex(order[visual]);
            if (from != visual && from >= 0)
                FTree->header()->moveSection(from, visual);
        }
    }
    for (int i = 0; i < FColumns.size(); ++i)
        ApplyColumnSettings(i);
    UpdateShownTexts();
    UpdateRowHeights();
    UpdateSortIndicator();
    UpdateFooter();
}

// Pushes the settings of one column to the header, the model and the tree. Inside BeginUpdate
// FColumns can be longer than the header, so a column without a section is passed over;
// ApplyColumns brings it in later.
void TGridTableView::ApplyColumnSettings(int column)
{
    if (column < 0 || column >= FColumns.size() || column >= FTree->header()->count())
        return;
    const TColumn& c = FColumns[column];
    // Showing a hidden section gives it back its old size, and the resize handler writes that
    // into the column: the width wanted is taken first.
    const int width = std::max(c.Width, c.MinWidth);
    FTree->setColumnHidden(column, !c.Visible);
    if (c.Visible)
        FTree->header()->resizeSection(column, width);
    FData->SetColumnReadOnly(column, !c.Editable);
    // A null delegate takes the special one away, and the column falls back to the tree's general
    // item delegate.
    FTree->setItemDelegateForColumn(column, c.Delegate.data());
}

void TGridTableView::FollowShownRecords()
{
    // A filter that hides the current record moves the data set (and the record editor with it)
    // to the first record still shown, so that nothing edits a record the grid does not show.
    TDataSet* ds = DataSet();
    // Only in Browse state: moving away from a record being edited or inserted would force it to
    // be posted or dropped.
    if (!ds || !ds->Active() || ds->State() != TDataSetState::Browse || FRows->GridMode())
        return;
    const int current = FData->CurrentRow();
    // Positions count from 1 among the shown records, so a value above 0 means the record is still
    // in sight.
    if (current < 0 || FRows->RecordPosition(current) > 0)
        return;
    const int first = FRows->FirstShownSourceRow();
    if (first >= 0)
        FData->SetCurrentRow(first);
}

// Uniform heights let the tree measure one row and reuse the result, which keeps long tables fast;
// this decides when that shortcut must be given up.
void TGridTableView::UpdateRowHeights()
{
    // Rows are one height unless something in them needs more: the rows of details open under
    // a record, pictures and memos, or wrapped texts while there are few enough records to
    // measure each (measuring asks every row of every record, far too slow for a long table).
    constexpr int MeasuredRecordsAtMost = 5000;
    bool varying = HasDetails();
    // One visible picture or memo column is enough, so the loop stops at the first. Hidden columns
    // do not count, as they add nothing to a row's height.
    for (int i = 0; i < FColumns.size() && !varying; ++i) {
        if (!FColumns[i].Visible)
            continue;
        if (auto* delegate = qobject_cast<TEditorDelegate*>(FColumns[i].Delegate.data())) {
            const TEditorKind kind = delegate->Properties().Kind;
            varying = kind == TEditorKind::Image || kind == TEditorKind::Memo;
        }
    }
    // With 5000 records wrapped texts are still measured; with 5001 the rows go back to one
    // height. Details, pictures and memos are not bound by this limit.
    if (!varying && FOptions.CellAutoHeight && FOptions.CellAutoHeightMaxLines > 1)
        varying = FData->rowCount() <= MeasuredRecordsAtMost;
    if (FTree->uniformRowHeights() == !varying)
        return;
    FTree->setUniformRowHeights(!varying);
}

// Gives FRows a text function for each lookup column, and sets the functions anew only when a
// different delegate serves a column.
void TGridTableView::UpdateShownTexts()
{
    // Lookup columns show a name for their key; the rows sort, group and filter by that name.
    // (Image-list columns keep the order of their values, which their lists are written in.)
    QHash<int, TGridRowsModel::TShownText> texts;
    QHash<int, const QObject*> owners;
    for (int i = 0; i < FColumns.size(); ++i) {
        auto* delegate = qobject_cast<TEditorDelegate*>(FColumns[i].Delegate.data());
        if (!delegate)
            continue;
        const TEditorKind kind = delegate->Properties().Kind;
        if (kind != TEditorKind::LookupComboBox)
            continue;
        // The function is kept by FRows and may outlive the delegate; once the delegate is gone
        // the plain value is shown. The properties are read at the time of the call, so a later
        // change to them is seen without setting the function again.
        QPointer<TEditorDelegate> guarded(delegate);
        texts.insert(i, [guarded](const TVariant& value) {
            return guarded ? EditorDisplayText(guarded->Properties(), value) : value.AsString();
        });
        owners.insert(i, delegate);
    }
    // Compares column and delegate pairs, since the functions themselves cannot be compared.
    if (owners == FShownTextOwners)
        return;
    FShownTextOwners = owners;
    FRows->SetShownTexts(texts);
}

// The first match wins, without regard to case; -1 means no such column, which the column getters
// and setters accept as out of range.
int TGridTableView::ColumnByField(const QString& fieldName) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TGridTableView::ColumnByName(const QString& name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Guards the accessors below against a bad column index. It carries its own semicolon, so it is
// written without one, and an empty fallback turns into a plain return for the void setters.
#define GMD_COLUMN_OR(column, fallback)                                                                                          \
    if ((column) < 0 || (column) >= FColumns.size())                                                                             \
        return fallback;

QString TGridTableView::ColumnFieldName(int column) const { GMD_COLUMN_OR(column, {}) return FColumns[column].FieldName; }
QString TGridTableView::ColumnName(int column) const { GMD_COLUMN_OR(column, {}) return FColumns[column].Name; }
// Answers -1 for a bad index, where the other numeric getters answer 0.
int TGridTableView::ColumnTag(int column) const { GMD_COLUMN_OR(column, -1) return FColumns[column].Tag; }
QString TGridTableView::ColumnCaption(int column) const { GMD_COLUMN_OR(column, {}) return FColumns[column].Caption; }
int TGridTableView::ColumnWidth(int column) const { GMD_COLUMN_OR(column, 0) return FColumns[column].Width; }
int TGridTableView::ColumnMinWidth(int column) const { GMD_COLUMN_OR(column, 0) return FColumns[column].MinWidth; }
bool TGridTableView::ColumnVisible(int column) const { GMD_COLUMN_OR(column, false) return FColumns[column].Visible; }
bool TGridTableView::ColumnEditable(int column) const { GMD_COLUMN_OR(column, false) return FColumns[column].Editable; }
QAbstractItemDelegate* TGridTableView::ColumnDelegate(int column) const
{
    GMD_COLUMN_OR(column, nullptr) return FColumns[column].Delegate;
}

void TGridTableView::SetColumnName(int column, const QString& name) { GMD_COLUMN_OR(column, ) FColumns[column].Name = name; }
void TGridTableView::SetColumnTag(int column, int tag) { GMD_COLUMN_OR(column, ) FColumns[column].Tag = tag; }

void TGridTableView::SetColumnCaption(int column, const QString& caption)
{
    GMD_COLUMN_OR(column, )
    FColumns[column].Caption = caption;
    // The header and the group box both display captions, so both are refreshed.
    FTree->header()->viewport()->update();
    FGroupBox->Refresh();
}

// A width under the column's minimum is raised to it: with a minimum of 40, asking for 20 gives
// 40.
void TGridTableView::SetColumnWidth(int column, int width)
{
    GMD_COLUMN_OR(column, )
    FColumns[column].Width = std::max(width, FColumns[column].MinWidth);
    ApplyColumnSettings(column);
}

void TGridTableView::SetColumnMinWidth(int column, int width)
{
    // A negative minimum counts as 0. Raising the minimum above the current width widens the
    // column, while lowering it leaves the width as it is.
    GMD_COLUMN_OR(column, )
    FColumns[column].MinWidth = std::max(0, width);
    if (FColumns[column].Width < FColumns[column].MinWidth)
        FColumns[column].Width = FColumns[column].MinWidth;
    ApplyColumnSettings(column);
}

void TGridTableView::SetColumnVisible(int column, bool visible)
{
    GMD_COLUMN_OR(column, )
    FColumns[column].Visible = visible;
    ApplyColumnSettings(column);
    FFooter->update();
}

void TGridTableView::SetColumnEditable(int column, bool editable)
{
    GMD_COLUMN_OR(column, )
    FColumns[column].Editable = editable;
    ApplyColumnSettings(column);
}

// The tree does not take ownership of a delegate, so its owner has to keep it alive. A lookup
// delegate also changes the texts rows are sorted and grouped by, hence the second update.
void TGridTableView::SetColumnDelegate(int column, QAbstractItemDelegate* delegate)
{
    GMD_COLUMN_OR(column, )
    FColumns[column].Delegate = delegate;
    ApplyColumnSettings(column);
    UpdateShownTexts();
}

// A column index is the place in FColumns and stays the same when the user drags headers; the
// visual index is the place on screen.
int TGridTableView::ColumnVisualIndex(int column) const { return FTree->header()->visualIndex(column); }

// Moves the section in the header only; FColumns keeps its order. A target outside the header is
// ignored.
void TGridTableView::MoveColumn(int column, int visualIndex)
{
    GMD_COLUMN_OR(column, )
    const int from = FTree->header()->visualIndex(column);
    if (from >= 0 && visualIndex >= 0 && visualIndex < FTree->header()->count())
        FTree->header()->moveSection(from, visualIndex);
}

#undef GMD_COLUMN_OR

void TGridTableView::SetOptions(const TGridTableOptions& options)
{
    FOptions = options;
    ApplyOptions();
}

// Carries FOptions over to the parts, and can be called again after a change to one option, as the
// header menu does.
void TGridTableView::ApplyOptions()
{
    const TGridTableOptions& o = FOptions;
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
    if (o.ImmediateEditor)
        triggers |= QAbstractItemView::SelectedClicked;
    // Typing can either open the editor or search, so a key press opens the editor only when
    // incremental search is off.
    if (!o.IncrementalSearch)
        triggers |= QAbstractItemView::AnyKeyPressed;
    FTree->setEditTriggers(o.Editing ? triggers : QAbstractItemView::NoEditTriggers);
    // The triggers only stop the tree from opening an editor; the model is closed as well, so that
    // a change coming another way is refused too.
    FData->SetReadOnly(!o.Editing);
    UpdateRowHeights();
    FTree->setWordWrap(o.CellAutoHeight);
    // The expand mark at the root level is needed for details and group rows even when the record
    // indicator is off.
    FTree->setRootIsDecorated(o.RecordIndicator || HasDetails() || !FRows->Grouping().isEmpty());
    FTree->setAlternatingRowColors(o.AlternatingRows);
    QPalette pal = FTree->palette();
    if (o.AlternatingRows) {
        pal.setColor(QPalette::Base, o.EvenRowColor);
        pal.setColor(QPalette::AlternateBase, o.OddRowColor);
    } else {
        // Turning the alternation off takes the base colour from this widget's palette, because
        // the tree's own may still hold the even row colour.
        pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    }
    FTree->setPalette(pal);
    FTree->header()->setSectionsMovable(o.QuickCustomization || o.ColumnHiding);
    // Grouping is not available in grid mode, so the box is hidden there whatever the option says.
    FGroupBox->setVisible(o.GroupByBox && !FGridMode);
    // The strip starts an insert, so it also needs inserting to be allowed.
    FNewItemRow->setVisible(o.NewItemRow && o.Inserting);
    FTree->SetTopStrip(FNewItemRow);
    FNavigator->setVisible(o.Navigator);
    FNavigator->SetOffset(o.NavigatorOffset);
    FNavigator->SetButtonEnabled(TGridNavigatorButton::Insert, o.Inserting);
    FNavigator->SetButtonEnabled(TGridNavigatorButton::Delete, o.Deleting);
    FNavigator->SetButtonEnabled(TGridNavigatorButton::Edit, o.Editing);
    FTree->ScheduleLayout();
}

// A copy stays here for CopySettingsFrom to read; the model receives the argument itself by move.
void TGridTableView::SetContentStyle(TGridContentStyle style)
{
    FContentStyle = style;
    FData->SetContentStyle(std::move(style));
    FTree->viewport()->update();
}

// In grid mode the sorting is put aside for SetGridMode to restore, without touching rows or
// indicator and without LayoutChanged. SetGrouping and SetFilters work the same way.
void TGridTableView::SetSorting(const QVector<TGridSortColumn>& sorting)
{
    if (FGridMode) {
        FSortingKept = sorting;
        return;
    }
    FRows->SetSorting(sorting);
    UpdateSortIndicator();
    emit LayoutChanged();
}

QVector<TGridSortColumn> TGridTableView::Sorting() const { return FGridMode ? FSortingKept : FRows->Sorting(); }

void TGridTableView::SetGrouping(const QVector<int>& columns)
{
    if (FGridMode) {
        FGroupingKept = columns;
        return;
    }
    FRows->SetGrouping(columns);
    // Comes after the rows have the new grouping, since the columns to hide are read back from
    // them.
    HideGroupedColumns();
    FGroupBox->Refresh();
    emit LayoutChanged();
}

void TGridTableView::HideGroupedColumns()
{
    FTree->setRootIsDecorated(FOptions.RecordIndicator || HasDetails() || !FRows->Grouping().isEmpty());
    // Grouped columns are shown by their group rows.
    for (int i = 0; i < FColumns.size(); ++i)
        FTree->setColumnHidden(i, !FColumns[i].Visible || FRows->Grouping().contains(i));
}

QVector<int> TGridTableView::Grouping() const { return FGridMode ? FGroupingKept : FRows->Grouping(); }

void TGridTableView::SetFilters(const QVector<TGridColumnFilter>& filters)
{
    if (FGridMode) {
        FFiltersKept = filters;
        return;
    }
    FRows->SetFilters(filters);
    FFilterBar->Refresh();
    emit LayoutChanged();
}

QVector<TGridColumnFilter> TGridTableView::Filters() const { return FGridMode ? FFiltersKept : FRows->Filters(); }

// Goes straight to the rows in both modes; unlike the filters themselves, the switch is not put
// aside in grid mode.
void TGridTableView::SetFilterActive(bool active)
{
    FRows->SetFilterActive(active);
    FFilterBar->Refresh();
}

bool TGridTableView::FilterActive() const { return FRows->FilterActive(); }

void TGridTableView::SetSummaries(const QVector<TGridSummaryItem>& items)
{
    FRows->SetSummaries(items);
    FTree->viewport()->update();
    UpdateFooter();
}

QVector<TGridSummaryItem> TGridTableView::Summaries() const { return FRows->Summaries(); }

void TGridTableView::SetFooterVisible(bool visible)
{
    FFooterVisible = visible;
    UpdateFooter();
}

QString TGridTableView::FooterText(int column) const { return FRows->FooterText(column); }

// FFooterVisible records the wish and survives grid mode, where the footer stays hidden.
void TGridTableView::UpdateFooter()
{
    FFooter->setVisible(FFooterVisible && !FGridMode);
    FFooter->update();
}

// Switches between analytics over the records and plain grid mode with a fetch window. The window
// is set even if the mode stays the same; a buffer of 0 or less means 300.
void TGridTableView::SetGridMode(bool gridMode, int buffer)
{
    FData->SetFetchWindow(buffer > 0 ? buffer : 300);
    if (gridMode == FGridMode)
        return;
    if (gridMode) {
        // Saved while the rows still hold them, before their mode changes.
        FSortingKept = FRows->Sorting();
        FGroupingKept = FRows->Grouping();
        FFiltersKept = FRows->Filters();
        FRows->SetGridMode(true);
        FGridMode = true;
        // The grouping does not apply in grid mode, so grouped columns become visible again
        // according to their own setting.
        for (int i = 0; i < FColumns.size(); ++i)
            FTree->setColumnHidden(i, !FColumns[i].Visible);
    } else {
        // Cleared first, or SetGrouping below would only put the columns aside instead of applying
        // them. Filters and sorting go directly to the rows, so LayoutChanged is emitted once, by
        // SetGrouping.
        FGridMode = false;
        FRows->SetGridMode(false);
        FRows->SetFilters(FFiltersKept);
        FRows->SetSorting(FSortingKept);
        SetGrouping(FGroupingKept);
    }
    FFilterBar->Refresh();
    FGroupBox->setVisible(FOptions.GroupByBox && !FGridMode);
    UpdateSortIndicator();
    UpdateFooter();
}

void TGridTableView::UpdateSortIndicator()
{
    // The header marks one column, so of several sort columns the first is shown; in grid mode the
    // list counts as empty and the mark goes away.
    const QVector<TGridSortColumn> sorting = FGridMode ? QVector<TGridSortColumn>() : FRows->Sorting();
    QHeaderView* h = FTree->header();
    if (sorting.isEmpty()) {
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicatorShown(true);
    h->setSortIndicator(sorting.first().Column,
                        sorting.first().Order == TGridSortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// A plain click sorts by this column alone, Shift adds it or reverses its direction, Ctrl takes it
// out. With column 2 ascending, a plain click on it gives descending; Shift on column 4 then keeps
// 2 and adds 4 ascending behind it.
void TGridTableView::HeaderClicked(int column)
{
    if (FGridMode || !FOptions.Sorting || column < 0 || column >= FColumns.size())
        return;
    QVector<TGridSortColumn> sorting = FRows->Sorting();
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    auto at = std::find_if(sorting.begin(), sorting.end(), [column](const TGridSortColumn& s) { return s.Column == column; });
    if (mods & Qt::ControlModifier) {
        if (at != sorting.end())
            sorting.erase(at);
    } else if (mods & Qt::ShiftModifier) {
        if (at != sorting.end())
            at->Order = at->Order == TGridSortOrder::Ascending ? TGridSortOrder::Descending : TGridSortOrder::Ascending;
        else
            sorting << TGridSortColumn{column, TGridSortOrder::Ascending};
    } else {
        // Worked out before the list is replaced, because the iterator points into it. A column
        // not sorted so far, or sorted descending, becomes ascending.
        TGridSortOrder order = at != sorting.end() && at->Order == TGridSortOrder::Ascending ? TGridSortOrder::Descending
                                                                                             : TGridSortOrder::Ascending;
        sorting = {TGridSortColumn{column, order}};
    }
    SetSorting(sorting);
}

// Builds the menu for the column under the pointer. Beside the last column the index is -1, and
// only the list of columns can appear. In grid mode the entries for sorting, grouping, filters and
// totals stay listed but disabled.
void TGridTableView::HeaderMenu(const QPoint& at)
{
    const int column = FTree->header()->logicalIndexAt(at);
    QMenu menu(this);
    const bool analytics = !FGridMode;
    if (column >= 0) {
        QAction* asc = menu.addAction(QStringLiteral("Сортировать по возрастанию"), this, [this, column] {
            SetSorting({TGridSortColumn{column, TGridSortOrder::Ascending}});
        });
        QAction* desc = menu.addAction(QStringLiteral("Сортировать по убыванию"), this, [this, column] {
            SetSorting({TGridSortColumn{column, TGridSortOrder::Descending}});
        });
        QAction* clear = menu.addAction(QStringLiteral("Отменить сортировку"), this, [this] { SetSorting({}); });
        for (QAction* a : {asc, desc, clear})
            a->setEnabled(analytics && FOptions.Sorting);
        menu.addSeparator();
        const bool grouped = FRows->Grouping().contains(column);
        QAction* group = menu.addAction(grouped ? QStringLiteral("Разгруппировать по этому столбцу")
                                                : QStringLiteral("Группировать по этому столбцу"),
                                        this, [this, column, grouped] {
                                            QVector<int> g = FRows->Grouping();
                                            // Grouping by a further column adds it at the end,
                                            // behind the existing ones.
                                            grouped ? void(g.removeAll(column)) : g.append(column);
                                            SetGrouping(g);
                                        });
        group->setEnabled(analytics && FOptions.Grouping);
        QAction* box = menu.addAction(QStringLiteral("Панель группировки"), this, [this] {
            FOptions.GroupByBox = !FOptions.GroupByBox;
            ApplyOptions();
        });
        box->setCheckable(true);
        box->setChecked(FOptions.GroupByBox);
        box->setEnabled(analytics && FOptions.Grouping);
        QAction* filter = menu.addAction(QStringLiteral("Фильтр..."), this, [this, column] { ShowFilterPopup(column); });
        filter->setEnabled(analytics && FOptions.Filtering);
        menu.addSeparator();
        QMenu* summary = menu.addMenu(QStringLiteral("Итог в подвале"));
        // One checkable entry per kind of total. The list is read here to set the check mark and
        // again on click, so the change is made to the state at that moment.
        for (TGridSummaryKind kind : {TGridSummaryKind::Count, TGridSummaryKind::Sum, TGridSummaryKind::Min,
                                      TGridSummaryKind::Max, TGridSummaryKind::Average}) {
            QVector<TGridSummaryItem> items = FRows->Summaries();
            auto it = std::find_if(items.begin(), items.end(), [&](const TGridSummaryItem& s) {
                return s.Column == column && s.Kind == kind && s.Position == TGridSummaryPosition::Footer;
            });
            QAction* a = summary->addAction(GridSummaryKindCaption(kind), this, [this, column, kind] {
                QVector<TGridSummaryItem> items = FRows->Summaries();
                auto it = std::find_if(items.begin(), items.end(), [&](const TGridSummaryItem& s) {
                    return s.Column == column && s.Kind == kind && s.Position == TGridSummaryPosition::Footer;
                });
                if (it != items.end())
                    items.erase(it);
                else
                    items << TGridSummaryItem{column, kind, TGridSummaryPosition::Footer, {}};
                SetSummaries(items);
                // Shows the footer after each choice, including one that removes a total.
                SetFooterVisible(true);
            });
            a->setCheckable(true);
            a->setChecked(it != items.end());
            // A sum or an average means something only over numbers.
            if (kind == TGridSummaryKind::Sum || kind == TGridSummaryKind::Average) {
                const TField* field = FData->ColumnField(column);
                a->setEnabled(field && IsNumericKind(field->Kind()));
            }
        }
        summary->setEnabled(analytics);
        QAction* footer = menu.addAction(QStringLiteral("Подвал"), this, [this] { SetFooterVisible(!FFooterVisible); });
        footer->setCheckable(true);
        footer->setChecked(FFooterVisible);
        footer->setEnabled(analytics);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Оптимальная ширина"), this, [this, column] { BestFit(column); });
        menu.addAction(QStringLiteral("Оптимальная ширина (все столбцы)"), this, [this] {
            for (int i = 0; i < FColumns.size(); ++i)
                if (FColumns[i].Visible)
                    BestFit(i);
        });
    }
    if (FOptions.QuickCustomization && FOptions.ColumnHiding) {
        QMenu* columns = menu.addMenu(QStringLiteral("Столбцы"));
        // Listed in the order on screen, while the action keeps the logical index, which stays
        // right after columns are moved.
        for (int visual = 0; visual < FTree->header()->count(); ++visual) {
            const int logical = FTree->header()->logicalIndex(visual);
            QAction* a = columns->addAction(FColumns.value(logical).Caption, this, [this, logical](bool on) {
                SetColumnVisible(logical, on);
                emit LayoutChanged();
            });
            a->setCheckable(true);
            a->setChecked(FColumns.value(logical).Visible);
        }
    }
    // exec() returns only after the menu is closed, so the menu can live on the stack and the
    // actions can refer to it safely.
    menu.exec(FTree->header()->mapToGlobal(at));
}

// Offers the column's texts and a pattern, starting from the filter now in force. popup() returns
// at once, so the menu lives on the heap and deletes itself on closing; panel, list and pattern
// line belong to it and stay alive as long as the buttons can call back.
void TGridTableView::ShowFilterPopup(int column)
{
    // A popup list of the column's values with check boxes and a pattern line.
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* panel = new QWidget(popup);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* pattern = new QLineEdit(panel);
    pattern->setPlaceholderText(QStringLiteral("Шаблон: % — любые символы, _ — один символ"));
    auto* list = new QListWidget(panel);
    // What the pattern line and the list are for, in words, as their look tells a sighted user.
    pattern->setAccessibleName(QStringLiteral("Шаблон"));
    pattern->setAccessibleDescription(pattern->placeholderText());
    list->setAccessibleName(QStringLiteral("Значения: ") + FColumns.value(column).Caption);
    // Stays empty when the column has no filter yet, and the popup then opens with nothing ticked.
    TGridColumnFilter current{column, {}, {}};
    for (const TGridColumnFilter& f : FRows->Filters())
        if (f.Column == column)
            current = f;
    pattern->setText(current.Pattern);
    for (const QString& text : FRows->DistinctTexts(column)) {
        auto* item = new QListWidgetItem(text.isEmpty() ? QStringLiteral("(пусто)") : text, list);
        // The real text is kept beside the shown one, so ticking the entry for empty values
        // filters by an empty string and not by its caption.
        item->setData(Qt::UserRole, text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(current.Values.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
    list->setMinimumSize(220, 200);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Reset, panel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Применить"));
    buttons->button(QDialogButtonBox::Reset)->setText(QStringLiteral("Очистить"));
    layout->addWidget(pattern);
    layout->addWidget(list);
    layout->addWidget(buttons);
    auto* action = new QWidgetAction(popup);
    action->setDefaultWidget(panel);
    popup->addAction(action);
    // Rebuilds the whole list: the filters of other columns are kept and this column's is
    // replaced. With filters on columns 1 and 3, clearing 3 makes an empty filter, which is left
    // out, so only the one on column 1 remains.
    auto apply = [this, column, list, pattern, popup](bool clear) {
        TGridColumnFilter filter{column, {}, clear ? QString() : pattern->text()};
        if (!clear)
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->checkState() == Qt::Checked)
                    filter.Values << list->item(i)->data(Qt::UserRole).toString();
        QVector<TGridColumnFilter> filters;
        for (const TGridColumnFilter& f : FRows->Filters())
            if (f.Column != column)
                filters << f;
        if (!filter.IsEmpty())
            filters << filter;
        SetFilters(filters);
        popup->close();
    };
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, popup, [apply] { apply(false); });
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, popup, [apply] { apply(true); });
    const QHeaderView* h = FTree->header();
    popup->popup(h->mapToGlobal(QPoint(h->sectionViewportPosition(column), h->height())));
    pattern->setFocus(Qt::PopupFocusReason);  // typing goes to the pattern at once
}

// Measures the caption and a limited number of records, beginning with the topmost row in sight,
// and takes the widest. A caption of 60 pixels gives 88; a cell text of 130 gives 142 and wins.
// The result is capped at 600, after which SetColumnWidth applies the column's minimum.
void TGridTableView::BestFit(int column)
{
    if (column < 0 || column >= FColumns.size())
        return;
    const QFontMetrics fm = FTree->fontMetrics();
    int width = FTree->header()->fontMetrics().horizontalAdvance(FColumns[column].Caption) + 28;
    QModelIndex row = FTree->indexAt(QPoint(1, 1));
    // Nothing is found at that point when no row is laid out there; the measuring then starts at
    // the first row.
    if (!row.isValid())
        row = FRows->index(0, 0);
    for (int n = 0; row.isValid() && n < FOptions.BestFitMaxRecords; row = FTree->indexBelow(row)) {
        // Group and detail rows are stepped over and do not use up the limit.
        if (FRows->RowKind(row) != TGridRowKind::Record)
            continue;
        ++n;
        const QModelIndex cell = row.siblingAtColumn(column);
        int w = fm.horizontalAdvance(cell.data(Qt::DisplayRole).toString()) + 12;
        if (cell.data(Qt::CheckStateRole).isValid())
            w = std::max(w, 24);
        // The leftmost column also holds the tree's indentation, which takes room from its text.
        if (FTree->header()->visualIndex(column) == 0)
            w += FTree->indentation() * 2;
        width = std::max(width, w);
    }
    SetColumnWidth(column, std::min(width, 600));
    emit LayoutChanged();
}

// Moves the tree's focus to the data set's current record. With reveal the groups around it are
// opened; without it they stay as they are.
void TGridTableView::SyncCurrentFromDataSet(bool reveal)
{
    // A hidden tree would lay out every row to place its current index; it waits to be shown.
    if (!FTree->isVisible()) {
        FSyncPending = true;
        // Several requests may arrive while hidden; if one of them wanted the record revealed,
        // that wish is kept.
        FSyncPendingReveal = FSyncPendingReveal || reveal;
        return;
    }
    FSyncPending = false;
    FSyncPendingReveal = false;
    const int row = FData->CurrentRow();
    const QModelIndex current = FTree->currentIndex();
    // Without a current row, or with the focus already on it, there is nothing to move and no
    // signal to send.
    if (row < 0 || FRows->SourceRow(current) == row)
        return;
    // The focus stays in the column it was in; without a focus it starts in the leftmost one.
    const int column = current.isValid() ? current.column() : std::max(0, FTree->header()->logicalIndex(0));
    QModelIndex target = FRows->IndexOfSourceRow(row, column);
    if (!target.isValid())
        return;
    // A record the data set moved to is brought into sight; after a new layout of the rows a
    // record inside collapsed groups leaves them collapsed and focuses its outermost group.
    if (reveal) {
        for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
            FTree->expand(p);
    } else {
        // Walks outwards and overwrites the target at each collapsed parent, so the outermost one
        // remains. With group B inside group A and both collapsed, the target is B first and ends
        // as A.
        for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
            if (!FTree->isExpanded(p))
                target = p.siblingAtColumn(0);
    }
    // The flag keeps the handler of currentChanged from sending this move back to the data set.
    // That handler then does not emit FocusedRecordChanged either, so it is emitted below.
    FSyncing = true;
    FTree->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    FSyncing = false;
    if (FTree->isVisible())
        FTree->scrollTo(target);
    emit FocusedRecordChanged(FocusedRecord());
}

void TGridTableView::UpdateNavigator()
{
    TDataSet* ds = DataSet();
    // The navigator counts the records the grid shows: a column filter leaves out the others.
    const int row = FData->CurrentRow();
    // Without an active data set the count is given as 0.
    FNavigator->SetPosition(FRows->RecordPosition(row), ds && ds->Active() ? FRows->RecordRowCount() : 0);
}

int TGridTableView::FocusedRecord() const { return FData->RecordOfRow(FData->CurrentRow()); }

// Moves the data set, not the tree; the focus follows through CurrentRowChanged. The record number
// is first turned into a row of the model, as the two are counted differently.
void TGridTableView::SetFocusedRecord(int recNo) { FData->SetCurrentRow(FData->RowOfRecord(recNo)); }

// Serves the new item strip. A handler set from outside takes the place of the built-in insert;
// otherwise the options choose between appending and inserting.
void TGridTableView::InsertRecord()
{
    TDataSet* ds = DataSet();
    if (!FOptions.Inserting || !ds || !ds->Active())
        return;
    try {
        if (FInsertHandler)
            FInsertHandler();
        else if (FOptions.Appending)
            ds->Append();
        else
            ds->Insert();
    } catch (const EAbort&) {
        // An abort ends the insert quietly, while other exceptions are reported to the user.
        return;
    } catch (const Exception& e) {
        ReportError(e.Message());
        return;
    }
    SyncCurrentFromDataSet();
    if (!FOptions.FocusFirstCellOnNewRecord)
        return;
    // Looks from left to right for the first visible cell that can be edited; if there is none the
    // focus stays in its column.
    const QModelIndex current = FTree->currentIndex();
    for (int visual = 0; current.isValid() && visual < FTree->header()->count(); ++visual) {
        const int logical = FTree->header()->logicalIndex(visual);
        if (!FTree->header()->isSectionHidden(logical) && (FRows->flags(current.siblingAtColumn(logical)) & Qt::ItemIsEditable)) {
            FTree->setCurrentIndex(current.siblingAtColumn(logical));
            break;
        }
    }
    FTree->setFocus();
}

void TGridTableView::SetRecordProvider(TDataSetModel::TRecordProvider provider)
{
    FProvider = provider;
    FData->SetRecordProvider(std::move(provider));
}

void TGridTableView::SetInsertHandler(std::function<void()> handler)
{
    // The strip and the navigator's insert button share one handler, so both ways of adding a
    // record behave alike.
    FInsertHandler = handler;
    FNavigator->SetInsertHandler(std::move(handler));
}

// ---------------------------------------------------------------------------------------------
// Details

void TGridTableView::SetDetailFactory(TDetailFactory factory)
{
    // The open records belong to the old factory and are forgotten. An empty factory switches
    // details off, and ApplyOptions then adapts the expand marks and row heights.
    FDetailFactory = std::move(factory);
    FExpandedRecords.clear();
    FRows->SetHasDetails(bool(FDetailFactory));
    ApplyOptions();
}

// Notes the record as open and puts off building its details. Group rows also emit this signal and
// are passed over.
void TGridTableView::Expanded(const QModelIndex& index)
{
    if (!FDetailFactory || FRows->RowKind(index) != TGridRowKind::Record)
        return;
    const int recNo = FData->RecordOfRow(FRows->SourceRow(index));
    const QModelIndex detail = FRows->index(0, 0, index.siblingAtColumn(0));
    if (!detail.isValid() || recNo <= 0)
        return;
    FExpandedRecords.insert(recNo);
    // The tree may be in the middle of laying out its rows (expanding all, or a branch with the
    // "*" key, emits this for every row it opens); spanning a row or placing a widget then would
    // change the rows under its feet. The details open once it is done.
    QMetaObject::invokeMethod(
        this, [this, row = QPersistentModelIndex(index.siblingAtColumn(0))] { OpenDetail(row); }, Qt::QueuedConnection);
}

// Builds the details of an expanded record in its child row. It may run later than the expansion,
// or twice for one record, so it checks again that the row is still open and has no widget yet.
void TGridTableView::OpenDetail(const QModelIndex& index)
{
    if (!FDetailFactory || !index.isValid() || !FTree->isExpanded(index) || FRows->RowKind(index) != TGridRowKind::Record)
        return;
    const int recNo = FData->RecordOfRow(FRows->SourceRow(index));
    const QModelIndex detail = FRows->index(0, 0, index);
    if (!detail.isValid() || recNo <= 0 || FTree->indexWidget(detail))
        return;
    FTree->setFirstColumnSpanned(0, index, true);
    // The tree takes ownership of the widget. A factory that returns null leaves the child row
    // without one.
    if (QWidget* widget = FDetailFactory(recNo, FTree->viewport()))
        FTree->setIndexWidget(detail, widget);
    FTree->ScheduleLayout();
}

void TGridTableView::Collapsed(const QModelIndex& index)
{
    if (!FDetailFactory || FRows->RowKind(index) != TGridRowKind::Record)
        return;
    const int recNo = FData->RecordOfRow(FRows->SourceRow(index));
    // Forgotten at once, so that a later rebuild of the rows does not open it again.
    FExpandedRecords.remove(recNo);
    const QModelIndex detail = FRows->index(0, 0, index.siblingAtColumn(0));
    // Setting null makes the tree drop and delete the widget; the next expansion asks the factory
    // for a new one.
    if (detail.isValid())
        FTree->setIndexWidget(detail, nullptr);
}

void TGridTableView::ExpandRecord(int recNo, bool expanded)
{
    const QModelIndex index = FRows->IndexOfSourceRow(FData->RowOfRecord(recNo));
    if (!index.isValid())
        return;
    // Opens the groups around the record too, otherwise its row would be open but out of sight.
    // This happens even when the record itself is to be collapsed.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        FTree->expand(p);
    FTree->setExpanded(index, expanded);
    // Asked for by the program, the details are there when this returns.
    if (expanded)
        OpenDetail(index.siblingAtColumn(0));
}

// False also for a record that has no row at the moment.
bool TGridTableView::RecordExpanded(int recNo) const
{
    const QModelIndex index = FRows->IndexOfSourceRow(FData->RowOfRecord(recNo));
    return index.isValid() && FTree->isExpanded(index);
}

QWidget* TGridTableView::DetailWidget(int recNo) const
{
    const QModelIndex index = FRows->IndexOfSourceRow(FData->RowOfRecord(recNo));
    if (!index.isValid())
        return nullptr;
    // Null as long as the details have not been built, even if the row is already expanded.
    return FTree->indexWidget(FRows->index(0, 0, index));
}

void TGridTableView::RestoreExpanded()
{
    if (!FDetailFactory || FExpandedRecords.isEmpty())
        return;
    // Works on a copy, because each ExpandRecord puts its record back into the set by way of
    // Expanded. A record without a row now is not put back, so it does not open by itself if it
    // returns later.
    const QSet<int> expanded = FExpandedRecords;
    FExpandedRecords.clear();
    for (int recNo : expanded)
        ExpandRecord(recNo, true);
}

// ---------------------------------------------------------------------------------------------
// Layout

TGridLayout TGridTableView::CaptureLayout() const
{
    TGridLayout layout;
    layout.FooterVisible = FFooterVisible;
    layout.FilterActive = FRows->FilterActive();
    for (int i = 0; i < FColumns.size(); ++i)
        layout.Columns << TGridLayoutColumn{FColumns[i].FieldName, std::max(0, FTree->header()->visualIndex(i)),
                                            FColumns[i].Width, FColumns[i].Visible};
    for (const TGridSortColumn& s : Sorting())
        layout.Sorting << TGridLayoutSort{ColumnFieldName(s.Column), s.Order};
    for (int g : Grouping())
        layout.Grouping << ColumnFieldName(g);
    for (const TGridColumnFilter& f : Filters())
        layout.Filters << TGridLayoutFilter{ColumnFieldName(f.Column), f.Pattern, f.Values};
    for (const TGridSummaryItem& s : Summaries())
        layout.Summaries << TGridLayoutSummary{ColumnFieldName(s.Column), s.Kind, s.Position, s.Format};
    return layout;
}

// Restores column settings first, then positions, then what arranges the rows. Entries for fields
// this view lacks are dropped one by one, and the rest still apply.
void TGridTableView::ApplyLayout(const TGridLayout& layout)
{
    // Columns the layout names that the view no longer has are passed over.
    QVector<std::pair<int, int>> positions;
    for (const TGridLayoutColumn& c : layout.Columns) {
        const int column = ColumnByField(c.FieldName);
        if (column < 0)
            continue;
        FColumns[column].Width = std::max(c.Width, FColumns[column].MinWidth);
        FColumns[column].Visible = c.Visible;
        ApplyColumnSettings(column);
        positions << std::pair{c.Position, column};
    }
    // Moving in order of target position fills the header from the left, so a later move does not
    // disturb an earlier one. With A at 2, B at 0 and C at 1, B goes first, then C, then A.
    std::sort(positions.begin(), positions.end());
    for (int i = 0; i < positions.size(); ++i)
        MoveColumn(positions[i].second, std::min(positions[i].first, int(FColumns.size()) - 1));
    QVector<TGridSortColumn> sorting;
    for (const TGridLayoutSort& s : layout.Sorting)
        if (int column = ColumnByField(s.FieldName); column >= 0)
            sorting << TGridSortColumn{column, s.Order};
    QVector<int> grouping;
    for (const QString& g : layout.Grouping)
        if (int column = ColumnByField(g); column >= 0)
            grouping << column;
    QVector<TGridColumnFilter> filters;
    // The two filter types hold values and pattern in opposite order, so the arguments are swapped
    // here compared with CaptureLayout.
    for (const TGridLayoutFilter& f : layout.Filters)
        if (int column = ColumnByField(f.FieldName); column >= 0)
            filters << TGridColumnFilter{column, f.Values, f.Pattern};
    QVector<TGridSummaryItem> summaries;
    for (const TGridLayoutSummary& s : layout.Summaries)
        if (int column = ColumnByField(s.FieldName); column >= 0)
            summaries << TGridSummaryItem{column, s.Kind, s.Position, s.Format};
    // Each change lays the rows out anew (over every record in analytics mode): what the layout
    // leaves as it is is not applied again.
    if (summaries != Summaries())
        SetSummaries(summaries);
    // Set directly on the rows, which leaves the filter bar untouched; the Refresh at the end
    // covers it.
    if (layout.FilterActive != FRows->FilterActive())
        FRows->SetFilterActive(layout.FilterActive);
    if (filters != Filters())
        SetFilters(filters);
    if (sorting != Sorting())
        SetSorting(sorting);
    if (grouping != Grouping())
        SetGrouping(grouping);
    else if (!FGridMode)
        HideGroupedColumns();  // the column settings above showed the grouped ones again
    SetFooterVisible(layout.FooterVisible);
    FFilterBar->Refresh();
}

// Takes over columns, options, styles, totals, sorting and grouping of another view, but neither
// its data set nor its filters. Delegates are shared with the pattern, not copied.
void TGridTableView::CopySettingsFrom(const TGridTableView& pattern)
{
    BeginUpdate();
    FColumns = pattern.FColumns;
    FOptions = pattern.FOptions;
    // Marks the columns as changed by hand, since the assignment above bypasses AddColumn;
    // EndUpdate then applies them unless an outer update is still open.
    FColumnsDirty = true;
    EndUpdate();
    // Goes from left to right, so a column once placed is not pushed away by the following moves.
    for (int visual = 0; visual < pattern.FTree->header()->count(); ++visual)
        MoveColumn(pattern.FTree->header()->logicalIndex(visual), visual);
    ApplyOptions();
    SetContentStyle(pattern.FContentStyle);
    SetSummaries(pattern.Summaries());
    SetFooterVisible(pattern.FFooterVisible);
    FTree->setAccessibleName(pattern.FTree->accessibleName());
    SetSorting(pattern.Sorting());
    // Comes late because it also hides the grouped columns, which applying the column settings had
    // shown.
    SetGrouping(pattern.Grouping());
}

// Turns a header drag that leaves upwards into a drag of the column for the group-by box. Other
// events are only watched: false lets the header handle them as usual, so sorting, moving and
// resizing go on.
bool TGridTableView::eventFilter(QObject* watched, QEvent* event)
{
    QHeaderView* h = FTree->header();
    if (watched != h->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Not every event of a mouse type is a QMouseEvent (synthesised and hover events).
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse)
            break;
        // Remembers the section where a left press began; -1 stands for no candidate, which covers
        // other buttons and the space beside the columns.
        FPressedSection = mouse->button() == Qt::LeftButton ? h->logicalIndexAt(mouse->position().toPoint()) : -1;
        break;
    }
    case QEvent::MouseButtonRelease: FPressedSection = -1; break;
    case QEvent::MouseMove: {
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse)
            break;
        // A header pulled up onto the group-by box becomes a drag of its column.
        const int section = FPressedSection;
        // The pointer has to be more than half a header height above the header: at a height of 24
        // the drag starts beyond y = -12, so a slightly unsteady sideways move still reorders
        // columns.
        if (section < 0 || !(mouse->buttons() & Qt::LeftButton) || !FGroupBox->isVisible() || FGridMode || !FOptions.Grouping
            || mouse->position().y() > -h->height() / 2)
            break;
        FPressedSection = -1;
        // The header still believes the button is down and may be moving a section. This release
        // ends that before the drag takes over the mouse; it passes through this filter too, and
        // the section number is safe in its local copy.
        QMouseEvent release(QEvent::MouseButtonRelease, mouse->position(), mouse->globalPosition(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(TGridGroupByBox::kColumnMime), QByteArray::number(section));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const QRect rect(h->sectionViewportPosition(section), 0, h->sectionSize(section), h->height());
        drag->setPixmap(h->viewport()->grab(rect));
        // Runs until the drop or cancel; the column index travels as text in the mime data.
        drag->exec(Qt::MoveAction);
        return true;
    }
    default: break;
    }
    return false;
}

// Catches up on the focus change that SyncCurrentFromDataSet put off while the tree was hidden,
// with the reveal wish collected meanwhile.
void TGridTableView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FSyncPending)
        SyncCurrentFromDataSet(FSyncPendingReveal);
}
