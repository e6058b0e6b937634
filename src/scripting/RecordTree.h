#pragma once
// TRecordTree: the records of a data set as the tree selection shows them. Every record is a
// node keyed by its key field; its parent field names the parent's key. The records whose parent
// equals the root value are the top nodes. Without a root value (Null) the tree's own root value
// -1 is used and, since everything is shown at once then, records whose parent is null or names
// no record are top nodes too, so that no record is out of reach.

#include "util/Variant.h"

#include <QHash>
#include <QString>
#include <QVector>

class TDataSet;

class TRecordTree {
public:
    // Reads every record (a server cursor is fetched to the end) without moving the cursor.
    TRecordTree(const TDataSet& dataSet, const QString& keyField, const QString& parentField, const TVariant& rootValue);

    // Record numbers (1-based) in the data set's order.
    const QVector<int>& TopRecords() const { return FTop; }
    QVector<int> Children(int recNo) const { return FChildren.value(recNo); }
    bool HasChildren(int recNo) const { return FChildren.contains(recNo); }
    TVariant Key(int recNo) const { return FKeys.value(recNo - 1); }
    // The record of a key; 0 for none.
    int RecordOfKey(const TVariant& key) const;
    int RecordCount() const { return int(FKeys.size()); }
    // Whether the root value was given (the children are then loaded when a node opens).
    bool LoadsOnExpand() const { return FLoadsOnExpand; }

    // The text a key value is indexed by: equal numbers of any kind give one text.
    static QString KeyText(const TVariant& value);

private:
    QVector<TVariant> FKeys;
    QHash<QString, int> FRecordOfKey;
    QHash<int, QVector<int>> FChildren;
    QVector<int> FTop;
    bool FLoadsOnExpand = false;
};
