// Packet files on disk: the name, the bytes written, the inbox list and its order, and the
// refusals of a packet that is foreign, damaged or not a packet at all.

#include "ExchangeTestSupport.h"

#include "exchange/ExchangeMessages.h"
#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"
#include "exchange/PacketHeaderFormat.h"
#include "util/Crc32.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both GUIDs are 38 characters with their braces, the full width of a header text field. The
// corpus packet read by the last test carries the same two, so changing them here breaks that
// test.
const QString kSender = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const QString kRecipient = QStringLiteral("{FEDCBA98-7654-3210-0123-456789ABCDEF}");

// Each test gets a fresh folder that serves as outbox and inbox at once. Write() names the file
// for its recipient and number, writes it with kSender as the sender, and returns the path for
// reading back.
class PacketFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to an invalid path.
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); }
    QString Folder() const { return FTemp.path() + QLatin1Char('/'); }
    QString Write(qint32 number, const QByteArray& body = QByteArray("body bytes"), const QString& recipient = kRecipient)
    {
        const QString name = PacketFileName(Folder(), recipient, number);
        WritePacketFile(name, number, kSender, recipient, body);
        return name;
    }
    QTemporaryDir FTemp;
};

TEST_F(PacketFileTest, NameIsRecipientNumberAndExtensionInTheOutbox)
{
    // The folder is put in front as given, so it must end with its own slash.
    EXPECT_EQ(PacketFileName(QStringLiteral("/out/"), kRecipient, 1),
              QStringLiteral("/out/") + kRecipient + QStringLiteral(".1.txp"));
    EXPECT_EQ(PacketFileName(QStringLiteral("/out/"), QStringLiteral("B"), 120), QStringLiteral("/out/B.120.txp"));
    // The recipient becomes part of a path, so an empty text, dot names, either kind of slash and
    // control characters must throw before a file is made.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../up"),
                               QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("tab\there")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(PacketFileName(QStringLiteral("/out/"), bad, 1), EFCreateError);
    }
}

TEST_F(PacketFileTest, FileIsTheHeaderWithTheBodyCrcFollowedByTheBody)
{
    // The length is given because the first byte is zero and would end the text at once. 16 covers
    // the 15 bytes written here plus the literal's closing zero, so the body both starts and ends
    // with a zero byte.
    const QByteArray body("\x00\x01\x02 any bytes \xFF", 16);
    const QString name = Write(3, body);
    const QByteArray file = ReadWholeFile(name);
    ASSERT_EQ(file.size(), 95 + body.size());
    EXPECT_EQ(file.mid(95), body);
    TPacketHeader header;
    ASSERT_EQ(ReadPacketHeader(file, header), THeaderDefect::None);
    EXPECT_EQ(header.PacketNumber, 3);
    EXPECT_EQ(header.Version, 1);
    EXPECT_EQ(header.Reserved, 0);
    // The checksum covers the body alone, not the header that carries it.
    EXPECT_EQ(header.BodyCrc, ExchangeCrc32(body));
    EXPECT_EQ(header.SenderText(), kSender);
    EXPECT_EQ(header.RecipientText(), kRecipient);
}

TEST_F(PacketFileTest, AnExistingFileOfThatNameIsReplaced)
{
    // The longer body goes first: if the second write did not truncate the file, the tail of the
    // 1000 bytes would show after "second".
    Write(5, QByteArray(1000, 'a'));
    const QString name = Write(5, QByteArray("second"));
    EXPECT_EQ(ReadWholeFile(name).mid(95), QByteArray("second"));
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 1);
}

TEST_F(PacketFileTest, ALongerRecipientIsCutInTheHeaderButWholeInTheFileName)
{
    // kRecipient already fills the 38 characters, so the suffix is exactly what the header loses.
    // Only the file name still tells the two recipients apart.
    const QString longer = kRecipient + QStringLiteral("-second-office");
    const QString name = Write(1, QByteArray("x"), longer);
    EXPECT_EQ(QFileInfo(name).fileName(), longer + QStringLiteral(".1.txp"));
    TPacketHeader header;
    ASSERT_EQ(ReadPacketHeader(ReadWholeFile(name), header), THeaderDefect::None);
    EXPECT_EQ(header.RecipientText(), longer.left(38));
    EXPECT_EQ(header.RecipientText(), kRecipient);
}

TEST_F(PacketFileTest, InboxHoldsFilesAboveTheHeaderSizeLowestNumberFirst)
{
    // Written out of order, and with a negative number, so that the result shows a signed numeric
    // sort and not the order of writing.
    Write(3);
    Write(1);
    Write(2);
    Write(-4);
    // Packet 9 is 105 bytes, 95 of header and 10 of body; cutting it to 95 leaves a file with no
    // body, which the inbox must pass over. The full packet is removed next, so 9 must not turn up
    // in the list.
    WriteWholeFile(Folder() + QStringLiteral("header-only.txp"), ReadWholeFile(Write(9)).left(95));
    QFile::remove(PacketFileName(Folder(), kRecipient, 9));
    // A copy of packet 2 under a hidden name without the extension. It is still listed, because
    // the number comes from the header and not from the file name; hence the two 2s expected
    // below.
    WriteWholeFile(Folder() + QStringLiteral(".hidden"), ReadWholeFile(PacketFileName(Folder(), kRecipient, 2)));
    // A folder is not a packet, even when its name has the right extension.
    QDir(Folder()).mkdir(QStringLiteral("folder.txp"));

    const QVector<TPacketItem> items = ListInbox(Folder());
    QVector<qint32> numbers;
    for (const TPacketItem& item : items) {
        numbers.append(item.PacketNumber());
        EXPECT_EQ(item.HeaderBytes.size(), 95);
        EXPECT_TRUE(QFileInfo(item.Path).isAbsolute());
    }
    EXPECT_EQ(numbers, (QVector<qint32>{-4, 1, 2, 2, 3}));
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("header-only.txp"))) << "ignored, not removed";
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListInbox(Folder() + QStringLiteral("missing/")).isEmpty());
}

TEST_F(PacketFileTest, APacketForThisInstallationPassesAndGivesItsBody)
{
    const QByteArray body("the body");
    // The item holds the path and the header bytes; the body is read from disk only by
    // ReadCheckedBody, after the header has passed.
    const TPacketItem item = ReadPacketItem(Write(4, body));
    const TPacketHeader header = CheckedPacketHeader(item, kRecipient);
    EXPECT_EQ(header.PacketNumber, 4);
    EXPECT_EQ(ReadCheckedBody(item, header), body);
}

// Runs the two checks in the order they depend on each other, header first and then body, and
// turns a refusal into its message. Only EPacketError is caught, so an exception of an unrelated
// type still fails the test.
QString RefusalOf(const TPacketItem& item, const QString& systemGuid)
{
    try {
        const TPacketHeader header = CheckedPacketHeader(item, systemGuid);
        ReadCheckedBody(item, header);
    } catch (const EPacketError& e) {
        return e.Message();
    }
    return QStringLiteral("accepted");
}

TEST_F(PacketFileTest, AForeignPacketIsRefusedNamingBothInstallations)
{
    const QString name = Write(1);
    const QString mine = QStringLiteral("{99999999-9999-9999-9999-999999999999}");
    // The text is compared to the letter, with the two spaces after the first word and the \n\r
    // order. It names the packet by its full path, while the messages about damage use the file
    // name alone.
    EXPECT_EQ(RefusalOf(ReadPacketItem(name), mine), QStringLiteral("Пакет  \"") + name
                                                         + QStringLiteral("\" чужой.\n\rМой номер:") + mine
                                                         + QStringLiteral("\n\rПакет предназначен:") + kRecipient);
    // The comparison is exact: the same GUID in lower case is another installation.
    EXPECT_NE(RefusalOf(ReadPacketItem(name), kRecipient.toLower()), QStringLiteral("accepted"));
}

TEST_F(PacketFileTest, EveryChangedBodyByteIsRefusedAsDamaged)
{
    const QByteArray body("0123456789abcdef");
    const QString name = Write(2, body);
    const QByteArray sound = ReadWholeFile(name);
    const QString damaged = QStringLiteral("Пакет  \"") + QFileInfo(name).fileName() + QStringLiteral("\" поврежден");
    // Each turn starts again from the sound bytes, so one bit of one body byte differs at a time.
    // With 16 body bytes the offsets run from 95 to 110.
    for (int offset = 95; offset < sound.size(); ++offset) {
        QByteArray bytes = sound;
        bytes[offset] = char(bytes[offset] ^ 0x01);
        WriteWholeFile(name, bytes);
        EXPECT_EQ(RefusalOf(ReadPacketItem(name), kRecipient), damaged) << offset;
    }
    // A body cut short, or gone since the inbox was listed.
    const TPacketItem listed = ReadPacketItem(name);
    // The sizes leave 15 body bytes, one, and none; even an empty body is damage here, since its
    // checksum no longer matches.
    for (int size : {int(sound.size()) - 1, 96, 95}) {
        WriteWholeFile(name, sound.left(size));
        EXPECT_EQ(RefusalOf(listed, kRecipient), damaged) << size;
    }
}

TEST_F(PacketFileTest, AnUnsoundHeaderIsRefusedAsDamaged)
{
    const QString name = Write(2);
    const QString damaged = QStringLiteral("Пакет  \"") + QFileInfo(name).fileName() + QStringLiteral("\" поврежден");
    // One case for each header check: a signature letter, a sender length of 40 and a recipient
    // length of 255, both above the limit of 38.
    for (const auto& [offset, value] : {std::pair{1, 'X'}, {17, char(40)}, {56, char(255)}}) {
        // Read from the untouched file each time, with the result written under another name, so
        // that the damages do not add up.
        QByteArray bytes = ReadWholeFile(name);
        bytes[offset] = value;
        WriteWholeFile(name + QStringLiteral(".bad"), bytes);
        EXPECT_EQ(RefusalOf(ReadPacketItem(name + QStringLiteral(".bad")), kRecipient),
                  QStringLiteral("Пакет  \"") + QFileInfo(name).fileName() + QStringLiteral(".bad\" поврежден"))
            << offset;
    }
    // A changed CRC field is a damaged body as well.
    QByteArray bytes = ReadWholeFile(name);
    // Offset 13 is the lowest byte of the checksum field. The header still parses and the body is
    // intact, so only the comparison of the two can refuse the packet.
    bytes[13] = char(bytes[13] ^ 0x80);
    WriteWholeFile(name, bytes);
    EXPECT_EQ(RefusalOf(ReadPacketItem(name), kRecipient), damaged);
}

TEST(SourceSystemId, IsTheExchangeCrcOfTheHeaderSenderAsASignedNumber)
{
    // The top bit is set, so the unsigned 3395655888 becomes 3395655888 - 4294967296 = -899311408
    // as a signed number.
    EXPECT_EQ(SourceSystemIdOf("abc"), qint32(-899311408));  // 0xCA6598D0
    EXPECT_EQ(SourceSystemIdOf(QByteArray()), 0);
    const QByteArray guid = HeaderText(kSender);
    EXPECT_EQ(SourceSystemIdOf(guid), qint32(ExchangeCrc32(kSender.toLatin1())));
}

// The whole packet as export builds it and import reads it: the packet data set with an object
// body inside, through the file and back.
TEST_F(PacketFileTest, PacketDataSetTravelsWithItsObjectBodies)
{
    // The rows hold a Cyrillic text and a null, the two values most easily lost on the way through
    // two layers of serialization.
    TClientDataSet rows;
    rows.AddField(QStringLiteral("id"), TPacketFieldKind::Integer);
    rows.AddField(QStringLiteral("name"), TPacketFieldKind::String, 40);
    rows.Append({qint32(17), QStringLiteral("Склад")});
    rows.Append({qint32(18), TVariant::Null()});

    TClientDataSet packet;
    RecreatePacketDataSet(packet);
    // The object's rows are serialized first and travel as a blob field of the packet row; the
    // packet is then serialized in its turn to make the file body.
    packet.Append({QStringLiteral("{00000000-AAAA-BBBB-CCCC-000000000001}"), qint32(12), rows.SaveToBytes()});
    const QString name = Write(1, packet.SaveToBytes());

    const TPacketItem item = ReadPacketItem(name);
    TClientDataSet loaded;
    // The innermost call checks the header, and its result is needed to check the body, so nothing
    // is parsed before both checks pass. The file name is there for the refusal message.
    LoadPacketDataSet(loaded, ReadCheckedBody(item, CheckedPacketHeader(item, kRecipient)), item.FileName());
    ASSERT_EQ(loaded.RecordCount(), 1);
    EXPECT_EQ(loaded.Value(0, PacketField::ObjectGuid).AsString(), QStringLiteral("{00000000-AAAA-BBBB-CCCC-000000000001}"));
    EXPECT_EQ(loaded.Value(0, PacketField::ExportVersion).AsInteger(), 12);
    TClientDataSet body;
    body.LoadFromBytes(loaded.Value(0, PacketField::ObjectBody).AsBytes());
    ASSERT_EQ(body.RecordCount(), 2);
    EXPECT_EQ(body.Value(0, QStringLiteral("name")).AsString(), QStringLiteral("Склад"));
    // A null must come back as null and not as an empty string.
    EXPECT_TRUE(body.Value(1, QStringLiteral("name")).IsNull());
}

TEST(PacketDataSet, ABodyThatIsNotAPacketDataSetIsRefusedAsDamaged)
{
    // Two well-formed data sets with the wrong fields: this one lacks ObjectBody, the next has its
    // GUID as an integer. Being readable is not enough to be accepted as a packet.
    TClientDataSet withoutBody;
    withoutBody.AddField(QStringLiteral("ObjectGUID"), TPacketFieldKind::String, 38);
    TClientDataSet guidAsNumber;
    guidAsNumber.AddField(QStringLiteral("ObjectGUID"), TPacketFieldKind::Integer);
    guidAsNumber.AddField(QStringLiteral("ObjectBody"), TPacketFieldKind::Blob);
    TClientDataSet sound;
    RecreatePacketDataSet(sound);
    sound.Append({QStringLiteral("guid"), qint32(1), QByteArray("x")});

    // The last case is a valid packet without its final byte, so a cut is noticed even where the
    // fields are right.
    const QByteArray cases[] = {QByteArray("not a data packet"), withoutBody.SaveToBytes(), guidAsNumber.SaveToBytes(),
                                sound.SaveToBytes().chopped(1)};
    for (const QByteArray& body : cases) {
        // The target starts with one record, so the count of 1 after the refusal shows that a
        // failed load did not clear or replace it.
        TClientDataSet packet = sound;
        try {
            LoadPacketDataSet(packet, body, QStringLiteral("a.1.txp"));
            ADD_FAILURE() << "accepted";
        } catch (const EPacketError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Пакет  \"a.1.txp\" поврежден"));
        }
        EXPECT_EQ(packet.RecordCount(), 1) << "a refused body leaves the data set alone";
    }
}

}  // namespace

namespace {

// A packet put together byte by byte from the format tables (the fuzz seed), not by our writer:
// the reader and the tables agree.
TEST(PacketFileFromTheTables, LoadsWithItsObjectBody)
{
    // The path is built from GMD_SOURCE_DIR by joining adjacent literals, so the macro must be a
    // string literal.
    const TPacketItem item = ReadPacketItem(QStringLiteral(GMD_SOURCE_DIR "/fuzz/packetheader/corpus/packet-1.txp"));
    // The header check passes only while the corpus packet is addressed to kRecipient.
    const TPacketHeader header = CheckedPacketHeader(item, kRecipient);
    EXPECT_EQ(header.PacketNumber, 1);
    EXPECT_EQ(header.SenderText(), kSender);
    TClientDataSet packet;
    LoadPacketDataSet(packet, ReadCheckedBody(item, header), item.FileName());
    ASSERT_EQ(packet.RecordCount(), 1);
    TClientDataSet rows;
    rows.LoadFromBytes(packet.Value(0, PacketField::ObjectBody).AsBytes());
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.Value(0, QStringLiteral("name")).AsString(), QStringLiteral("Склад"));
}

}  // namespace
