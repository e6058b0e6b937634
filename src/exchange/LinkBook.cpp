#include "exchange/LinkBook.h"

#include "db/Connection.h"
#include "exchange/IdMap.h"
#include "exchange/RowStatement.h"

#include <QStringList>
#include "exchange/SqlNames.h"
#include "util/Variant.h"

TLinkBook::TLinkBook(TConnection& conn) : FConn(conn)
{
    int found = 0;
    for (const QString& table : conn.TableNames())
        for (const char* name : {"tavro_exch_rowmap", "tavro_exch_pending", "tavro_exch_stamps"})
            found += table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0 ? 1 : 0;
    FExists = found == 3;
}

void TLinkBook::Create()
{
    if (FExists)
        return;
    FConn.Execute(QStringLiteral("create table if not exists tavro_exch_rowmap (table_name text(50) not null collate nocase, "
                                 "srcsysid integer not null, srcrowid integer not null, local_id integer not null, "
                                 "primary key (table_name, srcsysid, srcrowid))"));
    FConn.Execute(QStringLiteral(
        "create table if not exists tavro_exch_pending (table_name text(50) not null collate nocase, "
        "row_id integer not null, fld_name text(50) not null collate nocase, link_table text(50) not null collate nocase, "
        "srcsysid integer not null, srcrowid integer not null, primary key (table_name, row_id, fld_name))"));
    FConn.Execute(QStringLiteral("create table if not exists tavro_exch_stamps (table_name text(50) not null collate nocase, "
                                 "version integer not null, primary key (table_name, version))"));
    FExists = true;
}

void TLinkBook::AddKnownRows(const QString& table, qint32 sourceSystemId, TIdMap& ids, QSet<qint64>* rows)
{
    if (!FExists)
        return;
    TRowStatement query(FConn,
                        QStringLiteral("select srcrowid, local_id from tavro_exch_rowmap where table_name=?1 and srcsysid=?2"));
    query.Bind(0, TVariant(table));
    query.Bind(1, TVariant(int(sourceSystemId)));
    while (query.Next()) {
        const std::optional<qint64> peerId = query.ColumnInteger(0);
        const std::optional<qint64> localId = query.ColumnInteger(1);
        if (peerId && localId && !ids.Contains(*peerId)) {
            ids.InsertIfAbsent(*peerId, *localId);
            if (rows)
                rows->insert(*localId);
        }
    }
}

QString TLinkBook::KnownRowsSelect(const QString& table, qint32 sourceSystemId) const
{
    if (!FExists)
        return QString();
    QString name = table;
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("select srcrowid, local_id from tavro_exch_rowmap where table_name='%1' and srcsysid=%2")
        .arg(name)
        .arg(sourceSystemId);
}

void TLinkBook::RememberRow(const QString& table, qint32 sourceSystemId, qint64 peerId, qint64 localId)
{
    Create();
    TRowStatement insert(
        FConn,
        QStringLiteral(
            "insert or replace into tavro_exch_rowmap (table_name, srcsysid, srcrowid, local_id) values (?1, ?2, ?3, ?4)"));
    insert.Bind(0, TVariant(table));
    insert.Bind(1, TVariant(int(sourceSystemId)));
    insert.Bind(2, TVariant(peerId));
    insert.Bind(3, TVariant(localId));
    insert.Execute();
}

void TLinkBook::AddPending(const TPendingLink& link, qint32 sourceSystemId)
{
    Create();
    TRowStatement insert(
        FConn,
        QStringLiteral("insert or replace into tavro_exch_pending (table_name, row_id, fld_name, link_table, srcsysid, srcrowid) "
                       "values (?1, ?2, ?3, ?4, ?5, ?6)"));
    insert.Bind(0, TVariant(link.Table));
    insert.Bind(1, TVariant(link.RowId));
    insert.Bind(2, TVariant(link.Field));
    insert.Bind(3, TVariant(link.LinkTable));
    insert.Bind(4, TVariant(int(sourceSystemId)));
    insert.Bind(5, TVariant(link.SourceRowId));
    insert.Execute();
}

void TLinkBook::ForgetPending(const QString& table, const QString& field, qint64 version)
{
    if (!FExists)
        return;
    // The rows written are found by their version, a walk through the whole table: only worth it
    // when any link of the field waits.
    TRowStatement waiting(FConn, QStringLiteral("select 1 from tavro_exch_pending where table_name=?1 and fld_name=?2 limit 1"));
    waiting.Bind(0, TVariant(table));
    waiting.Bind(1, TVariant(field));
    if (!waiting.Next())
        return;
    while (waiting.Next()) {
    }
    TRowStatement forget(FConn, QStringLiteral("delete from tavro_exch_pending where table_name=?1 and fld_name=?2 and row_id in "
                                               "(select id from ")
                                    + QuotedName(FConn, table) + QStringLiteral(" where sf_version=?3)"));
    forget.Bind(0, TVariant(table));
    forget.Bind(1, TVariant(field));
    forget.Bind(2, TVariant(version));
    forget.Execute();
}

QVector<TLinkBook::TPendingLink> TLinkBook::Pending(qint32 sourceSystemId)
{
    QVector<TPendingLink> links;
    if (!FExists)
        return links;
    TRowStatement query(FConn, QStringLiteral("select table_name, row_id, fld_name, link_table, srcrowid from tavro_exch_pending "
                                              "where srcsysid=?1 order by link_table, table_name, fld_name, row_id"));
    query.Bind(0, TVariant(int(sourceSystemId)));
    while (query.Next())
        links.append({query.ColumnText(0), query.ColumnInteger(1).value_or(0), query.ColumnText(2), query.ColumnText(3),
                      query.ColumnInteger(4).value_or(0)});
    return links;
}

void TLinkBook::Resolved(const TPendingLink& link)
{
    TRowStatement forget(FConn,
                         QStringLiteral("delete from tavro_exch_pending where table_name=?1 and row_id=?2 and fld_name=?3"));
    forget.Bind(0, TVariant(link.Table));
    forget.Bind(1, TVariant(link.RowId));
    forget.Bind(2, TVariant(link.Field));
    forget.Execute();
}

QSet<qint64> TLinkBook::Stamps(const QString& table)
{
    QSet<qint64> stamps;
    if (!FExists)
        return stamps;
    TRowStatement query(FConn, QStringLiteral("select version from tavro_exch_stamps where table_name=?1"));
    query.Bind(0, TVariant(table));
    while (query.Next())
        if (const std::optional<qint64> version = query.ColumnInteger(0))
            stamps.insert(*version);
    return stamps;
}

void TLinkBook::AddStamp(const QString& table, qint64 version)
{
    Create();
    TRowStatement insert(FConn, QStringLiteral("insert or ignore into tavro_exch_stamps (table_name, version) values (?1, ?2)"));
    insert.Bind(0, TVariant(table));
    insert.Bind(1, TVariant(version));
    insert.Execute();
}
