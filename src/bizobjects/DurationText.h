#pragma once
// The text of a duration column: a number of years with a fraction, shown as years, months and
// days ("1 год 6 мес. 0 дн.") and edited as the number with three decimals.

#include "util/Variant.h"

#include <QString>

class TField;

// displayText: the shown text (empty for a null value); otherwise the edit text ("%.3f" with the
// decimal separator of the format settings, "1,500"; a null value giving 0,000).
QString DurationText(const TVariant& value, bool displayText);

// The get-text handler bound to such columns.
void LengthFieldGetText(TField& sender, QString& text, bool displayText);
