#pragma once
// TFilterBuilder: the condition builder of the server filter dialog. Its items are the fields a
// user may filter on (the grid's columns with their editors); its content is a tree of AND/OR
// groups and conditions (FilterCriteria.h), shown one row per group or condition. A condition row
// has the field, an operator that fits the field's kind and one editor per value, made from the
// field's editor properties, so lists, image combos and lookups offer the grid's own choices.
//
// What it gives its owner: FilterText (the SQL condition, every value a literal of its field's
// kind), FilterCaption (the readable form) and SaveToBytes / LoadFromBytes (its saved state).

#include "widgets/FilterCriteria.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QComboBox;
class QToolButton;
class QVBoxLayout;
class TDataSet;
class TEditorWidget;
class TFilterBuilder;

// One row of the builder: a group (its operator and the buttons that add to it) or a condition.
class TFilterBuilderRow : public QWidget {
    Q_OBJECT
public:
    bool IsGroup() const { return FGroup; }
    const std::vector<int>& Path() const { return FPath; }
    int Depth() const { return int(FPath.size()); }

    // Group rows.
    QComboBox* GroupOperatorBox() const { return FGroupOperator; }
    QToolButton* AddConditionButton() const { return FAddCondition; }
    QToolButton* AddGroupButton() const { return FAddGroup; }
    // Condition rows.
    QComboBox* FieldBox() const { return FField; }
    QComboBox* OperatorBox() const { return FOperator; }
    int EditorCount() const { return int(FEditors.size()); }
    TEditorWidget* Editor(int index) const { return FEditors.value(index); }
    // Every row but the root group's.
    QToolButton* RemoveButton() const { return FRemove; }

private:
    friend class TFilterBuilder;
    TFilterBuilderRow(QWidget* parent, std::vector<int> path, bool group);

    bool FGroup;
    std::vector<int> FPath;
    QComboBox* FGroupOperator = nullptr;
    QToolButton* FAddCondition = nullptr;
    QToolButton* FAddGroup = nullptr;
    QComboBox* FField = nullptr;
    QComboBox* FOperator = nullptr;
    QVector<TEditorWidget*> FEditors;
    QToolButton* FRemove = nullptr;
};

class TFilterBuilder : public QWidget {
    Q_OBJECT
public:
    explicit TFilterBuilder(QWidget* parent = nullptr);

    // The data set the fields belong to; the builder only keeps it for its owner.
    void SetDataSet(TDataSet* dataSet) { FDataSet = dataSet; }
    TDataSet* DataSet() const { return FDataSet; }

    // The fields offered, in the order added. ClearItems also clears the conditions.
    void AddItem(const TFilterField& field);
    void ClearItems();
    const TFilterFields& Items() const { return FItems; }

    // Removes every condition (btnClear).
    void Clear();
    // True when there is no condition anywhere.
    bool IsEmpty() const;

    // The tree with the values the editors hold now.
    const TFilterNode& Root() const;
    // Replaces the tree. It must fit the items (CheckFilterTree); otherwise raises and the builder
    // is left empty.
    void SetRoot(const TFilterNode& root);

    // The saved state, and back. LoadFromBytes raises EFilterCriteriaError or EConvertError for
    // bytes it cannot read or conditions that do not fit the items, and then leaves the builder
    // empty.
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& bytes);

    // Raises EConvertError naming the condition's caption for a missing value or one not of its
    // field's kind. FilterText and FilterCaption check first.
    void CheckConditions() const;
    // The SQL condition (empty without conditions) and the readable form.
    QString FilterText() const;
    QString FilterCaption() const;

    // The rows as shown, the root group first, then depth first.
    int RowCount() const { return int(FRows.size()); }
    TFilterBuilderRow* Row(int index) const { return FRows.value(index); }
    // Adds a condition on the first item (or the named one) to the group of that row; returns
    // the new condition's row. A row that is not a group adds to its own group.
    TFilterBuilderRow* AddCondition(int groupRow = 0, const QString& fieldName = {});
    TFilterBuilderRow* AddGroup(int groupRow = 0, TFilterGroupOperator op = TFilterGroupOperator::And);

signals:
    void Changed();
    // Enter or Escape in a value's editor, which the editors keep for themselves: the dialog
    // around the builder takes them as its default and cancel buttons.
    void ValueEntered();
    void ValueEscaped();

private:
    TFilterNode* NodeAt(const std::vector<int>& path);
    const TFilterNode* NodeAt(const std::vector<int>& path) const;
    TFilterBuilderRow* RowOf(const std::vector<int>& path) const;
    void CommitEditors() const;
    void Rebuild();
    void AddRows(const TFilterNode& node, std::vector<int> path);
    TFilterBuilderRow* MakeGroupRow(const TFilterNode& node, const std::vector<int>& path);
    TFilterBuilderRow* MakeConditionRow(const TFilterNode& node, const std::vector<int>& path);
    void ChangeField(const std::vector<int>& path, const QString& fieldName);
    void ChangeOperator(const std::vector<int>& path, TFilterOperator op);
    void Remove(const std::vector<int>& path);
    TFilterNode NewCondition(const QString& fieldName) const;
    std::vector<int> GroupPathOf(int row) const;

    TFilterFields FItems;
    TDataSet* FDataSet = nullptr;
    mutable TFilterNode FRoot = TFilterNode::Group();
    QWidget* FRowsHost = nullptr;
    QVBoxLayout* FRowsLayout = nullptr;
    QVector<TFilterBuilderRow*> FRows;
};
