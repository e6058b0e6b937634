#pragma once
// TSqlDialect: everything in which the statement text of the two database engines differs, in
// one place. The system's statements (stored in the metadata, written by scripts and users, built
// by the data layer) are in one language: Jet-style SQL as SQLite reads it with the functions the
// data layer registers there ("select top N", ":name" and "?N" parameters, text(50) / memo / bit /
// image / datetime columns, LIKE without regard to case). The dialect of each engine says how
// names are quoted, how a row is found again and versioned, which type a field kind gets in a
// table definition, and rewrites that language into what the engine reads.

#include "db/FieldKind.h"

#include <QString>
#include <QStringList>

enum class TSqlEngine { Sqlite, PostgreSql };

class TSqlDialect {
public:
    explicit TSqlDialect(TSqlEngine engine) : FEngine(engine) {}
    static const TSqlDialect& Sqlite();
    static const TSqlDialect& PostgreSql();

    TSqlEngine Engine() const { return FEngine; }

    // A table or column name as statements spell it, in double quotes, quotes inside doubled.
    // The server folds an unquoted name to lower case and keeps a quoted one as it is, so there a
    // plain name (ServerName) is folded before it is quoted: it then finds the column whether a
    // statement writes it quoted, bracketed or bare. SQLite compares names without case.
    QString QuoteName(const QString& name) const;
    // A name exactly as the engine's catalogue reports it, in double quotes.
    static QString QuoteExactName(const QString& name);
    // The name a plain identifier (letters, digits and _, not starting with a digit) has on the
    // server: its Latin capitals in lower case, as the server folds them; other names unchanged.
    static QString ServerName(const QString& name);
    static bool IsPlainName(const QString& name);

    // The statement as the engine reads it. parameterNames receives, for each numbered slot the
    // result has ($1, $2 ...), the name of its ":name" parameter, or "" for a "?N" slot; an
    // engine with named slots of its own gets the text back unchanged and the list empty.
    QString Translate(const QString& sql, QStringList* parameterNames = nullptr) const;

    // The hidden column that identifies a row of a table without an id column; empty when the
    // engine has none (such rows are then read-only).
    QString RowIdColumn() const;
    // The hidden column that changes with every update of a row, compared at post so that a
    // change by another session since the row was read is not overwritten; empty: none.
    QString RowVersionColumn() const;

    // A condition true where the value of expression is stored as an integer (SQLite keeps any
    // kind of value in any column; a server column holds its declared type only).
    QString IsIntegerValue(const QString& expression) const;
    // A select of the names of a table's generated columns (computed by the engine, never
    // written), the table's name in parameter ?1 as the statements spell it.
    QString GeneratedColumnsSelect() const;

    // True when the engine returns the rows of a select without "order by" in no order of its
    // own (a server's rows move as they are updated): the data layer then orders them by key.
    bool OrdersUnorderedRowsByKey() const { return FEngine == TSqlEngine::PostgreSql; }

    // The column type for a field kind in a table definition of this engine ("text(50)",
    // "varchar(50)", "bit", "yesno" ...); size is the length of a text column.
    QString ColumnTypeName(TFieldKind kind, int size) const;

    // The declared type in the system's names for a type the PostgreSQL catalogue reports
    // ("character varying(50)" -> "text(50)", "yesno" -> "bit", "bytea" -> "image").
    static QString DeclaredTypeOfServerType(const QString& serverType);

    // Statements that make a new session of the engine understand the system's functions.
    QStringList SessionSetup() const;

private:
    TSqlEngine FEngine;
};
