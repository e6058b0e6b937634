/*
 * Lays the rows of a source model out as a tree: filtered, sorted, grouped, and with one detail
 * row under each record when details are on. Rebuild does the work: it fills FOrder with source
 * rows in shown order, and group nodes are ranges over that list, so records are never copied.
 * When nothing rearranges the rows, Identity is true, FOrder stays empty and rows map one to one
 * to the source. The setters change their field and call Rebuild inside a model reset, since the
 * row mapping depends on those fields. Captions and footer texts are worked out on demand and
 * cached until the rows or summaries change.
 */
#include "widgets/GridRowsModel.h"

#include "db/Field.h"
#include "util/Exceptions.h"

#include <QFont>
#include <QSet>

#include <algorithm>
#include <numeric>

// An index's internal pointer names its parent: a node (the root or a group) or, for the one
// detail row under a record row, the anchor that stands for that record row.
struct TGridRowsModel::TRef {
    // Tells the two derived types apart, as they have no virtual functions. Pointers are cast to
    // TRef* before they go into an index, because they are read back from void* as TRef* and this
    // flag decides the next cast.
    bool IsAnchor = false;
};

struct TGridRowsModel::TNode : TRef {
    // Null for the root. Together with RowInParent it lets parent() answer without a search.
    TNode* Parent = nullptr;
    int RowInParent = 0;
    int Level = -1;  // grouping level; -1 for the root
    // In one-to-one mode FOrder is empty and the root's range counts source rows directly.
    int Begin = 0;   // its records: FOrder[Begin..End)
    int End = 0;
    QString Text;             // the group value as shown
    mutable QString Caption;  // the whole group row text, made when first painted
    // If empty, the node's children are record rows; otherwise they are these groups. Held by
    // pointer so that a node keeps its address while the vector grows: indexes and child nodes
    // point at it.
    std::vector<std::unique_ptr<TNode>> Groups;
};

// Lets parent() find the way back from a detail row to its record row, which has no node of its
// own.
struct TGridRowsModel::TAnchor : TRef {
    const TNode* Node = nullptr;  // the record row's parent
    int Row = 0;                  // the record row's row in it
    int SourceRow = -1;
};

namespace {

// Nulls first, numbers and dates by value, texts ignoring case.
int CompareValues(const TVariant& a, const TVariant& b)
{
    const bool na = a.IsEmptyOrNull(), nb = b.IsEmptyOrNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    // A value that fails to convert is not an error here: the comparison falls through to the
    // texts below.
    try {
        if ((a.IsNumeric() || a.IsDateTime()) && (b.IsNumeric() || b.IsDateTime())) {
            const double x = a.IsDateTime() ? a.AsDateTime() : a.AsFloat();
            const double y = b.IsDateTime() ? b.AsDateTime() : b.AsFloat();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (a.Type() == TVarType::Bytes || b.Type() == TVarType::Bytes) {
            const QByteArray x = a.AsBytes(), y = b.AsBytes();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    } catch (const Exception&) {
    }
    // The exact comparison breaks ties, so "abc" and "ABC" stand next to each other but do not
    // count as equal.
    const int c = a.AsString().compare(b.AsString(), Qt::CaseInsensitive);
    return c != 0 ? c : a.AsString().compare(b.AsString(), Qt::CaseSensitive);
}

// A value made ready for comparing many times: a number, or the rank of a text among the
// column's distinct texts (ordered ignoring case, then exactly), so sorting compares numbers.
struct TSortKey {
    // The order of these names is the sort order between kinds, since CompareKeys compares Kind
    // first: nulls, then numbers, then texts. A key that is never filled in stays a null.
    enum : quint8 { NullKey, NumberKey, TextKey } Kind = NullKey;
    // For a text this first holds the id from TTextRanks and is replaced by the rank once all
    // texts are known; comparing before that would give the order of first appearance.
    double Number = 0;
};

int CompareKeys(const TSortKey& a, const TSortKey& b)
{
    if (a.Kind != b.Kind)
        return a.Kind < b.Kind ? -1 : 1;
    return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
}

// Texts of one column: each distinct text once, ranked when all are known.
class TTextRanks {
public:
    // Ids are given in order of first appearance: "pear", "apple", "pear" yield 0, 1, 0.
    int Id(const QString& text)
    {
        auto it = FIds.constFind(text);
        if (it != FIds.constEnd())
            return *it;
        const int id = int(FTexts.size());
        FIds.insert(text, id);
        FTexts << text;
        return id;
    }
    // Returns the rank for each id. With "pear" as 0 and "apple" as 1 the sorted order is {1, 0},
    // so the ranks are {1, 0} too: "pear" gets 1, "apple" 0. Folding is done once per text
    // beforehand, not in each comparison.
    QVector<int> Ranks() const
    {
        QVector<int> order(FTexts.size());
        std::iota(order.begin(), order.end(), 0);
        QVector<QString> folded(FTexts.size());
        for (int i = 0; i < FTexts.size(); ++i)
            folded[i] = FTexts[i].toCaseFolded();
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = folded[a].compare(folded[b]);
            return c != 0 ? c < 0 : FTexts[a].compare(FTexts[b]) < 0;
        });
        QVector<int> ranks(FTexts.size());
        for (int i = 0; i < order.size(); ++i)
            ranks[order[i]] = i;
        return ranks;
    }

private:
    QHash<QString, int> FIds;
    QVector<QString> FTexts;
};

}  // namespace

struct TGridRowsModel::TKeys {
    int Width = 0;
    std::vector<TSortKey> Keys;  // by source row, Width per row
    // The operands are widened before multiplying, so that many rows times several keys cannot
    // overflow an int.
    const TSortKey& At(int row, int key) const { return Keys[size_t(row) * size_t(Width) + size_t(key)]; }
};

TGridRowsModel::TGridRowsModel(TDataSetModel* source, QObject* parent)
    : QAbstractItemModel(parent), FSource(source), FRoot(std::make_unique<TNode>())
{
    ConnectSource();
    Rebuild();
}

// Defined here, where TNode and TAnchor are complete, as the owning pointers need that to delete
// them.
TGridRowsModel::~TGridRowsModel() = default;

void TGridRowsModel::ConnectSource()
{
    if (!FSource)
        return;
    connect(FSource, &QAbstractItemModel::modelReset, this, [this] {
        beginResetModel();
        Rebuild();
        endResetModel();
        emit RowsRebuilt();
    });
    // Goes row by row because neighbours in the source may lie far apart here. A row hidden by a
    // filter has no valid index and is passed over. The rows keep their places; the layout is
    // redone by Rebuild alone.
    connect(FSource, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        FFooterTexts.clear();
        for (int row = from.row(); row <= to.row(); ++row) {
            QModelIndex first = IndexOfSourceRow(row, from.column());
            if (first.isValid())
                emit dataChanged(first, first.siblingAtColumn(to.column()));
        }
    });
    // One to one, inserted and removed rows pass through; otherwise the rows are laid out anew.
    connect(FSource, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int last) {
        // Rebuild is fetching rows itself, within a reset that has already begun; starting another
        // one here would nest resets and re-enter Rebuild.
        if (FRebuilding)
            return;
        // One to one, the source's row numbers are also the top-level row numbers, so they can be
        // passed on unchanged.
        if (Identity())
            beginInsertRows({}, first, last);
        else
            beginResetModel();
    });
    connect(FSource, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int, int) {
        if (FRebuilding)
            return;
        // Must give the same answer as in the matching "about to be" handler, or a begin call
        // would be closed by the wrong end call. Nothing that Identity reads may therefore change
        // between the two signals.
        const bool identity = Identity();
        Rebuild();
        identity ? endInsertRows() : endResetModel();
        emit RowsRebuilt();
    });
    connect(FSource, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (Identity())
            beginRemoveRows({}, first, last);
        else
            beginResetModel();
    });
    connect(FSource, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int, int) {
        const bool identity = Identity();
        Rebuild();
        identity ? endRemoveRows() : endResetModel();
        emit RowsRebuilt();
    });
}

// True when top-level row n is source row n. Details rule it out even in grid mode; otherwise grid
// mode wins over any sorting, grouping or filter that is still stored. Filters that are switched
// off do not count.
bool TGridRowsModel::Identity() const
{
    if (FHasDetails)
        return false;
    if (FGridMode)
        return true;
    bool filtered = false;
    if (FFilterActive)
        for (const TGridColumnFilter& filter : FFilters)
            filtered = filtered || !filter.IsEmpty();
    return FSorting.isEmpty() && FGrouping.isEmpty() && !filtered;
}

void TGridRowsModel::SetSorting(const QVector<TGridSortColumn>& sorting)
{
    // Entries that sort nothing are dropped, because Identity takes a non-empty FSorting to mean
    // that rows must be rearranged.
    QVector<TGridSortColumn> clean;
    for (const TGridSortColumn& s : sorting)
        if (s.Column >= 0 && s.Order != TGridSortOrder::None)
            clean << s;
    beginResetModel();
    FSorting = clean;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

void TGridRowsModel::SetGrouping(const QVector<int>& columns)
{
    // A repeated column would add a level with a single group inside each group, so {2, -1, 2, 0}
    // becomes {2, 0}. The order left is the nesting order, outermost first.
    QVector<int> clean;
    for (int c : columns)
        if (c >= 0 && !clean.contains(c))
            clean << c;
    beginResetModel();
    FGrouping = clean;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

void TGridRowsModel::SetFilters(const QVector<TGridColumnFilter>& filters)
{
    // Empty filters are dropped here, so Rebuild need not run through them for each row.
    QVector<TGridColumnFilter> clean;
    for (const TGridColumnFilter& f : filters)
        if (f.Column >= 0 && !f.IsEmpty())
            clean << f;
    beginResetModel();
    FFilters = clean;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

// The filters themselves are kept, so switching back on restores the same selection.
void TGridRowsModel::SetFilterActive(bool active)
{
    beginResetModel();
    FFilterActive = active;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

void TGridRowsModel::SetSummaries(const QVector<TGridSummaryItem>& items)
{
    // Summaries do not affect which rows are shown or where, so no reset is needed, and a view can
    // keep its open groups and selection. Clearing the cached texts is enough to have them made
    // again.
    FSummaries = items;
    FFooterTexts.clear();
    std::function<void(const TNode&)> forget = [&](const TNode& node) {
        node.Caption.clear();
        for (const auto& g : node.Groups)
            forget(*g);
    };
    forget(*FRoot);
    // Group captions are shown in column 0, so that column alone is announced.
    if (!FGrouping.isEmpty() && !FGridMode && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    emit RowsRebuilt();
}

// Stored sorting, grouping and filters are left as they are; grid mode makes Rebuild skip them,
// and they apply again when it is switched off.
void TGridRowsModel::SetGridMode(bool gridMode)
{
    if (gridMode == FGridMode)
        return;
    beginResetModel();
    FGridMode = gridMode;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

void TGridRowsModel::SetHasDetails(bool hasDetails)
{
    if (hasDetails == FHasDetails)
        return;
    beginResetModel();
    FHasDetails = hasDetails;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

// Computes the whole layout from the current fields. It announces nothing itself: apart from the
// constructor, callers must have begun a reset, insertion or removal before the call and end it
// afterwards.
void TGridRowsModel::Rebuild()
{
    // Sorting, grouping and filters need every row; the rows the source fetches now are laid
    // out below, inside the reset that is under way, so its row signals are passed over.
    if (FSource && !Identity() && !FGridMode) {
        FRebuilding = true;
        FSource->FetchAllRows();
        FRebuilding = false;
    }
    // Anchors hold row numbers of the old layout, and the footer texts its totals.
    FAnchors.clear();
    FFooterTexts.clear();
    // The root stays the same object: indexes of top-level rows keep pointing at it when rows
    // pass through one to one.
    FRoot->Groups.clear();
    FRoot->Begin = FRoot->End = 0;
    FOrder.clear();
    FPlace.clear();
    FTrailingRow = -1;
    if (!FSource)
        return;
    const int total = FSource->rowCount();
    // FOrder, FPlace and the trailing row stay empty here; the lookup methods test Identity first
    // and use the source row directly.
    if (Identity()) {
        FRoot->End = total;
        return;
    }
    const bool inserting = FSource->DataSet() && FSource->DataSet()->State() == TDataSetState::Insert;
    const int rows = FSource->rowCount();
    // A record still being inserted is kept out of filtering and sorting, so it does not vanish or
    // jump while its values are typed. It becomes the trailing row, the last child of the root.
    const int insertRow = inserting ? FSource->CurrentRow() : -1;

    // Grid mode gets this far when details are on: rows stay in source order, unfiltered and
    // ungrouped, but need the tree for their detail rows.
    const bool plain = FGridMode;
    // Filters, by display text.
    std::vector<int> order;
    order.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        if (row == insertRow)
            continue;
        bool pass = true;
        if (!plain && FFilterActive) {
            // A row must pass every filter, and within one filter both the value list and the
            // pattern, where given. With values {"A", "B"} a row showing "C" is dropped whatever
            // the pattern.
            for (const TGridColumnFilter& filter : FFilters) {
                const QString text = ShownText(row, filter.Column);
                if ((!filter.Values.isEmpty() && !filter.Values.contains(text))
                    || (!filter.Pattern.isEmpty() && !GridPatternMatches(filter.Pattern, text))) {
                    pass = false;
                    break;
                }
            }
        }
        if (pass)
            order.push_back(row);
    }

    // Sorting: the grouping columns first (ascending unless sorted otherwise), then the sort columns.
    QVector<TGridSortColumn> keys;
    if (!plain) {
        // Key number i must be grouping level i, because BuildGroups reads the keys by level.
        // Grouping by column 2 while sorting by 1 ascending and 2 descending gives the keys 2
        // descending, 1 ascending.
        for (int column : FGrouping) {
            TGridSortOrder o = TGridSortOrder::Ascending;
            for (const TGridSortColumn& s : FSorting)
                if (s.Column == column)
                    o = s.Order;
            keys << TGridSortColumn{column, o};
        }
        for (const TGridSortColumn& s : FSorting)
            if (!FGrouping.contains(s.Column))
                keys << s;
    }
    TKeys values;
    if (!keys.isEmpty()) {
        values.Width = int(keys.size());
        // Sized for all source rows, not just those that passed, so a key is found by its source
        // row number. Slots of rows left out stay null keys.
        values.Keys.resize(size_t(rows) * size_t(values.Width));
        std::vector<TTextRanks> texts(size_t(keys.size()));
        // A lookup column sorts by the names it shows, each key looked up once.
        std::vector<const TShownText*> shown(size_t(keys.size()), nullptr);
        // Keyed by the raw value as text, so the lookup function runs once per distinct value of a
        // column rather than once per row.
        std::vector<QHash<QString, QString>> shownCache(size_t(keys.size()));
        for (int k = 0; k < keys.size(); ++k)
            if (auto it = FShownTexts.constFind(keys[k].Column); it != FShownTexts.constEnd())
                shown[size_t(k)] = &it.value();
        // Only the key columns of each row are read.
        TVariant v;
        for (int row : order) {
            for (int k = 0; k < keys.size(); ++k) {
                // An unreadable value ends this row's loop; its remaining keys stay null and sort
                // as such.
                if (!FSource->RowValue(row, keys[k].Column, v))
                    break;
                TSortKey& key = values.Keys[size_t(row) * size_t(values.Width) + size_t(k)];
                if (v.IsEmptyOrNull())
                    continue;
                if (const TShownText* text = shown[size_t(k)]) {
                    const QString raw = v.AsString();
                    auto cached = shownCache[size_t(k)].constFind(raw);
                    if (cached == shownCache[size_t(k)].constEnd())
                        cached = shownCache[size_t(k)].insert(raw, (*text)(v));
                    // Looked-up values are texts even when the stored key is a number, so they are
                    // ordered by the name shown.
                    key.Kind = TSortKey::TextKey;
                    key.Number = texts[size_t(k)].Id(cached.value());
                    continue;
                }
                // If the conversion throws after Kind has been set to NumberKey, control reaches
                // the text branch below, which overwrites both fields.
                try {
                    if (v.IsDateTime() || v.IsNumeric()) {
                        key.Kind = TSortKey::NumberKey;
                        key.Number = v.IsDateTime() ? v.AsDateTime() : v.AsFloat();
                        continue;
                    }
                } catch (const Exception&) {
                }
                key.Kind = TSortKey::TextKey;
                // Latin-1 maps each byte to one character, so different byte strings remain
                // different texts.
                key.Number = texts[size_t(k)].Id(v.Type() == TVarType::Bytes ? QString::fromLatin1(v.AsBytes()) : v.AsString());
            }
        }
        // Ranks can be given only now that each text of the column has been seen. A column without
        // texts has none, and its keys are left alone.
        for (int k = 0; k < keys.size(); ++k) {
            const QVector<int> ranks = texts[size_t(k)].Ranks();
            if (ranks.isEmpty())
                continue;
            for (int row : order) {
                TSortKey& key = values.Keys[size_t(row) * size_t(values.Width) + size_t(k)];
                if (key.Kind == TSortKey::TextKey)
                    key.Number = ranks[int(key.Number)];
            }
        }
        // Stable, so records with equal keys keep their source order. Descending reverses the
        // whole comparison, which puts nulls last.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int i = 0; i < keys.size(); ++i) {
                int c = CompareKeys(values.At(a, i), values.At(b, i));
                if (c != 0)
                    return keys[i].Order == TGridSortOrder::Descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // Must be in place before BuildGroups, which reads FOrder to find each record's keys.
    FOrder = std::move(order);
    FRoot->End = int(FOrder.size());
    if (!plain && !FGrouping.isEmpty())
        BuildGroups(*FRoot, 0, values);
    // Must be set before the places are worked out below, because ChildCount adds the trailing row
    // to the root's children.
    FTrailingRow = insertRow;

    // Where every source row is shown, and its place among the shown records.
    FPosition.assign(size_t(rows), 0);
    for (size_t i = 0; i < FOrder.size(); ++i)
        FPosition[size_t(FOrder[i])] = int(i) + 1;
    // Holds the node whose child the record is and its row there; a null node marks a hidden
    // record.
    FPlace.assign(size_t(rows), {nullptr, -1});
    std::function<void(const TNode&)> place = [&](const TNode& node) {
        if (!node.Groups.empty()) {
            for (const auto& g : node.Groups)
                place(*g);
            return;
        }
        // Innermost nodes alone hold records. In a group over [5, 8) the record at FOrder[6] is
        // row 1.
        for (int i = node.Begin; i < node.End; ++i)
            FPlace[size_t(FOrder[size_t(i)])] = {&node, i - node.Begin};
    };
    place(*FRoot);
    if (FTrailingRow >= 0 && FTrailingRow < rows)
        FPlace[size_t(FTrailingRow)] = {FRoot.get(), ChildCount(*FRoot) - 1};
}

// Cuts the node's range into runs of equal keys, one group per run, and repeats this inside each
// group for the next level. It relies on FOrder being sorted by the grouping keys first: keys A,
// A, B give the groups [0, 2) and [2, 3), while an unsorted A, B, A would give three.
void TGridRowsModel::BuildGroups(TNode& node, int level, const TKeys& keys)
{
    if (level >= FGrouping.size())
        return;
    int begin = node.Begin;
    while (begin < node.End) {
        const TSortKey& key = keys.At(FOrder[size_t(begin)], level);
        int end = begin + 1;
        while (end < node.End && CompareKeys(keys.At(FOrder[size_t(end)], level), key) == 0)
            ++end;
        auto group = std::make_unique<TNode>();
        group->Parent = &node;
        group->RowInParent = int(node.Groups.size());
        group->Level = level;
        group->Begin = begin;
        group->End = end;
        // The first record speaks for the group. Groups are formed by key and not by this text, so
        // two different numbers that are displayed alike make two groups.
        group->Text = ShownText(FOrder[size_t(begin)], FGrouping[level]);
        BuildGroups(*group, level + 1, keys);
        node.Groups.push_back(std::move(group));
        begin = end;
    }
}

// Counts direct children only: subgroups where there are any, otherwise records. Detail rows are
// children of record rows and do not count here.
int TGridRowsModel::ChildCount(const TNode& node) const
{
    int count = node.Groups.empty() ? node.End - node.Begin : int(node.Groups.size());
    if (&node == FRoot.get() && FTrailingRow >= 0)
        ++count;
    return count;
}

// Gives the one anchor of a record row, made on first request. Repeated calls must return the same
// pointer, since two model indexes are equal only if their internal pointers are. The row must be
// an existing record row of the node.
TGridRowsModel::TAnchor* TGridRowsModel::AnchorFor(const TNode* node, int row) const
{
    const int source = [&] {
        if (node == FRoot.get() && Identity())
            return row;
        if (node == FRoot.get() && FTrailingRow >= 0 && row == ChildCount(*node) - 1)
            return FTrailingRow;
        return FOrder[size_t(node->Begin + row)];
    }();
    auto& slot = FAnchors[source];
    if (!slot) {
        slot = std::make_unique<TAnchor>();
        slot->IsAnchor = true;
    }
    slot->Node = node;
    slot->Row = row;
    slot->SourceRow = source;
    return slot.get();
}

// Returns the node that the index itself stands for, whereas the internal pointer names its
// parent. An invalid index gives the root; record and detail rows give null.
const TGridRowsModel::TNode* TGridRowsModel::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return FRoot.get();
    auto* ref = static_cast<TRef*>(index.internalPointer());
    if (!ref || ref->IsAnchor)
        return nullptr;
    auto* parent = static_cast<TNode*>(ref);
    // Under the root, a row past the last group is the trailing row, which has no node.
    if (parent->Groups.empty() || index.row() >= int(parent->Groups.size()))
        return nullptr;
    return parent->Groups[size_t(index.row())].get();
}

TGridRowKind TGridRowsModel::RowKind(const QModelIndex& index) const
{
    if (!index.isValid())
        return TGridRowKind::Record;
    auto* ref = static_cast<TRef*>(index.internalPointer());
    if (ref && ref->IsAnchor)
        return TGridRowKind::Detail;
    return NodeOf(index) ? TGridRowKind::Group : TGridRowKind::Record;
}

// Gives -1 for group rows, detail rows and indexes of another model, so callers can use the sign
// to tell whether there is a record to read or write.
int TGridRowsModel::SourceRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    auto* ref = static_cast<TRef*>(index.internalPointer());
    if (!ref || ref->IsAnchor)
        return -1;
    auto* parent = static_cast<TNode*>(ref);
    if (!parent->Groups.empty())
        return -1;
    if (parent == FRoot.get() && Identity())
        return index.row();
    if (parent == FRoot.get() && FTrailingRow >= 0 && index.row() == ChildCount(*parent) - 1)
        return FTrailingRow;
    const int at = parent->Begin + index.row();
    return at >= 0 && at < parent->End ? FOrder[size_t(at)] : -1;
}

// The reverse of SourceRow, answered from FPlace without a search. A record hidden by a filter
// gives an invalid index.
QModelIndex TGridRowsModel::IndexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || !FSource || sourceRow >= FSource->rowCount())
        return {};
    if (Identity())
        return createIndex(sourceRow, column, static_cast<TRef*>(FRoot.get()));
    // The source's row count is read live, while FPlace dates from the last Rebuild and may be
    // shorter.
    if (size_t(sourceRow) >= FPlace.size() || !FPlace[size_t(sourceRow)].first)
        return {};
    const auto& [node, row] = FPlace[size_t(sourceRow)];
    return createIndex(row, column, static_cast<TRef*>(const_cast<TNode*>(node)));
}

// The number a user would count, from 1, with group and detail rows left out; 0 means not shown.
// The record being inserted comes one after all the others.
int TGridRowsModel::RecordPosition(int sourceRow) const
{
    if (sourceRow < 0 || !FSource || sourceRow >= FSource->rowCount())
        return 0;
    if (Identity())
        return sourceRow + 1;
    if (sourceRow == FTrailingRow)
        return int(FOrder.size()) + 1;
    if (size_t(sourceRow) >= FPosition.size())
        return 0;
    return FPosition[size_t(sourceRow)];
}

int TGridRowsModel::FirstShownSourceRow() const
{
    if (Identity())
        return FSource && FSource->rowCount() > 0 ? 0 : -1;
    return FOrder.empty() ? -1 : FOrder.front();
}

int TGridRowsModel::RecordRowCount() const
{
    if (Identity())
        return FSource ? FSource->rowCount() : 0;
    return int(FOrder.size()) + (FTrailingRow >= 0 ? 1 : 0);
}

int TGridRowsModel::GroupRecordCount(const QModelIndex& index) const
{
    // NodeOf turns an invalid index into the root, which is no group; without this test the total
    // would be returned instead of -1.
    const TNode* node = index.isValid() ? NodeOf(index) : nullptr;
    return node ? node->End - node->Begin : -1;
}

int TGridRowsModel::GroupLevel(const QModelIndex& index) const
{
    const TNode* node = index.isValid() ? NodeOf(index) : nullptr;
    return node ? node->Level : -1;
}

// A child's internal pointer is its parent's node, or the anchor if the parent is a record row. So
// the parent decides the case: none or a group gives a group or record row, a record row gives its
// single detail row.
QModelIndex TGridRowsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid()) {
        if (row >= ChildCount(*FRoot))
            return {};
        return createIndex(row, column, static_cast<TRef*>(FRoot.get()));
    }
    if (const TNode* group = NodeOf(parent)) {
        if (row >= ChildCount(*group))
            return {};
        return createIndex(row, column, static_cast<TRef*>(const_cast<TNode*>(group)));
    }
    if (!FHasDetails || row != 0 || RowKind(parent) != TGridRowKind::Record)
        return {};
    // The record row's own internal pointer is the node that holds it, which together with its row
    // number identifies the record.
    auto* node = static_cast<TNode*>(static_cast<TRef*>(parent.internalPointer()));
    return createIndex(0, column, static_cast<TRef*>(AnchorFor(node, parent.row())));
}

// Undoes index(): an anchor leads to its record row, a group node to the group's own row in its
// parent, and the root to no parent. Parents are given in column 0, the column that has children.
QModelIndex TGridRowsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    auto* ref = static_cast<TRef*>(child.internalPointer());
    if (!ref)
        return {};
    if (ref->IsAnchor) {
        auto* anchor = static_cast<TAnchor*>(ref);
        return createIndex(anchor->Row, 0, static_cast<TRef*>(const_cast<TNode*>(anchor->Node)));
    }
    auto* node = static_cast<TNode*>(ref);
    if (node == FRoot.get() || !node->Parent)
        return {};
    return createIndex(node->RowInParent, 0, static_cast<TRef*>(node->Parent));
}

int TGridRowsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return Identity() && FSource ? FSource->rowCount() : ChildCount(*FRoot);
    // Children hang on column 0 only, as tree views expect.
    if (parent.column() > 0)
        return 0;
    if (const TNode* group = NodeOf(parent))
        return ChildCount(*group);
    return FHasDetails && RowKind(parent) == TGridRowKind::Record ? 1 : 0;
}

int TGridRowsModel::columnCount(const QModelIndex&) const { return FSource ? FSource->columnCount() : 0; }

bool TGridRowsModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TGridRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !FSource)
        return {};
    // Comes before the split by kind, so group and detail rows get a spoken text as well.
    if (role == Qt::AccessibleTextRole && FSpokenText)
        return FSpokenText(index);
    const TGridRowKind kind = RowKind(index);
    if (role == GridRole::RowKind)
        return int(kind);
    if (kind == TGridRowKind::Record) {
        const int source = SourceRow(index);
        return source < 0 ? QVariant() : FSource->data(FSource->index(source, index.column()), role);
    }
    // Group rows carry text and bold font in column 0; their other columns, like detail rows, fall
    // through to an empty value.
    if (kind == TGridRowKind::Group && index.column() == 0) {
        if (role == Qt::DisplayRole)
            return NodeText(*NodeOf(index));
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
    }
    return {};
}

void TGridRowsModel::SetShownTexts(const QHash<int, TShownText>& texts)
{
    if (texts.isEmpty() && FShownTexts.isEmpty())
        return;
    // One to one and in grid mode these texts have no part in the layout, so they can be swapped
    // without a reset, which would disturb the view for nothing.
    const bool laidOut = !Identity() && !FGridMode;
    if (!laidOut) {
        FShownTexts = texts;
        return;
    }
    beginResetModel();
    FShownTexts = texts;
    Rebuild();
    endResetModel();
    emit RowsRebuilt();
}

// Filters, group titles and DistinctTexts share this text, so a value picked from the list of
// distinct texts matches the rows it came from.
QString TGridRowsModel::ShownText(int sourceRow, int column) const
{
    if (auto it = FShownTexts.constFind(column); it != FShownTexts.constEnd())
        return it.value()(FSource->RecordValue(sourceRow, column));
    return FSource->RecordText(sourceRow, column);
}

QString TGridRowsModel::NodeText(const TNode& node) const
{
    // The summaries inside need a pass over the group's records, so the result is kept until
    // SetSummaries clears it or Rebuild replaces the node.
    if (!node.Caption.isEmpty())
        return node.Caption;
    const int column = FGrouping.value(node.Level, -1);
    QString caption = FSource->headerData(column, Qt::Horizontal).toString();
    QStringList parts;
    for (const TGridSummaryItem& item : FSummaries)
        if (item.Position == TGridSummaryPosition::Group)
            parts << SummaryText(item, Summary(item, node.Begin, node.End));
    // Without group summaries the number of records takes their place: a column headed City with
    // value Oslo and 3 records reads "City : Oslo (3)".
    if (parts.isEmpty())
        parts << QString::number(node.End - node.Begin);
    const QString value = node.Text.isEmpty() ? QStringLiteral("(пусто)") : node.Text;
    node.Caption = caption + QStringLiteral(" : ") + value + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return node.Caption;
}

// Works over positions [begin, end) of the shown order. Nulls and unreadable values are skipped,
// even in a count: for 4, null and 8 the count is 2, the sum 12 and the average 6.
QVariant TGridRowsModel::Summary(const TGridSummaryItem& item, int begin, int end) const
{
    qint64 count = 0;
    double sum = 0;
    TVariant best;
    TVariant v;
    auto visit = [&](int source) {
        // The stored value alone, without moving a cursor to the record and decoding all of it.
        if (!FSource->RowValue(source, item.Column, v) || v.IsEmptyOrNull())
            return;
        ++count;
        if (item.Kind == TGridSummaryKind::Count)
            return;
        try {
            if (item.Kind == TGridSummaryKind::Sum || item.Kind == TGridSummaryKind::Average) {
                sum += v.IsDateTime() ? v.AsDateTime() : v.AsFloat();
            } else if (best.IsUnassigned()
                       || (item.Kind == TGridSummaryKind::Min ? CompareValues(v, best) < 0 : CompareValues(v, best) > 0)) {
                best = v;
            }
        } catch (const Exception&) {
        }
    };
    if (Identity()) {
        for (int row = begin; row < end; ++row)
            visit(row);
    } else {
        for (int i = begin; i < end; ++i)
            visit(FOrder[size_t(i)]);
    }
    switch (item.Kind) {
    case TGridSummaryKind::Count: return qlonglong(count);
    // Over no values the sum is 0, while an average does not exist and gives an invalid value,
    // which SummaryText shows as blank.
    case TGridSummaryKind::Sum: return sum;
    case TGridSummaryKind::Average: return count ? QVariant(sum / double(count)) : QVariant();
    case TGridSummaryKind::Min:
    case TGridSummaryKind::Max: {
        TField* field = FSource->ColumnField(item.Column);
        return GridValueToQVariant(best, field ? field->Kind() : TFieldKind::Variant);
    }
    }
    return {};
}

QString TGridRowsModel::SummaryText(const TGridSummaryItem& item, const QVariant& value) const
{
    QString number;
    if (!value.isValid())
        number = QString();
    else if (value.typeId() == QMetaType::QDateTime)
        number = DateTimeToStr(EncodeDateTime(value.toDateTime()));
    else if (value.typeId() == QMetaType::QString)
        number = value.toString();
    else if (!item.Format.isEmpty())
        number = FormatFloat(item.Format, value.toDouble());
    else if (const QString format = SummaryFormatOf(item); !format.isEmpty())
        number = FormatFloat(format, value.toDouble());
    else
        number = FloatToStr(value.toDouble());
    // A summary with its own format is expected to carry its own wording; without one, the kind's
    // caption and an equals sign go in front.
    return item.Format.isEmpty() ? GridSummaryKindCaption(item.Kind) + u'=' + number : number;
}

QString TGridRowsModel::SummaryFormatOf(const TGridSummaryItem& item) const
{
    // A count is a plain number; sums, averages and extremes read like the column's cells.
    if (item.Kind == TGridSummaryKind::Count || !FSource)
        return {};
    const TField* field = FSource->ColumnField(item.Column);
    // An empty format makes SummaryText fall back to the plain number, as for sums over a column
    // that is not numeric.
    if (!field || !IsNumericKind(field->Kind()))
        return {};
    return field->DisplayFormat();
}

QVariant TGridRowsModel::SummaryValue(const TGridSummaryItem& item, const QModelIndex& group) const
{
    // An index that is valid but not a group row gives no value; no index at all means the total
    // over the shown records.
    if (group.isValid()) {
        const TNode* node = NodeOf(group);
        return node ? Summary(item, node->Begin, node->End) : QVariant();
    }
    return Summary(item, 0, Identity() ? (FSource ? FSource->rowCount() : 0) : int(FOrder.size()));
}

QString TGridRowsModel::FooterText(int column) const
{
    // Worked out once per change of the rows or their values, not at every paint of the footer.
    if (auto cached = FFooterTexts.constFind(column); cached != FFooterTexts.constEnd())
        return cached.value();
    QStringList parts;
    for (const TGridSummaryItem& item : FSummaries)
        if (item.Position == TGridSummaryPosition::Footer && item.Column == column)
            parts << SummaryText(item, SummaryValue(item));
    // Empty results are cached as well, so a column without summaries is not searched again at
    // each paint.
    return FFooterTexts.insert(column, parts.join(u'\n')).value();
}

// Reads all loaded source rows and ignores the filters, so values that are hidden now can still be
// offered. The limit stops the scan before sorting: with limit 2, the texts C, A, B give A, C and
// not A, B.
QStringList TGridRowsModel::DistinctTexts(int column, int limit) const
{
    QSet<QString> seen;
    QStringList texts;
    if (!FSource)
        return texts;
    const int rows = FSource->rowCount();
    for (int row = 0; row < rows && texts.size() < limit; ++row) {
        const QString text = ShownText(row, column);
        if (!seen.contains(text)) {
            seen.insert(text);
            texts << text;
        }
    }
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return texts;
}

// Passes the edit to the source and signals nothing itself; views hear of it when the source
// reports changed data. Rows without a record refuse it.
bool TGridRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int source = SourceRow(index);
    if (source < 0 || !FSource)
        return false;
    return FSource->setData(FSource->index(source, index.column()), value, role);
}

Qt::ItemFlags TGridRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !FSource)
        return Qt::NoItemFlags;
    // Asked twice for every row at each layout of the tree: a row of the source shown in its own
    // place is its own record, with its column's flags.
    if (index.internalPointer() == static_cast<const void*>(static_cast<const TRef*>(FRoot.get())) && FRoot->Groups.empty()
        && index.model() == this && Identity())
        return index.row() < FSource->rowCount() ? FSource->ColumnFlags(index.column()) : Qt::ItemFlags();
    switch (RowKind(index)) {
    case TGridRowKind::Group: return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case TGridRowKind::Detail: return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    case TGridRowKind::Record: break;
    }
    // Asked for every row at each layout of the tree: the source's flags hang on the column only.
    const int source = SourceRow(index);
    Qt::ItemFlags flags = source < 0 || source >= FSource->rowCount() ? Qt::ItemFlags() : FSource->ColumnFlags(index.column());
    // Views do not look for children of an item with this flag, so the detail row could not be
    // opened.
    if (FHasDetails)
        flags &= ~Qt::ItemNeverHasChildren;
    return flags;
}

QVariant TGridRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return FSource ? FSource->headerData(section, orientation, role) : QVariant();
}

// Loading in steps is offered one to one, where new rows can be passed straight through. Once rows
// are sorted, grouped or filtered outside grid mode, Rebuild has already fetched them all.
bool TGridRowsModel::CanFetchRows() const { return FSource && Identity() && FSource->canFetchMore({}); }

void TGridRowsModel::FetchRows()
{
    // The fetched rows arrive through the source's insertion signals, handled in ConnectSource.
    if (CanFetchRows())
        FSource->fetchMore({});
}
