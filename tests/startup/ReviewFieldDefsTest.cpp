// Field definitions written through the data module's loader field set: a row without an id
// takes one from its counter.

#include "SessionTestSupport.h"

using namespace SessionTest;

namespace {

class ReviewFieldDefsTest : public TSessionFixture {};

// A row posted through the loader's field set without an id takes one from the counter
// "TAVRO_OBJECTS_FIELDS"; a row that has its id keeps it.
TEST_F(ReviewFieldDefsTest, FieldDefinitionPostedWithoutIdTakesItFromItsCounter)
{
    QStringList rows = StandardRows();
    rows << QStringLiteral("insert into tavro_generator values ('TAVRO_OBJECTS_FIELDS', 500, 1)");
    MakeDataFile(rows);
    auto dm = NewDM(QStringLiteral("anonimous"));
    dm->OpenSession();

    TDataSet& fieldDefs = dm->ADSFieldDefs();
    fieldDefs.Close();
    fieldDefs.SetCommandText(QStringLiteral("select * from tavro_objects_fields where (obj_id=:id)  order by v_order"));
    fieldDefs.Parameters().ParamByName(QStringLiteral("id")).SetValue(TVariant(qint64(20)));
    fieldDefs.Open();

    auto append = [&fieldDefs](const QString& name, const TVariant& id) {
        fieldDefs.Append();
        if (!id.IsEmptyOrNull())
            fieldDefs.FieldByName(QStringLiteral("id")).SetValue(id);
        fieldDefs.FieldByName(QStringLiteral("obj_id")).SetAsInteger(20);
        fieldDefs.FieldByName(QStringLiteral("fld_name")).SetAsString(name);
        fieldDefs.FieldByName(QStringLiteral("fld_type")).SetAsInteger(0);
        fieldDefs.FieldByName(QStringLiteral("data_type")).SetAsInteger(1);
        fieldDefs.FieldByName(QStringLiteral("displaylabel")).SetAsString(name);
        fieldDefs.Post();
    };
    append(QStringLiteral("name"), TVariant::Null());
    append(QStringLiteral("inn"), TVariant(qint64(900)));
    append(QStringLiteral("phone"), TVariant::Null());
    fieldDefs.Close();

    EXPECT_EQ(Scalar(*dm, QStringLiteral("select id from tavro_objects_fields where fld_name='name'")).AsInteger(), 501);
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select id from tavro_objects_fields where fld_name='inn'")).AsInteger(), 900);
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select id from tavro_objects_fields where fld_name='phone'")).AsInteger(), 502);
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select value from tavro_generator where GenName='TAVRO_OBJECTS_FIELDS'")).AsInteger(), 502);
}

}  // namespace
