#pragma once
// SIGTERM, SIGINT and SIGHUP end the process as a normal exit would: nothing decrypted or
// temporary is left behind. Files that must not outlive the process are registered while they
// exist (TRemoveOnTermination); a termination signal removes every registered file before the
// process ends, even when the code that owns them never gets to run again.
//
// Two ways to end:
// - Immediate: the handler removes the registered files and the process dies of the signal. For
//   programs without a message loop (gmd-run): a database used in place keeps its rollback
//   journal, so an open transaction is rolled back when the database is next opened.
// - ThroughEventLoop: the signal is handed to the message loop, which calls the given function
//   (the program closes its windows and quits, and its session closes as at a normal end). A
//   second signal, or a loop that does not come round within the grace time, ends the process
//   as Immediate does.

#include <QString>

#include <functional>

enum class TRemovedEntry { File, EmptyFolder };

class TRemoveOnTermination {
public:
    // Registers the path; an empty path registers nothing. Raises EOutOfMemory when every
    // place of the registry is taken. Folders go after every file, and only when empty.
    explicit TRemoveOnTermination(const QString& path = {}, TRemovedEntry entry = TRemovedEntry::File);
    // Forgets the path (the file itself is left alone: its owner removes or keeps it).
    ~TRemoveOnTermination();
    TRemoveOnTermination(const TRemoveOnTermination&) = delete;
    TRemoveOnTermination& operator=(const TRemoveOnTermination&) = delete;

    // Registers another path in place of the present one.
    void Reset(const QString& path = {});

private:
    TRemovedEntry FEntry;
    int FSlot = -1;
};

enum class TTerminationStyle { Immediate, ThroughEventLoop };

// Installs the handlers of SIGTERM, SIGINT and SIGHUP. With ThroughEventLoop a QCoreApplication
// must exist; `quit` runs on its thread at the first signal, and graceSeconds is how long the
// process may take from there before it is ended outright.
void InstallTerminationHandlers(TTerminationStyle style, std::function<void(int signal)> quit = {}, int graceSeconds = 10);

// The signal that asked the process to end, 0 when none did.
int TerminationSignal();
