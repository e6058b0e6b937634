#pragma once
// TReplacingFile: a file written beside its destination under a temporary name and renamed over
// the destination only when every byte is written and flushed to the disk, so an export that
// fails (full disk, a reader's error, a cancelled run) never leaves a half-written file or
// destroys the file it was to replace.

#include <QString>

#include <cstdio>

class TReplacingFile {
public:
    // Creates the temporary file in the destination's folder; raises EFCreateError naming the
    // destination and the system's reason when that is not possible.
    explicit TReplacingFile(const QString& destination);
    // Without Commit the temporary file is removed and the destination left as it was.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    const QString& Destination() const { return FDestination; }
    const QString& TemporaryPath() const { return FTemporary; }
    // The open stream of the temporary file (buffered); nullptr once closed.
    std::FILE* Stream() const { return FStream; }

    // Writes bytes; raises EWriteError with the system's reason when they cannot all be written.
    void Write(const void* data, size_t size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), size_t(bytes.size())); }
    // Closes the stream without renaming, for writers that write the temporary path themselves.
    void CloseStream();
    // Flushes, syncs and closes the stream (when still open) and renames the temporary file over
    // the destination. Raises EWriteError when any of it fails; the destination is then untouched.
    void Commit();

    // Raises EWriteError "Cannot write file ..." for this file with the given reason.
    [[noreturn]] void Fail(const QString& reason) const;

private:
    QString FDestination;
    QString FTemporary;
    std::FILE* FStream = nullptr;
    bool FCommitted = false;
};
