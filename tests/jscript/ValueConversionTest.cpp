// Values crossing between the host and scripts, both ways, through a bound function.

#include "jscript/ScriptControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TEchoControl {
    TScriptControl Control;
    TVariant Received;

    TEchoControl()
    {
        Control.SetLanguage(QStringLiteral("JScript"));
        Control.AddFunction(QStringLiteral("Echo"), [this](const TScriptArgs& args) {
            Received = args[0];
            return TScriptValue(args[0]);
        });
    }
};

TDateTime LocalDate(int y, int m, int d, int h, int min, int s, int ms)
{
    return EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s, ms)));
}

TEST(ValueConversion, HostValuesAsTheScriptSeesThemAndBack)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two code units
    struct TCase {
        TVariant Value;
        const char* Check;  // an expression over v, the value the script received, that must be true
        TVariant Back;      // what the value is when it returns to the host
    } cases[] = {
        {TVariant(), "v === undefined", TVariant()},
        {TVariant::Null(), "v === null", TVariant::Null()},
        {TVariant(true), "v === true", TVariant(true)},
        {TVariant(false), "v === false", TVariant(false)},
        {TVariant(42), "v === 42", TVariant(42)},
        {TVariant(-7), "typeof v === 'number' && v === -7", TVariant(-7)},
        {TVariant::FromInteger(200, TVarType::Byte), "v === 200", TVariant(200)},
        {TVariant(qint64(1) << 40), "v === 1099511627776", TVariant(double(qint64(1) << 40))},
        {TVariant(1.5), "v === 1.5", TVariant(1.5)},
        {TVariant(3.0), "v === 3", TVariant(3)},
        {TVariant::FromCurrency(12.3456), "v === 12.3456", TVariant(12.3456)},
        {TVariant(QStringLiteral("текст")), "v === '\\u0442\\u0435\\u043a\\u0441\\u0442' && v.length === 5",
         TVariant(QStringLiteral("текст"))},
        {TVariant(emoji), "v.length === 2 && v.charCodeAt(0) === 0xD83D && v.charCodeAt(1) === 0xDE00", TVariant(emoji)},
        {TVariant(QString()), "v === ''", TVariant(QString())},
        {TVariant::FromDateTime(LocalDate(2024, 2, 29, 13, 45, 10, 250)),
         "v instanceof Date && v.getFullYear() === 2024 && v.getMonth() === 1 && v.getDate() === 29 && "
         "v.getHours() === 13 && v.getMinutes() === 45 && v.getSeconds() === 10 && v.getMilliseconds() === 250",
         TVariant::FromDateTime(LocalDate(2024, 2, 29, 13, 45, 10, 250))},
        {TVariant(QByteArray("\x00\x01\xff", 3)), "v instanceof Uint8Array && v.length === 3 && v[0] === 0 && v[2] === 255",
         TVariant(QByteArray("\x00\x01\xff", 3))},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Value.DebugText().toStdString() + " " + row.Check);
        TEchoControl c;
        c.Control.AddObject(QStringLiteral("Source"), [&] {
            auto source = std::make_shared<THostObject>();
            TVariant value = row.Value;
            source->AddProperty(QStringLiteral("Value"), [value] { return TScriptValue(value); });
            return source;
        }());
        EXPECT_EQ(c.Control.Eval(QStringLiteral("(function (v) { return %1; })(Source.Value)").arg(QString::fromUtf8(row.Check))),
                  TVariant(true));
        TVariant back = c.Control.Eval(QStringLiteral("Source.Value"));
        EXPECT_EQ(back.Type(), row.Back.Type()) << back.DebugText().toStdString();
        EXPECT_EQ(back, row.Back) << back.DebugText().toStdString();
        c.Control.AddCode(QStringLiteral("Echo(Source.Value);"));
        EXPECT_EQ(c.Received.Type(), row.Back.Type());
        EXPECT_EQ(c.Received, row.Back);
    }
}

TEST(ValueConversion, ScriptValuesAsTheHostGetsThem)
{
    struct TCase {
        const char* Expression;
        TVariant Expected;
    } cases[] = {
        {"undefined", TVariant()},
        {"null", TVariant::Null()},
        {"1 + 1", TVariant(2)},
        {"-2147483648", TVariant(-2147483647 - 1)},
        {"2147483648", TVariant(2147483648.0)},
        {"0.1 + 0.2", TVariant(0.1 + 0.2)},
        {"-0", TVariant(-0.0)},
        {"'a' + 'b'", TVariant(QStringLiteral("ab"))},
        {"'\\uD800'", TVariant(QString(QChar(0xD800)))},
        {"1 < 2", TVariant(true)},
        {"new Date(2000, 0, 1, 0, 0, 0)", TVariant::FromDateTime(LocalDate(2000, 1, 1, 0, 0, 0, 0))},
        {"new Uint8Array([7, 8])", TVariant(QByteArray("\x07\x08", 2))},
        {"new Uint8Array([1, 2, 3, 4]).subarray(1, 3)", TVariant(QByteArray("\x02\x03", 2))},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Expression);
        TEchoControl c;
        TVariant value = c.Control.Eval(QString::fromUtf8(row.Expression));
        EXPECT_EQ(value.Type(), row.Expected.Type()) << value.DebugText().toStdString();
        EXPECT_EQ(value, row.Expected) << value.DebugText().toStdString();
    }
}

TEST(ValueConversion, ValuesThatCannotCrossAreScriptErrors)
{
    for (const char* expression : {"[1, 2]", "({a: 1})", "(function () {})", "new Date(NaN)", "/re/"}) {
        SCOPED_TRACE(expression);
        TEchoControl c;
        EXPECT_THROW(c.Control.Eval(QString::fromUtf8(expression)), EScriptError);
        EXPECT_TRUE(c.Control.Error().Description.contains(QStringLiteral("cannot be passed to the host")))
            << c.Control.Error().Description.toStdString();
        EXPECT_THROW(c.Control.AddCode(QStringLiteral("Echo(%1);").arg(QString::fromUtf8(expression))), EScriptError);
        EXPECT_TRUE(c.Control.Error().Description.contains(QStringLiteral("argument 1 cannot be passed to the host")));
        EXPECT_EQ(c.Control.Error().Line, 1);
    }
}

TEST(ValueConversion, AReplacedDateGlobalDoesNotChangeHowDatesCross)
{
    TEchoControl c;
    TDateTime when = LocalDate(2021, 6, 1, 8, 0, 0, 0);
    c.Control.AddFunction(QStringLiteral("When"),
                          [when](const TScriptArgs&) { return TScriptValue(TVariant::FromDateTime(when)); });
    c.Control.AddCode(
        QStringLiteral("var RealDate = Date; Date = function () { return 'fake'; }; Date.prototype.getTime = null;"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("When() instanceof RealDate")), TVariant(true));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("When()")), TVariant::FromDateTime(when));
}

TEST(ValueConversion, DatesWithoutACalendarDateArriveInvalid)
{
    for (double days : {std::nan(""), 1e300, -1e12, 2958466.0}) {
        SCOPED_TRACE(days);
        TEchoControl c;
        c.Control.AddFunction(QStringLiteral("Odd"),
                              [days](const TScriptArgs&) { return TScriptValue(TVariant::FromDateTime(days)); });
        EXPECT_EQ(c.Control.Eval(QStringLiteral("isNaN(Odd().getTime())")), TVariant(true));
    }
}

TEST(ValueConversion, RunPassesArgumentsAndReturnsTheResult)
{
    TEchoControl c;
    c.Control.AddCode(QStringLiteral(
        "function describe(a, b, c, d) { return typeof a + ',' + (b === null) + ',' + c.getFullYear() + ',' + (d + 1); }"));
    TVariantArray arguments{TVariant(), TVariant::Null(), TVariant::FromDateTime(LocalDate(1999, 12, 31, 0, 0, 0, 0)),
                            TVariant(41)};
    EXPECT_EQ(c.Control.Run(QStringLiteral("describe"), arguments), TVariant(QStringLiteral("undefined,true,1999,42")));
}

}  // namespace
