#include "bizobjects/sqlexpression.h"

#include <array>
#include <optional>

// The split works on the lower-cased text and looks for the key words as whole words outside
// quoted literals and outside parentheses, so that a literal holding " where ", a sub-select in
// the field list or a condition in parentheses does not cut the statement in the wrong place.
// Any blank or control character may surround a key word, and a parenthesis may touch it.

namespace {

bool IsBlank(QChar c) { return c.unicode() <= u' '; }

// Characters that continue a word: a key word touching one of them is part of a longer name
// ("from_date", "t.order").
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'; }

QString TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// The character that closes a quoted span opened by c, or a null character when c opens none.
QChar QuoteCloser(QChar c)
{
    switch (c.unicode()) {
    case u'\'': return u'\'';
    case u'"': return u'"';
    case u'[': return u']';
    case u'`': return u'`';
    default: return QChar();
    }
}

// Index just past the quoted span that opens at `open`; a doubled closer stays inside the span.
// An unclosed span runs to the end of the text.
qsizetype SkipQuoted(QStringView text, qsizetype open)
{
    const QChar closer = QuoteCloser(text[open]);
    qsizetype i = open + 1;
    while (i < text.size()) {
        if (text[i] == closer) {
            if (i + 1 < text.size() && text[i + 1] == closer) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

enum class TClause { From, Where, GroupBy, Having, OrderBy };
constexpr int ClauseCount = 5;

struct TClauseHit {
    qsizetype Start = -1;  // first character of the key word
    qsizetype End = -1;    // first character after the key word(s)
};

// Whether the text at i is the word followed by a non-word character or the end.
bool WordAt(QStringView text, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > text.size())
        return false;
    if (text.mid(i, word.size()) != word)
        return false;
    const qsizetype after = i + word.size();
    return after == text.size() || !IsWordChar(text[after]);
}

// "group by", "order by": the two words with any run of blanks between them.
qsizetype TwoWordsAt(QStringView text, qsizetype i, QLatin1StringView first, QLatin1StringView second)
{
    if (!WordAt(text, i, first))
        return -1;
    qsizetype j = i + first.size();
    if (j >= text.size() || !IsBlank(text[j]))
        return -1;
    while (j < text.size() && IsBlank(text[j]))
        ++j;
    if (!WordAt(text, j, second))
        return -1;
    return j + second.size();
}

// End of the key word of the clause at i, or -1 when the clause does not start there.
qsizetype ClauseAt(QStringView text, qsizetype i, TClause clause)
{
    switch (clause) {
    case TClause::From: return WordAt(text, i, QLatin1StringView("from")) ? i + 4 : -1;
    case TClause::Where: return WordAt(text, i, QLatin1StringView("where")) ? i + 5 : -1;
    case TClause::Having: return WordAt(text, i, QLatin1StringView("having")) ? i + 6 : -1;
    case TClause::GroupBy: return TwoWordsAt(text, i, QLatin1StringView("group"), QLatin1StringView("by"));
    case TClause::OrderBy: return TwoWordsAt(text, i, QLatin1StringView("order"), QLatin1StringView("by"));
    }
    return -1;
}

// The first top-level occurrence of every clause key word. From is looked for first; the others
// only after it.
std::array<TClauseHit, ClauseCount> FindClauses(QStringView text, qsizetype from)
{
    std::array<TClauseHit, ClauseCount> hits;
    int depth = 0;
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!QuoteCloser(c).isNull()) {
            i = SkipQuoted(text, i);
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth > 0)
                --depth;
        } else if (c.isLetter() && (i == 0 || !IsWordChar(text[i - 1]))) {
            if (depth == 0) {
                const bool fromFound = hits[int(TClause::From)].Start >= 0;
                qsizetype end = -1;
                for (int k = 0; k < ClauseCount && end < 0; ++k) {
                    if (hits[k].Start >= 0 || (k != int(TClause::From)) != fromFound)
                        continue;
                    end = ClauseAt(text, i, TClause(k));
                    if (end >= 0)
                        hits[k] = {i, end};
                }
                if (end >= 0) {
                    i = end;
                    continue;
                }
            }
            // A word that is no key word: go to its end.
            while (i < text.size() && IsWordChar(text[i]))
                ++i;
            continue;
        }
        ++i;
    }
    return hits;
}

// The first top-level occurrence of the word at or after `from` (outside literals and
// parentheses, as a whole word), or -1.
qsizetype FindTopLevelWord(QStringView text, qsizetype from, QLatin1StringView word)
{
    int depth = 0;
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!QuoteCloser(c).isNull()) {
            i = SkipQuoted(text, i);
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth > 0)
                --depth;
        } else if (c.isLetter() && (i == 0 || !IsWordChar(text[i - 1]))) {
            if (depth == 0 && WordAt(text, i, word))
                return i;
            while (i < text.size() && IsWordChar(text[i]))
                ++i;
            continue;
        }
        ++i;
    }
    return -1;
}

// The statement without the semicolons that end it; a semicolon inside a literal stays.
QString WithoutFinalSemicolons(const QString& text)
{
    qsizetype end = 0;  // just past the last top-level character that is no blank or semicolon
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!QuoteCloser(c).isNull()) {
            i = SkipQuoted(text, i);
            end = i;
            continue;
        }
        if (!IsBlank(c) && c != u';')
            end = i + 1;
        ++i;
    }
    return text.left(end);
}

}  // namespace

QString LowerCaseOutsideLiterals(const QString& text)
{
    QString result = text;
    qsizetype i = 0;
    while (i < result.size()) {
        const QChar c = result[i];
        if (!QuoteCloser(c).isNull()) {
            i = SkipQuoted(result, i);
            continue;
        }
        if (c >= u'A' && c <= u'Z')
            result[i] = QChar(c.unicode() + (u'a' - u'A'));
        ++i;
    }
    return result;
}

TSelectSqlExpression::TSelectSqlExpression(const QString& statement)
{
    const QString s = LowerCaseOutsideLiterals(WithoutFinalSemicolons(TrimBlanks(statement)));
    const qsizetype selectLength = 6;
    if (!s.startsWith(QLatin1StringView("select")) || s.size() <= selectLength || IsWordChar(s[selectLength]))
        throw ESqlExpressionError(QStringLiteral("SQL is not \"select\""));

    const auto hits = FindClauses(s, selectLength);
    const TClauseHit& from = hits[int(TClause::From)];
    if (from.Start < 0)
        throw ESqlExpressionError(QStringLiteral("Wrong \"select\" SQL. \"From\" not found."));

    // Each clause runs to the start of the next one found after it.
    auto partOf = [&](TClause clause) -> QString {
        const TClauseHit& hit = hits[int(clause)];
        if (hit.Start < 0)
            return {};
        qsizetype end = s.size();
        for (const TClauseHit& other : hits)
            if (other.Start > hit.Start && other.Start < end)
                end = other.Start;
        return TrimBlanks(QStringView(s).mid(hit.End, end - hit.End));
    };

    FFields = TrimBlanks(QStringView(s).mid(selectLength, from.Start - selectLength));
    FFrom = partOf(TClause::From);
    if (FFrom.isEmpty())
        throw ESqlExpressionError(QStringLiteral("Wrong \"select\" SQL. \"From\" not found."));
    SetWhere(partOf(TClause::Where));
    FGroupBy = partOf(TClause::GroupBy);
    FHaving = partOf(TClause::Having);
    FOrder = partOf(TClause::OrderBy);

    // A compound statement or one whose rows are limited cannot take a condition among its own
    // parts: in a union it would reach the last select only, after a limit it would not be SQL.
    // Such a statement is filtered and counted as a whole, as a sub-select.
    const qsizetype afterFrom = from.End;
    for (QLatin1StringView word :
         {QLatin1StringView("union"), QLatin1StringView("intersect"), QLatin1StringView("except"), QLatin1StringView("limit")}) {
        if (FindTopLevelWord(s, afterFrom, word) >= 0) {
            FWhole = s;
            break;
        }
    }
    // Distinct rows are counted as rows of their own, not as the rows they were made from.
    FDistinct = WordAt(FFields, 0, QLatin1StringView("distinct"));
}

QString TSelectSqlExpression::BuildSQL(const QString& condition) const
{
    if (!FWhole.isEmpty())
        return condition.isEmpty()
                   ? FWhole
                   : QStringLiteral("select * from (") + FWhole + QStringLiteral(") filtered_rows where ") + condition;
    QString sql = QStringLiteral("select ") + FFields + QStringLiteral(" from ") + FFrom;
    if (!Where().isEmpty())
        sql += QStringLiteral(" where (") + Where() + u')';
    if (!condition.isEmpty()) {
        if (!Where().isEmpty())
            sql += QStringLiteral(" AND (") + condition + u')';
        else
            sql += QStringLiteral(" where ") + condition;
    }
    if (!FGroupBy.isEmpty())
        sql += QStringLiteral(" group by ") + FGroupBy;
    if (!FHaving.isEmpty())
        sql += QStringLiteral(" having ") + FHaving;
    if (!FOrder.isEmpty())
        sql += QStringLiteral(" order by ") + FOrder;
    return sql;
}

QString TSelectSqlExpression::BuildCountSQL(const QString& condition) const
{
    if (!FWhole.isEmpty())
        return QStringLiteral("select COUNT(*) AS CNT from (") + BuildSQL(condition) + QStringLiteral(") counted_rows");
    TSelectSqlExpression counted(BuildSQL(condition));
    counted.SetOrder({});
    // A grouped or distinct statement returns one row per group: its rows are counted around it,
    // since replacing its fields would give one count per group, or count the rows before
    // duplicates go.
    if (!counted.GroupBy().isEmpty() || !counted.Having().isEmpty() || FDistinct)
        return QStringLiteral("select COUNT(*) AS CNT from (") + counted.BuildSQL() + QStringLiteral(") counted_rows");
    counted.SetFields(QStringLiteral("COUNT(*) AS CNT"));
    return counted.BuildSQL();
}
