#include "util/Shell.h"

#include <QProcess>

namespace {
bool OpenWithXdgOpen(const QString& file, const QString&, TShowMode)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{file});
}

TShellOpener& InstalledOpener()
{
    static TShellOpener opener;
    return opener;
}
}

bool OpenWithShell(const QString& file, const QString& parameters, TShowMode showMode)
{
    if (file.isEmpty())
        return false;
    const TShellOpener& opener = InstalledOpener();
    return opener ? opener(file, parameters, showMode) : OpenWithXdgOpen(file, parameters, showMode);
}

void SetShellOpener(TShellOpener opener)
{
    InstalledOpener() = std::move(opener);
}
