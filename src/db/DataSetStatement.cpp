// TDataSet, part: reading the statement. Column definitions, the table the rows are written back
// to and the key they are found by, and the rows themselves for a client or a server cursor.

#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include "db/DbDriver.h"
#include "db/SqlDialect.h"

std::shared_ptr<TRowSet> TDataSet::Execute(bool fetchRows)
{
    if (!FConnection)
        throw EDatabaseError(DbMessages::NoConnection());
    TDbDriver& driver = FConnection->Driver();
    const TSqlDialect& dialect = driver.Dialect();
    if (FCommandText.trimmed().isEmpty())
        throw EDatabaseError(DbMessages::NoCommandText());
    auto rows = std::make_shared<TRowSet>();
    rows->Connection = FConnection;
    rows->Params = FParams;
    rows->CommandTimeout = FCommandTimeout;
    rows->FetchSize = FCacheSize;

    const TPrepareUse use = fetchRows && FCursorLocation == TCursorLocation::Server ? TPrepareUse::Cursor : TPrepareUse::Once;
    QString sql = SqlText::RewriteJetDialect(FCommandText);
    std::unique_ptr<TDbStatement> stmt = driver.Prepare(sql, use);
    if (!stmt || stmt->ColumnCount() == 0)
        throw EDatabaseError(DbMessages::NoResultSet());

    // The table the rows go back to: the origin of the first column that has one, provided the
    // statement keeps rows apart (no grouping, no distinct, no compound select).
    auto readColumns = [&](TDbStatement& s) {
        QVector<TColumnInfo> columns;
        for (int i = 0, n = s.ColumnCount(); i < n; ++i) {
            TColumnInfo c;
            c.Name = s.ColumnName(i);
            c.DeclaredType = s.ColumnDeclaredType(i);
            TColumnType type = ColumnTypeFromDeclaredType(c.DeclaredType);
            c.Kind = type.Kind;
            c.Size = type.Size;
            c.BaseTable = s.ColumnTable(i);
            c.BaseColumn = s.ColumnOrigin(i);
            columns.push_back(c);
        }
        return columns;
    };
    QVector<TColumnInfo> columns = readColumns(*stmt);
    QString baseTable;
    for (const TColumnInfo& c : columns)
        if (!c.BaseTable.isEmpty()) {
            baseTable = c.BaseTable;
            break;
        }
    bool keepsRows =
        !SqlText::HasTopLevelKeyword(sql, {QStringLiteral("group"), QStringLiteral("distinct"), QStringLiteral("union"),
                                           QStringLiteral("intersect"), QStringLiteral("except")});
    int keyColumn = -1;
    bool keyIsRowid = false;
    int versionColumn = -1;
    QVector<TTableColumn> tableColumns;
    if (!baseTable.isEmpty() && keepsRows) {
        tableColumns = driver.TableColumns(baseTable);
        auto findKey = [&](const QVector<TColumnInfo>& in) {
            for (int i = 0; i < in.size(); ++i)
                if (in[i].BaseTable == baseTable && in[i].BaseColumn.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                    return i;
            // Without an id column, a single-column primary key the statement reads.
            QString primary;
            int primaryColumns = 0;
            for (const TTableColumn& t : tableColumns)
                if (t.PrimaryKey) {
                    primary = t.Name;
                    ++primaryColumns;
                }
            for (int i = 0; i < in.size() && primaryColumns == 1 && dialect.RowIdColumn().isEmpty(); ++i)
                if (in[i].BaseTable == baseTable && in[i].BaseColumn == primary)
                    return i;
            return -1;
        };
        keyColumn = findKey(columns);
        // Hidden columns go first: the row id where the table has no key of its own, the row
        // version where the engine keeps one.
        QStringList hidden;
        if (keyColumn < 0 && !dialect.RowIdColumn().isEmpty())
            hidden << dialect.QuoteExactName(baseTable) + u'.' + dialect.RowIdColumn() + QStringLiteral(" AS \"__rowid\"");
        if ((keyColumn >= 0 || !hidden.isEmpty()) && !dialect.RowVersionColumn().isEmpty())
            hidden << dialect.QuoteExactName(baseTable) + u'.' + dialect.RowVersionColumn() + QStringLiteral(" AS \"__version\"");
        if (!hidden.isEmpty()) {
            QString withHidden = SqlText::InsertLeadingColumn(sql, hidden.join(QStringLiteral(", ")));
            // An engine without an order of its own shows the rows of an unordered select in the
            // order of their key, as the embedded database does; by position, so that an alias of
            // the table does not matter.
            if (!withHidden.isEmpty() && keyColumn >= 0 && dialect.OrdersUnorderedRowsByKey()
                && !SqlText::HasTopLevelKeyword(sql, {QStringLiteral("order"), QStringLiteral("limit"), QStringLiteral("offset"),
                                                      QStringLiteral("fetch"), QStringLiteral("for"), QStringLiteral("union"),
                                                      QStringLiteral("intersect"), QStringLiteral("except")})) {
                withHidden = withHidden.trimmed();
                while (withHidden.endsWith(u';'))
                    withHidden.chop(1);
                withHidden += QStringLiteral(" ORDER BY ") + QString::number(keyColumn + hidden.size() + 1);
            }
            std::unique_ptr<TDbStatement> keyed = withHidden.isEmpty() ? nullptr : driver.TryPrepare(withHidden, use);
            if (keyed) {
                stmt = std::move(keyed);
                sql = withHidden;
                columns = readColumns(*stmt);
                int at = 0;
                if (keyColumn < 0) {
                    columns[at].Hidden = true;
                    columns[at].Kind = TFieldKind::LargeInt;
                    keyColumn = at++;
                    keyIsRowid = true;
                } else {
                    keyColumn += hidden.size();
                }
                if (at < hidden.size()) {
                    columns[at].Hidden = true;
                    columns[at].Kind = TFieldKind::LargeInt;
                    versionColumn = at;
                }
            }
        }
    }
    if (keyColumn >= 0) {
        rows->BaseTable = baseTable;
        rows->KeyColumn = keyColumn;
        rows->KeyIsRowid = keyIsRowid;
        rows->VersionColumn = versionColumn;
        // Column rules of the base table: NOT NULL without default makes a field required.
        for (TColumnInfo& c : columns) {
            if (c.Hidden || c.BaseTable != baseTable)
                continue;
            c.Writable = true;
            for (const TTableColumn& t : tableColumns) {
                if (t.Name.compare(c.BaseColumn, Qt::CaseInsensitive) != 0)
                    continue;
                c.AutoIncrement = t.AutoIncrement || c.Kind == TFieldKind::AutoInc;
                if (t.Counter)
                    c.Kind = TFieldKind::AutoInc;
                c.Required = t.NotNull && !c.AutoIncrement && !t.HasDefault;
                break;
            }
        }
    }
    rows->Columns = columns;
    rows->Sql = sql;

    if (!fetchRows)
        return rows;
    FParams.Bind(*stmt);
    if (FCursorLocation == TCursorLocation::Server) {
        rows->Pending = std::move(stmt);
        rows->Complete = false;
        rows->FetchMore(FCacheSize);
        return rows;
    }
    TConnection::TTimeoutGuard guard(*FConnection, FCommandTimeout < 0 ? FConnection->CommandTimeout() : FCommandTimeout);
    std::string scratch;
    while (stmt->Step()) {
        RecordCodec::FromStatement(*stmt, rows->Columns, scratch);
        rows->AppendRow(scratch);
    }
    return rows;
}
