#pragma once
// The exchange configuration as the export reads it: the recipient row and the objects
// configured for it (tavro_exch_recipients, tavro_exch_config).

#include "util/Variant.h"

#include <QString>
#include <QVector>
#include <optional>

class TConnection;

struct TExchangeRecipient {
    int Id = 0;
    QString Sn;           // the recipient's installation identity
    TVariant LastPktNum;  // Null before the first export

    // fld_lastpktnum + 1, or 1 before the first packet.
    qint32 NextPacketNumber() const;
};

struct TExchangeConfigRow {
    TVariant Object;       // fld_object: the id of the exported tavro_objects row
    TVariant LastVersion;  // fld_lastversion: Null before the first export

    int ObjectId() const;  // 0 when empty
    qint64 LastVersionOrZero() const;
};

// The recipient with that id; nullopt when there is none.
std::optional<TExchangeRecipient> ReadRecipient(TConnection& conn, int recipientId);
// The objects configured for the recipient, in the table's order.
QVector<TExchangeConfigRow> ReadExchangeConfig(TConnection& conn, int recipientId);
