#include "util/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString RoamingDataFolder()
{
    // The XDG base directory rules ignore relative values of XDG_DATA_HOME.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString home = QDir::homePath();
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

QString StandardFolder(QStandardPaths::StandardLocation location)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}
}  // namespace

QString ExecutableFolder()
{
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return WithTrailingBackslash(folder);
}

QString ShellFolderPath(TShellFolder folder, TCreateFolder create)
{
    QString path;
    switch (folder) {
    case TShellFolder::AppData:
    case TShellFolder::LocalAppData: path = RoamingDataFolder(); break;
    case TShellFolder::Personal: path = StandardFolder(QStandardPaths::DocumentsLocation); break;
    case TShellFolder::Desktop: path = StandardFolder(QStandardPaths::DesktopLocation); break;
    case TShellFolder::Home: path = QDir::homePath(); break;
    }
    if (path.isEmpty() || path == QLatin1String("."))
        return QString();
    if (create == TCreateFolder::Yes)
        QDir().mkpath(path);
    return path;
}

QString AppDataPath(const QString& relativePath, TCreateFolder create)
{
    const QString base = ShellFolderPath(TShellFolder::AppData);
    QString relative = relativePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    QString path = WithTrailingBackslash(base) + relative;
    while (path.endsWith(QStringLiteral("//")))
        path.chop(1);
    path = WithTrailingBackslash(path);
    if (create == TCreateFolder::Yes && !QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

QString WithTrailingBackslash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

long long MatchingFilesSize(const QString& fileMask)
{
    if (fileMask.isEmpty())
        return -1;
    const QFileInfo mask(fileMask);
    const QDir folder = mask.dir();
    const QFileInfoList entries =
        folder.entryInfoList(QStringList{mask.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return -1;
    long long total = 0;
    for (const QFileInfo& entry : entries)
        if (!entry.isDir())
            total += entry.size();
    return total;
}
