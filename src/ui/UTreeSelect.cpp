/*
 * Lets the user pick one leaf from a tree built out of a data set's records. Bind connects a data
 * set, builds the record tree and the columns, and makes the top nodes; the remaining nodes are
 * made at once or when a branch is expanded. Each node carries its record number, which is the
 * link back to the data set: a focus change reads it, sets the state of the OK button and moves
 * the cursor. Bind has to run before the window is shown for there to be any nodes to focus.
 */
#include "ui/UTreeSelect.h"

#include "db/DataSet.h"
#include "ui/SelectDialogParts.h"
#include "scripting/RecordTree.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both values are stored in column 0 under roles above Qt::UserRole, so they never mix with the
// displayed text.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kChildrenMadeRole = Qt::UserRole + 2;

QString CellText(const TVariant& value, TFieldKind kind)
{
    // The null test comes first, so an empty value gives a blank cell whatever its field's kind,
    // not a formatted date or a "no".
    if (value.IsEmptyOrNull())
        return QString();
    if (value.IsDateTime() || kind == TFieldKind::Date)
        return DateTimeToStr(value.AsDateTime());
    if (value.Type() == TVarType::Boolean)
        return value.AsBoolean() ? QStringLiteral("Да") : QStringLiteral("Нет");
    return value.AsString();
}

}  // namespace

TFTreeSelect::TFTreeSelect(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FTreeSelect"));
    setWindowTitle(QStringLiteral("Выбор"));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FPrompt = AddPromptStrip(*this, *layout, QStringLiteral("TopPanel"), 57);

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("cxTL"));
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->header()->setSectionsMovable(false);
    FTree->header()->setSectionResizeMode(QHeaderView::Stretch);
    FTree->setUniformRowHeights(true);
    layout->addWidget(FTree, 1);

    const TOkCancelButtons buttons = AddOkCancelStrip(*this, *layout, QStringLiteral("BottomPanel"));
    FOkButton = buttons.Ok;
    FCancelButton = buttons.Cancel;

    connect(FTree, &QTreeWidget::itemExpanded, this, &TFTreeSelect::MakeChildren);
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) { FocusedNodeChanged(now); });
    // A double click on a leaf chooses it (on a branch it opens the branch).
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        // The enabled OK button serves as the leaf test, since FocusedNodeChanged keeps it in step
        // with the current node.
        if (node && FOkButton->isEnabled() && node == FTree->currentItem())
            accept();
    });

    resize(WindowWidth, WindowHeight);
}

TFTreeSelect::~TFTreeSelect() = default;

void TFTreeSelect::Bind(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
                        const TVariant& rootValue)
{
    FPrompt->setText(prompt);
    NameListByPrompt(*FTree, prompt, *this);
    FDataSet = &dataSet;
    FRecords = std::make_unique<TRecordTree>(dataSet, keyField, parentField, rootValue);
    FColumnFields.clear();
    QStringList captions;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        if (dataSet.Fields(i).Visible()) {
            FColumnFields << i;
            captions << dataSet.Fields(i).DisplayLabel();
        }
    }
    FTree->clear();
    // One column remains even when no field is visible, because column 0 holds the record numbers.
    // With fields 0, 1 and 2 of which 1 is hidden, FColumnFields is {0, 2} and column 1 shows
    // field 2.
    FTree->setColumnCount(std::max(1, int(FColumnFields.size())));
    FTree->setHeaderLabels(captions);
    // No tree signal reaches the handlers while the nodes are made, so the data set's cursor stays
    // where it is during the filling.
    const QSignalBlocker quiet(FTree);
    for (int recNo : FRecords->TopRecords())
        MakeNode(recNo, nullptr);
}

QTreeWidgetItem* TFTreeSelect::MakeNode(int recNo, QTreeWidgetItem* parent)
{
    TVariantArray values;
    FDataSet->ReadRecord(recNo, values);
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    for (int column = 0; column < FColumnFields.size(); ++column) {
        const int field = FColumnFields[column];
        node->setText(column, CellText(values.value(field), FDataSet->Fields(field).Kind()));
    }
    node->setData(0, kRecordRole, recNo);
    if (FRecords->HasChildren(recNo)) {
        // A deferred branch has no child items yet, so the expand mark must be forced; without it
        // the user could not expand the node and MakeChildren would never run.
        if (FRecords->LoadsOnExpand()) {
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        } else {
            // Tells MakeChildren that the children exist, so a later expansion does not add them a
            // second time.
            node->setData(0, kChildrenMadeRole, true);
            for (int child : FRecords->Children(recNo))
                MakeNode(child, node);
        }
    }
    return node;
}

void TFTreeSelect::MakeChildren(QTreeWidgetItem* node)
{
    if (!node || node->data(0, kChildrenMadeRole).toBool())
        return;
    // Set before the loop, so a branch is filled once however often it is collapsed and expanded.
    node->setData(0, kChildrenMadeRole, true);
    for (int child : FRecords->Children(RecordOfNode(node)))
        MakeNode(child, node);
}

// Record numbers start at 1, so 0 can stand for "no node".
int TFTreeSelect::RecordOfNode(const QTreeWidgetItem* node) const { return node ? node->data(0, kRecordRole).toInt() : 0; }

QTreeWidgetItem* TFTreeSelect::NodeOfRecord(int recNo) const
{
    // Walks the made nodes only; a record below a branch not yet expanded is not found.
    QTreeWidgetItemIterator it(FTree);
    for (; *it; ++it)
        if (RecordOfNode(*it) == recNo)
            return *it;
    return nullptr;
}

void TFTreeSelect::FocusedNodeChanged(QTreeWidgetItem* node)
{
    const int recNo = RecordOfNode(node);
    // Only a leaf can be chosen.
    FOkButton->setEnabled(!FRecords || recNo == 0 || !FRecords->HasChildren(recNo));
    // The comparison avoids setting the cursor to the record it is already on.
    if (recNo > 0 && FDataSet && FDataSet->Active() && FDataSet->RecNo() != recNo)
        FDataSet->SetRecNo(recNo);
}

void TFTreeSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FTree->setFocus(Qt::OtherFocusReason);
    // A node focused earlier is kept when the window is shown again.
    if (!FTree->currentItem()) {
        // The node of the data set's current record, or the first one.
        QTreeWidgetItem* node = FDataSet ? NodeOfRecord(FDataSet->RecNo()) : nullptr;
        if (!node)
            node = FTree->topLevelItem(0);
        if (node) {
            // This fires currentItemChanged, so falling back to the first node also moves the data
            // set's cursor to that node's record.
            FTree->setCurrentItem(node);
            FTree->scrollToItem(node);
        }
    }
    // The first focused node is judged as every later one: a branch cannot be confirmed.
    FocusedNodeChanged(FTree->currentItem());
}
