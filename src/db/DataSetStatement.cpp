// TDataSet, part: reading the statement. Column definitions, the table the rows are written back
// to and the key they are found by, and the rows themselves for a client or a server cursor.

#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include <sqlite3.h>

namespace {

QString Quoted(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace

std::shared_ptr<TRowSet> TDataSet::Execute(bool fetchRows)
{
    if (!FConnection)
        throw EDatabaseError(DbMessages::NoConnection());
    sqlite3* db = FConnection->CheckedHandle();
    if (FCommandText.trimmed().isEmpty())
        throw EDatabaseError(DbMessages::NoCommandText());
    auto rows = std::make_shared<TRowSet>();
    rows->Connection = FConnection;
    rows->Params = FParams;
    rows->CommandTimeout = FCommandTimeout;
    rows->FetchSize = FCacheSize;

    auto prepare = [&](const QString& sql, sqlite3_stmt** stmt) {
        QByteArray text = sql.toUtf8();
        return sqlite3_prepare_v2(db, text.constData(), int(text.size()), stmt, nullptr);
    };
    QString sql = SqlText::RewriteJetDialect(FCommandText);
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare(sql, &stmt);
    if (rc != SQLITE_OK)
        FConnection->RaiseError(rc);
    if (sqlite3_column_count(stmt) == 0) {
        sqlite3_finalize(stmt);
        throw EDatabaseError(DbMessages::NoResultSet());
    }

    // The table the rows go back to: the origin of the first column that has one, provided the
    // statement keeps rows apart (no grouping, no distinct, no compound select).
    auto readColumns = [&](sqlite3_stmt* s) {
        QVector<TColumnInfo> columns;
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
            TColumnInfo c;
            c.Name = QString::fromUtf8(sqlite3_column_name(s, i));
            c.DeclaredType = QString::fromUtf8(sqlite3_column_decltype(s, i));
            TColumnType type = ColumnTypeFromDeclaredType(c.DeclaredType);
            c.Kind = type.Kind;
            c.Size = type.Size;
            c.BaseTable = QString::fromUtf8(sqlite3_column_table_name(s, i));
            c.BaseColumn = QString::fromUtf8(sqlite3_column_origin_name(s, i));
            columns.push_back(c);
        }
        return columns;
    };
    QVector<TColumnInfo> columns = readColumns(stmt);
    QString baseTable;
    for (const TColumnInfo& c : columns)
        if (!c.BaseTable.isEmpty()) {
            baseTable = c.BaseTable;
            break;
        }
    bool keepsRows = !SqlText::HasTopLevelKeyword(sql, {QStringLiteral("group"), QStringLiteral("distinct"), QStringLiteral("union"),
                                                QStringLiteral("intersect"), QStringLiteral("except")});
    int keyColumn = -1;
    bool keyIsRowid = false;
    if (!baseTable.isEmpty() && keepsRows) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].BaseTable == baseTable && columns[i].BaseColumn.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
                keyColumn = i;
                break;
            }
        if (keyColumn < 0) {
            QString withRowid = SqlText::InsertLeadingColumn(sql, Quoted(baseTable) + QStringLiteral(".rowid AS \"__rowid\""));
            sqlite3_stmt* keyed = nullptr;
            if (!withRowid.isEmpty() && prepare(withRowid, &keyed) == SQLITE_OK && keyed) {
                sqlite3_finalize(stmt);
                stmt = keyed;
                sql = withRowid;
                columns = readColumns(stmt);
                columns[0].Hidden = true;
                columns[0].Kind = TFieldKind::LargeInt;
                keyColumn = 0;
                keyIsRowid = true;
            } else if (keyed) {
                sqlite3_finalize(keyed);
            }
        }
    }
    if (keyColumn >= 0) {
        rows->BaseTable = baseTable;
        rows->KeyColumn = keyColumn;
        rows->KeyIsRowid = keyIsRowid;
        // Column rules of the base table: NOT NULL without default makes a field required.
        QHash<QString, bool> hasDefault;
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(db, "select name, dflt_value from pragma_table_info(?1)", -1, &info, nullptr) == SQLITE_OK) {
            QByteArray name = baseTable.toUtf8();
            sqlite3_bind_text(info, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(info) == SQLITE_ROW)
                hasDefault.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toLower(),
                                  sqlite3_column_type(info, 1) != SQLITE_NULL);
        }
        sqlite3_finalize(info);
        QByteArray table = baseTable.toUtf8();
        for (TColumnInfo& c : columns) {
            if (c.Hidden || c.BaseTable != baseTable)
                continue;
            c.Writable = true;
            const char* declared = nullptr;
            const char* collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            QByteArray column = c.BaseColumn.toUtf8();
            if (sqlite3_table_column_metadata(db, nullptr, table.constData(), column.constData(), &declared, &collation, &notNull,
                                              &primaryKey, &autoIncrement) == SQLITE_OK) {
                bool rowidAlias = primaryKey && QByteArray(declared ? declared : "").trimmed().compare("integer", Qt::CaseInsensitive) == 0;
                c.AutoIncrement = autoIncrement || rowidAlias || c.Kind == TFieldKind::AutoInc;
                if (autoIncrement)
                    c.Kind = TFieldKind::AutoInc;
                c.Required = notNull && !c.AutoIncrement && !hasDefault.value(c.BaseColumn.toLower());
            }
        }
    }
    rows->Columns = columns;
    rows->Sql = sql;

    if (!fetchRows) {
        sqlite3_finalize(stmt);
        return rows;
    }
    FParams.Bind(stmt);
    if (FCursorLocation == TCursorLocation::Server) {
        rows->Pending = stmt;
        rows->Complete = false;
        rows->FetchMore(FCacheSize);
        return rows;
    }
    TConnection::TTimeoutGuard guard(*FConnection, FCommandTimeout < 0 ? FConnection->CommandTimeout() : FCommandTimeout);
    std::string scratch;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        RecordCodec::FromStatement(stmt, rows->Columns, scratch);
        rows->AppendRow(scratch);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        FConnection->RaiseError(rc);
    return rows;
}

