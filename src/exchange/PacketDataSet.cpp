/*
 * Builds the empty packet data set and reads a packet body back in two ways: loaded whole into a
 * client data set, or walked row by row with the object bodies left in place. Both readers insist
 * on a text GUID field and a blob body field, and both turn a format error into the same
 * damaged-packet refusal naming the file.
 */
#include "exchange/PacketDataSet.h"

#include "datapacket/DataPacketView.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/PacketFile.h"

void RecreatePacketDataSet(TClientDataSet& packet)
{
    packet.Clear();
    packet.AddField(PacketField::ObjectGuid, TPacketFieldKind::String, PacketField::ObjectGuidSize);
    packet.AddField(PacketField::ExportVersion, TPacketFieldKind::Integer);
    packet.AddField(PacketField::ObjectBody, TPacketFieldKind::Blob);
}

void LoadPacketDataSet(TClientDataSet& packet, const QByteArray& body, const QString& fileName)
{
    // Loading goes into a local data set that is moved out only after the last check, so a refused
    // body leaves the caller's data set as it was.
    TClientDataSet loaded;
    try {
        loaded.LoadFromBytes(body);
    } catch (const EDataPacketError&) {
        throw EPacketError(ExchangeText::DamagedPacket().arg(fileName));
    }
    // The import reads the GUID as text and the body as bytes; export_version is informational.
    const int guid = loaded.FindField(PacketField::ObjectGuid);
    const int objectBody = loaded.FindField(PacketField::ObjectBody);
    const bool textGuid =
        guid >= 0 && (loaded.Field(guid).Kind == TPacketFieldKind::String || loaded.Field(guid).Kind == TPacketFieldKind::Memo);
    if (!textGuid || objectBody < 0 || loaded.Field(objectBody).Kind != TPacketFieldKind::Blob)
        throw EPacketError(ExchangeText::DamagedPacket().arg(fileName));
    packet = std::move(loaded);
}

QVector<TPacketObject> ReadPacketObjects(const QByteArray& body, const QString& fileName)
{
    QVector<TPacketObject> objects;
    try {
        TDataPacketView packet(body, TPacketChecksum::CoveredByContainer);
        int guid = -1, objectBody = -1;
        for (int i = 0; i < packet.Fields().size(); ++i) {
            const TPacketField& field = packet.Fields()[i];
            // The loop does not stop at a match, so with duplicates the last field of fitting name
            // and kind wins. A field with the right name but another kind is passed over and its
            // index stays -1.
            if (field.Name.compare(PacketField::ObjectGuid, Qt::CaseInsensitive) == 0
                && (field.Kind == TPacketFieldKind::String || field.Kind == TPacketFieldKind::Memo))
                guid = i;
            else if (field.Name.compare(PacketField::ObjectBody, Qt::CaseInsensitive) == 0
                     && field.Kind == TPacketFieldKind::Blob)
                objectBody = i;
        }
        // EPacketError derives from Exception, not from EDataPacketError, so this refusal passes
        // the handler below unchanged.
        if (guid < 0 || objectBody < 0)
            throw EPacketError(ExchangeText::DamagedPacket().arg(fileName));
        while (packet.NextRow()) {
            const TPacketValue& rows = packet.Value(objectBody);
            // A null body becomes an empty view instead of dropping the row, so the result keeps
            // one entry per row.
            objects.append({packet.Value(guid).ToVariant().AsString(),
                            rows.IsNull ? QByteArrayView() : QByteArrayView(rows.Bytes, rows.Size)});
        }
    } catch (const EDataPacketError&) {
        throw EPacketError(ExchangeText::DamagedPacket().arg(fileName));
    }
    return objects;
}
