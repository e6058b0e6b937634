#pragma once
// Fixtures of the session tests: a metadata database made from the program's own schema with a
// few rows of a small installation, encoded into a real data file, a settings file with its pass
// phrase, TEMP pointed at a folder of the test, and a data module wired to all of that.

#include "support/CoreApplication.h"
#include "meta/MetaSchema.h"
#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"
#include "util/dbfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace SessionTest {

inline const QString PassPhrase = QStringLiteral("Gravel-Owl 7");

// An installation with two working roles, one role without views and a start object for each.
inline QStringList StandardRows()
{
    return {
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid, ImageIndex) values "
            "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, %1, '{00000000-0000-0000-0000-000000000000}', 0)")
            .arg(Meta::EncodeAppVersion(1, 2, 3)),
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid, ImageIndex) values "
            "(20, 'clients', 'clients', 'Клиенты', 0, 0, '{11111111-2222-3333-4444-555555555555}', 3)"),
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid, ImageIndex) values "
            "(21, 'orders', 'orders', 'Заказы', 0, 0, null, null)"),
        QStringLiteral("create table clients (id integer primary key, name text(50))"),
        QStringLiteral("create table orders (id integer primary key, client integer)"),
        QStringLiteral("insert into tavro_roles values (1, 'Служебная', 20)"),
        QStringLiteral("insert into tavro_roles values (11, 'Администраторы', 21)"),
        QStringLiteral("insert into tavro_roles values (12, 'Операторы', 20)"),
        QStringLiteral("insert into tavro_roles values (13, 'Без представлений', 20)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (1, 'ANONIMOUS', 2, 11)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (2, 'IVANOVA', 1, 12)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (3, 'PETROV', 0, 12)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (4, 'NOVIEWS', 1, 13)"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (30, 21, 11, 'Продажи')"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (31, 20, 11, 'Справочники')"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (32, 20, 12, 'Справочники')"),
    };
}

class TSessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(Dir.isValid());
        TempFolder = Dir.filePath(QStringLiteral("temp"));
        ASSERT_TRUE(QDir().mkpath(TempFolder));
        FHadTemp = qEnvironmentVariableIsSet("TEMP");
        FOldTemp = qgetenv("TEMP");
        qputenv("TEMP", QFile::encodeName(TempFolder));
        DataFile = Dir.filePath(QStringLiteral("gmd.mdb"));
        SourceDatabase = Dir.filePath(QStringLiteral("source.sqlite"));
        SettingsFile = Dir.filePath(QStringLiteral("gmd.ini"));
        WriteSettings(QStringLiteral("DataFilePassPhrase=") + PassPhrase);
        ResetAppVersion();
    }

    void TearDown() override
    {
        if (FHadTemp)
            qputenv("TEMP", FOldTemp);
        else
            qunsetenv("TEMP");
    }

    // The settings file of the session: the lines of section [GDII].
    void WriteSettings(const QString& lines)
    {
        QFile file(SettingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[GDII]\n%1\n").arg(lines).toUtf8());
    }

    // A plain database with the metadata tables and the given statements run after them.
    void MakeDatabase(const QString& path, const QStringList& statements,
                      Meta::TUpgradeColumns upgradeColumns = Meta::TUpgradeColumns::Included)
    {
        QFile::remove(path);
        TConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
        connection.Open();
        connection.Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        connection.BeginTrans();
        for (const QString& statement : Meta::MetaSchemaStatements(upgradeColumns))
            connection.Execute(statement);
        for (const QString& statement : statements)
            connection.Execute(statement);
        connection.CommitTrans();
        connection.Close();
    }

    // The data file of the session, encoded from a database made as above.
    void MakeDataFile(const QStringList& statements = StandardRows(),
                      Meta::TUpgradeColumns upgradeColumns = Meta::TUpgradeColumns::Included)
    {
        MakeDatabase(SourceDatabase, statements, upgradeColumns);
        EncodeDataFile(SourceDatabase, DataFile, PassPhraseBytes(PassPhrase));
    }

    // A data module that reads this fixture's settings and data file and sees the given login.
    std::unique_ptr<TDM> NewDM(const QString& login = QStringLiteral("ivanova"))
    {
        auto dm = std::make_unique<TDM>();
        dm->SetSettings(TSettings::FromFile(SettingsFile));
        dm->SetDataFilePath(DataFile);
        dm->SetUserNameSource([login] { return login; });
        return dm;
    }

    QString WorkingCopy() const { return QDir(TempFolder).filePath(QStringLiteral("ltvjlfnf.mdb")); }

    // What is left in the temporary folder: nothing after a session that closed or failed.
    QStringList TempEntries() const
    {
        return QDir(TempFolder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // One value of the open session's database.
    static TVariant Scalar(TDM& dm, const QString& sql)
    {
        std::unique_ptr<TDataSet> work = dm.CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        TVariant value = work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
        work->Close();
        return value;
    }

    QTemporaryDir Dir;
    QString TempFolder;
    QString DataFile;
    QString SourceDatabase;
    QString SettingsFile;
    TScopedDialogs Dialogs;

private:
    bool FHadTemp = false;
    QByteArray FOldTemp;
};

}  // namespace SessionTest
