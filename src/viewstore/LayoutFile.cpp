/*
 * Moves a layout file between disk and memory as plain bytes, without looking into their content.
 * Writing fills a temporary file in the target's own folder, syncs and closes it, then renames it
 * over the target, so the old content stays in place until the new one is complete. Reading,
 * writing and removing raise exceptions with the path and the system's reason; the folder probe
 * answers with false instead.
 */
#include "viewstore/LayoutFile.h"

#include "util/Exceptions.h"
#include "viewstore/LayoutFileFormat.h"
#include "viewstore/LayoutHeader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void RaiseCreateError(const QString& path, int error)
{
    throw EFCreateError(QStringLiteral("Невозможно создать файл \"%1\". %2").arg(path, Reason(error)));
}

[[noreturn]] void RaiseWriteError(const QString& path, int error)
{
    throw EWriteError(QStringLiteral("Ошибка записи файла \"%1\". %2").arg(path, Reason(error)));
}

// A new file with a unique name beside path, open for writing, mode 0600 (mkstemp's).
int CreateTemporaryBeside(const QString& path, QByteArray& temporaryName)
{
    const QFileInfo info(path);
    // The same folder means the same file system, which rename needs. mkostemp overwrites the X's
    // in place, so temporaryName ends up as the real name.
    temporaryName = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    return mkostemp(temporaryName.data(), O_CLOEXEC);
}

// The folder's entry of a renamed file reaches the disk with the folder's own sync.
void SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already taken effect here, so a folder that cannot be opened is passed over
    // silently.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

QByteArray ReadLayoutFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Невозможно открыть файл \"%1\". %2").arg(path, file.errorString()));
    if (file.size() > LayoutFileFormat::MaxFileSize)
        throw ELayoutStreamError(QStringLiteral("STREAM file too large: \"%1\"").arg(path));
    // The file may grow after the size check; asking for one byte beyond the limit exposes that,
    // while a file of exactly MaxFileSize still passes.
    QByteArray bytes = file.read(LayoutFileFormat::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Ошибка чтения файла \"%1\". %2").arg(path, file.errorString()));
    if (bytes.size() > LayoutFileFormat::MaxFileSize)
        throw ELayoutStreamError(QStringLiteral("STREAM file too large: \"%1\"").arg(path));
    return bytes;
}

void WriteLayoutFile(const QString& path, const QByteArray& bytes)
{
    QByteArray temporary;
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0)
        RaiseCreateError(path, errno);
    // Takes the error by value because close and unlink may change errno. Only for use while fd is
    // open.
    const auto fail = [&](int error, bool creating) {
        ::close(fd);
        ::unlink(temporary.constData());
        if (creating)
            RaiseCreateError(path, error);
        RaiseWriteError(path, error);
    };
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk.
        if (written <= 0)
            fail(written < 0 ? errno : ENOSPC, false);
        done += written;
    }
    // Without this sync before the rename, a crash could leave the final name on incomplete
    // content.
    if (::fsync(fd) != 0)
        fail(errno, false);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        RaiseWriteError(path, error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        RaiseCreateError(path, error);
    }
    SyncFolderOf(path);
}

void RemoveLayoutFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return;
    const int error = errno;
    // A file that is already gone counts as removed.
    if (error != ENOENT)
        throw EFCreateError(QStringLiteral("Невозможно удалить файл \"%1\". %2").arg(path, Reason(error)));
}

bool FolderTakesFiles(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // Creating a real file also reveals a read-only mount, which permission bits alone would not
    // show.
    QByteArray probe = QFile::encodeName(QFileInfo(folder).absoluteFilePath() + QStringLiteral("/.probe.XXXXXX"));
    const int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
