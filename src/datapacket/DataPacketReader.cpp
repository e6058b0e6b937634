/*
 * Parses a data packet where it lies: the TDataPacketView constructor checks size, magic,
 * checksum, header and field definitions, and each NextRow then decodes one row into FValues,
 * which the next row overwrites. FPosition marks the place in the packet between calls, while
 * short-lived TPacketCursor objects, started from it, do the bounds checks. Text and blob values
 * point into the packet's bytes until ToVariant copies them out. ReadDataPacket drives the view
 * from the first row to the last and collects the variants.
 */
#include "datapacket/ClientDataSet.h"
#include "datapacket/DataPacketFormat.h"
#include "datapacket/DataPacketIo.h"
#include "datapacket/DataPacketView.h"

#include <QSet>
#include <QStringDecoder>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstring>
#include <zlib.h>

// Every count and length in a packet comes from outside. Each is checked against the bytes that
// remain before anything is allocated or read for it, so a damaged packet costs at most memory
// in proportion to its own size and ends in an EDataPacketError naming the check.

namespace {

using namespace DataPacketFormat;

// Being noreturn, it lets the code after a check rely on the condition that was checked.
[[noreturn]] void Fail(const QString& what) { throw EDataPacketError(QStringLiteral("Invalid data packet: %1").arg(what)); }

// A read position over bytes it does not own. FPosition stays within 0 to FSize because every step
// forward passes Need first. It counts from the start of the range given, so a caller that hands
// over a part of the packet adds Position() to its own offset.
class TPacketCursor {
public:
    TPacketCursor(const char* data, qsizetype size) : FData(data), FSize(size) {}

    qsizetype Position() const { return FPosition; }
    qsizetype Remaining() const { return FSize - FPosition; }

    // Raises unless n more bytes are there. What() names the item for the message; it is a
    // callable so that the text is only made when a check fails.
    template <typename W>
    void Need(quint64 n, const W& what) const
    {
        // Comparing with what is left, instead of adding n to the position, cannot overflow for a
        // huge n. With 20 bytes and position 16, n = 4 passes and n = 5 fails.
        if (n > quint64(Remaining())) [[unlikely]]
            Fail(QStringLiteral("truncated at offset %1: %2 needs %3 bytes, %4 left")
                     .arg(FPosition)
                     .arg(what())
                     .arg(n)
                     .arg(Remaining()));
    }

    template <typename T, typename W>
    T Take(const W& what)
    {
        Need(sizeof(T), what);
        // Works at an unaligned address and on a host of either byte order: the bytes 02 01 read
        // as quint16 give 258.
        T value = qFromLittleEndian<T>(FData + FPosition);
        FPosition += sizeof(T);
        return value;
    }
    template <typename W>
    double TakeDouble(const W& what)
    {
        // The bits of the double travel as an integer, so they come back exactly, with no numeric
        // conversion.
        return std::bit_cast<double>(Take<quint64>(what));
    }

    template <typename W>
    const char* TakeBytes(quint64 n, const W& what)
    {
        // Once this passes, n is no more than Remaining(), so the cast to qsizetype below loses
        // nothing.
        Need(n, what);
        const char* start = FData + FPosition;
        FPosition += qsizetype(n);
        // Points into the packet and has no terminating zero, so the length must go along with it.
        return start;
    }

private:
    const char* FData;
    qsizetype FSize;
    qsizetype FPosition = 0;
};

template <typename W>
QString DecodeUtf8(const char* data, qsizetype size, const W& what)
{
    // Most texts are plain ASCII, which is valid UTF-8 and converts byte for byte.
    qsizetype i = 0;
    while (i < size && quint8(data[i]) < 0x80)
        ++i;
    // An empty value ends here too, with i and size both 0.
    if (i == size)
        return QString::fromLatin1(data, size);

    // An initial byte-order mark is part of the value, as the writer wrote it. Stateless: a
    // sequence cut at the end of the value is an error, not something kept for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    // The decoder converts only when its result is turned into a QString, so hasError() has to be
    // asked after this line.
    QString text = decoder.decode(QByteArrayView(data, size));
    if (decoder.hasError())
        Fail(QStringLiteral("%1 is not valid UTF-8").arg(what()));
    return text;
}

// Whether bytes are text DecodeUtf8 accepts, without making the text.
bool IsValidUtf8(const char* data, qsizetype size)
{
    qsizetype i = 0;
    while (i < size && quint8(data[i]) < 0x80)
        ++i;
    // Every byte before i is ASCII, so no multi-byte sequence can have begun there and checking
    // from i on is enough.
    return i == size || QByteArrayView(data + i, size - i).isValidUtf8();
}

// Takes kind (1 byte), flags (1), size (4), name length (2) and the name, in the order PutHeader
// writes them. The values are checked before the field is built, so a returned field has a known
// kind and a name that is not empty.
TPacketField ReadFieldDefinition(TPacketCursor& in, quint32 index)
{
    auto what = [index] { return QStringLiteral("field definition %1").arg(index); };
    auto nameWhat = [index] { return QStringLiteral("field definition %1 name").arg(index); };
    in.Need(kFieldDefinitionFixedSize, what);
    quint8 kind = in.Take<quint8>(what);
    quint8 flags = in.Take<quint8>(what);
    quint32 size = in.Take<quint32>(what);
    quint16 nameBytes = in.Take<quint16>(what);
    // Has to come before the cast to the enum: ReadValue's switch has no branch for an unknown
    // code and would read no bytes for it.
    if (!IsValidPacketFieldKind(kind))
        Fail(QStringLiteral("%1 has the unknown kind code %2").arg(what()).arg(kind));
    if (flags & ~kKnownFieldFlags)
        Fail(QStringLiteral("%1 has unknown flags 0x%2").arg(what()).arg(flags, 2, 16, QLatin1Char('0')));
    // Size is kept as an int, and a larger number would not fit in it.
    if (size > quint32(std::numeric_limits<int>::max()))
        Fail(QStringLiteral("%1 has the size %2, above the limit").arg(what()).arg(size));
    // The lower limit also backs the constructor's estimate, which counts at least one name byte
    // for each definition.
    if (nameBytes == 0 || nameBytes > kMaxFieldNameBytes)
        Fail(QStringLiteral("%1 has a name of %2 bytes (1 to %3 allowed)").arg(what()).arg(nameBytes).arg(kMaxFieldNameBytes));
    const char* name = in.TakeBytes(nameBytes, nameWhat);

    TPacketField field;
    field.Name = DecodeUtf8(name, nameBytes, nameWhat);
    field.Kind = TPacketFieldKind(kind);
    field.Size = int(size);
    field.Required = (flags & kFieldFlagRequired) != 0;
    return field;
}

}  // namespace

TVariant TPacketValue::ToVariant() const
{
    // Has to be asked first, because a Null value may still carry the number or pointer of an
    // earlier row.
    if (IsNull)
        return TVariant::Null();
    switch (Kind) {
    case TPacketFieldKind::Smallint: return TVariant::FromInteger(Integer, TVarType::Smallint);
    case TPacketFieldKind::Word: return TVariant::FromInteger(Integer, TVarType::Word);
    case TPacketFieldKind::Integer:
    // The cast keeps the value, since ReadValue took it from a qint32.
    case TPacketFieldKind::AutoInc: return TVariant(int(Integer));
    case TPacketFieldKind::LargeInt: return TVariant(qint64(Integer));
    case TPacketFieldKind::Currency: return TVariant::FromCurrencyScaled(Integer);
    case TPacketFieldKind::Float: return TVariant(Float);
    case TPacketFieldKind::Date:
    case TPacketFieldKind::Time:
    case TPacketFieldKind::DateTime: return TVariant::FromDateTime(Float);
    case TPacketFieldKind::Boolean: return TVariant(Integer == 1);
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo: return TVariant(DecodeUtf8(Bytes, Size, [] { return QStringLiteral("a text value"); }));
    case TPacketFieldKind::Blob: return TVariant(QByteArray(Bytes, Size));
    // ReadValue replaces Variant by the tag's kind, so a value it has read does not get here.
    case TPacketFieldKind::Variant: break;
    }
    return TVariant::Null();
}

// The checks go in the order they depend on each other: the size before the magic and the trailer
// are touched, the checksum before a count is used, and the counts before memory is reserved for
// them.
TDataPacketView::TDataPacketView(QByteArrayView packet, TPacketChecksum checksum) : FPacket(packet)
{
    if (packet.size() < kHeaderSize + kTrailerSize)
        Fail(QStringLiteral("%1 bytes are fewer than a header and a trailer (%2)")
                 .arg(packet.size())
                 .arg(kHeaderSize + kTrailerSize));
    if (std::memcmp(packet.data(), kMagic, sizeof kMagic) != 0)
        Fail(QStringLiteral("the magic number is not \"GMDP\""));

    // The trailer holds the CRC-32 of all the bytes before it.
    const qsizetype bodySize = packet.size() - kTrailerSize;
    quint32 storedCrc = qFromLittleEndian<quint32>(packet.data() + bodySize);
    // For a packet covered by its container the stored value is compared with itself, which saves
    // a second pass over the bytes.
    quint32 actualCrc = checksum == TPacketChecksum::Verify
                            ? quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(packet.data()), size_t(bodySize)))
                            : storedCrc;
    if (storedCrc != actualCrc)
        Fail(QStringLiteral("checksum mismatch (stored %1, computed %2)")
                 .arg(storedCrc, 8, 16, QLatin1Char('0'))
                 .arg(actualCrc, 8, 16, QLatin1Char('0')));

    // The cursor ends where the trailer starts, so no field or row can take the checksum for data.
    TPacketCursor in(packet.data(), bodySize);
    in.TakeBytes(sizeof kMagic, [&] { return QStringLiteral("magic"); });
    quint16 version = in.Take<quint16>([&] { return QStringLiteral("version"); });
    if (version != kFormatVersion)
        Fail(QStringLiteral("format version %1 is not supported (this program reads %2)").arg(version).arg(kFormatVersion));
    quint16 reserved = in.Take<quint16>([&] { return QStringLiteral("header"); });
    if (reserved != 0)
        Fail(QStringLiteral("the reserved header field holds %1, not 0").arg(reserved));
    quint32 fieldCount = in.Take<quint32>([&] { return QStringLiteral("field count"); });
    quint32 rowCount = in.Take<quint32>([&] { return QStringLiteral("row count"); });

    if (fieldCount > kMaxFields)
        Fail(QStringLiteral("the field count %1 is above the limit of %2").arg(fieldCount).arg(kMaxFields));
    // Each definition takes its fixed part and at least one byte of name. The product is made in
    // 64 bits so that it cannot wrap.
    in.Need(quint64(fieldCount) * (kFieldDefinitionFixedSize + 1),
            [&] { return QStringLiteral("%1 field definitions").arg(fieldCount); });
    FFields.reserve(fieldCount);
    QSet<QString> foldedNames;
    foldedNames.reserve(fieldCount);
    for (quint32 i = 0; i < fieldCount; ++i) {
        TPacketField field = ReadFieldDefinition(in, i);
        // Names that differ only in case count as the same, so 'Id' and 'ID' cannot both be
        // fields.
        QString folded = field.Name.toCaseFolded();
        if (foldedNames.contains(folded))
            Fail(QStringLiteral("field definition %1 repeats the name '%2'").arg(i).arg(field.Name));
        foldedNames.insert(folded);
        FFields.append(std::move(field));
    }

    // Every row takes at least its null map, which bounds the row count by the bytes left.
    const quint32 nullMapBytes = NullMapBytes(fieldCount);
    if (fieldCount == 0 && rowCount != 0)
        Fail(QStringLiteral("%1 rows without fields").arg(rowCount));
    // With 10 fields the null map has 2 bytes, so 1000 rows need at least 2000 bytes here.
    in.Need(quint64(rowCount) * nullMapBytes, [&] { return QStringLiteral("%1 rows").arg(rowCount); });
    FRowCount = rowCount;
    // NextRow carries on from here, at the first row's null map.
    FPosition = in.Position();
    FEnd = bodySize;
    FValues.resize(fieldCount);
}

// Decodes the row at FPosition and overwrites FValues, so what Value() returned before changes
// with it. After an exception FPosition may stand in the middle of a row, and the view must not be
// read further.
bool TDataPacketView::NextRow()
{
    TPacketCursor in(FPacket.data() + FPosition, FEnd - FPosition);
    if (FRow == FRowCount) {
        // Extra bytes pass the checksum, so only this check finds them. Nothing moves here, and a
        // further call gives false again.
        if (in.Remaining() != 0)
            Fail(QStringLiteral("%1 bytes follow the last row").arg(in.Remaining()));
        return false;
    }
    const quint32 r = FRow;
    const quint32 fieldCount = quint32(FFields.size());
    const quint32 nullMapBytes = NullMapBytes(fieldCount);
    const char* nullMap = in.TakeBytes(nullMapBytes, [&] { return QStringLiteral("row %1 null map").arg(r); });
    // The spare high bits of the last byte must be 0. With 10 fields that byte uses bits 0 and 1,
    // so 0x04 >> 2 gives 1 and is refused.
    if (fieldCount % 8 != 0 && (quint8(nullMap[nullMapBytes - 1]) >> (fieldCount % 8)) != 0)
        Fail(QStringLiteral("row %1 null map marks fields past the last one").arg(r));
    // ReadValue starts its own cursor at FPosition, so the null map must be passed before the
    // first value.
    FPosition += in.Position();
    for (quint32 i = 0; i < fieldCount; ++i) {
        TPacketValue& value = FValues[int(i)];
        // The lowest bit comes first: field 9 is bit 1 of byte 1.
        const bool isNull = (quint8(nullMap[i / 8]) >> (i % 8)) & 1u;
        if (isNull) {
            if (FFields[int(i)].Required)
                Fail(QStringLiteral("row %1 holds Null in the required field '%2'").arg(r).arg(FFields[int(i)].Name));
            value.IsNull = true;
            // A Null has no bytes in the packet, not even a tag, so a Null in a Variant field
            // keeps the kind Variant.
            value.Kind = FFields[int(i)].Kind;
            continue;
        }
        ReadValue(value, FFields[int(i)].Kind, int(i));
    }
    // Raised only after the values are read, because ReadValue takes the row number for its
    // messages from FRow.
    ++FRow;
    return true;
}

// Reads one value that is not Null at FPosition, and moves FPosition past it only after its checks
// have passed.
void TDataPacketView::ReadValue(TPacketValue& value, TPacketFieldKind kind, int field)
{
    TPacketCursor in(FPacket.data() + FPosition, FEnd - FPosition);
    const quint32 row = FRow;
    const QString& name = FFields[field].Name;
    auto what = [&] { return QStringLiteral("row %1 field '%2'").arg(row).arg(name); };
    auto lengthWhat = [&] { return QStringLiteral("row %1 field '%2' length").arg(row).arg(name); };
    value.IsNull = false;
    value.Kind = kind;
    switch (kind) {
    case TPacketFieldKind::Variant: {
        // The tag must be the one the writer gives the value's type, so that one value has one
        // spelling; never Variant itself, which would nest without end.
        quint8 tag = in.Take<quint8>(what);
        // A String tag leads to the string type, which leads back to Memo, so String is refused.
        // In the same way Date and Time come back as DateTime, and AutoInc as Integer.
        if (!IsValidPacketFieldKind(tag) || TPacketFieldKind(tag) == TPacketFieldKind::Variant
            || VariantValueKind(PacketFieldKindVarType(TPacketFieldKind(tag))) != TPacketFieldKind(tag))
            Fail(QStringLiteral("%1 has the value kind code %2, which no variant value takes").arg(what()).arg(tag));
        // The inner call starts behind the tag and moves FPosition past the value itself.
        // Returning right after it keeps the tag from being counted twice.
        FPosition += in.Position();
        ReadValue(value, TPacketFieldKind(tag), field);
        return;
    }
    // The type taken decides the sign: the bytes FF FF are -1 as Smallint and 65535 as Word.
    case TPacketFieldKind::Smallint: value.Integer = in.Take<qint16>(what); break;
    case TPacketFieldKind::Word: value.Integer = in.Take<quint16>(what); break;
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc: value.Integer = in.Take<qint32>(what); break;
    case TPacketFieldKind::LargeInt:
    case TPacketFieldKind::Currency: value.Integer = in.Take<qint64>(what); break;
    case TPacketFieldKind::Float: value.Float = in.TakeDouble(what); break;
    case TPacketFieldKind::Date:
    case TPacketFieldKind::Time:
    case TPacketFieldKind::DateTime:
        value.Float = in.TakeDouble(what);
        if (!IsDateInRange(value.Float))
            Fail(QStringLiteral("%1 holds the date %2, outside the years 1 to 9999").arg(what()).arg(value.Float));
        break;
    case TPacketFieldKind::Boolean: {
        quint8 flag = in.Take<quint8>(what);
        // ToVariant compares with 1, so another nonzero byte would pass for false.
        if (flag > 1)
            Fail(QStringLiteral("%1 holds the boolean byte %2 (0 or 1 allowed)").arg(what()).arg(flag));
        value.Integer = flag;
        break;
    }
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo:
    case TPacketFieldKind::Blob: {
        quint32 length = in.Take<quint32>(lengthWhat);
        // The length is checked against the bytes left here, before anything uses it.
        value.Bytes = in.TakeBytes(length, what);
        value.Size = qsizetype(length);
        // Checked at this point so that users of Bytes who never call ToVariant can rely on valid
        // text. A Blob may hold any bytes.
        if (kind != TPacketFieldKind::Blob && !IsValidUtf8(value.Bytes, value.Size))
            Fail(QStringLiteral("%1 is not valid UTF-8").arg(what()));
        break;
    }
    }
    FPosition += in.Position();
}

void ReadDataPacket(const QByteArray& packet, QVector<TPacketField>& fieldsOut, QVector<TVariantArray>& rowsOut)
{
    TDataPacketView view(packet);
    const int fieldCount = int(view.Fields().size());
    QVector<TVariantArray> rows;
    // The constructor has held the row count against the packet's size, which keeps this
    // reservation in proportion to it.
    rows.reserve(view.RowCount());
    while (view.NextRow()) {
        TVariantArray row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            row.append(view.Value(i).ToVariant());
        rows.append(std::move(row));
    }
    // Reached once NextRow has returned false, so an error in the last row or behind it leaves the
    // caller's vectors as they were.
    fieldsOut = view.Fields();
    rowsOut = std::move(rows);
}
