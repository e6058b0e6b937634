#pragma once
// Reading and writing a layout file as a whole. A layout file is replaced only by a complete
// one (TFreshFile): the bytes go to a new owner-only file beside it, every write, the flush and
// the sync are checked, and only then is the new file renamed over the old. A kill or a full disk
// leaves the old file as it was, never a short layout file.

#include <QByteArray>
#include <QString>

// The file's bytes. Raises EFOpenError when it cannot be opened, ELayoutStreamError when it is
// larger than LayoutFileFormat::MaxFileSize, EReadError when reading fails.
QByteArray ReadLayoutFile(const QString& path);

// Puts bytes at path (permissions 0600; a symbolic link standing at path is replaced, not
// followed). Raises EFCreateError when the new file cannot be made or renamed into place and
// EWriteError when a write, the flush or the sync fails, naming the path and the system's reason;
// the old file, if any, is then untouched and the temporary file removed.
void WriteLayoutFile(const QString& path, const QByteArray& bytes);

// Removes the file at path; a missing file is no error. Raises EFCreateError otherwise.
void RemoveLayoutFile(const QString& path);

// True when a file can be created in the folder (tried, not guessed from permission bits).
bool FolderTakesFiles(const QString& folder);
