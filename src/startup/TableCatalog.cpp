/*
 * Caches table and column names, upper-cased on both storing and asking, so lookups ignore case
 * and do not query the database.
 */
#include "startup/TableCatalog.h"

#include "db/Connection.h"

#include <algorithm>

void TTableCatalog::Fill(TConnection& connection)
{
    // Emptied first: a refresh that fails leaves no tables of an earlier state behind.
    FTables.clear();
    // Built aside and moved in at the end, so an exception midway leaves the catalogue empty, not
    // half filled.
    QMap<QString, QStringList> tables;
    for (const QString& table : connection.TableNames()) {
        QStringList columns;
        for (const QString& column : connection.ColumnNames(table))
            columns.append(column.toUpper());
        // Sorted after upper-casing, since the binary search in ColumnExists needs this very
        // order.
        std::sort(columns.begin(), columns.end());
        tables.insert(table.toUpper(), columns);
    }
    FTables = std::move(tables);
}

bool TTableCatalog::HasTable(const QString& tableName) const { return FTables.contains(tableName.toUpper()); }

bool TTableCatalog::ColumnExists(const QString& tableName, const QString& columnName) const
{
    const auto it = FTables.constFind(tableName.toUpper());
    if (it == FTables.constEnd())
        return false;
    return std::binary_search(it->cbegin(), it->cend(), columnName.toUpper());
}

QStringList TTableCatalog::ColumnNames(const QString& tableName) const { return FTables.value(tableName.toUpper()); }
