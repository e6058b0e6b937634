#pragma once
// TVariant: the one value type of field values, properties, parameters and script values.
// Unassigned (never set) and Null (set to "no value") are distinct, as the metadata needs:
// a property that was never stored reads as unassigned, a null field reads as Null.

#include "util/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Type codes follow the classic variant codes so that type names and numbers a script sees
// (VarType, the editor templates of the script dialogs) read as they always did.
enum class TVarType : int {
    Unassigned = 0,  // varEmpty
    Null = 1,
    Smallint = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Boolean = 11,
    Byte = 17,
    Word = 18,
    LongWord = 19,
    Int64 = 20,
    String = 258,    // varUString
    Bytes = 0x2011,  // varArray | varByte: blobs
};

class TVariant {
public:
    TVariant() = default;
    TVariant(bool value) : FType(TVarType::Boolean) { FInt = value ? 1 : 0; }
    TVariant(int value) : FType(TVarType::Integer) { FInt = value; }
    TVariant(qint64 value) : FType(TVarType::Int64) { FInt = value; }
    TVariant(double value) : FType(TVarType::Double) { FFloat = value; }
    TVariant(const QString& value) : FType(TVarType::String), FString(value) {}
    TVariant(const char* value) : FType(TVarType::String), FString(QString::fromUtf8(value)) {}
    TVariant(const QByteArray& value) : FType(TVarType::Bytes), FBytes(value) {}

    static TVariant Null()
    {
        TVariant v;
        v.FType = TVarType::Null;
        return v;
    }
    static TVariant Unassigned() { return TVariant(); }
    static TVariant FromDateTime(TDateTime value)
    {
        TVariant v(value);
        v.FType = TVarType::Date;
        return v;
    }
    // Currency keeps four decimals exactly, as a scaled integer.
    static TVariant FromCurrency(double value);
    static TVariant FromCurrencyScaled(qint64 scaled)
    {
        TVariant v;
        v.FType = TVarType::Currency;
        v.FInt = scaled;
        return v;
    }
    static TVariant FromInteger(qint64 value, TVarType type);  // Smallint, Integer, Byte, Word, LongWord, Int64
    static TVariant FromSingle(float value)
    {
        TVariant v{double(value)};
        v.FType = TVarType::Single;
        return v;
    }

    TVarType Type() const { return FType; }
    bool IsUnassigned() const { return FType == TVarType::Unassigned; }
    bool IsNull() const { return FType == TVarType::Null; }
    // Null or unassigned: "no value" for the purposes of most rules.
    bool IsEmptyOrNull() const { return FType == TVarType::Unassigned || FType == TVarType::Null; }
    bool IsOrdinal() const;  // any integer kind or boolean
    bool IsNumeric() const;  // ordinal, float or currency
    bool IsString() const { return FType == TVarType::String; }
    bool IsDateTime() const { return FType == TVarType::Date; }

    // Conversions; a value that cannot be converted raises EVariantError with the classic text
    // "Could not convert variant of type (X) into type (Y)"; a string that is not a number raises
    // EConvertError. Unassigned converts to 0, "" and false; Null raises, except AsString (which
    // gives "", as VarToStr does).
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QString AsString() const;
    TDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    qint64 CurrencyScaled() const { return FType == TVarType::Currency ? FInt : qint64(AsFloat() * 10000.0); }

    // Value converted to another type code; raises as the conversions above.
    TVariant ConvertedTo(TVarType type) const;

    // Equality of values: numbers compare by value across kinds, strings exactly, Null equals Null.
    bool operator==(const TVariant& other) const;
    bool operator!=(const TVariant& other) const { return !(*this == other); }

    // The type name a script sees ("Integer", "Double", "String", "Null", "Empty"...).
    static QString TypeName(TVarType type);
    QString TypeName() const { return TypeName(FType); }

    // A readable form for messages and tests: strings quoted, Null and Unassigned by name.
    QString DebugText() const;

private:
    [[noreturn]] void CannotConvert(TVarType target) const;

    TVarType FType = TVarType::Unassigned;
    union {
        qint64 FInt = 0;
        double FFloat;
    };
    QString FString;
    QByteArray FBytes;
};

using TVariantArray = QVector<TVariant>;

// Text of a float as FloatToStr writes it: up to 15 significant digits, the settings' separator.
QString FloatToStr(double value);
// Parses integers and floats written with '.' or the settings' separator; raises EConvertError.
qint64 StrToInt64(const QString& text);
double StrToFloat(const QString& text);
