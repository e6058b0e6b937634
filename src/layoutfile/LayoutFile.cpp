/*
 * Reads, replaces and removes layout files whole, and tests whether a folder takes new files.
 * Failures leave as exceptions, except in FolderTakesFiles, which answers false.
 */
#include "layoutfile/LayoutFile.h"

#include "util/FileErrors.h"
#include "util/FreshFile.h"
#include "layoutfile/LayoutFileFormat.h"
#include "layoutfile/LayoutHeader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

QByteArray ReadLayoutFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RaiseOpenError(path, file.errorString());
    if (file.size() > LayoutFileFormat::MaxFileSize)
        throw ELayoutStreamError(QStringLiteral("STREAM file too large: \"%1\"").arg(path));
    // One byte beyond the limit is asked for, so a file that grew after the size test is refused
    // below instead of being cut off.
    QByteArray bytes = file.read(LayoutFileFormat::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read \"%1\". %2").arg(path, file.errorString()));
    if (bytes.size() > LayoutFileFormat::MaxFileSize)
        throw ELayoutStreamError(QStringLiteral("STREAM file too large: \"%1\"").arg(path));
    return bytes;
}

void WriteLayoutFile(const QString& path, const QByteArray& bytes)
{
    TFreshFile file(path);
    if (file.Device().write(bytes) != bytes.size())
        RaiseWriteError(path, file.Device().errorString());
    file.Commit();
}

void RemoveLayoutFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return;
    // Saved at once, since later calls may change errno.
    const int error = errno;
    if (error != ENOENT)
        RaiseCreateError(path, error);
}

bool FolderTakesFiles(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QByteArray probe = QFile::encodeName(QFileInfo(folder).absoluteFilePath() + QStringLiteral("/.probe.XXXXXX"));
    // mkostemp writes the name it chose into probe, so the unlink below removes exactly this file.
    const int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
