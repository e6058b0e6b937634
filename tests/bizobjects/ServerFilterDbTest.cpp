// Server filters on a loaded object: the large-table decision against real row counts, the
// rebuilt statement, system parameters, reading columns without rows, ExecSQL with its macros.

#include "BizObjectTestSupport.h"

#include "bizobjects/ServerFilter.h"
#include "util/DateTime.h"

using namespace BizTest;

namespace {

// The identifiers run from 1 to count without gaps, so a condition such as id<=2 leaves a known
// number of rows. One arg call fills both places: row 3 is named "Клиент 3".
QStringList ClientRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("insert into clients (id, name) values (%1, 'Клиент %1')").arg(i);
    return rows;
}

}  // namespace

class ServerFilterDbTest : public TBizObjectFixture {};

TEST_F(ServerFilterDbTest, LargeTableBoundaryIsStrictlyAboveTheLimit)
{
    // With the limit at 5, five rows still count as small and the sixth makes the table large.
    WriteSettings(QStringLiteral("VeryLargeTable=5"));
    for (const auto& [rows, large] : {std::pair{5, false}, std::pair{6, true}}) {
        SCOPED_TRACE(rows);
        MakeDatabase(ClientRows(rows));
        Open();
        TBizObject& o = Clients();
        EXPECT_EQ(o.IsLargeTable(), large);
        EXPECT_EQ(o.UseGridMode(), large);
        // The decision also picks the cursor: a large table stays on the server, a small one is
        // fetched to the client.
        EXPECT_EQ(o.DataSet().CursorLocation(), large ? TCursorLocation::Server : TCursorLocation::Client);
        EXPECT_EQ(o.DataSet().RecordCount(), rows);
        // A condition that leaves fewer rows decides again.
        EXPECT_TRUE(ApplyServerFilter(o, QStringLiteral("id<=2")));
        // In the second round the table turns from large to small, because the count is taken with
        // the condition applied: 2 rows against a limit of 5.
        EXPECT_FALSE(o.IsLargeTable());
        EXPECT_TRUE(o.DataSet().Active());
        EXPECT_EQ(o.DataSet().RecordCount(), 2);
        // Releases this round's module before the next round makes its own database.
        DMod.reset();
    }
}

TEST_F(ServerFilterDbTest, ModesOfTheObjectFlagsOverrideTheCount)
{
    WriteSettings(QStringLiteral("VeryLargeTable=5"));
    // Both rounds contradict the count: flag 4 makes a table of one row large, and flag 8 keeps
    // one of ten rows small although the limit is 5.
    for (const auto& [flags, rows, large] : {std::tuple{4, 1, true}, std::tuple{8, 10, false}}) {
        SCOPED_TRACE(flags);
        MakeDatabase(ClientRows(rows) + QStringList{QStringLiteral("update tavro_objects set flags=%1 where id=20").arg(flags)});
        Open();
        TBizObject& o = Clients();
        EXPECT_EQ(o.IsLargeTable(), large);
        EXPECT_EQ(o.LargeTableMode(), flags == 4 ? TLargeTableMode::Always : TLargeTableMode::Never);
        DMod.reset();
    }
}

TEST_F(ServerFilterDbTest, ConditionsReplaceOnlyWhenGivenAndKeepTheirLiterals)
{
    // The names differ only in case, so a comparison that ignored it would find two rows.
    MakeDatabase(QStringList{QStringLiteral("insert into clients (id, name) values (1, 'ABC')"),
                             QStringLiteral("insert into clients (id, name) values (2, 'abc')"),
                             QStringLiteral("insert into clients (id, name) values (3, 'x')")});
    Open();
    TBizObject& o = Clients();
    o.Filter().SetCriteria(QByteArray("criteria"));
    ApplyServerFilter(o, QStringLiteral("name='ABC'"));
    // The count alone would not reveal a condition turned to lower case, as name='abc' also finds
    // one row; the text of the statement does.
    EXPECT_EQ(o.DataSet().CommandText(), QStringLiteral("select * from clients where name='ABC'"));
    EXPECT_EQ(o.DataSet().RecordCount(), 1);
    // Criteria describe the condition they were saved with, so a new condition text discards them.
    EXPECT_TRUE(o.Filter().Criteria().isEmpty());

    // An empty condition keeps the current one and reopens.
    o.Filter().SetCriteria(QByteArray("kept"));
    ApplyServerFilter(o, QString());
    EXPECT_EQ(o.Filter().ConditionText(), QStringLiteral("name='ABC'"));
    EXPECT_EQ(o.Filter().Criteria(), QByteArray("kept"));
    EXPECT_EQ(o.DataSet().RecordCount(), 1);
    EXPECT_FALSE(o.DataSet().ControlsDisabled());

    // A closed data set stays closed.
    o.DataSet().Close();
    // The caller closed the data set, so the new condition only changes the statement. The Open
    // below then finds rows 2 and 3.
    ApplyServerFilter(o, QStringLiteral("id>1"));
    EXPECT_FALSE(o.DataSet().Active());
    o.DataSet().Open();
    EXPECT_EQ(o.DataSet().RecordCount(), 2);
}

TEST_F(ServerFilterDbTest, FailingConditionRestoresTheViewsAndReportsTheError)
{
    MakeDatabase(ClientRows(3));
    Open();
    TBizObject& o = Clients();
    int applied = 0;
    // Counts the calls of the hook, which is expected once even though the filter fails.
    SetServerFilterAppliedHook([&](TBizObject&) { ++applied; });
    EXPECT_THROW(ApplyServerFilter(o, QStringLiteral("no_such_column=1")), EDatabaseError);
    // The hook refers to a local counter and must be gone before the test ends.
    SetServerFilterAppliedHook(nullptr);
    // The count failed too, which means large.
    EXPECT_TRUE(o.IsLargeTable());
    // Controls are enabled again although the call threw; otherwise the views would stay frozen.
    EXPECT_FALSE(o.DataSet().ControlsDisabled());
    EXPECT_EQ(applied, 1);
}

TEST_F(ServerFilterDbTest, SystemParametersAreFilledAfterEveryChangeOfTheStatement)
{
    // Rows 1 to 4 each satisfy one part of the condition: the user's name, the user number 2, the
    // role 12, and a birth date before now. Row 5 satisfies none, so an unfiltered result would
    // give 5. The parameter names are written in mixed case on purpose.
    MakeDatabase(QStringList{
        QStringLiteral(
            "update tavro_objects set query='select * from clients where name=:RP_USERNAME or qty=:rp_usernum or qty=:Rp_RoleId or born<:RP_NOW' where id=20"),
        QStringLiteral("insert into clients (id, name) values (1, 'IVANOVA')"),
        QStringLiteral("insert into clients (id, qty) values (2, 2)"),
        QStringLiteral("insert into clients (id, qty) values (3, 12)"),
        QStringLiteral("insert into clients (id, born) values (4, '2001-01-01')"),
        QStringLiteral("insert into clients (id, name, qty) values (5, 'x', 99)"),
    });
    Open();
    TBizObject& o = Clients();
    EXPECT_EQ(o.DataSet().RecordCount(), 4);
    // The three lookups use a different spelling from the statement in places, such as RP_ROLEID
    // for Rp_RoleId.
    TParams& parameters = o.DataSet().Parameters();
    EXPECT_EQ(parameters.ParamByName(QStringLiteral("RP_USERNAME")).Value(), TVariant(QStringLiteral("IVANOVA")));
    EXPECT_EQ(parameters.ParamByName(QStringLiteral("rp_usernum")).Value(), TVariant(2));
    EXPECT_EQ(parameters.ParamByName(QStringLiteral("RP_ROLEID")).Value(), TVariant(12));
    EXPECT_EQ(parameters.ParamByName(QStringLiteral("RP_NOW")).Value().Type(), TVarType::Date);
    ApplyServerFilter(o, QStringLiteral("id<5"));
    // The statement has been rebuilt, and its parameters need values again before rows 1 to 4 can
    // match.
    EXPECT_EQ(o.DataSet().RecordCount(), 4);
    ApplyServerFilter(o, QStringLiteral("id>2"));
    // Only rows 3 and 4 remain. The condition has to apply to the whole chain of "or": joined to
    // its last part alone, it would let rows 1 and 2 through and give 4.
    EXPECT_EQ(o.DataSet().RecordCount(), 2);
}

TEST_F(ServerFilterDbTest, ColumnDefinitionsAreReadWithoutRows)
{
    MakeDatabase(ClientRows(2));
    Open();
    std::unique_ptr<TDataSet> work = DMod->CreateDataSet();
    work->SetCommandText(QStringLiteral("select id, name from clients"));
    // Opened first to show that reading the columns also works on an active data set, which is
    // closed afterwards.
    work->Open();
    const QList<TFieldDef> defs = ReadColumnDefinitions(*work);
    EXPECT_FALSE(work->Active());
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].Name, QStringLiteral("id"));
    EXPECT_EQ(defs[1].Name, QStringLiteral("name"));
    EXPECT_EQ(defs[1].Size, 50);
    // The statement is the same as before the call, so the data set can be opened again as it was.
    EXPECT_EQ(work->CommandText(), QStringLiteral("select id, name from clients"));
}

TEST_F(ServerFilterDbTest, ExecSqlExpandsMacrosAndTakesParametersFromTheRow)
{
    MakeDatabase(
        QStringList{QStringLiteral("insert into clients (id, name, qty) values (7, 'O''Brien', 3)"),
                    QStringLiteral("create table journal (who text(50), uid integer, role integer, what text(50), n integer)")});
    Open();
    TBizObject& o = Clients();
    // Macros are replaced in the text, in any case of their names, while :qty is passed as a
    // parameter. Both take their values from the object's current row.
    o.ExecSQL(
        QStringLiteral("insert into journal values ('<%=USER.NAME%>', <%=user.id%>, <%=user.role%>, '<%=FLD.Name%>', :qty)"));
    std::unique_ptr<TDataSet> journal = DMod->CreateDataSet();
    journal->SetCommandText(QStringLiteral("select * from journal"));
    journal->Open();
    ASSERT_EQ(journal->RecordCount(), 1);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("who")).AsString(), QStringLiteral("IVANOVA"));
    EXPECT_EQ(journal->FieldByName(QStringLiteral("uid")).AsInteger(), 2);
    EXPECT_EQ(journal->FieldByName(QStringLiteral("role")).AsInteger(), 12);
    // The macro stands between quotes, so the apostrophe in the value must be doubled on the way
    // in; otherwise the literal would end after the "O".
    EXPECT_EQ(journal->FieldByName(QStringLiteral("what")).AsString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(journal->FieldByName(QStringLiteral("n")).AsInteger(), 3);
    journal->Close();

    // Another data set's row, and an empty text that does nothing.
    std::unique_ptr<TDataSet> other = DMod->CreateDataSet();
    other->SetCommandText(QStringLiteral("select 'другой' as name, 42 as qty"));
    other->Open();
    // The row of the given data set takes the place of the object's own, so n becomes 42 and not
    // 3.
    ExecSQL(o, QStringLiteral("insert into journal (what, n) values ('<%=fld.name%>', :qty)"), other.get());
    EXPECT_NO_THROW(ExecSQL(o, QString()));
    EXPECT_EQ(Scalar(QStringLiteral("select n from journal where what='другой'")), TVariant(qint64(42)));
    // One row from each insertion; the empty text added none.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from journal")).AsInteger(), 2);
}

TEST_F(ServerFilterDbTest, MacrosPutValuesInTheFormTheDatabaseComparesThemIn)
{
    // The row is written by the program itself, so each column holds its value as the program
    // stores it; a macro of it must then find the row again, quoted or not.
    MakeDatabase(QStringList{QStringLiteral("insert into clients (id, name) values (7, 'O''Brien')"),
                             QStringLiteral("create table found (what text(50))")});
    Open();
    TBizObject& o = Clients();
    TDataSet& d = o.DataSet();
    d.Edit();
    d.FieldByName(QStringLiteral("amount")).SetAsFloat(7.5);
    d.FieldByName(QStringLiteral("born"))
        .SetValue(TVariant::FromDateTime(EncodeDateTime(QDateTime(QDate(2018, 6, 4), QTime(10, 30)))));
    d.FieldByName(QStringLiteral("sf_ro")).SetAsBoolean(true);
    d.FieldByName(QStringLiteral("qty")).SetAsInteger(-3);
    // 0.1 has no exact binary form, so the macro must write enough digits to read back as the same
    // number, or the comparison for equality finds nothing.
    d.FieldByName(QStringLiteral("duration")).SetAsFloat(0.1);
    // The values have to be in the table before the loop, because its conditions search there.
    d.Post();
    // The amount is tried bare and in quotes, since scripts may write a number either way.
    const struct {
        const char* Condition;
    } cases[] = {
        {"amount = <%=fld.amount%>"}, {"amount = '<%=fld.amount%>'"}, {"duration = <%=fld.duration%>"},
        {"born = '<%=fld.born%>'"},   {"sf_ro = <%=fld.sf_ro%>"},     {"qty = <%=fld.qty%>"},
        {"name = '<%=fld.name%>'"},   {"id = <%=fld.id%>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Condition);
        // Without this a row left by the previous case would let a condition that finds nothing
        // pass.
        ExecSQL(o, QStringLiteral("delete from found"));
        // The macro takes its value from the current row and the condition looks for that row in
        // the table. If the two forms differ, nothing is inserted and the name is missing below.
        ExecSQL(o, QStringLiteral("insert into found select name from clients where ") + QString::fromUtf8(c.Condition));
        EXPECT_EQ(Scalar(QStringLiteral("select what from found")), TVariant(QStringLiteral("O'Brien")));
    }
}

TEST_F(ServerFilterDbTest, AGoodFilterAfterABadOneReopensTheDataSet)
{
    MakeDatabase(ClientRows(3));
    Open();
    TBizObject& o = Clients();
    ASSERT_TRUE(o.DataSet().Active());
    EXPECT_THROW(ApplyServerFilter(o, QStringLiteral("no_such_column=1")), EDatabaseError);
    // The failure came while reopening, so the data set is left closed although the caller never
    // closed it.
    EXPECT_FALSE(o.DataSet().Active());
    // An empty text keeps the bad condition, so it fails again rather than answer success over a
    // closed data set.
    EXPECT_THROW(ApplyServerFilter(o, QString()), EDatabaseError);
    EXPECT_FALSE(o.DataSet().Active());
    // The data set is closed at this point, yet a good condition opens it: a close caused by a
    // failed filter is not treated like one made by the caller.
    EXPECT_TRUE(ApplyServerFilter(o, QStringLiteral("id>1")));
    EXPECT_TRUE(o.DataSet().Active());
    EXPECT_EQ(o.DataSet().RecordCount(), 2);
    // Once it is open, an empty text only queries again.
    EXPECT_TRUE(ApplyServerFilter(o, QString()));
    // The empty text kept id>1, so rows 2 and 3 are found again.
    EXPECT_EQ(o.DataSet().RecordCount(), 2);
}
