#pragma once
// Where the data file and its working copy live, and the lock that keeps a working copy to one
// running instance. The lock is a separate file "<working copy>.lock" locked with flock: it is held
// from before the decode until after the working copy is deleted, so a second instance neither
// overwrites nor deletes the first one's copy. The kernel releases it when a process dies.

#include <QString>

// The data file: the executable's folder and file name with ".mdb" in place of its extension;
// for an installed program whose folder holds none, share/gmd/ beside its bin/ folder.
QString StandardDataFilePath();
// "$TEMP/ltvjlfnf.mdb"; with TEMP unset or empty, the system temporary folder.
QString StandardWorkingCopyPath();

class TWorkingCopyLock {
public:
    // Takes the lock of the working copy at that path; raises EFCreateError when another
    // instance holds it or the lock file cannot be made.
    explicit TWorkingCopyLock(const QString& workingCopyPath);
    // Deletes the lock file and releases the lock.
    ~TWorkingCopyLock();
    TWorkingCopyLock(const TWorkingCopyLock&) = delete;
    TWorkingCopyLock& operator=(const TWorkingCopyLock&) = delete;

    const QString& LockPath() const { return FLockPath; }

private:
    QString FLockPath;
    int FDescriptor = -1;
};
