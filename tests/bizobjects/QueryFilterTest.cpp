/*
 * Pins down the binary form of a stored query filter: a four-byte magic, the length and text of
 * the condition, the length and text of the description, then criteria that take the rest. One
 * helper builds filter objects to save, another glues raw bytes together so that lengths may
 * contradict the data. Saved bytes are compared with a hand-written layout, then loaded back from
 * memory and from a stream. Damaged input has to end in a load or in the format error, and a
 * refused load leaves the filter as it was.
 */
#include "bizobjects/QueryFilter.h"
#include "bizobjects/QueryFilterFormat.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <string>

namespace {

// Comparing as std::string lets a failed check print the UTF-8 text.
std::string U(const QString& text) { return text.toStdString(); }

// The low byte comes first whatever the byte order of the host: 703711, or 0xABCDF, becomes DF BC
// 0A 00.
QByteArray Int32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A stored filter assembled by hand, lengths given separately so they can lie.
QByteArray Blob(qint32 magic, qint32 conditionLength, const QByteArray& condition, qint32 displayLength,
                const QByteArray& display, const QByteArray& criteria = {})
{
    return Int32(magic) + Int32(conditionLength) + condition + Int32(displayLength) + display + criteria;
}

TQueryFilter Filter(const QString& condition, const QString& display, const QByteArray& criteria)
{
    TQueryFilter filter;
    filter.SetConditionText(condition);
    filter.SetDisplayText(display);
    filter.SetCriteria(criteria);
    return filter;
}

TEST(QueryFilterFormat, WritesTheDocumentedLayout)
{
    // The criteria carry an explicit size because they are binary and may hold zero bytes.
    const TQueryFilter filter = Filter(QStringLiteral("a=1"), QStringLiteral("Имя"), QByteArray("\x01\x02", 2));
    // "Имя" in windows-1251 is C8 EC FF.
    const QByteArray expected = QByteArray::fromHex("DFBC0A00"
                                                    "03000000"
                                                    "613D31"
                                                    "03000000"
                                                    "C8ECFF"
                                                    "0102");
    EXPECT_EQ(filter.SaveToBytes().toHex().toStdString(), expected.toHex().toStdString());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    filter.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), expected);

    // An empty filter still writes the magic and two zero lengths, 12 bytes together.
    EXPECT_EQ(TQueryFilter().SaveToBytes().toHex().toStdString(), "dfbc0a000000000000000000");
}

TEST(QueryFilterFormat, RoundTripsEveryPart)
{
    // The criteria of the second case are 16 bytes with zeros inside, the literal's own terminator
    // being the last, so a copy that stops at a zero would show. The 70000 letters of the last
    // case exceed 65535 and need a length wider than 16 bits.
    const TQueryFilter cases[] = {
        Filter({}, {}, {}),
        Filter(QStringLiteral("(name='ABC') and (city like 'Омск%')"), QStringLiteral("Имя = ABC и город начинается с Омск"),
               QByteArray("\x00\xFF\xDF\xBC\x0A\x00 criteria", 16)),
        Filter(QStringLiteral("x=1"), {}, {}),
        Filter({}, QStringLiteral("только описание"), {}),
        Filter({}, {}, QByteArray(3000, '\x7F')),
        Filter(QString(70000, u'Ж'), QString(5, u'\''), {}),
    };
    for (const TQueryFilter& original : cases) {
        SCOPED_TRACE(U(original.ConditionText().left(40)));
        TQueryFilter loaded;
        loaded.LoadFromBytes(original.SaveToBytes());
        EXPECT_EQ(U(loaded.ConditionText()), U(original.ConditionText()));
        EXPECT_EQ(U(loaded.DisplayText()), U(original.DisplayText()));
        EXPECT_EQ(loaded.Criteria(), original.Criteria());

        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        original.SaveToStream(buffer);
        // After saving, the buffer stands at its end; without the rewind there would be nothing to
        // read.
        buffer.seek(0);
        TQueryFilter streamed;
        streamed.LoadFromStream(buffer);
        EXPECT_EQ(U(streamed.ConditionText()), U(original.ConditionText()));
        EXPECT_EQ(streamed.Criteria(), original.Criteria());
    }
}

TEST(QueryFilterFormat, RejectsDamagedBlobsAndKeepsTheFilter)
{
    // Lengths lie in both directions. The magic 703712 is one too high. The largest condition
    // length would overflow 32 bits once the offset 8 is added to it. The blob cut to 12 bytes has
    // 4 left after a condition length of 5. The display length 4 is followed by only 3 bytes.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short magic", QByteArray::fromHex("DFBC0A")},
        {"wrong magic", Blob(703712, 0, {}, 0, {})},
        {"magic big-endian", QByteArray::fromHex("000ABCDF"
                                                 "00000000"
                                                 "00000000")},
        {"no condition length", Int32(QueryFilterFormat::Magic)},
        {"condition length cut", Int32(QueryFilterFormat::Magic) + QByteArray::fromHex("0300")},
        {"negative condition length", Blob(QueryFilterFormat::Magic, -1, {}, 0, {})},
        {"most negative condition length", Blob(QueryFilterFormat::Magic, std::numeric_limits<qint32>::min(), {}, 0, {})},
        {"condition past the end", Blob(QueryFilterFormat::Magic, 100, "abc", 0, {})},
        {"huge condition", Blob(QueryFilterFormat::Magic, std::numeric_limits<qint32>::max(), "abc", 0, {})},
        {"condition takes the display length", Blob(QueryFilterFormat::Magic, 5, "abc", 0, {}).left(12)},
        {"no display length", Int32(QueryFilterFormat::Magic) + Int32(3) + "abc"},
        {"negative display length", Blob(QueryFilterFormat::Magic, 3, "abc", -7, "xyz")},
        {"display past the end", Blob(QueryFilterFormat::Magic, 3, "abc", 4, "xyz")},
        {"huge display", Blob(QueryFilterFormat::Magic, 0, {}, 0x7FFFFFF0, "xyz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The old values differ from those in the blobs, so a loader that stored the condition
        // "abc" before it rejected the display length would be caught below.
        TQueryFilter filter = Filter(QStringLiteral("kept=1"), QStringLiteral("kept"), "kept");
        try {
            filter.LoadFromBytes(c.Bytes);
            // This failure is not fatal, so the checks of the kept values still run.
            ADD_FAILURE() << "no exception";
        } catch (const EQueryFilterFormatError& error) {
            EXPECT_EQ(U(error.Message()), "Неверный формат данных фильтра");
            EXPECT_FALSE(error.Check().isEmpty());
        }
        EXPECT_EQ(U(filter.ConditionText()), "kept=1");
        EXPECT_EQ(U(filter.DisplayText()), "kept");
        EXPECT_EQ(filter.Criteria(), QByteArray("kept"));
    }
}

TEST(QueryFilterFormat, EveryTruncationAndByteFlipEitherLoadsOrIsAFormatError)
{
    // The blob has 28 bytes: 12 for magic and lengths, 5 for the condition, 7 for the description
    // at one byte a letter, and 4 of criteria.
    const QByteArray good = Filter(QStringLiteral("a='b'"), QStringLiteral("подпись"), "crit").SaveToBytes();
    for (qsizetype size = 0; size < good.size(); ++size) {
        TQueryFilter filter;
        const QByteArray cut = good.left(size);
        // A cut inside the criteria still loads: they run to the end of the blob.
        if (size >= QueryFilterFormat::MinimumSize + 5 + 7) {
            filter.LoadFromBytes(cut);
            // A cut at 26 bytes leaves two bytes of criteria, "cr"; a cut at 24 leaves none and
            // still loads.
            EXPECT_EQ(filter.Criteria(), QByteArray("crit").left(size - (QueryFilterFormat::MinimumSize + 5 + 7)));
        } else {
            EXPECT_THROW(filter.LoadFromBytes(cut), EQueryFilterFormatError) << "size " << size;
        }
    }
    // Flips one bit at a time, 224 variants in all. A flip inside a text or the criteria may well
    // load, so only the kind of exception matters: another type escapes the catch and fails the
    // test.
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray damaged = good;
            damaged[at] = char(damaged[at] ^ (1 << bit));
            TQueryFilter filter;
            try {
                filter.LoadFromBytes(damaged);
            } catch (const EQueryFilterFormatError&) {
            }
        }
    }
}

TEST(QueryFilterFormat, RefusesToStoreTextsTheCodePageCannotHold)
{
    // A condition stored with a replacement character would filter for something else.
    TQueryFilter filter = Filter(QStringLiteral("name='日本'"), {}, {});
    EXPECT_THROW(filter.SaveToBytes(), EConvertError);
    // Both signs exist in windows-1251 although they are neither Latin nor Cyrillic letters, so
    // this description has to be saved.
    filter = Filter(QStringLiteral("a=1"), QStringLiteral("€ и №"), {});
    EXPECT_NO_THROW(filter.SaveToBytes());
}

TEST(QueryFilter, ClearEmptiesEveryPart)
{
    // No part starts empty, so a part that Clear forgot would show.
    TQueryFilter filter = Filter(QStringLiteral("a=1"), QStringLiteral("A"), "x");
    filter.Clear();
    EXPECT_TRUE(filter.ConditionText().isEmpty());
    EXPECT_TRUE(filter.DisplayText().isEmpty());
    EXPECT_TRUE(filter.Criteria().isEmpty());
}

}  // namespace
