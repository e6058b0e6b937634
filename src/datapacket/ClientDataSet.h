#pragma once
// TClientDataSet: a data set held wholly in memory, with field definitions and rows of values,
// that saves itself to and loads itself from the binary data packet (DataPacketFormat.h). The
// exchange builds its packets and object bodies with it and reads them back on import.
//
// Rows are reached by index or through a cursor (First, Next, Eof, FieldValue), the cursor
// walking the way the exchange walks its packet: Delete leaves it on the row that followed.

#include "datapacket/PacketField.h"
#include "util/Exceptions.h"
#include "util/Variant.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class QIODevice;

// A packet that cannot be loaded: damaged, truncated, or not a data packet at all. The message
// names the check that failed.
GMD_DECLARE_EXCEPTION(EDataPacketError, EReadError)

enum class TFieldRequirement { Optional, Required };

class TClientDataSet {
public:
    // Field definitions. Fields are added while the data set holds no rows; names are unique
    // without regard to case ("Duplicate field name 'X'" otherwise, EDatabaseError).
    void AddField(const QString& name, TPacketFieldKind kind, int size = 0,
                  TFieldRequirement requirement = TFieldRequirement::Optional);
    int FieldCount() const { return int(FFields.size()); }
    const TPacketField& Field(int index) const;
    const QVector<TPacketField>& Fields() const { return FFields; }
    int FindField(const QString& name) const;   // -1 when absent
    int FieldIndex(const QString& name) const;  // raises "Field 'X' not found" (EDatabaseError)

    // Rows. Values are kept in the variant type of their field's kind (PacketFieldKindVarType): a value
    // given in another type is converted, one that does not fit raises EConvertError naming the
    // field; Null and Unassigned are stored as Null.
    int RecordCount() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.isEmpty(); }
    const TVariant& Value(int row, int field) const;
    const TVariant& Value(int row, const QString& fieldName) const { return Value(row, FieldIndex(fieldName)); }
    void SetValue(int row, int field, const TVariant& value);
    void SetValue(int row, const QString& fieldName, const TVariant& value) { SetValue(row, FieldIndex(fieldName), value); }
    const TVariantArray& Row(int row) const;
    void DeleteRow(int row);

    // The cursor. Append adds a row at the end (the values in field order, missing ones Null)
    // and puts the cursor on it; Delete removes the row under the cursor.
    void Append(const TVariantArray& values = {});
    void Append(TVariantArray&& values);  // the same, taking the values over instead of copying them
    void First() { FCursor = 0; }
    void Next();
    bool Eof() const { return FCursor >= RecordCount(); }
    int RecNo() const { return FCursor; }
    const TVariant& FieldValue(const QString& name) const;
    void SetFieldValue(const QString& name, const TVariant& value);
    void Delete();

    void EmptyDataSet();  // drops the rows, keeps the fields
    void Clear();         // drops rows and fields

    // Saving checks that required fields hold values ("Field 'X' must have a value",
    // EDatabaseError). Loading replaces fields and rows only when the whole packet is sound;
    // a bad packet raises EDataPacketError and leaves the data set as it was.
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& packet);
    void SaveToStream(QIODevice& stream) const;      // EWriteError when the device refuses bytes
    void LoadFromStream(QIODevice& stream);          // reads the device to its end
    void SaveToFile(const QString& fileName) const;  // EFCreateError, EWriteError
    void LoadFromFile(const QString& fileName);      // EFOpenError, EDataPacketError

private:
    int CheckedCursor() const;

    QVector<TPacketField> FFields;
    QVector<TVariantArray> FRows;
    int FCursor = 0;
};
