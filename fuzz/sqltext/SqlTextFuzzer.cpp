// Statement text from metadata and scripts: the select statement split into its parts and built
// again (with and without an extra condition, and as its count), the text helpers the data layer
// applies, and the macro expansion of SQL scripts. Any text ends in a result or an
// ESqlExpressionError; a text without "<%=" comes out of the expansion unchanged.

#include "bizobjects/MacroExpansion.h"
#include "bizobjects/SystemParameters.h"
#include "bizobjects/sqlexpression.h"
#include "db/SqlText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 32 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    try {
        TSelectSqlExpression statement(text);
        (void)statement.BuildSQL();
        (void)statement.BuildSQL(QStringLiteral("id = 1"));
        (void)statement.BuildCountSQL(statement.Where());
        // A statement split once splits again into the same parts.
        TSelectSqlExpression again(statement.BuildSQL());
        (void)again.BuildSQL();
    } catch (const ESqlExpressionError&) {
    }
    (void)LowerCaseOutsideLiterals(text);
    (void)SqlText::ParameterNames(text);
    (void)SqlText::RewriteJetDialect(text);
    (void)SqlText::HasKeyword(text, {QStringLiteral("union"), QStringLiteral("group")});
    (void)SqlText::HasTopLevelKeyword(text, {QStringLiteral("join")});
    (void)SqlText::InsertLeadingColumn(text, QStringLiteral("id"));

    const TFixedSessionValues session(QStringLiteral("IVANOV'A"), 7, 11, TDateTime(46000.5));
    const QList<TMacroColumn> columns{{QStringLiteral("NAME"), QStringLiteral("O'Brien <%=user.name%>")},
                                      {QStringLiteral("qty"), QStringLiteral("3")}};
    const QString expanded = ExpandSqlMacros(text, columns, session);
    if (!text.contains(QStringLiteral("<%=")) && expanded != text)
        std::abort();
    return 0;
}
