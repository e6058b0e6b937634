/*
 * Passes a document to the installed opener, or to xdg-open when none is installed, and starts
 * programs as detached processes. SetShellOpener replaces one shared function object, which
 * OpenWithShell consults on each call.
 */
#include "util/Shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
bool OpenWithXdgOpen(const QString& file, const QString&, TShowMode)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{file});
}

TShellOpener& InstalledOpener()
{
    // Constructed on first use, so an opener can be installed even while other static objects are
    // still being initialised.
    static TShellOpener opener;
    return opener;
}
}  // namespace

bool OpenWithShell(const QString& file, const QString& parameters, TShowMode showMode)
{
    if (file.isEmpty())
        return false;
    const TShellOpener& opener = InstalledOpener();
    return opener ? opener(file, parameters, showMode) : OpenWithXdgOpen(file, parameters, showMode);
}

void SetShellOpener(TShellOpener opener) { InstalledOpener() = std::move(opener); }

QString ProgramPath(const QString& program)
{
    if (program.isEmpty())
        return {};
    // A slash bypasses PATH: "./tool" is looked up from the current directory and returned as an
    // absolute path.
    if (program.contains(u'/')) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

bool StartProgram(const QString& program, const QString& parameters)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, QProcess::splitCommand(parameters));
}

bool DocumentOpenerInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(); }
