/*
 * Reads and writes the header blocks of layout files and reads the raw bytes that follow them.
 * Reading rests on ReadExactly, whose false answer the callers turn into a named error; writing
 * builds the whole block first and hands it over in one call. Both work at the stream's present
 * position, so blocks must be read in the order they lie.
 */
#include "layoutfile/LayoutHeader.h"

#include "util/Cp1251.h"
#include "layoutfile/LayoutFileFormat.h"

#include <QtEndian>

#include <algorithm>

namespace Format = LayoutFileFormat;

namespace {

[[noreturn]] void Fail(const char* message) { throw ELayoutStreamError(QString::fromLatin1(message)); }

// Reads exactly size bytes or answers false. A length from the file is never allocated at
// once: the bytes are taken in pieces as the stream has them.
bool ReadExactly(QIODevice& stream, qint64 size, QByteArray& bytes)
{
    constexpr qint64 Piece = 64 * 1024;
    bytes.clear();
    while (bytes.size() < size) {
        // For 150000 bytes the pieces are 65536, 65536 and 18928; a stream that gives less per
        // read only takes more rounds.
        const qint64 want = std::min(Piece, size - bytes.size());
        const QByteArray part = stream.read(want);
        if (part.isEmpty())
            return false;
        bytes += part;
    }
    return true;
}

void Write(QIODevice& stream, const QByteArray& bytes)
{
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("STREAM WRITE ERROR: %1").arg(stream.errorString()));
}

}  // namespace

void THeader::ReadHeader(QIODevice& stream, quint16 expectedType)
{
    Description.clear();
    QByteArray bytes;
    if (!ReadExactly(stream, Format::HeaderSize, bytes))
        Fail(Format::ReadCountError);
    Signature = qFromLittleEndian<quint32>(bytes.constData());
    BlockType = qFromLittleEndian<quint16>(bytes.constData() + 4);
    Count = qFromLittleEndian<qint32>(bytes.constData() + 6);
    if (Signature != Format::Signature)
        Fail(Format::SignatureError);
    if (expectedType != 0 && expectedType != BlockType)
        Fail(Format::BlockTypeError);
    if (!ReadExactly(stream, Format::DescriptionLengthSize, bytes))
        Fail(Format::DescriptionError);
    const qint32 length = qFromLittleEndian<qint32>(bytes.constData());
    // Zero or a negative length ends the block here, with Description left empty.
    if (length <= 0)
        return;
    // A seekable stream tells at once whether the announced bytes are there.
    if (!stream.isSequential() && length > stream.size() - stream.pos())
        Fail(Format::DescriptionError);
    if (!ReadExactly(stream, length, bytes))
        Fail(Format::DescriptionError);
    Description = FromCp1251(bytes);
}

QByteArray ReadBlockBytes(QIODevice& stream, qint64 size)
{
    QByteArray bytes;
    // A negative size must be refused here: ReadExactly would find it already satisfied and answer
    // true with no bytes.
    if (size < 0 || (!stream.isSequential() && size > stream.size() - stream.pos()) || !ReadExactly(stream, size, bytes))
        Fail(Format::ReadCountError);
    return bytes;
}

void THeader::WriteHeader(QIODevice& stream, quint16 type, qint32 count)
{
    Signature = Format::Signature;
    if (type != 0)
        BlockType = type;
    // A header that was read with Count 5 and is written with count 0 still says 5; to write 0,
    // set Count itself to 0.
    if (count > 0)
        Count = count;
    const QByteArray description = ToCp1251(Description);
    QByteArray bytes(Format::HeaderSize + Format::DescriptionLengthSize, '\0');
    qToLittleEndian<quint32>(Signature, bytes.data());
    qToLittleEndian<quint16>(BlockType, bytes.data() + 4);
    qToLittleEndian<qint32>(Count, bytes.data() + 6);
    // The length counts the cp1251 bytes that follow, so it is taken after the conversion.
    qToLittleEndian<qint32>(qint32(description.size()), bytes.data() + 10);
    Write(stream, bytes + description);
}
