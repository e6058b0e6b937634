/*
 * Quotes names through the connection's dialect and looks columns up without regard to case,
 * returning the list's own spelling rather than the caller's.
 */
#include "exchange/SqlNames.h"

#include "db/Connection.h"
#include "db/SqlDialect.h"

QString QuotedName(const TConnection& conn, const QString& name) { return conn.Dialect().QuoteName(name); }

QStringList TableColumns(TConnection& conn, const QString& table)
{
    return table.isEmpty() ? QStringList() : conn.ColumnNames(table);
}

QString FindColumn(const QStringList& columns, const QString& name)
{
    for (const QString& column : columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return QString();
}
