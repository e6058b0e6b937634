#pragma once
// TBIMP: reads the rows of one exported object into its object body, 100 records per fetch,
// reporting after every fetch how many it has read so far, so the caller can move the progress
// bar.
//
// Values travel as the sender's database holds them. A column's packet kind is the one its
// declared type names while every value of the column is stored the way a column of that kind
// stores it and comes back identical through it; a column holding anything else (2.5 or
// 5 000 000 000 in an integer column, bytes in a text column, a date in another text form) travels
// as a Variant column whose values keep their own storage class, so the recipient stores them as
// they were instead of truncated, rounded or re-encoded.

#include "datapacket/PacketField.h"
#include "util/Variant.h"
#include "db/FieldKind.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class TConnection;

// The packet field kind that keeps the values of a data-access field kind without loss.
TPacketFieldKind PacketKindOf(TFieldKind kind);

// The text a date kind stores its value as: "yyyy-MM-dd" for Date, "HH:mm:ss[.zzz]" for Time,
// the ISO date and time (the time left out at midnight) for DateTime.
QString DateTextOfKind(double value, TPacketFieldKind kind);

class TBIMP {
public:
    static constexpr int kPacketRecords = 100;

    std::function<void(int recordsRead)> OnFetched;

    // Runs sql (the columns of table, "?1" and "?2" bound to low and high) and keeps every row.
    // Returns the number of rows read. A value no packet kind can hold raises Exception naming
    // the table, the row's id and the column; nothing is kept then.
    int ReadAll(TConnection& conn, const QString& table, const QString& sql, qint64 low, qint64 high);

    const QVector<TPacketField>& Fields() const { return FFields; }
    int RecordCount() const { return FRowCount; }
    // The rows read, saved as one data packet.
    QByteArray SaveToBytes() const;

private:
    QVector<TPacketField> FFields;
    // The values as the database gave them, row after row: a storage class byte (SQLITE_INTEGER,
    // SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL), then 8 bytes of a number, or a 4-byte
    // length and the bytes of a text (UTF-8) or blob.
    QByteArray FRaw;
    int FRowCount = 0;
};
