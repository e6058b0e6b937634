#include "db/Connection.h"
#include "db/DbDriver.h"
#include "db/DbMessages.h"
#include "db/SqlDialect.h"
#include "util/Exceptions.h"

#include <QRegularExpression>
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

bool IsServerUri(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString MaskedServerUri(const QString& uri)
{
    QString masked = uri;
    // "scheme://user:password@host": the part between the first ":" after the scheme and the
    // last "@" before the path.
    const qsizetype scheme = masked.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype authorityStart = scheme + 3;
        qsizetype authorityEnd = masked.indexOf(u'/', authorityStart);
        const qsizetype query = masked.indexOf(u'?', authorityStart);
        if (authorityEnd < 0 || (query >= 0 && query < authorityEnd))
            authorityEnd = query;
        if (authorityEnd < 0)
            authorityEnd = masked.size();
        const qsizetype at = masked.lastIndexOf(u'@', authorityEnd - 1);
        if (at >= authorityStart) {
            const qsizetype colon = masked.indexOf(u':', authorityStart);
            if (colon >= 0 && colon < at)
                masked.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
        }
    }
    static const QRegularExpression option(QStringLiteral("([?&]password=)[^&]*"), QRegularExpression::CaseInsensitiveOption);
    masked.replace(option, QStringLiteral("\\1***"));
    return masked;
}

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
    FDatabaseFile.clear();
    FServerUri.clear();
    if (IsServerUri(text)) {
        SetDatabaseServer(text.trimmed());
        return;
    }
    FConnectionString = text;
    QString provider, path;
    ParseConnectionString(text, provider, path);
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 && IsServerUri(path)) {
        FServerUri = path;
        FConnectionString = QStringLiteral("Provider=PostgreSQL;Data Source=") + ConnectionStringValue(MaskedServerUri(path));
    }
}

void TConnection::SetDatabaseFile(const QString& path)
{
    if (Connected())
        throw EDatabaseError(DbMessages::DataSetOpen());
    FConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + ConnectionStringValue(path);
    FDatabaseFile = path;
    FServerUri.clear();
}

void TConnection::SetDatabaseServer(const QString& uri)
{
    if (Connected())
        throw EDatabaseError(DbMessages::DataSetOpen());
    FServerUri = uri;
    FDatabaseFile.clear();
    FConnectionString = QStringLiteral("Provider=PostgreSQL;Data Source=") + ConnectionStringValue(MaskedServerUri(uri));
}

QString TConnection::DatabasePath() const { return FPath; }

TConnectionKind TConnection::Kind() const
{
    if (FDriver)
        return FDriver->Kind();
    return FServerUri.isEmpty() ? TConnectionKind::Embedded : TConnectionKind::Server;
}

const TSqlDialect& TConnection::Dialect() const
{
    if (FDriver)
        return FDriver->Dialect();
    return FServerUri.isEmpty() ? TSqlDialect::Sqlite() : TSqlDialect::PostgreSql();
}

sqlite3* TConnection::CheckedHandle() const
{
    if (!FDb)
        throw EDatabaseError(DbMessages::NoConnection());
    return FDb;
}

TDbDriver& TConnection::Driver() const
{
    if (!FDriver)
        throw EDatabaseError(DbMessages::NoConnection());
    return *FDriver;
}

std::unique_ptr<TDbStatement> TConnection::Prepare(const QString& sql, TPrepareUse use, QString* rest)
{
    return Driver().Prepare(sql, use, rest);
}

void TConnection::Open()
{
    if (FDriver)
        return;
    if (!FServerUri.isEmpty()) {
        FDriver = OpenPgDriver(*this, FServerUri);
        FPath = MaskedServerUri(FServerUri);
        FDb = nullptr;
        return;
    }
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
    FPath = path;
    FDriver = OpenSqliteDriver(*this, path, FShareMode);
    FDb = SqliteHandleOf(*FDriver);
}

void TConnection::Close()
{
    if (!FDriver)
        return;
    std::vector<TConnectionClient*> clients = FClients;
    for (TConnectionClient* client : clients)
        client->ConnectionClosing();
    FDriver.reset();  // an open transaction is rolled back
    FDb = nullptr;
    for (auto& handler : FAfterDisconnect)
        handler(*this);
}

bool TConnection::InTransaction() const { return FDriver && FDriver->InTransaction(); }

void TConnection::BeginTrans()
{
    Driver();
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
    TDbDriver& driver = Driver();
    TTimeoutGuard guard(*this, timeoutSeconds < 0 ? FCommandTimeout : timeoutSeconds);
    QString text = sql;
    int changes = 0;
    while (!text.trimmed().isEmpty()) {
        QString rest;
        std::unique_ptr<TDbStatement> statement = driver.Prepare(text, TPrepareUse::Once, &rest);
        if (!statement)
            break;  // only blanks or comments were left
        while (statement->Step()) {
        }
        changes = statement->Changes();
        text = rest;
    }
    return changes;
}

void TConnection::RebuildTextIndexes()
{
    if (Kind() == TConnectionKind::Embedded)
        Execute(QStringLiteral("REINDEX NOCASE"), 0);
}

QStringList TConnection::TableNames() { return Driver().TableNames(); }

QStringList TConnection::ColumnNames(const QString& table)
{
    QStringList names;
    for (const TTableColumn& column : Driver().TableColumns(table))
        names << column.Name;
    return names;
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
    RaiseSqliteError(FDb, resultCode, FPath, FTimedOut);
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
