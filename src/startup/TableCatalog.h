#pragma once
// TTableCatalog: the names of the user tables of the session and of their columns, upper-cased,
// looked up without regard to case. Rebuilt only on request (at every session open and by the
// script function internal_RefreshMetaData); later schema changes are not seen before that.

#include <QMap>
#include <QString>
#include <QStringList>

class TConnection;

class TTableCatalog {
public:
    void Clear() { FTables.clear(); }
    // Replaces the contents with the tables and columns the connection reports; empty when that fails.
    void Fill(TConnection& connection);

    bool HasTable(const QString& tableName) const;
    bool ColumnExists(const QString& tableName, const QString& columnName) const;
    // Upper-cased table names, sorted.
    QStringList TableNames() const { return FTables.keys(); }
    // Upper-cased column names of a table, sorted; empty for an unknown table.
    QStringList ColumnNames(const QString& tableName) const;
    int Count() const { return int(FTables.size()); }

private:
    QMap<QString, QStringList> FTables;  // upper-cased table name -> sorted upper-cased columns
};
