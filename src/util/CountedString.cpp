/*
 * Moves a text to and from a device as a length followed by its UTF-8 bytes. Both directions
 * report failure by exception and do not restore the device position, so a failed call may leave
 * it inside the string.
 */
#include "util/CountedString.h"

#include "util/Exceptions.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace {
// A sequential device cannot tell what is left, so its text is read in pieces of this size and
// memory grows only with bytes that really arrived.
constexpr qint64 kReadPiece = 64 * 1024;

[[noreturn]] void RaiseReadError(const QString& check) { throw EReadError(QStringLiteral("Counted string: %1").arg(check)); }
}  // namespace

void WriteCountedString(const QString& text, QIODevice& stream)
{
    const QByteArray bytes = text.toUtf8();
    // The length field is a signed 32-bit number, so this check must come before the cast below.
    if (bytes.size() > INT32_MAX)
        throw EWriteError(QStringLiteral("Counted string: a text of %1 bytes is too long").arg(bytes.size()));
    char header[4];
    qToLittleEndian<int32_t>(static_cast<int32_t>(bytes.size()), header);
    if (stream.write(header, 4) != 4 || (!bytes.isEmpty() && stream.write(bytes) != bytes.size()))
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(stream.errorString()));
}

QString ReadCountedString(QIODevice& stream)
{
    char header[4];
    if (stream.read(header, 4) != 4)
        RaiseReadError(QStringLiteral("the stream ends inside the length"));
    const int32_t length = qFromLittleEndian<int32_t>(header);
    if (length < 0)
        RaiseReadError(QStringLiteral("the length %1 is negative").arg(length));
    // Null and empty texts are written alike, so both come back as a null QString.
    if (length == 0)
        return QString();
    // A random-access device can refuse a false length before any text is read: 100 announced with
    // 40 bytes left raises here.
    if (!stream.isSequential() && stream.size() - stream.pos() < length)
        RaiseReadError(QStringLiteral("the length %1 runs past the end of the stream").arg(length));
    QByteArray bytes;
    while (bytes.size() < length) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes.
        const qint64 wanted = std::min<qint64>(kReadPiece, length - bytes.size());
        const QByteArray piece = stream.read(wanted);
        if (piece.size() != wanted)
            RaiseReadError(QStringLiteral("the length %1 runs past the end of the stream").arg(length));
        bytes += piece;
    }
    return QString::fromUtf8(bytes);
}
