/*
 * Turns a number of years into words, taking a year as 12 months and a month as 30 days, or into a
 * plain number for editing.
 */
#include "bizobjects/DurationText.h"

#include "db/Field.h"
#include "util/DateTime.h"

#include <cmath>

namespace {

QString YearsWord(long long years)
{
    // The last two digits decide first: 11 gives "лет" while 21 gives "год", and 112 gives "лет"
    // while 102 gives "года".
    const long long lastTwo = years % 100;
    const long long last = years % 10;
    if (lastTwo >= 11 && lastTwo <= 20)
        return QStringLiteral("лет");
    if (last == 1)
        return QStringLiteral("год");
    if (last >= 2 && last <= 4)
        return QStringLiteral("года");
    return QStringLiteral("лет");
}

}  // namespace

QString DurationText(const TVariant& value, bool displayText)
{
    if (!displayText) {
        // The decimal separator of every other number the user edits, so the text reads back.
        QString text = QString::asprintf("%.3f", value.IsEmptyOrNull() ? 0.0 : value.AsFloat());
        return text.replace(u'.', FormatSettings().DecimalSeparator);
    }
    if (value.IsEmptyOrNull())
        return {};
    const double v = value.AsFloat();
    const double wholeYears = std::trunc(v);
    // Each remainder is scaled to the next unit and cut, not rounded: 1.125 leaves 0.125 * 12 =
    // 1.5 months, and the half month is 15 days, so "1 год 1 мес. 15 дн.".
    const double m = (v - wholeYears) * 12.0;
    const double wholeMonths = std::trunc(m);
    const double d = (m - wholeMonths) * 30.0;
    const double wholeDays = std::trunc(d);
    const long long years = (long long)wholeYears;
    return QStringLiteral("%1 %2 %3 мес. %4 дн.")
        .arg(years)
        .arg(YearsWord(years))
        .arg((long long)wholeMonths)
        .arg((long long)wholeDays);
}

void LengthFieldGetText(TField& sender, QString& text, bool displayText) { text = DurationText(sender.Value(), displayText); }
