#include "util/AmountInWords.h"

#include "util/Exceptions.h"

#include <cmath>

namespace {
// Every digit word ends with one blank; "" stands for a digit that adds nothing.
const char16_t* const kHundreds[10] = {u"",         u"сто ",      u"двести ",  u"тpиста ",    u"четыpеста ",
                                       u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ", u"девятьсот "};
const char16_t* const kTeens[10] = {u"десять ",     u"одиннадцать ", u"двенадцать ", u"тpинадцать ",   u"четыpнадцать ",
                                    u"пятнадцать ", u"шестнадцать ", u"семнадцать ", u"восемнадцать ", u"девятнадцать "};
const char16_t* const kTens[10] = {
    u"",          u"", u"двадцать ", u"тpидцать ", u"соpок ", u"пятьдесят ", u"шестьдесят ", u"семьдесят ", u"восемьдесят ",
    u"девяносто "};
// Units 3 to 9; 1 and 2 depend on the gender of the group.
const char16_t* const kUnits[10] = {u"", u"", u"", u"тpи ", u"четыpе ", u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};

enum class TGender { Masculine, Feminine };

struct TGroup {
    const char16_t* word;
    const char16_t* endingOne;   // last digit 1, not 11
    const char16_t* endingFew;   // last digit 2 to 4, not 12 to 14
    const char16_t* endingMany;  // 0, 5 to 9, 11 to 19
    TGender gender;
};

const TGroup kBillions{u"миллиаpд", u" ", u"а ", u"ов ", TGender::Masculine};
const TGroup kMillions{u"миллион", u" ", u"а ", u"ов ", TGender::Masculine};
const TGroup kThousands{u"тысяч", u"а ", u"и ", u" ", TGender::Feminine};

QString Text(const char16_t* words) { return QString::fromUtf16(words); }

int Digit(const QString& digits, int index) { return digits.at(index).unicode() - u'0'; }

enum class TForm { One, Few, Many };

// The grammatical form for the last two digits of a number.
TForm FormOf(int tens, int units)
{
    if (tens == 1)
        return TForm::Many;
    if (units == 1)
        return TForm::One;
    if (units >= 2 && units <= 4)
        return TForm::Few;
    return TForm::Many;
}

QString GroupWords(int hundreds, int tens, int units, TGender gender)
{
    QString words = Text(kHundreds[hundreds]);
    if (tens == 1) {
        words += Text(kTeens[units]);
        return words;
    }
    words += Text(kTens[tens]);
    if (units == 1)
        words += gender == TGender::Feminine ? QStringLiteral("одна ") : QStringLiteral("один ");
    else if (units == 2)
        words += gender == TGender::Feminine ? QStringLiteral("две ") : QStringLiteral("два ");
    else
        words += Text(kUnits[units]);
    return words;
}

// The twelve integer digits and the two decimals of the amount, rounded as fixed-point text with
// two decimals after rounding to 14 significant digits.
bool FormatAmount(double amount, QString& integerDigits, QString& decimals)
{
    if (!std::isfinite(amount) || amount < 0 || amount >= 1e12)
        return false;
    if (amount == 0)
        amount = 0;  // -0 formats with a sign
    // QString::number formats without regard to the process locale, so the point is always ".".
    const double rounded = QString::number(amount, 'e', 13).toDouble();
    const QString text = QString::number(rounded, 'f', 2);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || point > 12)
        return false;
    integerDigits = text.left(point).rightJustified(12, QLatin1Char('0'));
    decimals = text.mid(point + 1, 2);
    return decimals.size() == 2;
}
}  // namespace

QString AmountInWords(double amount, const QString& unitOne, const QString& unitFew, const QString& unitMany,
                      const QString& subunitMany, const QString& subunitFew, const QString& subunitOne)
{
    QString digits;
    QString decimals;
    if (!FormatAmount(amount, digits, decimals))
        throw EConvertError(QStringLiteral("Сумму %1 нельзя записать прописью: допустимы суммы от 0 до 999 999 999 999,99")
                                .arg(QString::number(amount, 'g', 17).replace(u'.', u',')));

    QString result;
    const TGroup* groups[3] = {&kBillions, &kMillions, &kThousands};
    for (int g = 0; g < 3; ++g) {
        const int hundreds = Digit(digits, g * 3), tens = Digit(digits, g * 3 + 1), units = Digit(digits, g * 3 + 2);
        if (hundreds == 0 && tens == 0 && units == 0)
            continue;
        const TGroup& group = *groups[g];
        result += GroupWords(hundreds, tens, units, group.gender) + Text(group.word);
        switch (FormOf(tens, units)) {
        case TForm::One: result += Text(group.endingOne); break;
        case TForm::Few: result += Text(group.endingFew); break;
        case TForm::Many: result += Text(group.endingMany); break;
        }
    }
    const int tens = Digit(digits, 10), units = Digit(digits, 11);
    result += GroupWords(Digit(digits, 9), tens, units, TGender::Masculine);
    if (result.isEmpty())
        result = QStringLiteral("ноль ");
    result[0] = result.at(0).toUpper();

    // The words end with a blank; an empty currency form adds neither itself nor a blank.
    const QString* unit = nullptr;
    switch (FormOf(tens, units)) {
    case TForm::One: unit = &unitOne; break;
    case TForm::Few: unit = &unitFew; break;
    case TForm::Many: unit = &unitMany; break;
    }
    if (!unit->isEmpty())
        result += *unit + QLatin1Char(' ');
    result += decimals;
    const QString* subunit = nullptr;
    switch (FormOf(Digit(decimals, 0), Digit(decimals, 1))) {
    case TForm::One: subunit = &subunitOne; break;
    case TForm::Few: subunit = &subunitFew; break;
    case TForm::Many: subunit = &subunitMany; break;
    }
    if (!subunit->isEmpty())
        result += QLatin1Char(' ') + *subunit;
    return result;
}

QString RoubleAmountInWords(double amount)
{
    return AmountInWords(amount, QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей"),
                         QStringLiteral("копеек"), QStringLiteral("копейки"), QStringLiteral("копейка"));
}

QString DollarAmountInWords(double amount)
{
    return AmountInWords(amount, QStringLiteral("доллар"), QStringLiteral("доллара"), QStringLiteral("долларов"),
                         QStringLiteral("центов"), QStringLiteral("цента"), QStringLiteral("цент"));
}

QString EuroAmountInWords(double amount)
{
    const QString euro = QStringLiteral("евро");
    // The euro has no subunit word, and its texts have always kept the blank before the place
    // where that word would stand.
    return AmountInWords(amount, euro, euro, euro, QString(), QString(), QString()) + QLatin1Char(' ');
}
