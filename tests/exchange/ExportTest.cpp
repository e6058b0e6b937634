// Export for a recipient, on real SQLite installations: packet numbers, the header and body of
// the packet written, the version window, what an unchanged or empty object does, and the
// rollback and log line of every failure.

#include "Installation.h"

#include "exchange/ExchangeMessages.h"
#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// kOffice is the sending system. kBranch is the recipient's text, which begins the name of each
// packet file, and with its braces it has 38 characters.
const QString kOffice = QStringLiteral("{0FF1CE00-0000-4000-8000-000000000001}");
const QString kBranch = QStringLiteral("{B8A4C400-0000-4000-8000-000000000002}");
const QString kGoodsGuid = QStringLiteral("{600D5000-0000-4000-8000-00000000000A}");
const QString kClientsGuid = QStringLiteral("{C11E4750-0000-4000-8000-00000000000B}");

// A packet taken apart. Packet has one row for each exported object, and that row's ObjectBody
// field holds a second data set with the object's table rows, which Body unpacks anew on each
// call.
struct TReadPacket {
    TPacketHeader Header;
    QString FileName;
    TClientDataSet Packet;
    TClientDataSet Body(int row) const
    {
        TClientDataSet body;
        body.LoadFromBytes(Packet.Value(row, PacketField::ObjectBody).AsBytes());
        return body;
    }
};

// The steps depend on each other: the header is checked against the recipient first, the body is
// then read with that checked header, and only those bytes are loaded as a data set. The recipient
// passed must be the text held in the header, which can be shorter than the one in the file name.
TReadPacket ReadPacket(const QString& path, const QString& recipient)
{
    TReadPacket read;
    const TPacketItem item = ReadPacketItem(path);
    read.Header = CheckedPacketHeader(item, recipient);
    read.FileName = item.FileName();
    LoadPacketDataSet(read.Packet, ReadCheckedBody(item, read.Header), item.FileName());
    return read;
}

// Names come in the order of the body's rows, so a test that does not care about the order sorts
// them.
QStringList Names(const TClientDataSet& body)
{
    QStringList names;
    for (int row = 0; row < body.RecordCount(); ++row)
        names << body.Value(row, QStringLiteral("name")).AsString();
    return names;
}

// Each test starts with its own installation where goods is the one object configured for
// recipient 1 and nothing has been sent. Config, LastPacket, Outbox and LogText read what an
// export leaves behind, so a test can check that the database, the folder and the log agree.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Goods = Office.AddGoodsObject(QStringLiteral("goods"), QStringLiteral("goods"), kGoodsGuid);
        Office.AddRecipient(1, kBranch);
        Office.Configure(1, Goods);
        // The versions 1, 3 and 0 cover the cases of a first export: two rows travel, the highest
        // version is 3, and the row at 0 stays behind.
        Office.Exec(QStringLiteral(
            "insert into goods (id, name, price, received, sf_version) values "
            "(1, 'Чай', 12.5, '2026-03-07 10:15:00', 1), (2, 'Кофе', null, null, 3), (3, 'new, never posted', 1, null, 0)"));
    }
    // Hidden files are not listed here. Tests that look for leftovers of a failed write ask for
    // QDir::Hidden themselves.
    QStringList Outbox() { return QDir(Office.Exchange().OutboxFolder()).entryList(QDir::Files, QDir::Name); }
    QString OutboxPath(const QString& name) { return Office.Exchange().OutboxFolder() + name; }
    // Reads the configuration row of goods alone. Its values stay empty until an export that sent
    // goods has been committed, so an empty result after a failure shows the rollback.
    TVariant Config(const char* column)
    {
        return Office.Scalar(QStringLiteral("select %1 from tavro_exch_config where fld_recipient=1 and fld_object=%2")
                                 .arg(QLatin1String(column))
                                 .arg(Goods));
    }
    TVariant LastPacket() { return Office.Scalar(QStringLiteral("select fld_lastpktnum from tavro_exch_recipients where id=1")); }
    QString LogText() { return QString::fromUtf8(ReadWholeFile(Office.LogPath())); }

    TInstallation Office{kOffice};
    int Goods = 0;
};

TEST_F(ExportTest, FirstExportWritesPacketOneWithEveryVersionedRow)
{
    Office.Exchange().ExportFor(1);

    ASSERT_EQ(Outbox(), QStringList{kBranch + QStringLiteral(".1.txp")});
    const TReadPacket read = ReadPacket(OutboxPath(Outbox().first()), kBranch);
    EXPECT_EQ(read.Header.PacketNumber, 1);
    EXPECT_EQ(read.Header.SenderText(), kOffice);
    ASSERT_EQ(read.Packet.RecordCount(), 1);
    EXPECT_EQ(read.Packet.Value(0, PacketField::ObjectGuid).AsString(), kGoodsGuid);
    // The packet carries the highest version among the rows, 3 here, and the same number is stored
    // below as the point above which the next export begins.
    EXPECT_EQ(read.Packet.Value(0, PacketField::ExportVersion).AsInteger(), 3);

    const TClientDataSet body = read.Body(0);
    EXPECT_EQ(Names(body), (QStringList{QStringLiteral("Чай"), QStringLiteral("Кофе")})) << "version 0 never travels";
    // Every column of the table, with its kind and values.
    EXPECT_EQ(body.FieldCount(), 9);
    EXPECT_EQ(body.Field(body.FieldIndex(QStringLiteral("name"))).Kind, TPacketFieldKind::String);
    EXPECT_EQ(body.Field(body.FieldIndex(QStringLiteral("name"))).Size, 50);
    EXPECT_EQ(body.Field(body.FieldIndex(QStringLiteral("received"))).Kind, TPacketFieldKind::DateTime);
    EXPECT_DOUBLE_EQ(body.Value(0, QStringLiteral("price")).AsFloat(), 12.5);
    EXPECT_EQ(DateTimeToIso(body.Value(0, QStringLiteral("received")).AsDateTime()), QStringLiteral("2026-03-07 10:15:00"));
    EXPECT_TRUE(body.Value(1, QStringLiteral("price")).IsNull());

    // The stored version, both packet numbers and the file must move together. If the version
    // advanced without a packet, the rows up to 3 would be skipped by later exports.
    EXPECT_EQ(Config("fld_lastversion").AsInteger(), 3);
    EXPECT_EQ(Config("fld_sentpktnum").AsInteger(), 1);
    EXPECT_FALSE(Config("fld_lastdate").IsEmptyOrNull());
    EXPECT_EQ(LastPacket().AsInteger(), 1);
    EXPECT_FALSE(Office.Conn.InTransaction());

    const QString log = LogText();
    // Matching from the semicolon to CR LF pins the whole message while leaving out the time
    // before it.
    EXPECT_TRUE(log.contains(QStringLiteral(";'Exporting object goods'\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(";'Экспортировано 2 записей'\r\n")));
}

TEST_F(ExportTest, NextExportCarriesOnlyTheRowsAboveTheLastVersionAsPacketNPlusOne)
{
    Office.Exchange().ExportFor(1);
    // A row at the stored version stays behind; rows up to the new highest version travel.
    Office.Exec(QStringLiteral("update goods set sf_version=5 where id=1"));
    Office.Exec(QStringLiteral("insert into goods (id, name, sf_version) values (4, 'Сахар', 4), (5, 'same as last', 3)"));
    Office.Exchange().ExportFor(1);

    ASSERT_EQ(Outbox().size(), 2);
    const TReadPacket second = ReadPacket(OutboxPath(kBranch + QStringLiteral(".2.txp")), kBranch);
    EXPECT_EQ(second.Header.PacketNumber, 2);
    // The versions of ids 1 to 5 are now 5, 3, 0, 4 and 3. With 3 stored, the window runs from 4
    // to 5, which takes ids 1 and 4 and leaves id 5, although that row is new.
    EXPECT_EQ(second.Packet.Value(0, PacketField::ExportVersion).AsInteger(), 5);
    QStringList names = Names(second.Body(0));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Сахар"), QStringLiteral("Чай")}));
    EXPECT_EQ(LastPacket().AsInteger(), 2);
    EXPECT_EQ(Config("fld_sentpktnum").AsInteger(), 2);
}

TEST_F(ExportTest, NothingChangedWritesNoPacketAndKeepsTheNumber)
{
    Office.Exchange().ExportFor(1);
    // The first export stored 3, which is still the highest version, so the second finds nothing
    // above it and raises EAbort. The number must stay at 1, or the recipient would see a gap in
    // the packets.
    EXPECT_THROW(Office.Exchange().ExportFor(1), EAbort);
    EXPECT_EQ(Outbox().size(), 1);
    EXPECT_EQ(LastPacket().AsInteger(), 1);
    EXPECT_FALSE(Office.Conn.InTransaction());
    EXPECT_TRUE(
        LogText().contains(QStringLiteral(";'После последнего экспорта ничего не изменялось. Экспортировать нечего.'\r\n")));
    // The reason is logged first and the abort itself comes as the last line.
    EXPECT_TRUE(LogText().endsWith(QStringLiteral(";'Operation aborted'\r\n")));
}

// All rows still at version 0: the highest version 0 is not above the stored 0.
TEST_F(ExportTest, RowsThatAllCarryVersionZeroCountAsUnchanged)
{
    Office.Exec(QStringLiteral("update goods set sf_version=0"));
    EXPECT_THROW(Office.Exchange().ExportFor(1), EAbort);
    EXPECT_TRUE(Outbox().isEmpty());
    EXPECT_TRUE(LastPacket().IsEmptyOrNull());
}

// One unchanged object does not hold back the changes of another.
TEST_F(ExportTest, AnUnchangedObjectIsLeftOutWhileTheOthersTravel)
{
    const int clients = Office.AddGoodsObject(QStringLiteral("clients"), QStringLiteral("clients"), kClientsGuid);
    Office.Configure(1, clients);
    Office.Exec(QStringLiteral("insert into clients (id, name, sf_version) values (10, 'ООО Ромашка', 2)"));
    Office.Exchange().ExportFor(1);
    Office.Exec(QStringLiteral("update clients set sf_version=3"));
    // Unchanged goods alone would raise EAbort. Because clients went from version 2 to 3, the
    // export goes on with that object and only logs that goods has nothing to send.
    Office.Exchange().ExportFor(1);

    const TReadPacket second = ReadPacket(OutboxPath(kBranch + QStringLiteral(".2.txp")), kBranch);
    ASSERT_EQ(second.Packet.RecordCount(), 1);
    EXPECT_EQ(second.Packet.Value(0, PacketField::ObjectGuid).AsString(), kClientsGuid);
    EXPECT_EQ(Names(second.Body(0)), QStringList{QStringLiteral("ООО Ромашка")});
    // The recipient's second packet holds no goods, so the number kept for goods remains 1.
    EXPECT_EQ(Config("fld_sentpktnum").AsInteger(), 1) << "the unchanged object keeps its last packet";
    EXPECT_TRUE(LogText().contains(QStringLiteral("Экспортировать нечего.")));
}

TEST_F(ExportTest, AnEmptyTableIsLeftOutAndAloneItCommitsWithoutAPacket)
{
    Office.Exec(QStringLiteral("delete from goods"));
    // An empty table is not treated like an unchanged one: ExportFor returns normally instead of
    // raising EAbort. With no object left to send, no file is written and neither the version nor
    // the packet number is set.
    Office.Exchange().ExportFor(1);
    EXPECT_TRUE(Outbox().isEmpty());
    EXPECT_TRUE(LastPacket().IsEmptyOrNull());
    EXPECT_TRUE(Config("fld_lastversion").IsEmptyOrNull());
    EXPECT_FALSE(Office.Conn.InTransaction());
}

TEST_F(ExportTest, AnExistingPacketOfTheSameNameIsReplaced)
{
    // The 500 filler bytes are no packet, so reading one object back shows that the export
    // replaced the content.
    WriteWholeFile(OutboxPath(kBranch + QStringLiteral(".1.txp")), QByteArray(500, 'x'));
    Office.Exchange().ExportFor(1);
    EXPECT_EQ(ReadPacket(OutboxPath(kBranch + QStringLiteral(".1.txp")), kBranch).Packet.RecordCount(), 1);
}

TEST_F(ExportTest, ARecipientLongerThanTheHeaderFieldKeepsItsWholeNameInTheFile)
{
    // This name has 48 characters. The header keeps the first 38, which are exactly kBranch, so
    // the packet is checked against kBranch while the file name carries all 48.
    const QString longer = kBranch + QStringLiteral("-warehouse");
    Office.Exec(QStringLiteral("update tavro_exch_recipients set fld_sn='%1'").arg(longer));
    Office.Exchange().ExportFor(1);
    ASSERT_EQ(Outbox(), QStringList{longer + QStringLiteral(".1.txp")});
    EXPECT_EQ(ReadPacket(OutboxPath(Outbox().first()), kBranch).Header.RecipientText(), kBranch);
}

TEST_F(ExportTest, EveryFailureIsRolledBackLoggedAndRaised)
{
    // Three objects that cannot be exported are prepared: one with no table name, one whose table
    // lacks the version column, and one whose table does not exist. The last two end in the same
    // message.
    const int tableless = Office.AddGoodsObject(QStringLiteral("noTable"), QStringLiteral("t_unused"), QStringLiteral("{A}"));
    Office.Exec(QStringLiteral("update tavro_objects set table_name=null where id=%1").arg(tableless));
    Office.Exec(QStringLiteral("create table plain (id integer primary key, name text(20))"));
    Office.Exec(
        QStringLiteral("insert into tavro_objects (obj_name, table_name, sf_guid) values ('plainObject', 'plain', '{B}')"));
    const int plain = int(Office.Scalar(QStringLiteral("select id from tavro_objects where obj_name='plainObject'")).AsInteger());
    Office.Exec(
        QStringLiteral("insert into tavro_objects (obj_name, table_name, sf_guid) values ('ghost', 'no_such_table', '{C}')"));
    const int ghost = int(Office.Scalar(QStringLiteral("select id from tavro_objects where obj_name='ghost'")).AsInteger());

    struct Case {
        QString what;
        int recipient;
        int configuredObject;  // 0: none added
        QString message;
    } cases[] = {
        {"no recipient", 99, 0, QStringLiteral("Export error: нет такого адресата:99")},
        {"no configuration", 2, 0, QStringLiteral("Operation aborted")},
        {"object not found", 2, 777, QStringLiteral("Export: Объект 777 не найден")},
        {"object without table", 2, tableless, QStringLiteral("Таблица для объекта noTable не определена")},
        {"table without sf_version", 2, plain,
         QStringLiteral("Таблица для объекта plainObject не подготовлена для экспорта. Нет нужных полей.")},
        {"table missing", 2, ghost, QStringLiteral("Таблица для объекта ghost не подготовлена для экспорта. Нет нужных полей.")},
    };
    Office.AddRecipient(2, kBranch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        // Each case starts with nothing configured for recipient 2. The first two leave it so:
        // recipient 99 does not exist, and recipient 2 without objects ends in the message of an
        // abort.
        Office.Exec(QStringLiteral("delete from tavro_exch_config where fld_recipient=2"));
        if (c.configuredObject) {
            Office.Configure(2, Goods);  // a sound object first: its advance must be rolled back
            Office.Configure(2, c.configuredObject);
        }
        // The cases may raise different classes, so the base class is caught and the message
        // compared. ADD_FAILURE does not leave the loop, and the state checks below still run.
        try {
            Office.Exchange().ExportFor(c.recipient);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(Office.Conn.InTransaction());
        // The maximum is null only when no row of recipient 2 holds a version. That covers goods,
        // which was configured first and would otherwise show 3.
        EXPECT_TRUE(Office.Scalar(QStringLiteral("select max(fld_lastversion) from tavro_exch_config where fld_recipient=2"))
                        .IsEmptyOrNull());
        // The log's last line must carry the same text as the exception.
        EXPECT_TRUE(LogText().endsWith(QStringLiteral(";'") + c.message + QStringLiteral("'\r\n")));
        EXPECT_TRUE(Outbox().isEmpty());
    }
}

// The recipient text becomes part of a file name: one that would leave the outbox is refused,
// after the configuration was already advanced, which is then rolled back.
TEST_F(ExportTest, APacketThatCannotBeWrittenRollsTheConfigurationBack)
{
    Office.Exec(QStringLiteral("update tavro_exch_recipients set fld_sn='../escaped'"));
    EXPECT_THROW(Office.Exchange().ExportFor(1), EFCreateError);
    EXPECT_TRUE(Config("fld_lastversion").IsEmptyOrNull());
    EXPECT_TRUE(LastPacket().IsEmptyOrNull());
    EXPECT_TRUE(Outbox().isEmpty());
    EXPECT_FALSE(QFile::exists(Office.Exchange().OutboxFolder() + QStringLiteral("../escaped.1.txp")));
}

// No file of the process may grow past limit bytes while the guard lives: writes beyond it fail
// as they fail on a full disk (EFBIG instead of ENOSPC), with no filesystem of its own needed.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored,
        // the write returns an error that the export can report. This comes before the limit is
        // lowered, so no write can meet the limit with the default handler in place.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = FOld;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
        // process raise the soft one again in the destructor.
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit is restored before the handler, the reverse of the constructor, so the signal is
    // still ignored for as long as the low limit holds.
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// A packet that cannot be written whole fails the export: no packet and no part of one in the
// outbox, nothing marked sent, the reason logged; the next export sends the same rows as packet 1.
TEST_F(ExportTest, AFullDiskFailsTheExportLeavingNoPacketAndNothingMarkedSent)
{
    // Ids 10 to 400 make 391 rows with names of 800 characters, about 312,800 bytes of text
    // against a limit of 65,536. Their version 2 lies within the window of a first export.
    Office.Exec(QStringLiteral("with recursive n(i) as (select 10 union all select i + 1 from n where i < 400) "
                               "insert into goods (id, name, sf_version) select i, printf('%0800d', i), 2 from n"));
    const QString packet = OutboxPath(kBranch + QStringLiteral(".1.txp"));
    Office.Exchange();  // the folders exist before the limit
    {
        TFileSizeLimit limit(64 * 1024);
        try {
            Office.Exchange().ExportFor(1);
            ADD_FAILURE() << "the export reported success";
        } catch (const EWriteError& e) {
            EXPECT_TRUE(e.Message().contains(packet)) << e.Message().toStdString();
            // This is the system's text for EFBIG, so the message gives the cause as well as the
            // path of the packet.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("File too large"))) << e.Message().toStdString();
        }
    }
    // Hidden files are included, so a partly written file under a hidden name would be found too.
    EXPECT_TRUE(QDir(Office.Exchange().OutboxFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Config("fld_lastversion").IsEmptyOrNull());
    EXPECT_TRUE(Config("fld_sentpktnum").IsEmptyOrNull());
    EXPECT_TRUE(LastPacket().IsEmptyOrNull());
    EXPECT_FALSE(Office.Conn.InTransaction());
    EXPECT_TRUE(LogText().contains(QStringLiteral("File too large")));

    Office.Exchange().ExportFor(1);
    // The 391 added rows and ids 1 and 2 make 393, while id 3 at version 0 stays behind. The
    // failed attempt used up no number, so this is packet 1.
    EXPECT_EQ(ReadPacket(packet, kBranch).Body(0).RecordCount(), 393);
    EXPECT_EQ(LastPacket().AsInteger(), 1);
}

// Packets hold the business data: only their owner may read them, also when one is replaced.
TEST_F(ExportTest, PacketsAreOwnerOnly)
{
    const QString packet = OutboxPath(kBranch + QStringLiteral(".1.txp"));
    // This call creates the folders. Without them WriteWholeFile would fail silently and there
    // would be no older packet to replace.
    Office.Exchange();
    WriteWholeFile(packet, "an older packet of that name");
    // Writing into an existing file keeps its mode, so an export that merely refilled this one
    // would leave it readable by group and others.
    QFile::setPermissions(packet, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    Office.Exchange().ExportFor(1);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(packet).constData(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(Outbox(), QStringList{QFileInfo(packet).fileName()}) << "nothing else is left beside it";
}

TEST_F(ExportTest, TheLogKeepsTheLinesOfEarlierRuns)
{
    Office.Exchange().ExportFor(1);
    Office.DropExchange();  // the program ends
    // Version 9 is above the stored 3 and belongs to one row, so the second run logs 1 record
    // where the first logged 2. The different counts let the order of the two runs be checked.
    Office.Exec(QStringLiteral("update goods set sf_version=9 where id=2"));
    Office.Exchange().ExportFor(1);
    const QString log = LogText();
    EXPECT_EQ(log.count(QStringLiteral("'Exporting object goods'")), 2);
    EXPECT_LT(log.indexOf(QStringLiteral("'Экспортировано 2 записей'")),
              log.indexOf(QStringLiteral("'Экспортировано 1 записей'")));
}

// Turns each call into a text in one list, so both the calls and their order can be compared at
// once. ProcessMessages adds nothing, which keeps its calls out of the comparison.
class TRecordingDisplay : public TProgressDisplay {
public:
    void ShowBar(int maximum) override { Events << QStringLiteral("show %1").arg(maximum); }
    void SetPosition(int position) override { Events << QStringLiteral("at %1").arg(position); }
    void HideBar() override { Events << QStringLiteral("hide"); }
    void ShowHint(const QString& text) override { Events << text; }
    void ProcessMessages() override {}
    QStringList Events;
};

TEST_F(ExportTest, ProgressFollowsTheFetchesOfAHundredRecords)
{
    // The fixture's rows are removed so that the count is exactly 250, which is not a multiple of
    // 100 and forces a shorter last step.
    Office.Exec(QStringLiteral("delete from goods"));
    Office.Exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) "
                               "insert into goods (id, name, sf_version) select i, 'row ' || i, i from n"));
    TRecordingDisplay display;
    TProgress progress;
    progress.SetDisplay(&display);
    Office.Exchange(&progress).ExportFor(1);
    // The bar's maximum is the row count. The position moves to 100 and 200 and then by the
    // remaining 50 to 250, each step followed by its hint, and the bar is hidden at the end.
    EXPECT_EQ(display.Events,
              (QStringList{QStringLiteral("show 250"), QStringLiteral("at 0"), QStringLiteral("at 100"),
                           QStringLiteral("Загружено:100"), QStringLiteral("at 200"), QStringLiteral("Загружено:200"),
                           QStringLiteral("at 250"), QStringLiteral("Загружено:250"), QStringLiteral("hide")}));
    EXPECT_EQ(ReadPacket(OutboxPath(Outbox().first()), kBranch).Body(0).RecordCount(), 250);
}

TEST(ExchangeIdentity, SystemGuidIsReadOnceAndKept)
{
    TInstallation office(kOffice);
    EXPECT_EQ(office.Exchange().SystemGuid(), kOffice);
    // The change in the table goes unnoticed by the module that has already read its GUID. Only
    // the new one made after DropExchange sees it.
    office.Exec(QStringLiteral("update tavro_objects set sf_guid='{changed}' where obj_name='tavro_object'"));
    EXPECT_EQ(office.Exchange().SystemGuid(), kOffice);
    office.DropExchange();
    EXPECT_EQ(office.Exchange().SystemGuid(), QStringLiteral("{changed}"));

    office.Exec(QStringLiteral("delete from tavro_objects where obj_name='tavro_object'"));
    // A module still holding the GUID would not need the deleted row, so it is dropped first to
    // force a new read, which then fails.
    office.DropExchange();
    EXPECT_THROW(office.Exchange().SystemGuid(), EDatabaseError);
}

TEST(ExchangeIdentity, SourceSystemIdIsTheCrcOfTheGuidAsASignedNumber)
{
    // The unsigned value of these 32 bits is 3395655888, above the qint32 maximum of 2147483647.
    // Subtracting 4294967296 gives the negative number expected here.
    EXPECT_EQ(TDMExchange::SourceSystemId(QStringLiteral("abc")), qint32(-899311408));
    // The GUID as text and as Latin-1 bytes must give one number, or the same system would appear
    // under two ids.
    EXPECT_EQ(TDMExchange::SourceSystemId(kOffice), SourceSystemIdOf(kOffice.toLatin1()));
}

TEST(ExchangeModule, CreatesTheProfileFoldersUnderTheDataHome)
{
    // The second argument becomes a folder level of both paths, which keeps the packets of one
    // profile apart from those of another.
    TInstallation office(kOffice, QStringLiteral("demo"));
    TDMExchange& exchange = office.Exchange();
    // Both paths end with a slash because the tests append file names to them directly.
    EXPECT_EQ(exchange.InboxFolder(), office.DataHome() + QStringLiteral("/TAVRO/GDII/demo/exchange/inbox/"));
    EXPECT_EQ(exchange.OutboxFolder(), office.DataHome() + QStringLiteral("/TAVRO/GDII/demo/exchange/outbox/"));
    // Nothing has been exported or imported yet, so obtaining the module is enough to create the
    // folders.
    EXPECT_TRUE(QFileInfo(exchange.InboxFolder()).isDir());
    EXPECT_TRUE(QFileInfo(exchange.OutboxFolder()).isDir());
}

}  // namespace
