#pragma once
// TBIMP: reads the rows of an open query into a client data set, 100 records per fetch, for the
// body of one exported object. After every fetch that brought records it reports how many it
// has read so far, so the caller can move the progress bar.

#include "datapacket/ClientDataSet.h"
#include "db/FieldKind.h"

#include <functional>

class TDataSet;

// The packet field kind that keeps the values of a data-access field kind without loss.
TPacketFieldKind PacketKindOf(TFieldKind kind);

class TBIMP {
public:
    static constexpr int kPacketRecords = 100;

    std::function<void(int recordsRead)> OnFetched;

    // Defines the fields after the query's fields and appends every record from the query's
    // current position to its end; returns the number of records read.
    int ReadAll(TDataSet& query);

    const TClientDataSet& Data() const { return FData; }

private:
    TClientDataSet FData;
};
