// A packet is untrusted input: any damage, truncation or absurd count ends in an
// EDataPacketError naming the check that failed, never in a crash or a huge allocation.

#include "PacketTestData.h"
#include "datapacket/DataPacketFormat.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds packets byte by byte after the layout of DataPacketFormat.h, to say things the writer
// never would.
class TRawPacket {
public:
    // Writes the 16 bytes every packet starts with: magic, version, reserved word, field count and
    // row count. Both counts are written as given and never checked against what follows, so a
    // case can announce 1000 fields and supply one.
    TRawPacket& Header(quint32 fields, quint32 rows, quint16 version = DataPacketFormat::kFormatVersion, quint16 reserved = 0)
    {
        FBytes.append("GMDP", 4);
        return U16(version).U16(reserved).U32(fields).U32(rows);
    }
    // A field definition takes 8 bytes before its name: kind, flags, a 32-bit size and a 16-bit
    // name length. The length counts UTF-8 bytes, not characters. Flag bit 0x01 marks a required
    // field.
    TRawPacket& Field(quint8 kind, const QByteArray& name, quint8 flags = 0, quint32 size = 0)
    {
        return U8(kind).U8(flags).U32(size).U16(quint16(name.size())).Raw(name);
    }
    TRawPacket& U8(quint8 v)
    {
        FBytes.append(char(v));
        return *this;
    }
    TRawPacket& U16(quint16 v) { return Little(v); }
    TRawPacket& U32(quint32 v) { return Little(v); }
    TRawPacket& U64(quint64 v) { return Little(v); }
    // The bits are copied unchanged, so NaN and dates just outside the range reach the reader
    // exactly as given, in the same little-endian order as integers.
    TRawPacket& Double(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        return U64(bits);
    }
    TRawPacket& Raw(const QByteArray& bytes)
    {
        FBytes.append(bytes);
        return *this;
    }
    // A 32-bit byte count followed by the bytes. Blob values have the same shape, so blob cases
    // use this too. To make the count lie, a case writes U32 and Raw separately.
    TRawPacket& Text(const QByteArray& utf8) { return U32(quint32(utf8.size())).Raw(utf8); }
    // With its checksum: damage reaches the structure checks.
    QByteArray Sealed() const { return WithFixedChecksum(FBytes + QByteArray(4, '\0')); }

private:
    // The type of the argument decides how many bytes go out: U16(1) gives 01 00, U32(1) gives 01
    // 00 00 00. The conversion is explicit, so the packets are the same on a big-endian host.
    template <typename T>
    TRawPacket& Little(T v)
    {
        char raw[sizeof(T)];
        qToLittleEndian(v, raw);
        FBytes.append(raw, sizeof(T));
        return *this;
    }
    // Everything before the checksum. Sealed works on a copy with four zero bytes added as room
    // for the trailer, so sealing doesn't change the builder.
    QByteArray FBytes;
};

// Taken from the enum, so these follow the real codes. The cases write 0, 15 and 16 as plain
// numbers to probe the edges of the range: 15 is a variant field, while 0 and 16 belong to no
// kind.
constexpr quint8 kInteger = quint8(TPacketFieldKind::Integer);
constexpr quint8 kString = quint8(TPacketFieldKind::String);
constexpr quint8 kBoolean = quint8(TPacketFieldKind::Boolean);
constexpr quint8 kDate = quint8(TPacketFieldKind::Date);
constexpr quint8 kBlob = quint8(TPacketFieldKind::Blob);

// The message of the error the packet raises, or "" when it loads.
QString LoadError(const QByteArray& packet)
{
    // A new data set for each packet, so nothing left by an earlier load can affect the result.
    TClientDataSet data;
    try {
        data.LoadFromBytes(packet);
        return QString();
    } catch (const EDataPacketError& e) {
        return e.Message();
    }
}

// Ties the hand-made packets to the real writer. If the two disagreed about the layout, the cases
// below could be refused for a reason other than the one they name.
TEST(DamagedDataPacket, RawBuilderMatchesTheWriter)
{
    TClientDataSet data;
    data.AddField(QStringLiteral("n"), TPacketFieldKind::Integer);
    data.AddField(QStringLiteral("s"), TPacketFieldKind::String, 10, TFieldRequirement::Required);
    data.Append({TVariant::Null(), QStringLiteral("ab")});
    // The row starts with its null map, one bit per field from the lowest. 0x01 marks field 0 as
    // Null, so no bytes follow for "n", and the next thing is the length and text of "s".
    QByteArray raw = TRawPacket().Header(2, 1).Field(kInteger, "n").Field(kString, "s", 1, 10).U8(0x01).Text("ab").Sealed();
    EXPECT_EQ(data.SaveToBytes(), raw);
}

// Each packet breaks one rule and is otherwise well formed up to that point, with a right checksum
// unless the checksum is the subject. Three boundaries: 0x0F sets bit 3 of the null map when the
// last of three fields is bit 2; the dates 2958466 and -693594 lie one day outside years 1 to
// 9999; three rows of one field need at least three null map bytes, and two are given.
TEST(DamagedDataPacket, EachBrokenRuleIsNamed)
{
    // Sealed adds four checksum bytes after the eight of the double; left(8) cuts them off again,
    // leaving only the NaN to be placed inside another packet.
    const QByteArray kNaN = [] {
        TRawPacket p;
        return p.Double(qQNaN()).Sealed().left(8);
    }();
    // The messages name the row, field or count at fault, so a packet refused by the wrong check
    // fails its case. Names that differ only in letter case, such as "Имя" and "иМЯ", count as
    // repeated.
    struct Case {
        const char* name;
        QByteArray packet;
        const char* message;  // a part of the error message
    } cases[] = {
        {"too short for a header", QByteArray("GMDP\x01\x00", 6), "fewer than a header and a trailer"},
        {"not a packet", WithFixedChecksum(QByteArray("PK\x03\x04 a zip archive, not a packet")), "magic number"},
        {"checksum",
         [] {
             QByteArray p = TRawPacket().Header(0, 0).Sealed();
             // Flips one bit of the stored checksum and leaves the body intact, so only the
             // comparison of checksums can refuse this packet.
             p[p.size() - 1] = char(p[p.size() - 1] ^ 1);
             return p;
         }(),
         "checksum mismatch"},
        {"newer version", TRawPacket().Header(0, 0, 2).Sealed(), "format version 2 is not supported"},
        {"reserved field", TRawPacket().Header(0, 0, 1, 7).Sealed(), "reserved header field holds 7"},
        {"absurd field count", TRawPacket().Header(0xFFFFFFFFu, 0).Sealed(), "field count 4294967295 is above the limit"},
        {"field count past the bytes", TRawPacket().Header(1000, 0).Field(kInteger, "a").Sealed(),
         "1000 field definitions needs"},
        {"absurd row count", TRawPacket().Header(1, 0xFFFFFFFFu).Field(kInteger, "a").Sealed(), "4294967295 rows needs"},
        {"rows without fields", TRawPacket().Header(0, 5).Sealed(), "5 rows without fields"},
        {"kind code 0", TRawPacket().Header(1, 0).Field(0, "a").Sealed(), "field definition 0 has the unknown kind code 0"},
        {"kind code past the last", TRawPacket().Header(2, 0).Field(kInteger, "a").Field(16, "b").Sealed(),
         "field definition 1 has the unknown kind code 16"},
        {"unknown flags", TRawPacket().Header(1, 0).Field(kInteger, "a", 0x82).Sealed(), "unknown flags 0x82"},
        {"absurd size", TRawPacket().Header(1, 0).Field(kString, "a", 0, 0x80000000u).Sealed(), "has the size 2147483648"},
        {"empty name", TRawPacket().Header(1, 0).Field(kInteger, "").Raw("xy").Sealed(), "name of 0 bytes"},
        {"long name", TRawPacket().Header(1, 0).Field(kInteger, QByteArray(1025, 'x')).Sealed(), "name of 1025 bytes"},
        {"name past the end", TRawPacket().Header(1, 0).U8(kInteger).U8(0).U32(0).U16(500).Raw("abcdef").Sealed(),
         "field definition 0 name needs 500 bytes"},
        {"name not UTF-8", TRawPacket().Header(1, 0).Field(kInteger, "\xC3\x28").Sealed(),
         "field definition 0 name is not valid UTF-8"},
        {"repeated name", TRawPacket().Header(2, 0).Field(kInteger, "Имя").Field(kString, "иМЯ").Sealed(),
         "field definition 1 repeats the name"},
        {"text length past the end", TRawPacket().Header(1, 1).Field(kString, "s").U8(0).U32(0xFFFFFFF0u).Raw("abc").Sealed(),
         "row 0 field 's' needs 4294967280 bytes"},
        {"blob length past the end", TRawPacket().Header(1, 2).Field(kBlob, "b").U8(0).Text("ok").U8(0).U32(9).Sealed(),
         "row 1 field 'b' needs 9 bytes"},
        {"value missing", TRawPacket().Header(2, 1).Field(kInteger, "a").Field(kInteger, "b").U8(0).U32(1).Sealed(),
         "row 0 field 'b' needs 4 bytes"},
        {"text not UTF-8", TRawPacket().Header(1, 1).Field(kString, "s").U8(0).Text("ok\xFF").Sealed(),
         "row 0 field 's' is not valid UTF-8"},
        {"variant tag of a text with a size", TRawPacket().Header(1, 1).Field(15, "v").U8(0).U8(kString).Text("x").Sealed(),
         "row 0 field 'v' has the value kind code 6"},
        {"variant tag of a variant", TRawPacket().Header(1, 1).Field(15, "v").U8(0).U8(15).U8(1).Sealed(), "value kind code 15"},
        {"variant tag unknown", TRawPacket().Header(1, 1).Field(15, "v").U8(0).U8(0).Sealed(), "value kind code 0"},
        {"variant value cut", TRawPacket().Header(1, 1).Field(15, "v").U8(0).U8(kInteger).U16(1).Sealed(),
         "row 0 field 'v' needs 4 bytes, 2 left"},
        {"boolean byte", TRawPacket().Header(1, 1).Field(kBoolean, "f").U8(0).U8(2).Sealed(), "boolean byte 2"},
        {"text cut inside a character", TRawPacket().Header(1, 1).Field(kString, "s").U8(0).Text("ok\xD0").Sealed(),
         "row 0 field 's' is not valid UTF-8"},
        {"name cut inside a character", TRawPacket().Header(1, 0).Field(kString, "\xD0").Sealed(),
         "field definition 0 name is not valid UTF-8"},
        {"date not a number", TRawPacket().Header(1, 1).Field(kDate, "d").U8(0).Raw(kNaN).Sealed(),
         "holds the date nan, outside the years 1 to 9999"},
        {"date past year 9999", TRawPacket().Header(1, 1).Field(kDate, "d").U8(0).Double(2958466.0).Sealed(),
         "outside the years 1 to 9999"},
        {"date before year 1", TRawPacket().Header(1, 1).Field(kDate, "d").U8(0).Double(-693594.0).Sealed(),
         "outside the years 1 to 9999"},
        {"Null in a required field", TRawPacket().Header(1, 1).Field(kInteger, "id", 1).U8(1).Sealed(),
         "Null in the required field 'id'"},
        {"null map past the fields",
         TRawPacket().Header(3, 1).Field(kInteger, "a").Field(kInteger, "b").Field(kInteger, "c").U8(0x0F).Sealed(),
         "null map marks fields past the last one"},
        {"bytes after the rows", TRawPacket().Header(1, 1).Field(kInteger, "a").U8(1).U8(0).Sealed(),
         "1 bytes follow the last row"},
        {"fewer rows than counted", TRawPacket().Header(1, 3).Field(kInteger, "a").U8(1).U8(1).Sealed(),
         "3 rows needs 3 bytes, 2 left"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure, since all cases share the same two checks.
        SCOPED_TRACE(c.name);
        QString message = LoadError(c.packet);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Invalid data packet: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
}

TEST(DamagedDataPacket, EveryTruncationIsRefused)
{
    const QByteArray packet = EveryKindDataSet().SaveToBytes();
    // Stops one short of the full size, because the whole packet does load. Resealing overwrites
    // the last four bytes of the cut, so the body shrinks further. At size - 1 it lacks one byte:
    // the single blob byte that ends the last row.
    for (qsizetype length = 0; length < packet.size(); ++length) {
        QByteArray cut = packet.left(length);
        EXPECT_FALSE(LoadError(cut).isEmpty()) << length;
        // With the checksum made right for what is left, the structure still gives it away.
        EXPECT_FALSE(LoadError(WithFixedChecksum(cut)).isEmpty()) << length;
    }
}

TEST(DamagedDataPacket, EveryFlippedByteIsRefused)
{
    const QByteArray packet = EveryKindDataSet().SaveToBytes();
    int loadedWithFixedChecksum = 0;
    for (qsizetype at = 0; at < packet.size(); ++at) {
        // The lowest bit, the top bit and all eight bits. No mask is zero, so the byte always
        // changes, and CRC-32 detects any change confined to one byte.
        for (quint8 mask : {quint8(0x01), quint8(0x80), quint8(0xFF)}) {
            QByteArray damaged = packet;
            damaged[at] = char(quint8(damaged[at]) ^ mask);
            EXPECT_FALSE(LoadError(damaged).isEmpty()) << at;
            // A change the checksum no longer covers either loads as some other data set or is
            // refused; it never escapes as anything but EDataPacketError (LoadError lets
            // anything else through to fail the test).
            if (at < packet.size() - 4 && LoadError(WithFixedChecksum(damaged)).isEmpty())
                ++loadedWithFixedChecksum;
        }
    }
    // Flips inside values (text bytes, numbers) legitimately load as different values.
    EXPECT_GT(loadedWithFixedChecksum, 0);
}

// The malformed inputs kept as files; cases.txt lists each with a part of its expected message.
TEST(DamagedDataPacket, FixtureFilesAreRefusedWithTheirMessages)
{
    // The macro must expand to a string literal, because it is joined to the rest of the path at
    // compile time.
    QDir folder(QStringLiteral(GMD_FIXTURES_DIR "/datapacket"));
    QFile list(folder.filePath(QStringLiteral("cases.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    // Counts the files tried, so a list holding only blank lines and # lines can't pass as a
    // success.
    int walked = 0;
    while (!list.atEnd()) {
        QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QString file = line.section(u'\t', 0, 0);
        // Takes everything after the first tab, so the expected text may itself contain tabs.
        QString expected = line.section(u'\t', 1);
        SCOPED_TRACE(file.toStdString());
        TClientDataSet data;
        try {
            data.LoadFromFile(folder.filePath(file));
            ADD_FAILURE() << "loaded";
        } catch (const EDataPacketError& e) {
            EXPECT_TRUE(e.Message().contains(expected)) << e.what();
            // An error from LoadFromFile must also carry the file's name, which LoadFromBytes has
            // no way to know.
            EXPECT_TRUE(e.Message().contains(file)) << e.what();
        }
        ++walked;
    }
    EXPECT_GT(walked, 0);
}

}  // namespace
