#pragma once
// Inside the database copy: the schema as both sides describe it, the column types and plain
// defaults both engines read, the SQLite file, and the progress meter.

#include "DatabaseCopy.h"
#include "PgLink.h"

#include "db/FieldKind.h"
#include "util/Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>

namespace DatabaseCopy {

struct TCopyColumn {
    QString Name;
    QString DeclaredType;    // in the system's names: text(50), memo, bit, image, datetime ...
    QString ServerBaseType;  // server side only: the base type's name (int4, bool, bytea ...)
    bool NotNull = false;
    bool AutoIncrement = false;
    QString Default;  // a plain default as SQL text, empty: none
};

struct TCopyIndex {
    QString Name;
    bool Unique = false;
    QStringList Columns;
};

struct TCopyTable {
    QString Name;
    QVector<TCopyColumn> Columns;
    QStringList PrimaryKey;
    QVector<TCopyIndex> Indexes;
    qint64 Counter = 0;  // the last value handed out by the counter column, 0: none yet
    qint64 RowCount = 0;
};

// Letters, digits and _, not starting with a digit: a name the server reads unquoted.
bool IsOrdinaryName(const QString& name);
// The kind and size the column's declared type names.
TColumnType KindOf(const TCopyColumn& column);
// A default both engines read alike (a number, a quoted text, NULL or the current date and
// time), from the text either engine shows; empty when the default is something else.
QString PlainDefault(QString text);
// The server's type for a column.
QString ServerColumnType(const TCopyColumn& column);
// "create [unique] index ..." for either engine, the names passed through name().
QString IndexDefinition(const TCopyIndex& index, const QString& table, const std::function<QString(const QString&)>& name);

struct TSqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using TSqlitePtr = std::unique_ptr<sqlite3, TSqliteCloser>;

struct TStatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TStatementPtr = std::unique_ptr<sqlite3_stmt, TStatementFinalizer>;

// Raises EDatabaseError with SQLite's message, the context and the file.
[[noreturn]] void RaiseSqlite(sqlite3* db, const QString& path, const QString& context);
// Names in SQLite statements: in double quotes, quotes inside doubled.
QString QuoteSqliteName(const QString& name);
// A text column of the current row; a null gives an empty text.
QString ColumnText(sqlite3_stmt* s, int column);

class TSqliteFile {
public:
    TSqliteFile(const QString& path, bool write) : FPath(path)
    {
        sqlite3* db = nullptr;
        const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        FDb.reset(db);
        if (rc != SQLITE_OK)
            RaiseSqlite(db, path, QStringLiteral("Cannot open the database"));
        sqlite3_extended_result_codes(db, 1);
    }

    sqlite3* Db() const { return FDb.get(); }
    const QString& Path() const { return FPath; }

    TStatementPtr Prepare(const QString& sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(Db(), sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            RaiseSqlite(Db(), FPath, sql.left(120));
        return TStatementPtr(s);
    }

    void Execute(const QString& sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(Db(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            QString reason = QString::fromUtf8(error ? error : sqlite3_errmsg(Db()));
            sqlite3_free(error);
            throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(sql.left(120), FPath, reason));
        }
    }

    // Every row of a query; step raises the SQLite error.
    bool Step(sqlite3_stmt* s, const QString& context) const
    {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        RaiseSqlite(Db(), FPath, context);
    }

    void Close() { FDb.reset(); }

private:
    QString FPath;
    TSqlitePtr FDb;
};

class TProgressMeter {
public:
    TProgressMeter(const TCopyProgressHandler& handler, int tableCount) : FHandler(handler) { FState.TableCount = tableCount; }

    void StartTable(const TCopyTable& table)
    {
        ++FState.TableNumber;
        FState.Table = table.Name;
        FState.Rows = 0;
        FState.TotalRows = table.RowCount;
        Report();
    }
    // Reports at most twice a second while a table is copied, and at its end.
    void Row()
    {
        ++FState.Rows;
        if ((FState.Rows & 1023) == 0 && std::chrono::steady_clock::now() - FLast > std::chrono::milliseconds(500))
            Report();
    }
    void EndTable()
    {
        if (FState.Rows != 0)
            Report();
    }

private:
    void Report()
    {
        FLast = std::chrono::steady_clock::now();
        if (FHandler)
            FHandler(FState);
    }

    const TCopyProgressHandler& FHandler;
    TCopyProgress FState;
    std::chrono::steady_clock::time_point FLast;
};

// SQLite file -> server (CopyToServer.cpp) and server -> SQLite file (CopyFromServer.cpp).
QVector<TCopyTable> ReadSqliteSchema(const TSqliteFile& file, const TCopyNoteHandler& note);
QVector<TCopyTable> ReadServerSchema(TPgLink& link, const TCopyNoteHandler& note);

}  // namespace DatabaseCopy
