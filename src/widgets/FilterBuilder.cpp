/*
 * Shows a filter tree as a column of indented rows, one per node, and lets the user change it.
 * FRoot is the model; a row knows its node by path, the child indexes from the root, and slots
 * look the node up again with NodeAt when they run. A change of structure works on FRoot, then
 * Rebuild replaces the rows and Changed is emitted, while a typed value goes straight into its
 * node. Reading, saving and the filter texts go through Root(), which first takes the values from
 * the editors with CommitEditors.
 */
#include "widgets/FilterBuilder.h"

#include "widgets/Accessibility.h"
#include "widgets/EditorFactory.h"
#include "widgets/EditorWidget.h"
#include "widgets/FilterCriteriaFormat.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// In pixels per path element: a condition at path {1, 0} starts 44 pixels from the left, the root
// group at 0.
constexpr int IndentPerLevel = 22;

const QString AndCaption = QStringLiteral("И");
const QString OrCaption = QStringLiteral("ИЛИ");

QToolButton* NewButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    if (IsGlyphText(text))
        button->setAccessibleName(hint);  // "✕" says "Удалить условие"
    button->setAutoRaise(true);
    return button;
}

// The editor of a filter value: the column's own editor kind and choices, but always editable
// and without the actions a column's buttons run on its record.
TEditProperties FilterEditorProperties(const TEditProperties& column)
{
    TEditProperties properties = column;
    properties.ReadOnly = false;
    properties.ImmediatePost = false;
    properties.OnButtonClick = nullptr;
    return properties;
}

// A group below the one at path keeps its own conditions within the depth the saved form
// allows, so whatever is built reads back.
bool CanNestGroup(const std::vector<int>& path) { return int(path.size()) + 2 <= FilterCriteriaFormat::MaxDepth; }

}  // namespace

TFilterBuilderRow::TFilterBuilderRow(QWidget* parent, std::vector<int> path, bool group)
    : QWidget(parent), FGroup(group), FPath(std::move(path))
{}

TFilterBuilder::TFilterBuilder(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Rebuild finds the scroll area by this name to start the tab order.
    scroll->setObjectName(QStringLiteral("FilterRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    // Tab goes to the rows' controls, not to their frame.
    scroll->setFocusPolicy(Qt::ClickFocus);
    FRowsHost = new QWidget(scroll);
    FRowsLayout = new QVBoxLayout(FRowsHost);
    FRowsLayout->setContentsMargins(4, 4, 4, 4);
    FRowsLayout->setSpacing(2);
    // Keeps the rows at the top; AddRows inserts each one before this last item.
    FRowsLayout->addStretch(1);
    scroll->setWidget(FRowsHost);
    layout->addWidget(scroll);
    Rebuild();
}

void TFilterBuilder::AddItem(const TFilterField& field)
{
    TFilterField item = field;
    item.Properties = FilterEditorProperties(field.Properties);
    QVector<TFilterField> all = FItems.All();
    all.append(item);
    // TFilterFields is made anew from the longer list. The rows follow, since their field boxes
    // list the items and the add buttons are enabled once there is one.
    FItems = TFilterFields(std::move(all));
    Rebuild();
}

void TFilterBuilder::ClearItems()
{
    // The conditions go together with the fields they name. Unlike Clear, this emits no Changed.
    FItems = TFilterFields();
    FDataSet = nullptr;
    FRoot = TFilterNode::Group();
    Rebuild();
}

void TFilterBuilder::Clear()
{
    FRoot = TFilterNode::Group();
    Rebuild();
    emit Changed();
}

bool TFilterBuilder::IsEmpty() const { return FRoot.HasNoCondition(); }

const TFilterNode& TFilterBuilder::Root() const
{
    // Raises when an editor holds text that is no value of its kind, and so do the functions below
    // that read the tree through Root().
    CommitEditors();
    return FRoot;
}

void TFilterBuilder::SetRoot(const TFilterNode& root)
{
    // The check works on a copy, so a tree that fails it never becomes FRoot. On failure the
    // builder falls back to an empty root group without emitting Changed, and the caller gets the
    // exception.
    TFilterNode checked = root;
    try {
        CheckFilterTree(checked, FItems);
    } catch (...) {
        FRoot = TFilterNode::Group();
        Rebuild();
        throw;
    }
    FRoot = std::move(checked);
    Rebuild();
    emit Changed();
}

QByteArray TFilterBuilder::SaveToBytes() const { return SaveFilterCriteria(Root()); }

void TFilterBuilder::LoadFromBytes(const QByteArray& bytes)
{
    TFilterNode root;
    // Unreadable bytes empty the builder just as a failed check in SetRoot does; SetRoot stands
    // outside the try because it does its own cleanup.
    try {
        root = LoadFilterCriteria(bytes);
    } catch (...) {
        FRoot = TFilterNode::Group();
        Rebuild();
        throw;
    }
    SetRoot(root);
}

void TFilterBuilder::CheckConditions() const
{
    // The check runs on a copy, so the edited tree stays as it is whatever the check does to its
    // argument.
    TFilterNode copy = Root();
    CheckFilterTree(copy, FItems);
}

QString TFilterBuilder::FilterText() const
{
    TFilterNode copy = Root();
    CheckFilterTree(copy, FItems);
    return FilterConditionText(copy, FItems);
}

QString TFilterBuilder::FilterCaption() const
{
    TFilterNode copy = Root();
    CheckFilterTree(copy, FItems);
    return FilterDisplayText(copy, FItems);
}

// Finds the group that an addition for this row belongs to: a group row gives itself, a condition
// row its parent, so {1, 0} becomes {1}. Without such a row the result is the empty path, which is
// the root group.
std::vector<int> TFilterBuilder::GroupPathOf(int row) const
{
    TFilterBuilderRow* r = Row(row);
    if (!r)
        return {};
    std::vector<int> path = r->Path();
    if (!r->IsGroup() && !path.empty())
        path.pop_back();
    return path;
}

TFilterNode TFilterBuilder::NewCondition(const QString& fieldName) const
{
    const TFilterField* field =
        fieldName.isEmpty() ? (FItems.IsEmpty() ? nullptr : &FItems.All().front()) : FItems.Find(fieldName);
    if (!field)
        throw EFilterCriteriaError(QStringLiteral("Поле фильтра \"%1\" не найдено").arg(fieldName));
    // The new condition takes the first operator the field offers and one Null for each value it
    // needs, so an operator with two values starts as {Null, Null}.
    const TFilterOperator op = FilterOperatorsFor(*field).front();
    return TFilterNode::Condition(field->FieldName, op, QVector<TVariant>(FilterOperatorInfo(op).ValueCount, TVariant::Null()));
}

TFilterBuilderRow* TFilterBuilder::AddCondition(int groupRow, const QString& fieldName)
{
    CommitEditors();
    std::vector<int> path = GroupPathOf(groupRow);
    TFilterNode* group = NodeAt(path);
    if (!group || FItems.IsEmpty())
        return nullptr;
    group->Children.push_back(NewCondition(fieldName));
    path.push_back(int(group->Children.size()) - 1);
    Rebuild();
    emit Changed();
    // The row is looked up by path among the new rows; pointers to earlier rows must not be kept,
    // since Rebuild has scheduled those for deletion.
    return RowOf(path);
}

TFilterBuilderRow* TFilterBuilder::AddGroup(int groupRow, TFilterGroupOperator op)
{
    CommitEditors();
    std::vector<int> path = GroupPathOf(groupRow);
    TFilterNode* group = NodeAt(path);
    // Two more levels are needed, the new group and its condition. With a MaxDepth of 8, a group
    // at a path of 6 elements could still take one (6 + 2 = 8) and one at 7 could not.
    if (!group || FItems.IsEmpty() || !CanNestGroup(path))
        return nullptr;
    TFilterNode child = TFilterNode::Group(op);
    child.Children.push_back(NewCondition({}));
    group->Children.push_back(std::move(child));
    path.push_back(int(group->Children.size()) - 1);
    Rebuild();
    emit Changed();
    return RowOf(path);
}

// Walks the child indexes from the root; the empty path is the root itself. The pointer is good
// until the Children it passed through change, which is why the slots keep paths and not nodes. A
// path that does not fit the tree gives null.
TFilterNode* TFilterBuilder::NodeAt(const std::vector<int>& path)
{
    TFilterNode* node = &FRoot;
    for (int index : path) {
        if (!node->IsGroup() || index < 0 || index >= int(node->Children.size()))
            return nullptr;
        node = &node->Children[size_t(index)];
    }
    return node;
}

const TFilterNode* TFilterBuilder::NodeAt(const std::vector<int>& path) const
{
    return const_cast<TFilterBuilder*>(this)->NodeAt(path);
}

TFilterBuilderRow* TFilterBuilder::RowOf(const std::vector<int>& path) const
{
    for (TFilterBuilderRow* row : FRows)
        if (row->Path() == path)
            return row;
    return nullptr;
}

// The editors hold the values while the user types; the tree takes them before anyone reads it.
void TFilterBuilder::CommitEditors() const
{
    for (TFilterBuilderRow* row : FRows) {
        if (row->IsGroup())
            continue;
        TFilterNode* node = const_cast<TFilterBuilder*>(this)->NodeAt(row->Path());
        if (!node || node->IsGroup())
            continue;
        for (int i = 0; i < row->EditorCount() && i < node->Values.size(); ++i)
            node->Values[i] = row->Editor(i)->Value();
    }
}

void TFilterBuilder::Rebuild()
{
    CommitEditors();
    // Rows go later: Rebuild runs from the clicks and edits of their own buttons and boxes.
    for (TFilterBuilderRow* row : FRows) {
        // The old rows stay children of FRowsHost until the event loop deletes them, so they are
        // hidden and taken out of the layout at once.
        row->hide();
        FRowsLayout->removeWidget(row);
        row->deleteLater();
    }
    FRows.clear();
    AddRows(FRoot, {});
    // Rows are made after the controls around the builder: Tab reaches them first, from the top,
    // where their frame stands in the window's order.
    QList<QWidget*> stops{findChild<QScrollArea*>(QStringLiteral("FilterRows"))};
    for (TFilterBuilderRow* row : FRows)
        stops << TabStopsOf(*row);
    ChainTabOrder(stops);
}

// Adds a node's row and then its children's, depth first, so the rows read from top to bottom like
// the tree. A root with condition A and a group of B and C gives the paths {}, {0}, {1}, {1, 0},
// {1, 1}; their positions in FRows are the row numbers the buttons pass to AddCondition and
// AddGroup.
void TFilterBuilder::AddRows(const TFilterNode& node, std::vector<int> path)
{
    TFilterBuilderRow* row = node.IsGroup() ? MakeGroupRow(node, path) : MakeConditionRow(node, path);
    // The last layout item is the stretch: with three rows in place count() is 4 and the new row
    // goes to index 3.
    FRowsLayout->insertWidget(FRowsLayout->count() - 1, row);
    FRows.append(row);
    if (!node.IsGroup())
        return;
    for (size_t i = 0; i < node.Children.size(); ++i) {
        std::vector<int> childPath = path;
        childPath.push_back(int(i));
        AddRows(node.Children[i], childPath);
    }
}

TFilterBuilderRow* TFilterBuilder::MakeGroupRow(const TFilterNode& node, const std::vector<int>& path)
{
    auto* row = new TFilterBuilderRow(FRowsHost, path, true);
    row->setObjectName(path.empty() ? QStringLiteral("FilterRootGroup") : QStringLiteral("FilterGroup"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(IndentPerLevel * int(path.size()), 0, 0, 0);
    row->FGroupOperator = new QComboBox(row);
    row->FGroupOperator->setObjectName(QStringLiteral("GroupOperator"));
    // The order matters: index 0 stands for And and 1 for Or, both when showing and when reading
    // the choice.
    row->FGroupOperator->addItems({AndCaption, OrCaption});
    row->FGroupOperator->setCurrentIndex(node.GroupOperator == TFilterGroupOperator::Or ? 1 : 0);
    row->FGroupOperator->setToolTip(QStringLiteral("Как объединяются условия группы"));
    // activated comes from the user's choice, not from setCurrentIndex. The set of rows stays the
    // same, so there is no Rebuild.
    connect(row->FGroupOperator, &QComboBox::activated, this, [this, path](int index) {
        if (TFilterNode* group = NodeAt(path)) {
            group->GroupOperator = index == 1 ? TFilterGroupOperator::Or : TFilterGroupOperator::And;
            emit Changed();
        }
    });
    layout->addWidget(row->FGroupOperator);
    row->FAddCondition =
        NewButton(row, QStringLiteral("AddCondition"), QStringLiteral("+ Условие"), QStringLiteral("Добавить условие в группу"));
    row->FAddCondition->setEnabled(!FItems.IsEmpty());
    connect(row->FAddCondition, &QToolButton::clicked, this, [this, path] {
        if (TFilterBuilderRow* current = RowOf(path))
            AddCondition(int(FRows.indexOf(current)));
    });
    layout->addWidget(row->FAddCondition);
    row->FAddGroup = NewButton(row, QStringLiteral("AddGroup"), QStringLiteral("+ Группа"),
                               QStringLiteral("Добавить вложенную группу условий"));
    row->FAddGroup->setEnabled(!FItems.IsEmpty() && CanNestGroup(path));
    connect(row->FAddGroup, &QToolButton::clicked, this, [this, path] {
        if (TFilterBuilderRow* current = RowOf(path))
            AddGroup(int(FRows.indexOf(current)));
    });
    layout->addWidget(row->FAddGroup);
    if (!path.empty()) {
        row->FRemove = NewButton(row, QStringLiteral("RemoveGroup"), QStringLiteral("✕"), QStringLiteral("Удалить группу"));
        connect(row->FRemove, &QToolButton::clicked, this, [this, path] { Remove(path); });
        layout->addWidget(row->FRemove);
    }
    layout->addStretch(1);
    return row;
}

TFilterBuilderRow* TFilterBuilder::MakeConditionRow(const TFilterNode& node, const std::vector<int>& path)
{
    auto* row = new TFilterBuilderRow(FRowsHost, path, false);
    row->setObjectName(QStringLiteral("FilterCondition"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(IndentPerLevel * int(path.size()), 0, 0, 0);
    // Null for a field that is not among the items; the row then has no operators and no editors
    // but can still be given a field or removed.
    const TFilterField* field = FItems.Find(node.FieldName);

    row->FField = new QComboBox(row);
    row->FField->setObjectName(QStringLiteral("ConditionField"));
    for (const TFilterField& item : FItems.All())
        row->FField->addItem(item.Caption.isEmpty() ? item.FieldName : item.Caption, item.FieldName);
    row->FField->setCurrentIndex(row->FField->findData(field ? field->FieldName : QString()));
    connect(row->FField, &QComboBox::activated, this,
            [this, path, box = row->FField](int index) { ChangeField(path, box->itemData(index).toString()); });
    layout->addWidget(row->FField);

    row->FOperator = new QComboBox(row);
    row->FOperator->setObjectName(QStringLiteral("ConditionOperator"));
    if (field)
        for (TFilterOperator op : FilterOperatorsFor(*field))
            row->FOperator->addItem(QString::fromUtf8(FilterOperatorInfo(op).Caption), int(op));
    row->FOperator->setCurrentIndex(row->FOperator->findData(int(node.Operator)));
    connect(row->FOperator, &QComboBox::activated, this, [this, path, box = row->FOperator](int index) {
        TFilterOperator op = TFilterOperator::Equal;
        if (FilterOperatorFromCode(box->itemData(index).toInt(), op))
            ChangeOperator(path, op);
    });
    layout->addWidget(row->FOperator);

    if (field) {
        for (int i = 0; i < node.Values.size(); ++i) {
            if (i > 0) {
                auto* joint = new QLabel(QStringLiteral("и"), row);
                layout->addWidget(joint);
            }
            TEditorWidget* editor = CreateEditor(field->Properties, row);
            editor->setObjectName(QStringLiteral("ConditionValue%1").arg(i + 1));
            NameEditorControls(*editor, field->Caption.isEmpty() ? field->FieldName : field->Caption);
            editor->setMinimumWidth(120);
            if (!node.Values[i].IsEmptyOrNull())
                editor->SetValue(node.Values[i]);
            row->FEditors.append(editor);
            // A check box always shows one of its values: the condition starts with the one shown.
            TFilterNode* model = NodeAt(path);
            if (model && node.Values[i].IsEmptyOrNull() && field->Properties.Kind == TEditorKind::CheckBox)
                model->Values[i] = editor->Value();
            connect(editor, &TEditorWidget::ValueEdited, this, [this, path, i, editor] {
                // The node is looked up on each edit. The tree takes the value without a Rebuild,
                // which would replace the editor the user is typing in.
                TFilterNode* condition = NodeAt(path);
                if (condition && !condition->IsGroup() && i < condition->Values.size())
                    condition->Values[i] = editor->Value();
                emit Changed();
            });
            connect(editor, &TEditorWidget::EditingFinished, this, &TFilterBuilder::ValueEntered);
            connect(editor, &TEditorWidget::EditingCancelled, this, &TFilterBuilder::ValueEscaped);
            layout->addWidget(editor, 1);
        }
    }
    // Without editors nothing takes up the spare width; the stretch keeps the boxes and the button
    // to the left.
    if (node.Values.isEmpty())
        layout->addStretch(1);

    row->FRemove = NewButton(row, QStringLiteral("RemoveCondition"), QStringLiteral("✕"), QStringLiteral("Удалить условие"));
    connect(row->FRemove, &QToolButton::clicked, this, [this, path] { Remove(path); });
    layout->addWidget(row->FRemove);
    return row;
}

void TFilterBuilder::ChangeField(const std::vector<int>& path, const QString& fieldName)
{
    CommitEditors();
    TFilterNode* condition = NodeAt(path);
    const TFilterField* field = FItems.Find(fieldName);
    if (!condition || condition->IsGroup() || !field || condition->FieldName == field->FieldName)
        return;
    // Values of another field mean nothing here; the operator stays when it fits.
    const QVector<TFilterOperator> fitting = FilterOperatorsFor(*field);
    condition->FieldName = field->FieldName;
    if (!fitting.contains(condition->Operator))
        condition->Operator = fitting.front();
    condition->Values = QVector<TVariant>(FilterOperatorInfo(condition->Operator).ValueCount, TVariant::Null());
    Rebuild();
    emit Changed();
}

void TFilterBuilder::ChangeOperator(const std::vector<int>& path, TFilterOperator op)
{
    CommitEditors();
    TFilterNode* condition = NodeAt(path);
    if (!condition || condition->IsGroup() || condition->Operator == op)
        return;
    condition->Operator = op;
    // Values that still have a place are kept: going from one value to two turns {5} into {5,
    // Null}, and going back drops the second.
    condition->Values.resize(FilterOperatorInfo(op).ValueCount, TVariant::Null());
    Rebuild();
    emit Changed();
}

void TFilterBuilder::Remove(const std::vector<int>& path)
{
    // The root group has no parent to be taken from; Clear empties it instead.
    if (path.empty())
        return;
    CommitEditors();
    // Path {1, 0} splits into the parent {1} and the child index 0. A nested group that loses its
    // last condition stays in the tree as an empty group.
    std::vector<int> parentPath(path.begin(), path.end() - 1);
    TFilterNode* parent = NodeAt(parentPath);
    if (!parent || path.back() >= int(parent->Children.size()))
        return;
    parent->Children.erase(parent->Children.begin() + path.back());
    Rebuild();
    emit Changed();
}
