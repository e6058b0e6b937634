// Import of the inbox: every packet checked (addressed here, intact, from a known sender), its
// rows inserted or updated by their origin, then the link fields of the rows just written
// pointed at the local copies of the rows they link to.

#include "exchange/Uexchange.h"

#include "meta/MetaSchema.h"
#include "datapacket/DataPacketView.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/IdMap.h"
#include "exchange/LinkBook.h"
#include "exchange/ObjectBodyReader.h"
#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"
#include "exchange/RowStatement.h"
#include "exchange/SqlNames.h"
#include "util/UserInteraction.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace Meta;

namespace {

// A link field whose target rows were already known while the rows were written, so the rows
// took the local ids then; what is left for the link pass are the rows whose targets were not
// there yet: their local id and the sender's link value.
struct TEarlyLink {
    QVector<std::pair<qint64, qint64>> Pending;
    QString FieldName;
    QString LinkedTable;
};

// One object met in a packet, kept for the link pass.
struct TImportObject {
    QString TableName;
    QString Caption;
    qint64 NewVersion = 0;
    int RowCount = 0;
    QVector<TEarlyLink> EarlyLinks;
    QHash<QString, int> EarlyLinkIndex;  // by the upper-cased link field name
};

// The link fields of the object with that GUID, as the local metadata has them.
void OpenLinkFields(TDataSet& linkFields, const QString& objectGuid)
{
    linkFields.SetCommandText(QStringLiteral(
        "select distinct rof.fld_name, rof.linkobject from tavro_objects_fields rof ,tavro_objects ro "
        "where (rof.obj_id=ro.id) and (rof.fld_type=1) and (ro.sf_guid=:objguid) order by fld_name"));
    linkFields.Parameters().ParamByName(QStringLiteral("objguid")).SetValue(objectGuid);
    linkFields.Open();
}

// The table of the linked object when its rows can carry an origin; empty otherwise (an unknown
// object, an object without a table, a table without the exchange columns).
QString LinkedExchangeTable(TConnection& conn, TDataSet& allObjects, const QString& linkObject)
{
    if (!allObjects.Active())
        allObjects.Open();
    if (!allObjects.Locate(QString(ObjectsColumn::ObjName), linkObject, TLocateOptions{true, false}))
        return QString();
    const QString linkedTable = allObjects.FieldByName(ObjectsColumn::TableName).AsString();
    if (linkedTable.isEmpty())
        return QString();
    const QStringList linkedColumns = TableColumns(conn, linkedTable);
    if (!HasColumn(linkedColumns, DataColumn::SfSrcSysId) || !HasColumn(linkedColumns, DataColumn::SfSrcRowId))
        return QString();
    return linkedTable;
}

// The local id of every row of the table that came from the sender, by its id there: one read
// of the table instead of a look-up per row. With versions, also each such row's sf_version by
// its local id; with ownRows, the local ids of rows of this installation the sender holds too.
TIdMap LocalIdsBySourceRow(TConnection& conn, TLinkBook& book, const QString& table, qint32 sourceSystemId,
                           TIdMap* versions = nullptr, QSet<qint64>* ownRows = nullptr)
{
    TRowStatement query(conn, QStringLiteral("select id, sf_srcrowid") + (versions ? QStringLiteral(", sf_version") : QString())
                                  + QStringLiteral(" from ") + QuotedName(table) + QStringLiteral(" where sf_srcsysid=")
                                  + QString::number(sourceSystemId));
    struct TRow {
        qint64 SourceRow, Id;
        std::optional<qint64> Version;
    };
    std::vector<TRow> found;
    qint64 lowest = std::numeric_limits<qint64>::max(), highest = std::numeric_limits<qint64>::min();
    qint64 lowestId = lowest, highestId = highest;
    while (query.Next()) {
        const std::optional<qint64> sourceRow = query.ColumnInteger(1);
        const std::optional<qint64> id = query.ColumnInteger(0);
        if (!sourceRow || !id)
            continue;
        found.push_back({*sourceRow, *id, versions ? query.ColumnInteger(2) : std::nullopt});
        lowest = std::min(lowest, *sourceRow);
        highest = std::max(highest, *sourceRow);
        lowestId = std::min(lowestId, *id);
        highestId = std::max(highestId, *id);
    }
    TIdMap ids;
    ids.Reserve(lowest, highest, qint64(found.size()));
    if (versions)
        versions->Reserve(lowestId, highestId, qint64(found.size()));
    for (const TRow& row : found) {
        if (ids.Contains(row.SourceRow))
            continue;
        ids.InsertIfAbsent(row.SourceRow, row.Id);
        if (versions && row.Version)
            versions->InsertIfAbsent(row.Id, *row.Version);
    }
    book.AddKnownRows(table, sourceSystemId, ids, ownRows);
    return ids;
}

// The sender's row id a packet value names, as the database would compare it with sf_srcrowid;
// none for a null or a value that cannot name a row.
std::optional<qint64> LinkKeyOf(const TPacketValue& value)
{
    if (value.IsNull)
        return std::nullopt;
    switch (value.Kind) {
    case TPacketFieldKind::Smallint: case TPacketFieldKind::Word: case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc: case TPacketFieldKind::LargeInt:
        return value.Integer;
    case TPacketFieldKind::Currency:
        return value.Integer % 10000 == 0 ? std::optional<qint64>(value.Integer / 10000) : std::nullopt;
    case TPacketFieldKind::Float:
        if (std::isfinite(value.Float) && value.Float == std::floor(value.Float) && std::fabs(value.Float) < 9.0e15)
            return qint64(value.Float);
        return std::nullopt;
    case TPacketFieldKind::String: case TPacketFieldKind::Memo: {
        bool ok = false;
        const qint64 number = QByteArray(value.Bytes, value.Size).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Binds a packet value as the sender's database held it: numbers and texts as they are, dates in
// the text of their kind.
void BindPacketValue(TRowStatement& statement, int position, const TPacketValue& value)
{
    if (value.IsNull) {
        statement.BindNull(position);
        return;
    }
    switch (value.Kind) {
    case TPacketFieldKind::Smallint: case TPacketFieldKind::Word: case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc: case TPacketFieldKind::LargeInt: case TPacketFieldKind::Boolean:
        statement.BindInteger(position, value.Integer);
        return;
    case TPacketFieldKind::Currency: statement.BindDouble(position, TVariant::FromCurrencyScaled(value.Integer).AsFloat()); return;
    case TPacketFieldKind::Float: statement.BindDouble(position, value.Float); return;
    case TPacketFieldKind::DateTime: statement.BindDateTimeText(position, value.Float); return;
    case TPacketFieldKind::Date: case TPacketFieldKind::Time:
        statement.Bind(position, TVariant(DateTextOfKind(value.Float, value.Kind)));
        return;
    case TPacketFieldKind::String: case TPacketFieldKind::Memo: statement.BindStaticText(position, value.Bytes, value.Size); return;
    case TPacketFieldKind::Blob: statement.BindStaticBlob(position, value.Bytes, value.Size); return;
    case TPacketFieldKind::Variant: break;
    }
    statement.BindNull(position);
}

// The local id of every row of a linked table that came from the sender, by its id there, in a
// temporary table of the connection: the link pass rewrites a link field of all rows just
// written in one statement whose look-ups go through the map's key, not through the table.
class TLinkMap {
public:
    ~TLinkMap()
    {
        if (FConn) {
            try {
                FConn->Execute(QStringLiteral("drop table if exists temp.gmd_exchange_links"));
            } catch (const Exception&) {
                // Gone with the connection at the latest.
            }
        }
    }

    void Prepare(TConnection& conn, const TLinkBook& book, const QString& linkedTable, qint32 sourceSystemIdNumber)
    {
        const QString sourceSystemId = QString::number(sourceSystemIdNumber);
        FConn = &conn;
        conn.Execute(QStringLiteral("create temp table if not exists gmd_exchange_links "
                                    "(source_id integer primary key, local_id integer not null)"));
        conn.Execute(QStringLiteral("delete from temp.gmd_exchange_links"));
        // The first row of an origin wins, as the first row found by a look-up would.
        conn.Execute(QStringLiteral("insert or ignore into temp.gmd_exchange_links (source_id, local_id) select sf_srcrowid, id from ")
                     + QuotedName(linkedTable) + QStringLiteral(" where sf_srcsysid=") + sourceSystemId
                     + QStringLiteral(" and typeof(sf_srcrowid)='integer' order by id"));
        const QString known = book.KnownRowsSelect(linkedTable, sourceSystemIdNumber);
        if (!known.isEmpty())
            conn.Execute(QStringLiteral("insert or ignore into temp.gmd_exchange_links (source_id, local_id) ") + known);
    }

    // Points the link field of the rows of table at the version at the local rows; returns how
    // many were changed. A link the map does not know keeps its value.
    int Relink(TConnection& conn, const QString& table, const QString& fieldName, qint64 version)
    {
        const QString field = QuotedName(table) + QLatin1Char('.') + QuotedName(fieldName);
        return conn.Execute(QStringLiteral("update ") + QuotedName(table) + QStringLiteral(" set ") + QuotedName(fieldName)
                            + QStringLiteral("=(select local_id from temp.gmd_exchange_links where source_id=") + field
                            + QStringLiteral(") where sf_version=") + QString::number(version) + QStringLiteral(" and ")
                            + field + QStringLiteral(" in (select source_id from temp.gmd_exchange_links)"));
    }

private:
    TConnection* FConn = nullptr;
};

bool IsExchangeColumnName(const QString& name)
{
    return name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
        || name.startsWith(QLatin1String("SF_"), Qt::CaseInsensitive);
}

}  // namespace

void TDMExchange::ImportAll()
{
    const QVector<TPacketItem> items = ListInbox(InboxFolder());
    for (const TPacketItem& item : items) {
        LogLine(ExchangeText::ImportingFile() + item.Path);
        LogLine(ExchangeText::TransactionStart());
        bool begun = false;
        bool failed = false;
        bool silent = false;
        QString failure;
        try {
            Conn().BeginTrans();
            begun = true;
            ImportPacket(item);
            LogLine(ExchangeText::TransactionCommit());
            Conn().CommitTrans();
        } catch (const Exception& e) {
            failed = true;
            silent = dynamic_cast<const EAbort*>(&e) != nullptr;
            failure = e.Message();
        } catch (const std::exception& e) {
            // Not ours (memory, the standard library): the packet is refused all the same, and
            // the transaction must not stay open.
            failed = true;
            failure = QString::fromLocal8Bit(e.what());
        }
        if (failed) {
            if (!silent)
                Dialogs().MessageBox(failure, FContext.AppCaption, TMsgIcon::Error, TMsgButtons::Ok);
            LogLine(failure);
            LogLine(ExchangeText::TransactionRollback());
            try {
                if (begun && Conn().InTransaction())
                    Conn().RollbackTrans();
            } catch (const Exception& rollbackError) {
                LogLine(rollbackError.Message());
            }
            Progress().Hide();
            FlushLog();
            continue;
        }
        // The rows are committed: only now may the packet go. A packet that cannot be removed is
        // applied again by the next import, which updates the same rows.
        if (!QFile::remove(item.Path))
            LogLine(QStringLiteral("Cannot delete file \"%1\"").arg(item.Path));
        FlushLog();
    }
    FlushLog();
}

void TDMExchange::ImportPacket(const TPacketItem& item)
{
    const TPacketHeader header = CheckedPacketHeader(item, SystemGuid());
    const QByteArray body = ReadCheckedBody(item, header);

    // The sender is the recipient row of that GUID, whatever the case of its letters; the row's
    // own spelling names the sender inside the tables, so that one sender is one origin.
    const QString sender = header.SenderText();
    QString registeredSender;
    {
        TDataSet known(&Conn());
        known.SetCommandText(QStringLiteral("select fld_sn from tavro_exch_recipients where upper(fld_sn)=upper(:sn) order by id"));
        known.Parameters().ParamByName(QStringLiteral("sn")).SetValue(sender);
        known.Open();
        if (known.IsEmpty()) {
            const QString unknown = QStringLiteral("Import: the sender %1 of the packet \"%2\" is not among the recipients")
                                        .arg(sender, item.Path);
            LogLine(unknown);
            std::fflush(stdout);
            std::fputs(qPrintable(unknown + QLatin1Char('\n')), stderr);
            QString shown = sender;
            Dialogs().InputQuery(ExchangeText::ImportErrorCaption(), ExchangeText::UnknownSender(), shown);
            Abort();
        }
        registeredSender = known.Fields(0).AsString();
    }
    const qint32 sourceSystemId = SourceSystemIdOf(HeaderText(registeredSender));
    // The numbers under which peers may have stored rows that came from here.
    const QString ownGuid = SystemGuid();
    const QSet<qint32> ownSystemIds{SourceSystemIdOf(HeaderText(ownGuid)), SourceSystemIdOf(HeaderText(ownGuid.toUpper())),
                                    SourceSystemIdOf(HeaderText(ownGuid.toLower()))};
    TLinkBook book(Conn());

    const QVector<TPacketObject> packetObjects = ReadPacketObjects(body, item.FileName());
    QMap<QString, TImportObject> objects;
    TDataSet allObjects(&Conn());
    allObjects.SetCommandText(QStringLiteral("select * from tavro_objects"));

    // Rows pass.
    for (const TPacketObject& packetObject : packetObjects) {
        const QString& objectGuid = packetObject.ObjectGuid;
        QString tableName, objectName, caption;
        {
            TDataSet object(&Conn());
            object.SetCommandText(QStringLiteral("select * from tavro_objects where sf_guid=:guid"));
            object.Parameters().ParamByName(QStringLiteral("guid")).SetValue(objectGuid);
            object.Open();
            if (!object.IsEmpty()) {
                tableName = object.FieldByName(ObjectsColumn::TableName).AsString();
                objectName = object.FieldByName(ObjectsColumn::ObjName).AsString();
                caption = object.FieldByName(ObjectsColumn::Caption).AsString();
            }
        }
        const QStringList localColumns = TableColumns(Conn(), tableName);
        if (!HasColumn(localColumns, DataColumn::SfVersion) || !HasColumn(localColumns, DataColumn::SfSrcSysId)
            || !HasColumn(localColumns, DataColumn::SfSrcRowId))
            throw Exception(ExchangeText::ImportNotSupported().arg(objectName, caption));
        const QString table = QuotedName(tableName);

        LogLine(ExchangeText::ImportingTable() + tableName);
        TImportObject& imported = objects[objectGuid];
        imported.TableName = tableName;
        imported.Caption = caption;

        // The rows are read where they lie in the packet and their values bound from there.
        std::unique_ptr<TDataPacketView> rows;
        try {
            rows = std::make_unique<TDataPacketView>(packetObject.Body, TPacketChecksum::CoveredByContainer);
        } catch (const EDataPacketError&) {
            throw EPacketError(ExchangeText::DamagedPacket().arg(item.FileName()));
        }
        const QVector<TPacketField>& packetFields = rows->Fields();
        auto findField = [&](const QString& name) {
            for (int i = 0; i < packetFields.size(); ++i)
                if (packetFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        const int packetIdField = findField(QStringLiteral("id"));
        if (packetIdField < 0)
            throw Exception(ExchangeText::ImportNotSupported().arg(objectName, caption));
        const int packetOriginSystem = findField(QString(DataColumn::SfSrcSysId));
        const int packetOriginRow = findField(QString(DataColumn::SfSrcRowId));

        {
            TDataSet maxVersion(&Conn());
            maxVersion.SetCommandText(QStringLiteral("select MAX(sf_version) AS MaxVer from ") + table);
            maxVersion.Open();
            const TVariant value = maxVersion.Fields(0).Value();
            imported.NewVersion = value.IsEmptyOrNull() ? 0 : value.AsInteger() + 1;
        }

        // Copied columns: those the local table has and may be written, other than the key and
        // the exchange columns, in the packet's order and under the local spelling. A generated
        // column is read-only like a counter.
        struct TCopied {
            int PacketField;
            QString LocalName;
        };
        QVector<TCopied> copied;
        {
            QSet<QString> generated;
            TRowStatement columns(Conn(), QStringLiteral("select name from pragma_table_xinfo(?1) where hidden in (2, 3)"));
            columns.Bind(0, TVariant(tableName));
            while (columns.Next())
                generated.insert(columns.ColumnText(0).toUpper());
            TDataSet local(&Conn());
            local.SetCommandText(QStringLiteral("select * from ") + table + QStringLiteral(" limit 1"));
            local.Open();
            for (int field = 0; field < packetFields.size(); ++field) {
                const QString& name = packetFields[field].Name;
                if (IsExchangeColumnName(name) || generated.contains(name.toUpper()))
                    continue;
                const TField* localField = local.FindField(name);
                if (!localField || localField->Origin().isEmpty() || localField->Kind() == TFieldKind::AutoInc)
                    continue;
                copied.append({field, localField->FieldName()});
            }
        }

        QString insertColumns = QStringLiteral("id, sf_srcsysid, sf_srcrowid, sf_version");
        QString insertValues = QStringLiteral(":prmid, :prmsf_srcsysid, :prmsf_srcrowid, :prmsf_version");
        QString updateSet = QStringLiteral("sf_version=") + QString::number(imported.NewVersion);
        // What an update would replace: for each copied column whether its value changes, and the
        // value it holds now.
        QString replacedColumns;
        for (int i = 0; i < copied.size(); ++i) {
            const QString column = QuotedName(copied[i].LocalName);
            const QString parameter = QStringLiteral(":prm%1").arg(i);
            insertColumns += QStringLiteral(", ") + column;
            insertValues += QStringLiteral(", ") + parameter;
            updateSet += QStringLiteral(", ") + column + QLatin1Char('=') + parameter;
            replacedColumns += QStringLiteral("%1 is not ?%2, %1, ").arg(column).arg(i + 1);
        }
        TRowStatement insert(Conn(), QStringLiteral("insert into ") + table + QStringLiteral(" (") + insertColumns
                                         + QStringLiteral(") VALUES (") + insertValues + QLatin1Char(')'));
        TRowStatement update(Conn(), QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + updateSet
                                         + QStringLiteral(" where id=:prmid"));
        TRowStatement replaced(Conn(), QStringLiteral("select ") + replacedColumns + QStringLiteral("0 from ") + table
                                           + QStringLiteral(" where id=?%1").arg(copied.size() + 1));
        TRowStatement localVersion(Conn(), QStringLiteral("select sf_version from ") + table + QStringLiteral(" where id=?1"));
        Q_ASSERT(insert.ParameterCount() == 4 + copied.size());
        Q_ASSERT(update.ParameterCount() == copied.size() + 1);

        Progress().Hint(ExchangeText::UpdatingHint() + caption);
        imported.RowCount = int(rows->RowCount());
        Progress().Show(0, imported.RowCount);

        if (!FContext.GenId)
            throw EDatabaseError(QStringLiteral("No identifier generator is attached to the exchange"));
        qint64 nextId = FContext.GenId(tableName, imported.RowCount + 1);

        // Parameters by position, as they first appear in the two statements: the insert's four
        // fixed ones, then the copied columns; the update's copied columns, then its key.
        constexpr int kInsertFixed = 4;
        TIdMap versions;  // of the rows that came from the sender, by local id
        QSet<qint64> ownRows;            // rows of this installation the sender holds too
        TIdMap localIds = LocalIdsBySourceRow(Conn(), book, tableName, sourceSystemId, &versions, &ownRows);
        // A row holding a version no import gave it was changed here since; without any stamp of
        // the table (before the first import that kept one) nothing can tell.
        const QSet<qint64> stamps = book.Stamps(tableName);

        // Copied link fields whose targets are looked up while the rows are written: a target
        // row already here (from an earlier import, an earlier object of this packet or an
        // earlier row of this one) gives its local id at once, and the row is written once.
        struct TRowLink {
            int Copied;
            const TIdMap* Targets;
            int Early;  // in imported.EarlyLinks
        };
        QVector<TRowLink> rowLinks;
        std::vector<std::unique_ptr<TIdMap>> linkedIds;
        {
            TDataSet linkFields(&Conn());
            OpenLinkFields(linkFields, objectGuid);
            QHash<QString, int> entries;  // a field entered twice, with two targets, is left to the link pass
            for (linkFields.First(); !linkFields.Eof(); linkFields.Next())
                ++entries[linkFields.Fields(0).AsString().toUpper()];
            for (linkFields.First(); !linkFields.Eof(); linkFields.Next()) {
                const QString fieldName = linkFields.Fields(0).AsString();
                if (entries.value(fieldName.toUpper()) != 1)
                    continue;
                const auto copiedField = std::find_if(copied.cbegin(), copied.cend(), [&](const TCopied& c) {
                    return c.LocalName.compare(fieldName, Qt::CaseInsensitive) == 0;
                });
                const QString linkedTable = LinkedExchangeTable(Conn(), allObjects, linkFields.Fields(1).AsString());
                if (copiedField == copied.cend() || linkedTable.isEmpty())
                    continue;  // left to the link pass
                const TIdMap* targets = &localIds;
                if (linkedTable.compare(tableName, Qt::CaseInsensitive) != 0) {
                    linkedIds.push_back(std::make_unique<TIdMap>(
                        LocalIdsBySourceRow(Conn(), book, linkedTable, sourceSystemId)));
                    targets = linkedIds.back().get();
                }
                const QString key = fieldName.toUpper();
                if (!imported.EarlyLinkIndex.contains(key)) {
                    imported.EarlyLinkIndex.insert(key, int(imported.EarlyLinks.size()));
                    imported.EarlyLinks.append(TEarlyLink{{}, fieldName, linkedTable});
                }
                rowLinks.append({int(copiedField - copied.cbegin()), targets, imported.EarlyLinkIndex.value(key)});
            }
        }
        // Binds the value a copied column is written with: a link known here becomes the local id;
        // a link to a row not here yet is left empty (the sender's id would name an unrelated
        // row here), and the row is noted for the link pass (when unresolved is given).
        QVector<int> linkOfCopied(copied.size(), -1);
        for (int i = 0; i < rowLinks.size(); ++i)
            linkOfCopied[rowLinks[i].Copied] = i;
        struct TUnresolved {
            int Link;         // in rowLinks
            qint64 SenderId;  // the sender's value
        };
        QVector<TUnresolved> unresolved;  // of the current row
        auto bindCopied = [&](TRowStatement& statement, int position, int copiedIndex, QVector<TUnresolved>* unresolvedOut) {
            const TPacketValue& value = rows->Value(copied[copiedIndex].PacketField);
            const int link = linkOfCopied[copiedIndex];
            if (link >= 0) {
                if (const std::optional<qint64> key = LinkKeyOf(value)) {
                    if (const std::optional<qint64> target = rowLinks[link].Targets->Find(*key)) {
                        statement.BindInteger(position, *target);
                    } else {
                        if (unresolvedOut)
                            unresolvedOut->append({link, *key});
                        statement.BindNull(position);
                    }
                    return;
                }
            }
            BindPacketValue(statement, position, value);
        };
        int refused = 0;
        for (int row = 0; rows->NextRow(); ++row) {
            const TPacketValue& idValue = rows->Value(packetIdField);
            const std::optional<qint64> senderRow = LinkKeyOf(idValue);
            if (!senderRow) {
                // Without its id a row cannot be matched again: it would be inserted anew by every
                // import of the packet.
                ++refused;
                Progress().Show(row + 1);
                continue;
            }
            std::optional<qint64> local = localIds.Find(*senderRow);
            if (!local && packetOriginSystem >= 0 && packetOriginRow >= 0) {
                // A row of this installation coming back: the sender holds it under its own id
                // and names this installation and the row's id here as its origin.
                const std::optional<qint64> originSystem = LinkKeyOf(rows->Value(packetOriginSystem));
                const std::optional<qint64> originRow = LinkKeyOf(rows->Value(packetOriginRow));
                if (originSystem && originRow && ownSystemIds.contains(qint32(*originSystem))) {
                    localVersion.BindInteger(0, *originRow);
                    if (localVersion.Next()) {
                        while (localVersion.Next()) {
                        }
                        localIds.InsertIfAbsent(*senderRow, *originRow);
                        local = *originRow;
                        ownRows.insert(*originRow);
                        book.RememberRow(tableName, sourceSystemId, *senderRow, *originRow);
                    }
                }
            }
            unresolved.clear();
            qint64 writtenId;
            if (!local) {
                writtenId = nextId;
                insert.BindInteger(0, nextId);
                insert.BindInteger(1, sourceSystemId);
                BindPacketValue(insert, 2, idValue);
                insert.BindInteger(3, imported.NewVersion);
                for (int i = 0; i < copied.size(); ++i)
                    bindCopied(insert, kInsertFixed + i, i, &unresolved);
                insert.Execute();
                localIds.InsertIfAbsent(*senderRow, nextId);
            } else {
                writtenId = *local;
                for (int i = 0; i < copied.size(); ++i)
                    bindCopied(update, i, i, &unresolved);
                update.BindInteger(int(copied.size()), writtenId);
                const bool own = ownRows.contains(writtenId);
                bool changedHere = false;
                if (!stamps.isEmpty()) {
                    std::optional<qint64> version = versions.Find(writtenId);
                    if (!version) {
                        localVersion.BindInteger(0, writtenId);
                        if (localVersion.Next()) {
                            version = localVersion.ColumnInteger(0);
                            while (localVersion.Next()) {
                            }
                        }
                    }
                    changedHere = !version || !stamps.contains(*version);
                }
                if (changedHere || (own && !unresolved.isEmpty())) {
                    for (int i = 0; i < copied.size(); ++i)
                        bindCopied(replaced, i, i, nullptr);
                    replaced.BindInteger(int(copied.size()), writtenId);
                    if (replaced.Next()) {
                        // A row of this installation that travelled to the sender and back keeps a
                        // link the sender names by an id not known here: the sender holds the row
                        // of that link under an id of its own, most likely the copy of the very row
                        // the link names here.
                        QVector<bool> kept(copied.size(), false);
                        if (own) {
                            for (const TUnresolved& link : std::as_const(unresolved)) {
                                const int c = rowLinks[link.Link].Copied;
                                kept[c] = true;
                                const std::optional<qint64> old = replaced.ColumnInteger(2 * c + 1);
                                if (old)
                                    update.BindInteger(c, *old);
                            }
                        }
                        // What a change made here loses to the sender's values is logged, so that
                        // it does not vanish without a trace.
                        QStringList changes;
                        for (int i = 0; changedHere && i < copied.size(); ++i)
                            if (!kept[i] && replaced.ColumnInteger(2 * i).value_or(0) != 0)
                                changes << copied[i].LocalName + QLatin1Char('=')
                                               + (replaced.ColumnIsNull(2 * i + 1)
                                                      ? QStringLiteral("null")
                                                      : QLatin1Char('\'') + replaced.ColumnText(2 * i + 1) + QLatin1Char('\''));
                        while (replaced.Next()) {
                        }
                        if (!changes.isEmpty())
                            LogLine(QStringLiteral("Import: row id %1 of table %2, changed here, takes the sender's values; it held %3")
                                        .arg(writtenId)
                                        .arg(tableName, changes.join(QStringLiteral(", "))));
                    }
                }
                update.Execute();
            }
            for (const TUnresolved& link : std::as_const(unresolved))
                imported.EarlyLinks[rowLinks[link.Link].Early].Pending.append({writtenId, link.SenderId});
            ++nextId;
            Progress().Show(row + 1);
        }
        if (refused > 0)
            LogLine(QStringLiteral("Import: %1 rows of table %2 without an id refused").arg(refused).arg(tableName));
        book.AddStamp(tableName, imported.NewVersion);
        Progress().Hide();
    }

    // Links pass.
    TLinkMap links;
    for (const TPacketObject& packetObject : packetObjects) {
        const QString& objectGuid = packetObject.ObjectGuid;
        TDataSet linkFields(&Conn());
        OpenLinkFields(linkFields, objectGuid);
        if (linkFields.IsEmpty())
            continue;
        const TImportObject imported = objects.value(objectGuid);
        LogLine(ExchangeText::UpdatingLinksLog() + imported.Caption);
        Progress().Hint(ExchangeText::UpdatingLinksHint() + imported.Caption);
        if (!allObjects.Active())
            allObjects.Open();

        for (linkFields.First(); !linkFields.Eof(); linkFields.Next()) {
            const QString fieldName = linkFields.Fields(0).AsString();
            const QString linkObject = linkFields.Fields(1).AsString();
            if (!allObjects.Locate(QString(ObjectsColumn::ObjName), linkObject, TLocateOptions{true, false})) {
                LogLine(ExchangeText::LookupObjectNotFound() + linkObject);
                continue;
            }
            const QString linkedTable = allObjects.FieldByName(ObjectsColumn::TableName).AsString();
            if (linkedTable.isEmpty())
                continue;

            // A table without the exchange columns holds no row from another installation: its
            // links keep the sender's values, as links to rows nobody sent do.
            const QStringList linkedColumns = TableColumns(Conn(), linkedTable);
            if (!HasColumn(linkedColumns, DataColumn::SfSrcSysId) || !HasColumn(linkedColumns, DataColumn::SfSrcRowId))
                continue;

            Progress().Show(0, imported.RowCount);
            const auto earlyIndex = imported.EarlyLinkIndex.constFind(fieldName.toUpper());
            if (earlyIndex == imported.EarlyLinkIndex.constEnd()) {
                links.Prepare(Conn(), book, linkedTable, sourceSystemId);
                Progress().Show(links.Relink(Conn(), imported.TableName, fieldName, imported.NewVersion));
                continue;
            }
            // The rows written again hold this link as the packet gave it now.
            book.ForgetPending(imported.TableName, fieldName, imported.NewVersion);
            // Only the rows whose targets came later; the others point at local rows already.
            const TEarlyLink& early = imported.EarlyLinks[earlyIndex.value()];
            if (early.Pending.isEmpty())
                continue;
            const TIdMap targets = LocalIdsBySourceRow(Conn(), book, linkedTable, sourceSystemId);
            TRowStatement relink(Conn(), QStringLiteral("update ") + QuotedName(imported.TableName) + QStringLiteral(" set ")
                                             + QuotedName(fieldName) + QStringLiteral("=:prmnewid where id=:prmid"));
            int moved = 0;
            for (const auto& [rowId, senderId] : early.Pending) {
                const std::optional<qint64> target = targets.Find(senderId);
                if (!target) {
                    LogLine(QStringLiteral("Import: the link %1 of row id %2 of table %3 names row %4 of table %5 of the sender, "
                                           "which is not here yet; the link is set when that row arrives")
                                .arg(fieldName)
                                .arg(rowId)
                                .arg(imported.TableName)
                                .arg(senderId)
                                .arg(linkedTable));
                    book.AddPending({imported.TableName, rowId, fieldName, linkedTable, senderId}, sourceSystemId);
                    continue;
                }
                relink.Bind(0, TVariant(target.value()));
                relink.Bind(1, TVariant(rowId));
                relink.Execute();
                Progress().Show(++moved);
            }
        }
    }

    // Links left empty by earlier packets whose rows have arrived since.
    const QVector<TLinkBook::TPendingLink> pending = book.Pending(sourceSystemId);
    QString targetsOf;
    TIdMap targets;
    for (const TLinkBook::TPendingLink& link : pending) {
        if (link.LinkTable.compare(targetsOf, Qt::CaseInsensitive) != 0 || targetsOf.isEmpty()) {
            targetsOf = link.LinkTable;
            targets = LocalIdsBySourceRow(Conn(), book, link.LinkTable, sourceSystemId);
        }
        const std::optional<qint64> target = targets.Find(link.SourceRowId);
        if (!target)
            continue;
        TRowStatement restore(Conn(), QStringLiteral("update ") + QuotedName(link.Table) + QStringLiteral(" set ")
                                          + QuotedName(link.Field) + QStringLiteral("=?1 where id=?2"));
        restore.Bind(0, TVariant(target.value()));
        restore.Bind(1, TVariant(link.RowId));
        restore.Execute();
        book.Resolved(link);
        LogLine(QStringLiteral("Import: the link %1 of row id %2 of table %3 is set: its row has arrived")
                    .arg(link.Field)
                    .arg(link.RowId)
                    .arg(link.Table));
    }
    Progress().Hide();
}
