/*
 * Builds a parent-child index of a data set once, in the constructor. The first pass collects keys
 * and parents, the second sorts record numbers into top nodes and child lists; KeyText makes the
 * values comparable.
 */
#include "scripting/RecordTree.h"

#include "db/DataSet.h"

QString TRecordTree::KeyText(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return QString();
    // The prefix keeps number 5 (n5) apart from text 5 (s5); an empty text gives s, which still
    // counts as a key.
    if (value.IsNumeric())
        return QStringLiteral("n") + QString::number(value.AsFloat(), 'g', 17);
    if (value.IsDateTime())
        return QStringLiteral("d") + QString::number(value.AsFloat(), 'g', 17);
    return QStringLiteral("s") + value.AsString();
}

TRecordTree::TRecordTree(const TDataSet& dataSet, const QString& keyField, const QString& parentField, const TVariant& rootValue)
{
    const int keyIndex = dataSet.FieldByName(keyField).Index();
    const int parentIndex = dataSet.FieldByName(parentField).Index();
    FLoadsOnExpand = !rootValue.IsEmptyOrNull();
    const QString rootText = KeyText(FLoadsOnExpand ? rootValue : TVariant(-1));

    QVector<TVariant> parents;
    TVariantArray values;
    for (int recNo = 1; dataSet.ReadRecord(recNo, values); ++recNo) {
        FKeys.append(values.value(keyIndex));
        parents.append(values.value(parentIndex));
        const QString key = KeyText(FKeys.last());
        if (!key.isEmpty() && !FRecordOfKey.contains(key))
            FRecordOfKey.insert(key, recNo);
    }
    // Needs all keys first, since a parent may come after its child.
    for (int recNo = 1; recNo <= FKeys.size(); ++recNo) {
        const QString parent = KeyText(parents.at(recNo - 1));
        const int parentRecord = FRecordOfKey.value(parent, 0);
        // With a root value given, a record whose parent is unknown or itself lands in neither
        // list.
        if (parent == rootText || (!FLoadsOnExpand && (parentRecord == 0 || parentRecord == recNo)))
            FTop.append(recNo);
        else if (parentRecord != 0 && parentRecord != recNo)
            FChildren[parentRecord].append(recNo);
    }
}

int TRecordTree::RecordOfKey(const TVariant& key) const { return FRecordOfKey.value(KeyText(key), 0); }
