#pragma once
// Inside the data access layer: what a database engine gives the connection, the data sets and
// the commands. One driver per engine (SQLite in this process, PostgreSQL through libpq); the
// layer above speaks only to these two classes and to the dialect, never to an engine's own API.
//
// Parameters count from 1 and columns from 0. Every failing call raises EDatabaseError with the
// engine's message (the time-out message when the connection's deadline stopped the statement);
// the statement is then reset and may run again.

#include "db/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <string_view>

class TSqlDialect;

// How a value came out of the engine.
enum class TStorage { Null, Integer, Float, Text, Blob };

// What a statement is prepared for: run once, kept and run many times, or read on demand
// (a server cursor, which must not hold up the other statements of the connection).
enum class TPrepareUse { Once, Kept, Cursor };

// Bytes bound from the caller's memory: copied, or read in place until the slot is bound again
// or the statement goes.
enum class TBoundBytes { Copied, Kept };

class TDbStatement {
public:
    virtual ~TDbStatement() = default;

    virtual int ParameterCount() const = 0;
    // The name of a ":name" slot without the colon; empty for a slot without a name.
    virtual QString ParameterName(int index) const = 0;
    virtual void BindNull(int index) = 0;
    virtual void BindInteger(int index, qint64 value) = 0;
    virtual void BindFloat(int index, double value) = 0;
    virtual void BindString(int index, const QString& text) = 0;
    virtual void BindText(int index, const char* utf8, qsizetype size, TBoundBytes bytes) = 0;
    virtual void BindBlob(int index, const char* data, qsizetype size, TBoundBytes bytes) = 0;
    virtual void ClearBindings() = 0;

    // Runs the statement the first time, then moves to its next row: true while there is a row.
    // After the last row the statement is finished until Reset.
    virtual bool Step() = 0;
    virtual void Reset() = 0;
    // Rows changed by the last run (0 for statements that change none, DDL among them).
    virtual int Changes() const = 0;

    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int column) const = 0;
    // The declared type in the names table definitions use here ("text(50)", "bit", "datetime"),
    // whatever the engine calls it; empty for a computed column.
    virtual QString ColumnDeclaredType(int column) const = 0;
    // The table and column the value comes from; empty for a computed column.
    virtual QString ColumnTable(int column) const = 0;
    virtual QString ColumnOrigin(int column) const = 0;

    virtual TStorage ColumnStorage(int column) const = 0;
    virtual qint64 ColumnInteger(int column) const = 0;
    virtual double ColumnFloat(int column) const = 0;
    // Text as UTF-8 or a blob's bytes, valid until the next Step or Reset.
    virtual std::string_view ColumnBytes(int column) const = 0;
};

// One column of a table as its definition gives it.
struct TTableColumn {
    QString Name;
    QString DeclaredType;  // in the names of Jet-style table definitions, as ColumnDeclaredType
    bool NotNull = false;
    bool HasDefault = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;  // the engine fills it in on insert
    bool Counter = false;        // ... from a counter of its own (AUTOINCREMENT, serial, identity)
};

class TDbDriver {
public:
    virtual ~TDbDriver() = default;

    virtual TConnectionKind Kind() const = 0;
    virtual const TSqlDialect& Dialect() const = 0;

    // Prepares the first statement of sql (in the dialect of this system: ":name" parameters,
    // Jet functions, "top N"); rest, when given, receives the text after it. Null when the text
    // holds only blanks and comments.
    virtual std::unique_ptr<TDbStatement> Prepare(const QString& sql, TPrepareUse use, QString* rest = nullptr) = 0;
    // The same for a statement that may not compile: null instead of an error, and an open
    // transaction stays usable.
    virtual std::unique_ptr<TDbStatement> TryPrepare(const QString& sql, TPrepareUse use) = 0;

    virtual bool InTransaction() const = 0;
    virtual QStringList TableNames() = 0;
    virtual QVector<TTableColumn> TableColumns(const QString& table) = 0;
};

// Opens the driver for a connection; raises EDatabaseError when the database cannot be opened.
std::unique_ptr<TDbDriver> OpenSqliteDriver(TConnection& connection, const QString& path, TShareMode mode);
std::unique_ptr<TDbDriver> OpenPgDriver(TConnection& connection, const QString& uri);

// The SQLite handle of the SQLite driver; null for another driver.
struct sqlite3;
sqlite3* SqliteHandleOf(TDbDriver& driver);
// Raises the EDatabaseError of an SQLite result code: the time-out message when the deadline
// stopped the statement, the file and the system's reason for a full disk or a failing file.
[[noreturn]] void RaiseSqliteError(sqlite3* db, int resultCode, const QString& path, bool timedOut);
