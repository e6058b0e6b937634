#include "util/DateTime.h"
#include "util/Exceptions.h"

#include <cmath>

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
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

TDateTime EncodeDate(const QDate& date)
{
    return double(kEpoch.daysTo(date));
}

TDateTime EncodeTime(const QTime& time)
{
    return double(time.msecsSinceStartOfDay()) / double(kMsPerDay);
}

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

QDateTime DecodeDateTime(TDateTime value)
{
    return QDateTime(DecodeDate(value), DecodeTime(value));
}

TDateTime Now()
{
    return EncodeDateTime(QDateTime::currentDateTime());
}

QString DateToStr(TDateTime value)
{
    return DecodeDate(value).toString(FormatSettings().ShortDateFormat);
}

QString TimeToStr(TDateTime value)
{
    return DecodeTime(value).toString(FormatSettings().LongTimeFormat);
}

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

QString DateTimeToIso(TDateTime value)
{
    QDateTime dt = DecodeDateTime(value);
    if (dt.time().msecsSinceStartOfDay() == 0)
        return dt.date().toString(Qt::ISODate);
    if (dt.time().msec() != 0)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool IsoToDateTime(const QString& text, TDateTime& value)
{
    static const char* const forms[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                                        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm"};
    if (text.size() == 10) {
        QDate d = QDate::fromString(text, Qt::ISODate);
        if (!d.isValid())
            return false;
        value = EncodeDate(d);
        return true;
    }
    for (const char* form : forms) {
        QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(form));
        if (dt.isValid()) {
            value = EncodeDateTime(dt);
            return true;
        }
    }
    for (const char* form : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        QTime tm = QTime::fromString(text, QString::fromLatin1(form));
        if (tm.isValid()) {
            value = EncodeTime(tm);
            return true;
        }
    }
    return false;
}
