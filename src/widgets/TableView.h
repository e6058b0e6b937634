#pragma once
// TGridTableView: a data-bound table view of a grid level. Columns are bound to data set fields
// and carry captions, widths, minimum widths, visibility, editing and an item delegate each;
// the view sorts by one or several columns (click, Shift+click), groups by columns into group
// rows with their record counts (header menu or the group-by box), filters columns by values or
// a pattern, shows footer and group summaries, colours cells by a content style, and in grid
// mode shows the data set's rows one to one, fetching only the windows scrolled to. A record row
// of a master view opens its details in place.

#include "widgets/DataSetModel.h"
#include "widgets/GridLayoutStream.h"
#include "widgets/GridTypes.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QTreeView;
class TGridRowsModel;
class TGridNavigator;
class TGridTree;
class TGridFooter;
class TGridGroupByBox;
class TGridFilterBar;
class TGridNewItemRow;

// A colour written as the classic 0x00BBGGRR number.
QColor ColorFromTColor(int color);

struct TGridTableOptions {
    bool CellHints = true;          // a cell's full text as its hint when it does not fit
    bool EnterToNextCell = true;    // Enter posts the cell and moves to the next one
    bool IncrementalSearch = true;  // typing looks for the text in the focused column
    int BestFitMaxRecords = 20;     // rows best fit measures
    bool ColumnHiding = true;
    bool QuickCustomization = true;  // the header's menu with the list of columns
    bool Editing = true;
    bool Inserting = true;
    bool Deleting = true;
    bool Appending = true;
    bool ImmediateEditor = true;  // a click on the focused cell opens its editor
    bool FocusFirstCellOnNewRecord = true;
    bool CellAutoHeight = true;  // rows grow with wrapped text
    int CellAutoHeightMaxLines = 4;
    bool GroupByBox = false;
    bool RecordIndicator = true;
    bool NewItemRow = false;
    bool Navigator = false;
    int NavigatorOffset = 20;
    bool HeaderAutoHeight = true;
    bool AlternatingRows = true;
    QColor EvenRowColor = ColorFromTColor(15727098);
    QColor OddRowColor = ColorFromTColor(14284031);
    bool Sorting = true;
    bool Grouping = true;
    bool Filtering = true;
};

class TGridTableView : public QWidget {
    Q_OBJECT
public:
    explicit TGridTableView(QWidget* parent = nullptr);
    ~TGridTableView() override;

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const;

    // Between the two, column changes are collected and bound at once.
    void BeginUpdate();
    void EndUpdate();

    // Returns the column's number; columns keep their numbers, the user changes their order.
    int AddColumn(const QString& fieldName, const QString& caption = {});
    int ColumnCount() const { return int(FColumns.size()); }
    int ColumnByField(const QString& fieldName) const;  // ignoring case; -1 when none
    int ColumnByName(const QString& name) const;
    QString ColumnFieldName(int column) const;
    void SetColumnName(int column, const QString& name);
    QString ColumnName(int column) const;
    void SetColumnTag(int column, int tag);
    int ColumnTag(int column) const;
    void SetColumnCaption(int column, const QString& caption);
    QString ColumnCaption(int column) const;
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    void SetColumnMinWidth(int column, int width);
    int ColumnMinWidth(int column) const;
    void SetColumnVisible(int column, bool visible);
    bool ColumnVisible(int column) const;
    void SetColumnEditable(int column, bool editable);
    bool ColumnEditable(int column) const;
    // The caller's delegate paints and edits the column; the view does not own it.
    void SetColumnDelegate(int column, QAbstractItemDelegate* delegate);
    QAbstractItemDelegate* ColumnDelegate(int column) const;
    int ColumnVisualIndex(int column) const;
    void MoveColumn(int column, int visualIndex);

    const TGridTableOptions& Options() const { return FOptions; }
    void SetOptions(const TGridTableOptions& options);
    void SetContentStyle(TGridContentStyle style);

    void SetSorting(const QVector<TGridSortColumn>& sorting);
    QVector<TGridSortColumn> Sorting() const;
    void SetGrouping(const QVector<int>& columns);
    QVector<int> Grouping() const;
    void SetFilters(const QVector<TGridColumnFilter>& filters);
    QVector<TGridColumnFilter> Filters() const;
    void SetFilterActive(bool active);
    bool FilterActive() const;
    void SetSummaries(const QVector<TGridSummaryItem>& items);
    QVector<TGridSummaryItem> Summaries() const;
    void SetFooterVisible(bool visible);
    bool FooterVisible() const { return FFooterVisible; }
    QString FooterText(int column) const;

    // Grid mode: a window of `buffer` records fetched at a time; sorting, grouping and filters
    // are off (kept for when the mode ends) and the footer is hidden.
    void SetGridMode(bool gridMode, int buffer = 300);
    bool GridMode() const { return FGridMode; }

    // Widest text of the header and the first rows (Options().BestFitMaxRecords).
    void BestFit(int column);

    TGridLayout CaptureLayout() const;
    void ApplyLayout(const TGridLayout& layout);
    QByteArray StoreLayout() const { return WriteGridLayout(CaptureLayout()); }
    // Raises EReadError for a damaged stream and then leaves the view as it was.
    void RestoreLayout(const QByteArray& bytes) { ApplyLayout(ReadGridLayout(bytes)); }

    // Columns, options, content style and summaries of another view (a detail's pattern).
    void CopySettingsFrom(const TGridTableView& pattern);

    // A master view: the widget shown in place under an expanded record row, for its record.
    using TDetailFactory = std::function<QWidget*(int recNo, QWidget* parent)>;
    void SetDetailFactory(TDetailFactory factory);
    bool HasDetails() const { return bool(FDetailFactory); }
    void ExpandRecord(int recNo, bool expanded = true);
    bool RecordExpanded(int recNo) const;
    QWidget* DetailWidget(int recNo) const;

    // A detail view shows only these records and inserts with the master's key.
    void SetRecordProvider(TDataSetModel::TRecordProvider provider);
    void SetInsertHandler(std::function<void()> handler);

    QTreeView* TreeView() const;
    TGridRowsModel* RowsModel() const { return FRows; }
    TDataSetModel* DataModel() const { return FData; }
    TGridNavigator* Navigator() const { return FNavigator; }
    // The focused record (1-based), 0 for none; moving it moves the data set.
    int FocusedRecord() const;
    void SetFocusedRecord(int recNo);
    // Inserts a record when inserting is allowed and focuses its first editable cell.
    void InsertRecord();

signals:
    void FocusedRecordChanged(int recNo);
    void ViewFocused(TGridTableView* view);
    void LayoutChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TGridTree;
    void ApplyColumns();
    void ApplyColumnSettings(int column);
    void UpdateShownTexts();
    void UpdateRowHeights();
    void FollowShownRecords();
    void ApplyOptions();
    void SyncCurrentFromDataSet(bool reveal = true);
    void UpdateFooter();
    void UpdateNavigator();
    void UpdateSortIndicator();
    void HideGroupedColumns();
    void HeaderClicked(int column);
    void HeaderMenu(const QPoint& at);
    void ShowFilterPopup(int column);
    void RestoreExpanded();
    void Expanded(const QModelIndex& index);
    void OpenDetail(const QModelIndex& index);
    void Collapsed(const QModelIndex& index);
    void ReportError(const QString& message);

    struct TColumn {
        QString FieldName;
        QString Name;
        QString Caption;
        int Tag = -1;
        int Width = 100;
        int MinWidth = 30;
        bool Visible = true;
        bool Editable = true;
        QPointer<QAbstractItemDelegate> Delegate;
    };
    QVector<TColumn> FColumns;
    TGridTableOptions FOptions;
    int FUpdateCount = 0;
    bool FColumnsDirty = false;
    bool FGridMode = false;
    bool FFooterVisible = false;
    bool FSyncing = false;
    bool FSyncPending = false;
    bool FSyncPendingReveal = false;
    int FPressedSection = -1;  // header section under a pressed mouse button
    TDataSetModel* FData = nullptr;
    TGridRowsModel* FRows = nullptr;
    TGridTree* FTree = nullptr;
    TGridFooter* FFooter = nullptr;
    TGridGroupByBox* FGroupBox = nullptr;
    TGridFilterBar* FFilterBar = nullptr;
    TGridNavigator* FNavigator = nullptr;
    TGridNewItemRow* FNewItemRow = nullptr;
    TGridContentStyle FContentStyle;
    TDetailFactory FDetailFactory;
    TDataSetModel::TRecordProvider FProvider;
    std::function<void()> FInsertHandler;
    QSet<int> FExpandedRecords;
    QHash<int, const QObject*> FShownTextOwners;  // the delegates whose texts the rows sort by
    QVector<TGridSortColumn> FSortingKept;        // sorting, grouping and filters while grid mode is on
    QVector<int> FGroupingKept;
    QVector<TGridColumnFilter> FFiltersKept;
};
