#pragma once
// TCommand: statement text that returns no rows (DDL, updates), with named parameters; prepared
// once and executed as often as needed. Text of several statements runs them in order.

#include "db/Connection.h"
#include "db/Params.h"

#include <memory>

class TDbStatement;

class TCommand : public TConnectionClient {
public:
    explicit TCommand(TConnection* connection = nullptr);
    ~TCommand() override;
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    void SetConnection(TConnection* connection);
    TConnection* Connection() const { return FConnection; }
    void SetCommandText(const QString& text);  // parses the parameters, drops the prepared form
    const QString& CommandText() const { return FCommandText; }
    TParams& Parameters() { return FParams; }
    // Seconds; -1 (the default) takes the connection's time-out, 0 means none.
    void SetCommandTimeout(int seconds) { FTimeout = seconds; }
    int CommandTimeout() const { return FTimeout; }

    void Prepare();
    bool Prepared() const { return FStatement != nullptr; }
    // Runs the text with the current parameter values; returns the rows changed by the last statement.
    int Execute();
    // Runs the text and returns the first column of its first row; Null when there is no row.
    TVariant ExecuteScalar();

    void ConnectionClosing() override { Unprepare(); }
    void ConnectionDestroyed() override
    {
        Unprepare();
        FConnection = nullptr;
    }

private:
    void Unprepare();

    TConnection* FConnection = nullptr;
    QString FCommandText;
    TParams FParams;
    int FTimeout = -1;
    std::unique_ptr<TDbStatement> FStatement;
    QString FText;  // rewritten into the system's form ("top N" as "limit N")
    bool FMultiple = false;
};
