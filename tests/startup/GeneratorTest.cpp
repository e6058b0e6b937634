// The identifier counters on a real database made from the metadata schema: reservation, case,
// parameters, transactions, the blocks of business objects and the alignment at start-up.

#include "meta/MetaSchemaDdl.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "startup/Generator.h"
#include "util/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Dir.filePath(QStringLiteral("gen.sqlite")));
        Conn.Open();
        Conn.Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        for (const QString& statement : Meta::MetaSchemaStatements())
            Conn.Execute(statement);
        Command.SetConnection(&Conn);
    }

    void Run(const QString& sql) { Conn.Execute(sql); }

    // The counter row as (value, step); none when the counter does not exist.
    std::optional<std::pair<qint64, qint64>> Counter(const QString& name)
    {
        TDataSet counter(&Conn);
        counter.SetCommandText(QStringLiteral("select value, step from tavro_generator where GenName=:n"));
        counter.Parameters().ParamByName(QStringLiteral("n")).SetValue(TVariant(name));
        counter.Open();
        if (counter.IsEmpty())
            return std::nullopt;
        return std::make_pair(counter.Fields(0).AsInteger(), counter.Fields(1).AsInteger());
    }

    qint64 CounterRows()
    {
        TDataSet rows(&Conn);
        rows.SetCommandText(QStringLiteral("select count(*) from tavro_generator"));
        rows.Open();
        return rows.Fields(0).AsInteger();
    }

    QTemporaryDir Dir;
    TConnection Conn;
    TCommand Command;
    TIdGenerator Generator{Conn, Command};
};

TEST_F(GeneratorTest, NewCounterStartsAtZeroThenCountsByItsStep)
{
    EXPECT_EQ(Generator.GenId(QStringLiteral("clients"), 0), 0);
    EXPECT_EQ(Counter(QStringLiteral("CLIENTS")), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(Generator.GenId(QStringLiteral("clients"), 0), 2);
    EXPECT_EQ(Generator.GenId(QStringLiteral("clients"), 0), 3);
    EXPECT_EQ(Counter(QStringLiteral("CLIENTS"))->first, 3);
}

TEST_F(GeneratorTest, ReservationsOnExistingCounters)
{
    struct TCase {
        qint64 Value, Step;
        int Extra;
        int First;     // returned
        qint64 After;  // stored value
        int Next;      // the following call with extra 0
    } cases[] = {
        {10, 1, 3, 11, 14, 15}, {10, 1, 0, 11, 11, 12}, {0, 1, 13, 1, 14, 15}, {100, 5, 2, 105, 107, 112}, {-5, 1, 0, -4, -4, -3},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const QString name = QStringLiteral("C%1").arg(++n);
        SCOPED_TRACE(name.toStdString());
        Run(QStringLiteral("insert into tavro_generator values ('%1', %2, %3)").arg(name).arg(c.Value).arg(c.Step));
        EXPECT_EQ(Generator.GenId(name, c.Extra), c.First);
        EXPECT_EQ(Counter(name)->first, c.After);
        EXPECT_EQ(Generator.GenId(name, 0), c.Next);
    }
}

TEST_F(GeneratorTest, NewCounterCreatedByAReservationHoldsTheEndOfItsBlock)
{
    // The caller takes 0 .. 5; none of them may come back.
    EXPECT_EQ(Generator.GenId(QStringLiteral("orders"), 5), 0);
    EXPECT_EQ(Counter(QStringLiteral("ORDERS")), std::make_pair(qint64(5), qint64(1)));
    EXPECT_EQ(Generator.GenId(QStringLiteral("orders"), 0), 6);
    // Extra 1 keeps the usual start value, which already lies past the block 0 .. 1.
    EXPECT_EQ(Generator.GenId(QStringLiteral("lines"), 1), 0);
    EXPECT_EQ(Generator.GenId(QStringLiteral("lines"), 0), 2);
}

TEST_F(GeneratorTest, NamesDifferingInCaseShareOneCounter)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"x", "X"},
        {"Order_Lines", "ORDER_LINES"},
        {"заказы", "ЗАКАЗЫ"},  // stored as given, found by the case-insensitive comparison
    };
    for (const auto& [lower, upper] : pairs) {
        SCOPED_TRACE(lower);
        const qint64 before = CounterRows();
        EXPECT_EQ(Generator.GenId(QString::fromUtf8(lower), 0), 0);
        EXPECT_EQ(Generator.GenId(QString::fromUtf8(upper), 0), 2);
        EXPECT_EQ(CounterRows(), before + 1);
    }
    EXPECT_EQ(TIdGenerator::CounterKey(QStringLiteral("abc_ёж9")), QStringLiteral("ABC_ёж9"));
}

TEST_F(GeneratorTest, CounterNameIsOnlyAParameter)
{
    const QString names[] = {
        QStringLiteral("o'brien"),
        QStringLiteral("x' or '1'='1"),
        QStringLiteral("a'); drop table tavro_generator; --"),
    };
    Run(QStringLiteral("insert into tavro_generator values ('X', 50, 1)"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Generator.GenId(name, 0), 0);
        EXPECT_EQ(Generator.GenId(name, 0), 2);
        EXPECT_EQ(Counter(TIdGenerator::CounterKey(name))->first, 2);
    }
    EXPECT_EQ(Counter(QStringLiteral("X"))->first, 50);
}

TEST_F(GeneratorTest, ReservationJoinsTheCallersTransaction)
{
    Run(QStringLiteral("insert into tavro_generator values ('T', 10, 1)"));
    Conn.BeginTrans();
    EXPECT_EQ(Generator.GenId(QStringLiteral("t"), 4), 11);
    EXPECT_TRUE(Conn.InTransaction());
    Conn.RollbackTrans();
    EXPECT_EQ(Counter(QStringLiteral("T"))->first, 10);

    Conn.BeginTrans();
    EXPECT_EQ(Generator.GenId(QStringLiteral("t"), 0), 11);
    Conn.CommitTrans();
    EXPECT_EQ(Counter(QStringLiteral("T"))->first, 11);
    // On its own a reservation leaves no transaction open.
    Generator.GenId(QStringLiteral("t"), 0);
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(GeneratorTest, FailedReservationChangesNothing)
{
    struct TCase {
        const char* Row;
        int Extra;
    } cases[] = {
        {"('NV', null, 1)", 0},
        {"('NS', 5, null)", 0},
        {"('BIG', 2147483640, 1)", 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        Run(QStringLiteral("insert into tavro_generator values %1").arg(QString::fromUtf8(c.Row)));
        const QString name = QString::fromUtf8(c.Row).section(QLatin1Char('\''), 1, 1);
        EXPECT_ANY_THROW(Generator.GenId(name, c.Extra));
        EXPECT_FALSE(Conn.InTransaction());
    }
    EXPECT_EQ(Counter(QStringLiteral("BIG"))->first, 2147483640);

    Conn.BeginTrans();
    Run(QStringLiteral("insert into tavro_generator values ('KEEP', 1, 1)"));
    EXPECT_ANY_THROW(Generator.GenId(QStringLiteral("nv"), 0));
    EXPECT_TRUE(Conn.InTransaction());  // the caller's own work is the caller's to decide
    Conn.CommitTrans();
    EXPECT_TRUE(Counter(QStringLiteral("KEEP")).has_value());
}

TEST_F(GeneratorTest, BlocksServeConsecutiveIdentifiersWithoutTheDatabase)
{
    Run(QStringLiteral("insert into tavro_generator values ('ITEMS', 100, 1)"));
    Generator.SetBlockExtraSource([] { return 5; });
    TIdBlock block;
    EXPECT_EQ(Generator.NextBlockId(QStringLiteral("items"), block), 101);
    EXPECT_EQ(Counter(QStringLiteral("ITEMS"))->first, 106);
    for (int expected = 102; expected <= 106; ++expected) {
        // The database no longer decides: a counter changed behind the block's back is not read.
        Run(QStringLiteral("update tavro_generator set value=9000 where GenName='ITEMS'"));
        EXPECT_EQ(Generator.NextBlockId(QStringLiteral("items"), block), expected);
    }
    EXPECT_EQ(Generator.NextBlockId(QStringLiteral("items"), block), 9001);
    EXPECT_EQ(block.End, 9006);
}

TEST_F(GeneratorTest, RandomBlocksAreSixToFourteenIdentifiers)
{
    Run(QStringLiteral("insert into tavro_generator values ('R', 0, 1)"));
    TIdBlock block;
    for (int i = 0; i < 40; ++i) {
        const int first = Generator.NextBlockId(QStringLiteral("r"), block);
        const int size = block.End - first + 1;
        EXPECT_GE(size, 6);
        EXPECT_LE(size, 14);
        EXPECT_EQ(Counter(QStringLiteral("R"))->first, block.End);
        block.Next = block.End;  // use up the block
    }
}

TEST_F(GeneratorTest, FreshObjectBlockNeverRepeatsItsIdentifiers)
{
    Generator.SetBlockExtraSource([] { return 7; });
    TIdBlock block;
    QList<int> ids;
    for (int i = 0; i < 20; ++i)
        ids << Generator.NextBlockId(QStringLiteral("fresh"), block);
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_GT(ids[i], ids[i - 1]) << i;
    EXPECT_EQ(ids.first(), 0);
}

TEST_F(GeneratorTest, AlignmentMovesCountersAboveTheData)
{
    Run(QStringLiteral("create table full_table (id integer primary key)"));
    Run(QStringLiteral("insert into full_table values (100), (7)"));
    Run(QStringLiteral("create table empty_table (id integer primary key)"));
    Run(QStringLiteral("create table ahead_table (id integer primary key)"));
    Run(QStringLiteral("insert into ahead_table values (5)"));
    Run(QStringLiteral("create table idless_table (name text)"));
    const char* objects[] = {
        "('tavro_object', 'tavro_objects')", "('full', 'full_table')",     "('empty', 'empty_table')", "('ahead', 'ahead_table')",
        "('missing', 'no_such_table')",      "('idless', 'idless_table')", "('notable', '')",          "('nulltable', null)",
    };
    for (const char* values : objects)
        Run(QStringLiteral("insert into tavro_objects (obj_name, table_name) values %1").arg(QString::fromUtf8(values)));
    Run(QStringLiteral("insert into tavro_generator values ('EMPTY', 10, 1)"));
    Run(QStringLiteral("insert into tavro_generator values ('AHEAD', 50, 1)"));
    Run(QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, v_order) "
                       "values (1, 2, 'a', 0, 1, 'A', 40), (2, 2, 'b', 0, 1, 'B', 12)"));

    Generator.AlignWithData();

    struct TExpect {
        const char* Counter;
        std::optional<qint64> Value;
    } expected[] = {
        {"FULL", 102},   // created (0 handed out, value 1), then moved past the maximum 100
        {"EMPTY", 11},   // an empty table keeps its counter: one identifier consumed
        {"AHEAD", 51},   // already above its data
        {"MISSING", 1},  // a table that cannot be read is skipped after the counter was made
        {"IDLESS", 1},  {"NOTABLE", std::nullopt}, {"NULLTABLE", std::nullopt}, {"ORDER", 42},
    };
    for (const TExpect& e : expected) {
        SCOPED_TRACE(e.Counter);
        const auto counter = Counter(QString::fromUtf8(e.Counter));
        ASSERT_EQ(counter.has_value(), e.Value.has_value());
        if (counter) {
            EXPECT_EQ(counter->first, *e.Value);
        }
    }
    EXPECT_EQ(Generator.GenId(QStringLiteral("full"), 0), 103);
    EXPECT_EQ(Generator.GenId(QStringLiteral("order"), 4), 43);
    EXPECT_FALSE(Conn.InTransaction());

    // A second start-up consumes one identifier per counter and moves nothing else.
    Generator.AlignWithData();
    EXPECT_EQ(Counter(QStringLiteral("FULL"))->first, 104);
    EXPECT_EQ(Counter(QStringLiteral("ORDER"))->first, 48);
}

// Table names come from metadata and are used as names only: a key word or a blank in one still
// names its table, and a name that reads as more statement names no table at all.
TEST_F(GeneratorTest, AlignmentTakesTableNamesAsNames)
{
    Run(QStringLiteral("create table \"group\" (id integer primary key)"));
    Run(QStringLiteral("insert into \"group\" values (30)"));
    Run(QStringLiteral("create table \"order lines\" (id integer primary key)"));
    Run(QStringLiteral("insert into \"order lines\" values (60)"));
    Run(QStringLiteral("create table plain (id integer primary key)"));
    const struct {
        const char* Object;
        const char* Table;
        qint64 Counter;
    } cases[] = {
        {"groups", "group", 32},  // moved past the maximum, as for any table
        {"lines", "order lines", 62},
        {"sneaky", "plain where 0 union select 1000000", 1},
    };
    for (const auto& c : cases)
        Run(QStringLiteral("insert into tavro_objects (obj_name, table_name) values ('%1', '%2')")
                .arg(QString::fromUtf8(c.Object), QString::fromUtf8(c.Table)));
    Generator.AlignWithData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Object);
        ASSERT_TRUE(Counter(QString::fromUtf8(c.Object).toUpper()).has_value());
        EXPECT_EQ(Counter(QString::fromUtf8(c.Object).toUpper())->first, c.Counter);
    }
}

// The import's counter is named after the table, the business objects' after the objects: a
// block for the table starts above the table's rows and above every block of its objects, and
// the objects' next blocks start past it.
TEST_F(GeneratorTest, TableBlocksStayClearOfTheRowsAndOfTheObjectsBlocks)
{
    struct TCase {
        const char* What;
        const char* Rows;  // ids already in the table; "" for none
        std::optional<qint64> TableCounter;
        std::optional<qint64> ObjectCounter;  // the counter of the object "stock_obj" over the table
        int Extra;
        int First;
    } cases[] = {
        {"fresh table, no counters", "", std::nullopt, std::nullopt, 3, 1},
        {"table counter behind the rows", "(7), (40)", 5, std::nullopt, 0, 41},
        {"table counter behind an object's block", "(7), (40)", 5, 60, 2, 61},
        {"object counter behind the rows", "(90)", std::nullopt, 12, 4, 91},
        {"table counter ahead of all", "(3)", 500, 20, 1, 501},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Run(QStringLiteral("drop table if exists stock"));
        Run(QStringLiteral("delete from tavro_generator"));
        Run(QStringLiteral("delete from tavro_objects"));
        Run(QStringLiteral("create table stock (id integer primary key, name text)"));
        if (*c.Rows)
            Run(QStringLiteral("insert into stock (id) values %1").arg(QString::fromUtf8(c.Rows)));
        Run(QStringLiteral(
            "insert into tavro_objects (obj_name, table_name) values ('stock_obj', 'STOCK'), ('other', 'elsewhere')"));
        if (c.TableCounter)
            Run(QStringLiteral("insert into tavro_generator values ('STOCK', %1, 1)").arg(*c.TableCounter));
        if (c.ObjectCounter)
            Run(QStringLiteral("insert into tavro_generator values ('STOCK_OBJ', %1, 1)").arg(*c.ObjectCounter));

        EXPECT_EQ(Generator.GenTableId(QStringLiteral("stock"), c.Extra), c.First);
        const qint64 last = c.First + c.Extra;
        EXPECT_EQ(Counter(QStringLiteral("STOCK"))->first, last);
        EXPECT_EQ(Counter(QStringLiteral("STOCK_OBJ")), std::make_pair(last, qint64(1)));
        EXPECT_FALSE(Counter(QStringLiteral("OTHER")).has_value()) << "objects over other tables are not touched";
        EXPECT_FALSE(Conn.InTransaction());

        // Rows the import wrote, then a new block of the business object, then the next import.
        for (qint64 id = c.First; id <= last; ++id)
            Run(QStringLiteral("insert into stock (id) values (%1)").arg(id));
        Generator.SetBlockExtraSource([] { return 5; });
        TIdBlock block;
        EXPECT_EQ(Generator.NextBlockId(QStringLiteral("stock_obj"), block), last + 1);
        EXPECT_EQ(Generator.GenTableId(QStringLiteral("stock"), 0), last + 7) << "past the object's block, used or not";
    }
}

// An object named like its table shares the table's counter; a table that cannot be read is an
// error that leaves the counters as they were.
TEST_F(GeneratorTest, NegativeReservationsAreRefusedByEveryCounter)
{
    Run(QStringLiteral("create table goods (id integer primary key)"));
    Run(QStringLiteral("insert into tavro_generator values ('GOODS', 10, 1)"));
    const struct {
        const char* What;
        std::function<int()> Reserve;
    } cases[] = {
        {"object counter", [&] { return Generator.GenId(QStringLiteral("goods"), -5); }},
        {"new object counter", [&] { return Generator.GenId(QStringLiteral("fresh"), -1); }},
        {"table counter", [&] { return Generator.GenTableId(QStringLiteral("goods"), -5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_THROW(c.Reserve(), ERangeError);
        EXPECT_EQ(Counter(QStringLiteral("GOODS"))->first, 10);
        EXPECT_FALSE(Counter(QStringLiteral("FRESH")).has_value());
        EXPECT_FALSE(Conn.InTransaction());
    }
    // Nothing handed out before is handed out again.
    EXPECT_EQ(Generator.GenId(QStringLiteral("goods"), 0), 11);
}

TEST_F(GeneratorTest, TableBlocksOfASharedCounterAndOfAMissingTable)
{
    Run(QStringLiteral("create table goods (id integer primary key)"));
    Run(QStringLiteral("insert into goods values (30)"));
    Run(QStringLiteral("insert into tavro_objects (obj_name, table_name) values ('Goods', 'goods')"));
    Run(QStringLiteral("insert into tavro_generator values ('GOODS', 10, 1)"));
    EXPECT_EQ(Generator.GenTableId(QStringLiteral("goods"), 2), 31);
    EXPECT_EQ(Counter(QStringLiteral("GOODS"))->first, 33);
    EXPECT_EQ(CounterRows(), 1);

    EXPECT_THROW(Generator.GenTableId(QStringLiteral("no_such_table"), 0), EDatabaseError);
    EXPECT_FALSE(Counter(QStringLiteral("NO_SUCH_TABLE")).has_value());
    EXPECT_FALSE(Conn.InTransaction());
}

TEST_F(GeneratorTest, AlignmentWithoutFieldEntriesLeavesOrderAtItsStart)
{
    Generator.AlignWithData();
    EXPECT_EQ(Counter(QStringLiteral("ORDER")), std::make_pair(qint64(1), qint64(1)));
}

}  // namespace
