#pragma once
// Values between the data layer and Qt's item models: a cell's value travels as a QVariant that
// holds the TVariant itself (nothing lost: Null and Unassigned stay apart, dates stay TDateTime).
// Plain Qt values (QString, numbers, QDate, QDateTime, QByteArray) are read as well, so a model
// of other origin can feed the editors too.

#include "util/Variant.h"

#include <QMetaType>
#include <QVariant>

Q_DECLARE_METATYPE(TVariant)

// QVariant::fromValue(value).
QVariant ToQVariant(const TVariant& value);
// The TVariant held, or the conversion of a plain Qt value; an invalid QVariant reads as Null.
TVariant FromQVariant(const QVariant& value);

// Equality of two values that never raises: values of kinds that cannot be compared differ; a
// number and its text are equal (list keys read from text columns still match).
bool SameEditorValue(const TVariant& a, const TVariant& b);
