/*
 * Runs one libpq session and turns its results into owned objects and its failures into
 * EDatabaseError. Statements go through Run, bulk loading through BeginCopyIn, PutCopyData and
 * EndCopyIn in that order, and large reads through ForEachRow. They share one connection, so a
 * COPY or a row-by-row query has to be finished before another statement starts. Server failures
 * end in RaiseServerError, which also frees the failed result.
 */
#include "PgLink.h"

#include <libpq-fe.h>

#include <vector>

TPgResult::~TPgResult()
{
    if (FResult)
        PQclear(FResult);
}

TPgResult& TPgResult::operator=(TPgResult&& other) noexcept
{
    // Without this test a self-assignment would free the result and then keep a pointer to it.
    if (this != &other) {
        if (FResult)
            PQclear(FResult);
        FResult = other.FResult;
        other.FResult = nullptr;
    }
    return *this;
}

int TPgResult::Rows() const { return FResult ? PQntuples(FResult) : 0; }
int TPgResult::Columns() const { return FResult ? PQnfields(FResult) : 0; }
bool TPgResult::IsNull(int row, int column) const { return PQgetisnull(FResult, row, column) != 0; }

// The view points into the result's own memory, so it is valid only while this object holds that
// result. A null value reads as empty here; IsNull tells the two apart.
std::string_view TPgResult::Bytes(int row, int column) const
{
    return {PQgetvalue(FResult, row, column), size_t(PQgetlength(FResult, row, column))};
}

QString TPgResult::Text(int row, int column) const
{
    std::string_view bytes = Bytes(row, column);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Null or text that is no number gives 0.
qint64 TPgResult::Integer(int row, int column) const { return QByteArray(PQgetvalue(FResult, row, column)).toLongLong(); }

TPgLink::TPgLink(const QString& uri)
{
    const QByteArray text = uri.toUtf8();
    // The URI is checked first, so that a misspelt one is reported as such and not as a server
    // that does not answer.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.constData(), &parseError);
    if (!options) {
        QString reason = parseError ? QString::fromUtf8(parseError).trimmed() : QStringLiteral("out of memory");
        PQfreemem(parseError);
        throw EDatabaseError(QStringLiteral("\"%1\" is not a PostgreSQL connection URI: %2").arg(MaskedServerUri(uri), reason));
    }
    PQconninfoFree(options);
    FConn = PQconnectdb(text.constData());
    if (!FConn)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    if (PQstatus(FConn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        QString reason = QString::fromUtf8(PQerrorMessage(FConn)).trimmed();
        PQfinish(FConn);
        FConn = nullptr;
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: %2").arg(MaskedServerUri(uri), reason));
    }
    // Text passes through toUtf8 and fromUtf8 throughout, so the session has to speak UTF-8
    // whatever the database's encoding.
    PQsetClientEncoding(FConn, "UTF8");
    FDescription = QStringLiteral("database \"%1\" on %2:%3")
                       .arg(QString::fromUtf8(PQdb(FConn)), QString::fromUtf8(PQhost(FConn)), QString::fromUtf8(PQport(FConn)));
    Run(QStringLiteral("SET client_min_messages = warning"));
    // Dates then arrive as 2024-01-31 whatever the server's default style.
    Run(QStringLiteral("SET datestyle = 'ISO, YMD'"));
}

TPgLink::~TPgLink()
{
    if (FConn)
        PQfinish(FConn);
}

QString TPgLink::DatabaseName() const { return QString::fromUtf8(PQdb(FConn)); }

// The name a"b becomes "a""b".
QString TPgLink::QuoteName(const QString& name)
{
    QString inner = name;
    return u'"' + inner.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void TPgLink::RaiseServerError(const QString& context, pg_result* result) const
{
    // With no result, as when libpq could not send at all, the reason comes from the connection.
    // The text is copied before the result is cleared.
    QString reason = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(FConn)).trimmed();
    if (result)
        PQclear(result);
    throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(context, FDescription, reason));
}

TPgResult TPgLink::Run(const QString& sql, const QStringList& params)
{
    const QByteArray text = sql.toUtf8();
    // values owns the bytes that pointers refers to, so it must outlive the call. A null QString
    // is sent as empty text, not as SQL NULL.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& p : params)
        values.push_back(p.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    // Without params, sql may hold several statements separated by semicolons, and the last result
    // is returned; with params the server accepts just one.
    pg_result* result = params.isEmpty() ? PQexec(FConn, text.constData())
                                         : PQexecParams(FConn, text.constData(), int(pointers.size()), nullptr, pointers.data(),
                                                        nullptr, nullptr, 0);
    ExecStatusType status = PQresultStatus(result);
    // A COPY statement's status counts as a failure here, so it has to go through BeginCopyIn.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        RaiseServerError(sql.left(120), result);
    return TPgResult(result);
}

void TPgLink::BeginCopyIn(const QString& sql)
{
    pg_result* result = PQexec(FConn, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_COPY_IN)
        RaiseServerError(sql.left(120), result);
    PQclear(result);
}

void TPgLink::PutCopyData(const QByteArray& data)
{
    // Success means only that libpq took the data; a value the server refuses shows up in
    // EndCopyIn. Pieces may end in the middle of a row.
    if (PQputCopyData(FConn, data.constData(), int(data.size())) != 1)
        RaiseServerError(QStringLiteral("Sending rows"));
}

void TPgLink::EndCopyIn()
{
    if (PQputCopyEnd(FConn, nullptr) != 1)
        RaiseServerError(QStringLiteral("Ending the rows"));
    pg_result* failed = nullptr;
    // Results are read until null, since the connection takes no new statement before that. The
    // first failure is kept for the message and the others are freed.
    while (pg_result* result = PQgetResult(FConn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failed)
            failed = result;
        else
            PQclear(result);
    }
    if (failed)
        RaiseServerError(QStringLiteral("Storing the rows"), failed);
}

void TPgLink::ForEachRow(const QString& sql, const std::function<void(const TPgResult& row)>& onRow)
{
    if (!PQsendQuery(FConn, sql.toUtf8().constData()))
        RaiseServerError(sql.left(120));
    // This has to come directly after the send, before the first PQgetResult.
    PQsetSingleRowMode(FConn);
    pg_result* failed = nullptr;
    bool callbackFailed = false;
    std::exception_ptr callbackError;
    while (pg_result* result = PQgetResult(FConn)) {
        ExecStatusType status = PQresultStatus(result);
        // After a failure in the callback or on the server, later rows skip the callback and are
        // freed below.
        if (status == PGRES_SINGLE_TUPLE && !failed && !callbackFailed) {
            TPgResult row(result);
            try {
                onRow(row);
            } catch (...) {
                // The remaining rows are read and dropped so that the session stays usable.
                callbackFailed = true;
                callbackError = std::current_exception();
            }
        } else if (status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE && !failed) {
            // Kept uncleared until the loop has emptied the connection; RaiseServerError frees it.
            failed = result;
        } else {
            // Also takes the empty PGRES_TUPLES_OK result that ends the rows in single-row mode.
            PQclear(result);
        }
    }
    // When both failed, the server's error is raised and the callback's is dropped.
    if (failed)
        RaiseServerError(sql.left(120), failed);
    if (callbackError)
        std::rethrow_exception(callbackError);
}
