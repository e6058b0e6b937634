/*
 * Converts values between QVariant and TVariant and compares two of them for the editors. Going
 * out, the TVariant is wrapped whole; coming back, a wrapped one is unwrapped and a plain Qt value
 * is converted by its type, with text as the fallback. The comparison settles nulls first, then
 * booleans against numbers, then plain equality, then text, and takes an exception as a
 * difference.
 */
#include "widgets/EditorValue.h"

#include <QDate>
#include <QDateTime>

#include "util/Exceptions.h"

QVariant ToQVariant(const TVariant& value) { return QVariant::fromValue(value); }

TVariant FromQVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return TVariant::Null();
    // Has to come before the switch, which knows plain Qt types and would send a TVariant to the
    // text fallback.
    if (value.userType() == qMetaTypeId<TVariant>())
        return value.value<TVariant>();
    switch (value.typeId()) {
    case QMetaType::Bool: return TVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return TVariant(value.toInt());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: return TVariant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return TVariant(value.toDouble());
    case QMetaType::QDate: return TVariant::FromDateTime(EncodeDate(value.toDate()));
    case QMetaType::QDateTime: return TVariant::FromDateTime(EncodeDateTime(value.toDateTime()));
    case QMetaType::QByteArray: return TVariant(value.toByteArray());
    default: return TVariant(value.toString());
    }
}

bool SameEditorValue(const TVariant& a, const TVariant& b)
{
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull())
        return a.IsEmptyOrNull() && b.IsEmptyOrNull();
    try {
        // A logical value and a number meet as "zero or not" (yes/no columns hold -1, 0 or 1).
        if ((a.Type() == TVarType::Boolean) != (b.Type() == TVarType::Boolean) && a.IsNumeric() && b.IsNumeric())
            return a.AsBoolean() == b.AsBoolean();
        if (a == b)
            return true;
        // A number against a text: 5 and "5" meet as the same string. An exception in a == b skips
        // this step and ends in false.
        if (a.IsString() != b.IsString())
            return a.AsString() == b.AsString();
    } catch (const Exception&) {
    }
    return false;
}
