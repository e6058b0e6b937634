/*
 * Reads what an export needs to know about one recipient: its identity, its last packet number and
 * the objects configured for it with the version last sent. Null numbers are kept as they are in
 * the rows, and the small accessors turn them into starting values.
 */
#include "exchange/ExchangeConfig.h"

#include "meta/MetaSchema.h"
#include "db/DataSet.h"

using namespace Meta;

qint32 TExchangeRecipient::NextPacketNumber() const
{
    // After packet 41 this gives 42. It only computes; the caller stores the number.
    return LastPktNum.IsEmptyOrNull() ? 1 : qint32(LastPktNum.AsInteger() + 1);
}

int TExchangeConfigRow::ObjectId() const { return Object.IsEmptyOrNull() ? 0 : int(Object.AsInteger()); }

// With 0 as the last version, a first export takes the rows with versions above 0.
qint64 TExchangeConfigRow::LastVersionOrZero() const { return LastVersion.IsEmptyOrNull() ? 0 : LastVersion.AsInteger(); }

std::optional<TExchangeRecipient> ReadRecipient(TConnection& conn, int recipientId)
{
    TDataSet query(&conn);
    query.SetCommandText(QStringLiteral("select * from ") + TableExchRecipients + QStringLiteral(" where id=")
                         + QString::number(recipientId));
    query.Open();
    if (query.IsEmpty())
        return std::nullopt;
    TExchangeRecipient recipient;
    recipient.Id = recipientId;
    recipient.Sn = query.FieldByName(ExchRecipientsColumn::FldSn).AsString();
    recipient.LastPktNum = query.FieldByName(ExchRecipientsColumn::FldLastPktNum).Value();
    return recipient;
}

// A recipient without configured objects gives an empty list, not an error.
QVector<TExchangeConfigRow> ReadExchangeConfig(TConnection& conn, int recipientId)
{
    TDataSet query(&conn);
    query.SetCommandText(QStringLiteral("select * from ") + TableExchConfig + QStringLiteral(" where fld_recipient=")
                         + QString::number(recipientId));
    query.Open();
    QVector<TExchangeConfigRow> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows.append({query.FieldByName(ExchConfigColumn::FldObject).Value(),
                     query.FieldByName(ExchConfigColumn::FldLastVersion).Value()});
    return rows;
}
