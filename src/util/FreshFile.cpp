#include "util/FreshFile.h"

#include "util/FileErrors.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Makes sure a rename in the folder is on the disk; a folder that cannot be opened for that
// (no read permission) still holds the file, only without that promise.
bool SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}
}  // namespace

QString TFreshFile::TemporaryPrefix(const QString& path) { return path + QStringLiteral(".new-"); }

TFreshFile::TFreshFile(const QString& path, TFileSync sync) : FPath(path), FSync(sync)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    if (::lstat(native.constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
        RaiseCreateError(path, EISDIR);
    // mkostemp creates with O_EXCL and mode 0600: nothing planted at the name is opened.
    QByteArray pattern = QFile::encodeName(TemporaryPrefix(path)) + "XXXXXX";
    FDescriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (FDescriptor < 0)
        RaiseCreateError(path, errno);
    FTemporaryPath = QFile::decodeName(pattern);
    try {
        FRemoveOnTermination.Reset(FTemporaryPath);
        FFile = std::make_unique<QFile>();
        // Errors of the device name the destination: the new file is a detail of how it is
        // written. A file opened on a descriptor has no name of its own, so it carries it here.
        FFile->setObjectName(path);
        if (!FFile->open(FDescriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            RaiseCreateError(path, FFile->errorString());
    } catch (...) {
        Discard();
        throw;
    }
}

TFreshFile::~TFreshFile() { Discard(); }

void TFreshFile::Discard()
{
    if (FFile)
        FFile->close();
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
        FDescriptor = -1;
        ::unlink(QFile::encodeName(FTemporaryPath).constData());
    }
    FRemoveOnTermination.Reset();
}

void TFreshFile::Commit()
{
    if (FDescriptor < 0)
        RaiseWriteError(FPath, EBADF);
    try {
        if (FFile->error() != QFileDevice::NoError)
            RaiseWriteError(FPath, FFile->errorString());
        FFile->close();
        if (FSync == TFileSync::Durable && ::fsync(FDescriptor) != 0)
            RaiseWriteError(FPath, errno);
        // The descriptor is ours: its close reports what a delayed write could not do.
        const int descriptor = FDescriptor;
        FDescriptor = -1;
        if (::close(descriptor) != 0) {
            const int error = errno;
            ::unlink(QFile::encodeName(FTemporaryPath).constData());
            RaiseWriteError(FPath, error);
        }
        const QByteArray from = QFile::encodeName(FTemporaryPath);
        const QByteArray to = QFile::encodeName(FPath);
        // rename replaces what stands at the destination, a symbolic link itself included.
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            ::unlink(from.constData());
            RaiseCreateError(FPath, error);
        }
        FRemoveOnTermination.Reset();
        if (FSync == TFileSync::Durable && !SyncFolder(QFile::encodeName(QFileInfo(FPath).absolutePath())))
            RaiseWriteError(FPath, errno);
    } catch (...) {
        Discard();
        throw;
    }
}
