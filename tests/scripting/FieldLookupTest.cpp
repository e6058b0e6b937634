// A script walking rows asks for the same fields on every row; the remembered fields must
// always give the value of the field of that name.

#include "ScriptTestSupport.h"
#include "scripting/ScriptObjects.h"

namespace {

class FieldLookupTest : public ScriptTest::TScriptFixture {};

TEST_F(FieldLookupTest, RememberedFieldsGiveTheValuesOfTheirNamesAcrossAReopen)
{
    MakeDatabase({}, {QStringLiteral("insert into goods (id, name, note, price) values (1, 'Бумага', 'А4', 389)")});
    Open();
    TBizObject& goods = Goods();
    ScriptBizObject::TFieldLookup lookup;
    EXPECT_EQ(ScriptBizObject::GetFieldValue(goods, QStringLiteral("name"), lookup), TVariant(QStringLiteral("Бумага")));
    EXPECT_EQ(ScriptBizObject::GetFieldValue(goods, QStringLiteral("NOTE"), lookup), TVariant(QStringLiteral("А4")));

    // Closed and opened again (a refresh that re-reads, a filter): the values of the new rows.
    TDataSet& data = *goods.GetDataSet();
    data.Close();
    goods.ExecSQL(QStringLiteral("update goods set name = 'Картон' where id = 1"), nullptr);
    data.Open();
    EXPECT_EQ(ScriptBizObject::GetFieldValue(goods, QStringLiteral("name"), lookup), TVariant(QStringLiteral("Картон")));
    EXPECT_DOUBLE_EQ(ScriptBizObject::GetFieldValue(goods, QStringLiteral("price"), lookup).AsFloat(), 389.0);
    // More names than the lookup remembers, and an unknown one: still the field by its name.
    for (const char* name : {"id", "name", "note", "price", "qty", "name"})
        EXPECT_EQ(ScriptBizObject::GetFieldValue(goods, QString::fromLatin1(name), lookup),
                  ScriptBizObject::GetFieldValue(goods, QString::fromLatin1(name)))
            << name;
    EXPECT_THROW(ScriptBizObject::GetFieldValue(goods, QStringLiteral("nothing"), lookup), Exception);
}

}  // namespace
