// Layout files are replaced only by complete, owner-only files: what a failed write, a planted
// symbolic link or a loose umask leaves behind, for the writer of every layout file.

#include "widgets/WidgetsTestApp.h"

#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridLayout.h"
#include "util/Exceptions.h"
#include "layoutfile/LayoutFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One way of producing a layout file; each parameterized test below runs once per entry of
// Writers. A new writer must produce more than 1000 bytes, or the test with the file size limit
// would see its write succeed.
struct TWriter {
    const char* Name;
    std::function<void(const QString& path)> Write;  // writes a layout of a few kilobytes
};

const TWriter Writers[] = {
    {"layout file", [](const QString& path) { WriteLayoutFile(path, QByteArray(8000, 'L')); }},
    {"record editor layout",
     [](const QString& path) {
         // Twenty rows with captions and field names make the saved layout large enough to run
         // into that limit.
         TVerticalGrid grid;
         for (int i = 0; i < 20; ++i)
             grid.AddEditorRow(QStringLiteral("row_%1").arg(i), QStringLiteral("Поле %1").arg(i), QStringLiteral("F%1").arg(i),
                               TEditProperties{});
         SaveVerticalGridLayoutFile(grid, QStringLiteral("dvg_X"), path);
     }},
};

// Gives each test its own temporary folder, removed with Dir, and a Path inside it at which
// nothing exists yet.
class LayoutFileWrite : public ::testing::TestWithParam<TWriter> {
protected:
    void SetUp() override
    {
        // Runs before a writer builds its TVerticalGrid, since Qt widgets need an application
        // object.
        WidgetsTestApp();
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("layout.store"));
    }

    // Uses lstat so that a symbolic link is reported as a link and not as the file it points to. A
    // path that cannot be examined gives 0, which fails S_ISREG.
    static unsigned Mode(const QString& path)
    {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
    }
    // Hidden and System are included so that a dot-named temporary file or a dangling link would
    // show up as a leftover.
    QStringList Entries() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // Returns a marker text when the file cannot be opened, so a lost file is not mistaken for an
    // empty one.
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // The bytes are flushed and the file closed when the local QFile goes out of scope.
    static void Put(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir Dir;
    QString Path;
};

TEST_P(LayoutFileWrite, TheFileIsOwnerOnlyWhateverTheUmaskAndTheOldFile)
{
    Put(Path, "old");
    // The old file is readable by group and others (0644), so copying its permissions to the new
    // one would fail the check for 0600.
    ASSERT_TRUE(QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // With a umask of 0 nothing is masked off, so 0600 has to come from the writer itself. The
    // umask belongs to the whole process and is put back right after the write.
    const mode_t umaskBefore = ::umask(0);
    GetParam().Write(Path);
    ::umask(umaskBefore);
    EXPECT_TRUE(S_ISREG(Mode(Path)));
    // The mask drops the file type bits and leaves the nine permission bits.
    EXPECT_EQ(Mode(Path) & 0777, 0600u);
    EXPECT_NE(Contents(Path), "old");
    EXPECT_EQ(Entries(), QStringList{"layout.store"}) << "no temporary file left";
}

TEST_P(LayoutFileWrite, ASymbolicLinkAtThePathIsReplacedNotFollowed)
{
    const QString target = Dir.filePath(QStringLiteral("someone-elses"));
    Put(target, "theirs");
    // Opening Path for writing in the ordinary way would follow this link and overwrite the
    // target.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path).constData()), 0);
    GetParam().Write(Path);
    EXPECT_TRUE(S_ISREG(Mode(Path)));
    EXPECT_EQ(Contents(target), "theirs");
}

TEST_P(LayoutFileWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    Put(Path, "old layout");
    // The file size limit makes the disk "full" after 1000 bytes of any new file.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ matters because its default action ends the process; ignored, a write past
    // the limit fails with an error the writer can report.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    // Lowers the soft limit and leaves the hard one, so the old value can be restored without
    // special rights.
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // EWriteError is caught here so that the limit and the signal handler are restored before the
    // checks. ADD_FAILURE, unlike an ASSERT, does not leave the function and so does not skip that
    // either.
    try {
        GetParam().Write(Path);
        ADD_FAILURE() << "the write reported success";
    } catch (const EWriteError& error) {
        // The message has to name the path the caller asked for.
        EXPECT_TRUE(error.Message().contains(Path)) << error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Contents(Path), "old layout");
    EXPECT_EQ(Entries(), QStringList{"layout.store"});
}

TEST_P(LayoutFileWrite, AFolderThatCannotBeWrittenIsACreateErrorNamingThePath)
{
    // The parent folder is missing, so the writer fails on creating a file, before any bytes, and
    // the exception type differs from that of a failed write.
    const QString path = Dir.filePath(QStringLiteral("no-such-folder/layout.store"));
    try {
        GetParam().Write(path);
        ADD_FAILURE() << "written";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
}

// Test names may hold no spaces, so they are derived from the first letter: "layout file" gives
// LayoutFile, anything else RecordEditor. GoogleTest also wants them unique, so another writer
// needs a branch of its own here.
INSTANTIATE_TEST_SUITE_P(EveryWriter, LayoutFileWrite, ::testing::ValuesIn(Writers),
                         [](const auto& info) { return std::string(info.param.Name[0] == 'l' ? "LayoutFile" : "RecordEditor"); });

TEST(LayoutFileRead, ReadsWholeFilesAndRefusesWhatCannotBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.gvstore"));
    WriteLayoutFile(path, "bytes");
    EXPECT_EQ(ReadLayoutFile(path), "bytes");
    EXPECT_THROW(ReadLayoutFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);
    RemoveLayoutFile(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_NO_THROW(RemoveLayoutFile(path)) << "a missing file is no error";
    EXPECT_TRUE(FolderTakesFiles(dir.path()));
    // A missing folder is answered with false, not with an exception.
    EXPECT_FALSE(FolderTakesFiles(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the probe is gone";
}

}  // namespace
