/*
 * Replaces SQLite's NOCASE collation and its upper, lower and LIKE functions, which by default
 * fold only ASCII letters, with versions that handle Unicode case. InstallJetCompatibility
 * registers them on one connection, so each connection needs its own call. The collation goes
 * through CompareTextNoCase, which folds code points as it reads; LIKE folds whole strings and
 * passes them to MatchLike.
 */
#include "db/JetCompatibility.h"

#include <QString>
#include <sqlite3.h>

#include <memory>

namespace {

bool IsAscii(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

int CollateNoCase(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return CompareTextNoCase(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

void ChangeCase(sqlite3_context* context, sqlite3_value* value, bool toUpper)
{
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text must be fetched before its length: the call may convert the value to UTF-8, and the
    // byte count then refers to that form.
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    int length = sqlite3_value_bytes(value);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    if (IsAscii(text, length)) {
        std::unique_ptr<char[]> out(new char[size_t(length) + 1]);
        for (int i = 0; i < length; ++i) {
            char c = text[i];
            if (toUpper && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (!toUpper && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            out[size_t(i)] = c;
        }
        // SQLite takes over the buffer and frees it through the callback, whose delete[] matches
        // the new[] above.
        sqlite3_result_text(context, out.release(), length, [](void* p) { delete[] static_cast<char*>(p); });
        return;
    }
    QString s = QString::fromUtf8(text, length);
    QByteArray result = (toUpper ? s.toUpper() : s.toLower()).toUtf8();
    // The byte array dies with this call, so SQLite is told to copy it.
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

void UpperFunction(sqlite3_context* context, int, sqlite3_value** argv) { ChangeCase(context, argv[0], true); }
void LowerFunction(sqlite3_context* context, int, sqlite3_value** argv) { ChangeCase(context, argv[0], false); }

// LIKE with % and _ over case-folded UTF-16 text; iterative with backtracking on the last %.
bool MatchLike(const QString& pattern, const QString& text, QChar escape, bool hasEscape)
{
    // starP is the last % seen and starT the text position its match extends to. For "a%b" and
    // "acb", b fails against c, so the % takes in c and b is tried again at position 2, where it
    // matches.
    int p = 0, t = 0;
    int starP = -1, starT = -1;
    const int np = pattern.size(), nt = text.size();
    while (t < nt) {
        if (p < np) {
            QChar c = pattern[p];
            // An escaped character matches only itself; on a mismatch control drops to the
            // backtracking below. An escape at the very end of the pattern is treated like any
            // other character.
            if (hasEscape && c == escape && p + 1 < np) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (c == u'_' || c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < np && pattern[p] == u'%')
        ++p;
    return p == np;
}

void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // SQLite passes X LIKE Y as like(Y, X), so argument 0 is the pattern and argument 1 the text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QChar escape;
    bool hasEscape = false;
    if (argc == 3) {
        QString e = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        // The pattern is case-folded, so the escape must be too, or an escape of "X" would not be
        // found in it.
        escape = e[0].toCaseFolded();
        hasEscape = true;
    }
    auto* cached = static_cast<QString*>(sqlite3_get_auxdata(context, 0));
    QString pattern;
    if (cached) {
        pattern = *cached;
    } else {
        pattern = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]))
                      .toCaseFolded();
        // SQLite owns this copy and may delete it at once, so the match uses the local pattern.
        // While it is kept, later rows with the same constant pattern skip the folding.
        sqlite3_set_auxdata(context, 0, new QString(pattern), [](void* p) { delete static_cast<QString*>(p); });
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]))
                       .toCaseFolded();
    sqlite3_result_int(context, MatchLike(pattern, text, escape, hasEscape) ? 1 : 0);
}

}  // namespace

namespace {

// Next code point of UTF-8 text; a malformed byte reads as itself so that comparison stays total.
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A stray continuation byte or a sequence cut off by the end consumes one byte only.
    if (extra == 0 || end - p < extra)
        return c;
    // The mask drops the length bits of the lead byte: D0 96 has one extra byte, D0 & 1F is 10,
    // and with 16 from the second byte gives 0416.
    char32_t value = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        value = (value << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return value;
}

}  // namespace

int CompareTextNoCase(const char* a, int lengthA, const char* b, int lengthB)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* endA = pa + lengthA;
    const unsigned char* endB = pb + lengthB;
    while (pa < endA && pb < endB) {
        char32_t ca, cb;
        // The quick path needs both sides to be ASCII; otherwise both are decoded and folded,
        // which gives ASCII letters the same lower case.
        if (*pa < 0x80 && *pb < 0x80) {
            ca = *pa++;
            cb = *pb++;
            if (ca >= 'A' && ca <= 'Z')
                ca += 'a' - 'A';
            if (cb >= 'A' && cb <= 'Z')
                cb += 'a' - 'A';
        } else {
            ca = QChar::toCaseFolded(NextCodePoint(pa, endA));
            cb = QChar::toCaseFolded(NextCodePoint(pb, endB));
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With equal beginnings the shorter text sorts first: "ab" before "ABC".
    if (pa < endA)
        return 1;
    if (pb < endB)
        return -1;
    return 0;
}

void InstallJetCompatibility(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Indexes on NOCASE columns are stored in this order, so connections that use them need the
    // same collation, and a change to the comparison requires rebuilding them.
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, UpperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, LowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    // SQLite calls the three-argument form when LIKE has an ESCAPE clause, so both forms are
    // registered.
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
}
