/*
 * Converts between TPacketHeader and its fixed byte form, placing each number at its offset in
 * explicit little-endian order, so the result depends neither on the machine nor on struct
 * padding. Writer and reader mirror each other, and a change to one needs the same change in the
 * other. Texts stay cp1251 bytes in the struct and are decoded only on request.
 */
#include "exchange/PacketHeader.h"

#include "exchange/PacketHeaderFormat.h"
#include "util/Cp1251.h"

#include <QtEndian>

#include <cstring>

using namespace PacketHeaderFormat;

QString TPacketHeader::SenderText() const { return FromCp1251(Sender); }
QString TPacketHeader::RecipientText() const { return FromCp1251(Recipient); }

// The cut is made in characters before the conversion; it serves as a byte limit because cp1251
// uses one byte per character.
QByteArray HeaderText(const QString& text) { return ToCp1251(text.left(kMaxTextLength)); }

namespace {

void PutText(char* field, const QByteArray& text)
{
    // Limited here as well because a header can be filled without HeaderText. A 50-byte text is
    // stored as length 38 and its first 38 bytes, which keeps the copy inside the 39-byte field.
    const int length = int(qMin<qsizetype>(text.size(), kMaxTextLength));
    field[0] = char(quint8(length));
    std::memcpy(field + 1, text.constData(), size_t(length));
}

// The text of a length-prefixed field, or false when its length byte is out of range.
bool GetText(const char* field, QByteArray& text)
{
    // Read as unsigned: where char is signed, a byte of 0xFF would otherwise become -1 and pass
    // the upper limit.
    const int length = quint8(field[0]);
    if (length > kMaxTextLength)
        return false;
    text = QByteArray(field + 1, length);
    return true;
}

}  // namespace

QByteArray WritePacketHeader(const TPacketHeader& header)
{
    // Zero-filled first, so the bytes after a short text are 0 and equal headers give equal bytes.
    QByteArray bytes(kHeaderSize, '\0');
    char* data = bytes.data();
    std::memcpy(data + kSignatureOffset, kSignature, kSignatureSize);
    qToLittleEndian<quint16>(header.Version, data + kVersionOffset);
    qToLittleEndian<qint32>(header.PacketNumber, data + kPacketNumberOffset);
    qToLittleEndian<quint16>(header.Reserved, data + kReservedOffset);
    qToLittleEndian<quint32>(header.BodyCrc, data + kBodyCrcOffset);
    PutText(data + kSenderOffset, header.Sender);
    PutText(data + kRecipientOffset, header.Recipient);
    return bytes;
}

THeaderDefect ReadPacketHeader(const char* data, qsizetype size, TPacketHeader& header)
{
    // This one size test covers every fixed offset read below, so it has to stay first.
    if (data == nullptr || size < kHeaderSize)
        return THeaderDefect::TooShort;
    if (std::memcmp(data + kSignatureOffset, kSignature, kSignatureSize) != 0)
        return THeaderDefect::BadSignature;
    // Decoded into a local, so a bad recipient length found after the sender was read does not
    // leave the caller's header half filled.
    TPacketHeader read;
    if (!GetText(data + kSenderOffset, read.Sender))
        return THeaderDefect::BadSenderLength;
    if (!GetText(data + kRecipientOffset, read.Recipient))
        return THeaderDefect::BadRecipientLength;
    read.Version = qFromLittleEndian<quint16>(data + kVersionOffset);
    read.PacketNumber = qFromLittleEndian<qint32>(data + kPacketNumberOffset);
    read.Reserved = qFromLittleEndian<quint16>(data + kReservedOffset);
    read.BodyCrc = qFromLittleEndian<quint32>(data + kBodyCrcOffset);
    header = read;
    return THeaderDefect::None;
}

qint32 PacketNumberOf(const QByteArray& headerBytes)
{
    // The signature is not looked at: a file that is no packet still gets a sort position from
    // these four bytes, and refusing it is left to ReadPacketHeader.
    if (headerBytes.size() < kPacketNumberOffset + 4)
        return 0;
    return qFromLittleEndian<qint32>(headerBytes.constData() + kPacketNumberOffset);
}

QString HeaderDefectName(THeaderDefect defect)
{
    switch (defect) {
    case THeaderDefect::None: return QStringLiteral("none");
    case THeaderDefect::TooShort: return QStringLiteral("header size");
    case THeaderDefect::BadSignature: return QStringLiteral("signature");
    case THeaderDefect::BadSenderLength: return QStringLiteral("sender length");
    case THeaderDefect::BadRecipientLength: return QStringLiteral("recipient length");
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when a new defect has no name.
    return QStringLiteral("unknown");
}
