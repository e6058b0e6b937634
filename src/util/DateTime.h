#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction being the time of day.
// Conversions to and from Qt's types and the text forms of the format settings.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

using TDateTime = double;

// The text conventions of the program: its user interface is Russian, so are its formats.
// One process-wide instance; tests and scripts may change it.
struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0xA0);
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString LongTimeFormat = QStringLiteral("H:mm:ss");
};
TFormatSettings& FormatSettings();

TDateTime EncodeDateTime(const QDateTime& value);
TDateTime EncodeDate(const QDate& date);
TDateTime EncodeTime(const QTime& time);
QDateTime DecodeDateTime(TDateTime value);
QDate DecodeDate(TDateTime value);
QTime DecodeTime(TDateTime value);
TDateTime Now();

// Qt's format letters built from the Delphi-style format of the settings ("dd.MM.yyyy").
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
// Date and time; the time is left out when it is midnight, as the original's text forms do.
QString DateTimeToStr(TDateTime value);
// Parses the settings' forms (date, date and time, time); raises EConvertError on bad text.
TDateTime StrToDateTime(const QString& text);

// ISO 8601 text as SQLite keeps dates: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss[.zzz]", "HH:mm:ss".
QString DateTimeToIso(TDateTime value);
// The same text as Latin-1 bytes (ASCII for the years 0 to 9999) written to out; returns its
// length. For binding a value to a statement without building a string.
constexpr int kIsoDateTimeBufferSize = 48;
int DateTimeToIso(TDateTime value, char (&out)[kIsoDateTimeBufferSize]);
bool IsoToDateTime(const QString& text, TDateTime& value);
