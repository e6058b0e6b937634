#pragma once
// TConnection: one open database, an SQLite file named by a connection string
// "Provider=SQLite;Data Source=<path>" or a PostgreSQL server named by a "postgresql://" URI,
// with transactions, command time-outs, the exclusive mode of the working copy and the lists of
// tables and columns. Data sets and commands bound to a connection are closed when it disconnects.
// What differs between the engines stays inside the data layer: its drivers and its dialect.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class TDbDriver;
class TDbStatement;
class TSqlDialect;
enum class TPrepareUse;

// The URI with the password of its user part and of a "password=" option replaced by "***":
// what messages and the connection string show of a server URI.
QString MaskedServerUri(const QString& uri);
// True for a "postgresql://" or "postgres://" URI.
bool IsServerUri(const QString& text);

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
    Server,    // a database server shared by several sessions (PostgreSQL)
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
    // Names a PostgreSQL database by its connection URI ("postgresql://host/db?..."). User and
    // password come from the URI, the PG* variables or ~/.pgpass; the connection string and every
    // message show the URI with its password masked.
    void SetDatabaseServer(const QString& uri);
    const QString& ConnectionString() const { return FConnectionString; }
    // Exclusive: the database file stays locked from Open to Close; a second connection fails.
    void SetShareMode(TShareMode mode) { FShareMode = mode; }
    TShareMode ShareMode() const { return FShareMode; }
    // Default time-out in seconds of the commands and data sets on this connection; 0: none.
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }
    int CommandTimeout() const { return FCommandTimeout; }

    void Open();
    void Close();
    bool Connected() const { return FDriver != nullptr; }
    // The engine of the database named (also before Open).
    TConnectionKind Kind() const;
    // The file path, or the server URI with its password masked.
    QString DatabasePath() const;
    // The statement dialect of the engine named (also before Open).
    const TSqlDialect& Dialect() const;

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
    // A server orders text by its own rules: nothing to rebuild there.
    void RebuildTextIndexes();

    // Called after every disconnect, in the order added.
    void AddAfterDisconnect(std::function<void(TConnection&)> handler) { FAfterDisconnect.push_back(std::move(handler)); }

    // The SQLite handle of an embedded database; null for a server or when not connected.
    sqlite3* Handle() const { return FDb; }
    sqlite3* CheckedHandle() const;  // raises EDatabaseError when not connected or not SQLite

    // Prepares the first statement of sql for this engine (see TDbDriver::Prepare); raises
    // EDatabaseError when not connected or when the text does not compile.
    std::unique_ptr<TDbStatement> Prepare(const QString& sql, TPrepareUse use, QString* rest = nullptr);
    TDbDriver& Driver() const;  // raises EDatabaseError when not connected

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
    // The drivers' side of the time-outs: whether the deadline of the running guard has passed,
    // and the note that it stopped a statement (which then reports the time-out message).
    bool DeadlinePassed() const { return FHasDeadline && std::chrono::steady_clock::now() >= FDeadline; }
    bool HasDeadline() const { return FHasDeadline; }
    std::chrono::steady_clock::time_point Deadline() const { return FDeadline; }
    void NoteTimedOut() { FTimedOut = true; }
    bool TimedOut() const { return FTimedOut; }
    // Raises EDatabaseError for an SQLite result code other than OK/ROW/DONE, naming the time-out
    // when the deadline interrupted the statement.
    void Check(int resultCode, const QString& context = {}) const;
    [[noreturn]] void RaiseError(int resultCode, const QString& context = {}) const;

    void RegisterClient(TConnectionClient* client);
    void UnregisterClient(TConnectionClient* client);

private:
    QString FConnectionString;
    QString FDatabaseFile;  // set by SetDatabaseFile; opened without parsing
    QString FServerUri;     // set by SetDatabaseServer; never shown, it may hold the password
    QString FPath;
    std::unique_ptr<TDbDriver> FDriver;
    TShareMode FShareMode = TShareMode::Shared;
    int FCommandTimeout = 30;
    sqlite3* FDb = nullptr;
    bool FHasDeadline = false;
    bool FTimedOut = false;
    std::chrono::steady_clock::time_point FDeadline;
    std::vector<std::function<void(TConnection&)>> FAfterDisconnect;
    std::vector<TConnectionClient*> FClients;
};
