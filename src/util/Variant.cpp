/*
 * Converts and compares values that carry a type tag, and turns numbers into text and back. FType
 * decides which field holds the value: FInt for ordinals, booleans and currency (scaled by 10000),
 * FFloat for floating types and dates, FString and FBytes for the rest. The As methods read the
 * field by that tag, and ConvertedTo builds a new value from their results. Impossible conversions
 * end in CannotConvert, while unreadable text raises EConvertError from the parsing functions.
 * Text conversions of fractions depend on the decimal separator in FormatSettings.
 */
#include "util/Variant.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Currency is an integer count of ten-thousandths: 2.5 is stored as 25000. Digits beyond the
// fourth decimal are rounded, halves away from zero.
TVariant TVariant::FromCurrency(double value) { return FromCurrencyScaled(std::llround(value * 10000.0)); }

TVariant TVariant::FromInteger(qint64 value, TVarType type)
{
    TVariant v(value);
    // Only the tag is replaced; the value is not narrowed to the range of the given type.
    v.FType = type;
    return v;
}

// Boolean counts as ordinal and therefore as numeric, which lets operator== compare it with
// numbers.
bool TVariant::IsOrdinal() const
{
    switch (FType) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Byte:
    case TVarType::Word:
    case TVarType::LongWord:
    case TVarType::Int64:
    case TVarType::Boolean: return true;
    default: return false;
    }
}

bool TVariant::IsNumeric() const
{
    return IsOrdinal() || FType == TVarType::Single || FType == TVarType::Double || FType == TVarType::Currency;
}

// Always throws, so the case labels that end in this call do not run on into the next case.
void TVariant::CannotConvert(TVarType target) const
{
    throw EVariantError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(TypeName(FType), TypeName(target)));
}

qint64 TVariant::AsInteger() const
{
    switch (FType) {
    case TVarType::Unassigned: return 0;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date: {
        double r = std::nearbyint(FFloat);  // banker's rounding, as the classic conversion
        // The bounds lie just inside the qint64 range, about 9.22e18, because casting a double
        // outside that range is undefined. NaN and infinities are refused by the first test.
        if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18)
            CannotConvert(TVarType::Int64);
        return qint64(r);
    }
    // Halves go to the even neighbour here as well: 25000 is 2.5 and gives 2, 35000 is 3.5 and
    // gives 4.
    case TVarType::Currency: return qint64(std::nearbyint(double(FInt) / 10000.0));
    case TVarType::String: {
        QString t = FString.trimmed();
        bool ok = false;
        // Whole numbers are parsed directly, as a detour through double would lose digits above
        // 2^53. Other text, such as "2.5", goes through StrToFloat and the rounding above, giving
        // 2.
        qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        double d = StrToFloat(t);
        return TVariant(d).AsInteger();
    }
    // True is -1 as a number, here and in AsFloat, so a True variant equals an Integer of -1 and
    // not one of 1.
    case TVarType::Boolean: return FInt ? -1 : 0;
    case TVarType::Null:
    case TVarType::Bytes: CannotConvert(TVarType::Int64);
    default: return FInt;
    }
}

double TVariant::AsFloat() const
{
    switch (FType) {
    case TVarType::Unassigned: return 0.0;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date: return FFloat;
    case TVarType::Currency: return double(FInt) / 10000.0;
    case TVarType::String: return StrToFloat(FString);
    case TVarType::Boolean: return FInt ? -1.0 : 0.0;
    case TVarType::Null:
    case TVarType::Bytes: CannotConvert(TVarType::Double);
    default: return double(FInt);
    }
}

bool TVariant::AsBoolean() const
{
    switch (FType) {
    case TVarType::Unassigned: return false;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Date: return FFloat != 0.0;
    case TVarType::String: {
        QString t = FString.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text other than the two words must be a number: "0" is false, "2" is true, and "yes" or
        // an empty text raises EConvertError.
        return StrToFloat(t) != 0.0;
    }
    case TVarType::Null:
    case TVarType::Bytes: CannotConvert(TVarType::Boolean);
    // Currency needs no unscaling for this test: 0.0001 is held as 1 and is true.
    default: return FInt != 0;
    }
}

QString TVariant::AsString() const
{
    switch (FType) {
    case TVarType::Unassigned:
    // Null gives an empty string here, whereas the numeric, boolean, date and byte conversions
    // throw for it.
    case TVarType::Null: return QString();
    case TVarType::String: return FString;
    case TVarType::Boolean: return FInt ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Single:
    case TVarType::Double: return FloatToStr(FFloat);
    case TVarType::Currency: return FloatToStr(double(FInt) / 10000.0);
    case TVarType::Date: return DateTimeToStr(FFloat);
    // Each byte becomes one Latin-1 character, while AsBytes encodes text as UTF-8, so the two are
    // inverse only for ASCII.
    case TVarType::Bytes: return QString::fromLatin1(FBytes);
    default: return QString::number(FInt);
    }
}

TDateTime TVariant::AsDateTime() const
{
    switch (FType) {
    case TVarType::String: return StrToDateTime(FString);
    case TVarType::Null:
    case TVarType::Bytes: CannotConvert(TVarType::Date);
    // A number is taken directly as the date value, and Unassigned gives 0.
    default: return AsFloat();
    }
}

QByteArray TVariant::AsBytes() const
{
    switch (FType) {
    case TVarType::Bytes: return FBytes;
    case TVarType::Unassigned: return QByteArray();
    case TVarType::String: return FString.toUtf8();
    default: CannotConvert(TVarType::Bytes);
    }
}

TVariant TVariant::ConvertedTo(TVarType type) const
{
    // Returning early also lets Null and Bytes convert to their own type, which the As methods for
    // numbers would refuse.
    if (type == FType)
        return *this;
    switch (type) {
    case TVarType::Unassigned: return TVariant();
    case TVarType::Null: return Null();
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Byte:
    case TVarType::Word:
    case TVarType::LongWord:
    case TVarType::Int64: return FromInteger(AsInteger(), type);
    case TVarType::Single: return FromSingle(float(AsFloat()));
    case TVarType::Double: return TVariant(AsFloat());
    case TVarType::Currency: return FType == TVarType::Currency ? *this : FromCurrency(AsFloat());
    case TVarType::Date: return FromDateTime(AsDateTime());
    case TVarType::Boolean: return TVariant(AsBoolean());
    case TVarType::String: return TVariant(AsString());
    case TVarType::Bytes: return TVariant(AsBytes());
    }
    CannotConvert(type);
}

// Tests run from the strictest to the loosest: same type, then empties, numbers, dates against
// numbers, and finally text. Reordering them would change results, since a string on either side
// forces a text comparison only after the numeric tests have failed.
bool TVariant::operator==(const TVariant& other) const
{
    if (FType == other.FType) {
        switch (FType) {
        case TVarType::Unassigned:
        case TVarType::Null: return true;
        case TVarType::String: return FString == other.FString;
        case TVarType::Bytes: return FBytes == other.FBytes;
        case TVarType::Single:
        case TVarType::Double:
        case TVarType::Date: return FFloat == other.FFloat;
        default: return FInt == other.FInt;
        }
    }
    // The types differ at this point, so Null and Unassigned are unequal to each other as well as
    // to real values. Null against Null was already answered with true above.
    if (IsEmptyOrNull() || other.IsEmptyOrNull())
        return false;
    if (IsNumeric() && other.IsNumeric()) {
        bool exact = (IsOrdinal() || FType == TVarType::Currency) && (other.IsOrdinal() || other.FType == TVarType::Currency);
        // Two ordinals are compared as 64-bit integers, because 9007199254740992 and
        // 9007199254740993 become the same double. Once a currency or floating value takes part,
        // both sides go through AsFloat: Integer 2 equals Currency 20000/10000.
        if (exact && FType != TVarType::Currency && other.FType != TVarType::Currency)
            return AsInteger() == other.AsInteger();
        return AsFloat() == other.AsFloat();
    }
    if (FType == TVarType::Date || other.FType == TVarType::Date) {
        if (IsNumeric() || other.IsNumeric())
            return AsFloat() == other.AsFloat();
    }
    // The text must match exactly: Integer 5 equals "5" but not "05". A date against a string also
    // ends here, compared by its formatted text.
    if (IsString() || other.IsString())
        return AsString() == other.AsString();
    return false;
}

QString TVariant::TypeName(TVarType type)
{
    switch (type) {
    case TVarType::Unassigned: return QStringLiteral("Empty");
    case TVarType::Null: return QStringLiteral("Null");
    case TVarType::Smallint: return QStringLiteral("Smallint");
    case TVarType::Integer: return QStringLiteral("Integer");
    case TVarType::Single: return QStringLiteral("Single");
    case TVarType::Double: return QStringLiteral("Double");
    case TVarType::Currency: return QStringLiteral("Currency");
    case TVarType::Date: return QStringLiteral("Date");
    case TVarType::Boolean: return QStringLiteral("Boolean");
    case TVarType::Byte: return QStringLiteral("Byte");
    case TVarType::Word: return QStringLiteral("Word");
    case TVarType::LongWord: return QStringLiteral("LongWord");
    case TVarType::Int64: return QStringLiteral("Int64");
    case TVarType::String: return QStringLiteral("UnicodeString");
    case TVarType::Bytes: return QStringLiteral("Array Byte");
    }
    return QStringLiteral("Unknown");
}

QString TVariant::DebugText() const
{
    switch (FType) {
    case TVarType::Unassigned: return QStringLiteral("Unassigned");
    case TVarType::Null: return QStringLiteral("Null");
    // The quotes let an empty string be told from Null and Unassigned.
    case TVarType::String: return u'\'' + FString + u'\'';
    case TVarType::Bytes: return QStringLiteral("<%1 bytes>").arg(FBytes.size());
    default: return TypeName() + u'(' + AsString() + u')';
    }
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal to 0.0 too, so it is written without a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    // The general format with 15 significant digits: fixed-point while the number has at most 15
    // digits before the point and is not below 0.00001, otherwise a mantissa with "E" and the
    // exponent written plainly ("1E20", "1,5E-7"). Trailing zeros go in both forms.
    const QString scientific = QString::number(value, 'e', 14);  // d.dddddddddddddde+XX
    // The exponent is read from the rounded text, not from the value, so a carry is counted:
    // 999999999999999.9 rounds to 1.00000000000000e+15, has exponent 15 and becomes "1E15".
    const qsizetype e = scientific.indexOf(u'e');
    const int exponent = scientific.mid(e + 1).toInt();
    auto stripZeros = [](QString digits) {
        // Without a decimal point the zeros belong to the number itself, so "100" is left alone.
        if (digits.contains(u'.')) {
            while (digits.endsWith(u'0'))
                digits.chop(1);
            if (digits.endsWith(u'.'))
                digits.chop(1);
        }
        return digits;
    };
    QString text;
    if (exponent >= -5 && exponent < 15) {
        // The decimals make up 15 significant digits: 1234.5 has exponent 3, gets 11 decimals as
        // "1234.50000000000" and is stripped to "1234.5".
        text = stripZeros(QString::number(value, 'f', std::max(0, 14 - exponent)));
    } else {
        text = stripZeros(scientific.left(e)) + u'E' + (exponent < 0 ? QStringLiteral("-") : QString())
               + QString::number(std::abs(exponent));
    }
    // Done last, because stripZeros looks for "." and would not recognise another separator.
    text.replace(u'.', FormatSettings().DecimalSeparator);
    return text;
}

qint64 StrToInt64(const QString& text)
{
    QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    // A leading "$" marks hexadecimal: "$1F" gives 31.
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

double StrToFloat(const QString& text)
{
    QString t = text.trimmed();
    t.replace(FormatSettings().DecimalSeparator, u'.');
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok || t.isEmpty())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}
