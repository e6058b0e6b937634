// Origins of rows between two installations that send to each other through real packet files:
// a row that comes back is matched to its original, one sender is one origin whatever the case of
// its GUID, rows without an id are refused, and what an import overwrites or refuses is logged.

#include "Installation.h"

#include "db/DataSet.h"
#include "util/UserInteraction.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kOffice = QStringLiteral("{0FF1CE00-0000-4000-8000-000000000001}");
const QString kBranch = QStringLiteral("{B8A4C400-0000-4000-8000-000000000002}");
const QString kCitiesGuid = QStringLiteral("{C1715000-0000-4000-8000-00000000000E}");
const QString kClientsGuid = QStringLiteral("{C11E4750-0000-4000-8000-00000000000B}");

constexpr int kToBranch = 1;
constexpr int kToOffice = 5;

class ExchangeOriginsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (TInstallation* side : {&Office, &Branch}) {
            const int cities = side->AddGoodsObject(QStringLiteral("cities"), QStringLiteral("cities"), kCitiesGuid);
            const int clients = side->AddGoodsObject(QStringLiteral("clients"), QStringLiteral("clients"), kClientsGuid);
            side->Exec(QStringLiteral("alter table clients add column city_id integer"));
            side->Exec(QStringLiteral(
                           "insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                           "values (%1, 'city_id', 1, 3, 'city', 'cities')")
                           .arg(clients));
            const int recipient = side == &Office ? kToBranch : kToOffice;
            side->AddRecipient(recipient, side == &Office ? kBranch : kOffice);
            side->Configure(recipient, cities);
            side->Configure(recipient, clients);
        }
        Office.Exec(QStringLiteral("insert into cities (id, name, sf_version) values (1, 'Тверь', 1), (2, 'Клин', 1)"));
        Office.Exec(QStringLiteral("insert into clients (id, name, city_id, sf_version) values "
                                   "(10, 'Ромашка', 1, 1), (11, 'Василёк', 2, 1)"));
    }

    // Exports from one side and imports every packet it wrote at the other.
    void Send(TInstallation& from, int recipient, TInstallation& to)
    {
        from.Exchange().ExportFor(recipient);
        const QString outbox = from.Exchange().OutboxFolder();
        for (const QString& name : QDir(outbox).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(outbox + name, to.Exchange().InboxFolder() + name));
            QFile::remove(outbox + name);
        }
        to.Exchange().ImportAll();
        ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(QDir(to.Exchange().InboxFolder()).entryList(QDir::Files).isEmpty());
    }
    static QString Rows(TInstallation& side, const QString& sql)
    {
        TDataSet query(&side.Conn);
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
    static QString Log(TInstallation& side) { return QString::fromUtf8(ReadWholeFile(side.LogPath())); }
    // A local edit as the business objects make one: the row takes the table's next version.
    static void Edit(TInstallation& side, const QString& table, const QString& set, const QString& where)
    {
        side.Exec(
            QStringLiteral("update %1 set %2, sf_version=(select max(sf_version) + 1 from %1) where %3").arg(table, set, where));
    }

    TInstallation Office{kOffice};
    TInstallation Branch{kBranch};
    TScopedDialogs FDialogs;
};

// A sends to B, B changes a client and sends everything back: A keeps its own rows, with B's
// change applied and its links intact; later a change of one client alone, whose city does not
// travel again, still finds A's city.
TEST_F(ExchangeOriginsTest, ARowThatComesBackIsMatchedToItsOriginal)
{
    const QString clients = QStringLiteral("select id, name, city_id, sf_srcsysid from clients order by id");
    Send(Office, kToBranch, Branch);
    Edit(Branch, QStringLiteral("clients"), QStringLiteral("name='Ромашка и сыновья'"), QStringLiteral("sf_srcrowid=10"));
    Send(Branch, kToOffice, Office);
    EXPECT_EQ(Rows(Office, QStringLiteral("select id, name, sf_srcsysid from cities order by id")),
              QStringLiteral("1|Тверь|null\n2|Клин|null"));
    EXPECT_EQ(Rows(Office, clients), QStringLiteral("10|Ромашка и сыновья|1|null\n11|Василёк|2|null"));

    Edit(Branch, QStringLiteral("clients"), QStringLiteral("name='Василёк плюс'"), QStringLiteral("sf_srcrowid=11"));
    Send(Branch, kToOffice, Office);
    EXPECT_EQ(Rows(Office, clients), QStringLiteral("10|Ромашка и сыновья|1|null\n11|Василёк плюс|2|null"));

    // And the way back again: the branch matches the office's rows to its copies too.
    Edit(Office, QStringLiteral("cities"), QStringLiteral("name='Тверь-2'"), QStringLiteral("id=1"));
    Send(Office, kToBranch, Branch);
    EXPECT_EQ(Rows(Branch, QStringLiteral("select count(*), group_concat(name) from cities")), QStringLiteral("2|Тверь-2,Клин"));
    EXPECT_EQ(Rows(Branch, QStringLiteral("select count(*) from clients")), QStringLiteral("2"));
}

// The branch knows the office under its GUID in lower case, and the office's GUID changes its
// case between two packets: one sender, one origin, no second copy of the rows.
TEST_F(ExchangeOriginsTest, ASenderWhoseGuidDiffersOnlyInCaseIsOneSender)
{
    Branch.Exec(QStringLiteral("update tavro_exch_recipients set fld_sn='%1'").arg(kOffice.toLower()));
    Send(Office, kToBranch, Branch);
    Office.Exec(QStringLiteral("update tavro_objects set sf_guid='%1' where obj_name='tavro_object'").arg(kOffice.toLower()));
    Office.DropExchange();
    Edit(Office, QStringLiteral("cities"), QStringLiteral("name='Тверь-2'"), QStringLiteral("id=1"));
    Send(Office, kToBranch, Branch);
    EXPECT_EQ(Rows(Branch, QStringLiteral("select count(distinct sf_srcsysid), count(*), group_concat(name) from cities")),
              QStringLiteral("1|2|Тверь-2,Клин"));
}

// An id-less row cannot be matched again: it is refused, and the log names its table.
TEST_F(ExchangeOriginsTest, ARowWithoutAnIdIsRefusedNamingItsTable)
{
    for (TInstallation* side : {&Office, &Branch}) {
        side->Exec(QStringLiteral("drop table cities"));
        side->Exec(QStringLiteral("create table cities (id integer, name text(50), sf_version integer, sf_guid char(38), "
                                  "sf_srcsysid integer, sf_srcrowid integer)"));
    }
    Office.Exec(QStringLiteral("insert into cities (id, name, sf_version) values (1, 'Тверь', 1), (null, 'без номера', 1)"));
    Send(Office, kToBranch, Branch);
    Edit(Office, QStringLiteral("cities"), QStringLiteral("name=name"), QStringLiteral("1"));
    Send(Office, kToBranch, Branch);
    EXPECT_EQ(Rows(Branch, QStringLiteral("select name from cities")), QStringLiteral("Тверь"));
    EXPECT_EQ(Log(Branch).count(QStringLiteral("'Import: 1 rows of table cities without an id refused'")), 2);
}

// A row changed here since it arrived (it holds a version no import gave it) and then changed by
// the sender too: the sender's values win, and the log keeps what the row held here. A row not
// changed here takes the sender's values without a word.
TEST_F(ExchangeOriginsTest, ALocalEditOverwrittenByTheSenderIsLoggedWithItsValues)
{
    Send(Office, kToBranch, Branch);
    const QString local = Rows(Branch, QStringLiteral("select id from clients where sf_srcrowid=10"));
    Edit(Branch, QStringLiteral("clients"), QStringLiteral("name='исправлено здесь', price=3.25"),
         QStringLiteral("sf_srcrowid=10"));
    Edit(Office, QStringLiteral("clients"), QStringLiteral("name=name || '-2'"), QStringLiteral("id in (10, 11)"));
    Send(Office, kToBranch, Branch);
    EXPECT_EQ(Rows(Branch, QStringLiteral("select name, price from clients order by sf_srcrowid")),
              QStringLiteral("Ромашка-2|null\nВасилёк-2|null"));
    const QString log = Log(Branch);
    EXPECT_TRUE(log.contains(QStringLiteral("Import: row id %1 of table clients, changed here, takes the sender''s values; "
                                            "it held name=''исправлено здесь'', price=''3.25''")
                                 .arg(local)))
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("changed here")), 1) << log.toStdString();
}

TEST_F(ExchangeOriginsTest, AnUnknownSenderIsNamedInTheLog)
{
    Branch.Exec(QStringLiteral("delete from tavro_exch_recipients"));
    Office.Exchange().ExportFor(kToBranch);
    const QString name = QDir(Office.Exchange().OutboxFolder()).entryList(QDir::Files).first();
    ASSERT_TRUE(QFile::copy(Office.Exchange().OutboxFolder() + name, Branch.Exchange().InboxFolder() + name));
    Branch.Exchange().ImportAll();
    EXPECT_TRUE(Log(Branch).contains(QStringLiteral("Import: the sender %1 of the packet").arg(kOffice)));
    EXPECT_TRUE(QFile::exists(Branch.Exchange().InboxFolder() + name));
}

}  // namespace
