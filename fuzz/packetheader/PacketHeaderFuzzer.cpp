// Feeds arbitrary bytes to the packet header reader and, past the header, to the packet data set
// loader, as import does with an inbox file. The header's CRC field is set to the CRC of the
// body first, so the mutations reach the body through the same checks an inbox file passes
// (written to a file and read back as import reads it). A sound header must come back unchanged
// from the writer; anything else must be refused, never crash.

#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"
#include "exchange/PacketHeader.h"
#include "exchange/PacketHeaderFormat.h"
#include "util/Crc32.h"

#include <QByteArray>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {
// The checks of an inbox file: its header addressed to its own recipient, its body's CRC.
void CheckAsInboxFile(const QByteArray& bytes, const TPacketHeader& header)
{
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        return f;
    }();
    file->resize(0);
    file->seek(0);
    file->write(bytes);
    file->flush();
    try {
        const TPacketItem item = ReadPacketItem(file->fileName());
        const TPacketHeader checked = CheckedPacketHeader(item, header.RecipientText());
        if (ReadCheckedBody(item, checked) != bytes.mid(PacketHeaderFormat::kHeaderSize))
            std::abort();
    } catch (const EPacketError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.size() > PacketHeaderFormat::kHeaderSize)
        qToLittleEndian<quint32>(ExchangeCrc32(bytes.mid(PacketHeaderFormat::kHeaderSize)),
                                 bytes.data() + PacketHeaderFormat::kBodyCrcOffset);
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
    CheckAsInboxFile(bytes, header);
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
