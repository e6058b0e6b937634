#include "exchange/PacketDataSet.h"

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
    TClientDataSet loaded;
    try {
        loaded.LoadFromBytes(body);
    } catch (const EDataPacketError&) {
        throw EPacketError(ExchangeText::DamagedPacket().arg(fileName));
    }
    // The import reads the GUID as text and the body as bytes; export_version is informational.
    const int guid = loaded.FindField(PacketField::ObjectGuid);
    const int objectBody = loaded.FindField(PacketField::ObjectBody);
    const bool textGuid = guid >= 0 && (loaded.Field(guid).Kind == TPacketFieldKind::String
                                        || loaded.Field(guid).Kind == TPacketFieldKind::Memo);
    if (!textGuid || objectBody < 0 || loaded.Field(objectBody).Kind != TPacketFieldKind::Blob)
        throw EPacketError(ExchangeText::DamagedPacket().arg(fileName));
    packet = std::move(loaded);
}
