/*
 * Fills a one-column tree from a data set's records and keeps the tree's current node and the data
 * set's current record in step. Opening, re-reading and setting changes lead to Rebuild, which
 * makes all nodes, links them and ends in ShowCurrentRecord. A user's choice goes the other way,
 * through ChooseNode to Locate. FSyncing is set while the code itself changes the tree, so that
 * the currentItemChanged handler does not take this for a user's choice. FNodes points to items
 * the tree owns, so both are emptied together.
 */
#include "widgets/DBTreeList.h"

#include "db/DataSet.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {
// Each item keeps its record's key under this role, in column 0.
constexpr int KeyRole = Qt::UserRole + 1;
}

TDBTreeList::TDBTreeList(QWidget* parent) : QWidget(parent), FTree(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
    FTree->setColumnCount(1);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Top nodes carry no button of their own; the lines join the nodes below them.
    FTree->setRootIsDecorated(false);
    FTree->setItemsExpandable(true);
    FTree->setUniformRowHeights(true);
    FTree->header()->setStretchLastSection(true);
    setFocusProxy(FTree);
    // The current item is null when the tree loses it, for instance when emptied; that chooses no
    // record.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!FSyncing && current)
            ChooseNode(current);
    });
}

// Unbinding also runs Rebuild, which still finds FTree alive: child widgets are deleted later, by
// the QWidget destructor.
TDBTreeList::~TDBTreeList() { SetDataSet(nullptr); }

void TDBTreeList::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveObserver(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddObserver(this);
    Rebuild();
}

void TDBTreeList::SetColumnCaption(const QString& caption) { FTree->setHeaderLabels({caption}); }

// A null node gives 0, which a record may also have as its key.
qint64 TDBTreeList::KeyOfNode(const QTreeWidgetItem* node) const { return node ? node->data(0, KeyRole).toLongLong() : 0; }

void TDBTreeList::ChooseNode(QTreeWidgetItem* node)
{
    if (!node || !FDataSet || !FDataSet->Active())
        return;
    const qint64 key = KeyOfNode(node);
    const TField* current = FDataSet->IsEmpty() ? nullptr : FDataSet->FindField(FKeyField);
    // When the record is already current there is nothing to locate, so the data set is not
    // disturbed.
    if (current && !current->IsNull() && current->AsInteger() == key)
        return;
    try {
        FDataSet->Locate(FKeyField, TVariant(key));
    } catch (...) {
        // The record stays: so does the node that shows it.
        ShowCurrentRecord();
        throw;
    }
    // If Locate found nothing, this moves the selection back to the record that is still current.
    ShowCurrentRecord();
}

void TDBTreeList::DataSetEvent(TDataSet&, TDataEvent event, TField*)
{
    switch (event) {
    case TDataEvent::DataSetDestroyed:
        // The pointer is dropped without RemoveObserver, as the data set is going away.
        FDataSet = nullptr;
        Rebuild();
        break;
    case TDataEvent::RecordMoved: ShowCurrentRecord(); break;
    // Edits in progress leave the nodes alone.
    case TDataEvent::FieldChanged:
    case TDataEvent::StateChanged: break;
    default: Rebuild(); break;
    }
}

void TDBTreeList::Rebuild()
{
    FSyncing = true;
    FTree->clear();
    FNodes.clear();
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty()) {
        const TField* key = FDataSet->FindField(FKeyField);
        const TField* parent = FDataSet->FindField(FParentField);
        const TField* caption = FDataSet->FindField(FCaptionField);
        struct TNode {
            qint64 Key;
            std::optional<qint64> Parent;
            QTreeWidgetItem* Item;
        };
        QVector<TNode> nodes;
        if (key) {
            TVariantArray values;
            for (int recNo = 1; FDataSet->ReadRecord(recNo, values); ++recNo) {
                const TVariant& keyValue = values[key->Index()];
                // A record without a key gets no node.
                if (keyValue.IsEmptyOrNull())
                    continue;
                auto* item = new QTreeWidgetItem;
                const qint64 id = keyValue.AsInteger();
                item->setData(0, KeyRole, id);
                item->setText(0, caption && !values[caption->Index()].IsEmptyOrNull() ? values[caption->Index()].AsString()
                                                                                      : QString());
                std::optional<qint64> parentKey;
                if (parent && !values[parent->Index()].IsEmptyOrNull())
                    parentKey = values[parent->Index()].AsInteger();
                nodes.append({id, parentKey, item});
                // With duplicate keys the first record wins: later ones still get nodes, but
                // children and lookups go to the first.
                if (!FNodes.contains(id))
                    FNodes.insert(id, item);
            }
        }
        // A node hangs under its parent when that is another node not below itself (as the tree
        // stands so far); otherwise it is a top node, so every record shows.
        auto below = [](const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
            // The walk starts at the item itself, so a record naming itself as parent counts as
            // below itself.
            for (; item; item = item->parent())
                if (item == ancestor)
                    return true;
            return false;
        };
        QVector<QTreeWidgetItem*> tops;
        // Linking waits until all nodes exist, since a child may be read before its parent. If 1
        // names 2 as parent and 2 names 1, node 1 goes under 2 first; then 1 is below 2, so 2
        // becomes a top node.
        for (const TNode& node : nodes) {
            QTreeWidgetItem* parentItem = nullptr;
            if (node.Parent && *node.Parent != FRootValue)
                parentItem = FNodes.value(*node.Parent);
            if (parentItem && !below(parentItem, node.Item))
                parentItem->addChild(node.Item);
            else
                tops.append(node.Item);
        }
        for (QTreeWidgetItem* item : tops)
            FTree->addTopLevelItem(item);
        FTree->expandAll();
    }
    FSyncing = false;
    ShowCurrentRecord();
}

void TDBTreeList::ShowCurrentRecord()
{
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty())
        return;
    const TField* key = FDataSet->FindField(FKeyField);
    if (!key || key->IsNull())
        return;
    // A key without a node leaves the selection as it was.
    QTreeWidgetItem* node = FNodes.value(key->AsInteger());
    if (!node || FTree->currentItem() == node)
        return;
    FSyncing = true;
    FTree->setCurrentItem(node);
    FTree->scrollToItem(node);
    FSyncing = false;
}
