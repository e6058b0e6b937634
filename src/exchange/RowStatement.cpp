#include "exchange/RowStatement.h"

#include "db/Connection.h"
#include "db/Params.h"
#include "util/Exceptions.h"

#include <sqlite3.h>

TRowStatement::TRowStatement(TConnection& connection, const QString& sql) : FConnection(connection)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection.CheckedHandle(), text.constData(), int(text.size()), &FStatement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(FStatement);
        FStatement = nullptr;
        connection.RaiseError(rc);
    }
    if (FStatement == nullptr)
        throw EDatabaseError(QStringLiteral("The statement is empty: %1").arg(sql));
}

TRowStatement::~TRowStatement()
{
    sqlite3_finalize(FStatement);
}

int TRowStatement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(FStatement);
}

void TRowStatement::Bind(int position, const TVariant& value)
{
    BindValue(FStatement, position + 1, value);
}

int TRowStatement::Execute()
{
    TConnection::TTimeoutGuard guard(FConnection, FConnection.CommandTimeout());
    int rc;
    while ((rc = sqlite3_step(FStatement)) == SQLITE_ROW) {
    }
    sqlite3_reset(FStatement);
    if (rc != SQLITE_DONE)
        FConnection.RaiseError(rc);
    return sqlite3_changes(FConnection.Handle());
}

bool TRowStatement::Next()
{
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(FStatement);
    if (rc != SQLITE_DONE)
        FConnection.RaiseError(rc);
    return false;
}

std::optional<qint64> TRowStatement::ColumnInteger(int column) const
{
    if (sqlite3_column_type(FStatement, column) != SQLITE_INTEGER)
        return std::nullopt;
    return qint64(sqlite3_column_int64(FStatement, column));
}
