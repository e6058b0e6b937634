#include "ui/ObjectViewDelegate.h"

#include "ui/widgets/EditorDisplay.h"
#include "ui/widgets/EditorKinds.h"
#include "ui/widgets/EditorValue.h"
#include "ui/widgets/EditorWidget.h"
#include "util/DateTime.h"

QVariant PlainModelValue(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return QVariant(QString());
    switch (value.Type()) {
    case TVarType::Boolean: return QVariant(value.AsBoolean());
    case TVarType::Date: return QVariant(DateTimeToStr(value.AsDateTime()));
    case TVarType::Bytes: return QVariant(value.AsBytes());
    default: return QVariant(value.AsString());
    }
}

QVariant TObjectViewDelegate::ModelValue(const TVariant& value) const
{
    return PlainModelValue(value);
}
