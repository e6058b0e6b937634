#pragma once
// Reading the values of field properties and script arguments: they are variants a script may
// also set, so a number that is missing or no number reads as 0 and a missing text as empty.

#include "util/Variant.h"

qint64 PropertyInteger(const TVariant& value);
QString PropertyText(const TVariant& value);
