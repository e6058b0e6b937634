/*
 * Converts between QString and windows-1251 through Qt's converters. Both encoders first try the
 * whole text in one pass and go through it character by character only when that pass reports a
 * loss, either to substitute or to name the character.
 */
#include "util/Cp1251.h"

#include "util/Exceptions.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char* const kCodePage = "windows-1251";

// Whether Qt knows this code page depends on its build and platform, so each new encoder is
// checked before use.
QStringEncoder MakeEncoder()
{
    QStringEncoder encoder(kCodePage);
    if (!encoder.isValid())
        throw EConvertError(QStringLiteral("The code page windows-1251 is not available"));
    return encoder;
}
}  // namespace

QByteArray ToCp1251(const QString& text)
{
    QStringEncoder encoder = MakeEncoder();
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // The converter substitutes a control byte; a visible "?" is what a reader expects.
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character and gives one "?": "A", U+1F600, "Б" becomes
        // 41 3F C1.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // The error flag stays set once raised, so a shared encoder would turn everything after
        // the first loss into "?".
        QStringEncoder single = MakeEncoder();
        const QByteArray code = single.encode(text.mid(i, length));
        bytes += single.hasError() ? QByteArray("?") : code;
        i += length - 1;
    }
    return bytes;
}

QByteArray ToCp1251Strict(const QString& text)
{
    // Encode character by character only when the fast pass reports a loss, to name it.
    QStringEncoder encoder = MakeEncoder();
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // encode() converts only when its result becomes a QByteArray; without that, hasError()
        // would have nothing to report.
        QStringEncoder single = MakeEncoder();
        (void)QByteArray(single.encode(text.mid(i, length)));
        // Positions count UTF-16 units from 1: "ab" followed by U+4E2D reports position 3.
        if (single.hasError())
            throw EConvertError(QStringLiteral("The character U+%1 at position %2 has no code in windows-1251")
                                    .arg(text.mid(i, length).toUcs4().value(0), 4, 16, QLatin1Char('0'))
                                    .arg(i + 1));
        i += length - 1;
    }
    return bytes;
}

QString FromCp1251(const QByteArray& bytes)
{
    QStringDecoder decoder(kCodePage);
    if (!decoder.isValid())
        throw EConvertError(QStringLiteral("The code page windows-1251 is not available"));
    return decoder.decode(bytes);
}
