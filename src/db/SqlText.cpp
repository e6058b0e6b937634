/*
 * Answers questions about SQL text and makes small edits to it without parsing it fully. Each
 * function runs a TSqlScanner over the statement, which steps over literals, quoted names and
 * comments, so a keyword, bracket or semicolon inside them has no effect. Some functions take bare
 * words from NextWord; others go character by character and use SkipQuoted themselves. They share
 * no state and return their results, leaving the argument as it was.
 */
#include "db/SqlText.h"

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Walks the text token by token; literals, quoted names and comments come as one token each.
struct TSqlScanner {
    // A reference, so the string has to outlive the scanner.
    const QString& Text;
    int Pos = 0;

    explicit TSqlScanner(const QString& text) : Text(text) {}

    // Skips one literal, quoted name or comment at Pos; false when there is none.
    bool SkipQuoted()
    {
        // Pos must be below the size of the text. A true result has moved Pos forward by at least
        // one, which the calling loops rely on to end; a literal that is never closed runs to the
        // end of the text.
        const int n = Text.size();
        QChar c = Text[Pos];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            QChar close = c == u'[' ? QChar(u']') : c;
            ++Pos;
            while (Pos < n) {
                if (Text[Pos] == close) {
                    // A doubled quote continues the literal, so 'it''s' is one token; the first ]
                    // ends a bracketed name.
                    if (close != u']' && Pos + 1 < n && Text[Pos + 1] == close) {
                        Pos += 2;
                        continue;
                    }
                    ++Pos;
                    return true;
                }
                ++Pos;
            }
            return true;
        }
        if (c == u'-' && Pos + 1 < n && Text[Pos + 1] == u'-') {
            while (Pos < n && Text[Pos] != u'\n')
                ++Pos;
            return true;
        }
        if (c == u'/' && Pos + 1 < n && Text[Pos + 1] == u'*') {
            int end = Text.indexOf(QStringLiteral("*/"), Pos + 2);
            Pos = end < 0 ? n : end + 2;
            return true;
        }
        return false;
    }

    // Next bare word starting at or after Pos; empty at the end. Its start is returned in start.
    QString NextWord(int* start = nullptr)
    {
        const int n = Text.size();
        while (Pos < n) {
            if (SkipQuoted())
                continue;
            // Digits count as word characters, so the 10 of "top 10" is returned as a word too.
            if (IsWordChar(Text[Pos])) {
                int begin = Pos;
                while (Pos < n && IsWordChar(Text[Pos]))
                    ++Pos;
                if (start)
                    *start = begin;
                return Text.mid(begin, Pos - begin);
            }
            ++Pos;
        }
        return QString();
    }
};

}  // namespace

QStringList SqlText::ParameterNames(const QString& sql)
{
    QStringList names;
    TSqlScanner scanner(sql);
    const int n = sql.size();
    while (scanner.Pos < n) {
        if (scanner.SkipQuoted())
            continue;
        QChar c = sql[scanner.Pos];
        // Rejects both colons of a cast: in a::text the first is followed by a colon and the
        // second preceded by one.
        if (c == u':' && scanner.Pos + 1 < n && IsWordChar(sql[scanner.Pos + 1])
            && (scanner.Pos == 0 || (sql[scanner.Pos - 1] != u':' && !IsWordChar(sql[scanner.Pos - 1])))) {
            int begin = ++scanner.Pos;
            while (scanner.Pos < n && IsWordChar(sql[scanner.Pos]))
                ++scanner.Pos;
            QString name = sql.mid(begin, scanner.Pos - begin);
            bool known = false;
            // Compared without case, and the first spelling stays: :id and a later :ID give just
            // id.
            for (const QString& existing : names)
                known = known || existing.compare(name, Qt::CaseInsensitive) == 0;
            if (!known)
                names << name;
            continue;
        }
        if (IsWordChar(c)) {
            while (scanner.Pos < n && IsWordChar(sql[scanner.Pos]))
                ++scanner.Pos;
            continue;
        }
        ++scanner.Pos;
    }
    return names;
}

// "select top 10 * from t;" becomes "select * from t limit 10". A column named top is left alone,
// because the word after it is not a number.
QString SqlText::RewriteJetDialect(const QString& sql)
{
    TSqlScanner scanner(sql);
    if (scanner.NextWord().compare(QStringLiteral("select"), Qt::CaseInsensitive) != 0)
        return sql;
    int start = 0;
    QString word = scanner.NextWord(&start);
    if (word.compare(QStringLiteral("distinct"), Qt::CaseInsensitive) == 0
        || word.compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0)
        word = scanner.NextWord(&start);
    if (word.compare(QStringLiteral("top"), Qt::CaseInsensitive) != 0)
        return sql;
    int topStart = start;
    QString count = scanner.NextWord();
    bool ok = false;
    qint64 rows = count.toLongLong(&ok);
    if (!ok || rows < 0)
        return sql;
    int restStart = scanner.Pos;
    int save = scanner.Pos;
    if (scanner.NextWord().compare(QStringLiteral("percent"), Qt::CaseInsensitive) == 0)
        return sql;  // no equivalent; the engine reports the text as it stands
    scanner.Pos = save;
    if (HasKeyword(sql.mid(restStart), {QStringLiteral("limit")}))
        return sql;
    QString rest = sql.mid(restStart).trimmed();
    // Closing semicolons have to go, since the limit is added behind the text.
    while (rest.endsWith(u';'))
        rest.chop(1);
    return sql.left(topStart) + rest + QStringLiteral(" limit ") + QString::number(rows);
}

// Finds words at any bracket depth, subselects included. The list must be in lower case, because
// only the words of the text are folded.
bool SqlText::HasKeyword(const QString& sql, const QStringList& lowerCaseWords)
{
    TSqlScanner scanner(sql);
    for (QString word = scanner.NextWord(); !word.isEmpty(); word = scanner.NextWord())
        if (lowerCaseWords.contains(word.toLower()))
            return true;
    return false;
}

bool SqlText::HasTopLevelKeyword(const QString& sql, const QStringList& lowerCaseWords)
{
    TSqlScanner scanner(sql);
    const int n = sql.size();
    int depth = 0;
    while (scanner.Pos < n) {
        if (scanner.SkipQuoted())
            continue;
        QChar c = sql[scanner.Pos];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // An extra closing bracket leaves the depth at 0, so the words after it still count as
            // top level.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (IsWordChar(c)) {
            int begin = scanner.Pos;
            while (scanner.Pos < n && IsWordChar(sql[scanner.Pos]))
                ++scanner.Pos;
            if (depth == 0 && lowerCaseWords.contains(sql.mid(begin, scanner.Pos - begin).toLower()))
                return true;
            continue;
        }
        ++scanner.Pos;
    }
    return false;
}

// "select a from t" with rowid gives "select rowid, a from t"; after all, the column follows that
// word. An empty result means that nothing was inserted: the text is no select, or it is a
// distinct one, where the new column would change which rows count as equal. A "top N" has to be
// rewritten first, or the column would land in front of it.
QString SqlText::InsertLeadingColumn(const QString& sql, const QString& column)
{
    TSqlScanner scanner(sql);
    if (scanner.NextWord().compare(QStringLiteral("select"), Qt::CaseInsensitive) != 0)
        return QString();
    int afterSelect = scanner.Pos;
    int start = 0;
    QString word = scanner.NextWord(&start);
    if (word.compare(QStringLiteral("distinct"), Qt::CaseInsensitive) == 0)
        return QString();
    if (word.compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0)
        afterSelect = scanner.Pos;
    return sql.left(afterSelect) + u' ' + column + u',' + sql.mid(afterSelect);
}

// Without a semicolon the size of the text is returned, so the text left of the result is the
// first statement either way.
qsizetype SqlText::FirstStatementEnd(const QString& sql)
{
    TSqlScanner scanner(sql);
    const int n = sql.size();
    while (scanner.Pos < n) {
        if (scanner.SkipQuoted())
            continue;
        if (sql[scanner.Pos] == u';')
            return scanner.Pos;
        ++scanner.Pos;
    }
    return n;
}

bool SqlText::IsBlank(const QString& sql)
{
    TSqlScanner scanner(sql);
    const int n = sql.size();
    while (scanner.Pos < n) {
        const QChar c = sql[scanner.Pos];
        // The check on c lets only comments be skipped; a literal or quoted name makes the text
        // not blank.
        if ((c == u'-' || c == u'/') && scanner.SkipQuoted())
            continue;
        if (!c.isSpace() && c != u';')
            return false;
        ++scanner.Pos;
    }
    return true;
}
