#pragma once
// A throw-away PostgreSQL cluster for tests and benchmarks: initdb and pg_ctl from the installed
// server package, its data and its socket in a private temporary folder, no network port, fsync
// off. When the caller is root the server runs as the unprivileged "postgres" account.
//
// A test run starts one cluster in its set-up step (the tool gmd-test-pgcluster, a CTest fixture)
// and records where it lives in a small file; every test process reads that file and creates
// databases of its own in it. A process started outside such a run (a test binary run by hand, a
// benchmark) starts a cluster of its own on first use and removes it when it ends.

#include <QString>
#include <QStringList>

#include <memory>

class TPgCluster {
public:
    // The cluster this process uses: the run's, when the run recorded one that answers, else one
    // started for this process. Throws std::runtime_error when no cluster can be had, with what
    // went wrong (no server package, initdb or pg_ctl failing, and their output).
    static TPgCluster& Shared();

    // Starts a new cluster in a fresh temporary folder. The cluster is stopped and its folder
    // removed when the object is destroyed, unless Detach() was called.
    static std::unique_ptr<TPgCluster> Start();
    // The cluster recorded in a file by Record(), or nullptr when the file is missing or names a
    // cluster that does not answer.
    static std::unique_ptr<TPgCluster> Attach(const QString& recordFile);

    ~TPgCluster();
    TPgCluster(const TPgCluster&) = delete;
    TPgCluster& operator=(const TPgCluster&) = delete;

    // Writes where the cluster lives to recordFile, for Attach() in other processes.
    void Record(const QString& recordFile) const;
    // Leaves the cluster running when this object goes (it was recorded for others to stop).
    void Detach() { FOwned = false; }
    // Stops the server and removes its folder. Safe to call twice.
    void Stop();

    // The folder holding the data directory and the socket.
    const QString& Folder() const { return FFolder; }
    const QString& SocketFolder() const { return FFolder; }
    int Port() const { return FPort; }
    const QString& User() const { return FUser; }

    // A connection URI for a database of the cluster: the socket folder as host, the port and the
    // cluster's superuser, e.g. "postgresql:///t_12_1?host=%2Ftmp%2Fgmd-pg-x&port=5432&user=gmd".
    QString Uri(const QString& database) const;
    // Creates a fresh, empty database with a name of its own (the prefix, the process id and a
    // running number) and returns its URI. Throws std::runtime_error with the server's message.
    QString CreateDatabase(const QString& prefix = QStringLiteral("t"));
    // Runs one statement (or several separated by semicolons) on a database of the cluster,
    // named by its name or its URI, through libpq; throws std::runtime_error with the server's
    // message.
    void Execute(const QString& database, const QString& sql) const;

    // The rows of a query on a database given by its URI, each as its values joined by "|" (a
    // null as "NULL"); throws std::runtime_error with the server's message.
    static QStringList QueryRows(const QString& uri, const QString& sql);

    // The folder of the server programs: GMD_PG_BINDIR when set, else the newest
    // /usr/lib/postgresql/<version>/bin holding initdb. Empty when none is installed.
    static QString ServerBinFolder();
    // The run's record file: GMD_PG_CLUSTER_FILE when set, else the one the build compiled in.
    static QString DefaultRecordFile();

private:
    TPgCluster() = default;

    QString FFolder;
    QString FBin;
    QString FUser = QStringLiteral("gmd");
    int FPort = 5432;
    bool FOwned = true;
    bool FRunning = false;
    int FDatabaseCounter = 0;
};
