// The small services of the data module: where the data file and the working copy are, the lock
// of the working copy, component names of actions, the action lists.

#include "SessionTestSupport.h"

#include "startup/UserFuncAction.h"
#include "startup/WorkingCopy.h"
#include "util/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds one environment variable at a chosen state for the life of the object and puts the former
// state back in the destructor, so a test that fails half way still leaves the process environment
// as it found it.
class TEnvironmentVariable {
public:
    // The old state is read in the initializer list, before the body changes anything. A value of
    // nullopt removes the variable, while an empty QString leaves it set but empty; the tests need
    // both states.
    TEnvironmentVariable(const char* name, const std::optional<QString>& value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        if (value)
            qputenv(FName, QFile::encodeName(*value));
        else
            qunsetenv(FName);
    }
    // A variable that did not exist before is removed again rather than set to an empty value.
    ~TEnvironmentVariable()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers here pass
    // string literals.
    const char* FName;
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so this flag
    // is what tells the two apart on restoring.
    bool FHad;
    QByteArray FOld;
};

// TEMP wins when it has a value, then XDG_RUNTIME_DIR. A variable that is set but empty counts as
// not set: the third row gives the same folder as the second, and the fifth the same as the
// fourth.
TEST(DMPathsTest, WorkingCopyFolderIsTempThenTheRuntimeFolder)
{
    const std::optional<QString> unset;
    const struct {
        std::optional<QString> Temp;
        std::optional<QString> Runtime;
        QString Folder;  // empty: a private folder under /tmp
    } cases[] = {
        {QStringLiteral("/some/where"), QStringLiteral("/run/user/1000"), QStringLiteral("/some/where")},
        {unset, QStringLiteral("/run/user/1000"), QStringLiteral("/run/user/1000")},
        {QString(), QStringLiteral("/run/user/1000"), QStringLiteral("/run/user/1000")},
        {unset, unset, QString()},
        {QString(), QString(), QString()},
    };
    // Both guards are built anew for each row and undone at the end of the pass, so no row sees
    // the variables of the one before.
    for (const auto& c : cases) {
        TEnvironmentVariable temp("TEMP", c.Temp);
        TEnvironmentVariable runtime("XDG_RUNTIME_DIR", c.Runtime);
        EXPECT_EQ(StandardWorkingCopyFolder(), c.Folder) << c.Temp.value_or(QStringLiteral("(unset)")).toStdString();
    }
}

// The expected name depends on the test program being called test_startup, so moving this test to
// another executable changes it. A new TDM starts with the same path without being told.
TEST(DMPathsTest, DataFileIsNamedAfterTheExecutable)
{
    const QString path = StandardDataFilePath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("test_startup.mdb"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QStringLiteral(GMD_BINARY_DIR "/bin"));
    TDM dm;
    EXPECT_EQ(dm.DataFilePath(), path);
}

// The holder's lock file exists while it lives and is removed by its destructor. A second holder
// fails in its constructor, with a message that names the working copy and not the lock file.
TEST(DMLockTest, OneHolderAtATimeAndNothingLeftAfterwards)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("ltvjlfnf.mdb"));
    {
        // The inner block ends the life of this lock before the folder is checked; without it the
        // lock file would still be there.
        TWorkingCopyLock first(copy);
        EXPECT_TRUE(QFileInfo::exists(first.LockPath()));
        try {
            TWorkingCopyLock second(copy);
            FAIL() << "two holders of one working copy";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(copy)))
                << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A lock file that nobody holds (its holder died) does not stand in the way.
    {
        // Closing the file at the end of the block leaves an empty lock file that no one holds,
        // under the name the lock itself uses: the copy's path plus ".lock".
        QFile stale(copy + QStringLiteral(".lock"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    {
        // The leftover file is taken over without an exception and removed along with the lock, so
        // the folder ends up empty.
        TWorkingCopyLock again(copy);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A missing folder raises the same exception type as a lock held by someone else, so one handler
// serves both.
TEST(DMLockTest, FolderThatDoesNotExistIsAFileError)
{
    EXPECT_THROW(TWorkingCopyLock(QStringLiteral("/nonexistent-folder-of-gmd/ltvjlfnf.mdb")), EFCreateError);
}

// Accepted are ASCII letters, digits and underscores, with no digit in first place. The empty
// string fails, and so do Cyrillic letters, which is why the table is read as UTF-8.
TEST(DMComponentNameTest, OnlyIdentifiersAreComponentNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"sidebar_orders30", true}, {"_x", true},          {"A1_b2", true},    {"1abc", false},  {"", false},
        {"Oblast'", false},         {"with space", false}, {"dot.ted", false}, {"Заказ", false}, {"tab\t", false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsValidComponentName(QString::fromUtf8(name)), valid);
    }
}

// Uniqueness ignores case and is checked per owner. A refused name leaves the action with the name
// it had, here none, and the action can still be given a good one afterwards.
TEST(DMComponentNameTest, NamesAreUniqueWithinTheirOwner)
{
    EnsureCoreApplication();
    QObject owner;
    auto* first = new TBOUserFuncAction(&owner);
    first->SetName(QStringLiteral("sidebar_a1"));
    auto* second = new TBOUserFuncAction(&owner);
    EXPECT_THROW(second->SetName(QStringLiteral("SIDEBAR_A1")), EComponentError);
    EXPECT_THROW(second->SetName(QStringLiteral("bad name")), EComponentError);
    EXPECT_TRUE(second->Name().isEmpty());
    second->SetName(QStringLiteral("sidebar_a2"));
    EXPECT_EQ(second->Name(), QStringLiteral("sidebar_a2"));
    // The search for duplicates must leave out the action itself, or setting an unchanged name
    // would throw.
    first->SetName(QStringLiteral("sidebar_a1"));  // its own name again

    QObject otherOwner;
    auto* elsewhere = new TBOUserFuncAction(&otherOwner);
    elsewhere->SetName(QStringLiteral("sidebar_a1"));
}

// The list deletes the actions it gives up, both singly in Remove and all together in Clear. The
// owner is still alive at that point, so a cleared QPointer can only come from the list.
TEST(DMActionListTest, ListOrdersFindsAndFreesItsActions)
{
    EnsureCoreApplication();
    QObject owner;
    TActionList list;
    // QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<TBOUserFuncAction> a = new TBOUserFuncAction(&owner);
    QPointer<TBOUserFuncAction> b = new TBOUserFuncAction(&owner);
    a->SetName(QStringLiteral("useraction_x_run"));
    b->SetName(QStringLiteral("useraction_x_stop"));
    list.Add(a);
    list.Add(b);
    // The search ignores case, as the uniqueness of component names does, and gives a null pointer
    // for an unknown name.
    EXPECT_EQ(list.Find(QStringLiteral("USERACTION_X_STOP")), b.data());
    EXPECT_EQ(list.Find(QStringLiteral("none")), nullptr);
    list.Remove(a);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(list.Count(), 0);
}

TEST(DMObjectCacheTest, EmptyUntilObjectsAreLoaded)
{
    TDM dm;
    EXPECT_EQ(dm.ObjectCache().Count(), 0);
    EXPECT_EQ(dm.ObjectCache().Find(QStringLiteral("orders")), nullptr);
    int hooks = 0;
    // The hook runs once for each clearing, even though there is nothing in the cache to clear.
    dm.SetBeforeClearObjectCacheHook([&hooks] { ++hooks; });
    dm.ClearObjectCache();
    EXPECT_EQ(hooks, 1);
    // Constructing a TDM is enough to make it the instance that DM() returns.
    EXPECT_EQ(DM(), &dm);
}

}  // namespace

namespace {

class FieldDefsThroughTheLoaderTest : public SessionTest::TSessionFixture {};

// A row posted through the loader's field set without an id takes one from the counter
// "TAVRO_OBJECTS_FIELDS"; a row that has its id keeps it.
TEST_F(FieldDefsThroughTheLoaderTest, FieldDefinitionPostedWithoutIdTakesItFromItsCounter)
{
    QStringList rows = SessionTest::StandardRows();
    // The counter stands at 500 with step 1, so the first number it hands out is 501.
    rows << QStringLiteral("insert into tavro_generator values ('TAVRO_OBJECTS_FIELDS', 500, 1)");
    MakeDataFile(rows);
    auto dm = NewDM(QStringLiteral("anonimous"));
    dm->OpenSession();

    TDataSet& fieldDefs = dm->ADSFieldDefs();
    // The field set belongs to the data module and is closed before it gets another statement and
    // parameter.
    fieldDefs.Close();
    fieldDefs.SetCommandText(QStringLiteral("select * from tavro_objects_fields where (obj_id=:id)  order by v_order"));
    fieldDefs.Parameters().ParamByName(QStringLiteral("id")).SetValue(TVariant(qint64(20)));
    fieldDefs.Open();

    // Adds one field row to object 20. The id column is left untouched when the argument is null,
    // and that is the case in which Post has to supply a number.
    auto append = [&fieldDefs](const QString& name, const TVariant& id) {
        fieldDefs.Append();
        if (!id.IsEmptyOrNull())
            fieldDefs.FieldByName(QStringLiteral("id")).SetValue(id);
        fieldDefs.FieldByName(QStringLiteral("obj_id")).SetAsInteger(20);
        fieldDefs.FieldByName(QStringLiteral("fld_name")).SetAsString(name);
        fieldDefs.FieldByName(QStringLiteral("fld_type")).SetAsInteger(0);
        fieldDefs.FieldByName(QStringLiteral("data_type")).SetAsInteger(1);
        fieldDefs.FieldByName(QStringLiteral("displaylabel")).SetAsString(name);
        fieldDefs.Post();
    };
    // The row with its own id stands between the two without one, to show that it uses up no
    // number: the ids become 501, 900 and 502.
    append(QStringLiteral("name"), TVariant::Null());
    append(QStringLiteral("inn"), TVariant(qint64(900)));
    append(QStringLiteral("phone"), TVariant::Null());
    fieldDefs.Close();

    EXPECT_EQ(Scalar(*dm, QStringLiteral("select id from tavro_objects_fields where fld_name='name'")).AsInteger(), 501);
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select id from tavro_objects_fields where fld_name='inn'")).AsInteger(), 900);
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select id from tavro_objects_fields where fld_name='phone'")).AsInteger(), 502);
    // The counter stores the last number handed out, not the next one: 500 plus two steps is 502.
    EXPECT_EQ(Scalar(*dm, QStringLiteral("select value from tavro_generator where GenName='TAVRO_OBJECTS_FIELDS'")).AsInteger(),
              502);
}

}  // namespace
