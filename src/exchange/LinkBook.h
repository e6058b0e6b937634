#pragma once
// What the import remembers between packets about rows and links, in two tables of its own that
// it creates on first need:
//
//   tavro_exch_rowmap   the id a peer gave to a row of this installation, learnt when the row
//                       came back from that peer, so that the peer's later links to it and its
//                       later changes of it find the row here
//   tavro_exch_pending  a link that was left empty because the row it names had not arrived from
//                       the sender yet; it is set when that row arrives
//   tavro_exch_stamps   the versions imports gave to the rows of a table: a row holding another
//                       version was changed here since it was imported
//
// Table names are compared without regard to case.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

class TConnection;
class TIdMap;

class TLinkBook {
public:
    explicit TLinkBook(TConnection& conn);

    // Whether the tables exist; reading an absent book finds nothing.
    bool Exists() const { return FExists; }
    void Create();

    // Adds to ids the local id of every row of table that the peer knows under its own id, and
    // those local ids to rows when given.
    void AddKnownRows(const QString& table, qint32 sourceSystemId, TIdMap& ids, QSet<qint64>* rows = nullptr);
    // The SQL that selects (peer id, local id) of those rows, for a statement's own use; empty
    // when there is no book.
    QString KnownRowsSelect(const QString& table, qint32 sourceSystemId) const;
    void RememberRow(const QString& table, qint32 sourceSystemId, qint64 peerId, qint64 localId);

    struct TPendingLink {
        QString Table;
        qint64 RowId = 0;
        QString Field;
        QString LinkTable;
        qint64 SourceRowId = 0;
    };
    void AddPending(const TPendingLink& link, qint32 sourceSystemId);
    // Forgets the pending links of the field for the rows of table carrying version: they were
    // written again.
    void ForgetPending(const QString& table, const QString& field, qint64 version);
    QVector<TPendingLink> Pending(qint32 sourceSystemId);
    void Resolved(const TPendingLink& link);

    QSet<qint64> Stamps(const QString& table);
    void AddStamp(const QString& table, qint64 version);

private:
    TConnection& FConn;
    bool FExists = false;
};
