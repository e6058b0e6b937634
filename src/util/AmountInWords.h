#pragma once
// Sums of money in Russian words: the whole units in words with the right form of the currency
// unit, then the two decimal digits as digits with the right form of the subunit
// ("Одна тысяча двести тpидцать четыpе рубля 05 копеек").
//
// Nine words are written with the Latin letter p (U+0070) in place of the Cyrillic р, as the
// documents made with them always had: тpиста, четыpеста, тpинадцать, четыpнадцать, тpидцать,
// соpок, тpи, четыpе and миллиаpд.

#include <QString>

// The unit forms run from one to many, the subunit forms from many to one. Words, unit form,
// decimals and subunit form stand one blank apart; an empty form leaves no blank of its own, so
// the text never has two blanks in a row nor one at its end. Amounts from 0 up to (not
// including) 10^12 are written; negative and larger amounts raise EConvertError with a Russian
// message.
QString AmountInWords(double amount, const QString& unitOne, const QString& unitFew, const QString& unitMany,
                      const QString& subunitMany, const QString& subunitFew, const QString& subunitOne);

// The fixed currencies of the script units: roubles and kopecks, dollars and cents, and the euro
// with no subunit word, whose text ends with one blank after the decimals ("Пять евро 00 ").
QString RoubleAmountInWords(double amount);
QString DollarAmountInWords(double amount);
QString EuroAmountInWords(double amount);
