#pragma once
// TGridRowsModel: the rows a table view shows over a TDataSetModel: the records filtered by the
// column filters, sorted by one or several columns and grouped by columns into group rows that
// carry their record count and group summaries; a record row of a master view has one child row
// where its details open. With no sorting, grouping or filter (and always in grid mode) the rows
// are the source's rows one to one and nothing is read ahead, so a server cursor keeps fetching
// only the windows the view scrolls to.

#include "widgets/DataSetModel.h"
#include "widgets/GridTypes.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <QHash>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TGridRowsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TGridRowsModel(TDataSetModel* source, QObject* parent = nullptr);
    ~TGridRowsModel() override;

    TDataSetModel* Source() const { return FSource; }

    void SetSorting(const QVector<TGridSortColumn>& sorting);
    const QVector<TGridSortColumn>& Sorting() const { return FSorting; }
    void SetGrouping(const QVector<int>& columns);
    const QVector<int>& Grouping() const { return FGrouping; }
    void SetFilters(const QVector<TGridColumnFilter>& filters);
    const QVector<TGridColumnFilter>& Filters() const { return FFilters; }
    void SetFilterActive(bool active);
    bool FilterActive() const { return FFilterActive; }
    void SetSummaries(const QVector<TGridSummaryItem>& items);
    const QVector<TGridSummaryItem>& Summaries() const { return FSummaries; }
    // Grid mode: the source's rows as they are; sorting, grouping and filters are kept but not applied.
    void SetGridMode(bool gridMode);
    bool GridMode() const { return FGridMode; }
    // Columns that show another text than their field's (a lookup shows the name of its key):
    // sorting, grouping, filters and the values a filter offers use that text.
    using TShownText = std::function<QString(const TVariant& value)>;
    void SetShownTexts(const QHash<int, TShownText>& texts);
    // What a cell says to assistive technology (Qt::AccessibleTextRole): the view painting the
    // cells knows the text it paints; without it a cell says its display text.
    using TSpokenText = std::function<QString(const QModelIndex& index)>;
    void SetSpokenText(TSpokenText spoken) { FSpokenText = std::move(spoken); }
    void SetHasDetails(bool hasDetails);
    bool HasDetails() const { return FHasDetails; }

    TGridRowKind RowKind(const QModelIndex& index) const;
    int SourceRow(const QModelIndex& index) const;  // -1 for group and detail rows
    QModelIndex IndexOfSourceRow(int sourceRow, int column = 0) const;
    // The record rows that pass the filters (all rows without filters).
    int RecordRowCount() const;
    // A source row's place (1-based) among those records in display order; 0 when filtered out.
    int RecordPosition(int sourceRow) const;
    // The source row shown first; -1 when none is shown.
    int FirstShownSourceRow() const;
    // A group row's record count and its grouping level (0 outermost); -1 for other rows.
    int GroupRecordCount(const QModelIndex& index) const;
    int GroupLevel(const QModelIndex& index) const;
    // The footer's text of a column (its footer summaries, one line each), and a summary's value over all rows
    // or over one group row's records.
    QString FooterText(int column) const;
    QVariant SummaryValue(const TGridSummaryItem& item, const QModelIndex& group = {}) const;
    // Distinct display texts of a column over all records, sorted: the values a filter offers.
    QStringList DistinctTexts(int column, int limit = 1000) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A server cursor's next window, fetched when the view scrolls to its end. The tree view
    // itself is not asked: it would fetch window after window until the end.
    bool CanFetchRows() const;
    void FetchRows();

signals:
    // The rows were laid out anew (sorting, grouping, filter or the data changed).
    void RowsRebuilt();

private:
    struct TRef;
    struct TNode;
    struct TAnchor;
    struct TKeys;

    bool Identity() const;
    void Rebuild();
    void BuildGroups(TNode& node, int level, const TKeys& keys);
    QString NodeText(const TNode& node) const;
    QVariant Summary(const TGridSummaryItem& item, int begin, int end) const;
    QString SummaryText(const TGridSummaryItem& item, const QVariant& value) const;
    QString SummaryFormatOf(const TGridSummaryItem& item) const;
    // The text the user sees in a cell: the shown text of a lookup, else the field's display text.
    QString ShownText(int sourceRow, int column) const;
    const TNode* NodeOf(const QModelIndex& index) const;  // the group node a group row stands for
    int ChildCount(const TNode& node) const;
    TAnchor* AnchorFor(const TNode* node, int row) const;
    void ConnectSource();

    QPointer<TDataSetModel> FSource;
    QVector<TGridSortColumn> FSorting;
    QVector<int> FGrouping;
    QVector<TGridColumnFilter> FFilters;
    bool FFilterActive = true;
    QVector<TGridSummaryItem> FSummaries;
    QHash<int, TShownText> FShownTexts;
    mutable QHash<int, QString> FFooterTexts;  // by column, until the rows or a value change
    TSpokenText FSpokenText;
    bool FGridMode = false;
    bool FHasDetails = false;
    bool FRebuilding = false;

    std::unique_ptr<TNode> FRoot;
    std::vector<int> FOrder;                           // source rows in display order, filtered
    std::vector<int> FPosition;                        // by source row: 1-based place in FOrder, 0 when filtered out
    int FTrailingRow = -1;                             // the source row of a record being inserted, shown last
    std::vector<std::pair<const TNode*, int>> FPlace;  // by source row: parent node and row
    mutable std::unordered_map<int, std::unique_ptr<TAnchor>> FAnchors;  // by source row
};
