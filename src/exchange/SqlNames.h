#pragma once
// Table and column names on their way into statement text. Names come from the metadata and,
// on import, from packets; they reach SQL only quoted, and only once the table is known to
// have them.

#include <QString>
#include <QStringList>

class TConnection;

// The name in double quotes, inner double quotes doubled, as the connection's engine finds it (a
// plain name of the metadata folded for the server as an unquoted one would be).
QString QuotedName(const TConnection& conn, const QString& name);

// The table's columns in their own spelling; empty when no such table exists.
QStringList TableColumns(TConnection& conn, const QString& table);
// The column of that name in the list (compared without regard to case), or an empty text.
QString FindColumn(const QStringList& columns, const QString& name);
inline bool HasColumn(const QStringList& columns, const QString& name) { return !FindColumn(columns, name).isEmpty(); }
