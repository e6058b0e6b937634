#include "util/FreshFile.h"

#include "util/Exceptions.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void RaiseCreateError(const QString& path, int error)
{
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}
}

std::unique_ptr<QFile> CreateFileAfresh(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    if (lstat(native.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            RaiseCreateError(path, EISDIR);
        if (unlink(native.constData()) != 0 && errno != ENOENT)
            RaiseCreateError(path, errno);
    }
    // O_EXCL refuses any entry that reappeared at the path, a symbolic link included.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        RaiseCreateError(path, errno);
    auto file = std::make_unique<QFile>();
    file->setFileName(path);
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        ::close(fd);
        RaiseCreateError(path, error ? error : EIO);
    }
    return file;
}
