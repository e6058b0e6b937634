#pragma once
// TDBTreeList: a read-only tree over the records of a data set. Each record is a node; its key
// field names it, its parent field names the node it hangs under, and a record whose parent is
// the root value (or a key no record has) is a top node. One column shows a caption field.
// The tree follows the data set's current record, and choosing a node makes its record current.
// Typing looks for a caption beginning with the typed text.

#include "db/DataSetObserver.h"
#include "util/Variant.h"

#include <QHash>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;

class TDBTreeList : public QWidget, private TDataSetObserver {
    Q_OBJECT
public:
    explicit TDBTreeList(QWidget* parent = nullptr);
    ~TDBTreeList() override;

    // The data set must outlive the tree or be unbound first.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return FDataSet; }
    void SetKeyField(const QString& name)
    {
        FKeyField = name;
        Rebuild();
    }
    void SetParentField(const QString& name)
    {
        FParentField = name;
        Rebuild();
    }
    void SetRootValue(qint64 value)
    {
        FRootValue = value;
        Rebuild();
    }
    void SetCaptionField(const QString& name)
    {
        FCaptionField = name;
        Rebuild();
    }
    void SetColumnCaption(const QString& caption);

    QTreeWidget* Tree() const { return FTree; }
    // The node of a key, nullptr for none; the key of a node.
    QTreeWidgetItem* NodeOfKey(qint64 key) const { return FNodes.value(key); }
    qint64 KeyOfNode(const QTreeWidgetItem* node) const;
    // Makes the node's record the data set's current record.
    void ChooseNode(QTreeWidgetItem* node);

private:
    void DataSetEvent(TDataSet& dataSet, TDataEvent event, TField* field) override;
    void Rebuild();
    void ShowCurrentRecord();

    QTreeWidget* FTree;
    TDataSet* FDataSet = nullptr;
    QString FKeyField = QStringLiteral("id");
    QString FParentField = QStringLiteral("parent");
    QString FCaptionField = QStringLiteral("caption");
    qint64 FRootValue = -2;
    QHash<qint64, QTreeWidgetItem*> FNodes;
    bool FSyncing = false;
};
