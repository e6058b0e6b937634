#include "util/FileErrors.h"

#include <cerrno>
#include <cstring>

QString SystemReason(int error)
{
    // Never an empty reason: a failure without errno still says that it was one.
    return QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
}

void RaiseCreateError(const QString& path, const QString& reason)
{
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

void RaiseCreateError(const QString& path, int error) { RaiseCreateError(path, SystemReason(error)); }

void RaiseOpenError(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

void RaiseOpenError(const QString& path, int error) { RaiseOpenError(path, SystemReason(error)); }

void RaiseWriteError(const QString& path, const QString& reason)
{
    throw EWriteError(QStringLiteral("Cannot write to \"%1\". %2").arg(path, reason));
}

void RaiseWriteError(const QString& path, int error) { RaiseWriteError(path, SystemReason(error)); }
