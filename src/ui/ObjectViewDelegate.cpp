/*
 * Reduces a TVariant to a boolean, bytes or text; the delegate's override and direct callers share
 * this one conversion.
 */
#include "ui/ObjectViewDelegate.h"

#include "widgets/EditorDisplay.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"
#include "widgets/EditorWidget.h"
#include "util/DateTime.h"

QVariant PlainModelValue(const TVariant& value)
{
    // Empty and null values both become an empty string, so the result is still a valid QVariant.
    if (value.IsEmptyOrNull())
        return QVariant(QString());
    switch (value.Type()) {
    case TVarType::Boolean: return QVariant(value.AsBoolean());
    case TVarType::Date: return QVariant(DateTimeToStr(value.AsDateTime()));
    case TVarType::Bytes: return QVariant(value.AsBytes());
    default: return QVariant(value.AsString());
    }
}

QVariant TObjectViewDelegate::ModelValue(const TVariant& value) const { return PlainModelValue(value); }
