#pragma once
// Well-known folders and file sizes. Paths use "/" and folder results end with one separator,
// so callers append file names directly.

#include <QString>

// The folder of the running executable, with a trailing separator.
QString ExecutableFolder();

// The per-user folders the system asks for by kind.
enum class TShellFolder {
    AppData,       // roaming application data: $XDG_DATA_HOME, default ~/.local/share
    LocalAppData,  // the same folder: the desktop has no roaming/local split
    Personal,      // the documents folder
    Desktop,
    Home,
};
enum class TCreateFolder { No, Yes };

// The path of that folder of the current user, without a trailing separator; with
// TCreateFolder::Yes a missing folder is created with its parents. Empty when it is unknown.
QString ShellFolderPath(TShellFolder folder, TCreateFolder create = TCreateFolder::No);
// The roaming application-data folder, "/", the relative path (backslashes in it read as
// separators), ending with one separator; with TCreateFolder::Yes every missing level is created.
QString AppDataPath(const QString& relativePath, TCreateFolder create = TCreateFolder::No);

// Appends a separator unless the path already ends with one.
QString WithTrailingBackslash(const QString& path);

// The summed size in bytes of the entries matching a mask such as "/var/log/gmd*.log"
// (wildcards in the last component only; hidden entries included, folders count 0);
// -1 when nothing matches.
long long MatchingFilesSize(const QString& fileMask);
