// The demo on a server database: its schema and rows load through the data layer, a session opens
// it by the DatabaseServer setting, every object opens, the demo's scripts run, and the field
// editor adds and drops columns there.

#include "ServerTestSupport.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "bizobjects/FieldDefinitions.h"
#include "db/DataSet.h"
#include "meta/MetaSchemaDdl.h"
#include "startup/Settings.h"
#include "startup/UDM.h"
#include "util/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

class ServerDemoTest : public TServerTest {
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        // The demo as the build made it, copied onto the server.
        CopyDemoTo(Uri);
        ASSERT_TRUE(Settings.isValid());
        SettingsFile = Settings.filePath(QStringLiteral("gmd.ini"));
        QFile file(SettingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[GDII]\nDatabaseServer=%1\n").arg(Uri).toUtf8());
    }

    std::unique_ptr<TDM> OpenSession()
    {
        auto dm = std::make_unique<TDM>();
        dm->SetSettings(TSettings::FromFile(SettingsFile));
        dm->SetUserNameSource([] { return QStringLiteral("admin"); });
        dm->OpenSession();
        return dm;
    }

    QTemporaryDir Settings;
    QString SettingsFile;
};

TEST_F(ServerDemoTest, ASessionOpensTheServerDatabaseAndEveryObjectOpens)
{
    std::unique_ptr<TDM> dm = OpenSession();
    EXPECT_EQ(dm->Conn().Kind(), TConnectionKind::Server);
    // No working copy: the session names the server database, without a password.
    EXPECT_EQ(dm->WorkingCopyPath(), MaskedServerUri(Uri));
    TDataSet objects(&Conn);
    objects.SetCommandText(QStringLiteral("select obj_name from tavro_objects where table_name is not null order by id"));
    objects.Open();
    int opened = 0;
    for (objects.First(); !objects.Eof(); objects.Next()) {
        const QString name = objects.Fields(0).AsString();
        try {
            TBizObject* object = GetBizObject(*dm, name);
            ASSERT_NE(object, nullptr) << name.toStdString();
            EXPECT_TRUE(object->DataSet().Active()) << name.toStdString();
            ++opened;
        } catch (const Exception& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.Message().toStdString();
        }
    }
    EXPECT_GE(opened, 10);
}

TEST_F(ServerDemoTest, GmdRunOpensTheServerDatabaseAndItsChangesLast)
{
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("job.pas"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("var o: TBizObject;\n"
                              "begin\n"
                              "  o := TBizObject.Create('cities');\n"
                              "  o.First;\n"
                              "  o['region'] := 'из gmd-run';\n"
                              "  o.Post;\n"
                              "  PrintLn(o['name']);\n"
                              "end.")
                   .toUtf8());
    file.close();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GMD_SETTINGS"), SettingsFile);
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(GMD_BINARY_DIR "/bin/gmd-run"), {QStringLiteral("--database"), Uri, script});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QString printed = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    EXPECT_FALSE(printed.isEmpty());
    TDataSet check(&Conn);
    check.SetCommandText(QStringLiteral("select region from cities where name = :name"));
    check.Parameters().ParamByName(QStringLiteral("name")).SetValue(TVariant(printed));
    check.Open();
    EXPECT_EQ(check.Fields(0).AsString(), QStringLiteral("из gmd-run"));
}

}  // namespace
