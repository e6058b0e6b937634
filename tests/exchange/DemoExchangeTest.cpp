// The demo's exchange for real: two copies of the demo database take the identities of the office
// and the branch, each opened by a session of its own; the office exports for the branch through
// the session's exchange module, the packet is carried to the branch's inbox and imported there.

#include "support/CoreApplication.h"
#include "ExchangeTestSupport.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "exchange/ExchangeModule.h"
#include "exchange/Uexchange.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDemoDatabase = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite");
// Both identifiers must match what the identity scripts write into the databases; each session
// asserts its own before doing anything else.
const QString kOfficeGuid = QStringLiteral("{3E7A9C12-5B4D-4F60-8A2E-1C9D7B5E4F30}");
const QString kBranchGuid = QStringLiteral("{6B1C3F0A-2D4E-4B7A-9C1D-5E8F7A6B3C21}");

QByteArray ReadText(const QString& path) { return ReadWholeFile(path); }

// One copy of the demo database with an identity script of the demo applied, and the folder
// its session keeps its settings, exchange folders and log in.
class TDemoInstallation {
public:
    // The identity is applied over a plain connection, closed again before a session opens the
    // same file. Database() needs both FDir and FName, which are already built when the body runs.
    TDemoInstallation(const QString& name, const QString& identityScript) : FName(name)
    {
        EXPECT_TRUE(QFile::copy(kDemoDatabase, Database()));
        // QFile::copy carries the permissions of the source over, so the copy of a read-only demo
        // database could not be written to.
        QFile::setPermissions(Database(), QFile::ReadOwner | QFile::WriteOwner);
        TConnection conn;
        conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database());
        conn.Open();
        conn.Execute(QString::fromUtf8(ReadText(QStringLiteral(GMD_SOURCE_DIR "/demo/") + identityScript)));
        conn.Close();
        // The file is flushed and closed when this local object goes out of scope, so the settings
        // are complete by the time a session reads them.
        QFile settings(Folder() + QStringLiteral("gmd.ini"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[GDII]\nDatabaseFile=%1\n").arg(Database()).toUtf8());
    }

    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    QString Database() const { return Folder() + FName + QStringLiteral(".sqlite"); }
    QString DataHome() const { return Folder() + QStringLiteral("data"); }

    // A session on this installation, its exchange folders and log inside the folder. The scope
    // keeps the environment and the current folder while the session works.
    class TSession {
    public:
        explicit TSession(const TDemoInstallation& installation)
            : FDataHome("XDG_DATA_HOME", QFile::encodeName(installation.DataHome())), FOldCurrent(QDir::currentPath())
        {
            // The old folder was saved in the initializer list, before this change. The move comes
            // before the session opens because the log goes to the current folder of the process.
            QDir::setCurrent(installation.Folder());
            DM = std::make_unique<TDM>();
            DM->SetSettings(TSettings::FromFile(installation.Folder() + QStringLiteral("gmd.ini")));
            DM->SetUserNameSource([] { return QStringLiteral("admin"); });
            DM->OpenSession();
        }
        ~TSession()
        {
            // The session is ended by hand while the environment and the current folder are still
            // its own. Left to the members, DM would go last, since it is declared first and
            // destruction runs in reverse order, after FDataHome is gone.
            DM.reset();
            QDir::setCurrent(FOldCurrent);
        }
        // Gives the first field of the first row, or an empty variant when the query finds no row.
        TVariant Scalar(const QString& sql)
        {
            TDataSet query(&DM->Conn());
            query.SetCommandText(sql);
            query.Open();
            return query.IsEmpty() ? TVariant() : query.Fields(0).Value();
        }
        qint64 Count(const QString& sql) { return Scalar(sql).AsInteger(); }

        std::unique_ptr<TDM> DM;

    private:
        TScopedEnv FDataHome;
        QString FOldCurrent;
    };

private:
    QTemporaryDir FDir;
    QString FName;
};

TEST(DemoExchange, TheOfficeExportsItsReferenceBooksAndTheBranchImportsThem)
{
    ASSERT_TRUE(QFileInfo::exists(kDemoDatabase)) << "build the gmd_demo target first";
    EnsureCoreApplication();
    // Lives outside both sessions, so at the end of the import it can show that neither of them
    // raised a dialog.
    TScopedDialogs dialogs;
    TDemoInstallation office(QStringLiteral("office"), QStringLiteral("exchange-office.sql"));
    TDemoInstallation branch(QStringLiteral("branch"), QStringLiteral("exchange-branch.sql"));

    // These outlive the office's session, because the branch's checks compare against them. The
    // sessions sit in separate blocks since the environment and the current folder belong to the
    // whole process: the first must be closed before the second opens.
    QString packet;
    qint64 cities = 0, clients = 0, products = 0;
    {
        TDemoInstallation::TSession session(office);
        ASSERT_EQ(session.DM->SystemGuid(), kOfficeGuid);
        cities = session.Count(QStringLiteral("select count(*) from cities"));
        clients = session.Count(QStringLiteral("select count(*) from clients"));
        products = session.Count(QStringLiteral("select count(*) from products"));
        // The product is zero as soon as one table is empty, and then the comparisons after the
        // import would pass as 0 equals 0.
        ASSERT_GT(cities * clients * products, 0);

        TDMExchange& exchange = ExchangeModule();
        EXPECT_EQ(&exchange, &ExchangeModule()) << "created once per session";
        EXPECT_EQ(exchange.Progress().Display(), nullptr) << "headless: nothing is drawn";
        // Recipient 1 is the branch: the packet carries the branch's identifier and the number 1,
        // the same number then kept as the last one sent. Recipient 2 must stay without a number.
        exchange.ExportFor(1);
        packet = exchange.OutboxFolder() + kBranchGuid + QStringLiteral(".1.txp");
        EXPECT_TRUE(QFile::exists(packet));
        EXPECT_EQ(session.Count(QStringLiteral("select fld_lastpktnum from tavro_exch_recipients where id=1")), 1);
        EXPECT_TRUE(
            session.Scalar(QStringLiteral("select fld_lastpktnum from tavro_exch_recipients where id=2")).IsEmptyOrNull());
        EXPECT_THROW(exchange.ExportFor(1), EAbort) << "nothing changed since";
    }
    // The size of a missing file is 0, so this also fails when no log was written at all.
    EXPECT_TRUE(QFileInfo(office.Folder() + QStringLiteral("export.log")).size() > 0)
        << "the log is written in the current folder of the process";

    {
        TDemoInstallation::TSession session(branch);
        ASSERT_EQ(session.DM->SystemGuid(), kBranchGuid);
        // Counted before the import, because the branch's copy has cities of its own. The later
        // total must be the sum of both, which shows that no local row was replaced or lost.
        const qint64 localCities = session.Count(QStringLiteral("select count(*) from cities"));
        TDMExchange& exchange = ExchangeModule();
        // The folder comes from the branch's own session, and the packet keeps its file name. The
        // packet can still be read here because the office's temporary folder lasts until the end
        // of the test.
        const QString inboxPacket = exchange.InboxFolder() + QFileInfo(packet).fileName();
        ASSERT_TRUE(QFile::copy(packet, inboxPacket));
        exchange.ImportAll();
        EXPECT_TRUE(dialogs->Records().isEmpty()) << dialogs->Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFile::exists(inboxPacket));

        // Hides the installation of the same name from here on: this is the office's number as
        // text, as kept in sf_srcsysid of the imported rows. Rows of the branch itself have null
        // there.
        const QString office = QString::number(TDMExchange::SourceSystemId(kOfficeGuid));
        EXPECT_EQ(session.Count(QStringLiteral("select count(*) from cities where sf_srcsysid=") + office), cities);
        EXPECT_EQ(session.Count(QStringLiteral("select count(*) from clients where sf_srcsysid=") + office), clients);
        EXPECT_EQ(session.Count(QStringLiteral("select count(*) from products where sf_srcsysid=") + office), products);
        EXPECT_EQ(session.Count(QStringLiteral("select count(*) from cities")), localCities + cities);
        // Imported clients point at the imported cities, by the cities' ids at the office.
        EXPECT_EQ(
            session.Count(QStringLiteral("select count(*) from clients c join cities t on t.id = c.city_id "
                                         "where c.sf_srcsysid=%1 and t.sf_srcsysid=%1")
                              .arg(office)),
            session.Count(QStringLiteral("select count(*) from clients where city_id is not null and sf_srcsysid=") + office));
        // Both databases started as copies of one demo, so the branch's own client with id 7, say,
        // has the same name as the office's client 7. That lets the office's row id be checked
        // without opening the office's database.
        EXPECT_EQ(session.Count(QStringLiteral("select count(*) from clients c join clients o on o.id = c.sf_srcrowid "
                                               "where c.sf_srcsysid=%1 and o.sf_srcsysid is null and o.name = c.name")
                                    .arg(office)),
                  clients)
            << "every imported client is a copy of the office's row of that id";
        // New rows take identifiers above the branch's own rows.
        EXPECT_GT(session.Count(QStringLiteral("select min(id) from products where sf_srcsysid=") + office),
                  session.Count(QStringLiteral("select max(id) from products where sf_srcsysid is null")));
    }
}

}  // namespace
