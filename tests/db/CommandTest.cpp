/*
 * Checks how SQL text with named parameters is split, bound and run through TCommand and TDataSet.
 * Parameters appear as soon as the command text is set, are given values by index or name, and are
 * read when the command runs. The database tests share the fixture's connection, Conn, and create
 * the tables they need, so they expect to start without a table t.
 */
#include "DbTestSupport.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

using CommandTest = TDbTest;

TEST(SqlTextTest, ParameterNamesInOrderOutsideLiterals)
{
    // Names come in order of first appearance and without repeats: :a, :B, :a gives a and B.
    // Colons in quotes, brackets, comments and the :: cast are not parameters.
    struct Case {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a=:a and b=:B and c=:a", {"a", "B"}},
        {"select ':no', \":nor\", [x:y] from t where d=:d -- :comment", {"d"}},
        {"select * from t where t='12:30' and x = :x /* :y */", {"x"}},
        {"select a::text from t", {}},
        {"update t set v=:новое where id=:id", {"новое", "id"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::ParameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST_F(CommandTest, ParametersByNameAndIndexPreparedOnce)
{
    Conn.Execute("create table t (id int, name text(20))");
    TCommand cmd(&Conn);
    cmd.SetCommandText("insert into t (name, id) values (:name, :id)");
    // The list is filled before Prepare, in the order of the text, so index 0 is "name" and index
    // 1 is "id".
    ASSERT_EQ(cmd.Parameters().Count(), 2);
    EXPECT_EQ(cmd.Parameters()[0].Name(), "name");
    cmd.Prepare();
    for (int i = 1; i <= 3; ++i) {
        cmd.Parameters()[1].SetValue(i);
        cmd.Parameters().ParamByName("NAME").SetValue(QStringLiteral("n%1").arg(i));
        EXPECT_EQ(cmd.Execute(), 1);
    }
    EXPECT_THROW(cmd.Parameters().ParamByName("missing"), EDatabaseError);
    try {
        cmd.Parameters().ParamByName("missing");
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Параметр 'missing' не найден"));
    }
    TDataSet ds(&Conn);
    ds.SetCommandText("select id, name from t where id >= :low order by id");
    ds.Parameters()[0].SetValue(2);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("name").AsString(), "n2");
}

TEST_F(CommandTest, ChangedRowsOfTheStatementItself)
{
    Conn.Execute("create table t (v int)");
    EXPECT_EQ(Conn.Execute("insert into t values (1), (2), (3)"), 3);
    // Creating a table must report 0, not the 3 rows left over from the insert before it.
    EXPECT_EQ(Conn.Execute("create table u (v int)"), 0);
    TCommand cmd(&Conn);
    cmd.SetCommandText("update t set v = v + 1 where v > :v");
    cmd.Parameters()[0].SetValue(1);
    // Only 2 and 3 exceed the bound 1, so two rows change.
    EXPECT_EQ(cmd.Execute(), 2);
    cmd.SetCommandText("create index tv on t (v)");
    EXPECT_EQ(cmd.Execute(), 0);
}

TEST_F(CommandTest, SeveralStatementsRunInOrder)
{
    TCommand cmd(&Conn);
    cmd.SetCommandText("create table t (v int); insert into t values (:v); insert into t values (:v)");
    cmd.Parameters().ParamByName("v").SetValue(7);
    // The result counts the last statement only. Both inserts take the same :v, which the sum of
    // 14 below confirms.
    EXPECT_EQ(cmd.Execute(), 1);
    TDataSet ds(&Conn);
    ds.SetCommandText("select sum(v) as s from t");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("s").AsInteger(), 14);
}

TEST_F(CommandTest, ErrorsComeAsDatabaseErrors)
{
    TCommand cmd(&Conn);
    cmd.SetCommandText("insert into missing values (1)");
    EXPECT_THROW(cmd.Execute(), EDatabaseError);
    // A command without a connection takes text but can't run it.
    TCommand unbound;
    unbound.SetCommandText("select 1");
    EXPECT_THROW(unbound.Execute(), EDatabaseError);
}

TEST_F(CommandTest, ScalarIsTheFirstValueOrNull)
{
    Conn.Execute("create table t (v int); insert into t values (4), (6)");
    TCommand cmd(&Conn);
    cmd.SetCommandText("select count(*) as cnt from t where v > :v");
    cmd.Parameters()[0].SetValue(5);
    EXPECT_EQ(cmd.ExecuteScalar(), TVariant(1));
    cmd.SetCommandText("select v from t where v > 100");
    // No row matches, and the result is a Null rather than an error.
    EXPECT_TRUE(cmd.ExecuteScalar().IsNull());
}
