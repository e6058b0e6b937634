#include "db/Connection.h"
#include "db/DbMessages.h"
#include "db/JetCompatibility.h"
#include "util/Exceptions.h"
#include "util/FileErrors.h"

#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

namespace {

// "Provider=SQLite;Data Source=/path": names compared ignoring case. A value in double quotes
// may hold ";" and doubles a quote inside it; an unquoted value ends at the next ";".
void ParseConnectionString(const QString& text, QString& provider, QString& path)
{
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype eq = text.indexOf(u'=', at);
        const qsizetype semicolon = text.indexOf(u';', at);
        if (eq < 0)
            break;
        if (semicolon >= 0 && semicolon < eq) {  // a part without "=" is skipped
            at = semicolon + 1;
            continue;
        }
        const QString name = text.mid(at, eq - at).trimmed().toLower();
        qsizetype position = eq + 1;
        while (position < text.size() && text.at(position).isSpace())
            ++position;
        QString value;
        const QChar quote = position < text.size() ? text.at(position) : QChar();
        if (quote == u'"' || quote == u'\'') {
            for (++position; position < text.size(); ++position) {
                if (text.at(position) != quote) {
                    value += text.at(position);
                } else if (position + 1 < text.size() && text.at(position + 1) == quote) {
                    value += quote;
                    ++position;
                } else {
                    ++position;
                    break;
                }
            }
        }
        const qsizetype end = text.indexOf(u';', position);
        if (quote != u'"' && quote != u'\'')
            value = text.mid(position, (end < 0 ? text.size() : end) - position).trimmed();
        at = end < 0 ? text.size() : end + 1;
        if (name == QLatin1String("provider"))
            provider = value;
        else if (name == QLatin1String("data source"))
            path = value;
    }
}

// A value as the connection string writes it: in double quotes when it needs them.
QString ConnectionStringValue(const QString& value)
{
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'') && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

TConnection::TConnection() = default;

TConnection::~TConnection()
{
    try {
        Close();
    } catch (...) {
    }
    std::vector<TConnectionClient*> clients = FClients;
    FClients.clear();
    for (TConnectionClient* client : clients)
        client->ConnectionDestroyed();
}

void TConnection::SetConnectionString(const QString& text)
{
    if (Connected())
        throw EDatabaseError(DbMessages::DataSetOpen());
    FConnectionString = text;
    FDatabaseFile.clear();
}

void TConnection::SetDatabaseFile(const QString& path)
{
    if (Connected())
        throw EDatabaseError(DbMessages::DataSetOpen());
    FConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + ConnectionStringValue(path);
    FDatabaseFile = path;
}

QString TConnection::DatabasePath() const { return FPath; }

sqlite3* TConnection::CheckedHandle() const
{
    if (!FDb)
        throw EDatabaseError(DbMessages::NoConnection());
    return FDb;
}

void TConnection::Open()
{
    if (FDb)
        return;
    QString provider, path = FDatabaseFile;
    if (path.isEmpty())
        ParseConnectionString(FConnectionString, provider, path);
    else
        provider = QStringLiteral("SQLite");
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(provider.isEmpty() ? DbMessages::BadConnectionString().arg(FConnectionString)
                                                : DbMessages::UnknownProvider().arg(provider));
    if (path.isEmpty())
        throw EDatabaseError(DbMessages::BadConnectionString().arg(FConnectionString));
    // SQLite reads a name beginning with "file:" as a URI with options; a file of that name is
    // opened as the file it is.
    QByteArray native = QFile::encodeName(path);
    if (native.toLower().startsWith("file:"))
        native.prepend("./");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw EDatabaseError(QStringLiteral("%1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 0);
    InstallJetCompatibility(db);
    sqlite3_progress_handler(db, 1000, &TConnection::ProgressHandler, this);
    FDb = db;
    FPath = path;
    try {
        Execute(QStringLiteral("PRAGMA foreign_keys=OFF"), 0);
        if (FShareMode == TShareMode::Exclusive) {
            // The lock is taken by the first write and then kept until the connection closes.
            Execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"), 0);
        }
    } catch (...) {
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw;
    }
}

void TConnection::Close()
{
    if (!FDb)
        return;
    std::vector<TConnectionClient*> clients = FClients;
    for (TConnectionClient* client : clients)
        client->ConnectionClosing();
    if (!sqlite3_get_autocommit(FDb))
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    for (auto& handler : FAfterDisconnect)
        handler(*this);
}

bool TConnection::InTransaction() const { return FDb && !sqlite3_get_autocommit(FDb); }

void TConnection::BeginTrans()
{
    CheckedHandle();
    if (InTransaction())
        throw EDatabaseError(DbMessages::TransactionActive());
    Execute(QStringLiteral("BEGIN"), 0);
}

void TConnection::CommitTrans()
{
    if (!InTransaction())
        throw EDatabaseError(DbMessages::NoTransaction());
    Execute(QStringLiteral("COMMIT"), 0);
}

void TConnection::RollbackTrans()
{
    if (!InTransaction())
        throw EDatabaseError(DbMessages::NoTransaction());
    Execute(QStringLiteral("ROLLBACK"), 0);
}

int TConnection::Execute(const QString& sql, int timeoutSeconds)
{
    sqlite3* db = CheckedHandle();
    TTimeoutGuard guard(*this, timeoutSeconds < 0 ? FCommandTimeout : timeoutSeconds);
    QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    int changes = 0;
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &stmt, &tail);
        Check(rc, sql);
        if (!stmt)
            break;  // only blanks or comments were left
        const qint64 before = sqlite3_total_changes64(db);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        Check(rc, sql);
        // A statement that changed no rows (DDL among them) counts 0, not the previous statement's rows.
        changes = sqlite3_total_changes64(db) == before ? 0 : sqlite3_changes(db);
    }
    return changes;
}

QStringList TConnection::TableNames()
{
    sqlite3* db = CheckedHandle();
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' and substr(name,1,7)<>'sqlite_' order by name",
                             -1, &stmt, nullptr));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    Check(rc);
    return names;
}

QStringList TConnection::ColumnNames(const QString& table)
{
    sqlite3* db = CheckedHandle();
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, "select name from pragma_table_info(?1)", -1, &stmt, nullptr));
    QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    Check(rc);
    return names;
}

int TConnection::ProgressHandler(void* self)
{
    auto* connection = static_cast<TConnection*>(self);
    if (!connection->FHasDeadline)
        return 0;
    if (std::chrono::steady_clock::now() < connection->FDeadline)
        return 0;
    connection->FTimedOut = true;
    return 1;
}

TConnection::TTimeoutGuard::TTimeoutGuard(TConnection& connection, int seconds)
    : FConnection(connection), FPrevious(connection.FDeadline), FHadDeadline(connection.FHasDeadline)
{
    connection.FTimedOut = false;
    if (seconds > 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        if (!FHadDeadline || deadline < FPrevious) {
            connection.FDeadline = deadline;
            connection.FHasDeadline = true;
        }
    }
}

TConnection::TTimeoutGuard::~TTimeoutGuard()
{
    FConnection.FDeadline = FPrevious;
    FConnection.FHasDeadline = FHadDeadline;
}

void TConnection::Check(int resultCode, const QString& context) const
{
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE)
        return;
    RaiseError(resultCode, context);
}

void TConnection::RaiseError(int resultCode, const QString& context) const
{
    if ((resultCode & 0xff) == SQLITE_INTERRUPT && FTimedOut)
        throw EDatabaseError(DbMessages::Timeout());
    QString message = FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    Q_UNUSED(context);
    // A full disk or a failing file names the database file and the system's reason, as every
    // other file error does, rather than SQLite's "database or disk is full".
    const int primary = resultCode & 0xff;
    const int systemError = FDb ? sqlite3_system_errno(FDb) : 0;
    if (primary == SQLITE_FULL)
        throw EDatabaseError(QStringLiteral("Cannot write to \"%1\". %2").arg(FPath, systemError ? SystemReason(systemError) : message));
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
        message = systemError ? QStringLiteral("%1: \"%2\". %3").arg(message, FPath, SystemReason(systemError))
                              : QStringLiteral("%1: \"%2\"").arg(message, FPath);
    throw EDatabaseError(message);
}

void TConnection::RegisterClient(TConnectionClient* client)
{
    if (std::find(FClients.begin(), FClients.end(), client) == FClients.end())
        FClients.push_back(client);
}

void TConnection::UnregisterClient(TConnectionClient* client)
{
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}
