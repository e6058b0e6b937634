// Opening a session on real data files: the user and the role, the sidebar operations, the root
// row's identity and version, the upgrade columns, and every way an open can fail.

#include "SessionTestSupport.h"

#include "util/Exceptions.h"

#include <QUuid>

using namespace SessionTest;

namespace {

// Builds small databases from lists of SQL statements, opens sessions on them and checks the data
// module, the database and the temporary folder afterwards. A test usually extends StandardRows
// with statements that change the standard data, so they must come after it, then writes the
// encoded file with MakeDataFile and opens it through a module from NewDM. Failure cases check the
// error or dialog together with what is left behind: a closed connection and, where the open got
// that far, no working copy. Modules share one working copy path per fixture, so a module has to
// be closed or destroyed before another can open.
class SessionTest : public TSessionFixture {};

// ---- The user ----------------------------------------------------------------------------------

struct TLoginCase {
    const char* Reported;  // what the operating system reports
    const char* Login;     // UserLogin after the open
    int UserId;
    int RoleId;
    bool Admin;
};

TEST_F(SessionTest, LoginFindsActiveUserOrFallsBackToAnonimous)
{
    // The two lengths sit on either side of the limit: a name of 39 characters is still looked up,
    // one of 40 is treated as if no name had been reported.
    const QString long40 = QString(40, QLatin1Char('l'));
    const QString long39 = QString(39, QLatin1Char('m'));
    QStringList rows = StandardRows();
    // Rows that would match if the long names were read: the 40-character one must never be.
    rows << QStringLiteral("insert into tavro_users values (7, '%1', 1, 12)").arg(long40.toUpper())
         << QStringLiteral("insert into tavro_users values (8, '%1', 1, 12)").arg(long39.toUpper());
    MakeDataFile(rows);

    // The case table keeps only a pointer into this array, so the array needs a name of its own
    // and must outlive the table. A temporary would leave the pointer dangling.
    const QByteArray upper39 = long39.toUpper().toUtf8();
    const TLoginCase cases[] = {
        {"ivanova", "IVANOVA", 2, 12, false},
        {"IvAnOvA", "IVANOVA", 2, 12, false},
        {"petrov", "ANONIMOUS", 1, 11, true},  // status 0 never matches
        {"stranger", "ANONIMOUS", 1, 11, true},
        {"", "ANONIMOUS", 1, 11, true},
        {"llllllllllllllllllllllllllllllllllllllll", "ANONIMOUS", 1, 11, true},  // 40 characters read as empty
        {"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", upper39.constData(), 8, 12, false},
    };
    // All cases read the same data file, but each gets a new module. The module is destroyed at
    // the end of the pass, which removes its working copy and lets the next module open.
    for (const TLoginCase& c : cases) {
        SCOPED_TRACE(c.Reported);
        auto dm = NewDM(QString::fromUtf8(c.Reported));
        dm->OpenSession();
        EXPECT_EQ(dm->UserLogin(), QString::fromUtf8(c.Login));
        EXPECT_EQ(dm->UserId(), c.UserId);
        EXPECT_EQ(dm->UserRoleId(), c.RoleId);
        EXPECT_EQ(dm->UserIsAdmin(), c.Admin);
        EXPECT_FALSE(dm->TerminationRequested());
    }
    // Falling back to ANONIMOUS is silent: none of the cases above may raise a dialog.
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

// A refused user is not reported by an exception. OpenSession returns normally, and the caller
// learns of the refusal from TerminationRequested, after one error dialog has been shown.
TEST_F(SessionTest, UnknownUserWithoutAnonimousIsRefusedAndNothingStays)
{
    QStringList rows = StandardRows();
    // A row with status 0 never matches a login, so this takes away the fallback and leaves
    // "stranger" with no row to use.
    rows << QStringLiteral("update tavro_users set status=0 where login='ANONIMOUS'");
    MakeDataFile(rows);
    auto dm = NewDM(QStringLiteral("stranger"));
    dm->OpenSession();

    EXPECT_TRUE(dm->TerminationRequested());
    // An assertion rather than an expectation, because the next lines index the first record and
    // must not run on an empty list.
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Нет доступа."));
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Error);
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_EQ(dm->ALBar().Count(), 0);
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

// A missing users table is tolerated, unlike a user who is not found in it: the session stays
// connected but has no user id, role, caption or sidebar operations.
TEST_F(SessionTest, DatabaseWithoutUsersTableOpensWithEmptyContext)
{
    QStringList rows = StandardRows();
    rows << QStringLiteral("drop table tavro_users");
    MakeDataFile(rows);
    auto dm = NewDM();
    dm->OpenSession();

    EXPECT_TRUE(dm->Conn().Connected());
    // The login is the reported name in upper case, although no row confirms it. Only the values
    // that would come from the tables stay at zero or empty.
    EXPECT_EQ(dm->UserLogin(), QStringLiteral("IVANOVA"));
    EXPECT_EQ(dm->UserId(), 0);
    EXPECT_EQ(dm->UserRoleId(), 0);
    EXPECT_FALSE(dm->UserIsAdmin());
    EXPECT_TRUE(dm->RoleCaption().isEmpty());
    EXPECT_TRUE(dm->StartObjectName().isEmpty());
    EXPECT_EQ(dm->ALBar().Count(), 0);
    // Neither the root row's version nor its identity is read, nor is the GUID stamped.
    EXPECT_EQ(dm->AppVersion(), QStringLiteral("1.0"));
    EXPECT_TRUE(dm->SystemGuid().isEmpty());
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select sf_guid from tavro_objects where id=1")).AsString(), QString(Meta::NullGuid));
}

TEST_F(SessionTest, RoleGivesCaptionStartObjectAndSidebarOperations)
{
    MakeDataFile();
    auto dm = NewDM(QStringLiteral("anonimous"));
    QStringList shown;
    // The hook collects the object names that the sidebar actions ask to show, so the triggers at
    // the end can be checked without any window.
    dm->SetShowObjectHook([&shown](const QString& name) { shown << name; });
    dm->OpenSession();

    EXPECT_EQ(dm->RoleCaption(), QStringLiteral("Администраторы"));
    EXPECT_EQ(dm->StartObjectName(), QStringLiteral("orders"));
    // Stops the test if the number differs, since the pointers taken from positions 0 and 1 are
    // dereferenced below.
    ASSERT_EQ(dm->ALBar().Count(), 2);
    const TBOUserFuncAction* orders = dm->ALBar().Action(0);
    const TBOUserFuncAction* clients = dm->ALBar().Action(1);
    // The action name is "sidebar_", the object name and the id of the view row: object orders
    // with view 30 gives sidebar_orders30. The id keeps names apart when one object has several
    // views.
    EXPECT_EQ(orders->Name(), QStringLiteral("sidebar_orders30"));
    EXPECT_EQ(orders->ObjectName(), QStringLiteral("orders"));
    EXPECT_EQ(orders->GroupName(), QStringLiteral("Продажи"));
    EXPECT_EQ(orders->text(), QStringLiteral("Заказы"));
    EXPECT_EQ(orders->ImageIndex(), 0);  // null reads as 0
    EXPECT_EQ(orders->ActionKind(), quint32(TBOUserFuncAction::SidebarOperation));
    EXPECT_EQ(clients->Name(), QStringLiteral("sidebar_clients31"));
    EXPECT_EQ(clients->ImageIndex(), 3);
    // The actions are QObject children of the data module, so they are deleted with it, and
    // pointers to them must not be kept longer.
    EXPECT_EQ(clients->parent(), dm.get());

    // Triggered in the opposite order to the bar, so the recorded list proves that each action
    // carries its own object name.
    dm->ALBar().Action(1)->trigger();
    dm->ALBar().Action(0)->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("clients"), QStringLiteral("orders")}));
}

TEST_F(SessionTest, CyrillicObjectNamesAreTransliteratedIntoActionNames)
{
    QStringList rows = StandardRows();
    // View 33 belongs to role 12, the role of the default user, and so adds a second operation to
    // the one the role already has. The space becomes an underscore and the view id is appended,
    // giving sidebar_Sklad_tovarov33, while ObjectName keeps the Cyrillic text needed to find the
    // object.
    rows << QStringLiteral(
        "insert into tavro_objects (id, obj_name, table_name, caption) values (22, 'Склад товаров', '', 'Склад')")
         << QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (33, 22, 12, 'Склад')");
    MakeDataFile(rows);
    auto dm = NewDM();
    dm->OpenSession();
    ASSERT_EQ(dm->ALBar().Count(), 2);
    EXPECT_EQ(dm->ALBar().Action(1)->Name(), QStringLiteral("sidebar_Sklad_tovarov33"));
    EXPECT_EQ(dm->ALBar().Action(1)->ObjectName(), QStringLiteral("Склад товаров"));
}

TEST_F(SessionTest, ObjectNameThatMakesNoComponentNameFailsTheOpen)
{
    QStringList rows = StandardRows();
    // The soft sign transliterates to an apostrophe, which no component name may hold.
    rows << QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption) values (22, 'Область', '', 'Области')")
         << QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (33, 22, 12, 'Места')");
    MakeDataFile(rows);
    auto dm = NewDM();
    // The bad name stops the open while the sidebar is being filled, after the connection was
    // opened, so the connection and the working copy both have to be cleaned up.
    EXPECT_THROW(dm->OpenSession(), EComponentError);
    EXPECT_EQ(dm->ALBar().Count(), 1);  // what was made before stays
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(SessionTest, RoleWithoutViewsEndsTheOpenWithItsMessage)
{
    MakeDataFile();
    auto dm = NewDM(QStringLiteral("noviews"));
    try {
        dm->OpenSession();
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "a role without views opened";
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Пользователю \"NOVIEWS\" не присвоена роль."));
    }
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_TRUE(TempEntries().isEmpty());
}

// A null, a deleted row and a reference to a row that does not exist all end alike: the lookup
// gives no value, and converting it raises EConvertError instead of quietly using zero or an empty
// text.
TEST_F(SessionTest, NullsInConvertedValuesFailTheOpen)
{
    const char* damages[] = {
        "update tavro_users set ID=null where login='IVANOVA'",  // no longer an integer key: a plain column
        "update tavro_users set user_role=null where login='IVANOVA'",
        "delete from tavro_objects where obj_name='tavro_object'",
        "update tavro_objects set sf_version=null where obj_name='tavro_object'",
        "update tavro_views set GroupName=null where id=32",
        "update tavro_objects set caption=null where id=20",
        "update tavro_roles set caption=null where id=12",
        "update tavro_roles set startobject=null where id=12",
        "delete from tavro_roles where id=12",
        "update tavro_roles set startobject=99 where id=12",
    };
    // One damage per pass, on a fresh copy of the standard rows, so that each failure can be
    // traced to a single statement.
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        QStringList rows = StandardRows();
        // An INTEGER PRIMARY KEY column in SQLite cannot hold null, so the damaging update would
        // itself fail. The table is rebuilt with a plain ID column under the old name first.
        if (QByteArray(damage).startsWith("update tavro_users set ID=null")) {
            // ID is the rowid of the table; a copy without the key lets it be null.
            rows << QStringLiteral(
                "create table users_copy (ID integer, login text(50) collate nocase, status integer, user_role integer)")
                 << QStringLiteral("insert into users_copy select * from tavro_users") << QStringLiteral("drop table tavro_users")
                 << QStringLiteral("alter table users_copy rename to tavro_users");
        }
        // Added last, so that in the first case the update meets the rebuilt table and not the
        // original one.
        rows << QString::fromUtf8(damage);
        MakeDataFile(rows);
        auto dm = NewDM();
        EXPECT_THROW(dm->OpenSession(), EConvertError);
        EXPECT_FALSE(dm->Conn().Connected());
        EXPECT_TRUE(TempEntries().isEmpty());
    }
}

TEST_F(SessionTest, FieldDefinitionQueryDependsOnAdministratorRights)
{
    // The texts are compared exactly, including the space at the end of the first and the double
    // space in the second. The administrator's query selects by fld_type; the other one leaves out
    // rows whose flags are 128 or more, or null.
    const QString adminQuery = QStringLiteral("select * from tavro_objects_fields where (obj_id=:idparam) and (fld_type=0) ");
    const QString userQuery = QStringLiteral("select * from tavro_objects_fields where (obj_id=:idparam) and  (flags<128)");
    MakeDataFile();
    auto dm = NewDM(QStringLiteral("anonimous"));
    // The administrator's query is already in place before any session has been opened.
    EXPECT_EQ(dm->ADOTFieldDefs().CommandText(), adminQuery);
    dm->OpenSession();
    EXPECT_EQ(dm->ADOTFieldDefs().CommandText(), adminQuery);

    // The same module is opened again under another name, which shows that the query is chosen at
    // each open and does not stick from the session before.
    dm->SetUserNameSource([] { return QStringLiteral("ivanova"); });
    dm->OpenSession();
    EXPECT_EQ(dm->ADOTFieldDefs().CommandText(), userQuery);
    // The design query comes back for an administrator of a later session.
    dm->SetUserNameSource([] { return QStringLiteral("anonimous"); });
    dm->OpenSession();
    EXPECT_EQ(dm->ADOTFieldDefs().CommandText(), adminQuery);
}

// ---- The root row ------------------------------------------------------------------------------

TEST_F(SessionTest, NullGuidIsReplacedOnceAndOtherGuidsStay)
{
    struct TGuidCase {
        // Inserted into the update statement as it stands, so text values bring their own quotes
        // and the last case becomes an SQL null.
        const char* Stored;  // sql literal
        bool Replaced;
    } cases[] = {
        {"'{00000000-0000-0000-0000-000000000000}'", true},
        {"'{9A3B0C1D-2E4F-4061-8293-A4B5C6D7E8F9}'", false},
        {"null", false},
    };
    // Only the null GUID text counts as missing an identity. A real GUID is kept, and an SQL null
    // is neither replaced nor an error: the module then reports an empty GUID.
    for (const TGuidCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        QStringList rows = StandardRows();
        rows << QStringLiteral("update tavro_objects set sf_guid=%1 where id=1").arg(QString::fromUtf8(c.Stored));
        MakeDataFile(rows);
        auto dm = NewDM();
        dm->OpenSession();
        // Read back from the database by object name, so the comparison below shows that a new
        // GUID was stored as well as kept in the module.
        const TVariant stored = Scalar(*dm, QStringLiteral("select sf_guid from tavro_objects where obj_name='tavro_object'"));
        if (c.Replaced) {
            EXPECT_EQ(dm->SystemGuid().size(), Meta::GuidLength);
            EXPECT_NE(dm->SystemGuid(), QString(Meta::NullGuid));
            EXPECT_FALSE(QUuid::fromString(dm->SystemGuid()).isNull());
            // The new GUID must be in upper case, both in the module and in the table.
            EXPECT_EQ(dm->SystemGuid(), dm->SystemGuid().toUpper());
            EXPECT_EQ(stored.AsString(), dm->SystemGuid());
        } else if (stored.IsNull()) {
            EXPECT_TRUE(dm->SystemGuid().isEmpty());
        } else {
            EXPECT_EQ(stored.AsString(), QStringLiteral("{9A3B0C1D-2E4F-4061-8293-A4B5C6D7E8F9}"));
            EXPECT_EQ(dm->SystemGuid(), stored.AsString());
        }
        // Other objects keep their own identities.
        EXPECT_EQ(Scalar(*dm, QStringLiteral("select sf_guid from tavro_objects where id=20")).AsString(),
                  QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    }
}

TEST_F(SessionTest, VersionTextComesFromTheRootRow)
{
    struct TVersionCase {
        // The minor part is padded to two digits and the others are not: 1, 2, 3 gives "1.02.3",
        // and 2, 15, 1234 gives "2.15.1234".
        int Major, Minor, Build;
        const char* Text;
    } cases[] = {{1, 2, 3, "1.02.3"}, {1, 0, 1, "1.00.1"}, {2, 15, 1234, "2.15.1234"}, {0, 0, 0, "0.00.0"}};
    for (const TVersionCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The version text is also held outside the module, where the free function AppVersion
        // reads it. Without the reset, the text of the previous case would carry over into this
        // one.
        ResetAppVersion();
        QStringList rows = StandardRows();
        rows << QStringLiteral("update tavro_objects set sf_version=%1 where id=1")
                    .arg(Meta::EncodeAppVersion(c.Major, c.Minor, c.Build));
        MakeDataFile(rows);
        auto dm = NewDM();
        // Before a session is open the module reports the default text. The root row's version
        // replaces it during OpenSession.
        EXPECT_EQ(dm->AppVersion(), QStringLiteral("1.0"));
        dm->OpenSession();
        EXPECT_EQ(dm->AppVersion(), QString::fromUtf8(c.Text));
        // The module and the free function have to agree after the open.
        EXPECT_EQ(AppVersion(), QString::fromUtf8(c.Text));
        EXPECT_EQ(dm->AppVersionNumber(), Meta::EncodeAppVersion(c.Major, c.Minor, c.Build));
    }
}

// ---- Catalogue and upgrade --------------------------------------------------------------------

TEST_F(SessionTest, UpgradeColumnsAreAddedToOldDatabases)
{
    // Omitted creates the tables without the columns filter and properties, as a database from
    // before the upgrade would have them.
    MakeDataFile(StandardRows(), Meta::TUpgradeColumns::Omitted);
    auto dm = NewDM();
    dm->OpenSession();
    // The catalogue was read before the upgrade; the columns are there all the same.
    EXPECT_FALSE(dm->ColumnExists(QStringLiteral("tavro_objects"), QStringLiteral("filter")));
    // Asks the connection directly, because the module's catalogue is out of date at this point.
    const QStringList columns = dm->Conn().ColumnNames(QStringLiteral("tavro_objects"));
    EXPECT_EQ(columns.count(QStringLiteral("filter")), 1);
    EXPECT_EQ(columns.count(QStringLiteral("properties")), 1);
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select type from pragma_table_info('tavro_objects') where name='filter'")).AsString(),
              QStringLiteral("image"));
    // Only a refresh brings the added columns into the catalogue. Code that relies on ColumnExists
    // straight after an upgrade would otherwise take them for missing.
    dm->RefreshTableCatalog();
    EXPECT_TRUE(dm->ColumnExists(QStringLiteral("tavro_objects"), QStringLiteral("properties")));
}

TEST_F(SessionTest, UpgradeRunsOnceOnAPersistentDatabase)
{
    const QString database = Dir.filePath(QStringLiteral("kept.sqlite"));
    MakeDatabase(database, StandardRows(), Meta::TUpgradeColumns::Omitted);
    WriteSettings(QStringLiteral("DatabaseFile=kept.sqlite"));
    // In run 0 the catalogue is read before the columns are added, so ColumnExists is false. In
    // run 1 the columns are already in the kept file, so it is true. The counts of 1 show that the
    // second open added nothing again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto dm = NewDM();
        dm->OpenSession();
        EXPECT_EQ(dm->ColumnExists(QStringLiteral("TAVRO_OBJECTS"), QStringLiteral("Filter")), run == 1);
        const QStringList columns = dm->Conn().ColumnNames(QStringLiteral("tavro_objects"));
        EXPECT_EQ(columns.count(QStringLiteral("filter")), 1);
        EXPECT_EQ(columns.count(QStringLiteral("properties")), 1);
    }
}

TEST_F(SessionTest, CatalogueIgnoresCase)
{
    MakeDataFile();
    auto dm = NewDM();
    dm->OpenSession();
    // The spellings differ on purpose from those used elsewhere, for tables and columns alike.
    // Unknown and empty names must give false and not an error.
    struct TColumnCase {
        const char* Table;
        const char* Column;
        bool Exists;
    } cases[] = {
        {"TAVRO_OBJECTS", "Filter", true},
        {"tavro_objects", "IMAGEINDEX", true},
        {"Tavro_Users", "login", true},
        {"CLIENTS", "Name", true},
        {"tavro_objects", "nosuch", false},
        {"nosuch", "id", false},
        {"", "", false},
    };
    for (const TColumnCase& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + "." + c.Column);
        EXPECT_EQ(dm->ColumnExists(QString::fromUtf8(c.Table), QString::fromUtf8(c.Column)), c.Exists);
    }
    EXPECT_TRUE(dm->TableExists(QStringLiteral("Tavro_Generator")));
    EXPECT_FALSE(dm->TableExists(QStringLiteral("sqlite_sequence")));
    EXPECT_TRUE(dm->TableCatalog().TableNames().contains(QStringLiteral("TAVRO_VIEWS")));

    // Tables made later are seen only after a refresh.
    dm->Conn().Execute(QStringLiteral("create table Later (Alpha integer)"));
    EXPECT_FALSE(dm->TableExists(QStringLiteral("later")));
    dm->RefreshTableCatalog();
    EXPECT_TRUE(dm->ColumnExists(QStringLiteral("later"), QStringLiteral("alpha")));
}

// ---- Settings, hooks and steps after the user ----------------------------------------------------

TEST_F(SessionTest, SettingsAndStepHooksAreUsed)
{
    QStringList rows = StandardRows();
    // The include step is skipped when its table does not exist, so the counter must stay at 0 in
    // the first open.
    rows << QStringLiteral("drop table tavro_inc");
    MakeDataFile(rows);
    // WriteSettings replaces the fixture's settings, so the pass phrase has to be written again
    // next to the values under test.
    WriteSettings(QStringLiteral("DataFilePassPhrase=%1\nADOCashSize=25\nVeryLargeTable=7").arg(PassPhrase));
    auto dm = NewDM();
    int includes = 0;
    int browse = 0;
    dm->SetLoadIncludesHook([&includes](TDM&) { ++includes; });
    dm->SetFieldEditorBrowseHook([&browse](TDM& module) {
        ++browse;
        // Runs inside OpenSession and proves that the connection is already usable when the hook
        // is called.
        EXPECT_TRUE(module.Conn().Connected());
    });
    dm->OpenSession();
    EXPECT_EQ(dm->ADOCacheSize(), 25);
    EXPECT_EQ(dm->VeryLargeTableLimit(), 7);
    EXPECT_EQ(includes, 0);  // no include table
    EXPECT_EQ(browse, 1);

    // Restores the standard tables, including tavro_inc. The module is still open, which does no
    // harm because it works on its decoded copy and not on the data file.
    MakeDataFile();
    dm->OpenSession();
    // The include hook ran only in the second open, the browse hook in both.
    EXPECT_EQ(includes, 1);
    EXPECT_EQ(browse, 2);
}

// ---- The working copy ------------------------------------------------------------------------

TEST_F(SessionTest, WorkingCopyLivesExactlyAsLongAsTheConnection)
{
    MakeDataFile();
    auto dm = NewDM();
    dm->OpenSession();
    EXPECT_EQ(dm->WorkingCopyPath(), WorkingCopy());
    EXPECT_TRUE(QFileInfo::exists(WorkingCopy()));
    EXPECT_FALSE(dm->PersistentMode());
    // The mask keeps just the read rights of group and others; an empty result means that neither
    // can read the decoded data.
    EXPECT_EQ(QFileInfo(WorkingCopy()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Changes live only in the working copy.
    dm->Conn().Execute(QStringLiteral("insert into clients values (1, 'Ромашка')"));
    // Opening again without closing first is allowed. The row just inserted is lost, because the
    // copy is decoded afresh from the unchanged data file.
    dm->OpenSession();  // disconnects, deletes, decodes anew
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select count(*) from clients")).AsInteger(), 0);

    dm->CloseSession();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
    dm->OpenSession();
    EXPECT_TRUE(QFileInfo::exists(WorkingCopy()));
    // Destroying the module without CloseSession has to remove the working copy too.
    dm.reset();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
    // The data file itself is only read.
    EXPECT_TRUE(QFileInfo::exists(DataFile));
}

TEST_F(SessionTest, JournalLeftByAnAbruptEndIsNotPlayedIntoTheNewCopy)
{
    MakeDataFile();
    // SQLite looks for a rollback journal under the database name with "-journal" added and may
    // roll it back into the database on opening. A leftover one must therefore be gone before the
    // new copy is opened.
    const QString journal = WorkingCopy() + QStringLiteral("-journal");
    {
        QFile stale(journal);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, '\x17'));
    }
    auto dm = NewDM();
    dm->OpenSession();
    // The four users of the standard rows are readable, so the new copy was not altered by the old
    // journal.
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select count(*) from tavro_users")).AsInteger(), 4);
    dm.reset();
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

TEST_F(SessionTest, SecondInstanceIsRefusedAndTouchesNothing)
{
    MakeDataFile();
    auto first = NewDM();
    first->OpenSession();
    first->Conn().Execute(QStringLiteral("insert into clients values (1, 'Ромашка')"));
    // Taken after the insert, as the size that must remain once the second instance has been
    // refused.
    const qint64 size = QFileInfo(WorkingCopy()).size();

    auto second = NewDM();
    try {
        second->OpenSession();
        FAIL() << "a second instance opened the same working copy";
    } catch (const EFCreateError& e) {
        // The message has to name both the file in use and the reason, so that the user can tell a
        // running instance from a missing right.
        EXPECT_TRUE(e.Message().contains(WorkingCopy())) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("another running instance"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(second->Conn().Connected());
    // Destroyed before the checks below, because cleaning up after a refused open must not delete
    // a working copy that belongs to another module.
    second.reset();

    // The first instance's copy and data are as they were, and it goes on working.
    EXPECT_TRUE(QFileInfo::exists(WorkingCopy()));
    EXPECT_EQ(QFileInfo(WorkingCopy()).size(), size);
    EXPECT_EQ(Scalar(*first, QStringLiteral("select name from clients where id=1")).AsString(), QStringLiteral("Ромашка"));
    EXPECT_EQ(first->GenId(QStringLiteral("clients")), 2);

    // Once the first one has gone, a new instance opens.
    first.reset();
    auto third = NewDM();
    third->OpenSession();
    EXPECT_TRUE(third->Conn().Connected());
}

TEST_F(SessionTest, PersistentDatabaseIsOpenedInPlaceAndKept)
{
    const QString database = Dir.filePath(QStringLiteral("kept.sqlite"));
    MakeDatabase(database, StandardRows());
    // With DatabaseFile set, the session uses that plain SQLite file directly, so nothing has to
    // be decoded.
    WriteSettings(QStringLiteral("DatabaseFile=%1").arg(database));  // no pass phrase needed
    {
        auto dm = NewDM();
        dm->OpenSession();
        EXPECT_TRUE(dm->PersistentMode());
        EXPECT_EQ(dm->WorkingCopyPath(), database);
        dm->Conn().Execute(QStringLiteral("insert into clients values (5, 'Василёк')"));
        // A second instance cannot open the same database while this one holds it.
        auto second = NewDM();
        // The refusal of a second instance applies to a kept database just as it does to a working
        // copy.
        EXPECT_THROW(second->OpenSession(), EFCreateError);
        EXPECT_FALSE(second->Conn().Connected());
    }
    EXPECT_TRUE(QFileInfo::exists(database));
    EXPECT_TRUE(TempEntries().isEmpty());
    // Neither the holder nor the refused instance may leave a lock file beside the database once
    // both have gone.
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral(".lock")));
    auto dm = NewDM();
    dm->OpenSession();
    // Unlike rows in a working copy, this one survives the module that wrote it.
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select name from clients where id=5")).AsString(), QStringLiteral("Василёк"));
}

// ---- Bad input ---------------------------------------------------------------------------------

TEST_F(SessionTest, MissingDataFileIsReportedAndTheWorkingCopyPlaceUntouched)
{
    // A file some earlier run left at the working copy's place stays as it is.
    {
        // The block closes the file before the session starts, so the content is on disk and no
        // handle is open.
        QFile stale(WorkingCopy());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left over");
    }
    auto dm = NewDM();
    try {
        dm->OpenSession();
        FAIL() << "opened without a data file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File \"%1\" not found").arg(DataFile));
    }
    EXPECT_EQ(TempEntries(), QStringList{QStringLiteral("ltvjlfnf.mdb")});
    QFile stale(WorkingCopy());
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    // The data file has to be found missing before the place of the working copy is cleared or
    // written to.
    EXPECT_EQ(stale.readAll(), QByteArray("left over"));
}

TEST_F(SessionTest, UndecodableDataFilesFailAndLeaveNoWorkingCopy)
{
    // Each case makes DataFile; the settings keep the fixture's pass phrase.
    auto encodeText = [this](const QByteArray& content) {
        // The content is encoded with the right pass phrase, so decoding succeeds and the open
        // fails on the content itself.
        const QString plain = Dir.filePath(QStringLiteral("plain.bin"));
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the bytes; EncodeDataFile opens the file by its path and could otherwise
        // read it incomplete.
        file.close();
        EncodeDataFile(plain, DataFile, PassPhraseBytes(PassPhrase));
    };
    struct TBadCase {
        const char* Name;
        // Called in the loop just before the open, so each case overwrites the data file of the
        // one before.
        std::function<void()> Make;
        const char* MessagePart;  // what the error names
    };
    const TBadCase cases[] = {
        {"wrong pass phrase",
         [this] {
             MakeDatabase(SourceDatabase, StandardRows());
             EncodeDataFile(SourceDatabase, DataFile, PassPhraseBytes(QStringLiteral("another one")));
         },
         "Парольная фраза не подходит к файлу данных"},
        {"not a database", [&] { encodeText(QByteArray(5000, 'x')); }, "не содержит базы данных"},
        {"empty data file", [&] { encodeText(QByteArray()); }, "пуст"},
        {"damaged stream",
         [this] {
             MakeDatabase(SourceDatabase, StandardRows());
             EncodeDataFile(SourceDatabase, DataFile, PassPhraseBytes(PassPhrase));
             // ReadWrite keeps the existing bytes. Opening with WriteOnly alone would cut the file
             // to nothing and test an empty file again.
             QFile file(DataFile);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Bytes 40 to 103 are overwritten and the start of the file stays whole, so the
             // expected error comes from decompression and not from the pass phrase.
             file.seek(40);
             file.write(QByteArray(64, '\x5a'));
         },
         "Invalid compressed Data detected."},
    };
    for (const TBadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        auto dm = NewDM();
        // The cases raise different error types, so the common base class is caught and the text
        // tells the causes apart.
        try {
            dm->OpenSession();
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart)))
                << e.ClassName() << ": " << e.Message().toStdString();
        }
        EXPECT_FALSE(dm->Conn().Connected());
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
    }
}

TEST_F(SessionTest, NoPassPhraseConfiguredIsAClearError)
{
    MakeDataFile();
    // Replaces the settings with an unrelated key: the settings file exists and can be read, but
    // holds no pass phrase.
    WriteSettings(QStringLiteral("ADOCashSize=100"));
    auto dm = NewDM();
    try {
        dm->OpenSession();
        FAIL() << "opened without a pass phrase";
    } catch (const ESessionError& e) {
        // The message must name both the missing key and the settings file it belongs in.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DataFilePassPhrase"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(SettingsFile)) << e.Message().toStdString();
    }
    EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(SessionTest, DamagedMetadataTableFailsTheOpen)
{
    QStringList rows = StandardRows();
    // The table is there under its name but lacks the columns the session reads, so the query
    // itself fails. That gives EDatabaseError and not the conversion error of a null value.
    rows << QStringLiteral("drop table tavro_views") << QStringLiteral("create table tavro_views (id integer, wrong integer)");
    MakeDataFile(rows);
    auto dm = NewDM();
    EXPECT_THROW(dm->OpenSession(), EDatabaseError);
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_TRUE(TempEntries().isEmpty());
}

// ---- The demo installation --------------------------------------------------------------------

TEST_F(SessionTest, DemoDataFileOpensForAnyLogin)
{
    // GMD_BINARY_DIR is a string literal supplied by the build and is joined with "/bin" at
    // compile time.
    const QString demoFolder = QStringLiteral(GMD_BINARY_DIR "/bin");
    const QString demoDataFile = demoFolder + QStringLiteral("/gmd.mdb");
    ASSERT_TRUE(QFileInfo::exists(demoDataFile)) << "build the gmd_demo target first";
    // Set up by hand and not through NewDM, since settings and data file come from the demo
    // folder. All three setters have to run before OpenSession.
    auto dm = std::make_unique<TDM>();
    dm->SetSettings(TSettings::FromFile(demoFolder + QStringLiteral("/gmd.ini")));
    dm->SetDataFilePath(demoDataFile);
    dm->SetUserNameSource([] { return QStringLiteral("somebody"); });
    dm->OpenSession();

    EXPECT_EQ(dm->UserLogin(), QStringLiteral("ANONIMOUS"));
    EXPECT_TRUE(dm->UserIsAdmin());
    EXPECT_EQ(dm->RoleCaption(), QStringLiteral("Администраторы"));
    EXPECT_EQ(dm->StartObjectName().toLower(), QStringLiteral("orders"));
    EXPECT_GT(dm->ALBar().Count(), 5);
    EXPECT_EQ(dm->AppVersion(), QStringLiteral("1.00.1"));
    EXPECT_EQ(dm->SystemGuid().size(), Meta::GuidLength);
    EXPECT_NE(dm->SystemGuid(), QString(Meta::NullGuid));
    EXPECT_TRUE(dm->ColumnExists(QStringLiteral("JOURNAL"), QStringLiteral("SF_GUID")));
    // Every object's counter stands above the identifiers of its table.
    const qint64 journalMax = Scalar(*dm, QStringLiteral("select max(id) from journal")).AsInteger();
    // GenId hands out the next identifier. If it were not above the highest one in use, a new row
    // would collide with an existing one.
    EXPECT_GT(dm->GenId(QStringLiteral("journal")), journalMax);
    dm.reset();
    EXPECT_TRUE(TempEntries().isEmpty());
}

}  // namespace

namespace {

class FailedSessionTest : public TSessionFixture {};

// The catalogue is emptied before the connection opens: a session that cannot open leaves no
// tables of the previous one for ColumnExists to report.
TEST_F(FailedSessionTest, FailedOpenLeavesNoCatalogueOfTheSessionBefore)
{
    MakeDataFile();
    auto dm = NewDM();
    dm->OpenSession();
    // Makes sure that the catalogue was filled, as its being empty later would otherwise prove
    // nothing.
    ASSERT_TRUE(dm->TableExists(QStringLiteral("tavro_users")));

    // The same database under another pass phrase: the pass phrase does not open it.
    EncodeDataFile(SourceDatabase, DataFile, PassPhraseBytes(QStringLiteral("another one")));
    // The second open gives up the first session before it fails, so the module ends with neither
    // the old connection nor the new one.
    EXPECT_THROW(dm->OpenSession(), EDataFilePassPhraseError);
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_EQ(dm->TableCatalog().Count(), 0);
    EXPECT_FALSE(dm->ColumnExists(QStringLiteral("tavro_objects"), QStringLiteral("filter")));
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

// A refresh begins by emptying the catalogue: one that fails halfway reports nothing rather than
// the tables of an earlier state.
TEST_F(FailedSessionTest, FailedRefreshLeavesTheCatalogueEmpty)
{
    MakeDataFile();
    auto dm = NewDM();
    dm->OpenSession();
    ASSERT_GT(dm->TableCatalog().Count(), 0);
    // Takes the connection away underneath the module, so that reading the tables fails after the
    // catalogue has been emptied.
    dm->Conn().Close();
    EXPECT_THROW(dm->RefreshTableCatalog(), Exception);
    EXPECT_EQ(dm->TableCatalog().Count(), 0);
    EXPECT_FALSE(dm->TableExists(QStringLiteral("tavro_users")));
}

}  // namespace

namespace {

// DM() names the most recently created data module that still exists, also after a later one
// has gone again (tests and the exchange between installations run several at once).
TEST(CurrentDataModuleTest, CurrentDataModuleIsTheLatestThatStillExists)
{
    // No settings or data file are needed, as creating the module is enough to make it current.
    auto first = std::make_unique<TDM>();
    EXPECT_EQ(DM(), first.get());
    auto second = std::make_unique<TDM>();
    auto third = std::make_unique<TDM>();
    EXPECT_EQ(DM(), third.get());
    // Removing a module from the middle must not change the current one.
    second.reset();
    EXPECT_EQ(DM(), third.get());
    // The next candidate by age would be the second module, which no longer exists, so the answer
    // has to go back to the first and not to a dangling pointer.
    third.reset();
    EXPECT_EQ(DM(), first.get());
    first.reset();
    // With no module left the result is null, so callers that can run without a data module have
    // to check it.
    EXPECT_EQ(DM(), nullptr);
}

}  // namespace
