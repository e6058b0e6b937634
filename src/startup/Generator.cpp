#include "startup/Generator.h"

#include "meta/MetaSchema.h"
#include "db/DataSet.h"
#include "db/SqlDialect.h"
#include "util/Exceptions.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <limits>

namespace {

// Identifiers are 32-bit integers everywhere they are stored; a counter past that range would
// wrap and hand out identifiers that exist already.
int CheckedIdentifier(qint64 value, const QString& key)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("Счётчик \"%1\" вышел за пределы целых чисел: %2").arg(key).arg(value));
    return int(value);
}

// A reservation of fewer than no further identifiers would move the counter back, and the
// identifiers it passes over would be handed out again.
void CheckReservation(int extra)
{
    if (extra < 0)
        throw ERangeError(QStringLiteral("Резерв идентификаторов не может быть отрицательным: %1").arg(extra));
}

// The read and the update of a counter form one unit: a transaction of their own, or a savepoint
// inside the caller's transaction, which then decides whether the reservation stays.
class TCounterSavepoint {
public:
    explicit TCounterSavepoint(TConnection& connection) : FConnection(connection), FOwnTransaction(!connection.InTransaction())
    {
        if (FOwnTransaction)
            FConnection.BeginTrans();
        else
            FConnection.Execute(QStringLiteral("SAVEPOINT gmd_gen_id"), 0);
    }
    ~TCounterSavepoint()
    {
        if (FDone)
            return;
        try {
            if (FOwnTransaction)
                FConnection.RollbackTrans();
            else
                FConnection.Execute(QStringLiteral("ROLLBACK TO gmd_gen_id; RELEASE gmd_gen_id"), 0);
        } catch (...) {
        }
    }
    void Release()
    {
        if (FOwnTransaction)
            FConnection.CommitTrans();
        else
            FConnection.Execute(QStringLiteral("RELEASE gmd_gen_id"), 0);
        FDone = true;
    }

private:
    TConnection& FConnection;
    bool FOwnTransaction;
    bool FDone = false;
};

}  // namespace

TIdGenerator::TIdGenerator(TConnection& connection, TCommand& command) : FConnection(connection), FCommand(command) {}

QString TIdGenerator::CounterKey(const QString& counterName)
{
    QString key = counterName;
    for (QChar& c : key) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return key;
}

int TIdGenerator::GenId(const QString& counterName, int extra)
{
    CheckReservation(extra);
    const QString key = CounterKey(counterName);
    TCounterSavepoint savepoint(FConnection);

    // The counter is read and advanced by one statement: sessions that take identifiers at the
    // same time wait for each other at the counter's row, and no two get the same block.
    TDataSet counter(&FConnection);
    counter.SetCommandText(QStringLiteral("update tavro_generator set value=value+step+:extra where GenName=:name "
                                          "returning value-:extra as first_id, value as last_id"));
    counter.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(key));
    counter.Parameters().ParamByName(QStringLiteral("extra")).SetValue(TVariant(qint64(extra)));
    counter.Open();

    // A counter used for the first time has no row to wait at. On a database file the update
    // above already holds the file's write lock until the transaction ends, so a second session
    // sees the new row. A server locks rows only: sessions that create the same counter take a
    // lock on its name (held to the end of the transaction) and look again, so the second one
    // finds the row the first inserted instead of inserting another. The counter table has no
    // key on the name, so an insert that skips a conflict has nothing to conflict with.
    if (counter.IsEmpty() && FConnection.Kind() == TConnectionKind::Server) {
        counter.Close();
        TDataSet lock(&FConnection);
        lock.SetCommandText(QStringLiteral("select pg_advisory_xact_lock(hashtext('tavro_generator'), hashtext(:name))"));
        lock.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(key));
        lock.Open();
        lock.Close();
        counter.Open();
    }

    int first = 0;
    if (counter.IsEmpty()) {
        counter.Close();
        // The new counter already stands at the end of the block its caller takes (0 .. extra).
        FCommand.SetCommandText(QStringLiteral("insert into tavro_generator values (:name, :value, 1)"));
        FCommand.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(key));
        FCommand.Parameters().ParamByName(QStringLiteral("value")).SetValue(TVariant(qint64(extra > 1 ? extra : 1)));
        FCommand.Execute();
    } else {
        const TField& firstValue = counter.Fields(0);
        const TField& lastValue = counter.Fields(1);
        if (firstValue.IsNull() || lastValue.IsNull())
            throw EConvertError(QStringLiteral("Счётчик \"%1\" не содержит значения или шага").arg(key));
        first = CheckedIdentifier(firstValue.AsInteger(), key);
        CheckedIdentifier(lastValue.AsInteger(), key);
        counter.Close();
    }
    savepoint.Release();
    return first;
}

int TIdGenerator::GenTableId(const QString& tableName, int extra)
{
    CheckReservation(extra);
    const QString key = CounterKey(tableName);
    TCounterSavepoint savepoint(FConnection);

    // The counters of the objects over this table.
    TDataSet query(&FConnection);
    QStringList objectKeys;
    query.SetCommandText(QStringLiteral("select obj_name from tavro_objects where upper(table_name)=upper(:t)"));
    query.Parameters().ParamByName(QStringLiteral("t")).SetValue(TVariant(tableName));
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) {
        const QString objectKey = CounterKey(query.Fields(0).AsString());
        if (!objectKey.isEmpty() && objectKey.compare(key, Qt::CaseInsensitive) != 0 && !objectKeys.contains(objectKey))
            objectKeys << objectKey;
    }
    query.Close();
    QString objectList;
    for (int i = 0; i < objectKeys.size(); ++i)
        objectList += (i ? QStringLiteral(", :o") : QStringLiteral(":o")) + QString::number(i);
    auto bindObjects = [&](TParams& parameters) {
        for (int i = 0; i < objectKeys.size(); ++i)
            parameters.ParamByName(QStringLiteral("o") + QString::number(i)).SetValue(TVariant(objectKeys[i]));
    };

    // The objects' counters are taken first and held to the end: no session hands out a block
    // of them meanwhile, so what they stand at now is what the new block must clear.
    QSet<QString> objectCounters;
    qint64 floor = 0;
    if (!objectKeys.isEmpty()) {
        FCommand.SetCommandText(QStringLiteral("update tavro_generator set value=value where GenName in (") + objectList + u')');
        bindObjects(FCommand.Parameters());
        FCommand.Execute();
        query.SetCommandText(QStringLiteral("select GenName, value from tavro_generator where GenName in (") + objectList + u')');
        bindObjects(query.Parameters());
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            const QString objectKey = query.Fields(0).AsString();
            if (query.Fields(1).IsNull())
                throw EConvertError(QStringLiteral("Счётчик \"%1\" не содержит значения или шага").arg(objectKey));
            objectCounters.insert(objectKey);
            floor = qMax(floor, query.Fields(1).AsInteger());
        }
        query.Close();
    }
    // The highest id stands at the end of the key's index; one look-up, not a scan. Rows written
    // by other sessions meanwhile took their ids from the counters, which the block clears too.
    query.SetCommandText(QStringLiteral("select max(id) from ") + FConnection.Dialect().QuoteName(tableName));
    query.Open();
    if (!query.Fields(0).IsNull())
        floor = qMax(floor, query.Fields(0).AsInteger());
    query.Close();

    // The table's counter is read and advanced by one statement, like the objects' counters: two
    // imports into the table at once wait for each other at its row and get different blocks. A
    // step below 1 counts as 1: a counter that does not move forward would hand out its last
    // identifier again.
    TDataSet counter(&FConnection);
    counter.SetCommandText(QStringLiteral("update tavro_generator set value=(case when value < :floor then :floor else value end)"
                                          "+(case when step < 1 then 1 else step end)+:extra where GenName=:name "
                                          "returning value-:extra as first_id, value as last_id"));
    auto advance = [&] {
        counter.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(key));
        counter.Parameters().ParamByName(QStringLiteral("floor")).SetValue(TVariant(floor));
        counter.Parameters().ParamByName(QStringLiteral("extra")).SetValue(TVariant(qint64(extra)));
        counter.Open();
    };
    advance();
    if (counter.IsEmpty()) {
        counter.Close();
        FCommand.SetCommandText(QStringLiteral("insert into tavro_generator (GenName, value, step) values (:name, 0, 1)"));
        FCommand.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(key));
        FCommand.Execute();
        advance();
    }
    if (counter.IsEmpty() || counter.Fields(0).IsNull() || counter.Fields(1).IsNull())
        throw EConvertError(QStringLiteral("Счётчик \"%1\" не содержит значения или шага").arg(key));
    const int first = CheckedIdentifier(counter.Fields(0).AsInteger(), key);
    const int last = CheckedIdentifier(counter.Fields(1).AsInteger(), key);
    counter.Close();

    // The objects' next blocks start past this one.
    if (!objectKeys.isEmpty()) {
        FCommand.SetCommandText(QStringLiteral("update tavro_generator set value=:last where GenName in (") + objectList
                                + QStringLiteral(") and value < :last"));
        bindObjects(FCommand.Parameters());
        FCommand.Parameters().ParamByName(QStringLiteral("last")).SetValue(TVariant(qint64(last)));
        FCommand.Execute();
        for (const QString& objectKey : std::as_const(objectKeys)) {
            if (objectCounters.contains(objectKey))
                continue;
            FCommand.SetCommandText(
                QStringLiteral("insert into tavro_generator (GenName, value, step) values (:name, :value, 1)"));
            FCommand.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(objectKey));
            FCommand.Parameters().ParamByName(QStringLiteral("value")).SetValue(TVariant(qint64(last)));
            FCommand.Execute();
        }
    }
    savepoint.Release();
    return first;
}

int TIdGenerator::NextBlockId(const QString& objectName, TIdBlock& block)
{
    if (block.Next < block.End) {
        ++block.Next;
        return block.Next;
    }
    const int extra = FBlockExtra ? FBlockExtra() : 5 + int(QRandomGenerator::global()->bounded(9));
    block.Next = GenId(objectName, extra);
    block.End = block.Next + extra;
    return block.Next;
}

void TIdGenerator::AlignWithData()
{
    TDataSet objects(&FConnection);
    objects.SetCommandText(QStringLiteral("select * from tavro_objects"));
    objects.Open();
    TDataSet maximum(&FConnection);
    for (objects.First(); !objects.Eof(); objects.Next()) {
        const QString tableName = objects.FieldByName(Meta::ObjectsColumn::TableName).AsString();
        if (tableName.isEmpty())
            continue;
        const QString objectName = objects.FieldByName(Meta::ObjectsColumn::ObjName).AsString();
        const int current = GenId(objectName, 0);
        qint64 highest = 0;
        try {
            // The name comes from metadata: quoted, it can only ever name a table.
            maximum.SetCommandText(QStringLiteral("select Max(id) as MaxID from ") + FConnection.Dialect().QuoteName(tableName));
            maximum.Open();
            const TField& field = maximum.Fields(0);
            if (field.IsNull()) {
                maximum.Close();
                continue;
            }
            highest = field.AsInteger();
            maximum.Close();
        } catch (const Exception&) {
            // A table that is missing or cannot be read has no identifiers to keep clear of.
            maximum.Close();
            continue;
        }
        if (current < highest)
            GenId(objectName, CheckedIdentifier(highest - current, objectName));
    }
    objects.Close();

    maximum.SetCommandText(QStringLiteral("select max(v_order) as MO from tavro_objects_fields"));
    maximum.Open();
    const TVariant highestOrder = maximum.Fields(0).Value();
    maximum.Close();
    const QString order = QStringLiteral("ORDER");
    const int current = GenId(order, 0);
    if (!highestOrder.IsEmptyOrNull() && current < highestOrder.AsInteger())
        GenId(order, CheckedIdentifier(highestOrder.AsInteger() - current, order));
}
