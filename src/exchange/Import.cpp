// Import of the inbox: every packet checked (addressed here, intact, from a known sender), its
// rows inserted or updated by their origin, then the link fields of the rows just written
// pointed at the local copies of the rows they link to.

#include "exchange/Uexchange.h"

#include "meta/MetaSchema.h"
#include "datapacket/DataPacketView.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "db/SqlDialect.h"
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
    linkFields.SetCommandText(
        QStringLiteral("select distinct rof.fld_name, rof.linkobject from tavro_objects_fields rof ,tavro_objects ro "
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
                                  + QStringLiteral(" from ") + QuotedName(conn, table) + QStringLiteral(" where sf_srcsysid=")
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
    case TPacketFieldKind::Smallint:
    case TPacketFieldKind::Word:
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc:
    case TPacketFieldKind::LargeInt: return value.Integer;
    case TPacketFieldKind::Currency:
        return value.Integer % 10000 == 0 ? std::optional<qint64>(value.Integer / 10000) : std::nullopt;
    case TPacketFieldKind::Float:
        if (std::isfinite(value.Float) && value.Float == std::floor(value.Float) && std::fabs(value.Float) < 9.0e15)
            return qint64(value.Float);
        return std::nullopt;
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo: {
        bool ok = false;
        const qint64 number = QByteArray(value.Bytes, value.Size).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default: return std::nullopt;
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
    case TPacketFieldKind::Smallint:
    case TPacketFieldKind::Word:
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc:
    case TPacketFieldKind::LargeInt:
    case TPacketFieldKind::Boolean: statement.BindInteger(position, value.Integer); return;
    case TPacketFieldKind::Currency:
        statement.BindDouble(position, TVariant::FromCurrencyScaled(value.Integer).AsFloat());
        return;
    case TPacketFieldKind::Float: statement.BindDouble(position, value.Float); return;
    case TPacketFieldKind::DateTime: statement.BindDateTimeText(position, value.Float); return;
    case TPacketFieldKind::Date:
    case TPacketFieldKind::Time: statement.Bind(position, TVariant(DateTextOfKind(value.Float, value.Kind))); return;
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo: statement.BindStaticText(position, value.Bytes, value.Size); return;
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
                FConn->Execute(QStringLiteral("drop table if exists gmd_exchange_links"));
            } catch (const Exception&) {
                // Gone with the connection at the latest.
            }
        }
    }

    void Prepare(TConnection& conn, const TLinkBook& book, const QString& linkedTable, qint32 sourceSystemIdNumber)
    {
        const QString sourceSystemId = QString::number(sourceSystemIdNumber);
        FConn = &conn;
        // Both engines look up an unqualified name among the session's temporary tables first.
        conn.Execute(QStringLiteral("create temporary table if not exists gmd_exchange_links "
                                    "(source_id integer primary key, local_id integer not null)"));
        conn.Execute(QStringLiteral("delete from gmd_exchange_links"));
        // The first row of an origin wins, as the first row found by a look-up would.
        conn.Execute(QStringLiteral("insert or ignore into gmd_exchange_links (source_id, local_id) select sf_srcrowid, id from ")
                     + QuotedName(conn, linkedTable) + QStringLiteral(" where sf_srcsysid=") + sourceSystemId
                     + QStringLiteral(" and ") + conn.Dialect().IsIntegerValue(QStringLiteral("sf_srcrowid"))
                     + QStringLiteral(" order by id"));
        const QString known = book.KnownRowsSelect(linkedTable, sourceSystemIdNumber);
        if (!known.isEmpty())
            conn.Execute(QStringLiteral("insert or ignore into gmd_exchange_links (source_id, local_id) ") + known);
    }

    // Points the link field of the rows of table at the version at the local rows; returns how
    // many were changed. A link the map does not know keeps its value.
    int Relink(TConnection& conn, const QString& table, const QString& fieldName, qint64 version)
    {
        const QString field = QuotedName(conn, table) + QLatin1Char('.') + QuotedName(conn, fieldName);
        return conn.Execute(QStringLiteral("update ") + QuotedName(conn, table) + QStringLiteral(" set ")
                            + QuotedName(conn, fieldName)
                            + QStringLiteral("=(select local_id from gmd_exchange_links where source_id=") + field
                            + QStringLiteral(") where sf_version=") + QString::number(version) + QStringLiteral(" and ") + field
                            + QStringLiteral(" in (select source_id from gmd_exchange_links)"));
    }

private:
    TConnection* FConn = nullptr;
};

bool IsExchangeColumnName(const QString& name)
{
    return name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
           || name.startsWith(QLatin1String("SF_"), Qt::CaseInsensitive);
}

// The sender of a packet: the recipient row of that GUID, whatever the case of its letters; the
// row's own spelling names the sender inside the tables, so that one sender is one origin. An
// unknown sender is reported and ends the import of the packet silently.
QString RegisteredSender(TDMExchange& exchange, const QString& sender, const TPacketItem& item)
{
    TDataSet known(&exchange.Conn());
    known.SetCommandText(QStringLiteral("select fld_sn from tavro_exch_recipients where upper(fld_sn)=upper(:sn) order by id"));
    known.Parameters().ParamByName(QStringLiteral("sn")).SetValue(sender);
    known.Open();
    if (known.IsEmpty()) {
        const QString unknown =
            QStringLiteral("Import: the sender %1 of the packet \"%2\" is not among the recipients").arg(sender, item.Path);
        exchange.LogLine(unknown);
        std::fflush(stdout);
        std::fputs(qPrintable(unknown + QLatin1Char('\n')), stderr);
        QString shown = sender;
        Dialogs().InputQuery(ExchangeText::ImportErrorCaption(), ExchangeText::UnknownSender(), shown);
        Abort();
    }
    return known.Fields(0).AsString();
}

// The numbers under which peers may have stored rows that came from here.
QSet<qint32> OwnSystemIds(const QString& ownGuid)
{
    return {SourceSystemIdOf(HeaderText(ownGuid)), SourceSystemIdOf(HeaderText(ownGuid.toUpper())),
            SourceSystemIdOf(HeaderText(ownGuid.toLower()))};
}

// What one packet's passes share: the sender, the link book, the objects met so far.
struct TPacketImport {
    TDMExchange& Exchange;
    const TPacketItem& Item;
    const TGenIdFunction& GenId;
    qint32 SourceSystemId;
    QSet<qint32> OwnSystemIds;
    TLinkBook Book;
    QMap<QString, TImportObject> Objects;  // by the object's GUID
    TDataSet AllObjects;                   // the metadata's objects, opened on the first need

    TPacketImport(TDMExchange& exchange, const TPacketItem& item, const TGenIdFunction& genId, qint32 sourceSystemId,
                  QSet<qint32> ownSystemIds)
        : Exchange(exchange),
          Item(item),
          GenId(genId),
          SourceSystemId(sourceSystemId),
          OwnSystemIds(std::move(ownSystemIds)),
          Book(exchange.Conn()),
          AllObjects(&exchange.Conn())
    {
        AllObjects.SetCommandText(QStringLiteral("select * from tavro_objects"));
    }
};

// The rows of one object of a packet written into its table: each row inserted, or updated when
// a row of that origin is here already; link fields whose targets are here point at them at once.
class TObjectRowsImport {
public:
    TObjectRowsImport(TPacketImport& packet, const TPacketObject& packetObject)
        : FPacket(packet), FConn(packet.Exchange.Conn()), FPacketObject(packetObject)
    {}

    void Run()
    {
        FindLocalObject();
        Log(ExchangeText::ImportingTable() + FTableName);
        FImported = &FPacket.Objects[FPacketObject.ObjectGuid];
        FImported->TableName = FTableName;
        FImported->Caption = FCaption;
        OpenPacketRows();
        FImported->NewVersion = NextVersion();
        ChooseCopiedColumns();
        PrepareStatements();

        Progress().Hint(ExchangeText::UpdatingHint() + FCaption);
        FImported->RowCount = int(FRows->RowCount());
        Progress().Show(0, FImported->RowCount);
        ReserveIds();
        ReadLocalRows();
        FindEarlyLinks();

        int refused = 0;
        for (int row = 0; FRows->NextRow(); ++row) {
            if (!WriteRow())
                ++refused;
            Progress().Show(row + 1);
        }
        if (refused > 0)
            Log(QStringLiteral("Import: %1 rows of table %2 without an id refused").arg(refused).arg(FTableName));
        FPacket.Book.AddStamp(FTableName, FImported->NewVersion);
        Progress().Hide();
    }

private:
    // A copied column: one the local table has and may be written, other than the key and the
    // exchange columns, by its place in the packet and under the local spelling.
    struct TCopied {
        int PacketField;
        QString LocalName;
    };
    // A copied link field whose targets are looked up while the rows are written.
    struct TRowLink {
        int Copied;
        const TIdMap* Targets;
        int Early;  // in FImported->EarlyLinks
    };
    // A link of the current row to a row not here yet.
    struct TUnresolved {
        int Link;         // in FRowLinks
        qint64 SenderId;  // the sender's value
    };
    // Parameters by position, as they first appear in the two statements: the insert's four
    // fixed ones, then the copied columns; the update's copied columns, then its key.
    static constexpr int kInsertFixed = 4;

    TProgress& Progress() { return FPacket.Exchange.Progress(); }
    void Log(const QString& line) { FPacket.Exchange.LogLine(line); }

    // 1. The local object of the packet's GUID, whose table must carry the exchange columns.
    void FindLocalObject()
    {
        {
            TDataSet object(&FConn);
            object.SetCommandText(QStringLiteral("select * from tavro_objects where sf_guid=:guid"));
            object.Parameters().ParamByName(QStringLiteral("guid")).SetValue(FPacketObject.ObjectGuid);
            object.Open();
            if (!object.IsEmpty()) {
                FTableName = object.FieldByName(ObjectsColumn::TableName).AsString();
                FObjectName = object.FieldByName(ObjectsColumn::ObjName).AsString();
                FCaption = object.FieldByName(ObjectsColumn::Caption).AsString();
            }
        }
        const QStringList localColumns = TableColumns(FConn, FTableName);
        if (!HasColumn(localColumns, DataColumn::SfVersion) || !HasColumn(localColumns, DataColumn::SfSrcSysId)
            || !HasColumn(localColumns, DataColumn::SfSrcRowId))
            throw Exception(ExchangeText::ImportNotSupported().arg(FObjectName, FCaption));
        FTable = QuotedName(FConn, FTableName);
    }

    // 2. The rows are read where they lie in the packet and their values bound from there; the
    // packet must name each row's id.
    void OpenPacketRows()
    {
        try {
            FRows = std::make_unique<TDataPacketView>(FPacketObject.Body, TPacketChecksum::CoveredByContainer);
        } catch (const EDataPacketError&) {
            throw EPacketError(ExchangeText::DamagedPacket().arg(FPacket.Item.FileName()));
        }
        FPacketIdField = PacketField(QStringLiteral("id"));
        if (FPacketIdField < 0)
            throw Exception(ExchangeText::ImportNotSupported().arg(FObjectName, FCaption));
        FPacketOriginSystem = PacketField(QString(DataColumn::SfSrcSysId));
        FPacketOriginRow = PacketField(QString(DataColumn::SfSrcRowId));
    }

    int PacketField(const QString& name) const
    {
        const QVector<TPacketField>& fields = FRows->Fields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // 3. The version the rows written now carry: one above the table's highest.
    qint64 NextVersion()
    {
        TDataSet maxVersion(&FConn);
        maxVersion.SetCommandText(QStringLiteral("select MAX(sf_version) AS MaxVer from ") + FTable);
        maxVersion.Open();
        const TVariant value = maxVersion.Fields(0).Value();
        return value.IsEmptyOrNull() ? 0 : value.AsInteger() + 1;
    }

    // 4. The copied columns, in the packet's order. A generated column is read-only like a counter.
    void ChooseCopiedColumns()
    {
        QSet<QString> generated;
        TRowStatement columns(FConn, FConn.Dialect().GeneratedColumnsSelect());
        columns.Bind(0, TVariant(FTableName));
        while (columns.Next())
            generated.insert(columns.ColumnText(0).toUpper());
        TDataSet local(&FConn);
        local.SetCommandText(QStringLiteral("select * from ") + FTable + QStringLiteral(" limit 1"));
        local.Open();
        const QVector<TPacketField>& packetFields = FRows->Fields();
        for (int field = 0; field < packetFields.size(); ++field) {
            const QString& name = packetFields[field].Name;
            if (IsExchangeColumnName(name) || generated.contains(name.toUpper()))
                continue;
            const TField* localField = local.FindField(name);
            if (!localField || localField->Origin().isEmpty() || localField->Kind() == TFieldKind::AutoInc)
                continue;
            FCopied.append({field, localField->FieldName()});
        }
    }

    // 5. The insert and the update of a row, the select of what an update would replace (for
    // each copied column whether its value changes, and the value it holds now), and the select
    // of a local row's version.
    void PrepareStatements()
    {
        QString insertColumns = QStringLiteral("id, sf_srcsysid, sf_srcrowid, sf_version");
        QString insertValues = QStringLiteral(":prmid, :prmsf_srcsysid, :prmsf_srcrowid, :prmsf_version");
        QString updateSet = QStringLiteral("sf_version=") + QString::number(FImported->NewVersion);
        QString replacedColumns;
        for (int i = 0; i < FCopied.size(); ++i) {
            const QString column = QuotedName(FConn, FCopied[i].LocalName);
            const QString parameter = QStringLiteral(":prm%1").arg(i);
            insertColumns += QStringLiteral(", ") + column;
            insertValues += QStringLiteral(", ") + parameter;
            updateSet += QStringLiteral(", ") + column + QLatin1Char('=') + parameter;
            replacedColumns += QStringLiteral("case when %1 is distinct from ?%2 then 1 else 0 end, %1, ").arg(column).arg(i + 1);
        }
        FInsert.emplace(FConn, QStringLiteral("insert into ") + FTable + QStringLiteral(" (") + insertColumns
                                   + QStringLiteral(") VALUES (") + insertValues + QLatin1Char(')'));
        FUpdate.emplace(FConn, QStringLiteral("UPDATE ") + FTable + QStringLiteral(" SET ") + updateSet
                                   + QStringLiteral(" where id=:prmid"));
        FReplaced.emplace(FConn, QStringLiteral("select ") + replacedColumns + QStringLiteral("0 from ") + FTable
                                     + QStringLiteral(" where id=?%1").arg(FCopied.size() + 1));
        FLocalVersion.emplace(FConn, QStringLiteral("select sf_version from ") + FTable + QStringLiteral(" where id=?1"));
        Q_ASSERT(FInsert->ParameterCount() == kInsertFixed + FCopied.size());
        Q_ASSERT(FUpdate->ParameterCount() == FCopied.size() + 1);
    }

    // 6. Ids for the rows that may be new, from the session's generator.
    void ReserveIds()
    {
        if (!FPacket.GenId)
            throw EDatabaseError(QStringLiteral("No identifier generator is attached to the exchange"));
        FNextId = FPacket.GenId(FTableName, FImported->RowCount + 1);
    }

    // 7. The rows of the table that came from the sender, with their versions, and the rows of
    // this installation the sender holds too. A row holding a version no import gave it was
    // changed here since; without any stamp of the table (before the first import that kept one)
    // nothing can tell.
    void ReadLocalRows()
    {
        FLocalIds = LocalIdsBySourceRow(FConn, FPacket.Book, FTableName, FPacket.SourceSystemId, &FVersions, &FOwnRows);
        FStamps = FPacket.Book.Stamps(FTableName);
    }

    // 8. The copied link fields whose targets are looked up while the rows are written: a target
    // row already here (from an earlier import, an earlier object of this packet or an earlier
    // row of this one) gives its local id at once, and the row is written once. A field entered
    // twice, with two targets, and a field whose object carries no origins are left to the link
    // pass.
    void FindEarlyLinks()
    {
        TDataSet linkFields(&FConn);
        OpenLinkFields(linkFields, FPacketObject.ObjectGuid);
        QHash<QString, int> entries;
        for (linkFields.First(); !linkFields.Eof(); linkFields.Next())
            ++entries[linkFields.Fields(0).AsString().toUpper()];
        for (linkFields.First(); !linkFields.Eof(); linkFields.Next()) {
            const QString fieldName = linkFields.Fields(0).AsString();
            if (entries.value(fieldName.toUpper()) != 1)
                continue;
            const auto copiedField = std::find_if(FCopied.cbegin(), FCopied.cend(), [&](const TCopied& c) {
                return c.LocalName.compare(fieldName, Qt::CaseInsensitive) == 0;
            });
            const QString linkedTable = LinkedExchangeTable(FConn, FPacket.AllObjects, linkFields.Fields(1).AsString());
            if (copiedField == FCopied.cend() || linkedTable.isEmpty())
                continue;
            const TIdMap* targets = &FLocalIds;
            if (linkedTable.compare(FTableName, Qt::CaseInsensitive) != 0) {
                FLinkedIds.push_back(
                    std::make_unique<TIdMap>(LocalIdsBySourceRow(FConn, FPacket.Book, linkedTable, FPacket.SourceSystemId)));
                targets = FLinkedIds.back().get();
            }
            const QString key = fieldName.toUpper();
            if (!FImported->EarlyLinkIndex.contains(key)) {
                FImported->EarlyLinkIndex.insert(key, int(FImported->EarlyLinks.size()));
                FImported->EarlyLinks.append(TEarlyLink{{}, fieldName, linkedTable});
            }
            FRowLinks.append({int(copiedField - FCopied.cbegin()), targets, FImported->EarlyLinkIndex.value(key)});
        }
        FLinkOfCopied = QVector<int>(FCopied.size(), -1);
        for (int i = 0; i < FRowLinks.size(); ++i)
            FLinkOfCopied[FRowLinks[i].Copied] = i;
    }

    // 9. One row of the packet: inserted when no row of its origin is here, else updated. A row
    // without its id cannot be matched again (every import of the packet would insert it anew):
    // it is refused, and false returned.
    bool WriteRow()
    {
        const TPacketValue& idValue = FRows->Value(FPacketIdField);
        const std::optional<qint64> senderRow = LinkKeyOf(idValue);
        if (!senderRow)
            return false;
        std::optional<qint64> local = FLocalIds.Find(*senderRow);
        if (!local)
            local = ReturningRow(*senderRow);
        FUnresolved.clear();
        qint64 writtenId;
        if (!local) {
            writtenId = FNextId;
            InsertRow(idValue, *senderRow);
        } else {
            writtenId = *local;
            UpdateRow(writtenId);
        }
        for (const TUnresolved& link : std::as_const(FUnresolved))
            FImported->EarlyLinks[FRowLinks[link.Link].Early].Pending.append({writtenId, link.SenderId});
        ++FNextId;
        return true;
    }

    // A row of this installation coming back: the sender holds it under its own id and names this
    // installation and the row's id here as its origin. Returns that local id when the row is here.
    std::optional<qint64> ReturningRow(qint64 senderRow)
    {
        if (FPacketOriginSystem < 0 || FPacketOriginRow < 0)
            return std::nullopt;
        const std::optional<qint64> originSystem = LinkKeyOf(FRows->Value(FPacketOriginSystem));
        const std::optional<qint64> originRow = LinkKeyOf(FRows->Value(FPacketOriginRow));
        if (!originSystem || !originRow || !FPacket.OwnSystemIds.contains(qint32(*originSystem)))
            return std::nullopt;
        FLocalVersion->BindInteger(0, *originRow);
        if (!FLocalVersion->Next())
            return std::nullopt;
        while (FLocalVersion->Next()) {
        }
        FLocalIds.InsertIfAbsent(senderRow, *originRow);
        FOwnRows.insert(*originRow);
        FPacket.Book.RememberRow(FTableName, FPacket.SourceSystemId, senderRow, *originRow);
        return *originRow;
    }

    void InsertRow(const TPacketValue& idValue, qint64 senderRow)
    {
        FInsert->BindInteger(0, FNextId);
        FInsert->BindInteger(1, FPacket.SourceSystemId);
        BindPacketValue(*FInsert, 2, idValue);
        FInsert->BindInteger(3, FImported->NewVersion);
        for (int i = 0; i < FCopied.size(); ++i)
            BindCopied(*FInsert, kInsertFixed + i, i, &FUnresolved);
        FInsert->Execute();
        FLocalIds.InsertIfAbsent(senderRow, FNextId);
    }

    void UpdateRow(qint64 localId)
    {
        for (int i = 0; i < FCopied.size(); ++i)
            BindCopied(*FUpdate, i, i, &FUnresolved);
        FUpdate->BindInteger(int(FCopied.size()), localId);
        const bool own = FOwnRows.contains(localId);
        const bool changedHere = ChangedHere(localId);
        if (changedHere || (own && !FUnresolved.isEmpty()))
            KeepOwnLinksAndLogLostChanges(localId, own, changedHere);
        FUpdate->Execute();
    }

    // Whether the local row holds a version no import gave it.
    bool ChangedHere(qint64 localId)
    {
        if (FStamps.isEmpty())
            return false;
        std::optional<qint64> version = FVersions.Find(localId);
        if (!version) {
            FLocalVersion->BindInteger(0, localId);
            if (FLocalVersion->Next()) {
                version = FLocalVersion->ColumnInteger(0);
                while (FLocalVersion->Next()) {
                }
            }
        }
        return !version || !FStamps.contains(*version);
    }

    // Before an update: a row of this installation that travelled to the sender and back keeps a
    // link the sender names by an id not known here (the sender holds the row of that link under
    // an id of its own, most likely the copy of the very row the link names here); what a change
    // made here loses to the sender's values is logged, so that it does not vanish without a trace.
    void KeepOwnLinksAndLogLostChanges(qint64 localId, bool own, bool changedHere)
    {
        TRowStatement& replaced = *FReplaced;
        for (int i = 0; i < FCopied.size(); ++i)
            BindCopied(replaced, i, i, nullptr);
        replaced.BindInteger(int(FCopied.size()), localId);
        if (!replaced.Next())
            return;
        QVector<bool> kept(FCopied.size(), false);
        if (own) {
            for (const TUnresolved& link : std::as_const(FUnresolved)) {
                const int c = FRowLinks[link.Link].Copied;
                kept[c] = true;
                const std::optional<qint64> old = replaced.ColumnInteger(2 * c + 1);
                if (old)
                    FUpdate->BindInteger(c, *old);
            }
        }
        QStringList changes;
        for (int i = 0; changedHere && i < FCopied.size(); ++i)
            if (!kept[i] && replaced.ColumnInteger(2 * i).value_or(0) != 0)
                changes << FCopied[i].LocalName + QLatin1Char('=')
                               + (replaced.ColumnIsNull(2 * i + 1)
                                      ? QStringLiteral("null")
                                      : QLatin1Char('\'') + replaced.ColumnText(2 * i + 1) + QLatin1Char('\''));
        while (replaced.Next()) {
        }
        if (!changes.isEmpty())
            Log(QStringLiteral("Import: row id %1 of table %2, changed here, takes the sender's values; it held %3")
                    .arg(localId)
                    .arg(FTableName, changes.join(QStringLiteral(", "))));
    }

    // Binds the value a copied column is written with: a link known here becomes the local id;
    // a link to a row not here yet is left empty (the sender's id would name an unrelated row
    // here), and the row is noted for the link pass (when unresolved is given).
    void BindCopied(TRowStatement& statement, int position, int copiedIndex, QVector<TUnresolved>* unresolved)
    {
        const TPacketValue& value = FRows->Value(FCopied[copiedIndex].PacketField);
        const int link = FLinkOfCopied[copiedIndex];
        if (link >= 0) {
            if (const std::optional<qint64> key = LinkKeyOf(value)) {
                if (const std::optional<qint64> target = FRowLinks[link].Targets->Find(*key)) {
                    statement.BindInteger(position, *target);
                } else {
                    if (unresolved)
                        unresolved->append({link, *key});
                    statement.BindNull(position);
                }
                return;
            }
        }
        BindPacketValue(statement, position, value);
    }

    TPacketImport& FPacket;
    TConnection& FConn;
    const TPacketObject& FPacketObject;
    TImportObject* FImported = nullptr;
    QString FTableName, FObjectName, FCaption;
    QString FTable;  // quoted
    std::unique_ptr<TDataPacketView> FRows;
    int FPacketIdField = -1, FPacketOriginSystem = -1, FPacketOriginRow = -1;
    QVector<TCopied> FCopied;
    std::optional<TRowStatement> FInsert, FUpdate, FReplaced, FLocalVersion;
    qint64 FNextId = 0;
    TIdMap FVersions;       // of the rows that came from the sender, by local id
    QSet<qint64> FOwnRows;  // rows of this installation the sender holds too
    TIdMap FLocalIds;       // local ids of the rows that came from the sender, by their id there
    QSet<qint64> FStamps;
    QVector<TRowLink> FRowLinks;
    std::vector<std::unique_ptr<TIdMap>> FLinkedIds;
    QVector<int> FLinkOfCopied;        // the index in FRowLinks of each copied column, -1 for none
    QVector<TUnresolved> FUnresolved;  // of the current row
};

// The links pass for one object of the packet: its link fields pointed at the local copies of
// the rows they name. A link whose target has not arrived keeps its place in the link book.
void RelinkObjectRows(TPacketImport& packet, TLinkMap& links, const TPacketObject& packetObject)
{
    TDMExchange& exchange = packet.Exchange;
    TConnection& conn = exchange.Conn();
    TDataSet linkFields(&conn);
    OpenLinkFields(linkFields, packetObject.ObjectGuid);
    if (linkFields.IsEmpty())
        return;
    const TImportObject imported = packet.Objects.value(packetObject.ObjectGuid);
    exchange.LogLine(ExchangeText::UpdatingLinksLog() + imported.Caption);
    exchange.Progress().Hint(ExchangeText::UpdatingLinksHint() + imported.Caption);
    TDataSet& allObjects = packet.AllObjects;
    if (!allObjects.Active())
        allObjects.Open();

    for (linkFields.First(); !linkFields.Eof(); linkFields.Next()) {
        const QString fieldName = linkFields.Fields(0).AsString();
        const QString linkObject = linkFields.Fields(1).AsString();
        if (!allObjects.Locate(QString(ObjectsColumn::ObjName), linkObject, TLocateOptions{true, false})) {
            exchange.LogLine(ExchangeText::LookupObjectNotFound() + linkObject);
            continue;
        }
        const QString linkedTable = allObjects.FieldByName(ObjectsColumn::TableName).AsString();
        if (linkedTable.isEmpty())
            continue;

        // A table without the exchange columns holds no row from another installation: its
        // links keep the sender's values, as links to rows nobody sent do.
        const QStringList linkedColumns = TableColumns(conn, linkedTable);
        if (!HasColumn(linkedColumns, DataColumn::SfSrcSysId) || !HasColumn(linkedColumns, DataColumn::SfSrcRowId))
            continue;

        exchange.Progress().Show(0, imported.RowCount);
        const auto earlyIndex = imported.EarlyLinkIndex.constFind(fieldName.toUpper());
        if (earlyIndex == imported.EarlyLinkIndex.constEnd()) {
            links.Prepare(conn, packet.Book, linkedTable, packet.SourceSystemId);
            exchange.Progress().Show(links.Relink(conn, imported.TableName, fieldName, imported.NewVersion));
            continue;
        }
        // The rows written again hold this link as the packet gave it now.
        packet.Book.ForgetPending(imported.TableName, fieldName, imported.NewVersion);
        // Only the rows whose targets came later; the others point at local rows already.
        const TEarlyLink& early = imported.EarlyLinks[earlyIndex.value()];
        if (early.Pending.isEmpty())
            continue;
        const TIdMap targets = LocalIdsBySourceRow(conn, packet.Book, linkedTable, packet.SourceSystemId);
        TRowStatement relink(conn, QStringLiteral("update ") + QuotedName(conn, imported.TableName) + QStringLiteral(" set ")
                                       + QuotedName(conn, fieldName) + QStringLiteral("=:prmnewid where id=:prmid"));
        int moved = 0;
        for (const auto& [rowId, senderId] : early.Pending) {
            const std::optional<qint64> target = targets.Find(senderId);
            if (!target) {
                exchange.LogLine(
                    QStringLiteral("Import: the link %1 of row id %2 of table %3 names row %4 of table %5 of the sender, "
                                   "which is not here yet; the link is set when that row arrives")
                        .arg(fieldName)
                        .arg(rowId)
                        .arg(imported.TableName)
                        .arg(senderId)
                        .arg(linkedTable));
                packet.Book.AddPending({imported.TableName, rowId, fieldName, linkedTable, senderId}, packet.SourceSystemId);
                continue;
            }
            relink.Bind(0, TVariant(target.value()));
            relink.Bind(1, TVariant(rowId));
            relink.Execute();
            exchange.Progress().Show(++moved);
        }
    }
}

// Links left empty by earlier packets whose rows have arrived since.
void RestoreArrivedLinks(TPacketImport& packet)
{
    TConnection& conn = packet.Exchange.Conn();
    const QVector<TLinkBook::TPendingLink> pending = packet.Book.Pending(packet.SourceSystemId);
    QString targetsOf;
    TIdMap targets;
    for (const TLinkBook::TPendingLink& link : pending) {
        if (link.LinkTable.compare(targetsOf, Qt::CaseInsensitive) != 0 || targetsOf.isEmpty()) {
            targetsOf = link.LinkTable;
            targets = LocalIdsBySourceRow(conn, packet.Book, link.LinkTable, packet.SourceSystemId);
        }
        const std::optional<qint64> target = targets.Find(link.SourceRowId);
        if (!target)
            continue;
        TRowStatement restore(conn, QStringLiteral("update ") + QuotedName(conn, link.Table) + QStringLiteral(" set ")
                                        + QuotedName(conn, link.Field) + QStringLiteral("=?1 where id=?2"));
        restore.Bind(0, TVariant(target.value()));
        restore.Bind(1, TVariant(link.RowId));
        restore.Execute();
        packet.Book.Resolved(link);
        packet.Exchange.LogLine(QStringLiteral("Import: the link %1 of row id %2 of table %3 is set: its row has arrived")
                                    .arg(link.Field)
                                    .arg(link.RowId)
                                    .arg(link.Table));
    }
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
    const qint32 sourceSystemId = SourceSystemIdOf(HeaderText(RegisteredSender(*this, header.SenderText(), item)));
    TPacketImport packet(*this, item, FContext.GenId, sourceSystemId, OwnSystemIds(SystemGuid()));
    const QVector<TPacketObject> packetObjects = ReadPacketObjects(body, item.FileName());

    // Rows pass.
    for (const TPacketObject& packetObject : packetObjects)
        TObjectRowsImport(packet, packetObject).Run();

    // Links pass.
    TLinkMap links;
    for (const TPacketObject& packetObject : packetObjects)
        RelinkObjectRows(packet, links, packetObject);

    RestoreArrivedLinks(packet);
    Progress().Hide();
}
