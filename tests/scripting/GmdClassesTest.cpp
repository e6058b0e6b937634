// The classes of unit "GMD" as scripts see them: the null rules of GetFieldValue, unknown fields,
// edit state on SetFieldValue, Post and Cancel in browse state, Locate case rules on TBizObject
// and TSQL, SetFilter keeping its condition, Refresh, TSQL's open failures and parameters.

#include "ScriptTestSupport.h"

#include "scripting/ScriptObjects.h"

using namespace ScriptTest;

// Checks the script classes from two sides: by calling the ScriptBizObject functions directly from
// C++, and by running PASCAL texts that use TBizObject, TSQL and TSQLCommand. Each test builds a
// small goods database with just the rows it needs, opens it and then acts, in that order. What a
// script prints is gathered in Output and its errors in the recorded dialogs, while Scalar asks
// the database itself, which tells an edit still pending in the data set from one that has been
// posted.
class GmdClassesTest : public TScriptFixture {};

TEST_F(GmdClassesTest, GetFieldValueOfNullFieldsFollowsTheKindOfTheField)
{
    // Giving the id alone leaves the other fields of the row null.
    MakeDatabase({}, {QStringLiteral("insert into goods (id) values (1)")});
    Open();
    struct TCase {
        const char* Field;
        TVarType Type;
    } cases[] = {
        {"qty", TVarType::Integer},
        {"price", TVarType::Double},
        {"name", TVarType::String},
        {"born", TVarType::Unassigned},
    };
    for (const TCase& c : cases) {
        const TVariant value = ScriptBizObject::GetFieldValue(Goods(), QString::fromLatin1(c.Field));
        // A null number comes back as a zero of its own type and a null text as an empty string,
        // so scripts can calculate and join without a check. A date has no such neutral value and
        // stays unassigned.
        EXPECT_EQ(value.Type(), c.Type) << c.Field;
        if (value.IsNumeric()) {
            EXPECT_EQ(value.AsFloat(), 0.0) << c.Field;
        }
        if (value.IsString()) {
            EXPECT_TRUE(value.AsString().isEmpty()) << c.Field;
        }
    }
    // The same as a script reads them.
    RunText(QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n"
                           "  PrintLn(VarToStr(o['qty'] + 1));\n  PrintLn('[' + o['name'] + ']');\n"
                           "  if VarIsEmpty(o.GetFieldValue('born')) then PrintLn('empty');\n"
                           "  if VarIsNull(o.OldValue('born')) then PrintLn('old null');\nend."));
    // The null qty counts as 0, so adding 1 prints 1, and the null name leaves nothing between the
    // brackets. For the date the two readers differ: GetFieldValue gives an empty variant,
    // OldValue a null one.
    EXPECT_EQ(Output, QStringLiteral("1\n[]\nempty\nold null\n")) << Boxes();
}

TEST_F(GmdClassesTest, UnknownFieldsNameTheFieldAndTheObject)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id) values (1)")});
    Open();
    // Gives the message of the exception a call throws, or an empty string when it throws nothing.
    // The last check of this test relies on the empty string as its sign of success.
    auto messageOf = [](auto call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    TBizObject& goods = Goods();
    EXPECT_EQ(messageOf([&] { ScriptBizObject::GetFieldValue(goods, QStringLiteral("Colour")); }),
              QStringLiteral("Field \"Colour\" in object \"GOODS\" not found."));
    EXPECT_EQ(messageOf([&] { ScriptBizObject::SetFieldValue(goods, QStringLiteral("Colour"), TVariant(1)); }),
              QStringLiteral("Field \"Colour\" in object \"GOODS\" not found."));
    // OldValue words its message without the object, unlike the two calls above.
    EXPECT_EQ(messageOf([&] { ScriptBizObject::OldValue(goods, QStringLiteral("Colour")); }),
              QStringLiteral("Field \"Colour\" not found."));
    // Field names of the data set are found in any case.
    EXPECT_EQ(messageOf([&] { ScriptBizObject::GetFieldValue(goods, QStringLiteral("QTY")); }), QString());
}

TEST_F(GmdClassesTest, SetFieldValueEditsTheRecordWithoutPostingIt)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, name) values (1, 'Бумага')")});
    Open();
    TBizObject& goods = Goods();
    // Post and Cancel in browse state do nothing.
    EXPECT_NO_THROW(ScriptBizObject::Post(goods));
    EXPECT_NO_THROW(ScriptBizObject::Cancel(goods));
    // The data set is in browse state here, and SetFieldValue moves it to edit by itself.
    ScriptBizObject::SetFieldValue(goods, QStringLiteral("name"), TVariant(QStringLiteral("Картон")));
    EXPECT_EQ(goods.DataSet().State(), TDataSetState::Edit);
    EXPECT_EQ(ScriptBizObject::OldValue(goods, QStringLiteral("name")).AsString(), QStringLiteral("Бумага"));
    // The database still has the old name, as the change lives in the data set until Post.
    EXPECT_EQ(Scalar(QStringLiteral("select name from goods")).AsString(), QStringLiteral("Бумага"));
    ScriptBizObject::Post(goods);
    EXPECT_EQ(goods.DataSet().State(), TDataSetState::Browse);
    EXPECT_EQ(Scalar(QStringLiteral("select name from goods")).AsString(), QStringLiteral("Картон"));
}

TEST_F(GmdClassesTest, SetFieldValueOnAnEmptyObjectIsRefusedByTheDataSet)
{
    MakeDatabase();
    Open();
    // With no row to edit the call must throw. It must not start a new record instead, which the
    // browse state below confirms.
    EXPECT_THROW(ScriptBizObject::SetFieldValue(Goods(), QStringLiteral("name"), TVariant(QStringLiteral("x"))), Exception);
    EXPECT_EQ(Goods().DataSet().State(), TDataSetState::Browse);
}

TEST_F(GmdClassesTest, LocateIsCaseSensitiveOnTheObjectAndNotOnAQuery)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, name) values (1, 'ABC')"),
                      QStringLiteral("insert into goods (id, name) values (2, 'Def')")});
    Open();
    RunText(QStringLiteral("var o: TBizObject; q: TSQL;\nbegin\n  o := TBizObject.Create('goods');\n"
                           "  PrintLn(BoolToStr(o.Locate('name', 'abc'), True));\n"
                           "  PrintLn(BoolToStr(o.Locate('name', 'ABC'), True));\n"
                           "  PrintLn(BoolToStr(o.Locate('name', 'AB'), True));\n"
                           "  q := TSQL.Create;\n  q.SetSQL('select * from goods');\n  q.Open;\n"
                           "  PrintLn(BoolToStr(q.Locate('name', 'abc'), True));\n"
                           "  PrintLn(BoolToStr(q.Locate('name', 'dEF', 5), True) + ' ' + VarToStr(q['id']));\n"
                           "  PrintLn(BoolToStr(q.Locate('name', 'de'), True));\nend."));
    // The object wants the exact name: 'abc' misses ABC, 'ABC' finds it, and the beginning 'AB' is
    // not enough. The query ignores case, so 'abc' matches and 'dEF' stops on id 2, but 'de' still
    // fails because a part of a value does not match there either.
    EXPECT_EQ(Output, QStringLiteral("False\nTrue\nFalse\nTrue\nTrue 2\nFalse\n")) << Boxes();
}

TEST_F(GmdClassesTest, SetFilterWithAnEmptyTextKeepsTheCondition)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, qty) values (1, 1)"),
                      QStringLiteral("insert into goods (id, qty) values (2, 5)"),
                      QStringLiteral("insert into goods (id, qty) values (3, 9)")});
    Open();
    RunText(QStringLiteral("var o: TBizObject; n: Integer;\nbegin\n  o := TBizObject.Create('goods');\n"
                           "  o.SetFilter('qty > 2');\n  n := 0; o.First;\n  while not o.EOF do begin n := n + 1; o.Next; end;\n"
                           "  PrintLn(n);\n"
                           "  o.SetFilter('');\n  n := 0; o.First;\n  while not o.EOF do begin n := n + 1; o.Next; end;\n"
                           "  PrintLn(n);\nend."));
    // Of the quantities 1, 5 and 9 the condition keeps 5 and 9, so the first count is 2. Had the
    // empty text removed the condition, the second count would be 3.
    EXPECT_EQ(Output, QStringLiteral("2\n2\n")) << Boxes();
    EXPECT_EQ(Goods().Filter().ConditionText(), QStringLiteral("qty > 2"));
}

TEST_F(GmdClassesTest, RefreshRereadsAndReopensAndAlwaysLetsTheViewsFollowAgain)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, name) values (1, 'a')"),
                      QStringLiteral("insert into goods (id, name) values (2, 'b')")});
    Open();
    TBizObject& goods = Goods();
    // The cursor is put at the end so that a return to the first row can be seen later.
    goods.DataSet().Last();
    // Inserted over the connection, past the data set, which learns of the row when it is
    // refreshed.
    DMod->Conn().Execute(QStringLiteral("insert into goods (id, name) values (3, 'c')"));
    ScriptBizObject::Refresh(goods, false);
    EXPECT_TRUE(goods.DataSet().Active());
    EXPECT_EQ(goods.DataSet().RecordCount(), 3);
    goods.DataSet().Last();
    ScriptBizObject::Refresh(goods, true);
    // The cursor stood on the last of three rows, and reopening has put it back on the first.
    EXPECT_EQ(goods.DataSet().RecNo(), 1);
    EXPECT_FALSE(goods.DataSet().ControlsDisabled());

    // Without its table the object cannot be reopened, which forces the failing path of Refresh.
    DMod->Conn().Execute(QStringLiteral("drop table goods"));
    EXPECT_THROW(ScriptBizObject::Refresh(goods, true), Exception);
    // The controls must be enabled again on the way out of the exception too, or the views would
    // stay frozen after one failed refresh.
    EXPECT_FALSE(goods.DataSet().ControlsDisabled());
}

TEST_F(GmdClassesTest, QueriesAndCommandsOnTheSessionConnection)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, name) values (1, 'a')")});
    Open();
    RunText(
        QStringLiteral("var q: TSQL; c: TSQLCommand;\nbegin\n"
                       "  q := TSQL.Create;\n  q.SetSQL('select * from no_such_table');\n  PrintLn(BoolToStr(q.Open, True));\n"
                       "  c := TSQLCommand.Create(True);\n  c.SetSQL('insert into goods (id, name) values (:id, :name)');\n"
                       "  c.SetParamValue(0, 5);\n  c.SetParamValue(1, 'пять');\n  c.Execute;\n"
                       "  q.SetSQL('select name from goods where id > :low order by id');\n  q.SetParamValue(0, 1);\n"
                       "  if q.Open then while not q.EOF do begin PrintLn(q.GetFieldValue('name')); q.Next; end;\n"
                       "  PrintLn(BoolToStr(q.IsEmpty, True));\n"
                       "  q.SetForwardOnly;\n  PrintLn(BoolToStr(q.Open, True));\n"
                       "  q.GetFieldValue('nope');\nend."));
    // Opening a query on a missing table answers False and the script goes on. Parameters are set
    // by position from 0, so the command stores id 5, and a lower bound of 1 leaves that row alone
    // to be printed. Having walked to the end does not make the query empty, and the forward-only
    // query opens as well.
    EXPECT_EQ(Output, QStringLiteral("False\nпять\nFalse\nTrue\n")) << Boxes();
    // The single box belongs to the unknown field in the last statement, so the failed Open has
    // shown none.
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_TRUE(Dialogs->Records()[0].text.endsWith(QStringLiteral("\rПоле 'nope' не найдено"))) << Boxes();
}

TEST_F(GmdClassesTest, SetParamValueOutsideTheParameterListIsARuntimeError)
{
    MakeDatabase();
    Open();
    // The statement has one parameter, at position 0, which makes position 1 the first one outside
    // the list.
    RunText(
        QStringLiteral("var c: TSQLCommand;\nbegin\n  c := TSQLCommand.Create;\n  c.SetSQL('delete from goods where id = :id');\n"
                       "  c.SetParamValue(1, 5);\nend."));
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Error);
}

TEST_F(GmdClassesTest, QueryRowsSavedToAFileLoadIntoAnotherQuery)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, name, qty) values (1, 'Бумага', 3)"),
                      QStringLiteral("insert into goods (id, name, qty) values (2, 'Ручка', null)")});
    Open();
    const QString file = Dir.filePath(QStringLiteral("goods.xml"));
    // QString::arg replaces each occurrence of %1, so saving, loading and the missing name are
    // built on the same path.
    RunText(
        QStringLiteral(
            "var a, b: TSQL;\nbegin\n"
            "  a := TSQL.Create;\n  a.SetSQL('select id, name, qty from goods order by id');\n  a.Open;\n"
            "  a.SaveToFile('%1');\n"
            "  b := TSQL.Create;\n  b.LoadFromFile('%1');\n"
            "  while not b.EOF do begin PrintLn(VarToStr(b['name']) + ' ' + BoolToStr(VarIsNull(b['qty']), True)); b.Next; end;\n"
            "  b.LoadFromFile('%1.missing');\nend.")
            .arg(file));
    // The second query was given no SQL and lives on the file alone. It stands on its first row
    // after loading, and the null quantity comes back as a null, not as a zero.
    EXPECT_EQ(Output, QStringLiteral("Бумага False\nРучка True\n")) << Boxes();
    // The box comes from loading the missing file, the last step of the script.
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Error);
}
