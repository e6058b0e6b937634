// A data set saved and loaded back keeps its field definitions and every value, of every kind.

#include "PacketTestData.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Values compare by type and exact content: a Null must stay Null, a Smallint a Smallint, and a
// float its bits (-0.0 and 1e-300 included).
void ExpectSameValues(const TClientDataSet& expected, const TClientDataSet& actual)
{
    // Both must hold before the loops index the second data set by the first one's rows and
    // fields. A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(expected.Fields(), actual.Fields());
    ASSERT_EQ(expected.RecordCount(), actual.RecordCount());
    for (int r = 0; r < expected.RecordCount(); ++r) {
        for (int f = 0; f < expected.FieldCount(); ++f) {
            const TVariant& want = expected.Value(r, f);
            const TVariant& got = actual.Value(r, f);
            // The three strings are filled in by one arg call, so a value whose text contains
            // something like %4 isn't taken for a placeholder.
            SCOPED_TRACE(QStringLiteral("row %1 field %2: %3 vs %4")
                             .arg(r)
                             .arg(expected.Field(f).Name, want.DebugText(), got.DebugText())
                             .toStdString());
            EXPECT_EQ(want.Type(), got.Type());
            // Ordinary comparison would accept 0.0 for -0.0, so floats and dates are compared as
            // raw bytes.
            if (want.Type() == TVarType::Double || want.Type() == TVarType::Date) {
                double a = want.AsFloat(), b = got.AsFloat();
                EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
            } else {
                EXPECT_TRUE(want == got);
            }
        }
    }
}

// The round trip in memory that most tests here use. An exception from either half passes through
// and fails the test.
TClientDataSet Reloaded(const TClientDataSet& data)
{
    TClientDataSet copy;
    copy.LoadFromBytes(data.SaveToBytes());
    return copy;
}

TEST(DataPacketRoundTrip, KeepsFieldDefinitionsAndValuesOfEveryKind)
{
    TClientDataSet data = EveryKindDataSet();
    TClientDataSet copy = Reloaded(data);
    ExpectSameValues(data, copy);

    EXPECT_EQ(copy.Field(0).Kind, TPacketFieldKind::AutoInc);
    EXPECT_TRUE(copy.Field(0).Required);
    EXPECT_FALSE(copy.Field(1).Required);
    // Field 7 is "Название", declared with size 40. The size belongs to the definition and must
    // survive even though no stored text is that long.
    EXPECT_EQ(copy.Field(7).Size, 40);
    // Looks the field up in capitals: names match regardless of case, for Cyrillic letters too.
    EXPECT_EQ(copy.Value(0, QStringLiteral("НАЗВАНИЕ")).AsString(), QStringLiteral("Привет, мир"));
    EXPECT_EQ(copy.Value(0, QStringLiteral("picture")).AsBytes().size(), 256);
}

TEST(DataPacketRoundTrip, KeepsNullsApartFromEmptyValues)
{
    TClientDataSet data = EveryKindDataSet();
    TClientDataSet copy = Reloaded(data);
    // Row 2 was appended with only its key, and the values left out became Null. The loop starts
    // at 1 because the required "id" does hold a value.
    for (int f = 1; f < copy.FieldCount(); ++f)
        EXPECT_TRUE(copy.Value(2, f).IsNull()) << copy.Field(f).Name.toStdString();
    // Row 1 was given a default-constructed QString and QByteArray. They must come back as empty
    // values of their own types, since only the null map makes a Null.
    EXPECT_TRUE(copy.Value(1, QStringLiteral("Название")).IsString());
    EXPECT_EQ(copy.Value(1, QStringLiteral("Название")).AsString(), QString());
    EXPECT_EQ(copy.Value(1, QStringLiteral("picture")).Type(), TVarType::Bytes);
    EXPECT_TRUE(copy.Value(1, QStringLiteral("picture")).AsBytes().isEmpty());
    EXPECT_EQ(copy.Value(1, QStringLiteral("flag")).Type(), TVarType::Boolean);
    EXPECT_FALSE(copy.Value(1, QStringLiteral("flag")).AsBoolean());
}

TEST(DataPacketRoundTrip, KeepsTextExactlyIncludingMarksAndNuls)
{
    TClientDataSet copy = Reloaded(EveryKindDataSet());
    QString text = copy.Value(3, QStringLiteral("Название")).AsString();
    // One byte-order mark, four letters, a NUL and an exclamation mark make 7. A reader that
    // dropped the mark or stopped at the NUL would give 6 or 5.
    ASSERT_EQ(text.size(), 7);
    EXPECT_EQ(text.at(0), QChar(0xFEFF));
    EXPECT_EQ(text.at(5), QChar(0));
    EXPECT_EQ(copy.Value(3, QStringLiteral("note")).AsString(), QString::fromUtf8("\xF0\x9F\x98\x80 emoji"));
}

TEST(DataPacketRoundTrip, CarriesLargeBlobsAndManyRows)
{
    TClientDataSet data;
    data.AddField(QStringLiteral("id"), TPacketFieldKind::Integer);
    data.AddField(QStringLiteral("body"), TPacketFieldKind::Blob);
    // Three bytes over 8 MiB, so the length isn't a round multiple that could hide an error in the
    // last part of a copy.
    QByteArray big(8 * 1024 * 1024 + 3, '\0');
    // Gives neighbouring bytes different values, so lost or shifted data shows: i = 1 gives 7919
    // >> 3 = 989, of which char keeps the low eight bits, 221.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 3);
    data.Append({1, big});
    for (int i = 2; i <= 5000; ++i)
        data.Append({i, QByteArray::number(i)});

    TClientDataSet copy = Reloaded(data);
    ASSERT_EQ(copy.RecordCount(), 5000);
    EXPECT_EQ(copy.Value(0, 1).AsBytes(), big);
    // Ids start at 1 and rows at 0, so the last row, 4999, holds id 5000 and the body "5000".
    EXPECT_EQ(copy.Value(4999, 0).AsInteger(), 5000);
    EXPECT_EQ(copy.Value(4999, 1).AsBytes(), QByteArray("5000"));
}

// A column without a declared type keeps each value's own type; types such a field does not keep
// travel as the nearest one that holds them.
TEST(DataPacketRoundTrip, VariantFieldsKeepEachValuesType)
{
    // The type is chosen by what can hold the value. A Byte of 200 fits a Smallint; a LongWord of
    // 4000000000 is above 2147483647 and needs Int64; an Integer variant holding 1 << 40 also
    // becomes Int64.
    struct Case {
        TVariant given;
        TVarType keptAs;
    } cases[] = {
        {TVariant::FromInteger(-5, TVarType::Smallint), TVarType::Smallint},
        {TVariant::FromInteger(65535, TVarType::Word), TVarType::Word},
        {TVariant(-7), TVarType::Integer},
        {TVariant::FromInteger(qint64(1) << 40, TVarType::Integer), TVarType::Int64},
        {TVariant(qint64(1) << 62), TVarType::Int64},
        {TVariant::FromInteger(200, TVarType::Byte), TVarType::Smallint},
        {TVariant::FromInteger(4000000000, TVarType::LongWord), TVarType::Int64},
        {TVariant::FromSingle(0.5f), TVarType::Double},
        {TVariant(2.75), TVarType::Double},
        {TVariant::FromCurrencyScaled(-12345), TVarType::Currency},
        {TVariant(QStringLiteral("Щука")), TVarType::String},
        {TVariant(QByteArray("\x00\x01", 2)), TVarType::Bytes},
        {TVariant::FromDateTime(46021.25), TVarType::Date},
        {TVariant(true), TVarType::Boolean},
        {TVariant::Null(), TVarType::Null},
    };
    TClientDataSet data;
    data.AddField(QStringLiteral("n"), TPacketFieldKind::Integer);
    data.AddField(QStringLiteral("anything"), TPacketFieldKind::Variant);
    // The count is read before the row is added, so "n" runs 0, 1, 2 and row r of the copy matches
    // cases[r] below.
    for (const Case& c : cases)
        data.Append({data.RecordCount(), c.given});
    TClientDataSet copy = Reloaded(data);
    EXPECT_EQ(copy.Field(1).Kind, TPacketFieldKind::Variant);
    ASSERT_EQ(copy.RecordCount(), int(std::size(cases)));
    for (int r = 0; r < copy.RecordCount(); ++r) {
        SCOPED_TRACE(cases[r].given.DebugText().toStdString());
        EXPECT_EQ(copy.Value(r, 1).Type(), cases[r].keptAs);
        // Equality has to hold across types here: the Smallint 200 that came back equals the Byte
        // 200 that was given.
        EXPECT_TRUE(copy.Value(r, 1) == cases[r].given);
    }
    // A billion days lies far past year 9999. The value is refused when it is set, so it never
    // reaches a saved packet.
    EXPECT_THROW(data.SetValue(0, 1, TVariant::FromDateTime(1e9)), EConvertError);
}

TEST(DataPacketRoundTrip, EmptyDataSetsLoadBack)
{
    // With no fields and no rows the packet is just the 16-byte header and the 4-byte checksum,
    // the smallest one that loads.
    TClientDataSet noFields;
    TClientDataSet copy = Reloaded(noFields);
    EXPECT_EQ(copy.FieldCount(), 0);
    EXPECT_EQ(copy.RecordCount(), 0);

    TClientDataSet noRows;
    noRows.AddField(QStringLiteral("ObjectGUID"), TPacketFieldKind::String, 38);
    copy = Reloaded(noRows);
    EXPECT_EQ(copy.Fields(), noRows.Fields());
    EXPECT_TRUE(copy.IsEmpty());
    // With no rows the cursor is at the end straight after loading, so a loop that runs until Eof
    // does nothing.
    EXPECT_TRUE(copy.Eof());
}

TEST(DataPacketRoundTrip, PacketsNestInsideBlobsAsTheExchangeSendsThem)
{
    TClientDataSet body = EveryKindDataSet();

    TClientDataSet exportSet;
    exportSet.AddField(QStringLiteral("ObjectGUID"), TPacketFieldKind::String, 38);
    exportSet.AddField(QStringLiteral("export_version"), TPacketFieldKind::Integer);
    exportSet.AddField(QStringLiteral("ObjectBody"), TPacketFieldKind::Blob);
    // The inner packet goes in whole, with its own header and checksum. To the outer one it is
    // plain bytes, so both layers are checked separately when loaded.
    exportSet.Append({QStringLiteral("{0B5B6C2E-8A1D-4E0F-9C3B-2D7E6F1A4B5C}"), 17, body.SaveToBytes()});

    TClientDataSet received = Reloaded(exportSet);
    // FieldValue reads from the current row, unlike Value, which takes a row number.
    received.First();
    ASSERT_FALSE(received.Eof());
    EXPECT_EQ(received.FieldValue(QStringLiteral("objectguid")).AsString(),
              QStringLiteral("{0B5B6C2E-8A1D-4E0F-9C3B-2D7E6F1A4B5C}"));
    EXPECT_EQ(received.FieldValue(QStringLiteral("export_version")).AsInteger(), 17);
    TClientDataSet rows;
    rows.LoadFromBytes(received.FieldValue(QStringLiteral("ObjectBody")).AsBytes());
    ExpectSameValues(body, rows);
}

TEST(DataPacketRoundTrip, ThroughFilesAndStreams)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TClientDataSet data = EveryKindDataSet();

    // The Cyrillic file name checks that the path, too, gets through saving and loading.
    QString path = folder.filePath(QStringLiteral("пакет.cds"));
    data.SaveToFile(path);
    TClientDataSet fromFile;
    fromFile.LoadFromFile(path);
    ExpectSameValues(data, fromFile);

    // A stream may hold something before the packet; loading reads from the position to the end.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("prefix");
    data.SaveToStream(buffer);
    // Saving leaves the position at the end. Six steps over "prefix"; from 0 the reader would meet
    // those letters where it expects the magic number.
    buffer.seek(6);
    TClientDataSet fromStream;
    fromStream.LoadFromStream(buffer);
    ExpectSameValues(data, fromStream);
}

TEST(DataPacketRoundTrip, SavingTwiceGivesTheSameBytes)
{
    TClientDataSet data = EveryKindDataSet();
    QByteArray first = data.SaveToBytes();
    EXPECT_EQ(first, data.SaveToBytes());
    // Saving the loaded copy shows that loading loses nothing the writer uses, even a detail
    // ExpectSameValues doesn't compare.
    EXPECT_EQ(first, Reloaded(data).SaveToBytes());
}

// good.cds is written by a script of its own from the layout table alone, so this pins the
// reader to the documented layout rather than to the writer.
TEST(DataPacketFixture, PacketWrittenFromTheLayoutTableLoads)
{
    TClientDataSet data;
    data.LoadFromFile(QStringLiteral(GMD_FIXTURES_DIR "/datapacket/good.cds"));
    ASSERT_EQ(data.FieldCount(), 9);
    // Compares the whole definition at once: name, kind, size and whether it is required.
    EXPECT_EQ(data.Field(0), (TPacketField{QStringLiteral("id"), TPacketFieldKind::AutoInc, 0, true}));
    EXPECT_EQ(data.Field(1), (TPacketField{QStringLiteral("Наименование"), TPacketFieldKind::String, 50, false}));
    EXPECT_EQ(data.Field(7).Kind, TPacketFieldKind::LargeInt);
    ASSERT_EQ(data.RecordCount(), 2);

    data.First();
    EXPECT_EQ(data.FieldValue(QStringLiteral("id")).AsInteger(), 7);
    EXPECT_EQ(data.FieldValue(QStringLiteral("наименование")).AsString(), QStringLiteral("Гвозди 100 мм"));
    // The scaled integer is compared, so no rounding through a double can hide a difference.
    EXPECT_EQ(data.FieldValue(QStringLiteral("price")).CurrencyScaled(), 12345);
    // A fraction of .75 is 18:00 and is exact in binary, so the doubles can be compared for
    // equality.
    EXPECT_EQ(data.FieldValue(QStringLiteral("changed")).AsDateTime(), 46021.75);
    EXPECT_TRUE(data.FieldValue(QStringLiteral("active")).AsBoolean());
    // The length is given because the data starts with a zero byte, where a C string would end.
    EXPECT_EQ(data.FieldValue(QStringLiteral("photo")).AsBytes(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(data.FieldValue(QStringLiteral("qty")).Type(), TVarType::Smallint);
    EXPECT_EQ(data.FieldValue(QStringLiteral("qty")).AsInteger(), -5);
    // This value doesn't fit in 32 bits, so a reader that took only four bytes would fail here.
    EXPECT_EQ(data.FieldValue(QStringLiteral("sf_srcrowid")).AsInteger(), -(qint64(1) << 40));
    EXPECT_EQ(data.FieldValue(QStringLiteral("extra")), TVariant(QStringLiteral("свободно")));

    data.Next();
    EXPECT_EQ(data.FieldValue(QStringLiteral("id")).AsInteger(), 8);
    for (int f = 1; f < data.FieldCount(); ++f)
        EXPECT_TRUE(data.Value(1, f).IsNull());

    // Our writer produces the very same bytes.
    QFile file(QStringLiteral(GMD_FIXTURES_DIR "/datapacket/good.cds"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Having moved through the rows must not change what is saved.
    EXPECT_EQ(data.SaveToBytes(), file.readAll());
}

// Trouble with the file itself raises different types from a damaged packet, so callers can tell
// them apart. Saving doesn't create missing folders.
TEST(DataPacketFiles, MissingAndUnwritableFilesRaiseFileErrors)
{
    QTemporaryDir folder;
    TClientDataSet data;
    EXPECT_THROW(data.LoadFromFile(folder.filePath(QStringLiteral("missing.cds"))), EFOpenError);
    EXPECT_THROW(EveryKindDataSet().SaveToFile(folder.filePath(QStringLiteral("no/such/folder/x.cds"))), EFCreateError);
}

}  // namespace
