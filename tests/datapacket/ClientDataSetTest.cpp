// The data set itself: definitions, values kept in their field's type, the cursor walk the
// exchange makes, and the checks made on saving.

#include "PacketTestData.h"

#include <gtest/gtest.h>

namespace {

// An empty data set with three fields. The tests address them by position, so the order matters:
// ObjectGUID is 0, export_version is 1 and ObjectBody is 2.
TClientDataSet ExportShape()
{
    TClientDataSet data;
    data.AddField(QStringLiteral("ObjectGUID"), TPacketFieldKind::String, 38);
    data.AddField(QStringLiteral("export_version"), TPacketFieldKind::Integer);
    data.AddField(QStringLiteral("ObjectBody"), TPacketFieldKind::Blob);
    return data;
}

TEST(ClientDataSetFields, NamesAreFoundWithoutRegardToCaseAndMustBeUnique)
{
    TClientDataSet data = ExportShape();
    EXPECT_EQ(data.FindField(QStringLiteral("OBJECTGUID")), 0);
    EXPECT_EQ(data.FieldIndex(QStringLiteral("Export_Version")), 1);
    // The two lookups differ in how they report an unknown name: FindField returns -1, FieldIndex
    // throws.
    EXPECT_EQ(data.FindField(QStringLiteral("missing")), -1);
    EXPECT_THROW(data.FieldIndex(QStringLiteral("missing")), EDatabaseError);
    EXPECT_THROW(data.AddField(QStringLiteral("objectbody"), TPacketFieldKind::Memo), EDatabaseError);
    EXPECT_THROW(data.AddField(QString(), TPacketFieldKind::Memo), EDatabaseError);

    // Fields can be added only while there are no rows. EmptyDataSet removes the rows but keeps
    // the definitions, so the final count is the three original fields plus "late". The refused
    // attempts must leave nothing behind, or that count would be higher and the second "late" a
    // duplicate.
    data.Append();
    EXPECT_THROW(data.AddField(QStringLiteral("late"), TPacketFieldKind::Memo), EDatabaseError);
    data.EmptyDataSet();
    data.AddField(QStringLiteral("late"), TPacketFieldKind::Memo);
    EXPECT_EQ(data.FieldCount(), 4);
}

// Values arrive from the database in whatever type its driver gives; the data set keeps each in
// its field's type, or refuses a value that does not fit, naming the field.
TEST(ClientDataSetValues, AreConvertedToTheFieldKindOrRefused)
{
    // Many cases sit at the edge of a range: 1 << 31 is one more than a 32-bit integer holds, and
    // 32768 one more than a Smallint. Currency keeps four decimals, so 1.23456 is rounded to
    // 1.2346, shown with a decimal comma. A Date field keeps the half day of 46000.5. Text put in
    // a Blob is stored as its UTF-8 bytes, but a number is refused. Unassigned is kept as Null.
    struct Case {
        TPacketFieldKind kind;
        TVariant given;
        TVarType keptAs;  // TVarType::Unassigned: refused
        QString text;     // the kept value as text
    } cases[] = {
        {TPacketFieldKind::Integer, qint64(42), TVarType::Integer, QStringLiteral("42")},
        {TPacketFieldKind::Integer, qint64(1) << 31, TVarType::Unassigned, {}},
        {TPacketFieldKind::Integer, QStringLiteral("17"), TVarType::Integer, QStringLiteral("17")},
        {TPacketFieldKind::Integer, QStringLiteral("seventeen"), TVarType::Unassigned, {}},
        {TPacketFieldKind::AutoInc, qint64(-7), TVarType::Integer, QStringLiteral("-7")},
        {TPacketFieldKind::Smallint, 32768, TVarType::Unassigned, {}},
        {TPacketFieldKind::Smallint, -32768, TVarType::Smallint, QStringLiteral("-32768")},
        {TPacketFieldKind::Word, -1, TVarType::Unassigned, {}},
        {TPacketFieldKind::Word, 65535, TVarType::Word, QStringLiteral("65535")},
        {TPacketFieldKind::LargeInt, 5, TVarType::Int64, QStringLiteral("5")},
        {TPacketFieldKind::Float, 3, TVarType::Double, QStringLiteral("3")},
        {TPacketFieldKind::Currency, 1.23456, TVarType::Currency, QStringLiteral("1,2346")},
        {TPacketFieldKind::Currency, 1e300, TVarType::Unassigned, {}},
        {TPacketFieldKind::Boolean, 1, TVarType::Boolean, QStringLiteral("True")},
        {TPacketFieldKind::Date, 46000.5, TVarType::Date, DateTimeToStr(46000.5)},
        {TPacketFieldKind::DateTime, qInf(), TVarType::Unassigned, {}},
        {TPacketFieldKind::DateTime, 4.7e78, TVarType::Unassigned, {}},
        {TPacketFieldKind::Time, -693594.0, TVarType::Unassigned, {}},
        {TPacketFieldKind::String, 12, TVarType::String, QStringLiteral("12")},
        {TPacketFieldKind::Memo, QStringLiteral("текст"), TVarType::String, QStringLiteral("текст")},
        {TPacketFieldKind::Blob, QStringLiteral("Ж"), TVarType::Bytes, QString::fromLatin1(QByteArray("\xD0\x96"))},
        {TPacketFieldKind::Blob, 12, TVarType::Unassigned, {}},
        {TPacketFieldKind::Integer, TVariant::Unassigned(), TVarType::Null, {}},
        {TPacketFieldKind::Blob, TVariant::Null(), TVarType::Null, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((PacketFieldKindName(c.kind) + QStringLiteral(" <- ") + c.given.DebugText()).toStdString());
        TClientDataSet data;
        data.AddField(QStringLiteral("value"), c.kind);
        data.Append();
        if (c.keptAs == TVarType::Unassigned) {
            try {
                data.SetValue(0, 0, c.given);
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("'value'"))) << e.what();
            }
            // Append left the value null, and a refused value must not replace it, not even in
            // part.
            EXPECT_TRUE(data.Value(0, 0).IsNull());
            continue;
        }
        data.SetValue(0, 0, c.given);
        EXPECT_EQ(data.Value(0, 0).Type(), c.keptAs);
        // A null has no text to compare, so its type alone is checked.
        if (c.keptAs != TVarType::Null) {
            EXPECT_EQ(data.Value(0, 0).AsString(), c.text);
        }
    }
}

TEST(ClientDataSetValues, AppendTakesValuesInFieldOrderAndFillsTheRestWithNull)
{
    TClientDataSet data = ExportShape();
    data.Append({QStringLiteral("12")});
    EXPECT_EQ(data.Value(0, 0).AsString(), QStringLiteral("12"));
    EXPECT_TRUE(data.Value(0, 1).IsNull());
    EXPECT_TRUE(data.Value(0, 2).IsNull());
    // Four values for three fields are refused as a whole: the count below is still 1, so no
    // partly filled row remains.
    EXPECT_THROW(data.Append({1, 2, 3, 4}), EDatabaseError);
    EXPECT_EQ(data.RecordCount(), 1);
    // One row and three fields make row 0 and fields 0 to 2 the valid positions. Anything outside
    // them, negative numbers included, throws EListError and not EDatabaseError.
    EXPECT_THROW(data.Value(1, 0), EListError);
    EXPECT_THROW(data.Value(0, 3), EListError);
    EXPECT_THROW(data.SetValue(-1, 0, 1), EListError);
}

// The exchange walks its packet from the first row, drops the rows of objects with nothing to
// send and fills the others: Delete must leave the cursor on the row that followed.
TEST(ClientDataSetCursor, WalksDeletingAndEditingRows)
{
    TClientDataSet data = ExportShape();
    for (int object = 1; object <= 5; ++object)
        data.Append({QString::number(object), 0});

    data.First();
    while (!data.Eof()) {
        // ObjectGUID is a String field, so the number appended as text is converted back here.
        int object = int(data.FieldValue(QStringLiteral("ObjectGUID")).AsInteger());
        if (object % 2 == 0) {
            data.Delete();
            // Delete has already put the cursor on the next row. Calling Next as well would skip
            // it: after object 2 is deleted the cursor is on 3, and Next would move on to 4.
            continue;
        }
        data.SetFieldValue(QStringLiteral("export_version"), object * 10);
        data.SetFieldValue(QStringLiteral("ObjectBody"), QByteArray::number(object));
        data.Next();
    }
    // Objects 2 and 4 are gone, which leaves 1, 3 and 5. Row 2 is therefore object 5, with version
    // 5 * 10 = 50.
    ASSERT_EQ(data.RecordCount(), 3);
    EXPECT_EQ(data.Value(0, 0).AsString(), QStringLiteral("1"));
    EXPECT_EQ(data.Value(1, 0).AsString(), QStringLiteral("3"));
    EXPECT_EQ(data.Value(2, QStringLiteral("export_version")).AsInteger(), 50);
    EXPECT_EQ(data.Value(2, QStringLiteral("ObjectBody")).AsBytes(), QByteArray("5"));

    // Past the end there is no current record to read or change.
    EXPECT_TRUE(data.Eof());
    EXPECT_THROW(data.FieldValue(QStringLiteral("ObjectGUID")), EDatabaseError);
    EXPECT_THROW(data.Delete(), EDatabaseError);
    // Next at the end does not throw and does not move. RecNo counts from 0, so after three rows
    // the end position is 3.
    data.Next();
    EXPECT_EQ(data.RecNo(), 3);
}

// With no row left to move to, the cursor must report the end; otherwise a loop like the one above
// would go on to read a record that does not exist.
TEST(ClientDataSetCursor, DeletingTheLastRowEmptiesTheWalk)
{
    TClientDataSet data = ExportShape();
    data.Append({QStringLiteral("1")});
    data.First();
    data.Delete();
    EXPECT_TRUE(data.Eof());
    EXPECT_TRUE(data.IsEmpty());
}

TEST(ClientDataSetSave, RefusesNullInARequiredField)
{
    TClientDataSet data;
    data.AddField(QStringLiteral("id"), TPacketFieldKind::Integer, 0, TFieldRequirement::Required);
    data.AddField(QStringLiteral("name"), TPacketFieldKind::String, 20);
    data.Append({1, QStringLiteral("a")});
    // A null is accepted in a required field while the row is being filled; the check comes only
    // when the data set is saved.
    data.Append({TVariant::Null(), QStringLiteral("b")});
    try {
        data.SaveToBytes();
        FAIL() << "saved";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'id' must have a value"));
    }
    // Filling in the missing id is enough for the next save to succeed, so the failed one left the
    // data set usable.
    data.SetValue(1, 0, 2);
    EXPECT_NO_THROW(data.SaveToBytes());
}

TEST(ClientDataSetLoad, AFailedLoadLeavesTheDataSetAsItWas)
{
    TClientDataSet data = EveryKindDataSet();
    QByteArray before = data.SaveToBytes();
    data.First();
    data.Next();
    // QByteArray copies on write, so changing this copy leaves the bytes in "before" intact for
    // the later comparison.
    QByteArray damaged = before;
    // Flips a single bit in the middle byte. The size stays the same, so the damage has to be
    // noticed from the content.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x40);
    EXPECT_THROW(data.LoadFromBytes(damaged), EDataPacketError);
    // Saving again must give the same bytes, which covers field definitions and values together.
    EXPECT_EQ(data.SaveToBytes(), before);
    // The cursor was moved to row 1 before the load, and neither the failed load nor the save
    // after it may move it.
    EXPECT_EQ(data.RecNo(), 1);
}

}  // namespace
