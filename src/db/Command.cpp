#include "db/Command.h"
#include "db/DbMessages.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include <sqlite3.h>

TCommand::TCommand(TConnection* connection) { SetConnection(connection); }

TCommand::~TCommand()
{
    Unprepare();
    if (FConnection)
        FConnection->UnregisterClient(this);
}

void TCommand::SetConnection(TConnection* connection)
{
    if (connection == FConnection)
        return;
    Unprepare();
    if (FConnection)
        FConnection->UnregisterClient(this);
    FConnection = connection;
    if (FConnection)
        FConnection->RegisterClient(this);
}

void TCommand::SetCommandText(const QString& text)
{
    Unprepare();
    FCommandText = text;
    FParams.ParseSql(text);
}

void TCommand::Unprepare()
{
    for (sqlite3_stmt* s : FStatements)
        sqlite3_finalize(s);
    FStatements.clear();
    FMultiple = false;
}

// A single statement is kept prepared; text of several statements is prepared one statement at a
// time as it runs, since a later statement may depend on what an earlier one creates.
void TCommand::Prepare()
{
    if (Prepared() || FMultiple)
        return;
    if (!FConnection)
        throw EDatabaseError(DbMessages::NoConnection());
    sqlite3* db = FConnection->CheckedHandle();
    if (FCommandText.trimmed().isEmpty())
        throw EDatabaseError(DbMessages::NoCommandText());
    FText = SqlText::RewriteJetDialect(FCommandText).toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db, FText.constData(), int(FText.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        FConnection->RaiseError(rc);
    if (!QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        FMultiple = true;
        return;
    }
    if (stmt)
        FStatements.push_back(stmt);
}

namespace {
int RunStatement(TConnection& connection, sqlite3_stmt* stmt, const TParams& params)
{
    sqlite3_reset(stmt);
    params.Bind(stmt);
    sqlite3* db = connection.Handle();
    const qint64 before = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        connection.RaiseError(rc);
    // A statement that changed no rows (DDL among them) counts 0, not the previous statement's rows.
    return sqlite3_total_changes64(db) == before ? 0 : sqlite3_changes(db);
}
}  // namespace

int TCommand::Execute()
{
    Prepare();
    TConnection::TTimeoutGuard guard(*FConnection, FTimeout < 0 ? FConnection->CommandTimeout() : FTimeout);
    if (!FMultiple)
        return FStatements.empty() ? 0 : RunStatement(*FConnection, FStatements.front(), FParams);
    sqlite3* db = FConnection->CheckedHandle();
    const char* tail = FText.constData();
    const char* end = tail + FText.size();
    int changes = 0;
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &stmt, &tail);
        if (rc != SQLITE_OK)
            FConnection->RaiseError(rc);
        if (!stmt)
            break;
        try {
            changes = RunStatement(*FConnection, stmt, FParams);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        sqlite3_finalize(stmt);
    }
    return changes;
}

TVariant TCommand::ExecuteScalar()
{
    Prepare();
    if (FMultiple || FStatements.empty()) {
        Execute();
        return TVariant::Null();
    }
    TConnection::TTimeoutGuard guard(*FConnection, FTimeout < 0 ? FConnection->CommandTimeout() : FTimeout);
    sqlite3_stmt* stmt = FStatements.front();
    sqlite3_reset(stmt);
    FParams.Bind(stmt);
    int rc = sqlite3_step(stmt);
    TVariant result = TVariant::Null();
    if (rc == SQLITE_ROW && sqlite3_column_count(stmt) > 0) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER: result = TVariant(qint64(sqlite3_column_int64(stmt, 0))); break;
        case SQLITE_FLOAT: result = TVariant(sqlite3_column_double(stmt, 0)); break;
        case SQLITE_TEXT:
            result = TVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0)));
            break;
        case SQLITE_BLOB:
            result = TVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0)));
            break;
        default: break;
        }
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        FConnection->RaiseError(rc);
    return result;
}
