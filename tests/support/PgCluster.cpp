/*
 * Carries a test cluster from an empty temporary folder to a running server and back. Shared()
 * first tries Attach() on the record file and falls back to Start(), which makes the folder, runs
 * initdb, appends the settings and runs pg_ctl, in that order, since each step needs the result of
 * the one before. Failures leave through Fail() as exceptions. FFolder is the shared state the
 * rest hangs on: the data, the log and the socket lie under it, Uri() builds addresses from it,
 * and Stop() empties it to mark the cluster as gone.
 */
#include "support/PgCluster.h"

#include <QByteArray>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {
// One account has to own the folder and run the programs: MakePrivateFolder() hands the folder to
// it and RunServerProgram() switches to it. Two different names would lock the server out of its
// own data.
const char* const kServerAccount = "postgres";

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(("PostgreSQL test cluster: " + message).toStdString());
}

bool RunningAsRoot() { return ::geteuid() == 0; }

// Runs one of the server programs, as the server account when this process is root (initdb and
// the server refuse to run as root). Returns the exit code; the output goes to *output.
int RunServerProgram(const QString& bin, const QString& program, const QStringList& args, const QString& workFolder,
                     QString* output)
{
    QProcess process;
    // initdb and pg_ctl report errors on stderr; merged with stdout, they end up in the text that
    // Start() puts into its exception.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server account may not enter the caller's folder; every program runs from the cluster's.
    process.setWorkingDirectory(workFolder);
    QString path = bin + '/' + program;
    if (RunningAsRoot()) {
        // The "--" ends runuser's own options, so that the -D or -w that follow reach the server
        // program and are not read by runuser.
        QStringList all{QStringLiteral("-u"), QString::fromLatin1(kServerAccount), QStringLiteral("--"), path};
        all += args;
        process.start(QStringLiteral("runuser"), all);
    } else {
        process.start(path, args);
    }
    // Covers a program that cannot be launched at all. As root the launched program is runuser, so
    // a missing server program shows up as runuser's non-zero exit code instead.
    if (!process.waitForStarted(30000)) {
        *output = process.errorString();
        return -1;
    }
    // pg_ctl -w waits for the server itself; this bound only catches a program that hangs.
    process.waitForFinished(180000);
    *output = QString::fromLocal8Bit(process.readAll());
    // A program ended by a signal has no meaningful exit code; -1 makes it a failure for callers,
    // which compare with 0.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Returns at most the last 2000 bytes of the server's log, where the reason for a failed start
// stands, or an empty string when there is no log yet. It has to be called before the cluster's
// folder is removed.
QString LogTail(const QString& folder)
{
    QFile log(folder + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = log.readAll();
    return QString::fromLocal8Bit(text.right(2000));
}

// A private folder for the cluster under the temporary folder. The socket's path must stay
// below the system's limit of 107 bytes, so a long TMPDIR gives way to /tmp.
QString MakePrivateFolder()
{
    QByteArray base = QDir::tempPath().toLocal8Bit();
    // The size is in bytes of the encoded path, as the system's limit is. A base of 60 bytes, 14
    // for "/gmd-pg-XXXXXX" and 14 for the socket's "/.s.PGSQL.5432" make 88, well below 107.
    if (base.size() > 60)
        base = "/tmp";
    QByteArray pattern = base + "/gmd-pg-XXXXXX";
    // mkdtemp creates the folder with mode 0700 and writes the chosen name over the X's in place,
    // so pattern holds the real path from here on.
    if (!::mkdtemp(pattern.data()))
        Fail(QStringLiteral("cannot create a folder under %1").arg(QString::fromLocal8Bit(base)));
    QString folder = QString::fromLocal8Bit(pattern);
    if (RunningAsRoot()) {
        // The folder stays private (0700) to the server account: the cluster trusts every local
        // connection, so only its owner and root may reach the socket.
        passwd* account = ::getpwnam(kServerAccount);
        if (!account) {
            // No TPgCluster knows this folder yet, so its destructor cannot clean up; the folder
            // must be removed here before Fail() throws.
            QDir(folder).removeRecursively();
            Fail(QStringLiteral("running as root needs the \"%1\" account that the postgresql package creates")
                     .arg(QString::fromLatin1(kServerAccount)));
        }
        if (::chown(pattern.constData(), account->pw_uid, account->pw_gid) != 0) {
            QDir(folder).removeRecursively();
            Fail(QStringLiteral("cannot hand %1 to the \"%2\" account").arg(folder, QString::fromLatin1(kServerAccount)));
        }
    }
    return folder;
}

// A connection that failed to open must be given to PQfinish as well; as a deleter this also
// happens when Fail() throws past the pointer.
struct TConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using TConnectionPtr = std::unique_ptr<PGconn, TConnectionCloser>;

TConnectionPtr ConnectTo(const QString& uri)
{
    // PQconnectdb returns an object even when the connection fails, and the error text is read
    // from it. It returns null only when memory runs out, which is why the message below checks
    // for both.
    TConnectionPtr connection(PQconnectdb(uri.toUtf8().constData()));
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK)
        Fail(QStringLiteral("cannot connect to %1: %2")
                 .arg(uri, connection ? QString::fromUtf8(PQerrorMessage(connection.get())).trimmed() : QString()));
    return connection;
}
}  // namespace

QString TPgCluster::ServerBinFolder()
{
    // A forced folder is returned as it is, without looking for the programs in it; a wrong one
    // shows up later, when initdb cannot be run.
    QByteArray forced = qgetenv("GMD_PG_BINDIR");
    if (!forced.isEmpty())
        return QString::fromLocal8Bit(forced);
    // Debian keeps one folder per major version; the newest installed one is used.
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Versions compare as numbers, newest first: plain text order would put "9.6" ahead of "16".
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& version : versions) {
        QString bin = root.filePath(version + QStringLiteral("/bin"));
        // Both programs are needed, initdb to create the cluster and pg_ctl to start and stop it,
        // so a version folder lacking either is passed over for the next older one.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

QString TPgCluster::DefaultRecordFile()
{
    QByteArray forced = qgetenv("GMD_PG_CLUSTER_FILE");
    if (!forced.isEmpty())
        return QString::fromLocal8Bit(forced);
#ifdef GMD_PG_CLUSTER_FILE
    return QStringLiteral(GMD_PG_CLUSTER_FILE);
#else
    // An empty name makes Attach() return nullptr, which sends Shared() on to Start().
    return {};
#endif
}

std::unique_ptr<TPgCluster> TPgCluster::Start()
{
    std::unique_ptr<TPgCluster> cluster(new TPgCluster);
    cluster->FBin = ServerBinFolder();
    if (cluster->FBin.isEmpty())
        Fail(QStringLiteral("no server programs in /usr/lib/postgresql/<version>/bin (install the postgresql package)"));
    // Once FFolder is set, the object owns the folder: if anything below throws, the destructor
    // calls Stop(), which removes what is left.
    cluster->FFolder = MakePrivateFolder();
    const QString data = cluster->FFolder + QStringLiteral("/data");
    QString output;
    // UTF-8 with the C.UTF-8 character classes, so that upper and lower case of every letter are
    // known; the C locale where that one is missing.
    QStringList initdb{QStringLiteral("-D"),           data,
                       QStringLiteral("-U"),           cluster->FUser,
                       QStringLiteral("--auth=trust"), QStringLiteral("-E"),
                       QStringLiteral("UTF8"),         QStringLiteral("--no-sync")};
    int code = RunServerProgram(cluster->FBin, QStringLiteral("initdb"), initdb + QStringList{QStringLiteral("--locale=C.UTF-8")},
                                cluster->FFolder, &output);
    if (code != 0) {
        // initdb refuses a data folder that has content, so the remains of the first try go before
        // the second. The second run also overwrites output, so the message below tells about the
        // last try.
        QDir(data).removeRecursively();
        code = RunServerProgram(cluster->FBin, QStringLiteral("initdb"), initdb + QStringList{QStringLiteral("--no-locale")},
                                cluster->FFolder, &output);
    }
    if (code != 0) {
        QDir(cluster->FFolder).removeRecursively();
        Fail(QStringLiteral("initdb failed:\n%1").arg(output));
    }
    // No TCP port at all: the socket in the private folder is the only way in. A throw-away
    // cluster needs no durability, so nothing waits for the disk.
    QFile config(data + QStringLiteral("/postgresql.conf"));
    // Appending is enough to override what initdb wrote, because PostgreSQL takes the last value
    // given for a setting. The port only names the socket file here, so clusters in different
    // folders can all use 5432.
    if (!config.open(QIODevice::Append | QIODevice::Text)) {
        QDir(cluster->FFolder).removeRecursively();
        Fail(QStringLiteral("cannot write %1").arg(config.fileName()));
    }
    config.write(QStringLiteral("\n# Throw-away test cluster\n"
                                "listen_addresses = ''\n"
                                "unix_socket_directories = '%1'\n"
                                "port = %2\n"
                                "max_connections = 300\n"
                                "fsync = off\n"
                                "synchronous_commit = off\n"
                                "full_page_writes = off\n")
                     .arg(cluster->FFolder)
                     .arg(cluster->FPort)
                     .toUtf8());
    // Closing flushes the buffered text; the server reads the file as soon as pg_ctl starts it.
    config.close();
    // With -w, pg_ctl returns once the server accepts connections or 120 seconds have passed,
    // inside the 180 seconds that RunServerProgram() allows. The server's own output goes to the
    // file that LogTail() reads.
    code = RunServerProgram(cluster->FBin, QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), data, QStringLiteral("-l"), cluster->FFolder + QStringLiteral("/server.log"),
                             QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("start")},
                            cluster->FFolder, &output);
    if (code != 0) {
        QString log = LogTail(cluster->FFolder);
        QDir(cluster->FFolder).removeRecursively();
        Fail(QStringLiteral("pg_ctl start failed:\n%1\n%2").arg(output, log));
    }
    cluster->FRunning = true;
    return cluster;
}

std::unique_ptr<TPgCluster> TPgCluster::Attach(const QString& recordFile)
{
    QFile file(recordFile);
    if (recordFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    std::unique_ptr<TPgCluster> cluster(new TPgCluster);
    // The destructor then leaves the server alone, as it belongs to whoever started it. An
    // explicit Stop() still works, since it does not look at FOwned.
    cluster->FOwned = false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        qsizetype eq = line.indexOf('=');
        // Skips lines without "=" or with nothing before it. The split is at the first "=", so a
        // value may hold further ones.
        if (eq <= 0)
            continue;
        QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("folder"))
            cluster->FFolder = value;
        else if (key == QLatin1String("port"))
            cluster->FPort = value.toInt();
        else if (key == QLatin1String("user"))
            cluster->FUser = value;
        else if (key == QLatin1String("bin"))
            cluster->FBin = value;
    }
    // A port that is not a number reads as 0 and is refused here. A missing bin is accepted,
    // because Stop() looks the programs up itself.
    if (cluster->FFolder.isEmpty() || cluster->FPort <= 0 || cluster->FUser.isEmpty())
        return nullptr;
    // A record can outlive its server, for example after an interrupted run; asking the server
    // tells a live cluster from a stale file.
    if (PQping(cluster->Uri(QStringLiteral("postgres")).toUtf8().constData()) != PQPING_OK)
        return nullptr;
    cluster->FRunning = true;
    return cluster;
}

TPgCluster& TPgCluster::Shared()
{
    // Initialised once, on first use, even with several threads. If Start() throws, the variable
    // stays uninitialised and the next call tries again. At program exit the destructor stops a
    // cluster started here but not an attached one.
    static std::unique_ptr<TPgCluster> shared = [] {
        std::unique_ptr<TPgCluster> cluster = Attach(DefaultRecordFile());
        return cluster ? std::move(cluster) : Start();
    }();
    return *shared;
}

TPgCluster::~TPgCluster()
{
    if (FOwned)
        Stop();
}

void TPgCluster::Record(const QString& recordFile) const
{
    QFile file(recordFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        Fail(QStringLiteral("cannot write %1").arg(recordFile));
    // The keys must match those Attach() looks for, one "key=value" to a line.
    file.write(QStringLiteral("folder=%1\nport=%2\nuser=%3\nbin=%4\n").arg(FFolder).arg(FPort).arg(FUser, FBin).toUtf8());
}

void TPgCluster::Stop()
{
    if (FFolder.isEmpty())
        return;
    // The pid file that a running server keeps in its data folder counts too, so a server is
    // stopped even when FRunning was not set.
    if (FRunning || QFile::exists(FFolder + QStringLiteral("/data/postmaster.pid"))) {
        QString output;
        if (FBin.isEmpty())
            FBin = ServerBinFolder();
        // Nothing in a throw-away cluster needs a clean shutdown.
        RunServerProgram(FBin, QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), FFolder + QStringLiteral("/data"), QStringLiteral("-m"),
                          QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                         FFolder, &output);
        FRunning = false;
    }
    QDir(FFolder).removeRecursively();
    // The empty folder name makes a second Stop(), or the destructor after an explicit one, return
    // at once.
    FFolder.clear();
}

// The three slashes leave the host part empty and the host parameter fills it; libpq takes a host
// that begins with "/" as a socket folder.
QString TPgCluster::Uri(const QString& database) const
{
    // Joined piece by piece: the encoded parts hold % signs that QString::arg would take for its own.
    return QStringLiteral("postgresql:///") + QString::fromLatin1(QUrl::toPercentEncoding(database)) + QStringLiteral("?host=")
           + QString::fromLatin1(QUrl::toPercentEncoding(FFolder)) + QStringLiteral("&port=") + QString::number(FPort)
           + QStringLiteral("&user=") + QString::fromLatin1(QUrl::toPercentEncoding(FUser));
}

QString TPgCluster::CreateDatabase(const QString& prefix)
{
    // The prefix goes unescaped into a quoted SQL name and through QString::arg, so quotes and %
    // signs must stay out. Letters beyond ASCII are refused too.
    for (QChar c : prefix) {
        if (!(c.isLetterOrNumber() || c == '_') || c.unicode() > 127)
            Fail(QStringLiteral("a database prefix of letters, digits and _ only: \"%1\"").arg(prefix));
    }
    // The process id separates test processes that share a cluster, the counter separates calls
    // within one. Prefix "T" in process 12 gives "t_12_1" on the first call.
    QString name = QStringLiteral("%1_%2_%3").arg(prefix.toLower()).arg(::getpid()).arg(++FDatabaseCounter);
    // template0 holds nothing a test did not create; nobody connects to it, so any number of
    // processes can copy it at once.
    Execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    return Uri(name);
}

void TPgCluster::Execute(const QString& database, const QString& sql) const
{
    TConnectionPtr connection = ConnectTo(database.startsWith(QLatin1String("postgresql://")) ? database : Uri(database));
    // libpq sends the whole text at once, and several statements in it run as one transaction
    // unless the text itself says otherwise. CREATE DATABASE cannot run inside a transaction, so
    // it has to be sent alone.
    PGresult* result = PQexec(connection.get(), sql.toUtf8().constData());
    ExecStatusType status = PQresultStatus(result);
    // The message belongs to the result and must be copied before PQclear frees it.
    QString error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail(QStringLiteral("%1: %2").arg(sql.left(200), error));
}

QStringList TPgCluster::QueryRows(const QString& uri, const QString& sql)
{
    TConnectionPtr connection = ConnectTo(uri);
    PGresult* result = PQexec(connection.get(), sql.toUtf8().constData());
    // A statement that returns no row set, such as an UPDATE without RETURNING, counts as a
    // failure here, unlike in Execute(). A query that finds no rows is fine and gives an empty
    // list.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        QString error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        Fail(QStringLiteral("%1: %2").arg(sql.left(200), error));
    }
    QStringList rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        // PQgetvalue returns an empty string for a null, so PQgetisnull has to be asked to tell
        // the two apart: the values 1, null and "" become "1|NULL|".
        QStringList values;
        for (int c = 0; c < PQnfields(result); ++c)
            values << (PQgetisnull(result, r, c) ? QStringLiteral("NULL") : QString::fromUtf8(PQgetvalue(result, r, c)));
        rows << values.join(u'|');
    }
    PQclear(result);
    return rows;
}
