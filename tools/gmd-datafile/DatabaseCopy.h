#pragma once
// Copying a whole database between an SQLite file and a PostgreSQL database: the tables with
// their columns (the declared types in the system's names on the SQLite side, the server's types
// for them on the other), primary keys, not-null rules, plain defaults and indexes; every row
// with its identifiers as they are; the counters of counter columns so that new rows continue
// after the copied ones.
//
// All or nothing: the server side is written in one transaction, the SQLite side into a new file
// that takes the destination's name only when complete. A failure raises Exception (the data
// layer's EDatabaseError with the server's or SQLite's message, naming the table) and leaves the
// destination as it was.

#include <QString>

#include <functional>

// Progress of a copy: the table being copied, its position among all, rows so far and in all.
struct TCopyProgress {
    QString Table;
    int TableNumber = 0;
    int TableCount = 0;
    qint64 Rows = 0;
    qint64 TotalRows = 0;
};
using TCopyProgressHandler = std::function<void(const TCopyProgress&)>;
// A note about something the copy leaves out (a view, a trigger, an index on an expression).
using TCopyNoteHandler = std::function<void(const QString&)>;

// SQLite file -> PostgreSQL database. The database must be empty (no table, view or sequence
// outside the system schemas): a database that holds any raises EDatabaseError naming what it
// holds, before anything is written.
void CopySqliteToServer(const QString& sqlitePath, const QString& uri, const TCopyProgressHandler& progress,
                        const TCopyNoteHandler& note);

// PostgreSQL database (its current schema) -> a new SQLite file at sqlitePath, which must not
// exist yet.
void CopyServerToSqlite(const QString& uri, const QString& sqlitePath, const TCopyProgressHandler& progress,
                        const TCopyNoteHandler& note);

// The name a table or column gets on the server: an ordinary name (letters, digits, _) in lower
// case, as the server folds the unquoted names of the system's statements; any other name keeps
// its spelling (such names are quoted in the statements too).
QString ServerName(const QString& name);
