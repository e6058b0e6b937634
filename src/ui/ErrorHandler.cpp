/*
 * Turns exceptions into a class name and a message, appends such pairs to an error log, and routes
 * errors that reach the application level. DescribeException does the sorting by type. TErrorLog
 * formats one line and tries its main file first, then its fallback. HandleApplicationException
 * gives the error to the handler kept in GHandler or, when none is installed, describes it and
 * prints a warning; it does not write to the log itself.
 */
#include "ui/ErrorHandler.h"

#include "startup/AppProfile.h"
#include "util/Folders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

TApplicationExceptionHandler GHandler;

QString DemangledName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the release with free. When it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(type.name());
}

// Inner quotes are doubled so that the field can be split again: a"b becomes "a""b".
QString Quoted(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString ExecutableBaseName()
{
    // Only the last extension is dropped: "gmd.test.bin" gives "gmd.test".
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("gmd") : name;
}

bool AppendTo(const QString& path, const QString& line)
{
    // Opening for append creates a missing file but not a missing folder, so a missing folder
    // counts as a failure.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // The flush brings a write error, such as a full disk, to light here, while the caller can
    // still turn to the fallback.
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

TExceptionInfo DescribeException(std::exception_ptr error)
{
    TExceptionInfo info;
    try {
        // The pointer must not be null, as rethrowing a null one is undefined. The handlers are
        // tried from top to bottom, so the specific types have to stay above the general ones;
        // otherwise IsAbort and IsDatabaseError would not be set.
        std::rethrow_exception(error);
    } catch (const EAbort& e) {
        info.ClassName = QString::fromLatin1(e.ClassName());
        info.Message = e.Message();
        info.IsAbort = true;
    } catch (const EDatabaseError& e) {
        info.ClassName = QString::fromLatin1(e.ClassName());
        info.Message = e.Message();
        info.IsDatabaseError = true;
    } catch (const Exception& e) {
        info.ClassName = QString::fromLatin1(e.ClassName());
        info.Message = e.Message();
    } catch (const std::exception& e) {
        // typeid on the reference gives the type that was really thrown, not std::exception.
        info.ClassName = DemangledName(typeid(e));
        info.Message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        info.ClassName = QStringLiteral("Exception");
        info.Message = QStringLiteral("Неизвестная ошибка");
    }
    return info;
}

// ---- Error log ----------------------------------------------------------------------------------

QString TErrorLog::StandardPath() { return ExecutableFolder() + ExecutableBaseName() + QStringLiteral(".errorlog"); }

QString TErrorLog::FallbackPath()
{
    // An installation in a folder the user may not write keeps its log with the user's files.
    return AppDataPath(QStringLiteral("tavro\\") + AppName(), TCreateFolder::Yes) + ExecutableBaseName()
           + QStringLiteral(".errorlog");
}

QString TErrorLog::FormatLine(const QDateTime& when, const QString& className, const QString& message)
{
    const QLocale locale = QLocale::system();
    // The long time format of the desktop names the time zone; the log keeps the clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A format such as "H:mm:ss t" becomes "H:mm:ss " and, once trimmed, "H:mm:ss".
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    const QString stamp =
        locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(when.time(), timeFormat);
    // The stamp and the message are quoted because they may contain a semicolon; the class name is
    // written as it is.
    return Quoted(stamp) + QLatin1Char(';') + className + QLatin1Char(';') + Quoted(message);
}

// The fallback path is not worked out here, since asking for it creates the folder.
TErrorLog::TErrorLog() : FPath(StandardPath()), FUseStandardFallback(true) {}

TErrorLog::TErrorLog(const QString& path) : FPath(path) {}

TErrorLog::TErrorLog(const QString& path, const QString& fallbackPath) : FPath(path), FFallbackPath(fallbackPath) {}

// The same line goes to either file. FLastPath changes only on success, so after a failure it
// still names the file of the last successful write.
bool TErrorLog::Append(const QDateTime& when, const QString& className, const QString& message)
{
    const QString line = FormatLine(when, className, message);
    if (AppendTo(FPath, line)) {
        FLastPath = FPath;
        return true;
    }
    // The per-user folder is made only when it is needed.
    const QString fallback = FUseStandardFallback ? FallbackPath() : FFallbackPath;
    if (fallback.isEmpty())
        return false;
    if (AppendTo(fallback, line)) {
        FLastPath = fallback;
        return true;
    }
    return false;
}

// ---- Texts and the route -------------------------------------------------------------------------

bool IsEndOfDataError(const QString& message) { return message.contains(QStringLiteral("Either BOF or EOF is True")); }

QString LastErrorText(const QString& message) { return QStringLiteral("Последняя ошибка: \r") + message; }

QString ErrorLogFailureText(const QString& message)
{
    return QStringLiteral("Ошибка: \"") + message + QStringLiteral("\"\r")
           + QStringLiteral("Невозможно открыть файл журнала ошибок.\rАварийное завершение.");
}

// Replaces the earlier handler without chaining to it; an empty one brings back the default route.
void SetApplicationExceptionHandler(TApplicationExceptionHandler handler) { GHandler = std::move(handler); }

void HandleApplicationException(std::exception_ptr error)
{
    if (!error)
        return;
    if (GHandler) {
        // The handler also receives aborts and has to sort them out itself. An exception it throws
        // is swallowed, so none leaves this function by that way.
        try {
            GHandler(error);
        } catch (...) {
        }
        return;
    }
    const TExceptionInfo info = DescribeException(error);
    // On the default route an abort stays silent.
    if (!info.IsAbort)
        qWarning().noquote() << info.ClassName << info.Message;
}
