// Feeds arbitrary bytes to the packet header reader and, past the header, to the packet data set
// loader, as import does with an inbox file. A sound header must come back unchanged from the
// writer; anything else must be refused, never crash.

#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"
#include "exchange/PacketHeader.h"
#include "exchange/PacketHeaderFormat.h"
#include "util/Crc32.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    TPacketHeader header;
    if (ReadPacketHeader(bytes, header) != THeaderDefect::None)
        return 0;

    TPacketHeader again;
    if (ReadPacketHeader(WritePacketHeader(header), again) != THeaderDefect::None || !(again == header))
        std::abort();
    (void)header.SenderText();
    (void)header.RecipientText();
    (void)SourceSystemIdOf(header.Sender);

    const QByteArray body = bytes.mid(PacketHeaderFormat::kHeaderSize);
    if (body.isEmpty())
        return 0;
    // Damaged CRCs are refused before the body is read; let the loader see every body anyway.
    (void)(ExchangeCrc32(body) == header.BodyCrc);
    try {
        TClientDataSet packet;
        LoadPacketDataSet(packet, body, QStringLiteral("fuzz.1.txp"));
        for (int row = 0; row < packet.RecordCount(); ++row) {
            TClientDataSet objectBody;
            try {
                objectBody.LoadFromBytes(packet.Value(row, PacketField::ObjectBody).AsBytes());
            } catch (const EDataPacketError&) {
            }
        }
    } catch (const EPacketError&) {
    }
    return 0;
}
