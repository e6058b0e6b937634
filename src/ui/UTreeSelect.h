#pragma once
// TFTreeSelect: the tree selection of TreeSelect. The prompt at the top, a read-only tree of the
// data set's records (key field ID, a parent field; one column per visible field, fitted to the
// width, whole rows selected) and the buttons "Ok" and "Cancel". Moving through the tree moves
// the data set's cursor to the focused node's record; "Ok" is enabled only while the focused
// node has no children, so only leaves can be chosen. With a root value the children of a node
// are made when it is first expanded.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TRecordTree;
class TVariant;

class TFTreeSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 541;
    static constexpr int WindowHeight = 410;

    explicit TFTreeSelect(QWidget* parent = nullptr);
    ~TFTreeSelect() override;

    // The data set must outlive the window; keyField and parentField name its fields.
    void Bind(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
              const TVariant& rootValue);

    QLabel* PromptLabel() const { return FPrompt; }  // cxLabel1
    QTreeWidget* cxTL() const { return FTree; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    // The node of a record (1-based number), when it has been made; nullptr otherwise.
    QTreeWidgetItem* NodeOfRecord(int recNo) const;
    int RecordOfNode(const QTreeWidgetItem* node) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* MakeNode(int recNo, QTreeWidgetItem* parent);
    void MakeChildren(QTreeWidgetItem* node);
    void FocusedNodeChanged(QTreeWidgetItem* node);

    QLabel* FPrompt;
    QTreeWidget* FTree;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
    TDataSet* FDataSet = nullptr;
    std::unique_ptr<TRecordTree> FRecords;
    QList<int> FColumnFields;  // field index of each column
};
