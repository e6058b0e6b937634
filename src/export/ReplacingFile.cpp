/*
 * Creates a uniquely named temporary file beside the destination, fills it through a buffered
 * stream or lets another writer fill it by path, and moves it into place with a rename. The
 * constructor opens it, Write adds bytes, CloseStream gives the path over to another writer, and
 * Commit must come last. A failure throws, and the destructor then unlinks what was not committed.
 */
#include "export/ReplacingFile.h"

#include "util/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

TReplacingFile::TReplacingFile(const QString& destination) : FDestination(QFileInfo(destination).absoluteFilePath())
{
    // A rename over a folder would fail only after the whole export was written, so a folder is
    // refused first.
    const QFileInfo info(FDestination);
    if (info.isDir())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FDestination, SystemReason(EISDIR)));
    // The same folder keeps the later rename within one file system. For /a/b.xls the pattern is
    // /a/.b.xls.XXXXXX, and mkstemp replaces the X letters in place.
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FDestination, SystemReason(errno)));
    // mkstemp makes the file for the owner only; an exported file is an ordinary document.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    FTemporary = QFile::decodeName(pattern);
    FStream = ::fdopen(descriptor, "wb");
    if (!FStream) {
        // The destructor does not run when the constructor throws, so both are released here;
        // errno is saved because close and unlink may change it.
        const int error = errno;
        ::close(descriptor);
        ::unlink(pattern.constData());
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FDestination, SystemReason(error)));
    }
    std::setvbuf(FStream, nullptr, _IOFBF, 1 << 16);
}

TReplacingFile::~TReplacingFile()
{
    if (FStream)
        std::fclose(FStream);
    if (!FCommitted)
        ::unlink(QFile::encodeName(FTemporary).constData());
}

void TReplacingFile::Fail(const QString& reason) const
{
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FDestination, reason));
}

void TReplacingFile::Write(const void* data, size_t size)
{
    if (!FStream)
        Fail(QStringLiteral("The file is closed."));
    if (size > 0 && std::fwrite(data, 1, size, FStream) != size)
        Fail(SystemReason(errno));
}

void TReplacingFile::CloseStream()
{
    if (!FStream)
        return;
    std::FILE* stream = FStream;
    // fclose ends the stream even when it fails, so the member is cleared first and the destructor
    // cannot close it twice.
    FStream = nullptr;
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const int error = errno;
    if (std::fclose(stream) != 0 || !flushed)
        Fail(SystemReason(flushed ? errno : error));
}

void TReplacingFile::Commit()
{
    if (FStream) {
        std::FILE* stream = FStream;
        FStream = nullptr;
        bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
        int error = errno;
        // fsync must follow fflush, since it reaches only bytes already passed to the system.
        if (ok && ::fsync(::fileno(stream)) != 0) {
            ok = false;
            error = errno;
        }
        if (std::fclose(stream) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok)
            Fail(SystemReason(error));
    } else {
        // Written by a library through the path: make sure its bytes reached the disk.
        const int descriptor = ::open(QFile::encodeName(FTemporary).constData(), O_RDONLY);
        if (descriptor < 0)
            Fail(SystemReason(errno));
        const bool synced = ::fsync(descriptor) == 0;
        const int error = errno;
        ::close(descriptor);
        if (!synced)
            Fail(SystemReason(error));
    }
    if (::rename(QFile::encodeName(FTemporary).constData(), QFile::encodeName(FDestination).constData()) != 0)
        Fail(SystemReason(errno));
    // Set after the rename, so an exception on an earlier step still lets the destructor remove
    // the temporary file.
    FCommitted = true;
}
