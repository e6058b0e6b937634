/*
 * Matches case-folded texts against wildcard patterns and gives the Russian captions of the
 * summary kinds.
 */
#include "widgets/GridTypes.h"

namespace {

// Classic two-pointer wildcard matching with backtracking to the last "%".
bool Matches(const QString& pattern, const QString& text)
{
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            // A mismatch lets the last "%" take one more character and retries behind it: "a%c" on
            // "abcc" fails at "b", then on the leftover "c", and matches once "%" covers "bc".
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // With the text used up, only "%" may be left over, as it can stand for nothing; "ab_" fails
    // on "ab".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool GridPatternMatches(const QString& pattern, const QString& text)
{
    return Matches(pattern.toCaseFolded(), text.toCaseFolded());
}

QString GridSummaryKindCaption(TGridSummaryKind kind)
{
    switch (kind) {
    case TGridSummaryKind::Count: return QStringLiteral("Количество");
    case TGridSummaryKind::Sum: return QStringLiteral("Сумма");
    case TGridSummaryKind::Min: return QStringLiteral("Мин");
    case TGridSummaryKind::Max: return QStringLiteral("Макс");
    case TGridSummaryKind::Average: return QStringLiteral("Среднее");
    }
    return {};
}
