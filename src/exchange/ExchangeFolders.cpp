/*
 * Works out the inbox and outbox paths of an application and, on request, creates them. Both
 * functions build the paths the same way, so a path asked for without creating it matches the one
 * created.
 */
#include "exchange/ExchangeFolders.h"

#include "util/Exceptions.h"
#include "util/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString ExchangeFolder(const QString& appName, const QString& leaf)
{
    return AppDataPath(QStringLiteral("TAVRO/GDII/") + appName + QStringLiteral("/exchange/") + leaf);
}

void ForceFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return;
    // The folder is looked up again after mkpath, so success means that it really exists. A plain
    // file of that name ends in the error.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(path));
}

}  // namespace

TExchangeFolders ExchangeFoldersOf(const QString& appName)
{
    return {ExchangeFolder(appName, QStringLiteral("inbox")), ExchangeFolder(appName, QStringLiteral("outbox"))};
}

TExchangeFolders CreateExchangeFolders(const QString& appName)
{
    // Checked before the paths are used, so nothing is created without a base folder.
    if (ShellFolderPath(TShellFolder::AppData).isEmpty())
        throw EInOutError(QStringLiteral("Unable to create directory \"%1\": no application data folder is known")
                              .arg(QStringLiteral("TAVRO/GDII/") + appName + QStringLiteral("/exchange")));
    const TExchangeFolders folders = ExchangeFoldersOf(appName);
    ForceFolder(folders.Inbox);
    ForceFolder(folders.Outbox);
    return folders;
}
