/*
 * Checks how TVariant converts and compares values, how dates and floats turn into text and back,
 * how queued dialog answers are used up, and what exceptions report about themselves. Expected
 * values are literals, so the tests fix the exact text and rounding that callers see. Text is
 * written with a decimal comma and dates follow either an ISO form or a day-first form. Tests
 * share no state; the dialog test puts its scripted dialogs in place for the length of its own
 * scope.
 */
#include "util/Exceptions.h"
#include "util/UserInteraction.h"
#include "util/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Variant, UnassignedAndNullAreDistinct)
{
    TVariant unassigned;
    TVariant null = TVariant::Null();
    EXPECT_TRUE(unassigned.IsUnassigned());
    EXPECT_FALSE(unassigned.IsNull());
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(null.IsUnassigned());
    // Two empty states that must not compare equal: an unassigned value reads as 0, while a null
    // gives an empty string but refuses to become a number.
    EXPECT_NE(unassigned, null);
    EXPECT_EQ(null, TVariant::Null());
    EXPECT_EQ(null.AsString(), QString());
    EXPECT_EQ(unassigned.AsInteger(), 0);
    EXPECT_THROW(null.AsInteger(), EVariantError);
}

TEST(Variant, ConversionsAndTheirErrors)
{
    EXPECT_EQ(TVariant(QStringLiteral(" 42 ")).AsInteger(), 42);
    // Reading takes either decimal separator, whereas writing a float uses the comma, as 1.5
    // giving "1,5" shows below.
    EXPECT_DOUBLE_EQ(TVariant(QStringLiteral("1,5")).AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(TVariant(QStringLiteral("1.5")).AsFloat(), 1.5);
    EXPECT_THROW(TVariant(QStringLiteral("abc")).AsInteger(), EConvertError);
    EXPECT_EQ(TVariant(2.5).AsInteger(), 2);  // banker's rounding
    // Halves go to the even neighbour, so 2.5 falls to 2 but 3.5 rises to 4.
    EXPECT_EQ(TVariant(3.5).AsInteger(), 4);
    EXPECT_EQ(TVariant(1.5).AsString(), QStringLiteral("1,5"));
    // Currency is held as an integer count of ten-thousandths: 12.3456 * 10000 = 123456.
    EXPECT_EQ(TVariant::FromCurrency(12.3456).CurrencyScaled(), 123456);
    // Numbers compare by value across integer, 64-bit and floating kinds.
    EXPECT_EQ(TVariant(7), TVariant(7.0));
    EXPECT_EQ(TVariant(qint64(7)), TVariant(7));
    EXPECT_NE(TVariant(QStringLiteral("7")), TVariant::Null());
}

TEST(Variant, DatesRoundTripThroughIsoText)
{
    TDateTime value = EncodeDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)));
    QString iso = DateTimeToIso(value);
    EXPECT_EQ(iso, QStringLiteral("2024-02-29 13:45:07"));
    TDateTime back = 0;
    ASSERT_TRUE(IsoToDateTime(iso, back));
    // Decoded times are compared instead of the raw values, because a time of day is a binary
    // fraction whose last bits may differ after the trip through text.
    EXPECT_EQ(DecodeDateTime(back), DecodeDateTime(value));
    // A value at midnight is written as the date alone.
    EXPECT_EQ(DateTimeToStr(EncodeDate(QDate(2001, 1, 2))), QStringLiteral("02.01.2001"));
    EXPECT_EQ(DecodeDate(0.0), QDate(1899, 12, 30));
    // For negative values the whole part counts days back from 1899-12-30 and the fraction still
    // runs forward from midnight: -1.25 is one day back, then 0.25 of a day, which is 06:00.
    EXPECT_EQ(DecodeDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(ScriptedInteraction, RecordsQuestionsAndGivesQueuedAnswers)
{
    TScopedDialogs dialogs;
    // One answer is queued for two questions: the first takes the No, and the second finds the
    // queue empty and gets Yes.
    dialogs->QueueAnswer(TMsgResult::No);
    EXPECT_FALSE(Dialogs().AskYesNo(QStringLiteral("Удалить?"), QStringLiteral("Клиенты")));
    EXPECT_TRUE(Dialogs().AskYesNo(QStringLiteral("Ещё?"), QStringLiteral("Клиенты")));
    dialogs->QueueInput(QStringLiteral("ответ"));
    EXPECT_EQ(Dialogs().InputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("ответ"));
    // With no input queued, the box returns the default text passed as its third argument.
    EXPECT_EQ(Dialogs().InputBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("d"));
    // Two questions and two input boxes, recorded in the order they were asked.
    ASSERT_EQ(dialogs->Records().size(), 4);
    EXPECT_EQ(dialogs->Records()[0].caption, QStringLiteral("Клиенты"));
    EXPECT_EQ(dialogs->Records()[0].buttons, TMsgButtons::YesNo);
}

TEST(Exceptions, KnowTheirClassNames)
{
    try {
        throw EDatabaseError(QStringLiteral("Поле 'X' не найдено"));
    } catch (const Exception& e) {
        // Caught through the base class, the object still reports the class that was thrown.
        EXPECT_STREQ(e.ClassName(), "EDatabaseError");
        EXPECT_EQ(e.Message(), QStringLiteral("Поле 'X' не найдено"));
    }
    EXPECT_THROW(Abort(), EAbort);
}

TEST(Variant, HugeDateValuesDecodeWithoutOverflow)
{
    // Far outside any calendar date: no overflow in the conversion (the sanitizer run checks it),
    // and nothing that reads as an ordinary date.
    for (double value : {1e300, -1e300, std::numeric_limits<double>::infinity()}) {
        QDate date = DecodeDate(value);
        EXPECT_FALSE(date.isValid() && date.year() > 0 && date.year() < 10000) << value;
    }
    // NaN decodes to day zero, the same date as 0.0.
    EXPECT_EQ(DecodeDate(std::nan("")), QDate(1899, 12, 30));
}

TEST(Variant, IsoTextForms)
{
    const struct {
        const char* text;
        bool valid;
        const char* back;  // the canonical form written again
    } cases[] = {
        {"2024-02-29", true, "2024-02-29"},
        {"2024-02-29 13:45:07", true, "2024-02-29 13:45:07"},
        {"2024-02-29T13:45:07", true, "2024-02-29 13:45:07"},
        {"2024-02-29 13:45", true, "2024-02-29 13:45:00"},
        {"2024-02-29 13:45:07.250", true, "2024-02-29 13:45:07.250"},
        {"1899-12-29 06:00:00", true, "1899-12-29 06:00:00"},
        {"13:45:07", true, "1899-12-30 13:45:07"},
        // A time that falls into a daylight-saving gap somewhere is still the same wall time.
        {"2024-03-31 02:30:00", true, "2024-03-31 02:30:00"},
        {"2023-02-29", false, nullptr},
        {"2024-13-01", false, nullptr},
        {"2024-02-29 25:00:00", false, nullptr},
        {"2024-02-29 13:45:07x", false, nullptr},
        {"2024-02-29 13", false, nullptr},
        {"abc", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        TDateTime value = 0;
        const bool valid = IsoToDateTime(QString::fromLatin1(c.text), value);
        EXPECT_EQ(valid, c.valid) << c.text;
        // Rejected rows have no canonical text, so the value is written back for accepted ones.
        if (valid && c.back) {
            EXPECT_EQ(DateTimeToIso(value).toStdString(), c.back) << c.text;
        }
    }
}

TEST(Variant, FloatTextInTheGeneralFormat)
{
    // The rows fix 15 significant digits and the switch to exponents: 123456789012345 has 15
    // digits and stays plain while 1e15 needs 16 and becomes "1E15"; 0.00001 stays plain while
    // 0.000001 becomes "1E-6". The exponent has no plus sign and no padding zeros.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {100.0, "100"},
        {0.1, "0,1"},
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1,5E-7"},
        {-3.25e100, "-3,25E100"},
        {99999.999999999999, "100000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value).toStdString(), c.text) << c.value;
}
