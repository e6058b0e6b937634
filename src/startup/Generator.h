#pragma once
// TIdGenerator: the named identifier counters of tavro_generator. Every new row of a business
// object, every new field entry and every imported row takes its id from here. A counter row holds
// the last identifier handed out and the step; reading and advancing it is one transaction (a
// savepoint inside a transaction that is already open), and the counter name reaches the statement
// only as a parameter.

#include "db/Command.h"
#include "db/Connection.h"

#include <QString>

#include <functional>

// The block of identifiers a business object has reserved: Next runs up to End, both 0 after the
// object is loaded.
struct TIdBlock {
    int Next = 0;
    int End = 0;
};

class TIdGenerator {
public:
    // The command is the data module's command for statements without rows.
    TIdGenerator(TConnection& connection, TCommand& command);

    // Reserves extra + 1 identifiers and returns the first of them. A counter that does not exist
    // yet is created and 0 is returned; with extra above 0 it is created holding the end of the
    // block (extra), so that the identifiers 0 to extra are never handed out again. A negative
    // extra raises ERangeError and leaves the counter as it was.
    int GenId(const QString& counterName, int extra = 0);

    // Reserves extra + 1 identifiers for rows written into the table past its business objects (the
    // exchange import) and returns the first of them, from the counter named by the table. The
    // table's counter and the counters of the objects over that table are different counters, so
    // the block starts above the table's highest id and above every block those objects have
    // reserved, and afterwards the objects' counters stand at its end: neither side hands out an
    // identifier the other has used. A table that cannot be read raises.
    int GenTableId(const QString& tableName, int extra);

    // The next identifier of an object's block: consecutive within the block without touching the
    // database; a used-up block is replaced by a new one of 6 to 14 identifiers.
    int NextBlockId(const QString& objectName, TIdBlock& block);
    // The size beyond the first identifier of a new block, 5 to 13; random unless tests fix it.
    void SetBlockExtraSource(std::function<int()> source) { FBlockExtra = std::move(source); }

    // Start-up alignment: every object with a table gets its counter moved above the table's
    // highest id, then "ORDER" above the highest v_order of the field entries. Tables that cannot
    // be read are skipped.
    void AlignWithData();

    // The counter name as it is stored: ASCII letters upper-cased, everything else kept.
    static QString CounterKey(const QString& counterName);

private:
    TConnection& FConnection;
    TCommand& FCommand;
    std::function<int()> FBlockExtra;
};
