/*
 * Turns a filter's two texts and its opaque criteria into one blob and back. Saving encodes both
 * texts first, then appends the magic, the counted texts and the criteria; loading walks the same
 * sequence with a reader that keeps a position. Nothing but that sequence locates a part, so both
 * directions must change together. Loading assigns the members only after its checks have passed.
 */
#include "bizobjects/QueryFilter.h"

#include "bizobjects/QueryFilterFormat.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <limits>

namespace {

const QString FormatErrorText = QStringLiteral("Неверный формат данных фильтра");

QByteArray EncodeText(const QString& text, const char* part)
{
    QStringEncoder encoder(QueryFilterFormat::TextEncoding);
    if (!encoder.isValid())
        throw EConvertError(QStringLiteral("Кодировка %1 недоступна").arg(QLatin1StringView(QueryFilterFormat::TextEncoding)));
    QByteArray bytes = encoder.encode(text);
    // The flag is read after encoding, because an unmappable character does not stop the encoder.
    // The part name is UTF-8 and tells the user which text was refused.
    if (encoder.hasError())
        throw EConvertError(QStringLiteral("%1 фильтра содержит символы, которых нет в кодировке %2: \"%3\"")
                                .arg(QString::fromUtf8(part), QLatin1StringView(QueryFilterFormat::TextEncoding), text));
    return bytes;
}

QString DecodeText(QByteArrayView bytes)
{
    QStringDecoder decoder(QueryFilterFormat::TextEncoding);
    if (!decoder.isValid())
        throw EConvertError(QStringLiteral("Кодировка %1 недоступна").arg(QLatin1StringView(QueryFilterFormat::TextEncoding)));
    return decoder.decode(bytes);
}

void AppendInt32(QByteArray& out, qint32 value)
{
    char buffer[4];
    // Fixes the byte order whatever the machine's own: 3 is written as 03 00 00 00.
    qToLittleEndian(value, buffer);
    out.append(buffer, 4);
}

// Reads the blob front to back; every length is checked against what is left before use.
class TFilterReader {
public:
    explicit TFilterReader(const QByteArray& bytes) : FBytes(bytes) {}

    qint32 ReadInt32(const char* what)
    {
        // The position moves only after this check, so a failed read leaves it in place.
        if (Remaining() < 4)
            throw EQueryFilterFormatError(QStringLiteral("%1: нужно 4 байта по смещению %2, осталось %3")
                                              .arg(QString::fromUtf8(what))
                                              .arg(FPosition)
                                              .arg(Remaining()));
        const qint32 value = qFromLittleEndian<qint32>(FBytes.constData() + FPosition);
        FPosition += 4;
        return value;
    }

    QByteArrayView ReadCounted(const char* what)
    {
        const qint32 length = ReadInt32(what);
        if (length < 0)
            throw EQueryFilterFormatError(QStringLiteral("%1 %2 отрицательна").arg(QString::fromUtf8(what)).arg(length));
        // Comparing with the remainder, instead of adding the length to the position, cannot
        // overflow. With 10 bytes left, a length of 10 passes and 11 raises.
        if (length > Remaining())
            throw EQueryFilterFormatError(QStringLiteral("%1 %2 больше остатка данных (%3 байт по смещению %4)")
                                              .arg(QString::fromUtf8(what))
                                              .arg(length)
                                              .arg(Remaining())
                                              .arg(FPosition));
        const QByteArrayView view(FBytes.constData() + FPosition, length);
        FPosition += length;
        return view;
    }

    QByteArray Rest() const { return FBytes.mid(FPosition); }

private:
    qsizetype Remaining() const { return FBytes.size() - FPosition; }

    // Held by reference, so the array passed in has to outlive the reader and the views it
    // returns.
    const QByteArray& FBytes;
    qsizetype FPosition = 0;
};

}  // namespace

EQueryFilterFormatError::EQueryFilterFormatError(QString check) : EReadError(FormatErrorText), FCheck(std::move(check)) {}

void TQueryFilter::Clear()
{
    FConditionText.clear();
    FDisplayText.clear();
    FCriteria.clear();
}

QByteArray TQueryFilter::SaveToBytes() const
{
    // Both texts are encoded before the blob is assembled, so the lengths below count stored
    // bytes, not characters.
    const QByteArray condition = EncodeText(FConditionText, "Условие");
    const QByteArray display = EncodeText(FDisplayText, "Описание");
    // Lengths are signed 32-bit in the stored form.
    const qint64 limit = std::numeric_limits<qint32>::max();
    if (condition.size() > limit || display.size() > limit)
        throw EConvertError(QStringLiteral("Текст фильтра слишком длинный"));

    QByteArray out;
    // A 3-byte condition, a 5-byte display text and no criteria give 12 + 3 + 5 = 20 bytes,
    // exactly what the appends below produce.
    out.reserve(QueryFilterFormat::MinimumSize + condition.size() + display.size() + FCriteria.size());
    AppendInt32(out, QueryFilterFormat::Magic);
    AppendInt32(out, qint32(condition.size()));
    out.append(condition);
    AppendInt32(out, qint32(display.size()));
    out.append(display);
    out.append(FCriteria);
    return out;
}

void TQueryFilter::SaveToStream(QIODevice& stream) const
{
    // Encoding finishes before the write, so a text that cannot be encoded leaves the device
    // untouched. A short write counts as a failure too.
    const QByteArray bytes = SaveToBytes();
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Ошибка записи фильтра: %1").arg(stream.errorString()));
}

void TQueryFilter::LoadFromBytes(const QByteArray& bytes)
{
    TFilterReader reader(bytes);
    const qint32 magic = reader.ReadInt32("сигнатура");
    if (magic != QueryFilterFormat::Magic)
        throw EQueryFilterFormatError(QStringLiteral("сигнатура %1 вместо %2").arg(magic).arg(QueryFilterFormat::Magic));
    // Decoded into locals, because the second length may still prove bad and the members must then
    // keep their old values. The order of the calls matters, as each one moves the reader.
    const QString condition = DecodeText(reader.ReadCounted("длина условия"));
    const QString display = DecodeText(reader.ReadCounted("длина описания"));
    FConditionText = condition;
    FDisplayText = display;
    FCriteria = reader.Rest();
}

void TQueryFilter::LoadFromStream(QIODevice& stream)
{
    // The stream holds a blob already in memory or a file of known size; what is read is what
    // is there, never a length taken from the data.
    LoadFromBytes(stream.readAll());
}
