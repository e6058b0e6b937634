#include "startup/WorkingCopy.h"

#include "startup/SessionMessages.h"
#include "util/Environment.h"
#include "util/FileErrors.h"
#include "util/Folders.h"
#include "util/FreshFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* WorkingCopyFileName = "ltvjlfnf.mdb";
// What SQLite may leave beside the database.
constexpr const char* CompanionSuffixes[] = {"-journal", "-wal", "-shm"};
// Private folders made under a shared temporary folder: "gmd-" and six random characters.
constexpr const char* PrivateFolderPrefix = "gmd-";
// A private folder without its lock file may be one that another instance has just made and not
// yet locked; only older ones are taken for leftovers of a run that was killed.
constexpr qint64 UnlockedFolderAgeSeconds = 120;

[[noreturn]] void RaiseLockError(const QString& workingCopyPath, const QString& reason)
{
    RaiseCreateError(workingCopyPath, reason);
}

[[noreturn]] void RaiseFolderError(const QString& text) { throw EWorkingCopyError(text); }

enum class TFolderKind { Own, Shared };

// The folder must be a folder of the user that nobody else may write; a shared temporary folder
// (others may write, the sticky bit keeps them from each other's entries) is used through a
// private folder made inside it.
TFolderKind CheckFolder(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        RaiseFolderError(SessionMessages::WorkingFolderUnusable().arg(folder, SystemReason(errno)));
    if (!S_ISDIR(info.st_mode))
        RaiseFolderError(SessionMessages::WorkingFolderUnusable().arg(folder, SystemReason(ENOTDIR)));
    if ((info.st_mode & S_IWOTH) && (info.st_mode & S_ISVTX))
        return TFolderKind::Shared;
    if (info.st_uid != ::geteuid())
        RaiseFolderError(SessionMessages::WorkingFolderNotOwned().arg(folder));
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        RaiseFolderError(SessionMessages::WorkingFolderWritableByOthers().arg(folder));
    return TFolderKind::Own;
}

QString ResolvedFolder(const QString& folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        RaiseFolderError(SessionMessages::WorkingFolderUnusable().arg(folder, SystemReason(errno)));
    return QFile::decodeName(resolved);
}

// The names a working copy in `folder` may leave: the copy, its companions, half-written copies.
QStringList WorkingCopyFiles(const QString& folder)
{
    const QString copy = QDir(folder).filePath(QString::fromLatin1(WorkingCopyFileName));
    QStringList files{copy};
    for (const char* suffix : CompanionSuffixes)
        files << copy + QLatin1String(suffix);
    const QString prefix = QFileInfo(TFreshFile::TemporaryPrefix(copy)).fileName();
    for (const QString& name : QDir(folder).entryList({prefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System))
        files << QDir(folder).filePath(name);
    return files;
}

// Removes the entry itself (a link is never followed); false with errno set when it stays.
bool RemoveEntry(const QString& path) { return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT; }

// Private folders that killed runs of this user left under `parent`: each is the user's own,
// 0700, and its lock (when it has one) is held by nobody.
void SweepAbandonedFolders(const QString& parent)
{
    DIR* listing = ::opendir(QFile::encodeName(parent).constData());
    if (!listing)
        return;
    QStringList candidates;
    while (const dirent* entry = ::readdir(listing))
        if (std::strncmp(entry->d_name, PrivateFolderPrefix, std::strlen(PrivateFolderPrefix)) == 0)
            candidates << QDir(parent).filePath(QFile::decodeName(entry->d_name));
    ::closedir(listing);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& folder : candidates) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
            || (info.st_mode & 0777) != 0700)
            continue;
        const QString lockPath = QDir(folder).filePath(QString::fromLatin1(WorkingCopyFileName) + QStringLiteral(".lock"));
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && now - info.st_mtime < UnlockedFolderAgeSeconds)
            continue;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;  // a running instance
        }
        for (const QString& file : WorkingCopyFiles(folder))
            RemoveEntry(file);
        ::unlink(QFile::encodeName(lockPath).constData());
        if (fd >= 0)
            ::close(fd);
        ::rmdir(QFile::encodeName(folder).constData());
    }
}

QString MakePrivateFolder(const QString& parent)
{
    SweepAbandonedFolders(parent);
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(QLatin1String(PrivateFolderPrefix))) + "XXXXXX";
    // mkdtemp makes the folder with mode 0700 and fails rather than reuse an existing name.
    if (!::mkdtemp(pattern.data()))
        RaiseFolderError(SessionMessages::WorkingFolderUnusable().arg(parent, SystemReason(errno)));
    return QFile::decodeName(pattern);
}

}  // namespace

QString StandardDataFilePath()
{
    const QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString fileName = QFileInfo(executable).completeBaseName() + QStringLiteral(".mdb");
    const QString beside = ExecutableFolder() + fileName;
    // An installed program keeps its data file with its other shared files; beside the
    // executable still comes first, and names the file in the error when neither exists.
    const QString installed = QDir::cleanPath(ExecutableFolder() + QStringLiteral("../share/gmd/") + fileName);
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    return beside;
}

QString StandardWorkingCopyFolder()
{
    QString folder = EnvironmentValue(QStringLiteral("TEMP"));
    if (folder.isEmpty())
        folder = EnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"));
    return folder;
}

TWorkingCopyLock::TWorkingCopyLock(const QString& workingCopyPath) : FLockPath(workingCopyPath + QStringLiteral(".lock"))
{
    const QByteArray native = QFile::encodeName(FLockPath);
    // The lock file may be deleted by its holder between our open and our lock; a lock on a file
    // that no longer stands at the path protects nothing, so the test is repeated on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            RaiseLockError(workingCopyPath, SystemReason(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                RaiseLockError(workingCopyPath,
                               QStringLiteral("The working copy is in use by another running instance of the program."));
            RaiseLockError(workingCopyPath, SystemReason(error));
        }
        struct stat held {};
        struct stat standing {};
        if (::fstat(fd, &held) == 0 && ::lstat(native.constData(), &standing) == 0 && held.st_dev == standing.st_dev
            && held.st_ino == standing.st_ino) {
            FDescriptor = fd;
            FRemoveOnTermination.Reset(FLockPath);
            return;
        }
        ::close(fd);
    }
    RaiseLockError(workingCopyPath, QStringLiteral("The lock file keeps changing."));
}

TWorkingCopyLock::~TWorkingCopyLock()
{
    if (FDescriptor < 0)
        return;
    // Deleted while still locked: whoever opened the old file finds it gone and tries again.
    ::unlink(QFile::encodeName(FLockPath).constData());
    ::close(FDescriptor);
}

QString TWorkingCopy::FileName() { return QString::fromLatin1(WorkingCopyFileName); }

std::unique_ptr<TWorkingCopy> TWorkingCopy::Prepare() { return Prepare(StandardWorkingCopyFolder()); }

std::unique_ptr<TWorkingCopy> TWorkingCopy::Prepare(const QString& folder)
{
    std::unique_ptr<TWorkingCopy> copy(new TWorkingCopy);
    QString place = folder.isEmpty() ? QStringLiteral("/tmp") : folder;
    if (folder.isEmpty() || CheckFolder(place) == TFolderKind::Shared) {
        place = MakePrivateFolder(place);
        copy->FFolderMade = true;
        copy->FFolderGuard = std::make_unique<TRemoveOnTermination>(place, TRemovedEntry::EmptyFolder);
    }
    copy->FFolder = ResolvedFolder(place);
    copy->FPath = QDir(copy->FFolder).filePath(FileName());
    copy->FLock = std::make_unique<TWorkingCopyLock>(copy->FPath);
    // With the lock held no other instance uses these names: what stands there was left by a
    // run that ended abruptly (SQLite would play its journal back into the fresh copy).
    copy->RemoveFiles(true);
    copy->FFileGuards.push_back(std::make_unique<TRemoveOnTermination>(copy->FPath));
    for (const char* suffix : CompanionSuffixes)
        copy->FFileGuards.push_back(std::make_unique<TRemoveOnTermination>(copy->FPath + QLatin1String(suffix)));
    return copy;
}

TWorkingCopy::~TWorkingCopy()
{
    // Without the lock the files may be another instance's.
    if (FLock)
        RemoveFiles(false);
    // The lock goes after the copy, so no other instance sees a half-deleted copy.
    FLock.reset();
    if (FFolderMade)
        ::rmdir(QFile::encodeName(FFolder).constData());
}

void TWorkingCopy::RemoveFiles(bool stopOnFailure)
{
    if (FFolder.isEmpty())
        return;
    for (const QString& file : WorkingCopyFiles(FFolder))
        if (!RemoveEntry(file) && stopOnFailure)
            RaiseFolderError(SessionMessages::LeftoverNotRemoved().arg(file, SystemReason(errno)));
}
