#pragma once
// Texts made from other texts: Latin component names out of Cyrillic captions, and the Russian
// plural form of a count.

#include <QString>

// Each of the 66 Cyrillic letters (А..я with Ё ё) by its Latin string; everything else stays.
QString Transliterate(const QString& text);
// Transliterate, then every "." and " " becomes "_"; nothing else changes (digits, punctuation
// and the apostrophes standing for Ъ and Ь stay), so names made from data stay stable.
QString MakeComponentName(const QString& text);

// Russian plural choice: count mod 100 from 11 to 20 gives many; otherwise a last digit 1 gives
// one, 2 to 4 gives few, anything else many.
QString PluralForm(long long count, const QString& one, const QString& few, const QString& many);
