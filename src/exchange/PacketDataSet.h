#pragma once
// The packet data set ExportCDS: the body of a packet file. One row per exported object: its
// GUID, the highest version the packet carries of it, and its rows saved as a data packet.

#include "datapacket/ClientDataSet.h"

#include <QByteArrayView>
#include <QVector>

#include <QLatin1StringView>

namespace PacketField {
inline constexpr QLatin1StringView ObjectGuid{"ObjectGUID"};
inline constexpr QLatin1StringView ExportVersion{"export_version"};
inline constexpr QLatin1StringView ObjectBody{"ObjectBody"};
constexpr int ObjectGuidSize = 38;
}  // namespace PacketField

// Empties the data set and gives it the three fields of the packet.
void RecreatePacketDataSet(TClientDataSet& packet);

// Loads a packet body whose CRC has been checked. Raises EPacketError (damaged, naming
// fileName) when the body is not a data packet or lacks the fields the import reads.
void LoadPacketDataSet(TClientDataSet& packet, const QByteArray& body, const QString& fileName);

// One row of a packet body as the import reads it: the object's GUID and its rows, a view into
// the body's bytes.
struct TPacketObject {
    QString ObjectGuid;
    QByteArrayView Body;
};

// The rows of a packet body whose CRC has been checked, read in place (body must outlive them).
// Raises EPacketError (damaged, naming fileName) as LoadPacketDataSet does.
QVector<TPacketObject> ReadPacketObjects(const QByteArray& body, const QString& fileName);
