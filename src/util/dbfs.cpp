#include "util/dbfs.h"

#include "util/Cp1251.h"
#include "util/DataFileCipher.h"
#include "util/DataFileFormat.h"
#include "util/FileErrors.h"
#include "util/FreshFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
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

[[noreturn]] void RaiseInvalidData() { throw EDataFileError(QString::fromLatin1(kInvalidCompressedData)); }

[[noreturn]] void RaiseWrongPassPhrase() { throw EDataFilePassPhraseError(DataFileMessages::PassPhraseDoesNotOpen()); }

QString DeviceName(const QIODevice& device)
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        if (!file->fileName().isEmpty())
            return file->fileName();
    if (!device.objectName().isEmpty())
        return device.objectName();
    return QStringLiteral("stream");
}

void WriteAll(QIODevice& destination, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = destination.write(data, size);
        if (written <= 0)
            RaiseWriteError(DeviceName(destination), destination.errorString());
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
            RaiseWriteError(DeviceName(destination), file->errorString());
    } else if (auto* buffer = qobject_cast<QBuffer*>(&destination)) {
        buffer->buffer().resize(buffer->pos());
    }
}

// The decrypted image of a data file. A large image is decrypted on a thread of its own, a slice
// at a time, while the caller inflates the part already plain; the cipher's feedback runs
// through the whole image, so the slices go in order. A small one is decrypted at once.
class TPlainImage {
public:
    TPlainImage(QByteArray& image, const QByteArray& passPhrase)
        : FImage(image),
          FBytes(reinterpret_cast<unsigned char*>(image.data())),
          FSize(static_cast<std::size_t>(image.size())),
          FCipher(passPhrase)
    {
        if (FSize < kBackgroundDecryptionFrom) {
            FCipher.DecryptAll(FImage);
            FPlain.store(FSize);
            return;
        }
        FWorker = std::thread([this] { Run(); });
    }

    ~TPlainImage()
    {
        FStop.store(true);
        if (FWorker.joinable())
            FWorker.join();
    }

    const unsigned char* Bytes() const { return FBytes; }
    std::size_t Size() const { return FSize; }

    // Waits until at least `needed` bytes from the start (or the whole image) are plain; returns
    // how many are.
    std::size_t ReadyUpTo(std::size_t needed)
    {
        needed = std::min(needed, FSize);
        std::size_t plain = FPlain.load(std::memory_order_acquire);
        while (plain < needed) {
            FPlain.wait(plain, std::memory_order_acquire);
            plain = FPlain.load(std::memory_order_acquire);
        }
        if (plain == kFailed)
            std::rethrow_exception(FError);
        return plain;
    }

private:
    // Slices handed over at a time; a multiple of the cipher's piece.
    static constexpr std::size_t kSlice = 16 * static_cast<std::size_t>(kCipherPiece);
    static constexpr std::size_t kBackgroundDecryptionFrom = 4 * kSlice;
    static constexpr std::size_t kFailed = SIZE_MAX;

    void Run()
    {
        unsigned char* bytes = FBytes;
        try {
            for (std::size_t offset = 0; offset < FSize && !FStop.load(std::memory_order_relaxed);) {
                const std::size_t end = std::min(offset + kSlice, FSize);
                for (; offset < end; offset += kCipherPiece)
                    FCipher.Decrypt(bytes + offset, std::min<std::size_t>(kCipherPiece, end - offset));
                FPlain.store(end, std::memory_order_release);
                FPlain.notify_all();
            }
        } catch (...) {
            FError = std::current_exception();
            FPlain.store(kFailed, std::memory_order_release);
            FPlain.notify_all();
        }
    }

    QByteArray& FImage;
    unsigned char* const FBytes;
    const std::size_t FSize;
    TDataFileCipher FCipher;
    std::atomic<std::size_t> FPlain{0};
    std::atomic<bool> FStop{false};
    std::exception_ptr FError;
    std::thread FWorker;
};

// Inflates exactly `length` bytes from the zlib stream that begins `offset` bytes into the image,
// writing them in pieces of at most kInflatePiece bytes; anything after those bytes is ignored.
void InflateInto(TPlainImage& image, std::size_t offset, int32_t length, QIODevice& destination)
{
    z_stream z{};
    if (inflateInit2(&z, kWindowBits) != Z_OK)
        throw EOutOfMemory(QStringLiteral("Out of memory while decompressing"));
    struct TInflateEnd {
        z_stream* z;
        ~TInflateEnd() { inflateEnd(z); }
    } inflateEndGuard{&z};

    // Hands zlib the next part of the stream that is plain; false when the stream is used up.
    std::size_t fed = offset;
    const std::size_t end = image.Size();
    auto feed = [&] {
        if (fed >= end)
            return false;
        const std::size_t ready = image.ReadyUpTo(fed + 1);
        z.next_in = const_cast<unsigned char*>(image.Bytes() + fed);
        z.avail_in = static_cast<uInt>(std::min(ready - fed, kZlibChunk));
        fed += z.avail_in;
        return true;
    };

    unsigned char piece[kInflatePiece];
    int64_t outputLeft = length;
    bool streamEnded = false;
    while (outputLeft > 0) {
        if (z.avail_in == 0)
            feed();
        const uInt wanted = static_cast<uInt>(std::min<int64_t>(kInflatePiece, outputLeft));
        z.next_out = piece;
        z.avail_out = wanted;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const uInt produced = wanted - z.avail_out;
        if (produced > 0) {
            WriteAll(destination, reinterpret_cast<const char*>(piece), produced);
            outputLeft -= produced;
        }
        if (outputLeft == 0) {
            streamEnded = rc == Z_STREAM_END;
            break;
        }
        // Damage, an early end of the stream, or input used up before the length was reached.
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z.avail_in == 0 && fed >= end))
            RaiseInvalidData();
        if (produced == 0 && z.avail_in == 0 && fed >= end)
            RaiseInvalidData();
    }
    // The content is complete; the stream must end here with a correct Adler-32 trailer. Damage
    // in the deflate data can go unnoticed until the trailer is checked, and a stream that goes
    // on beyond the announced length means the length field is wrong: both are damaged files.
    unsigned char scratch[64];
    while (!streamEnded) {
        if (z.avail_in == 0)
            feed();
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out != sizeof scratch)
            RaiseInvalidData();
        streamEnded = rc == Z_STREAM_END;
        if (!streamEnded && ((rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z.avail_in == 0 && fed >= end)))
            RaiseInvalidData();
    }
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
            throw EDataFileError(QStringLiteral("The content is too large for a data file: more than %1 bytes").arg(INT32_MAX));
    }
    return static_cast<int64_t>(z.total_in);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    if (stat(QFile::encodeName(a).constData(), &sa) != 0 || stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

using TStreamCodec = void (*)(QIODevice&, QIODevice&, const QByteArray&);

void CodeFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase, TStreamCodec codec,
              TFileSync sync)
{
    if (!QFileInfo::exists(sourcePath))
        throw EFOpenError(DataFileMessages::FileNotFound().arg(sourcePath));
    if (SameFile(sourcePath, destinationPath))
        RaiseCreateError(destinationPath, QStringLiteral("It is the source file itself"));
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        RaiseOpenError(sourcePath, source.errorString());
    TFreshFile destination(destinationPath, sync);
    try {
        codec(source, destination.Device(), passPhrase);
    } catch (const EDataFilePassPhraseError&) {
        throw EDataFilePassPhraseError(DataFileMessages::PassPhraseDoesNotOpenFile().arg(sourcePath));
    }
    destination.Commit();
}
}  // namespace

QByteArray PassPhraseBytes(const QString& passPhrase) { return ToCp1251Strict(passPhrase); }

void DecodeDataStream(QIODevice& source, QIODevice& destination, const QByteArray& passPhrase)
{
    QByteArray image = ReadRest(source);
    if (image.isEmpty()) {
        // An empty data file holds the empty content.
        EndAtPosition(destination);
        return;
    }
    {
        TPlainImage plain(image, passPhrase);
        const unsigned char* bytes = plain.Bytes();
        const std::size_t headerReady = plain.ReadyUpTo(kHeaderSize);
        const bool hasSignature = headerReady >= 2 && std::memcmp(bytes, kSignature, 2) == 0;
        if (hasSignature && headerReady < static_cast<std::size_t>(kHeaderSize))
            RaiseInvalidData();
        const int32_t length = hasSignature ? qFromLittleEndian<int32_t>(bytes + kLengthOffset) : 0;
        if (!hasSignature || length <= 0) {
            // Content stored without compression is a database file. Anything else is what a
            // wrong pass phrase decrypts to (or a file that is no data file at all), and it must
            // not become a working copy.
            const std::size_t ready = plain.ReadyUpTo(kPlainDatabaseHeaderSize);
            const bool isDatabase = ready >= static_cast<std::size_t>(kPlainDatabaseHeaderSize)
                                    && std::memcmp(bytes, kPlainDatabaseHeader, kPlainDatabaseHeaderSize) == 0;
            if (!isDatabase)
                hasSignature ? RaiseInvalidData() : RaiseWrongPassPhrase();
            plain.ReadyUpTo(plain.Size());
            WriteAll(destination, image.constData(), image.size());
        } else {
            InflateInto(plain, kStreamOffset, length, destination);
        }
    }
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

void DecodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase, TFileSync sync)
{
    CodeFile(sourcePath, destinationPath, passPhrase, &DecodeDataStream, sync);
}

void EncodeDataFile(const QString& sourcePath, const QString& destinationPath, const QByteArray& passPhrase, TFileSync sync)
{
    CodeFile(sourcePath, destinationPath, passPhrase, &EncodeDataStream, sync);
}
