/*
 * Pins down how an amount of money is spelled out in Russian words. One table covers number words,
 * gender and plural forms, and another covers empty or foreign currency names. The Rub helper
 * supplies the rouble and kopeck forms for the tests that need no other currency. A separate test
 * guards the letters used in the output, since texts that look alike can differ in their code
 * points. The last one fixes the accepted range and the wording of the refusal.
 */
#include "util/AmountInWords.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// The two sets of forms run in opposite orders: the rouble forms go from one to many, the kopeck
// forms from many to one. Swapping them would give "01 копеек".
QString Rub(double amount)
{
    return AmountInWords(amount, QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей"),
                         QStringLiteral("копеек"), QStringLiteral("копейки"), QStringLiteral("копейка"));
}
}  // namespace

TEST(AmountInWords, RoublesTable)
{
    // The Latin p of тpи, четыpе, тpидцать, миллиаpд and the others is written as "p" below.
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "Ноль рублей 00 копеек"},
        {1, "Один рубль 00 копеек"},
        {2, "Два рубля 00 копеек"},
        {11, "Одиннадцать рублей 00 копеек"},
        {21, "Двадцать один рубль 00 копеек"},
        {1000, "Одна тысяча рублей 00 копеек"},
        {2000, "Две тысячи рублей 00 копеек"},
        {11000, "Одиннадцать тысяч рублей 00 копеек"},
        {1000000, "Один миллион рублей 00 копеек"},
        {3000000, "Тpи миллиона рублей 00 копеек"},
        {1000000000, "Один миллиаpд рублей 00 копеек"},
        {1234.05, "Одна тысяча двести тpидцать четыpе рубля 05 копеек"},
        {0.01, "Ноль рублей 01 копейка"},
        {0.12, "Ноль рублей 12 копеек"},
        {0.22, "Ноль рублей 22 копейки"},
        {14, "Четыpнадцать рублей 00 копеек"},
        {13.5, "Тpинадцать рублей 50 копеек"},
        {40, "Соpок рублей 00 копеек"},
        {300, "Тpиста рублей 00 копеек"},
        {412, "Четыpеста двенадцать рублей 00 копеек"},
        {5000000, "Пять миллионов рублей 00 копеек"},
        {22000000, "Двадцать два миллиона рублей 00 копеек"},
        {2000000000, "Два миллиаpда рублей 00 копеек"},
        {5000000000, "Пять миллиаpдов рублей 00 копеек"},
        {21001, "Двадцать одна тысяча один рубль 00 копеек"},
        {999999999999.0, "Девятьсот девяносто девять миллиаpдов девятьсот девяносто девять миллионов "
                         "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 00 копеек"},
        {100.999, "Сто один рубль 00 копеек"},
        {111.111, "Сто одиннадцать рублей 11 копеек"},
    };
    // The rows around 11 and 21 separate the plural rules: 11 takes "рублей", 21 takes "рубль".
    // Rounding to kopecks comes before the split into roubles: 100.999 becomes 101.00 and so "Сто
    // один рубль 00 копеек".
    for (const auto& c : cases)
        EXPECT_EQ(Rub(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(AmountInWords, NineWordsCarryTheLatinP)
{
    // In the source above "p" is U+0070; the Cyrillic р (U+0440) stays in the other words.
    const QString three = Rub(3);
    EXPECT_EQ(three.at(1), QChar(0x0070));
    EXPECT_TRUE(three.contains(QChar(0x0440)));  // рублей
    for (double amount : {300.0, 400.0, 13.0, 14.0, 30.0, 40.0, 3.0, 4.0, 1e9}) {
        const QString words = Rub(amount);
        // Cuts off the currency, because "рублей" has a Cyrillic р of its own and would fail the
        // second check.
        const QString whole = words.left(words.indexOf(QStringLiteral(" руб")));
        EXPECT_TRUE(whole.contains(QChar(0x0070))) << amount;
        EXPECT_FALSE(whole.contains(QChar(0x0440))) << amount;
    }
}

TEST(AmountInWords, EmptyCurrencyFormsLeaveNoBlankOfTheirOwn)
{
    const QString euro = QStringLiteral("евро");
    // An empty form takes its separating blank with it: 1 without any forms gives "Один 00", with
    // no double or trailing blank.
    const struct {
        QString Text;
        QString Expected;
    } cases[] = {
        {AmountInWords(1, {}, {}, {}, {}, {}, {}), QStringLiteral("Один 00")},
        {AmountInWords(1.01, {}, {}, {}, {}, {}, {}), QStringLiteral("Один 01")},
        {AmountInWords(2, QStringLiteral("штука"), QStringLiteral("штуки"), QStringLiteral("штук"), {}, {}, {}),
         QStringLiteral("Два штуки 00")},
        {AmountInWords(3.05, {}, {}, {}, QStringLiteral("сотых"), QStringLiteral("сотые"), QStringLiteral("сотая")),
         QStringLiteral("Тpи 05 сотых")},
        {AmountInWords(5, euro, euro, euro, {}, {}, {}), QStringLiteral("Пять евро 00")},
        // The euro keeps its one blank after the decimals.
        {EuroAmountInWords(5), QStringLiteral("Пять евро 00 ")},
        {EuroAmountInWords(105.5), QStringLiteral("Сто пять евро 50 ")},
        {RoubleAmountInWords(1234.05), QStringLiteral("Одна тысяча двести тpидцать четыpе рубля 05 копеек")},
        {DollarAmountInWords(2.21), QStringLiteral("Два доллара 21 цент")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Text, c.Expected);
}

TEST(AmountInWords, AmountsOutsideTwelveDigitsAreRefused)
{
    // 999999999999.999 is below 1e12 but would round up to thirteen digits. NaN compares false
    // with every bound, so a test for "too small or too large" alone would let it through.
    for (double amount :
         {-1.0, -0.01, 1e12, 999999999999.999, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(Rub(amount), EConvertError) << amount;
    try {
        Rub(-12.5);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        // The message writes the number with a decimal comma, -12,5, and names the highest amount
        // allowed.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Сумму -12,5 нельзя записать прописью: допустимы суммы от 0 до 999 999 999 999,99"));
    }
}
