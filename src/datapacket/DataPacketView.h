#pragma once
// TDataPacketView: a data packet read where it lies, one row at a time, its values views into the
// packet's own bytes. The import binds them to its statements as they are, with no copy and no
// conversion of texts through QString; ReadDataPacket (DataPacketIo.h) builds its rows of variants
// from the same view, so both make every check of the format (DataPacketFormat.h).

#include "datapacket/PacketField.h"
#include "util/Variant.h"

#include <QByteArrayView>
#include <QVector>

// One value of the current row.
struct TPacketValue {
    TPacketFieldKind Kind = TPacketFieldKind::Variant;  // the value's own kind: a Variant field's tag
    bool IsNull = true;
    qint64 Integer = 0;           // Smallint, Word, Integer, AutoInc, LargeInt, Boolean (0/1), Currency (x 10000)
    double Float = 0;             // Float, Date, Time, DateTime
    const char* Bytes = nullptr;  // String and Memo (valid UTF-8), Blob
    qsizetype Size = 0;

    // The value as a client data set keeps it (PacketFieldKindVarType of its kind).
    TVariant ToVariant() const;
};

// Whether the view computes the packet's own checksum: not when the bytes came inside a container
// whose checksum over them has just been verified (a packet file's body).
enum class TPacketChecksum { Verify, CoveredByContainer };

class TDataPacketView {
public:
    // Checks the header, the checksum and the field definitions. Raises EDataPacketError naming
    // the failed check. The bytes are not copied: they must outlive the view.
    explicit TDataPacketView(QByteArrayView packet, TPacketChecksum checksum = TPacketChecksum::Verify);

    const QVector<TPacketField>& Fields() const { return FFields; }
    quint32 RowCount() const { return FRowCount; }

    // Reads the next row, checking each of its values. False after the last row, once it is
    // known that nothing follows it. EDataPacketError for a damaged row.
    bool NextRow();
    const TPacketValue& Value(int field) const { return FValues[field]; }

private:
    void ReadValue(TPacketValue& value, TPacketFieldKind kind, int field);

    QByteArrayView FPacket;
    qsizetype FPosition = 0;
    qsizetype FEnd = 0;  // where the trailer starts
    QVector<TPacketField> FFields;
    quint32 FRowCount = 0;
    quint32 FRow = 0;  // rows read so far
    QVector<TPacketValue> FValues;
};
