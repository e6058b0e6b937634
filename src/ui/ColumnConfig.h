#pragma once
// What a field definition makes of a grid column: its caption, its editor kind and properties,
// whether it may be edited, and the rule that paints its cells red. The object views apply the
// result to a table column or a card row, and the record editor copies it into its rows.

#include "widgets/ComponentTextMapping.h"
#include "widgets/EditProperties.h"

#include "db/FieldKind.h"
#include "util/DateTime.h"
#include "util/Variant.h"

#include <QString>

class TBizObject;

// When a cell of a number or date column is painted in the red value style.
enum class TColourRule {
    None,
    NumberPositive,     // bits 16 and 32: above 0
    NumberNegative,     // bit 16: below 0
    NumberZeroOrEmpty,  // bit 32: 0, or no integer to read
    DateAfterToday,     // bits 16 and 32: later than today at 0:00
    DateBeforeToday,    // bit 16: the day is before today
    DateToday,          // bit 32: the day is today
};

TColourRule ColourRuleOf(int dataType, int controlFlags);
// The rule for one stored value; today is the current date and time (its day counts).
bool ColourRuleHolds(TColourRule rule, const TVariant& value, TDateTime today);

struct TColumnConfig {
    QString FieldName;    // the entry name in the object's field list
    int FieldIndex = -1;  // its index there (the column's Tag)
    int FieldType = 0;
    int DataType = 0;
    int ControlFlags = 0;
    QString Caption;
    // The editor kind and properties; HasEditor tells a chosen editor from the field's default.
    TEditProperties Properties;
    bool HasEditor = false;
    bool Editable = true;
    bool ReadOnlyStyle = false;  // grey text
    TColourRule Colour = TColourRule::None;
    // Column settings an "editproperties" text gave.
    TComponentColumnSettings Column;
};

// Reads a component text into the column: editor kind, editor properties and column settings.
// Raises EComponentTextError naming the line for a text that does not parse or names a property
// the column does not have.
void ApplyEditProperties(TColumnConfig& column, const QString& text);

// The whole configuration of the field's column; fieldKind is the kind of the data set field the
// column is bound to (its default editor). Lookup columns get a clone of the linked object's
// rows as their list; button editors run the script entry named by "properties".
TColumnConfig ConfigureColumn(TBizObject& object, const QString& fieldName, TFieldKind fieldKind);

// The image combo items of a "properties" text: lines "value=description" (integer values).
QVector<TImageComboItem> ImageComboItems(const QString& text);
