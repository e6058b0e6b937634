// The 95-byte header: its exact bytes, the round trip, the text fields at their limits, and the
// reader's answer to every kind of damage.

#include "exchange/PacketHeader.h"
#include "exchange/PacketHeaderFormat.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kGuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// A sound header for the tests to alter. Version and Reserved keep their defaults, which the first
// test expects on disk as 1 and 0.
TPacketHeader SampleHeader()
{
    TPacketHeader header;
    header.PacketNumber = 7;
    header.BodyCrc = 0xCA6598D0u;
    header.Sender = HeaderText(kGuid);
    header.Recipient = HeaderText(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    return header;
}

TEST(PacketHeaderWriter, PutsEveryFieldAtItsOffsetLittleEndian)
{
    TPacketHeader header = SampleHeader();
    // As a 32-bit number -2 is FE FF FF FF with the lowest byte first, so the sign and the byte
    // order are both checked.
    header.PacketNumber = -2;
    header.Sender = "short";
    const QByteArray bytes = WritePacketHeader(header);
    ASSERT_EQ(bytes.size(), 95);
    // The signature is a length byte of 4 and then its four letters.
    EXPECT_EQ(bytes.left(5), QByteArray("\x04TEXP"));
    // The length is given because the literal holds a zero byte.
    EXPECT_EQ(bytes.mid(5, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(bytes.mid(7, 4), QByteArray("\xFE\xFF\xFF\xFF"));
    EXPECT_EQ(bytes.mid(11, 2), QByteArray("\x00\x00", 2));
    EXPECT_EQ(bytes.mid(13, 4), QByteArray("\xD0\x98\x65\xCA"));
    EXPECT_EQ(bytes.at(17), 5);
    EXPECT_EQ(bytes.mid(18, 5), QByteArray("short"));
    // The length byte is at 17 and the text field runs from 18 to 55. Five characters end at 22,
    // so the 33 bytes from 23 on must be zero-filled.
    EXPECT_EQ(bytes.mid(23, 33), QByteArray(33, '\0'));
    EXPECT_EQ(bytes.at(56), 38);
    EXPECT_EQ(bytes.mid(57, 38), header.Recipient);
}

TEST(PacketHeaderWriter, RoundTripsThroughTheReader)
{
    // Both texts empty: a length of zero is sound and must not be taken for damage.
    TPacketHeader empty;
    empty.Sender = "";
    empty.Recipient = "";
    TPacketHeader extremes = SampleHeader();
    extremes.PacketNumber = std::numeric_limits<qint32>::min();
    extremes.BodyCrc = 0xFFFFFFFFu;
    // The reader passes any version and any reserved value through unchanged; neither makes a
    // header unsound.
    extremes.Version = 0xFFFF;
    extremes.Reserved = 0x1234;
    TPacketHeader cyrillic = SampleHeader();
    cyrillic.PacketNumber = std::numeric_limits<qint32>::max();
    cyrillic.Sender = HeaderText(QStringLiteral("Филиал №2"));

    for (const TPacketHeader& written : {SampleHeader(), empty, extremes, cyrillic}) {
        TPacketHeader read;
        ASSERT_EQ(ReadPacketHeader(WritePacketHeader(written), read), THeaderDefect::None);
        EXPECT_EQ(read, written);
        // The short way to the number must agree with the full reader, for the smallest and the
        // largest value too.
        EXPECT_EQ(PacketNumberOf(WritePacketHeader(written)), written.PacketNumber);
    }
    TPacketHeader read;
    ReadPacketHeader(WritePacketHeader(cyrillic), read);
    EXPECT_EQ(read.SenderText(), QStringLiteral("Филиал №2"));
}

TEST(PacketHeaderText, AGuidOf38CharactersFillsItsFieldExactly)
{
    ASSERT_EQ(kGuid.size(), 38);
    TPacketHeader header = SampleHeader();
    const QByteArray bytes = WritePacketHeader(header);
    EXPECT_EQ(quint8(bytes.at(PacketHeaderFormat::kSenderOffset)), 38);
    EXPECT_EQ(bytes.mid(PacketHeaderFormat::kSenderOffset + 1, 38), kGuid.toLatin1());
    // No spare byte: the recipient's length byte follows the sender's last character.
    EXPECT_EQ(quint8(bytes.at(PacketHeaderFormat::kRecipientOffset)), 38);
    TPacketHeader read;
    ASSERT_EQ(ReadPacketHeader(bytes, read), THeaderDefect::None);
    EXPECT_EQ(read.SenderText(), kGuid);
}

TEST(PacketHeaderText, LongerTextsAreCutToTheFirst38Characters)
{
    // The GUID fills the 38 places by itself, so the whole suffix is cut and the plain GUID
    // remains.
    const QString longer = kGuid + QStringLiteral("-branch");
    EXPECT_EQ(HeaderText(longer), kGuid.toLatin1());
    TPacketHeader header = SampleHeader();
    header.Recipient = longer.toLatin1();  // given uncut: the writer still keeps to the field
    TPacketHeader read;
    ASSERT_EQ(ReadPacketHeader(WritePacketHeader(header), read), THeaderDefect::None);
    EXPECT_EQ(read.RecipientText(), kGuid);
}

TEST(PacketHeaderReader, NamesTheDefectOfADamagedHeader)
{
    const QByteArray sound = WritePacketHeader(SampleHeader());
    // Each row spoils one thing in a sound header. The lengths cover 39, the first value over the
    // limit, and values of 128 and more, which a signed char would turn negative and let slip
    // under a plain "greater than 38" check.
    struct Case {
        const char* what;
        int offset;  // -1: cut the header to size instead
        char value;
        int size;
        THeaderDefect expected;
    } cases[] = {
        {"one byte short", -1, 0, 94, THeaderDefect::TooShort},
        {"empty", -1, 0, 0, THeaderDefect::TooShort},
        {"length byte of the signature", 0, 5, 95, THeaderDefect::BadSignature},
        {"first letter", 1, 't', 95, THeaderDefect::BadSignature},
        {"last letter", 4, 'Q', 95, THeaderDefect::BadSignature},
        {"sender length 39", 17, 39, 95, THeaderDefect::BadSenderLength},
        {"sender length 255", 17, char(255), 95, THeaderDefect::BadSenderLength},
        {"recipient length 39", 56, 39, 95, THeaderDefect::BadRecipientLength},
        {"recipient length 200", 56, char(200), 95, THeaderDefect::BadRecipientLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = sound;
        if (c.offset < 0)
            bytes.truncate(c.size);
        else
            bytes[c.offset] = c.value;
        // The output starts with 99, which differs from the 7 in the bytes, so a reader that
        // stored the number before refusing would be caught.
        TPacketHeader header = SampleHeader();
        header.PacketNumber = 99;
        EXPECT_EQ(ReadPacketHeader(bytes, header), c.expected);
        EXPECT_EQ(header.PacketNumber, 99) << "a refused header leaves the output alone";
        EXPECT_NE(HeaderDefectName(c.expected), HeaderDefectName(THeaderDefect::None));
    }
    TPacketHeader header;
    // A null pointer is refused even when the size given with it is right.
    EXPECT_EQ(ReadPacketHeader(nullptr, 95, header), THeaderDefect::TooShort);
}

// Every byte of the header, set to every value: only the signature and the two length bytes
// can make a header unsound, and a sound one never holds a text above 38 bytes.
TEST(PacketHeaderReader, SurvivesEveryValueAtEveryOffset)
{
    const QByteArray sound = WritePacketHeader(SampleHeader());
    for (int offset = 0; offset < sound.size(); ++offset) {
        for (int value = 0; value < 256; ++value) {
            QByteArray bytes = sound;
            bytes[offset] = char(value);
            TPacketHeader header;
            const THeaderDefect defect = ReadPacketHeader(bytes, header);
            // Writing the value the byte already has leaves the signature intact, so that case
            // goes on to the checks for a sound header.
            if (offset < 5 && char(value) != sound.at(offset)) {
                EXPECT_EQ(defect, THeaderDefect::BadSignature);
                continue;
            }
            // Lengths from 0 to 38 are sound wherever the text really ends; a shorter one only
            // makes the text read back shorter.
            if ((offset == 17 || offset == 56) && value > 38) {
                EXPECT_NE(defect, THeaderDefect::None);
                continue;
            }
            // What remains must be accepted: the version, number, reserved and checksum bytes and
            // the text itself may hold any value.
            ASSERT_EQ(defect, THeaderDefect::None) << offset << " " << value;
            EXPECT_LE(header.Sender.size(), 38);
            EXPECT_LE(header.Recipient.size(), 38);
            // The number takes offsets 7 to 10, and changing any one of these bytes must show in
            // the result.
            if (offset >= 7 && offset < 11) {
                EXPECT_EQ(header.PacketNumber, qFromLittleEndian<qint32>(bytes.constData() + 7));
            }
        }
    }
    // Bytes after a text are not part of it, whatever they hold.
    TPacketHeader shortSender = SampleHeader();
    shortSender.Sender = "abc";
    QByteArray padded = WritePacketHeader(shortSender);
    // Past the length byte at 17 and the three letters at 18 to 20, this is offset 21, the first
    // byte after the text.
    padded[17 + 1 + 3] = 'X';
    TPacketHeader read;
    ASSERT_EQ(ReadPacketHeader(padded, read), THeaderDefect::None);
    EXPECT_EQ(read.Sender, QByteArray("abc"));
}

TEST(PacketHeaderReader, PacketNumberIsReadEvenFromADamagedHeader)
{
    QByteArray bytes = WritePacketHeader(SampleHeader());
    bytes[0] = 'X';
    EXPECT_EQ(PacketNumberOf(bytes), 7);
    // The number ends at offset 10, so at least 11 bytes are needed; with 10 the answer is 0 and
    // nothing is read past the end.
    EXPECT_EQ(PacketNumberOf(bytes.left(10)), 0);
}

}  // namespace
