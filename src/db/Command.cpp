#include "db/Command.h"
#include "db/DbMessages.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include "db/DbDriver.h"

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
    FStatement.reset();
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
    FConnection->Driver();
    if (FCommandText.trimmed().isEmpty())
        throw EDatabaseError(DbMessages::NoCommandText());
    FText = SqlText::RewriteJetDialect(FCommandText);
    QString rest;
    std::unique_ptr<TDbStatement> statement = FConnection->Prepare(FText, TPrepareUse::Kept, &rest);
    if (!SqlText::IsBlank(rest)) {
        FMultiple = true;
        return;
    }
    FStatement = std::move(statement);
}

namespace {
int RunStatement(TDbStatement& statement, const TParams& params)
{
    statement.Reset();
    params.Bind(statement);
    while (statement.Step()) {
    }
    return statement.Changes();
}
}  // namespace

int TCommand::Execute()
{
    Prepare();
    TConnection::TTimeoutGuard guard(*FConnection, FTimeout < 0 ? FConnection->CommandTimeout() : FTimeout);
    if (!FMultiple)
        return FStatement ? RunStatement(*FStatement, FParams) : 0;
    QString text = FText;
    int changes = 0;
    while (!SqlText::IsBlank(text)) {
        QString rest;
        std::unique_ptr<TDbStatement> statement = FConnection->Prepare(text, TPrepareUse::Once, &rest);
        if (!statement)
            break;
        changes = RunStatement(*statement, FParams);
        text = rest;
    }
    return changes;
}

TVariant TCommand::ExecuteScalar()
{
    Prepare();
    if (FMultiple || !FStatement) {
        Execute();
        return TVariant::Null();
    }
    TConnection::TTimeoutGuard guard(*FConnection, FTimeout < 0 ? FConnection->CommandTimeout() : FTimeout);
    TDbStatement& statement = *FStatement;
    statement.Reset();
    FParams.Bind(statement);
    TVariant result = TVariant::Null();
    if (statement.Step() && statement.ColumnCount() > 0) {
        switch (statement.ColumnStorage(0)) {
        case TStorage::Integer: result = TVariant(statement.ColumnInteger(0)); break;
        case TStorage::Float: result = TVariant(statement.ColumnFloat(0)); break;
        case TStorage::Text: result = TVariant(QString::fromUtf8(statement.ColumnBytes(0))); break;
        case TStorage::Blob: {
            const std::string_view bytes = statement.ColumnBytes(0);
            result = TVariant(QByteArray(bytes.data(), qsizetype(bytes.size())));
            break;
        }
        case TStorage::Null: break;
        }
    }
    statement.Reset();
    return result;
}
