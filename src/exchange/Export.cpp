// Export for one recipient: the rows changed since the last export to it, one packet file.

#include "exchange/Uexchange.h"

#include "meta/MetaSchema.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "exchange/ExchangeConfig.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/ObjectBodyReader.h"
#include "exchange/PacketDataSet.h"
#include "exchange/PacketFile.h"
#include "exchange/SqlNames.h"

using namespace Meta;

namespace {

// Rolls the transaction back unless it was committed.
class TTransaction {
public:
    explicit TTransaction(TConnection& conn) : FConn(conn) { FConn.BeginTrans(); }
    // A destructor that throws while another exception is under way would end the program, so a
    // failed rollback is dropped here.
    ~TTransaction()
    {
        if (FOpen) {
            try {
                FConn.RollbackTrans();
            } catch (const Exception&) {
            }
        }
    }
    void Commit()
    {
        // The flag is cleared only after the commit succeeds; if it throws, the transaction can
        // still be rolled back.
        FConn.CommitTrans();
        FOpen = false;
    }
    void Rollback()
    {
        // Cleared first, so the destructor does not try a failed rollback a second time.
        FOpen = false;
        FConn.RollbackTrans();
    }

private:
    TConnection& FConn;
    bool FOpen = true;
};

}  // namespace

// Runs the whole export in one transaction: reads the recipient and its configuration, lets
// ExportObject collect the changed rows of each object, and writes them as one packet. The
// versions sent and the packet number are stored only if all of it succeeds. Any error is logged
// and passed on to the caller.
void TDMExchange::ExportFor(int recipientId)
{
    TClientDataSet exportCds;
    try {
        TTransaction transaction(Conn());
        try {
            const std::optional<TExchangeRecipient> recipient = ReadRecipient(Conn(), recipientId);
            if (!recipient)
                throw Exception(ExchangeText::NoSuchRecipient() + QString::number(recipientId));
            const qint32 packetNumber = recipient->NextPacketNumber();

            const QVector<TExchangeConfigRow> config = ReadExchangeConfig(Conn(), recipientId);
            if (config.isEmpty())
                Abort();

            RecreatePacketDataSet(exportCds);
            TCommand advance(&Conn());
            advance.SetCommandText(
                QStringLiteral("update tavro_exch_config set fld_lastversion=:lv, fld_lastdate=:ld, fld_sentpktnum=:pn "
                               "where (fld_recipient=:rec) and (fld_object=:oid)"));
            bool anyUnchanged = false;
            for (const TExchangeConfigRow& row : config) {
                const int objectId = row.ObjectId();
                qint64 lastVersion = row.LastVersionOrZero();
                QString objectGuid;
                QByteArray body;
                int count = 0;
                // lastVersion goes in as the version last sent and comes back as the highest one
                // in this packet. That value goes into both the configuration row and the packet.
                const TObjectOutcome outcome = ExportObject(objectId, lastVersion, objectGuid, body, count);
                // An unchanged object is left out and the others still travel; only when nothing at
                // all is sent does the export end silently.
                if (outcome == TObjectOutcome::Unchanged)
                    anyUnchanged = true;
                // An object with nothing to send keeps its configuration row as it was and is not
                // in the packet.
                if (count < 1)
                    continue;
                TParams& params = advance.Parameters();
                params.ParamByName(QStringLiteral("lv")).SetValue(lastVersion);
                params.ParamByName(QStringLiteral("ld")).SetValue(TVariant::FromDateTime(Now()));
                params.ParamByName(QStringLiteral("pn")).SetValue(int(packetNumber));
                params.ParamByName(QStringLiteral("rec")).SetValue(recipientId);
                params.ParamByName(QStringLiteral("oid")).SetValue(objectId);
                advance.Execute();
                exportCds.Append({objectGuid, lastVersion, body});
            }

            // When no object was unchanged, all of them had no versioned rows at all; the export
            // then commits without a file and without using up a packet number.
            if (exportCds.IsEmpty()) {
                if (anyUnchanged)
                    Abort();
            } else {
                const QString fileName = PacketFileName(OutboxFolder(), recipient->Sn, packetNumber);
                // The file is written before the commit. If writing fails, the rollback takes back
                // the advanced versions, so the next export selects the same rows again.
                WritePacketFile(fileName, packetNumber, SystemGuid(), recipient->Sn, exportCds.SaveToBytes());
                TCommand numbered(&Conn());
                numbered.SetCommandText(QStringLiteral("update tavro_exch_recipients set fld_lastpktnum=:pn  where id=:rid"));
                numbered.Parameters().ParamByName(QStringLiteral("pn")).SetValue(int(packetNumber));
                numbered.Parameters().ParamByName(QStringLiteral("rid")).SetValue(recipientId);
                numbered.Execute();
            }
            transaction.Commit();
        } catch (const Exception& e) {
            // A failed rollback is only logged, so that the error that caused it is the one
            // rethrown.
            try {
                transaction.Rollback();
            } catch (const Exception& rollbackError) {
                LogLine(rollbackError.Message());
            }
            LogLine(e.Message());
            throw;
        }
    } catch (...) {
        Progress().Hide();
        try {
            FlushLog();
        } catch (const Exception&) {
            // The export's own error is the one to report.
        }
        throw;
    }
    // This runs after the commit, so an error while writing the log reaches the caller but does
    // not undo the export.
    FlushLog();
}

// Collects one object and returns its record count, without updating the configuration or writing
// a packet. A count of 0 does not say whether the object was unchanged or had no versioned rows.
int TDMExchange::ExportOneObject(int objectId, qint64& lastVersion, QString& objectGuid, QByteArray& body)
{
    int count = 0;
    ExportObject(objectId, lastVersion, objectGuid, body, count);
    return count;
}

// Reads the rows of one object whose version is above lastVersion into body. A missing object, an
// empty table name or a table without sf_version raises. objectGuid is filled as soon as the
// object is found, whereas lastVersion changes only when there are rows to read.
TDMExchange::TObjectOutcome TDMExchange::ExportObject(int objectId, qint64& lastVersion, QString& objectGuid, QByteArray& body,
                                                      int& count)
{
    count = 0;
    QString tableName;
    QString objectName;
    {
        TDataSet object(&Conn());
        object.SetCommandText(QStringLiteral("select table_name, obj_name, sf_guid from tavro_objects where id=")
                              + QString::number(objectId));
        object.Open();
        if (object.IsEmpty())
            throw Exception(ExchangeText::ObjectNotFound().arg(objectId));
        tableName = object.FieldByName(ObjectsColumn::TableName).AsString();
        objectName = object.FieldByName(ObjectsColumn::ObjName).AsString();
        objectGuid = object.FieldByName(ObjectsColumn::SfGuid).AsString();
    }
    LogLine(ExchangeText::ExportingObject() + objectName);
    if (tableName.isEmpty())
        throw Exception(ExchangeText::ObjectWithoutTable().arg(objectName));
    if (!HasColumn(TableColumns(Conn(), tableName), DataColumn::SfVersion))
        throw Exception(ExchangeText::TableNotPrepared().arg(objectName));
    const QString table = QuotedName(Conn(), tableName);

    // The highest version and the number of rows above the last one sent, in one pass over the
    // table. When the highest version is an integer every other version is a number at most as
    // high, so the window's upper bound leaves none of them out of that count; otherwise (a
    // fraction or a text among the versions) the window is counted on its own.
    TDataSet work(&Conn());
    // The case gives Null for rows already sent, and Count skips Nulls. With versions 3, 5 and 8
    // and a last version of 5, MaxVer is 8 and CountID is 1.
    work.SetCommandText(
        QStringLiteral("select MAX(sf_version) as MaxVer, Count(case when sf_version>:P01 then ID end) as CountID from ")
        + table);
    work.Parameters().ParamByName(QStringLiteral("P01")).SetValue(lastVersion);
    work.Open();
    const TVariant maxVersionValue = work.Fields(0).Value();
    TVariant windowCount = work.Fields(1).Value();
    work.Close();
    // MAX is Null for an empty table and also when every sf_version is Null.
    if (maxVersionValue.IsEmptyOrNull())
        return TObjectOutcome::NoVersionedRows;
    const qint64 maxVersion = maxVersionValue.AsInteger();
    // Kept apart because lastVersion is overwritten before the rows are read, and the read still
    // needs the old lower bound.
    const qint64 windowLow = lastVersion;
    if (lastVersion >= maxVersion) {
        LogLine(ExchangeText::NothingChanged());
        return TObjectOutcome::Unchanged;
    }

    // The lower bound is left out and the upper one included, so consecutive exports meet without
    // overlap: versions above 0 up to 8, then above 8 up to 12.
    const QString window = QStringLiteral(" where (sf_version>:P01) and (sf_version<=:P02)");
    // The bound is the highest version turned into an integer, so rows may lie beyond it. Counting
    // with the same window as the read keeps the two in step.
    if (!maxVersionValue.IsOrdinal()) {
        work.SetCommandText(QStringLiteral("select Count(ID) as CountID from ") + table + window);
        work.Parameters().ParamByName(QStringLiteral("P01")).SetValue(lastVersion);
        work.Parameters().ParamByName(QStringLiteral("P02")).SetValue(maxVersion);
        work.Open();
        windowCount = work.Fields(0).Value();
        work.Close();
    }
    if (windowCount.IsEmptyOrNull() || windowCount.AsInteger() == 0) {
        LogLine(ExchangeText::NothingChanged());
        return TObjectOutcome::Unchanged;
    }
    // The progress range is an int, so a larger count is capped at 2147483647; the export itself
    // is not cut short.
    Progress().Show(0, int(qMin<qint64>(windowCount.AsInteger(), std::numeric_limits<int>::max())));
    lastVersion = maxVersion;

    TBIMP reader;
    // Called with the running number of records while ReadAll works. It must be set before that
    // call.
    reader.OnFetched = [this](int recordsRead) {
        Progress().Show(recordsRead);
        Progress().Hint(ExchangeText::Loaded() + QString::number(recordsRead));
        Progress().ProcessMessages();
    };
    count =
        reader.ReadAll(Conn(), tableName,
                       QStringLiteral("select * from ") + table + QStringLiteral(" where (sf_version>?1) and (sf_version<=?2)"),
                       windowLow, maxVersion);
    LogLine(ExchangeText::Exported().arg(count));
    body = reader.SaveToBytes();
    Progress().Hide();
    // The count from the read itself decides the outcome, not the earlier one. If it is 0,
    // lastVersion has already moved, but ExportFor skips the object and stores nothing.
    return count > 0 ? TObjectOutcome::Exported : TObjectOutcome::Unchanged;
}
