// Rebuilt and count statements run on a real SQLite database: they must be valid SQL and select
// what the statement and the condition together select.

#include "bizobjects/sqlexpression.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Each test gets its own in-memory database, filled before it starts and gone when the connection
// closes, so tests cannot affect each other.
class TSqliteStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &FDb), SQLITE_OK);
        Exec("create table clients (id integer, name text, city text, kind integer)");
        // The rows are chosen for the cases below: 1 and 2 differ only in the case of the name, 4
        // holds an apostrophe, and 5 holds key words inside a value.
        Exec("insert into clients values (1, 'ABC', 'Omsk', 1), (2, 'abc', 'Omsk', 1), (3, 'Def', 'Tomsk', 2),"
             " (4, 'it''s', 'Omsk', 2), (5, 'from x where y', 'Kursk', 3)");
    }
    // Closing a null handle does nothing, so this is harmless even if opening failed.
    void TearDown() override { sqlite3_close(FDb); }

    // ASSERT_EQ returns from the function that holds it, so this helper has to return void.
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(FDb); }

    // Number of rows the statement returns, or -1 when SQLite rejects it.
    int RowCount(const QString& sql)
    {
        // A failed prepare leaves this null, so the early return has nothing to finalize.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return -1;
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        // A statement left open would make sqlite3_close report the database as busy and leave it
        // open.
        sqlite3_finalize(statement);
        return rows;
    }

    // The single value of a one-row, one-column statement, or -1.
    qint64 Scalar(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return -1;
        qint64 value = -1;
        // The column count is checked as well, so a statement that still selects its own fields
        // cannot pass as a count.
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_count(statement) == 1)
            value = sqlite3_column_int64(statement, 0);
        // A second row also gives -1. This catches a grouped statement counted directly, which
        // would return one count per group.
        if (sqlite3_step(statement) != SQLITE_DONE)
            value = -1;
        sqlite3_finalize(statement);
        return value;
    }

    sqlite3* FDb = nullptr;
};

// Each case runs twice, once rebuilt and once as a count, and both must agree with the same
// number.
TEST_F(TSqliteStatements, RebuiltStatementAndItsCountSelectTheSameRows)
{
    // Rows is counted by hand from the five rows above. For "order by id limit 3" with city='Omsk'
    // the limit first takes ids 1, 2 and 3, of which two are in Omsk. Putting the condition inside
    // the statement would take ids 1, 2 and 4 and give 3. For the union all, ids 1, 2 and 1, 2, 3,
    // 4 are joined, and id>1 leaves four rows.
    const struct {
        const char* Statement;
        const char* Condition;
        int Rows;
    } cases[] = {
        {"SELECT * FROM Clients", "", 5},
        {"SELECT * FROM Clients", "City='Omsk'", 3},
        // The literal keeps its case, so only the upper-case name matches.
        {"SELECT * FROM Clients WHERE Name='ABC'", "", 1},
        {"SELECT * FROM Clients WHERE Name='ABC' OR Name='Def'", "City='Omsk'", 1},
        {"select * from clients where name='from x where y'", "kind=3", 1},
        {"select * from clients where name='it''s' order by id", "", 1},
        {"select id, (select count(*) from clients c where c.kind=clients.kind) as n from clients where id in (select id from clients where kind<3) order by id",
         "id>1", 3},
        {"select kind, count(*) from clients group by kind order by kind", "", 3},
        {"select kind, count(*) from clients where city='Omsk' group by kind having count(*)>1", "id<4", 1},
        {"select kind, count(*) from clients group by kind", "city='Omsk'", 2},
        // Statement shapes whose own parts cannot take the condition: it applies to all their rows.
        {"select * from clients order by id limit 3", "city='Omsk'", 2},
        {"select * from clients order by id limit 2 offset 1", "", 2},
        {"select * from clients where kind=1;", "city='Omsk'", 2},
        {"select * from clients ; ", "", 5},
        {"select id, city from clients where kind=1 union select id, city from clients where kind=3", "city='Omsk'", 2},
        {"select id, city from clients where kind=1 union all select id, city from clients where kind<3 order by id", "id>1", 4},
        {"select city from clients except select city from clients where kind=3", "", 2},
        {"select distinct city from clients", "", 3},
        {"select distinct city from clients where kind<3", "city<>'Tomsk'", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Statement);
        const TSelectSqlExpression e(QString::fromUtf8(c.Statement));
        const QString condition = QString::fromUtf8(c.Condition);
        EXPECT_EQ(RowCount(e.BuildSQL(condition)), c.Rows) << e.BuildSQL(condition).toStdString();
        // For "select distinct city" the count must be 3, the number of different cities, not 5,
        // the number of rows read.
        EXPECT_EQ(Scalar(e.BuildCountSQL(condition)), c.Rows) << e.BuildCountSQL(condition).toStdString();
    }
}

}  // namespace
