// The data layer on a PostgreSQL server: the same data sets, commands and parameters as on the
// embedded database, values of every kind there and back, the engine's errors, time-outs and the
// server cursor.

#include "ServerTestSupport.h"

#include "db/Command.h"
#include "db/DataSet.h"
#include "db/SqlDialect.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

class ServerDriverTest : public TServerTest {
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        Conn.Execute(
            QStringLiteral("create table samples (id integer primary key, name text(40) collate nocase, note memo, amount float, "
                           "count integer, big bigint, paid bit, born datetime, picture image, price currency)"));
    }
};

TEST_F(ServerDriverTest, KindAndConnectionStringHideThePassword)
{
    EXPECT_EQ(Conn.Kind(), TConnectionKind::Server);
    EXPECT_EQ(Conn.Dialect().Engine(), TSqlEngine::PostgreSql);
    TConnection other;
    other.SetDatabaseServer(QStringLiteral("postgresql://clerk:s3cret@localhost/office?password=s3cret&sslmode=disable"));
    EXPECT_EQ(other.Kind(), TConnectionKind::Server);
    EXPECT_FALSE(other.ConnectionString().contains(QLatin1String("s3cret"))) << other.ConnectionString().toStdString();
    EXPECT_TRUE(other.ConnectionString().contains(QLatin1String("clerk:***@localhost")))
        << other.ConnectionString().toStdString();
}

TEST_F(ServerDriverTest, AFailedConnectNamesTheServerWithoutThePassword)
{
    TConnection other;
    other.SetDatabaseServer(QStringLiteral("postgresql://clerk:s3cret@/nosuchdb?host=/nonexistent-socket-folder"));
    try {
        other.Open();
        FAIL() << "connected to a server that does not exist";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().contains(QLatin1String("s3cret"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("nosuchdb"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(other.Connected());
}

TEST_F(ServerDriverTest, ValuesOfEveryKindComeBackAsTheyWent)
{
    QByteArray picture("\x00\x01\xff\xfe png\x00", 10);
    const TDateTime born = EncodeDateTime(QDateTime(QDate(1987, 6, 5), QTime(14, 30, 15, 250)));
    {
        TDataSet samples(&Conn);
        samples.SetCommandText(QStringLiteral("select * from samples"));
        samples.Open();
        samples.Append();
        samples.FieldByName(QStringLiteral("id")).SetValue(TVariant(1));
        samples.FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("Ёлкин Пётр «Ъ»")));
        samples.FieldByName(QStringLiteral("note")).SetValue(TVariant(QStringLiteral("строка\nвторая 'кавычки'")));
        samples.FieldByName(QStringLiteral("amount")).SetValue(TVariant(0.1 + 0.2));
        samples.FieldByName(QStringLiteral("count")).SetValue(TVariant(-2147483647));
        samples.FieldByName(QStringLiteral("big")).SetValue(TVariant(qint64(9007199254740993)));
        samples.FieldByName(QStringLiteral("paid")).SetValue(TVariant(true));
        samples.FieldByName(QStringLiteral("born")).SetValue(TVariant::FromDateTime(born));
        samples.FieldByName(QStringLiteral("picture")).SetValue(TVariant(picture));
        samples.FieldByName(QStringLiteral("price")).SetValue(TVariant::FromCurrency(12.3456));
        samples.Post();
        samples.Append();
        samples.FieldByName(QStringLiteral("id")).SetValue(TVariant(2));
        samples.Post();  // every other column null
    }
    TDataSet samples(&Conn);
    samples.SetCommandText(QStringLiteral("select * from samples order by id"));
    samples.Open();
    ASSERT_EQ(samples.RecordCount(), 2);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("name")).Kind(), TFieldKind::String);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("name")).Size(), 40);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("note")).Kind(), TFieldKind::Memo);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("paid")).Kind(), TFieldKind::Boolean);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("born")).Kind(), TFieldKind::DateTime);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("picture")).Kind(), TFieldKind::Blob);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("price")).Kind(), TFieldKind::Currency);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Ёлкин Пётр «Ъ»"));
    EXPECT_EQ(samples.FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("строка\nвторая 'кавычки'"));
    EXPECT_DOUBLE_EQ(samples.FieldByName(QStringLiteral("amount")).AsFloat(), 0.1 + 0.2);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("count")).AsInteger(), -2147483647);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("big")).Value().AsInteger(), qint64(9007199254740993));
    EXPECT_TRUE(samples.FieldByName(QStringLiteral("paid")).AsBoolean());
    EXPECT_DOUBLE_EQ(samples.FieldByName(QStringLiteral("born")).Value().AsDateTime(), born);
    EXPECT_EQ(samples.FieldByName(QStringLiteral("picture")).Value().AsBytes(), picture);
    EXPECT_NEAR(samples.FieldByName(QStringLiteral("price")).AsFloat(), 12.3456, 1e-9);
    samples.Next();
    for (int i = 1; i < samples.FieldCount(); ++i)
        EXPECT_TRUE(samples.Fields(i).IsNull()) << samples.Fields(i).FieldName().toStdString();
}

TEST_F(ServerDriverTest, ParametersFiltersAndLikeIgnoreCaseAsTheEmbeddedDatabaseDoes)
{
    Conn.Execute(QStringLiteral(
        "insert into samples (id, name, born, paid) values (1, 'Ёлка', '2024-03-01', 1), (2, 'ёлочка', '2024-04-01', 0), "
        "(3, 'Сосна', '2023-01-01', 1)"));
    struct {
        const char* Sql;
        int Rows;
    } cases[] = {
        {"select * from samples where name like 'ЁЛ%'", 2},
        {"select * from samples where name like :pattern", 2},
        {"select * from samples where paid = 1", 2},
        {"select * from samples where born >= #2024-01-01#", 2},
        {"select * from samples where born < #01/15/2024#", 1},
        {"select top 2 * from samples order by id", 2},
        {"select * from samples where id in (:first, :second) and id <> :first", 1},
        {"select * from [samples] where ifnull(note, 'x') = 'x'", 3},
        {"select iif(paid = 1, 'yes', 'no') as answer from samples where id = 3", 1},
    };
    for (const auto& c : cases) {
        TDataSet query(&Conn);
        query.SetCommandText(QString::fromUtf8(c.Sql));
        if (TParam* p = query.Parameters().FindParam(QStringLiteral("pattern")))
            p->SetValue(TVariant(QStringLiteral("%Л%")));
        if (TParam* p = query.Parameters().FindParam(QStringLiteral("first")))
            p->SetValue(TVariant(1));
        if (TParam* p = query.Parameters().FindParam(QStringLiteral("second")))
            p->SetValue(TVariant(2));
        query.Open();
        EXPECT_EQ(query.RecordCount(), c.Rows) << c.Sql;
    }
}

TEST_F(ServerDriverTest, CommandsRunWithParametersScalarsAndTransactions)
{
    TCommand insert(&Conn);
    insert.SetCommandText(QStringLiteral("insert into samples (id, name) values (:id, :name)"));
    for (int id = 1; id <= 3; ++id) {
        insert.Parameters().ParamByName(QStringLiteral("id")).SetValue(TVariant(id));
        insert.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("имя %1").arg(id)));
        EXPECT_EQ(insert.Execute(), 1);
    }
    TCommand scalar(&Conn);
    scalar.SetCommandText(QStringLiteral("select count(*) from samples"));
    EXPECT_EQ(scalar.ExecuteScalar().AsInteger(), 3);
    // The sum of integers is an integer, that of fractions a fraction, as in the embedded database.
    TCommand sum(&Conn);
    sum.SetCommandText(QStringLiteral("select sum(id) from samples"));
    EXPECT_EQ(sum.ExecuteScalar().Type(), TVarType::Int64);
    sum.SetCommandText(QStringLiteral("select sum(id) / 4.0 from samples"));
    EXPECT_DOUBLE_EQ(sum.ExecuteScalar().AsFloat(), 1.5);

    Conn.BeginTrans();
    EXPECT_TRUE(Conn.InTransaction());
    EXPECT_EQ(Conn.Execute(QStringLiteral("update samples set count = 7; delete from samples where id = 3")), 1);
    Conn.RollbackTrans();
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(scalar.ExecuteScalar().AsInteger(), 3);

    try {
        Conn.Execute(QStringLiteral("select nosuchcolumn from samples"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("nosuchcolumn"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Conn.TableNames(), QStringList{QStringLiteral("samples")});
    EXPECT_EQ(Conn.ColumnNames(QStringLiteral("samples")).size(), 10);
}

TEST_F(ServerDriverTest, AStatementPastItsTimeOutIsStoppedWithTheTimeOutMessage)
{
    TCommand sleep(&Conn);
    sleep.SetCommandText(QStringLiteral("select pg_sleep(30)"));
    sleep.SetCommandTimeout(1);
    QElapsedTimer timer;
    timer.start();
    try {
        sleep.Execute();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Истекло время ожидания выполнения запроса"));
    }
    EXPECT_LT(timer.elapsed(), 20000);
    // The connection goes on serving statements.
    EXPECT_EQ(Conn.Execute(QStringLiteral("insert into samples (id) values (1)")), 1);
}

TEST_F(ServerDriverTest, AServerCursorReadsOnDemandAndLetsTheConnectionWorkMeanwhile)
{
    Conn.Execute(QStringLiteral("insert into samples (id, name) select g, 'row ' || g from generate_series(1, 5000) g"));
    TDataSet rows(&Conn);
    rows.SetCursorLocation(TCursorLocation::Server);
    rows.SetCacheSize(100);
    rows.SetCommandText(QStringLiteral("select * from samples order by id"));
    rows.Open();
    EXPECT_FALSE(rows.AllFetched());
    EXPECT_LT(rows.FetchedRecordCount(), 5000);
    EXPECT_EQ(rows.RecordCount(), 5000);
    // Other statements run while the cursor is open, edits of its rows among them.
    rows.Edit();
    rows.FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("первая")));
    rows.Post();
    rows.Last();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("id")).AsInteger(), 5000);
    EXPECT_TRUE(rows.AllFetched());
    TDataSet check(&Conn);
    check.SetCommandText(QStringLiteral("select name from samples where id = 1"));
    check.Open();
    EXPECT_EQ(check.Fields(0).AsString(), QStringLiteral("первая"));
}

TEST_F(ServerDriverTest, InsertOrReplaceAndInsertOrIgnoreKeepOneRowPerKey)
{
    Conn.Execute(QStringLiteral(
        "create table links (name text(20) not null, source integer not null, target integer, primary key (name, source))"));
    for (int target : {1, 2}) {
        TCommand replace(&Conn);
        replace.SetCommandText(QStringLiteral("insert or replace into links (name, source, target) values (:name, 7, :target)"));
        replace.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("a")));
        replace.Parameters().ParamByName(QStringLiteral("target")).SetValue(TVariant(target));
        replace.Execute();
    }
    Conn.Execute(QStringLiteral("insert or ignore into links (name, source, target) values ('a', 7, 3); "
                                "insert or ignore into links (name, source, target) values ('b', 7, 4)"));
    TDataSet links(&Conn);
    links.SetCommandText(QStringLiteral("select name, target from links order by name"));
    links.Open();
    ASSERT_EQ(links.RecordCount(), 2);
    EXPECT_EQ(links.Fields(1).AsInteger(), 2);
    links.Next();
    EXPECT_EQ(links.Fields(1).AsInteger(), 4);
}

TEST_F(ServerDriverTest, AStatementRunAgainSeesColumnsAddedMeanwhileByThisOrAnotherSession)
{
    Conn.Execute(QStringLiteral("insert into samples (id, name) values (1, 'one')"));
    auto openSamples = [this](TDataSet& samples) {
        samples.SetCommandText(QStringLiteral("select * from samples"));
        samples.Open();
    };
    int columns = 0;
    {
        TDataSet samples(&Conn);
        openSamples(samples);
        columns = samples.FieldCount();
    }
    // This session's own change of the definition, then another user's.
    Conn.Execute(QStringLiteral("alter table samples add column mine integer"));
    {
        TDataSet samples(&Conn);
        openSamples(samples);
        EXPECT_EQ(samples.FieldCount(), columns + 1);
        samples.Edit();
        samples.FieldByName(QStringLiteral("mine")).SetValue(TVariant(5));
        samples.Post();
    }
    auto other = OtherUser();
    other->Execute(QStringLiteral("alter table samples add column theirs text(10)"));
    for (int round = 0; round < 2; ++round) {
        TDataSet samples(&Conn);
        openSamples(samples);
        ASSERT_EQ(samples.FieldCount(), columns + 2) << "round " << round;
        EXPECT_EQ(samples.FieldByName(QStringLiteral("mine")).AsInteger(), 5);
        EXPECT_TRUE(samples.FieldByName(QStringLiteral("theirs")).IsNull());
    }
}

}  // namespace
