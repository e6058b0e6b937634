#pragma once
// TConnection: one open SQLite database named by a connection string
// "Provider=SQLite;Data Source=<path>", with transactions, command time-outs, the exclusive mode
// of the working copy and the lists of tables and columns. Data sets and commands bound to a
// connection are closed when it disconnects.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

struct sqlite3;

// Data sets and commands register here so that a disconnect can release their statements first.
class TConnectionClient {
public:
    virtual ~TConnectionClient() = default;
    virtual void ConnectionClosing() = 0;
    // The connection object goes away: forget it.
    virtual void ConnectionDestroyed() = 0;
};

enum class TConnectionKind {
    Embedded,  // a database file of this process (SQLite)
    Server,    // a database server; reserved for the statement paths that differ there
};

enum class TShareMode { Shared, Exclusive };

class TConnection {
public:
    TConnection();
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    void SetConnectionString(const QString& text);  // raises EDatabaseError when connected
    // Names the database file directly: the path is opened exactly as given, whatever it holds
    // (";", quotes, a leading "file:"), and never parsed back out of a connection string. The
    // connection string then reads "Provider=SQLite;Data Source=<path, quoted when needed>".
    void SetDatabaseFile(const QString& path);
    const QString& ConnectionString() const { return FConnectionString; }
    // Exclusive: the database file stays locked from Open to Close; a second connection fails.
    void SetShareMode(TShareMode mode) { FShareMode = mode; }
    TShareMode ShareMode() const { return FShareMode; }
    // Default time-out in seconds of the commands and data sets on this connection; 0: none.
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }
    int CommandTimeout() const { return FCommandTimeout; }

    void Open();
    void Close();
    bool Connected() const { return FDb != nullptr; }
    TConnectionKind Kind() const { return TConnectionKind::Embedded; }
    QString DatabasePath() const;

    // Nested transactions are an error, as is commit or rollback without a transaction.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // Runs statement text without parameters and rows; returns the rows changed by the last one.
    int Execute(const QString& sql, int timeoutSeconds = -1);

    // User tables (system tables left out) and the columns of one table, in their own spelling.
    QStringList TableNames();
    QStringList ColumnNames(const QString& table);

    // Rebuilds the indexes that use the NOCASE collation: a database written by another program
    // ordered them by that program's comparison, which differs from ours outside ASCII.
    void RebuildTextIndexes() { Execute(QStringLiteral("REINDEX NOCASE"), 0); }

    // Called after every disconnect, in the order added.
    void AddAfterDisconnect(std::function<void(TConnection&)> handler) { FAfterDisconnect.push_back(std::move(handler)); }

    sqlite3* Handle() const { return FDb; }
    sqlite3* CheckedHandle() const;  // raises EDatabaseError when not connected

    // Statement time-outs: while a guard lives, a statement running past the deadline is
    // interrupted and reports the time-out message.
    class TTimeoutGuard {
    public:
        TTimeoutGuard(TConnection& connection, int seconds);
        ~TTimeoutGuard();
    private:
        TConnection& FConnection;
        std::chrono::steady_clock::time_point FPrevious;
        bool FHadDeadline;
    };
    // Raises EDatabaseError for an SQLite result code other than OK/ROW/DONE, naming the time-out
    // when the deadline interrupted the statement.
    void Check(int resultCode, const QString& context = {}) const;
    [[noreturn]] void RaiseError(int resultCode, const QString& context = {}) const;

    void RegisterClient(TConnectionClient* client);
    void UnregisterClient(TConnectionClient* client);

private:
    static int ProgressHandler(void* self);

    QString FConnectionString;
    QString FDatabaseFile;  // set by SetDatabaseFile; opened without parsing
    QString FPath;
    TShareMode FShareMode = TShareMode::Shared;
    int FCommandTimeout = 30;
    sqlite3* FDb = nullptr;
    bool FHasDeadline = false;
    bool FTimedOut = false;
    std::chrono::steady_clock::time_point FDeadline;
    std::vector<std::function<void(TConnection&)>> FAfterDisconnect;
    std::vector<TConnectionClient*> FClients;
};
