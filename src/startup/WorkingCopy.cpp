#include "startup/WorkingCopy.h"

#include "util/Environment.h"
#include "util/Exceptions.h"
#include "util/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* WorkingCopyFileName = "ltvjlfnf.mdb";

[[noreturn]] void RaiseLockError(const QString& workingCopyPath, const QString& reason)
{
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(workingCopyPath, reason));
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

QString StandardWorkingCopyPath()
{
    QString folder = EnvironmentValue(QStringLiteral("TEMP"));
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QString::fromLatin1(WorkingCopyFileName));
}

TWorkingCopyLock::TWorkingCopyLock(const QString& workingCopyPath)
    : FLockPath(workingCopyPath + QStringLiteral(".lock"))
{
    const QByteArray native = QFile::encodeName(FLockPath);
    // The lock file may be deleted by its holder between our open and our lock; a lock on a file
    // that no longer stands at the path protects nothing, so the test is repeated on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            RaiseLockError(workingCopyPath, QString::fromLocal8Bit(std::strerror(errno)));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                RaiseLockError(workingCopyPath, QStringLiteral("The working copy is in use by another running instance of the program."));
            RaiseLockError(workingCopyPath, QString::fromLocal8Bit(std::strerror(error)));
        }
        struct stat held {};
        struct stat standing {};
        if (::fstat(fd, &held) == 0 && ::lstat(native.constData(), &standing) == 0 && held.st_dev == standing.st_dev
            && held.st_ino == standing.st_ino) {
            FDescriptor = fd;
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
