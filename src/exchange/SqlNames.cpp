#include "exchange/SqlNames.h"

#include "db/Connection.h"

QString QuotedName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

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
