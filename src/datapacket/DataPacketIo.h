#pragma once
// The writer and the reader of the data packet, behind TClientDataSet's Save and Load.

#include "datapacket/PacketField.h"
#include "util/Variant.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The kind a value of a Variant field is tagged with, by the value's type; Variant for a type
// that such a field does not keep (TClientDataSet converts those first).
TPacketFieldKind VariantValueKind(TVarType type);

// Rows hold values already in their field kind's variant type (TClientDataSet keeps them so).
// Raises EDatabaseError for a Null in a required field, EWriteError for a value too long for
// the format.
QByteArray WriteDataPacket(const QVector<TPacketField>& fields, const QVector<TVariantArray>& rows);

// Writes a data packet value by value, for writers that hold their rows in a form of their own
// (the export keeps the database's own values): the header and the field definitions first, then
// for every row its null map and the values that are not Null, in field order, each in the form
// of its field's kind (a Variant field's value after its tag). EWriteError for what the format
// cannot hold.
class TDataPacketBuilder {
public:
    TDataPacketBuilder(const QVector<TPacketField>& fields, quint32 rowCount, qsizetype expectedSize = 0);

    void PutNullMap(const char* bytes, qsizetype size);  // NullMapBytes(field count) bytes
    void PutVariantTag(TPacketFieldKind kind);
    // Smallint, Word, Integer, AutoInc, LargeInt, Boolean (0/1) and Currency (the amount x 10000).
    void PutInteger(TPacketFieldKind kind, qint64 value);
    void PutDouble(double value);  // Float, Date, Time, DateTime
    // String and Memo (UTF-8 bytes), Blob.
    void PutCounted(const char* bytes, qsizetype size, const QString& fieldName);
    // The packet with its trailer; the builder is empty afterwards.
    QByteArray Finish();

private:
    QByteArray FBytes;
};

// Reads a whole packet; raises EDataPacketError naming the failed check. Fills the outputs only
// on success.
void ReadDataPacket(const QByteArray& packet, QVector<TPacketField>& fields, QVector<TVariantArray>& rows);
