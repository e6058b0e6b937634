#include "util/dbfs.h"

#include "util/Cp1251.h"
#include "util/DataFileCipher.h"
#include "util/DataFileFormat.h"
#include "util/FreshFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

using namespace DataFileFormat;

namespace {
const char* const kInvalidCompressedData = "Invalid compressed Data detected.";

// Source pieces read while compressing; the compressed image grows by this much at a time.
constexpr qint64 kDeflatePiece = 64 * 1024;
// zlib counts in 32-bit units; larger buffers are handed over in pieces of this size.
constexpr std::size_t kZlibChunk = 1u << 30;

[[noreturn]] void RaiseInvalidData()
{
    throw EDataFileError(QString::fromLatin1(kInvalidCompressedData));
}

QString DeviceName(const QIODevice& device)
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        if (!file->fileName().isEmpty())
            return file->fileName();
    return QStringLiteral("stream");
}

void WriteAll(QIODevice& destination, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = destination.write(data, size);
        if (written <= 0)
            throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2")
                                  .arg(DeviceName(destination), destination.errorString()));
        data += written;
        size -= written;
    }
}

QByteArray ReadRest(QIODevice& source)
{
    if (!source.isReadable())
        throw EReadError(QStringLiteral("Cannot read from \"%1\". %2").arg(DeviceName(source), source.errorString()));
    QByteArray bytes = source.readAll();
    if (!source.isSequential() && source.pos() < source.size())
        throw EReadError(QStringLiteral("Cannot read from \"%1\". %2").arg(DeviceName(source), source.errorString()));
    return bytes;
}

// Files and buffers end at the last byte written; other devices have no size to set.
void EndAtPosition(QIODevice& destination)
{
    if (auto* file = qobject_cast<QFileDevice*>(&destination)) {
        if (!file->flush() || (file->size() != file->pos() && !file->resize(file->pos())))
            throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2").arg(DeviceName(destination), file->errorString()));
    } else if (auto* buffer = qobject_cast<QBuffer*>(&destination)) {
        buffer->buffer().resize(buffer->pos());
    }
}

// Inflates exactly `length` bytes from the zlib stream, writing them in pieces of at most
// kInflatePiece bytes; anything after those bytes is ignored.
void InflateInto(const unsigned char* stream, std::size_t streamSize, int32_t length, QIODevice& destination)
{
    z_stream z{};
    if (inflateInit2(&z, kWindowBits) != Z_OK)
        throw EOutOfMemory(QStringLiteral("Out of memory while decompressing"));
    struct TInflateEnd {
        z_stream* z;
        ~TInflateEnd() { inflateEnd(z); }
    } inflateEndGuard{&z};

    unsigned char piece[kInflatePiece];
    std::size_t inputLeft = streamSize;
    z.next_in = const_cast<unsigned char*>(stream);
    int64_t outputLeft = length;
    while (outputLeft > 0) {
        if (z.avail_in == 0 && inputLeft > 0) {
            z.avail_in = static_cast<uInt>(std::min(inputLeft, kZlibChunk));
            inputLeft -= z.avail_in;
        }
        const uInt wanted = static_cast<uInt>(std::min<int64_t>(kInflatePiece, outputLeft));
        z.next_out = piece;
        z.avail_out = wanted;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const uInt produced = wanted - z.avail_out;
        if (produced > 0) {
            WriteAll(destination, reinterpret_cast<const char*>(piece), produced);
            outputLeft -= produced;
        }
        if (outputLeft == 0)
            break;
        // Damage, an early end of the stream, or input used up before the length was reached.
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z.avail_in == 0 && inputLeft == 0))
            RaiseInvalidData();
        if (produced == 0 && z.avail_in == 0 && inputLeft == 0)
            RaiseInvalidData();
    }
    // The content is complete. Deflate data can be damaged without the inflater noticing until
    // it checks the Adler-32 trailer, so let it reach the trailer: an error there means the
    // bytes just written are wrong. A stream that goes on beyond the length, or lacks its
    // trailer, still gave the content the header announced.
    unsigned char scratch[64];
    if (z.avail_in == 0 && inputLeft > 0) {
        z.avail_in = static_cast<uInt>(std::min(inputLeft, kZlibChunk));
        inputLeft -= z.avail_in;
    }
    z.next_out = scratch;
    z.avail_out = sizeof scratch;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        RaiseInvalidData();
}

// Compresses the source to its end onto the container; returns the number of source bytes.
int64_t DeflateInto(QIODevice& source, QByteArray& container)
{
    z_stream z{};
    if (deflateInit2(&z, kCompressionLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EOutOfMemory(QStringLiteral("Out of memory while compressing"));
    struct TDeflateEnd {
        z_stream* z;
        ~TDeflateEnd() { deflateEnd(z); }
    } deflateEndGuard{&z};

    QByteArray input(kDeflatePiece, Qt::Uninitialized);
    bool atEnd = false;
    while (!atEnd) {
        const qint64 got = source.read(input.data(), kDeflatePiece);
        if (got < 0)
            throw EReadError(QStringLiteral("Cannot read from \"%1\". %2").arg(DeviceName(source), source.errorString()));
        atEnd = got == 0;
        z.next_in = reinterpret_cast<unsigned char*>(input.data());
        z.avail_in = static_cast<uInt>(got);
        int rc;
        do {
            const qsizetype used = container.size();
            container.resize(used + kDeflatePiece);
            z.next_out = reinterpret_cast<unsigned char*>(container.data()) + used;
            z.avail_out = static_cast<uInt>(kDeflatePiece);
            rc = deflate(&z, atEnd ? Z_FINISH : Z_NO_FLUSH);
            container.resize(container.size() - z.avail_out);
            if (rc == Z_STREAM_ERROR)
                throw EDataFileError(QStringLiteral("Compression failed"));
        } while (z.avail_out == 0 || (atEnd && rc != Z_STREAM_END));
        if (z.total_in > static_cast<uLong>(INT32_MAX))
            throw EDataFileError(QStringLiteral("The content is too large for a data file: more than %1 bytes")
                                     .arg(INT32_MAX));
    }
    return static_cast<int64_t>(z.total_in);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (stat(QFile::encodeName(a).constData(), &sa) != 0 || stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

using TStreamCodec = void (*)(QIODevice&, QIODevice&, const QByteArray&);

void CodeFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase,
              TStreamCodec codec)
{
    if (!QFileInfo::exists(sourcePath))
        throw EFOpenError(QStringLiteral("File \"%1\" not found").arg(sourcePath));
    if (SameFile(sourcePath, destinationPath))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". It is the source file itself")
                                .arg(destinationPath));
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(sourcePath, source.errorString()));
    std::unique_ptr<QFile> destination = CreateFileAfresh(destinationPath);
    codec(source, *destination, passPhrase);
    destination->close();
    if (destination->error() != QFileDevice::NoError)
        throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2").arg(destinationPath, destination->errorString()));
}
}

QByteArray PassPhraseBytes(const QString& passPhrase)
{
    return ToCp1251Strict(passPhrase);
}

void DecodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase)
{
    QByteArray image = ReadRest(source);
    TDataFileCipher cipher(passPhrase);
    cipher.DecryptAll(image);

    const auto* bytes = reinterpret_cast<const unsigned char*>(image.constData());
    const bool hasSignature = image.size() >= 2 && std::memcmp(bytes, kSignature, 2) == 0;
    if (hasSignature && image.size() < kHeaderSize)
        RaiseInvalidData();
    const int32_t length = hasSignature ? qFromLittleEndian<int32_t>(bytes + kLengthOffset) : 0;
    if (!hasSignature || length <= 0)
        WriteAll(destination, image.constData(), image.size());
    else
        InflateInto(bytes + kStreamOffset, static_cast<std::size_t>(image.size() - kStreamOffset), length, destination);
    EndAtPosition(destination);
}

void EncodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase)
{
    if (!source.isReadable())
        throw EReadError(QStringLiteral("Cannot read from \"%1\". %2").arg(DeviceName(source), source.errorString()));
    QByteArray container(kHeaderSize, '\0');
    std::memcpy(container.data(), kSignature, 2);
    const int64_t length = DeflateInto(source, container);
    if (length > 0) {
        qToLittleEndian<int32_t>(static_cast<int32_t>(length), container.data() + kLengthOffset);
        TDataFileCipher cipher(passPhrase);
        cipher.EncryptAll(container);
        WriteAll(destination, container.constData(), container.size());
    }
    // An empty source gives an empty data file: a container with the length 0 would decode to
    // itself (content stored without compression), not to the empty content.
    EndAtPosition(destination);
}

void DecodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase)
{
    CodeFile(sourcePath, destinationPath, passPhrase, &DecodeDataStream);
}

void EncodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase)
{
    CodeFile(sourcePath, destinationPath, passPhrase, &EncodeDataStream);
}
