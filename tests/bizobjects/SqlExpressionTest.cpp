/*
 * Checks how a select statement is split into its parts and put together again, comparing exact
 * text without a database. The constructor does the split and throws when there is no select with
 * a from part; the accessors then return the parts, and BuildSQL and BuildCountSQL assemble new
 * statements with an extra condition. Key words count only outside literals, brackets and
 * parentheses, and ASCII letters outside quotes are lowered. The split table serves two tests: one
 * checks the parts, the other that a rebuilt statement splits the same way again.
 */
#include "bizobjects/sqlexpression.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts compared as UTF-8, so that a failure shows them readably.
std::string U(const QString& text) { return text.toStdString(); }

// The members follow the order of the clauses in a statement, as the tables fill them by position.
// An empty string means that the clause is absent. Key words are not part of the expected text,
// but "top 5" stays with the fields.
struct TSplitCase {
    const char* Statement;
    const char* Fields;
    const char* From;
    const char* Where;
    const char* GroupBy;
    const char* Having;
    const char* Order;
};

// Statements and the parts they split into.
const TSplitCase SplitCases[] = {
    {"SELECT * FROM T", "*", "t", "", "", "", ""},
    {"select a from t where x=1 order by a", "a", "t", "x=1", "", "", "a"},
    {"  \t\r\nselect a, b from t  \r\n", "a, b", "t", "", "", "", ""},
    {"select a from t order by a desc", "a", "t", "", "", "", "a desc"},
    {"select top 5 a from t order by a", "top 5 a", "t", "", "", "", "a"},
    {"SELECT TOP 1 * FROM Clients WHERE Id>10", "top 1 *", "clients", "id>10", "", "", ""},
    // Literals keep their case and hide key words.
    {"SELECT Name FROM Clients WHERE Name='ABC from X where Y' ORDER BY Name", "name", "clients", "name='ABC from X where Y'", "",
     "", "name"},
    {"select a from t where s='it''s WHERE' and b=\"Q ORDER BY\"", "a", "t", "s='it''s WHERE' and b=\"Q ORDER BY\"", "", "", ""},
    {"select [Order Date] from [Big Table] where [From]=1", "[Order Date]", "[Big Table]", "[From]=1", "", "", ""},
    // Parentheses: sub-selects in the fields, in the from part and in the condition.
    {"select a, (select max(b) from u where u.k=t.k) as m from t where x in (select k from v where (w=1 and (z=2))) order by a",
     "a, (select max(b) from u where u.k=t.k) as m", "t", "x in (select k from v where (w=1 and (z=2)))", "", "", "a"},
    {"select q.a from (select a from t where b=1) q where q.a>2", "q.a", "(select a from t where b=1) q", "q.a>2", "", "", ""},
    {"select a from t inner join u on (t.id=u.id) where (x=1)", "a", "t inner join u on (t.id=u.id)", "(x=1)", "", "", ""},
    // Grouping.
    {"select k, count(*) from t where x=1 group by k having count(*)>1 order by k", "k, count(*)", "t", "x=1", "k", "count(*)>1",
     "k"},
    {"select k, sum(v) from t group by k", "k, sum(v)", "t", "", "k", "", ""},
    {"select k from t group by k having min(v)>0", "k", "t", "", "k", "min(v)>0", ""},
    // Line breaks, tabs and parentheses around key words.
    {"select a\r\nfrom t\r\nwhere\tx=1\r\norder\r\n  by a", "a", "t", "x=1", "", "", "a"},
    {"select count(*)from t where(x=1)", "count(*)", "t", "(x=1)", "", "", ""},
    // Words that merely contain key words.
    {"select from_date, t.order from orders_from t where wherever=1", "from_date, t.order", "orders_from t", "wherever=1", "", "",
     ""},
    // Letters other than ASCII keep their case.
    {"SELECT Имя FROM Клиенты WHERE Город='Москва'", "Имя", "Клиенты", "Город='Москва'", "", "", ""},
};

// Every part is compared for every statement, so text that slips from one clause into its
// neighbour fails in both. SCOPED_TRACE names the statement, since the table line does not appear
// in a failure.
TEST(SelectSqlExpression, SplitsStatementsIntoTheirParts)
{
    for (const TSplitCase& c : SplitCases) {
        SCOPED_TRACE(c.Statement);
        const TSelectSqlExpression e(QString::fromUtf8(c.Statement));
        EXPECT_EQ(U(e.Fields()), std::string(c.Fields));
        EXPECT_EQ(U(e.From()), std::string(c.From));
        EXPECT_EQ(U(e.Where()), std::string(c.Where));
        EXPECT_EQ(U(e.GroupBy()), std::string(c.GroupBy));
        EXPECT_EQ(U(e.Having()), std::string(c.Having));
        EXPECT_EQ(U(e.Order()), std::string(c.Order));
    }
}

// Used for both the rebuilt statements and the count statements; an empty Condition means that no
// filter is added.
struct TBuildCase {
    const char* Statement;
    const char* Condition;
    const char* Expected;
};

// The statement's own condition is put in parentheses even when nothing is added, while a
// condition that stands alone goes in bare. The parentheses matter with "x=1 or y=2" and "b=2":
// AND binds tighter than OR, so without them b=2 would restrict only y=2. A union or limit is
// wrapped as a sub-select only when there is a condition to apply; with an empty one it comes back
// as it was.
const TBuildCase BuildCases[] = {
    {"SELECT * FROM T", "a=1", "select * from t where a=1"},
    {"SELECT * FROM T", "", "select * from t"},
    {"select a from t where x=1 order by a", "b=2", "select a from t where (x=1) AND (b=2) order by a"},
    {"select a from t where x=1 order by a", "", "select a from t where (x=1) order by a"},
    {"select a from t where x=1 or y=2", "b=2", "select a from t where (x=1 or y=2) AND (b=2)"},
    // The condition is used as given; the statement's literals keep their case.
    {"SELECT Name FROM Clients WHERE Name='ABC'", "City='Omsk'", "select name from clients where (name='ABC') AND (City='Omsk')"},
    {"select top 10 a from t order by a", "b=1", "select top 10 a from t where b=1 order by a"},
    // The condition goes before the grouping, not after it.
    {"select k, count(*) from t group by k having count(*)>1 order by k", "x=1",
     "select k, count(*) from t where x=1 group by k having count(*)>1 order by k"},
    {"select k, count(*) from t where y=2 group by k", "x=1", "select k, count(*) from t where (y=2) AND (x=1) group by k"},
    {"select a, (select max(b) from u) m from t", "a>0", "select a, (select max(b) from u) m from t where a>0"},
    // A final semicolon goes; a limit or a union is filtered as a whole.
    {"select a from t where x=1;", "b=2", "select a from t where (x=1) AND (b=2)"},
    {"select a from t order by a limit 5", "b=1", "select * from (select a from t order by a limit 5) filtered_rows where b=1"},
    {"select a from t union select a from u", "a>0",
     "select * from (select a from t union select a from u) filtered_rows where a>0"},
    {"select a from t union select a from u", "", "select a from t union select a from u"},
    {"select a from t where s='x union y limit 1'", "b=1", "select a from t where (s='x union y limit 1') AND (b=1)"},
};

// The comparison is on exact text, so blanks, the capital AND and the parentheses are all part of
// what is checked. Whether such statements run is a separate question that text alone cannot
// answer.
TEST(SelectSqlExpression, RebuildsWithAnExtraCondition)
{
    for (const TBuildCase& c : BuildCases) {
        SCOPED_TRACE(c.Statement);
        const TSelectSqlExpression e(QString::fromUtf8(c.Statement));
        EXPECT_EQ(U(e.BuildSQL(QString::fromUtf8(c.Condition))), std::string(c.Expected));
    }
}

// Guards against a rebuild that moves or loses text: the output of BuildSQL is fed back to the
// constructor and compared with the first split, part by part.
TEST(SelectSqlExpression, RebuiltStatementSplitsIntoTheSameParts)
{
    for (const TSplitCase& c : SplitCases) {
        SCOPED_TRACE(c.Statement);
        const TSelectSqlExpression first(QString::fromUtf8(c.Statement));
        const TSelectSqlExpression second(first.BuildSQL());
        EXPECT_EQ(U(second.Fields()), U(first.Fields()));
        EXPECT_EQ(U(second.From()), U(first.From()));
        // The condition is the one part that changes, since each rebuild adds a pair of
        // parentheses: x=1 comes back as (x=1), and (x=1) as ((x=1)). An empty condition must stay
        // empty and not turn into ().
        EXPECT_EQ(U(second.Where()), U(first.Where().isEmpty() ? QString() : u'(' + first.Where() + u')'));
        EXPECT_EQ(U(second.GroupBy()), U(first.GroupBy()));
        EXPECT_EQ(U(second.Having()), U(first.Having()));
        EXPECT_EQ(U(second.Order()), U(first.Order()));
    }
}

// Two messages tell the failures apart. The first is for text that does not start with the word
// select followed by something more, so "select" alone and "selectx" both get it. The second is
// for a select whose from is missing, has nothing after it, or is hidden in a literal or an
// unclosed parenthesis, as in "select max(a from t".
TEST(SelectSqlExpression, RejectsStatementsThatAreNoSelectWithFrom)
{
    const struct {
        const char* Statement;
        const char* Message;
    } cases[] = {
        {"update t set a=1", "SQL is not \"select\""},
        {"", "SQL is not \"select\""},
        {"select", "SQL is not \"select\""},
        {"selectx from t", "SQL is not \"select\""},
        {"insert into t select * from u", "SQL is not \"select\""},
        {"select 1", "Wrong \"select\" SQL. \"From\" not found."},
        {"select a, b", "Wrong \"select\" SQL. \"From\" not found."},
        {"select 'a from t'", "Wrong \"select\" SQL. \"From\" not found."},
        {"select max(a from t", "Wrong \"select\" SQL. \"From\" not found."},
        {"select a from   ", "Wrong \"select\" SQL. \"From\" not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Statement);
        try {
            TSelectSqlExpression e(QString::fromUtf8(c.Statement));
            // Reached only if the constructor did not throw. ADD_FAILURE records this and lets the
            // remaining statements run.
            ADD_FAILURE() << "no exception";
        } catch (const ESqlExpressionError& error) {
            EXPECT_EQ(U(error.Message()), std::string(c.Message));
        }
    }
}

// An open quote or parenthesis hides everything after it, so in "where s='abc order by x" the
// order by stays in the condition and Order is empty. Surplus closing parentheses hide nothing:
// after "x=1))" the order by is still found. An order by with nothing after it gives an empty
// part, whereas an empty from is an error.
TEST(SelectSqlExpression, BrokenQuotesAndParenthesesEndTheSplitCleanly)
{
    // What is found in broken text is left for the database to reject; the split itself must
    // stop at the end of the text.
    const TSplitCase cases[] = {
        {"select a from t where s='abc order by x", "a", "t", "s='abc order by x", "", "", ""},
        {"select a from t where (x=1 order by a", "a", "t", "(x=1 order by a", "", "", ""},
        {"select a from t where x=1)) order by a", "a", "t", "x=1))", "", "", "a"},
        {"select a from [t", "a", "[t", "", "", "", ""},
        {"select a from t where \"", "a", "t", "\"", "", "", ""},
        {"select a from t order by", "a", "t", "", "", "", ""},
    };
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Statement);
        const TSelectSqlExpression e(QString::fromUtf8(c.Statement));
        EXPECT_EQ(U(e.Fields()), std::string(c.Fields));
        EXPECT_EQ(U(e.From()), std::string(c.From));
        EXPECT_EQ(U(e.Where()), std::string(c.Where));
        EXPECT_EQ(U(e.Order()), std::string(c.Order));
    }
}

// The field list gives way to COUNT(*) and the order by is dropped, as it cannot change a number
// of rows. A grouped statement has to become a sub-select, because COUNT(*) beside a group by
// would return one row for each group.
TEST(SelectSqlExpression, CountStatementCountsTheFilteredRows)
{
    // The added condition is treated differently here than in BuildSQL: its names are lowered too,
    // so Name='ABC' becomes name='ABC', and it is put in parentheses even when it stands alone.
    // The literal keeps its case in both.
    const TBuildCase cases[] = {
        {"select a, b from t where x=1 order by a", "b=2", "select COUNT(*) AS CNT from t where ((x=1) and (b=2))"},
        {"SELECT * FROM T", "", "select COUNT(*) AS CNT from t"},
        {"SELECT * FROM T", "Name='ABC'", "select COUNT(*) AS CNT from t where (name='ABC')"},
        {"select top 5 a from t order by a", "", "select COUNT(*) AS CNT from t"},
        // Grouped rows are counted around the statement: one row, one count.
        {"select k, count(*) from t group by k order by k", "x=1",
         "select COUNT(*) AS CNT from (select k, count(*) from t where (x=1) group by k) counted_rows"},
    };
    for (const TBuildCase& c : cases) {
        SCOPED_TRACE(c.Statement);
        const TSelectSqlExpression e(QString::fromUtf8(c.Statement));
        EXPECT_EQ(U(e.BuildCountSQL(QString::fromUtf8(c.Condition))), std::string(c.Expected));
    }
}

// Four kinds of quoting protect their text: apostrophes, double quotes, square brackets and
// backquotes. A doubled quote, as in 'IT''S', does not end the protection, and an unclosed literal
// keeps its case up to the end of the text. Letters beyond ASCII stay as they are even outside
// quotes, so Город keeps its capital while AND and X next to it are lowered.
TEST(LowerCaseOutsideLiterals, LowersOnlyAsciiLettersOutsideQuotes)
{
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"SELECT A FROM T WHERE N='ABC'", "select a from t where n='ABC'"},
        {"N='IT''S' AND M=\"Q\"\"Q\" OR [Big Col]=`X`", "n='IT''S' and m=\"Q\"\"Q\" or [Big Col]=`X`"},
        {"Город='МОСКВА' AND X=1", "Город='МОСКВА' and x=1"},
        {"N='UNCLOSED", "n='UNCLOSED"},
        {"ÀÉ Z", "ÀÉ z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(LowerCaseOutsideLiterals(QString::fromUtf8(c.Text))), std::string(c.Expected)) << c.Text;
}

}  // namespace
