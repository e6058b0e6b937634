#pragma once
// One builder per file error: each message names the file and the system's reason, so that a
// full disk, a missing folder or a denied permission read alike wherever they happen.

#include "util/Exceptions.h"

#include <QString>

// The system's text for an errno value ("No space left on device").
QString SystemReason(int error);

// EFCreateError "Cannot create file "<path>". <reason>".
[[noreturn]] void RaiseCreateError(const QString& path, int error);
[[noreturn]] void RaiseCreateError(const QString& path, const QString& reason);
// EFOpenError "Cannot open file "<path>". <reason>".
[[noreturn]] void RaiseOpenError(const QString& path, int error);
[[noreturn]] void RaiseOpenError(const QString& path, const QString& reason);
// EWriteError "Cannot write to "<path>". <reason>".
[[noreturn]] void RaiseWriteError(const QString& path, int error);
[[noreturn]] void RaiseWriteError(const QString& path, const QString& reason);
