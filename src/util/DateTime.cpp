#include "util/DateTime.h"
#include "util/Exceptions.h"

#include <cmath>
#include <cstring>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// Splits a value into whole days and milliseconds of the day. Negative values keep the time as a
// positive fraction: -1.25 is 1899-12-29 06:00. Rounding up to a whole day moves to the next day.
void Split(TDateTime value, qint64& days, qint64& ms)
{
    // Beyond the years 1..9999 no calendar date exists; clamp far outside so the cast is defined.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        value = std::isnan(value) ? 0.0 : (value < 0 ? -1e9 : 1e9);
    double whole = std::trunc(value);
    days = qint64(whole);
    ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms = 0;
        days += value < 0 ? -1 : 1;
    }
}
}  // namespace

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

TDateTime EncodeDate(const QDate& date) { return double(kEpoch.daysTo(date)); }

TDateTime EncodeTime(const QTime& time) { return double(time.msecsSinceStartOfDay()) / double(kMsPerDay); }

TDateTime EncodeDateTime(const QDateTime& value)
{
    double days = EncodeDate(value.date());
    double time = EncodeTime(value.time());
    return days >= 0 ? days + time : days - time;
}

QDate DecodeDate(TDateTime value)
{
    qint64 days, ms;
    Split(value, days, ms);
    return kEpoch.addDays(days);
}

QTime DecodeTime(TDateTime value)
{
    qint64 days, ms;
    Split(value, days, ms);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime DecodeDateTime(TDateTime value) { return QDateTime(DecodeDate(value), DecodeTime(value)); }

TDateTime Now() { return EncodeDateTime(QDateTime::currentDateTime()); }

QString DateToStr(TDateTime value) { return DecodeDate(value).toString(FormatSettings().ShortDateFormat); }

QString TimeToStr(TDateTime value) { return DecodeTime(value).toString(FormatSettings().LongTimeFormat); }

QString DateTimeToStr(TDateTime value)
{
    QTime time = DecodeTime(value);
    if (time.msecsSinceStartOfDay() == 0)
        return DateToStr(value);
    return DateToStr(value) + u' ' + TimeToStr(value);
}

TDateTime StrToDateTime(const QString& text)
{
    const TFormatSettings& fs = FormatSettings();
    QString t = text.trimmed();
    const QStringList dateFormats = {fs.ShortDateFormat, QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy"),
                                     QStringLiteral("yyyy-MM-dd")};
    const QStringList timeFormats = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss.zzz")};
    for (const QString& df : dateFormats) {
        QDate d = QDate::fromString(t, df);
        if (d.isValid())
            return EncodeDate(d);
        for (const QString& tf : timeFormats) {
            QDateTime dt = QDateTime::fromString(t, df + u' ' + tf);
            if (dt.isValid())
                return EncodeDateTime(dt);
        }
    }
    for (const QString& tf : timeFormats) {
        QTime tm = QTime::fromString(t, tf);
        if (tm.isValid())
            return EncodeTime(tm);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// The ISO forms are built and read by hand: going through QDateTime would consult the local time
// zone for every value (slow, and a time in a daylight-saving gap would shift).
namespace {
bool ReadDigits(const QString& text, qsizetype at, int width, int& value)
{
    if (at + width > text.size())
        return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// "HH:mm[:ss[.zzz]]" starting at `at` and running to the end of the text.
bool ReadTime(const QString& text, qsizetype at, QTime& time)
{
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!ReadDigits(text, at, 2, hour) || at + 2 >= text.size() || text[at + 2] != u':' || !ReadDigits(text, at + 3, 2, minute))
        return false;
    qsizetype end = at + 5;
    if (end < text.size()) {
        if (text[end] != u':' || !ReadDigits(text, end + 1, 2, second))
            return false;
        end += 3;
        if (end < text.size()) {
            if (text[end] != u'.' || !ReadDigits(text, end + 1, 3, ms) || end + 4 != text.size())
                return false;
            end += 4;
        }
    }
    if (end != text.size() || !QTime::isValid(hour, minute, second, ms))
        return false;
    time = QTime(hour, minute, second, ms);
    return true;
}
}  // namespace

int DateTimeToIso(TDateTime value, char (&out)[kIsoDateTimeBufferSize])
{
    qint64 days, ms;
    Split(value, days, ms);
    // One split and one calendar look-up: each of QDate's year(), month() and day() would
    // convert the day number again.
    const QDate date = kEpoch.addDays(days);
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    int length = 0;
    auto digits = [&](int number, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[length + i] = char('0' + number % 10);
            number /= 10;
        }
        length += width;
    };
    if (year < 0 || year > 9999) {
        const QByteArray text = date.toString(Qt::ISODate).toLatin1();
        length = int(qMin<qsizetype>(text.size(), kIsoDateTimeBufferSize - 13));
        std::memcpy(out, text.constData(), size_t(length));
    } else {
        digits(year, 4);
        out[length++] = '-';
        digits(month, 2);
        out[length++] = '-';
        digits(day, 2);
    }
    if (ms == 0)
        return length;
    const int msOfDay = int(ms);
    out[length++] = ' ';
    digits(msOfDay / 3600000, 2);
    out[length++] = ':';
    digits(msOfDay / 60000 % 60, 2);
    out[length++] = ':';
    digits(msOfDay / 1000 % 60, 2);
    if (msOfDay % 1000 != 0) {
        out[length++] = '.';
        digits(msOfDay % 1000, 3);
    }
    return length;
}

QString DateTimeToIso(TDateTime value)
{
    char text[kIsoDateTimeBufferSize];
    const int length = DateTimeToIso(value, text);
    return QString::fromLatin1(text, length);
}

bool IsoToDateTime(const QString& text, TDateTime& value)
{
    int year = 0, month = 0, day = 0;
    if (text.size() >= 10 && ReadDigits(text, 0, 4, year) && text[4] == u'-' && ReadDigits(text, 5, 2, month) && text[7] == u'-'
        && ReadDigits(text, 8, 2, day)) {
        if (!QDate::isValid(year, month, day))
            return false;
        const QDate date(year, month, day);
        if (text.size() == 10) {
            value = EncodeDate(date);
            return true;
        }
        QTime time;
        if ((text[10] != u' ' && text[10] != u'T') || !ReadTime(text, 11, time))
            return false;
        const double days = EncodeDate(date);
        value = days >= 0 ? days + EncodeTime(time) : days - EncodeTime(time);
        return true;
    }
    QTime time;
    if (!ReadTime(text, 0, time))
        return false;
    value = EncodeTime(time);
    return true;
}
