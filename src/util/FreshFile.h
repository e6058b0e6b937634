#pragma once
// Files written whole or not at all. The content goes into a new file beside the destination,
// owner-only (0600) and never reached through a symbolic link; only when every write, the flush,
// the sync and the close have succeeded is it renamed onto the destination. A kill, a full disk or
// an error on the way leaves the destination as it was.

#include <QFile>
#include <QString>

#include <memory>

#include "util/TerminationSignals.h"

enum class TFileSync {
    Durable,   // the content and the rename reach the disk before Commit returns
    Volatile,  // checked writes and close, no wait for the disk (files that die with the process)
};

class TFreshFile {
public:
    // Creates the new file "<path>.new-XXXXXX" beside the destination. Raises EFCreateError with
    // the path and the system's reason when that is not possible (a missing folder, a folder at
    // the destination, no permission). The destination is not touched.
    explicit TFreshFile(const QString& path, TFileSync sync = TFileSync::Durable);
    // Without Commit the new file is removed and the destination stays as it was.
    ~TFreshFile();
    TFreshFile(const TFreshFile&) = delete;
    TFreshFile& operator=(const TFreshFile&) = delete;

    // Where the content is written; unbuffered, so every write reports its own failure.
    QFile& Device() { return *FFile; }
    const QString& Path() const { return FPath; }
    const QString& TemporaryPath() const { return FTemporaryPath; }

    // Puts the content in place: raises EWriteError naming the destination and the system's
    // reason when the sync or the close fails, EFCreateError when the rename does; the new file
    // is then removed and the destination keeps what it held.
    void Commit();

    // The prefix of the new files made for a destination: what a kill can leave behind.
    static QString TemporaryPrefix(const QString& path);

private:
    void Discard();

    QString FPath;
    QString FTemporaryPath;
    TFileSync FSync;
    int FDescriptor = -1;
    std::unique_ptr<QFile> FFile;
    TRemoveOnTermination FRemoveOnTermination;
};
