#pragma once
// Where the data file and its working copy live, and the guard of the working copy's files.
//
// The working copy, its journal and its lock live in a folder that only the user can write:
// "$TEMP" when set, else "$XDG_RUNTIME_DIR", else a folder made with a random name under /tmp.
// A shared temporary folder (writable by all, with the sticky bit, as /tmp is) named by TEMP
// gets such a private folder inside it. Any other folder that is not the user's own, or that
// others may write, is refused: whoever can write there could plant a journal that SQLite would
// play into the fresh copy, or a link that the copy would be written through.
//
// The lock is a separate file "<working copy>.lock" locked with flock: it is held from before the
// decode until after the working copy is deleted, so a second instance neither overwrites nor
// deletes the first one's copy. The kernel releases it when a process dies; the next start of the
// same user then removes what the dead one left.

#include "util/Exceptions.h"
#include "util/TerminationSignals.h"

#include <QString>

#include <memory>
#include <vector>

// The working copy's place cannot be used; the message says which folder or file and why.
GMD_DECLARE_EXCEPTION(EWorkingCopyError, EFileStreamError)

// The data file: the executable's folder and file name with ".mdb" in place of its extension;
// for an installed program whose folder holds none, share/gmd/ beside its bin/ folder.
QString StandardDataFilePath();

// The folder the working copy goes to, as the environment names it: TEMP, else XDG_RUNTIME_DIR;
// empty when neither is set, which means a private folder under /tmp.
QString StandardWorkingCopyFolder();

class TWorkingCopyLock {
public:
    // Takes the lock of the working copy at that path; raises EFCreateError when another
    // instance holds it or the lock file cannot be made (never through a symbolic link).
    explicit TWorkingCopyLock(const QString& workingCopyPath);
    // Deletes the lock file and releases the lock.
    ~TWorkingCopyLock();
    TWorkingCopyLock(const TWorkingCopyLock&) = delete;
    TWorkingCopyLock& operator=(const TWorkingCopyLock&) = delete;

    const QString& LockPath() const { return FLockPath; }

private:
    QString FLockPath;
    int FDescriptor = -1;
    TRemoveOnTermination FRemoveOnTermination;
};

// The files of one session's working copy: the folder checked (or made), the lock taken, the
// leftovers of an earlier run removed. Destroying it removes the copy, its journal, its lock and
// a folder it made; a termination signal removes them too.
class TWorkingCopy {
public:
    // In StandardWorkingCopyFolder(). Raises EWorkingCopyError when the folder is refused or a
    // leftover file cannot be removed, EFCreateError when another instance holds the lock.
    static std::unique_ptr<TWorkingCopy> Prepare();
    // In the given folder; empty: a private folder under /tmp.
    static std::unique_ptr<TWorkingCopy> Prepare(const QString& folder);
    ~TWorkingCopy();
    TWorkingCopy(const TWorkingCopy&) = delete;
    TWorkingCopy& operator=(const TWorkingCopy&) = delete;

    // "<folder>/ltvjlfnf.mdb", the folder with its symbolic links resolved.
    const QString& Path() const { return FPath; }
    const QString& Folder() const { return FFolder; }

    // The name of the working copy in its folder.
    static QString FileName();

private:
    TWorkingCopy() = default;
    void RemoveFiles(bool stopOnFailure);

    QString FFolder;
    QString FPath;
    bool FFolderMade = false;
    std::unique_ptr<TRemoveOnTermination> FFolderGuard;
    std::unique_ptr<TWorkingCopyLock> FLock;
    std::vector<std::unique_ptr<TRemoveOnTermination>> FFileGuards;
};
