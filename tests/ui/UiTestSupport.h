#pragma once
// Fixtures of the window tests: the application object, an installation of our own (the metadata
// schema with a few objects, roles, users and views, encoded into a real data file with its
// settings), TEMP and the per-user folder pointed at folders of the test, and the main window
// made on it the way the program makes it.

#include "meta/MetaSchema.h"
#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"
#include "ui/AppStartup.h"
#include "ui/GmdApplication.h"
#include "ui/Umain.h"
#include "util/UserInteraction.h"
#include "util/dbfs.h"
#include "viewstore/cxGridViewStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace UiTest {

inline const QString PassPhrase = QStringLiteral("Tin-Heron 4");

// The application object of the whole test program: the program's own, so exceptions escaping
// event handlers take the same road as in the program.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new TGmdApplication(argc, argv);  // lives as long as the test program
}

// A view row: an object of the role in a navigation group.
struct TView {
    int Id;
    int ObjectId;
    int Role;
    QString GroupName;
};

// Objects 20.. with their tables; roles 11 (administrators, start object 21), 12 (operators,
// start object 20), 13 (no views) and 14 (no caption); users ANONIMOUS (admin), IVANOVA (12),
// NOVIEWS (13), PLAIN (14).
inline QStringList BaseRows()
{
    QStringList rows{
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid, ImageIndex) values "
            "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, %1, '{00000000-0000-0000-0000-000000000000}', 0)")
            .arg(Meta::EncodeAppVersion(1, 2, 3)),
        QStringLiteral("insert into tavro_roles (id, caption, startobject) values (11, 'Администраторы', 21)"),
        QStringLiteral("insert into tavro_roles (id, caption, startobject) values (12, 'Операторы', 20)"),
        QStringLiteral("insert into tavro_roles (id, caption, startobject) values (13, 'Без представлений', 20)"),
        QStringLiteral("insert into tavro_roles (id, caption, startobject) values (14, '', 20)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (1, 'ANONIMOUS', 2, 11)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (2, 'IVANOVA', 1, 12)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (4, 'NOVIEWS', 1, 13)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (5, 'PLAIN', 1, 14)"),
        QStringLiteral("create table clients (id integer primary key, name text(50))"),
        QStringLiteral("insert into clients values (1, 'Ромашка')"),
    };
    // Objects 20 to 34: obj20 .. obj34 with captions "Объект 20" ...
    for (int id = 20; id <= 34; ++id)
        rows << QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, ImageIndex) "
                               "values (%1, 'obj%1', 'clients', 'Объект %1', 0, 0, %2)")
                    .arg(id)
                    .arg(id % 10);
    return rows;
}

inline QString ViewRow(const TView& view)
{
    QString group = view.GroupName;
    group.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (%1, %2, %3, '%4')")
        .arg(view.Id)
        .arg(view.ObjectId)
        .arg(view.Role)
        .arg(group);
}

// The views of the standard installation: the operators see two objects, the administrators
// three groups with the start object (21) in the second.
inline QVector<TView> StandardViews()
{
    return {
        {40, 20, 11, QStringLiteral("Справочники")}, {41, 21, 11, QStringLiteral("Продажи")},
        {42, 22, 11, QStringLiteral("Сервис")},      {43, 20, 12, QStringLiteral("Справочники")},
        {44, 21, 12, QStringLiteral("Продажи")},     {45, 20, 14, QStringLiteral("Справочники")},
    };
}

// Object views that show nothing and let a test see what the window asks of them.
class TWatchedObjectViews : public TObjectViewsPage {
public:
    std::function<void(const QString& objectName)> Opened;
    std::function<void()> Closed;

    void OpenObjectView(const QString& objectName, const QString&) override
    {
        if (Opened)
            Opened(objectName);
    }
    void CloseObjectViews(const QString&) override
    {
        if (Closed)
            Closed();
    }
    void SyncActiveLevel() override {}
    void SwitchLargeTableMode() override {}
};

class TWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(Dir.isValid());
        TempFolder = Dir.filePath(QStringLiteral("temp"));
        UserData = Dir.filePath(QStringLiteral("userdata"));
        ASSERT_TRUE(QDir().mkpath(TempFolder));
        SaveEnvironment("TEMP", TempFolder);
        SaveEnvironment("XDG_DATA_HOME", UserData);
        DataFile = Dir.filePath(QStringLiteral("gmd.mdb"));
        SettingsFile = Dir.filePath(QStringLiteral("gmd.ini"));
        ErrorLog = Dir.filePath(QStringLiteral("gmd.errorlog"));
        WriteSettings(QStringLiteral("DataFilePassPhrase=") + PassPhrase);
        ResetAppVersion();
    }

    void TearDown() override
    {
        Windows.reset();
        for (auto it = FSavedEnvironment.rbegin(); it != FSavedEnvironment.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name.constData(), it->value);
            else
                qunsetenv(it->name.constData());
        }
    }

    void WriteSettings(const QString& lines)
    {
        QFile file(SettingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[GDII]\n%1\n").arg(lines).toUtf8());
    }

    // The data file: the metadata schema, the base rows, the views and any further statements.
    void MakeDataFile(const QVector<TView>& views = StandardViews(), const QStringList& more = {})
    {
        const QString source = Dir.filePath(QStringLiteral("source.sqlite"));
        QFile::remove(source);
        TConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + source);
        connection.Open();
        connection.BeginTrans();
        for (const QString& statement : Meta::MetaSchemaStatements())
            connection.Execute(statement);
        for (const QString& statement : BaseRows())
            connection.Execute(statement);
        for (const TView& view : views)
            connection.Execute(ViewRow(view));
        for (const QString& statement : more)
            connection.Execute(statement);
        connection.CommitTrans();
        connection.Close();
        EncodeDataFile(source, DataFile, PassPhraseBytes(PassPhrase));
    }

    // How the data module of the window finds this fixture's installation.
    TFmain::TSetup Setup(const QString& login)
    {
        TFmain::TSetup setup;
        setup.CreateObjectViews = ObjectViews;
        const QString settings = SettingsFile;
        const QString dataFile = DataFile;
        setup.PrepareSession = [settings, dataFile, login](TDM& dm) {
            dm.SetSettings(TSettings::FromFile(settings));
            dm.SetDataFilePath(dataFile);
            dm.SetUserNameSource([login] { return login; });
        };
        return setup;
    }

    // The grid view store file goes to the test's own folder, never beside the test program.
    QString ProgramFolder() const { return Dir.filePath(QStringLiteral("program")) + QLatin1Char('/'); }
    std::function<void(TDM&)> WithOwnStoreFolder(std::function<void(TDM&)> prepare) const
    {
        const QString folder = ProgramFolder();
        return [prepare, folder](TDM& dm) {
            QDir().mkpath(folder);
            if (TFmain* window = Fmain())
                window->GridViewStore()->SetFolder(folder);
            prepare(dm);
        };
    }

    // The program's start-up (without the splash unless asked) for that login.
    TFmain* Start(const QString& login, bool showSplash = false)
    {
        TStartupOptions options;
        options.Setup = Setup(login);
        options.Setup.PrepareSession = WithOwnStoreFolder(options.Setup.PrepareSession);
        options.ShowSplash = showSplash;
        Windows = CreateApplicationWindows(options);
        if (Windows->MainWindow)
            Windows->MainWindow->SetErrorLogPath(ErrorLog);
        return Windows->MainWindow.get();
    }

    // The program's end: the windows go in their order.
    void Stop() { Windows.reset(); }

    QString PerUserFile(const QString& name) const { return UserData + QStringLiteral("/tavro/marrowgate/") + name; }

    QStringList TempEntries() const { return QDir(TempFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    QTemporaryDir Dir;
    QString TempFolder;
    QString UserData;
    QString DataFile;
    QString SettingsFile;
    QString ErrorLog;
    TScopedDialogs Dialogs;
    // The object views the windows of Start are made with (CreateObjectViews of the program, or
    // a test's own page); none leaves the object-views page empty.
    std::function<std::unique_ptr<TObjectViewsPage>(TFmain&)> ObjectViews;
    std::unique_ptr<TApplicationWindows> Windows;

private:
    struct TSavedVariable {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    void SaveEnvironment(const char* name, const QString& value)
    {
        FSavedEnvironment.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, QFile::encodeName(value));
    }
    std::vector<TSavedVariable> FSavedEnvironment;
};

}  // namespace UiTest
