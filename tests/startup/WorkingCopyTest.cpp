// The working copy's place: a folder only the user can write, checked before anything is
// decoded into it; what an earlier run left there removed or the start stopped; nothing left
// behind afterwards.

#include "SessionTestSupport.h"

#include "startup/SessionMessages.h"
#include "startup/WorkingCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

using namespace SessionTest;

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

class WorkingCopyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Folder(const char* name, mode_t mode)
    {
        const QString path = Dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    QTemporaryDir Dir;
};

TEST_F(WorkingCopyTest, FoldersOthersCanWriteOrDoNotOwnAreRefused)
{
    const QString file = Dir.filePath(QStringLiteral("plain-file"));
    Write(file, "x");
    const struct {
        const char* Name;
        QString Folder;
        QString Message;
    } cases[] = {
        {"group may write", Folder("group", 0770), SessionMessages::WorkingFolderWritableByOthers()},
        {"all may write, no sticky bit", Folder("all", 0777), SessionMessages::WorkingFolderWritableByOthers()},
        {"missing", Dir.filePath(QStringLiteral("absent")), SessionMessages::WorkingFolderUnusable()},
        {"a file", file, SessionMessages::WorkingFolderUnusable()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            TWorkingCopy::Prepare(c.Folder);
            ADD_FAILURE() << "accepted";
        } catch (const EWorkingCopyError& e) {
            EXPECT_TRUE(e.Message().startsWith(c.Message.section(u'"', 0, 0))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.Folder)) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("all"))).isEmpty());

    // A folder of another user (only root can make one for the test).
    if (::geteuid() == 0) {
        const QString foreign = Folder("foreign", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 4242, 4242), 0);
        EXPECT_EQ(MessageOf([&] { TWorkingCopy::Prepare(foreign); }), SessionMessages::WorkingFolderNotOwned().arg(foreign));
        EXPECT_TRUE(QDir(foreign).isEmpty());
    }
}

// A shared temporary folder (all may write, the sticky bit set), or none named at all: the copy
// goes into a private folder with a random name, mode 0700, which goes with the copy.
TEST_F(WorkingCopyTest, SharedFolderGetsAPrivateFolderOfItsOwn)
{
    const QString shared = Folder("shared", 01777);
    for (const QString& parent : {shared, QString()}) {
        QString folder;
        {
            auto first = TWorkingCopy::Prepare(parent);
            auto second = TWorkingCopy::Prepare(parent);
            folder = first->Folder();
            EXPECT_NE(first->Folder(), second->Folder());
            EXPECT_EQ(QFileInfo(folder).absolutePath(), parent.isEmpty() ? QStringLiteral("/tmp") : shared);
            EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("gmd-")));
            EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
            EXPECT_EQ(first->Path(), QDir(folder).filePath(QStringLiteral("ltvjlfnf.mdb")));
            Write(first->Path(), "copy");
            Write(first->Path() + QStringLiteral("-journal"), "journal");
        }
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
    EXPECT_TRUE(QDir(shared).isEmpty());

    // Whatever another user makes in the shared folder blocks nobody and is left alone: names
    // the copy would take, a lock, a private folder of theirs (only root can make them here).
    if (::geteuid() == 0) {
        const QString theirs = Folder("shared/gmd-Th3ir5", 0700);
        for (const char* name : {"ltvjlfnf.mdb", "ltvjlfnf.mdb-journal", "ltvjlfnf.mdb.lock", "gmd-XXXXXX"})
            Write(QDir(shared).filePath(QString::fromLatin1(name)), "planted");
        Write(QDir(theirs).filePath(QStringLiteral("ltvjlfnf.mdb")), "their rows");
        for (const QString& entry : QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ASSERT_EQ(::chown(QFile::encodeName(QDir(shared).filePath(entry)).constData(), 4242, 4242), 0);
        ::utime(QFile::encodeName(theirs).constData(), nullptr);
        {
            auto copy = TWorkingCopy::Prepare(shared);
            Write(copy->Path(), "our rows");
            EXPECT_EQ(Read(copy->Path()), QByteArray("our rows"));
        }
        EXPECT_EQ(Read(QDir(theirs).filePath(QStringLiteral("ltvjlfnf.mdb"))), QByteArray("their rows"));
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 5);
    }
}

// With the lock held, what stands at the copy's names was left by a run that ended abruptly:
// removed, links themselves and never what they point to; what cannot be removed stops the start.
TEST_F(WorkingCopyTest, LeftoversAreRemovedOrStopTheStart)
{
    const QString folder = Folder("own", 0700);
    const QString copy = QDir(folder).filePath(QStringLiteral("ltvjlfnf.mdb"));
    const QString victim = Dir.filePath(QStringLiteral("victim"));
    Write(victim, "must stay");
    Write(copy + QStringLiteral("-journal"), QByteArray(4096, '\x17'));
    Write(copy + QStringLiteral("-wal"), "wal");
    Write(copy + QStringLiteral(".new-a1b2c3"), "half a copy");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(copy).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(copy + QStringLiteral("-shm")).constData()), 0);
    {
        auto workingCopy = TWorkingCopy::Prepare(folder);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("ltvjlfnf.mdb.lock")});
    }
    EXPECT_EQ(Read(victim), QByteArray("must stay"));
    EXPECT_TRUE(QDir(folder).isEmpty());

    // A folder where a journal should be cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("-journal/inside")));
    EXPECT_EQ(
        MessageOf([&] { TWorkingCopy::Prepare(folder); }),
        SessionMessages::LeftoverNotRemoved().arg(copy + QStringLiteral("-journal"), QString::fromLocal8Bit(strerror(EISDIR))));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ltvjlfnf.mdb-journal")});
}

// A private folder a killed run left under a shared folder is removed by the next start; one
// whose lock is held belongs to a running instance and stays.
TEST_F(WorkingCopyTest, NextStartRemovesWhatAKilledRunLeft)
{
    const QString shared = Folder("shared", 01777);
    const QString abandoned = Folder("shared/gmd-Ab3dE6", 0700);
    Write(QDir(abandoned).filePath(QStringLiteral("ltvjlfnf.mdb")), "decrypted rows");
    Write(QDir(abandoned).filePath(QStringLiteral("ltvjlfnf.mdb-journal")), "journal");
    Write(QDir(abandoned).filePath(QStringLiteral("ltvjlfnf.mdb.lock")), QByteArray());
    auto running = TWorkingCopy::Prepare(shared);
    Write(running->Path(), "rows in use");
    auto next = TWorkingCopy::Prepare(shared);
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_EQ(Read(running->Path()), QByteArray("rows in use"));
}

class WorkingCopySessionTest : public TSessionFixture {};

// The session's copy in a folder whose name holds ";" and quotes opens that exact file, and the
// session refuses a folder others may write before it decodes anything.
TEST_F(WorkingCopySessionTest, SessionUsesExactlyTheFolderOfTempOrRefusesIt)
{
    MakeDataFile();
    const QString odd = Dir.filePath(QStringLiteral("a;b=c;Data Source=x \"q\""));
    ASSERT_TRUE(QDir().mkpath(odd));
    qputenv("TEMP", QFile::encodeName(odd));
    {
        auto dm = NewDM();
        dm->OpenSession();
        EXPECT_EQ(dm->WorkingCopyPath(), QDir(odd).filePath(QStringLiteral("ltvjlfnf.mdb")));
        EXPECT_EQ(dm->Conn().DatabasePath(), dm->WorkingCopyPath());
        EXPECT_EQ(Scalar(*dm, QStringLiteral("select count(*) from tavro_users")).AsInteger(), 4);
    }
    EXPECT_TRUE(QDir(odd).isEmpty());
    EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral("a;b*")}, QDir::Files).isEmpty());

    ASSERT_EQ(::chmod(QFile::encodeName(odd).constData(), 0777), 0);
    auto dm = NewDM();
    try {
        dm->OpenSession();
        FAIL() << "opened in a folder all may write";
    } catch (const EWorkingCopyError& e) {
        EXPECT_EQ(e.Message(), SessionMessages::WorkingFolderWritableByOthers().arg(odd));
    }
    EXPECT_TRUE(QDir(odd).isEmpty());
}

// A database used in place that is an empty file is refused before anything is written to it.
TEST_F(WorkingCopySessionTest, EmptyDatabaseInPlaceIsRefusedAndStaysEmpty)
{
    const QString database = Dir.filePath(QStringLiteral("empty.sqlite"));
    Write(database, QByteArray());
    WriteSettings(QStringLiteral("DatabaseFile=%1").arg(database));
    auto dm = NewDM();
    EXPECT_EQ(MessageOf([&] { dm->OpenSession(); }), SessionMessages::EmptyDatabaseFile().arg(database));
    EXPECT_EQ(QFileInfo(database).size(), 0);
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("empty.sqlite*")}, QDir::Files),
              QStringList{QStringLiteral("empty.sqlite")});
}

}  // namespace
