#include "util/Names.h"

namespace {
// Latin strings of А..Я (U+0410..U+042F) in code order; the lower-case letters а..я follow
// the same order at U+0430, Ё and ё (U+0401, U+0451) read as E and e.
const char* const kUpper[32] = {"A", "B", "V", "G", "D", "E", "J", "Z",  "I",  "I",  "K", "L", "M", "N", "O", "P",
                                "R", "S", "T", "U", "F", "H", "C", "Ch", "Sh", "Sh", "'", "Y", "'", "E", "U", "Ia"};
const char* const kLower[32] = {"a", "b", "v", "g", "d", "e", "j", "z",  "i",  "i",  "k", "l", "m", "n", "o", "p",
                                "r", "s", "t", "u", "f", "h", "c", "ch", "sh", "sh", "'", "y", "'", "e", "u", "ia"};
}  // namespace

QString Transliterate(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 4);
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code >= 0x0410 && code <= 0x042F)
            result += QLatin1String(kUpper[code - 0x0410]);
        else if (code >= 0x0430 && code <= 0x044F)
            result += QLatin1String(kLower[code - 0x0430]);
        else if (code == 0x0401)
            result += QLatin1Char('E');
        else if (code == 0x0451)
            result += QLatin1Char('e');
        else
            result += ch;
    }
    return result;
}

QString MakeComponentName(const QString& text)
{
    QString name = Transliterate(text);
    for (QChar& ch : name)
        if (ch == QLatin1Char('.') || ch == QLatin1Char(' '))
            ch = QLatin1Char('_');
    return name;
}

QString PluralForm(long long count, const QString& one, const QString& few, const QString& many)
{
    // The remainder keeps the sign of a negative count; its magnitude decides the form.
    long long rest = count % 100;
    if (rest < 0)
        rest = -rest;
    if (rest >= 11 && rest <= 20)
        return many;
    switch (rest % 10) {
    case 1: return one;
    case 2:
    case 3:
    case 4: return few;
    default: return many;
    }
}
