/*
 * Converts property variants to plain values, testing for empty or null first and catching a
 * failed integer conversion.
 */
#include "bizobjects/PropertyValue.h"

#include "util/Exceptions.h"

qint64 PropertyInteger(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return 0;
    try {
        return value.AsInteger();
    } catch (const Exception&) {
        return 0;
    }
}

QString PropertyText(const TVariant& value) { return value.IsEmptyOrNull() ? QString() : value.AsString(); }
