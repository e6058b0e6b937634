/*
 * Builds data packets in two ways: WriteDataPacket takes all rows as variants, while
 * TDataPacketBuilder is fed by its caller value by value. Both begin with PutHeader and end with a
 * CRC-32 of everything before it. TDataPacketBuilder does not keep the fields or the row count
 * after its constructor, so its caller must put exactly the announced rows, each as null map and
 * then values, and call Finish last.
 */
#include "datapacket/DataPacketIo.h"
#include "datapacket/DataPacketFormat.h"
#include "util/Exceptions.h"

#include <QStringEncoder>
#include <QtEndian>
#include <bit>
#include <limits>
#include <zlib.h>

namespace {

using namespace DataPacketFormat;

// A growing byte buffer that writes numbers in little-endian order, whatever the host's order.
class TPacketBuilder {
public:
    // Only a reservation: a packet that gets longer still grows.
    explicit TPacketBuilder(qsizetype expectedSize) { FBytes.reserve(expectedSize); }

    // The type of the argument sets how many bytes are written, which is why callers cast:
    // quint16(0) takes 2 bytes, a plain 0 would take 4.
    template <typename T>
    void Put(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        FBytes.append(raw, sizeof(T));
    }
    void PutDouble(double value) { Put(std::bit_cast<quint64>(value)); }
    void PutBytes(const char* data, qsizetype size) { FBytes.append(data, size); }
    void PutCounted(const QByteArray& bytes, const TPacketField& field)
    {
        // The length field has 32 bits, and a size of 4294967296 would be stored as 0.
        if (quint64(bytes.size()) > std::numeric_limits<quint32>::max())
            throw EWriteError(QStringLiteral("Data packet: the value of field '%1' is longer than 4 GB").arg(field.Name));
        Put(quint32(bytes.size()));
        FBytes.append(bytes);
    }
    // A text as its UTF-8 length and bytes, encoded straight into the packet.
    void PutCountedText(const QString& text, const TPacketField& field)
    {
        // The byte length is known only after encoding, so a placeholder is written first and
        // filled in at the end. With at = 10 the length lies at 10 to 13 and the text starts at
        // 14; two encoded bytes cut the buffer back to 16.
        const qsizetype at = FBytes.size();
        Put(quint32(0));
        QStringEncoder encoder(QStringConverter::Utf8);
        FBytes.resize(at + 4 + encoder.requiredSpace(text.size()));
        // Taken after the resize, which may move the buffer.
        char* start = FBytes.data() + at + 4;
        const qsizetype length = encoder.appendToBuffer(start, text) - start;
        FBytes.truncate(at + 4 + length);
        if (quint64(length) > std::numeric_limits<quint32>::max())
            throw EWriteError(QStringLiteral("Data packet: the value of field '%1' is longer than 4 GB").arg(field.Name));
        qToLittleEndian(quint32(length), FBytes.data() + at);
    }
    QByteArray& Bytes() { return FBytes; }

private:
    QByteArray FBytes;
};

// Writes one value that is not Null; Nulls are left to the null map. The field's kind, not the
// variant's type, decides the form.
void PutValue(TPacketBuilder& out, const TPacketField& field, const TVariant& value)
{
    switch (field.Kind) {
    case TPacketFieldKind::Variant: {
        TPacketFieldKind kind = VariantValueKind(value.Type());
        Q_ASSERT(kind != TPacketFieldKind::Variant);
        out.Put(quint8(kind));
        // The value follows in the form of its tag, so an Int64 gives the LargeInt tag and 8
        // bytes. The temporary field carries the name for error messages.
        PutValue(out, TPacketField{field.Name, kind}, value);
        break;
    }
    case TPacketFieldKind::Smallint: out.Put(qint16(value.AsInteger())); break;
    case TPacketFieldKind::Word: out.Put(quint16(value.AsInteger())); break;
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc: out.Put(qint32(value.AsInteger())); break;
    case TPacketFieldKind::LargeInt: out.Put(qint64(value.AsInteger())); break;
    // Written as the scaled integer: 1.5 becomes 15000.
    case TPacketFieldKind::Currency: out.Put(qint64(value.CurrencyScaled())); break;
    case TPacketFieldKind::Float:
    case TPacketFieldKind::Date:
    case TPacketFieldKind::Time:
    case TPacketFieldKind::DateTime: out.PutDouble(value.AsFloat()); break;
    case TPacketFieldKind::Boolean: out.Put(quint8(value.AsBoolean() ? 1 : 0)); break;
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo: out.PutCountedText(value.AsString(), field); break;
    case TPacketFieldKind::Blob: out.PutCounted(value.AsBytes(), field); break;
    }
}

}  // namespace

// Gives each kept type a single kind. The reader uses it to refuse other tags, so a change here
// also changes which packets can be read.
TPacketFieldKind VariantValueKind(TVarType type)
{
    switch (type) {
    case TVarType::Smallint: return TPacketFieldKind::Smallint;
    case TVarType::Word: return TPacketFieldKind::Word;
    case TVarType::Integer: return TPacketFieldKind::Integer;
    case TVarType::Int64: return TPacketFieldKind::LargeInt;
    case TVarType::Double: return TPacketFieldKind::Float;
    case TVarType::Currency: return TPacketFieldKind::Currency;
    case TVarType::String: return TPacketFieldKind::Memo;
    case TVarType::Bytes: return TPacketFieldKind::Blob;
    case TVarType::Date: return TPacketFieldKind::DateTime;
    case TVarType::Boolean: return TPacketFieldKind::Boolean;
    default: return TPacketFieldKind::Variant;
    }
}

namespace {
// The header and the field definitions, the same for both writers.
void PutHeader(TPacketBuilder& out, const QVector<TPacketField>& fields, quint32 rowCount)
{
    const quint32 fieldCount = quint32(fields.size());
    if (fieldCount > kMaxFields)
        throw EWriteError(QStringLiteral("Data packet: more than %1 fields").arg(kMaxFields));
    out.PutBytes(kMagic, sizeof kMagic);
    out.Put(kFormatVersion);
    // The reserved header field, which the reader requires to be 0.
    out.Put(quint16(0));
    out.Put(fieldCount);
    out.Put(rowCount);
    for (const TPacketField& field : fields) {
        // The limit counts UTF-8 bytes, not characters: 'é' takes two.
        QByteArray name = field.Name.toUtf8();
        if (name.isEmpty() || quint64(name.size()) > kMaxFieldNameBytes)
            throw EWriteError(
                QStringLiteral("Data packet: field name '%1' must have 1 to %2 bytes").arg(field.Name).arg(kMaxFieldNameBytes));
        out.Put(quint8(field.Kind));
        out.Put(quint8(field.Required ? kFieldFlagRequired : 0));
        // A negative size is written as 0; cast directly, -1 would become 4294967295, which the
        // reader refuses.
        out.Put(quint32(qMax(field.Size, 0)));
        out.Put(quint16(name.size()));
        out.PutBytes(name.constData(), name.size());
    }
}
}  // namespace

TDataPacketBuilder::TDataPacketBuilder(const QVector<TPacketField>& fields, quint32 rowCount, qsizetype expectedSize)
{
    TPacketBuilder out(qMax<qsizetype>(expectedSize, kHeaderSize + qsizetype(fields.size()) * 24 + kTrailerSize));
    PutHeader(out, fields, rowCount);
    // FBytes now ends behind the field definitions, where the first row's null map belongs.
    FBytes = std::move(out.Bytes());
}

// A set bit means Null, lowest bit first, and no value may be put for that field. Spare bits of
// the last byte must be 0, or the reader refuses the row.
void TDataPacketBuilder::PutNullMap(const char* bytes, qsizetype size) { FBytes.append(bytes, size); }

// Goes right before the value, with a kind that VariantValueKind can return for a type it keeps.
void TDataPacketBuilder::PutVariantTag(TPacketFieldKind kind) { FBytes.append(char(quint8(kind))); }

// The value must fit the kind, because the casts keep only the low bytes: 70000 as Word would
// become 4464.
void TDataPacketBuilder::PutInteger(TPacketFieldKind kind, qint64 value)
{
    char raw[8];
    switch (kind) {
    case TPacketFieldKind::Smallint:
        qToLittleEndian(qint16(value), raw);
        FBytes.append(raw, 2);
        return;
    case TPacketFieldKind::Word:
        qToLittleEndian(quint16(value), raw);
        FBytes.append(raw, 2);
        return;
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc:
        qToLittleEndian(qint32(value), raw);
        FBytes.append(raw, 4);
        return;
    // Any nonzero value is written as 1, since the reader takes only 0 and 1.
    case TPacketFieldKind::Boolean: FBytes.append(char(value ? 1 : 0)); return;
    default:
        qToLittleEndian(qint64(value), raw);
        FBytes.append(raw, 8);
        return;
    }
}

void TDataPacketBuilder::PutDouble(double value)
{
    char raw[8];
    qToLittleEndian(std::bit_cast<quint64>(value), raw);
    FBytes.append(raw, 8);
}

// The bytes go in unchanged, so text must already be UTF-8. A negative size turns into a huge
// unsigned number and is refused as too long.
void TDataPacketBuilder::PutCounted(const char* bytes, qsizetype size, const QString& fieldName)
{
    if (quint64(size) > std::numeric_limits<quint32>::max())
        throw EWriteError(QStringLiteral("Data packet: the value of field '%1' is longer than 4 GB").arg(fieldName));
    char raw[4];
    qToLittleEndian(quint32(size), raw);
    FBytes.append(raw, 4);
    FBytes.append(bytes, size);
}

QByteArray TDataPacketBuilder::Finish()
{
    // Computed before the trailer is appended, since it covers all bytes but its own.
    const uLong crc = crc32_z(0L, reinterpret_cast<const Bytef*>(FBytes.constData()), size_t(FBytes.size()));
    char raw[4];
    qToLittleEndian(quint32(crc), raw);
    FBytes.append(raw, 4);
    return std::move(FBytes);
}

QByteArray WriteDataPacket(const QVector<TPacketField>& fields, const QVector<TVariantArray>& rows)
{
    const quint32 fieldCount = quint32(fields.size());
    if (fieldCount > kMaxFields)
        throw EWriteError(QStringLiteral("Data packet: more than %1 fields").arg(kMaxFields));
    // Checked before the count is narrowed to the header's 32 bits.
    if (quint64(rows.size()) > std::numeric_limits<quint32>::max())
        throw EWriteError(QStringLiteral("Data packet: too many rows"));

    TPacketBuilder out(kHeaderSize + qsizetype(fields.size()) * 24 + qsizetype(rows.size()) * (fields.size() * 8 + 1)
                       + kTrailerSize);
    PutHeader(out, fields, quint32(rows.size()));

    const quint32 nullMapBytes = NullMapBytes(fieldCount);
    QByteArray nullMap(nullMapBytes, '\0');
    for (const TVariantArray& row : rows) {
        Q_ASSERT(row.size() == fields.size());
        // One buffer serves all rows, so the bits of the row before must be cleared.
        nullMap.fill('\0');
        for (quint32 i = 0; i < fieldCount; ++i) {
            // Empty values are marked like Null ones and therefore read back as Null.
            if (!row[i].IsEmptyOrNull())
                continue;
            if (fields[i].Required)
                throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(fields[i].Name));
            // Field 9 sets bit 1 of byte 1, the place NextRow looks at.
            nullMap[i / 8] = char(quint8(nullMap[i / 8]) | (1u << (i % 8)));
        }
        out.PutBytes(nullMap.constData(), nullMap.size());
        for (quint32 i = 0; i < fieldCount; ++i) {
            // The same test as in the first pass, so exactly the fields without a set bit get a
            // value.
            if (!row[i].IsEmptyOrNull())
                PutValue(out, fields[i], row[i]);
        }
    }

    QByteArray& bytes = out.Bytes();
    uLong crc = crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size()));
    out.Put(quint32(crc));
    return std::move(bytes);
}
