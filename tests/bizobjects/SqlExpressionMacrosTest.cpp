/*
 * Checks two ways session data reaches SQL: macros such as <%=fld.id%> and <%=user.name%> expanded
 * in a statement's text, and parameter names such as RP_USERNAME mapped to typed values. Both draw
 * on a fixed session, and the macros also read a row of named columns. Each test passes literal
 * text in and compares the result, so no database is involved. The session and row constants are
 * shared, so a change to either alters the expected values of several cases.
 */
#include "bizobjects/MacroExpansion.h"
#include "bizobjects/SystemParameters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U(const QString& text) { return text.toStdString(); }

// The apostrophe in the name is needed: it shows whether user values are quoted as field values
// are. 45000.5 fixes the clock, so rp_now has an exact expected value.
const TFixedSessionValues Session(QStringLiteral("O'BRIEN"), 42, 7, 45000.5);

// The columns "Name" and "name" differ only in case. Lookup ignores case and the first match wins,
// so <%=fld.name%> in any spelling gives the first value.
const QList<TMacroColumn> Row = {
    {QStringLiteral("Name"), QStringLiteral("Д'Артаньян")},
    {QStringLiteral("ID"), QStringLiteral("15")},
    {QStringLiteral("Note"), QStringLiteral("<%=user.id%>")},
    {QStringLiteral("Empty"), QString()},
    {QStringLiteral("name"), QStringLiteral("second column of the same name")},
};

// Expansion is a single pass. The value of fld.note is itself <%=user.id%> and must come out as
// that text, not as 42. In x=<%=<%=user.id%> the first opening mark stays as plain text and the
// macro inside it still becomes 42.
TEST(SqlMacros, ReplacesEveryMacroWithItsQuotedValue)
{
    const struct {
        const char* Sql;
        const char* Expected;
    } cases[] = {
        {"update t set a='<%=fld.name%>' where id=<%=fld.id%>", "update t set a='Д''Артаньян' where id=15"},
        {"select '<%=FLD.Name%>', '<%=Fld.NAME%>'", "select 'Д''Артаньян', 'Д''Артаньян'"},
        {"insert into log values('<%=user.name%>', <%=user.id%>, <%=USER.ROLE%>)", "insert into log values('O''BRIEN', 42, 7)"},
        {"a='<%=fld.empty%>'", "a=''"},
        // A value that looks like a macro is put in as it is.
        {"n='<%=fld.note%>'", "n='<%=user.id%>'"},
        // Unknown names stay as written; so do unfinished macros.
        {"x='<%=fld.nosuch%>' and y='<%=user.login%>'", "x='<%=fld.nosuch%>' and y='<%=user.login%>'"},
        {"x=<%=user.id", "x=<%=user.id"},
        {"x=<%=<%=user.id%>", "x=<%=42"},
        {"<%=user.id%><%=user.role%>", "427"},
        {"no macros at all", "no macros at all"},
        {"", ""},
        // Blanks are part of the name.
        {"x=<%= user.id %>", "x=<%= user.id %>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(ExpandSqlMacros(QString::fromUtf8(c.Sql), Row, Session)), std::string(c.Expected)) << c.Sql;
}

// The macro supplies only the doubled apostrophes; the surrounding quotes belong to the statement.
// Here x' becomes x'', so the rest of the value stays part of the literal.
TEST(SqlMacros, DoubledQuotesKeepTheValueInsideItsLiteral)
{
    const QList<TMacroColumn> row = {{QStringLiteral("a"), QStringLiteral("x'; drop table t; --")}};
    EXPECT_EQ(U(ExpandSqlMacros(QStringLiteral("select * from t where a='<%=fld.a%>'"), row, Session)),
              "select * from t where a='x''; drop table t; --'");
}

TEST(SystemParameters, MapsParameterNamesToSessionValues)
{
    const struct {
        const char* Name;
        TVariant Expected;
    } cases[] = {
        {"RP_USERNAME", TVariant(QStringLiteral("O'BRIEN"))},
        {"rp_username", TVariant(QStringLiteral("O'BRIEN"))},
        {"Rp_UserNum", TVariant(42)},
        {"RP_ROLEID", TVariant(7)},
        {"rp_now", TVariant::FromDateTime(45000.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto value = SystemParameterValue(QString::fromUtf8(c.Name), Session);
        ASSERT_TRUE(value.has_value());
        // The type is compared apart from the value, so a number returned as text is reported as a
        // type mismatch.
        EXPECT_EQ(value->Type(), c.Expected.Type());
        EXPECT_EQ(*value, c.Expected);
    }
    // Only whole names match, in any case: a prefix, an empty name or a trailing blank gives no
    // value rather than an error.
    for (const char* other : {"RP_USER", "USERNAME", "", "RP_NOW ", "id"})
        EXPECT_FALSE(SystemParameterValue(QString::fromUtf8(other), Session).has_value()) << other;
}

TEST(SystemParameters, NowIsTheClockUnlessFixed)
{
    // Without a fourth argument the session has no fixed time, so Now must fall between two
    // readings of the clock.
    const TFixedSessionValues live(QStringLiteral("U"), 1, 1);
    const TDateTime before = Now();
    const TDateTime now = SystemParameterValue(TSystemParameter::Now, live).AsDateTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, Now());
}

TEST(SystemParameters, IdentifiersBeyond32BitsKeepTheirValue)
{
    // 1 << 40 does not fit in 32 bits, so narrowing anywhere on the way would change it.
    const TFixedSessionValues big(QStringLiteral("U"), qint64(1) << 40, -3);
    EXPECT_EQ(SystemParameterValue(TSystemParameter::UserNum, big).AsInteger(), qint64(1) << 40);
    EXPECT_EQ(SystemParameterValue(TSystemParameter::RoleId, big).Type(), TVarType::Integer);
}

}  // namespace
