#pragma once
// A small libpq session for the copy: statements, results, the COPY stream in, rows one at a
// time out. Every failure raises EDatabaseError with the server's message; messages name the
// database by its name, host and port, never by the URI (which may hold a password).

#include "db/Connection.h"
#include "util/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

struct pg_conn;
struct pg_result;

// The rows of one result; column values as text (libpq's text format), null apart.
class TPgResult {
public:
    explicit TPgResult(pg_result* result = nullptr) : FResult(result) {}
    ~TPgResult();
    TPgResult(TPgResult&& other) noexcept : FResult(other.FResult) { other.FResult = nullptr; }
    TPgResult& operator=(TPgResult&& other) noexcept;
    TPgResult(const TPgResult&) = delete;
    TPgResult& operator=(const TPgResult&) = delete;

    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    std::string_view Bytes(int row, int column) const;
    QString Text(int row, int column) const;
    qint64 Integer(int row, int column) const;

private:
    pg_result* FResult;
};

class TPgLink {
public:
    // Raises EDatabaseError when uri is no connection URI or the server does not answer.
    explicit TPgLink(const QString& uri);
    ~TPgLink();
    TPgLink(const TPgLink&) = delete;
    TPgLink& operator=(const TPgLink&) = delete;

    // "database \"shop\" on /tmp/x:5432": how messages name the database.
    const QString& Description() const { return FDescription; }
    QString DatabaseName() const;

    // Runs statement text; for a query returns its rows. params are passed as text, apart from
    // the statement, so no value is ever part of its text.
    TPgResult Run(const QString& sql, const QStringList& params = {});

    // COPY ... FROM STDIN: Begin, then Put the text-format rows in pieces, then End. End raises
    // the server's message (which names the table, line and column of a value it refuses).
    void BeginCopyIn(const QString& sql);
    void PutCopyData(const QByteArray& data);
    void EndCopyIn();

    // Runs a query and hands its rows one at a time (libpq's single-row mode), so that a large
    // table is never held whole. The callback receives a result of one row.
    void ForEachRow(const QString& sql, const std::function<void(const TPgResult& row)>& onRow);

    // Quotes a name for the server: in double quotes, quotes inside doubled.
    static QString QuoteName(const QString& name);

private:
    [[noreturn]] void RaiseServerError(const QString& context, pg_result* result = nullptr) const;

    pg_conn* FConn = nullptr;
    QString FDescription;
};

// IsServerUri and MaskedServerUri come from the data layer (db/Connection.h).
