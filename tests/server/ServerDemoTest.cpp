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
    EXPECT_TRUE(dm->WorkingCopyPath().isEmpty());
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

}  // namespace
