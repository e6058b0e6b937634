// The exchange into a server database: the office works on its SQLite copy of the demo and exports
// for the branch, whose demo lives on the server; the branch's session imports the packet there.

#include "ServerTestSupport.h"

#include "support/CoreApplication.h"

#include "db/Command.h"
#include "db/DataSet.h"
#include "db/SqlDialect.h"
#include "exchange/ExchangeModule.h"
#include "exchange/RowStatement.h"
#include "exchange/Uexchange.h"
#include "startup/Generator.h"
#include "startup/Settings.h"
#include "startup/UDM.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString kDemoDatabase = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite");
const QString kOfficeGuid = QStringLiteral("{3E7A9C12-5B4D-4F60-8A2E-1C9D7B5E4F30}");
const QString kBranchGuid = QStringLiteral("{6B1C3F0A-2D4E-4B7A-9C1D-5E8F7A6B3C21}");

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets an environment variable while it lives.
class TEnvScope {
public:
    TEnvScope(const char* name, const QByteArray& value) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TEnvScope()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// A session whose settings, exchange folders and log are in folder, on the database the
// settings line names.
class TFolderSession {
public:
    TFolderSession(const QString& folder, const QString& databaseLine)
        : FDataHome("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data"))), FOldCurrent(QDir::currentPath())
    {
        QFile settings(folder + QStringLiteral("/gmd.ini"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write((QStringLiteral("[GDII]\n") + databaseLine + QLatin1Char('\n')).toUtf8());
        settings.close();
        QDir::setCurrent(folder);
        DM = std::make_unique<TDM>();
        DM->SetSettings(TSettings::FromFile(folder + QStringLiteral("/gmd.ini")));
        DM->SetUserNameSource([] { return QStringLiteral("admin"); });
        DM->OpenSession();
    }
    ~TFolderSession()
    {
        DM.reset();
        QDir::setCurrent(FOldCurrent);
    }
    qint64 Count(const QString& sql)
    {
        TDataSet query(&DM->Conn());
        query.SetCommandText(sql);
        query.Open();
        return query.Fields(0).AsInteger();
    }

    std::unique_ptr<TDM> DM;

private:
    TEnvScope FDataHome;
    QString FOldCurrent;
};

class ServerImportTest : public TServerTest {
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        ASSERT_TRUE(QFileInfo::exists(kDemoDatabase)) << "build the gmd_demo target first";
        EnsureCoreApplication();
        ASSERT_TRUE(Office.isValid() && Branch.isValid());

        // The office: an SQLite copy of the demo with the office's identity; its packet for the
        // branch (recipient 1).
        const QString officeDatabase = Office.filePath(QStringLiteral("office.sqlite"));
        ASSERT_TRUE(QFile::copy(kDemoDatabase, officeDatabase));
        QFile::setPermissions(officeDatabase, QFile::ReadOwner | QFile::WriteOwner);
        {
            TConnection conn;
            conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + officeDatabase);
            conn.Open();
            conn.Execute(QString::fromUtf8(ReadFile(QStringLiteral(GMD_SOURCE_DIR "/demo/exchange-office.sql"))));
        }
        {
            TFolderSession office(Office.path(), QStringLiteral("DatabaseFile=") + officeDatabase);
            ASSERT_EQ(office.DM->SystemGuid(), kOfficeGuid);
            Cities = office.Count(QStringLiteral("select count(*) from cities"));
            Clients = office.Count(QStringLiteral("select count(*) from clients"));
            Products = office.Count(QStringLiteral("select count(*) from products"));
            ExchangeModule().ExportFor(1);
            Packet = ExchangeModule().OutboxFolder() + kBranchGuid + QStringLiteral(".1.txp");
        }
        ASSERT_TRUE(QFile::exists(Packet));
        ASSERT_GT(Cities * Clients * Products, 0);

        // The branch: the demo copied onto the server, then given the branch's identity there.
        CopyDemoTo(Uri);
        Conn.Execute(QString::fromUtf8(ReadFile(QStringLiteral(GMD_SOURCE_DIR "/demo/exchange-branch.sql"))));
    }

    // One import of the packet by a session of the branch; returns what the log gained.
    QString ImportAtTheBranch()
    {
        const QString log = Branch.filePath(QStringLiteral("export.log"));
        const qint64 before = QFileInfo(log).size();
        {
            TFolderSession branch(Branch.path(), QStringLiteral("DatabaseServer=") + Uri);
            EXPECT_EQ(branch.DM->Conn().Kind(), TConnectionKind::Server);
            EXPECT_EQ(branch.DM->SystemGuid(), kBranchGuid);
            TDMExchange& exchange = ExchangeModule();
            const QString inboxPacket = exchange.InboxFolder() + QFileInfo(Packet).fileName();
            EXPECT_TRUE(QFile::copy(Packet, inboxPacket));
            exchange.ImportAll();
            EXPECT_FALSE(QFile::exists(inboxPacket)) << "an imported packet leaves the inbox";
        }
        return QString::fromUtf8(ReadFile(log).mid(before));
    }

    qint64 Count(const QString& sql)
    {
        TDataSet query(&Conn);
        query.SetCommandText(sql);
        query.Open();
        return query.Fields(0).AsInteger();
    }

public:
    QTemporaryDir Office;
    QTemporaryDir Branch;
    QString Packet;
    qint64 Cities = 0, Clients = 0, Products = 0;
};

struct TTableCase {
    const char* Table;
    qint64 ServerImportTest::*Count;
};
const TTableCase kTables[] = {
    {"cities", &ServerImportTest::Cities},
    {"clients", &ServerImportTest::Clients},
    {"products", &ServerImportTest::Products},
};

TEST_F(ServerImportTest, ThePacketOfAnSqliteOfficeArrivesInTheServerDatabase)
{
    TScopedDialogs dialogs;
    const qint64 localCities = Count(QStringLiteral("select count(*) from cities"));
    const QString office = QString::number(TDMExchange::SourceSystemId(kOfficeGuid));

    const QString log = ImportAtTheBranch();
    EXPECT_TRUE(dialogs->Records().isEmpty()) << dialogs->Texts().join(QLatin1Char('\n')).toStdString();

    for (const TTableCase& table : kTables) {
        SCOPED_TRACE(table.Table);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where sf_srcsysid=%2").arg(QLatin1String(table.Table), office)),
                  this->*table.Count);
        EXPECT_TRUE(log.contains(QStringLiteral("Импорт таблицы ") + QLatin1String(table.Table), Qt::CaseInsensitive))
            << log.toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from cities")), localCities + Cities);
    EXPECT_TRUE(log.contains(QStringLiteral("Подтверждение транзакции"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Откат транзакции"))) << log.toStdString();

    // The imported clients point at the imported cities, and every one is a copy of the
    // office's row of its origin.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from clients c join cities t on t.id = c.city_id "
                                   "where c.sf_srcsysid=%1 and t.sf_srcsysid=%1")
                        .arg(office)),
              Count(QStringLiteral("select count(*) from clients where city_id is not null and sf_srcsysid=") + office));
    // New rows take identifiers above the branch's own rows, and no two rows share one.
    EXPECT_GT(Count(QStringLiteral("select min(id) from products where sf_srcsysid=") + office),
              Count(QStringLiteral("select max(id) from products where sf_srcsysid is null")));
    EXPECT_EQ(Count(QStringLiteral("select count(distinct id) from products")),
              Count(QStringLiteral("select count(*) from products")));
}

TEST_F(ServerImportTest, ThePacketImportedTwiceLeavesNoDuplicates)
{
    TScopedDialogs dialogs;
    const QString office = QString::number(TDMExchange::SourceSystemId(kOfficeGuid));
    ImportAtTheBranch();
    const qint64 total = Count(QStringLiteral("select count(*) from clients"));

    // The rows come again: each finds its copy by its origin and updates it.
    const QString log = ImportAtTheBranch();
    EXPECT_TRUE(log.contains(QStringLiteral("Импорт таблицы clients"), Qt::CaseInsensitive)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Подтверждение транзакции"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Откат транзакции"))) << log.toStdString();
    for (const TTableCase& table : kTables) {
        SCOPED_TRACE(table.Table);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where sf_srcsysid=%2").arg(QLatin1String(table.Table), office)),
                  this->*table.Count);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from (select sf_srcrowid from %1 where sf_srcsysid=%2 "
                                       "group by sf_srcrowid having count(*) > 1) d")
                            .arg(QLatin1String(table.Table), office)),
                  0);
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from clients")), total);
}

// The import's reservations in a table and the reservations of the table's object, taken by
// sessions at the same time: no identifier twice, none an existing row holds.
using ServerImportIdsTest = TServerTest;

TEST_F(ServerImportIdsTest, ImportAndObjectReservationsNeverOverlapAcrossSessions)
{
    CopyDemoTo(Uri);
    TDataSet query(&Conn);
    query.SetCommandText(QStringLiteral("select obj_name from tavro_objects where table_name='products'"));
    query.Open();
    ASSERT_FALSE(query.IsEmpty());
    const QString objectName = query.Fields(0).AsString();
    query.Close();
    query.SetCommandText(QStringLiteral("select max(id) from products"));
    query.Open();
    const qint64 highest = query.Fields(0).AsInteger();
    query.Close();
    {
        // The counters stand above the rows, as after the start-up alignment.
        TCommand command(&Conn);
        TIdGenerator(Conn, command).AlignWithData();
    }

    constexpr int kSessions = 4;
    constexpr int kTakes = 60;
    std::vector<std::vector<int>> taken(kSessions);
    std::atomic<int> failures{0};
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            try {
                auto connection = OtherUser();
                TCommand command(connection.get());
                TIdGenerator generator(*connection, command);
                for (int i = 0; i < kTakes; ++i) {
                    const int extra = i % 4;
                    // Even sessions import, odd ones add rows through the object.
                    const int first =
                        s % 2 == 0 ? generator.GenTableId(QStringLiteral("products"), extra) : generator.GenId(objectName, extra);
                    for (int id = first; id <= first + extra; ++id)
                        taken[size_t(s)].push_back(id);
                }
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message().toStdString();
                ++failures;
            } catch (...) {
                ++failures;
            }
        });
    }
    for (std::thread& t : sessions)
        t.join();
    ASSERT_EQ(failures.load(), 0);
    QSet<int> all;
    for (const auto& ids : taken)
        for (int id : ids) {
            EXPECT_FALSE(all.contains(id)) << "identifier " << id << " handed out twice";
            EXPECT_GT(id, highest) << "identifier " << id << " is held by a row already";
            all.insert(id);
        }
    EXPECT_EQ(all.size(), kSessions * (kTakes / 4) * (1 + 2 + 3 + 4));
}

// What the import asks the catalogue on each engine: which columns the engine computes (never
// written), and which origins are integers.
TEST_F(ServerImportIdsTest, GeneratedColumnsAndIntegerOriginsOnBothEngines)
{
    QTemporaryDir folder;
    TConnection sqlite;
    sqlite.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath(QStringLiteral("t.sqlite")));
    sqlite.Open();
    const std::pair<const char*, TConnection*> engines[] = {{"sqlite", &sqlite}, {"server", &Conn}};
    for (const auto& [engineName, engineConn] : engines) {
        SCOPED_TRACE(engineName);
        TConnection& conn = *engineConn;
        conn.Execute(QStringLiteral("create table Goods (id integer primary key, price numeric, qty integer, "
                                    "total numeric generated always as (price * qty) stored, origin integer)"));
        conn.Execute(
            QStringLiteral("insert into Goods (id, price, qty, origin) values (1, 2, 3, 10), (2, 1, 1, null), (3, 1, 1, 12)"));
        // The table named as the metadata spells it; the server folded the unquoted name.
        for (const char* name : {"Goods", "goods"}) {
            TRowStatement generated(conn, conn.Dialect().GeneratedColumnsSelect());
            generated.Bind(0, TVariant(QString::fromLatin1(name)));
            QStringList names;
            while (generated.Next())
                names << generated.ColumnText(0).toLower();
            EXPECT_EQ(names, QStringList{QStringLiteral("total")}) << name;
        }
        TRowStatement integers(conn, QStringLiteral("select count(*) from Goods where ")
                                         + conn.Dialect().IsIntegerValue(QStringLiteral("origin")));
        ASSERT_TRUE(integers.Next());
        EXPECT_EQ(integers.ColumnInteger(0).value_or(-1), 2);
    }
    // SQLite keeps a text in an integer column: not an integer origin.
    sqlite.Execute(QStringLiteral("insert into Goods (id, origin) values (4, 'x')"));
    TRowStatement integers(sqlite, QStringLiteral("select count(*) from Goods where ")
                                       + sqlite.Dialect().IsIntegerValue(QStringLiteral("origin")));
    ASSERT_TRUE(integers.Next());
    EXPECT_EQ(integers.ColumnInteger(0).value_or(-1), 2);
}

}  // namespace
