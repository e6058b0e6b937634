#pragma once
// Sums of money in Russian words: the whole units in words with the right form of the currency
// unit, then the two decimal digits as digits with the right form of the subunit
// ("Одна тысяча двести тpидцать четыpе рубля 05 копеек").
//
// Nine words are written with the Latin letter p (U+0070) in place of the Cyrillic р, as the
// documents made with them always had: тpиста, четыpеста, тpинадцать, четыpнадцать, тpидцать,
// соpок, тpи, четыpе and миллиаpд.

#include <QString>

// The unit forms run from one to many, the subunit forms from many to one. Amounts from 0 up to
// (not including) 10^12 are written; others raise EConvertError.
QString AmountInWords(double amount, const QString& unitOne, const QString& unitFew, const QString& unitMany,
                      const QString& subunitMany, const QString& subunitFew, const QString& subunitOne);
