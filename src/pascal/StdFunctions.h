#pragma once
// Text formatting shared by the built-in routines and the standard units.

#include "pascal/Runtime.h"
#include "util/DateTime.h"

#include <vector>

namespace Pascal {

// Format('%d items, %s', [...]): d u x s f n e g with index, width, precision and '-'.
QString FormatText(const QString& format, const std::vector<TVariant>& args, TPos pos);
// FormatDateTime: y m d h n s z, am/pm, / and : separators, quoted text.
QString FormatDateTimeText(const QString& format, TDateTime value);

}  // namespace Pascal
