#pragma once
// The application exception handler and its error log. Every exception that escapes an event
// handler reaches HandleApplicationException (the application object catches it during event
// dispatch); the main window installs the handler that logs it, lights the red indicator and
// shows database errors.
//
// Error log: "<executable base name>.errorlog", one line per exception, fields separated by ";":
//   "date time";ClassName;"message"
// date in the system's short date format, time in its long time format; quoted fields double
// their inner quotes; a message with line breaks continues on the next physical lines.

#include "util/Exceptions.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

// What the handler needs of an exception: the class name the log writes and its message.
struct TExceptionInfo {
    QString ClassName;
    QString Message;
    bool IsAbort = false;          // EAbort: the silent refusal, never handled
    bool IsDatabaseError = false;  // EDatabaseError and its descendants: shown to the user
};
TExceptionInfo DescribeException(std::exception_ptr error);

// The error log file. By default it is named after the executable and kept beside it; when that
// folder cannot be written, in the per-user folder.
class TErrorLog {
public:
    // The path OpenForAppend tries first, and the one it falls back to.
    static QString StandardPath();
    static QString FallbackPath();

    // One log line (without its line end) for an exception at that moment.
    static QString FormatLine(const QDateTime& when, const QString& className, const QString& message);

    TErrorLog();
    // Tests and special installations name their own file (no fallback then), or two.
    explicit TErrorLog(const QString& path);
    TErrorLog(const QString& path, const QString& fallbackPath);

    // Appends one line, creating the file when missing. False when no file could be opened.
    bool Append(const QDateTime& when, const QString& className, const QString& message);
    // The file the last Append wrote to (empty before).
    const QString& LastPath() const { return FLastPath; }

private:
    QString FPath;
    QString FFallbackPath;  // empty: none
    bool FUseStandardFallback = false;
    QString FLastPath;
};

// "Either BOF or EOF is True": the end-of-data error of a data set, ignored by the handler.
bool IsEndOfDataError(const QString& message);

// The text "Последняя ошибка: \r" + message kept for the indicator's click.
QString LastErrorText(const QString& message);
// The box shown when the error log cannot be opened; the program then ends.
QString ErrorLogFailureText(const QString& message);

// The process-wide exception route. Without an installed handler the error is written to the
// debug output. The handler must not throw; whatever it throws is dropped.
using TApplicationExceptionHandler = std::function<void(std::exception_ptr)>;
void SetApplicationExceptionHandler(TApplicationExceptionHandler handler);
void HandleApplicationException(std::exception_ptr error);
