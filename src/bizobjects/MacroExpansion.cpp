/*
 * Replaces known <%=name%> marks in an SQL text, from left to right, with a column's text or a
 * session value. Inserted values are not scanned again. Texts get their apostrophes doubled but no
 * quotes around them, so the SQL has to supply those.
 */
#include "bizobjects/MacroExpansion.h"

#include <optional>

namespace {

const QString MacroOpen = QStringLiteral("<%=");
const QString MacroClose = QStringLiteral("%>");
const QString ColumnPrefix = QStringLiteral("fld.");

// No value means an unknown name, whose mark stays in the SQL; an empty column text is a value and
// makes the mark vanish.
std::optional<QString> MacroValue(QStringView name, const QList<TMacroColumn>& columns, const TSessionValues& session)
{
    if (name.startsWith(ColumnPrefix, Qt::CaseInsensitive)) {
        const QStringView column = name.mid(ColumnPrefix.size());
        for (const TMacroColumn& candidate : columns)
            if (column.compare(candidate.Name, Qt::CaseInsensitive) == 0)
                return QuoteDoubled(candidate.Text);
        return std::nullopt;
    }
    if (name.compare(u"user.name", Qt::CaseInsensitive) == 0)
        return QuoteDoubled(session.UserLogin());
    if (name.compare(u"user.id", Qt::CaseInsensitive) == 0)
        return QString::number(session.UserId());
    if (name.compare(u"user.role", Qt::CaseInsensitive) == 0)
        return QString::number(session.UserRoleId());
    return std::nullopt;
}

}  // namespace

QString QuoteDoubled(const QString& text)
{
    QString result = text;
    result.replace(u'\'', QStringLiteral("''"));
    return result;
}

QString ExpandSqlMacros(const QString& sql, const QList<TMacroColumn>& columns, const TSessionValues& session)
{
    QString result;
    result.reserve(sql.size());
    qsizetype position = 0;
    while (position < sql.size()) {
        const qsizetype open = sql.indexOf(MacroOpen, position);
        if (open < 0)
            break;
        const qsizetype nameStart = open + MacroOpen.size();
        const qsizetype close = sql.indexOf(MacroClose, nameStart);
        if (close < 0)
            break;
        result += QStringView(sql).mid(position, open - position);
        const auto value = MacroValue(QStringView(sql).mid(nameStart, close - nameStart), columns, session);
        if (value) {
            result += *value;
            position = close + MacroClose.size();
        } else {
            // Not a macro of ours: keep its opening and look for one inside it.
            result += MacroOpen;
            // With user id 7, "<%=a<%=user.id%>" first yields the unknown name "a<%=user.id";
            // going on just after the first opening finds the inner mark and gives "<%=a7".
            position = nameStart;
        }
    }
    // Copies what follows the last replacement, including an opening that has no close.
    result += QStringView(sql).mid(position);
    return result;
}
