// Import between two installations made by the test, through real packet files: rows inserted
// and then updated by their origin, packets in order, refusals that keep the file, columns that
// are never copied, and link fields pointed at the local rows.

#include "Installation.h"

#include "db/DataSet.h"
#include "exchange/PacketFile.h"
#include "util/UserInteraction.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The first two identify the installations, the other three the objects. An object is registered
// under the same GUID on both sides, while its local number may differ.
const QString kOffice = QStringLiteral("{0FF1CE00-0000-4000-8000-000000000001}");
const QString kBranch = QStringLiteral("{B8A4C400-0000-4000-8000-000000000002}");
const QString kGoodsGuid = QStringLiteral("{600D5000-0000-4000-8000-00000000000A}");
const QString kClientsGuid = QStringLiteral("{C11E4750-0000-4000-8000-00000000000B}");
const QString kOrdersGuid = QStringLiteral("{0DE25000-0000-4000-8000-00000000000C}");

// Holds two separate installations and moves data one way between them: the office exports to its
// outbox, Carry copies the file to the branch's inbox, and ImportAll at the branch applies it.
// Tests then compare the branch's rows, its log, its inbox and the recorded messages. Changes to
// the office's data or tables must come before Carry, since the packet holds what the office had
// at that moment.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The object's number is kept because Configure needs it to set up the goods for recipient
        // 1.
        OfficeGoods = Office.AddGoodsObject(QStringLiteral("goods"), QStringLiteral("goods"), kGoodsGuid);
        Office.AddRecipient(1, kBranch);
        Office.Configure(1, OfficeGoods);
        // Row 2 leaves price, received and photo null, so a packet carries both filled and null
        // values of these types.
        Office.Exec(QStringLiteral("insert into goods (id, name, price, received, photo, sf_version) values "
                                   "(1, 'Чай', 12.5, '2026-03-07 10:15:00', x'00FF10', 1), (2, 'Кофе', null, null, null, 2)"));
        Branch.AddGoodsObject(QStringLiteral("goods"), QStringLiteral("goods"), kGoodsGuid);
        // The branch lists the office under 5, while the office lists the branch under 1:
        // recipient numbers are local, and the GUID is what the two sides share. Without this
        // entry the import would stop to ask about the sender.
        Branch.AddRecipient(5, kOffice);
    }

    // Exports at the office and puts the packet into the branch's inbox; returns its inbox path.
    QString Carry()
    {
        Office.Exchange().ExportFor(1);
        const QString outbox = Office.Exchange().OutboxFolder();
        // QDir::Time sorts the newest first, so files.first() is the packet just exported even
        // when earlier rounds have left theirs in the outbox.
        const QStringList files = QDir(outbox).entryList(QDir::Files, QDir::Time);
        EXPECT_FALSE(files.isEmpty());
        const QString target = Branch.Exchange().InboxFolder() + files.first();
        // QFile::copy refuses to overwrite, so a file of the same name has to go first.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(outbox + files.first(), target));
        return target;
    }
    QStringList Inbox() { return QDir(Branch.Exchange().InboxFolder()).entryList(QDir::Files, QDir::Name); }
    QString BranchLog() { return QString::fromUtf8(ReadWholeFile(Branch.LogPath())); }
    // Renders a query on the branch as text: fields joined by a bar, rows by a line feed, with no
    // line feed at the end. A null field becomes the word null, which keeps it apart from an empty
    // string. Row order is the query's own, so a query that returns several rows needs an order
    // by.
    QString Rows(const QString& sql)
    {
        TDataSet query(&Branch.Conn);
        query.SetCommandText(sql);
        query.Open();
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i)
                values << (query.Fields(i).IsNull() ? QStringLiteral("null") : query.Fields(i).AsString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Imported rows carry the sender as a number computed from its GUID, not as the GUID itself;
    // the expected texts get that number from the same function.
    QString OfficeId() { return QString::number(TDMExchange::SourceSystemId(kOffice)); }

    TInstallation Office{kOffice};
    TInstallation Branch{kBranch};
    int OfficeGoods = 0;
    // Collects the messages and questions the import raises, so that a test can count and read
    // them. Being declared last, it is destroyed before the two installations.
    TScopedDialogs FDialogs;
};

TEST_F(ImportTest, NewRowsAreInsertedWithNewIdsAndTheirOrigin)
{
    const QString packet = Carry();
    Branch.Exchange().ImportAll();

    // The branch's table was empty, so the new ids happen to equal the source ids 1 and 2. The
    // version starts at 0 instead of taking the office's 1 and 2. For row 2, hex() of a null photo
    // gives an empty string, hence the two bars with nothing between them.
    EXPECT_EQ(Rows(QStringLiteral(
                  "select id, name, price, received, hex(photo), sf_version, sf_srcsysid, sf_srcrowid from goods order by id")),
              QStringLiteral("1|Чай|12,5|07.03.2026 10:15:00|00FF10|0|%1|1\n2|Кофе|null|null||0|%1|2").arg(OfficeId()));
    EXPECT_FALSE(QFile::exists(packet)) << "a committed packet is deleted";
    EXPECT_FALSE(Branch.Conn.InTransaction());
    EXPECT_TRUE(FDialogs->Records().isEmpty());

    const QString log = BranchLog();
    const QStringList expected = {QStringLiteral("'Импорт фала ") + packet + QLatin1Char('\''),
                                  QStringLiteral("'Начало транзакции'"), QStringLiteral("'Импорт таблицы goods'"),
                                  QStringLiteral("'Подтверждение транзакции'")};
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, with others allowed between them. A first match at index 0 passes, because it is
    // compared with -1.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GT(found, at - 1) << line.toStdString();
        at = found;
    }
}

TEST_F(ImportTest, TheSamePacketImportedTwiceUpdatesWithANewerVersion)
{
    const QString packet = Carry();
    // A committed packet is deleted by the import, so its bytes are saved here to be put back for
    // the second run.
    const QByteArray copy = ReadWholeFile(packet);
    Branch.Exchange().ImportAll();
    // A local edit to an imported row does not survive: the second import finds the row by its
    // origin and writes the sender's name over it, while the row keeps its id.
    Branch.Exec(QStringLiteral("update goods set name='changed here' where sf_srcrowid=1"));
    WriteWholeFile(packet, copy);
    Branch.Exchange().ImportAll();

    EXPECT_EQ(Rows(QStringLiteral("select id, name, sf_version, sf_srcrowid from goods order by id")),
              QStringLiteral("1|Чай|1|1\n2|Кофе|1|2"));
    // Each import reserves the packet's rows plus two; updated rows use up identifiers too.
    EXPECT_EQ(Branch.Counter(QStringLiteral("goods")).AsInteger(), 8);
}

// The rows a business object posted here and the block it holds are not handed out again, and
// its next block starts past the imported rows.
TEST_F(ImportTest, ImportedRowsTakeIdentifiersNoLocalRowOrBlockHolds)
{
    // A second object over the same table, with a generator entry of its own. The import has to
    // respect the identifiers of every object that shares the table, not just those of the object
    // it is importing.
    Branch.Exec(QStringLiteral(
        "insert into tavro_objects (obj_name, table_name, caption) values ('goods_in_stock', 'goods', 'In stock')"));
    Branch.Exec(QStringLiteral("insert into goods (id, name, sf_version) values (3, 'local', 1), (41, 'local', 1)"));
    // The block reaches 45, beyond the highest local row 41, so the imported rows start at 46. The
    // entry is in capitals while the object's name is in small letters, so the two must be matched
    // regardless of case.
    Branch.Exec(QStringLiteral("insert into tavro_generator values ('GOODS_IN_STOCK', 45, 1)"));
    Carry();
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select id, name from goods order by id")),
              QStringLiteral("3|local\n41|local\n46|Чай\n47|Кофе"));
    TIdBlock block;
    // The import reserved 2 + 2 identifiers from 46, that is 46 to 49, which makes 50 the first
    // free one.
    EXPECT_EQ(Branch.Generator.NextBlockId(QStringLiteral("goods_in_stock"), block), 50);
}

// Three packets changing the same row wait in the inbox: they are applied in the order they were
// written, so the row ends with the newest values, stamped as the newest version.
TEST_F(ImportTest, PacketsOfOneSenderAreAppliedInTheOrderTheyWereWritten)
{
    QStringList carried;
    for (int round = 0; round < 3; ++round) {
        // Raises the version along with the name, so the row counts as changed in each round: it
        // becomes 11, 21 and then 31.
        Office.Exec(QStringLiteral("update goods set sf_version=sf_version+10, name='round %1' where id=1").arg(round));
        carried << Carry();
    }
    Branch.Exchange().ImportAll();
    const QString log = BranchLog();
    EXPECT_LT(log.indexOf(carried[0]), log.indexOf(carried[1]));
    EXPECT_LT(log.indexOf(carried[1]), log.indexOf(carried[2]));
    EXPECT_TRUE(Inbox().isEmpty());
    // The branch's version shows that no packet was skipped: the first inserts the row with 0, and
    // the next two raise it to 1 and 2.
    EXPECT_EQ(Rows(QStringLiteral("select name, sf_version from goods where sf_srcrowid=1")), QStringLiteral("round 2|2"))
        << "the newest packet is applied last";
}

// Both cases reuse one file name and differ only in the bytes written under it. Each starts from
// an unaltered copy of the packet, so one refusal can't be the result of the other's change.
TEST_F(ImportTest, RefusedPacketsAreShownRolledBackLoggedAndKept)
{
    const QString packet = Carry();
    const QByteArray sound = ReadWholeFile(packet);
    const QString name = QFileInfo(packet).fileName();

    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    QByteArray foreign = sound;
    foreign[57] = 'X';  // the recipient's first character
    QByteArray damaged = sound;
    // Flips one bit near the end of the file and leaves the recipient at the front intact, so the
    // packet passes as addressed to this branch and is refused for its content.
    damaged[sound.size() - 3] = char(damaged[sound.size() - 3] ^ 0x20);
    const Case cases[] = {
        {"foreign", foreign,
         QStringLiteral("Пакет  \"%1\" чужой.\n\rМой номер:%2\n\rПакет предназначен:%3")
             .arg(packet, kBranch, QLatin1Char('X') + kBranch.mid(1))},
        {"damaged", damaged, QStringLiteral("Пакет  \"%1\" поврежден").arg(name)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages add up over the cases, so they are cleared for the count of one to hold in
        // each.
        FDialogs->Clear();
        WriteWholeFile(packet, c.bytes);
        Branch.Exchange().ImportAll();
        ASSERT_EQ(FDialogs->Records().size(), 1);
        EXPECT_EQ(FDialogs->Records()[0].text, c.message);
        EXPECT_EQ(FDialogs->Records()[0].icon, TMsgIcon::Error);
        EXPECT_EQ(ReadWholeFile(packet), c.bytes) << "the packet stays in the inbox";
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from goods")), QStringLiteral("0"));
        // The rollback has to be the last entry of the log, so nothing more is done for the packet
        // after it.
        EXPECT_TRUE(BranchLog().endsWith(QStringLiteral("'Откат транзакции'\r\n")));
        EXPECT_FALSE(Branch.Conn.InTransaction());
    }
}

TEST_F(ImportTest, AnUnknownSenderIsAskedAboutAndEndsSilently)
{
    // Removes the office from the branch's list before the import, so the sender's GUID matches no
    // recipient.
    Branch.Exec(QStringLiteral("delete from tavro_exch_recipients"));
    const QString packet = Carry();
    Branch.Exchange().ImportAll();
    // The question is the only record: no answer is prepared, the import gives up, and the abort
    // goes to the log without an error message on top.
    ASSERT_EQ(FDialogs->Records().size(), 1);
    const auto& asked = FDialogs->Records()[0];
    EXPECT_EQ(asked.kind, TScriptedInteraction::TRecord::Kind::Input);
    EXPECT_EQ(asked.caption, QStringLiteral("Ошибка импорта"));
    EXPECT_EQ(asked.text, QStringLiteral("Отправитель не опознан. Номер отправителя:"));
    EXPECT_TRUE(QFile::exists(packet));
    EXPECT_TRUE(BranchLog().contains(QStringLiteral("'Operation aborted'\r\n")));
}

TEST_F(ImportTest, AnObjectThatCannotTakeImportsRefusesThePacket)
{
    const QString packet = Carry();
    // The cases build on each other: the branch isn't restored between them, and the second run
    // imports the packet that the first refusal left in the inbox.
    struct Case {
        const char* what;
        QString setup;
        QString message;
    } cases[] = {
        {"table without sf_srcrowid", QStringLiteral("alter table goods drop column sf_srcrowid"),
         QStringLiteral("Объект \"goods\" (Caption of goods) не поддерживает импорт.")},
        {"object unknown here", QStringLiteral("delete from tavro_objects where obj_name='goods'"),
         QStringLiteral("Объект \"\" () не поддерживает импорт.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FDialogs->Clear();
        Branch.Exec(c.setup);
        Branch.Exchange().ImportAll();
        ASSERT_EQ(FDialogs->Records().size(), 1);
        EXPECT_EQ(FDialogs->Records()[0].text, c.message);
        EXPECT_TRUE(QFile::exists(packet));
    }
}

TEST_F(ImportTest, ADatabaseErrorRollsBackEveryRowOfThePacket)
{
    Branch.Exec(QStringLiteral("drop table goods"));
    // The check accepts row 1 and rejects row 2, so a count of zero shows that a row the table
    // would take is undone together with the bad one.
    Branch.Exec(QStringLiteral("create table goods (id integer primary key, name text(50) check (name <> 'Кофе'), "
                               "sf_version integer, sf_srcsysid integer, sf_srcrowid integer)"));
    const QString packet = Carry();
    Branch.Exchange().ImportAll();
    ASSERT_EQ(FDialogs->Records().size(), 1);
    // The database's own error text reaches the user, so only a word of it is compared, in either
    // case.
    EXPECT_TRUE(FDialogs->Records()[0].text.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive))
        << FDialogs->Records()[0].text.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from goods")), QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(packet));
}

// A transaction of the caller is not the import's to roll back.
TEST_F(ImportTest, AnOpenTransactionOfTheCallerIsLeftAlone)
{
    const QString packet = Carry();
    // With a transaction already open, ImportAll reports one message and imports nothing. The
    // pending row must still be visible and the transaction still open afterwards; ending it is
    // left to the test.
    Branch.Conn.BeginTrans();
    Branch.Exec(QStringLiteral("insert into goods (id, name) values (1, 'pending')"));
    Branch.Exchange().ImportAll();
    EXPECT_EQ(FDialogs->Records().size(), 1);
    EXPECT_TRUE(Branch.Conn.InTransaction());
    EXPECT_EQ(Rows(QStringLiteral("select name from goods")), QStringLiteral("pending"));
    EXPECT_TRUE(QFile::exists(packet));
    Branch.Conn.RollbackTrans();
}

TEST_F(ImportTest, SmallFilesInTheInboxAreLeftAlone)
{
    // A file of 95 bytes is too short to be taken for a packet, so it is neither imported,
    // reported nor deleted.
    WriteWholeFile(Branch.Exchange().InboxFolder() + QStringLiteral("note.txt"), QByteArray(95, 'n'));
    Branch.Exchange().ImportAll();
    EXPECT_EQ(Inbox(), QStringList{QStringLiteral("note.txt")});
    EXPECT_TRUE(FDialogs->Records().isEmpty());
}

// Columns travel by name: the key and the exchange columns never, columns the branch lacks or
// cannot write not at all; a branch column the packet lacks keeps its default, then its value.
TEST_F(ImportTest, OnlyWritableLocalColumnsOtherThanTheKeyAndExchangeColumnsAreCopied)
{
    // The name differs in case from the branch's sf_custom, and the value 7 must still not arrive:
    // the prefix alone, in any case, keeps a column out.
    Office.Exec(QStringLiteral("alter table goods add column Sf_Custom integer"));
    Office.Exec(QStringLiteral("alter table goods add column only_at_office text(10)"));
    Office.Exec(QStringLiteral("alter table goods add column seq integer"));
    Office.Exec(QStringLiteral("update goods set Sf_Custom=7, only_at_office='x', seq=5"));
    Branch.Exec(QStringLiteral("drop table goods"));
    // ID and NAME are in capitals here and in small letters at the office, yet the names arrive,
    // so columns are matched regardless of case. The counter column seq can't be written, so the
    // office's 5 is dropped.
    Branch.Exec(QStringLiteral("create table goods (ID integer primary key, NAME text(50), sf_custom integer, "
                               "seq counter, note text(10) default 'n/a', sf_version integer, sf_srcsysid integer, "
                               "sf_srcrowid integer)"));
    const QString packet = Carry();
    const QByteArray copy = ReadWholeFile(packet);
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select ID, NAME, sf_custom, seq, note from goods order by ID")),
              QStringLiteral("1|Чай|null|null|n/a\n2|Кофе|null|null|n/a"));

    // The packet has no note column, so an update must leave the local text alone and not put the
    // default back.
    Branch.Exec(QStringLiteral("update goods set note='kept'"));
    WriteWholeFile(packet, copy);
    Branch.Exchange().ImportAll();
    EXPECT_EQ(Rows(QStringLiteral("select note from goods order by ID")), QStringLiteral("kept\nkept"));
}

// Adds clients and orders to both installations, with link fields in orders that lead to clients,
// to goods and to an object that doesn't exist. The base SetUp has to run first, since it
// registers the goods and the recipients that this one builds on.
class ImportLinksTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        for (TInstallation* side : {&Office, &Branch}) {
            side->AddGoodsObject(QStringLiteral("clients"), QStringLiteral("clients"), kClientsGuid);
            const int orders = side->AddGoodsObject(QStringLiteral("orders"), QStringLiteral("orders"), kOrdersGuid);
            side->Exec(QStringLiteral("alter table orders add column client_id integer"));
            side->Exec(QStringLiteral("alter table orders add column goods_id integer"));
            side->Exec(QStringLiteral("alter table orders add column lost_id integer"));
            // The number fills %1 first; the call with two strings then fills both places of %2
            // and the one of %3, so the field's name also serves as its label.
            const QString entry = QStringLiteral(
                "insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                "values (%1, '%2', 1, 3, '%2', '%3')");
            // The link gives the object's name in capitals, although it was registered in small
            // letters.
            side->Exec(entry.arg(orders).arg(QStringLiteral("client_id"), QStringLiteral("CLIENTS")));
            side->Exec(entry.arg(orders).arg(QStringLiteral("goods_id"), QStringLiteral("goods")));
            side->Exec(entry.arg(orders).arg(QStringLiteral("lost_id"), QStringLiteral("nowhere")));
        }
        // Only the office is configured, as it is the side that exports. The object numbers
        // weren't kept above, so they are looked up by name.
        for (const char* object : {"clients", "orders"})
            Office.Configure(
                1,
                int(Office.Scalar(QStringLiteral("select id from tavro_objects where obj_name='%1'").arg(QLatin1String(object)))
                        .AsInteger()));
        Office.Exec(QStringLiteral("insert into clients (id, name, sf_version) values (40, 'Ромашка', 1)"));
        // Order 60 links a client of the office and goods 2; order 61 a client the branch also got
        // from a third installation, whose row there has the same source row id.
        Office.Exec(QStringLiteral("insert into orders (id, name, client_id, goods_id, lost_id, sf_version) values "
                                   "(60, 'first', 40, 2, 40, 1), (61, 'second', 77, null, null, 1)"));
        // Source row 77 also exists at the office, but under another system number. A lookup by
        // sf_srcrowid alone would wrongly pick this client for order 61.
        Branch.Exec(QStringLiteral("insert into clients (id, name, sf_version, sf_srcsysid, sf_srcrowid) "
                                   "values (5, 'from elsewhere', 1, 123456, 77)"));
    }
};

TEST_F(ImportLinksTest, LinkFieldsPointAtTheLocalCopiesOfTheSendersRows)
{
    Carry();
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();

    // The local ids are read back instead of being written into the expected text, because the
    // branch chooses them itself; its clients table already had a row 5.
    const QString client = Rows(QStringLiteral("select id from clients where sf_srcrowid=40"));
    const QString goods = Rows(QStringLiteral("select id from goods where sf_srcrowid=2"));
    // The three kinds of link end differently: a found target gives the local id, a missing row
    // gives null, and a link to an unknown object keeps the sender's 40 and is only logged.
    EXPECT_EQ(Rows(QStringLiteral("select name, client_id, goods_id, lost_id from orders order by sf_srcrowid")),
              QStringLiteral("first|%1|%2|40\nsecond|null|null|null").arg(client, goods))
        << "client 77 of the office is not here: the row of that id from elsewhere is not it";
    const QString log = BranchLog();
    EXPECT_TRUE(log.contains(QStringLiteral("'Обновление ссылок объекта Caption of orders'")));
    EXPECT_TRUE(log.contains(QStringLiteral("'Не найден Lookup объект nowhere'")));
    EXPECT_TRUE(log.contains(QStringLiteral("'Подтверждение транзакции'")));
}

}  // namespace

namespace {

// A link to an object whose table cannot hold rows of other installations keeps the sender's
// value instead of failing the packet.
TEST_F(ImportLinksTest, ALinkToATableWithoutExchangeColumnsKeepsItsValue)
{
    for (TInstallation* side : {&Office, &Branch})
        side->Exec(QStringLiteral("alter table orders add column staff_id integer"));
    // The table has neither sf_srcsysid nor sf_srcrowid, so there is nothing by which the sender's
    // row 9 could be found in it.
    Branch.Exec(QStringLiteral("create table staff (id integer primary key, name text(30))"));
    Branch.Exec(QStringLiteral("insert into tavro_objects (obj_name, table_name, caption) values ('staff', 'staff', 'Staff')"));
    Branch.Exec(
        QStringLiteral("insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                       "select id, 'staff_id', 1, 3, 'staff_id', 'staff' from tavro_objects where obj_name='orders'"));
    Office.Exec(QStringLiteral("update orders set staff_id=9"));
    Carry();
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select staff_id from orders order by sf_srcrowid")), QStringLiteral("9\n9"));
    const QString client = Rows(QStringLiteral("select id from clients where sf_srcrowid=40"));
    EXPECT_EQ(Rows(QStringLiteral("select client_id from orders where sf_srcrowid=60")), client)
        << "the other links are still pointed at the local rows";
}

}  // namespace

namespace {

// Links within one table: a row whose target was written before it takes the local id at once,
// one whose target comes later in the packet gets it in the link pass, and on the second import
// of the same packet both are found among the earlier imports.
TEST_F(ImportTest, LinksWithinATableAreResolvedWhicheverRowComesFirst)
{
    for (TInstallation* side : {&Office, &Branch}) {
        // The column is added on both sides before Carry, and the link is registered as leading
        // from goods to goods.
        side->Exec(QStringLiteral("alter table goods add column base_id integer"));
        side->Exec(
            QStringLiteral("insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                           "select id, 'base_id', 1, 3, 'base_id', 'GOODS' from tavro_objects where obj_name='goods'"));
    }
    Office.Exec(QStringLiteral("update goods set base_id = 3 - id"));  // 1 -> 2, 2 -> 1
    Office.Exec(QStringLiteral("insert into goods (id, name, base_id, sf_version) values (3, 'Сахар', 99, 2)"));
    const QString packet = Carry();
    const QByteArray copy = ReadWholeFile(packet);
    // Row 3 links to a row the sender did not send: the link is left empty, never the sender's
    // id, which names an unrelated row here.
    const QString expected = QStringLiteral("1|2\n2|1\n3|null");
    // Turns local links back into the sender's ids, so the expected text doesn't depend on the ids
    // the branch gave out. A link to an imported row shows its source id, and an empty link stays
    // null because joining text to null gives null. A link left at 99 would meet the local row,
    // which has no source id, and show as kept 99.
    const QString rows = QStringLiteral(
        "select g.sf_srcrowid, coalesce(b.sf_srcrowid, 'kept ' || g.base_id) from goods g left join goods b on b.id = g.base_id "
        "where g.sf_srcsysid is not null order by g.sf_srcrowid");
    // Gives the sender's id 99 a row to hit by mistake. It has no source system, so the query and
    // the count below leave it out.
    Branch.Exec(QStringLiteral("insert into goods (id, name) values (99, 'local row the sender''s id happens to name')"));
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(rows), expected);

    WriteWholeFile(packet, copy);
    Branch.Exchange().ImportAll();
    EXPECT_EQ(Rows(rows), expected);
    // Still three rows: the second import updated the earlier ones and added none.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from goods where sf_srcsysid is not null")), QStringLiteral("3"));
}

}  // namespace

namespace {

// A link the sender keeps as text names its row all the same, as the database compares it.
TEST_F(ImportLinksTest, ALinkHeldAsTextAtTheSenderIsPointedAtTheLocalRow)
{
    // The two sides declare the column differently, and only the branch registers it as a link, so
    // it is the receiver's description that decides which fields are resolved.
    Office.Exec(QStringLiteral("alter table orders add column ref_client text(10)"));
    Branch.Exec(QStringLiteral("alter table orders add column ref_client integer"));
    Branch.Exec(
        QStringLiteral("insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                       "select id, 'ref_client', 1, 3, 'ref_client', 'clients' from tavro_objects where obj_name='orders'"));
    // Order 60 gets the text 40, which names a client, and order 61 a word that can't name any
    // row; that word must come through unchanged.
    Office.Exec(QStringLiteral("update orders set ref_client = case id when 60 then '40' else 'none' end"));
    Carry();
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    const QString client = Rows(QStringLiteral("select id from clients where sf_srcrowid=40"));
    EXPECT_EQ(Rows(QStringLiteral("select ref_client from orders order by sf_srcrowid")), client + QStringLiteral("\nnone"));
}

}  // namespace

namespace {

// Order 61 names client 77 of the office, which did not travel: the link stays empty, the log
// names the row and the missing client, and when the client arrives in a later packet the link
// is set.
TEST_F(ImportLinksTest, ALinkLeftEmptyIsSetWhenItsRowArrives)
{
    Carry();
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    // The log names the order by its local id, so that id is read here for the text expected
    // below.
    const QString order = Rows(QStringLiteral("select id from orders where sf_srcrowid=61"));
    EXPECT_EQ(Rows(QStringLiteral("select client_id from orders where sf_srcrowid=61")), QStringLiteral("null"));
    EXPECT_TRUE(BranchLog().contains(
        QStringLiteral("the link client_id of row id %1 of table orders names row 77 of table clients").arg(order)))
        << BranchLog().toStdString();

    // Only the client is new at the office; order 61 isn't edited. The link therefore has to be
    // completed from what the branch noted at the first import.
    Office.Exec(QStringLiteral("insert into clients (id, name, sf_version) values (77, 'Лютик', 2)"));
    Carry();
    Branch.Exchange().ImportAll();
    ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    // Compares the client's name, because the row from elsewhere also has source id 77 and a mere
    // check for a filled link would accept it.
    EXPECT_EQ(Rows(QStringLiteral("select c.name from orders o join clients c on c.id = o.client_id where o.sf_srcrowid=61")),
              QStringLiteral("Лютик"));
    // A link that has been set must no longer be listed as waiting.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from tavro_exch_pending")), QStringLiteral("0"));
}

}  // namespace
