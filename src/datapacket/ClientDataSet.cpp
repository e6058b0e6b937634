#include "datapacket/ClientDataSet.h"
#include "datapacket/DataPacketFormat.h"
#include "datapacket/DataPacketIo.h"
#include "datapacket/FreshFileWrite.h"
#include "util/FileErrors.h"
#include "util/FreshFile.h"

#include <QFile>
#include <QIODevice>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void OutOfRange(const TPacketField& field, const TVariant& value)
{
    throw EConvertError(QStringLiteral("value %1 is out of range for %2").arg(value.AsString(), PacketFieldKindName(field.Kind)));
}

qint64 IntegerIn(const TPacketField& field, const TVariant& value, qint64 low, qint64 high)
{
    qint64 v = value.AsInteger();
    if (v < low || v > high)
        OutOfRange(field, value);
    return v;
}

// The value in the variant type its field keeps, or an error naming the field.
// A value for a Variant field: in one of the types such a field keeps.
TVariant NormalizedVariant(const TPacketField& field, const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::Byte: return TVariant::FromInteger(value.AsInteger(), TVarType::Smallint);
    case TVarType::Smallint:
    case TVarType::Word:
    case TVarType::Integer: {
        // Keeps its type unless its value does not fit it (then it travels as 64 bits).
        qint64 v = value.AsInteger();
        bool fits = value.Type() == TVarType::Smallint ? (v >= -32768 && v <= 32767)
                    : value.Type() == TVarType::Word
                        ? (v >= 0 && v <= 65535)
                        : (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max());
        return fits ? value : TVariant(v);
    }
    case TVarType::LongWord: return TVariant(value.AsInteger());
    case TVarType::Single: return TVariant(value.AsFloat());
    case TVarType::Date:
        if (!DataPacketFormat::IsDateInRange(value.AsFloat()))
            OutOfRange(field, value);
        return value;
    default: Q_ASSERT(VariantValueKind(value.Type()) != TPacketFieldKind::Variant); return value;
    }
}

// Null, and values that already have their kept type and cannot be out of range: kept as they are.
bool KeptAsIs(const TPacketField& field, const TVariant& value)
{
    if (value.IsNull())
        return true;
    switch (field.Kind) {
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo:
    case TPacketFieldKind::Blob:
    case TPacketFieldKind::Float:
    case TPacketFieldKind::LargeInt:
    case TPacketFieldKind::Boolean:
    case TPacketFieldKind::Currency: return value.Type() == PacketFieldKindVarType(field.Kind);
    default: return false;
    }
}

TVariant Normalized(const TPacketField& field, const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return TVariant::Null();
    if (KeptAsIs(field, value))
        return value;
    try {
        switch (field.Kind) {
        case TPacketFieldKind::Smallint: return TVariant::FromInteger(IntegerIn(field, value, -32768, 32767), TVarType::Smallint);
        case TPacketFieldKind::Word: return TVariant::FromInteger(IntegerIn(field, value, 0, 65535), TVarType::Word);
        case TPacketFieldKind::Integer:
        case TPacketFieldKind::AutoInc:
            return TVariant(int(IntegerIn(field, value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
        case TPacketFieldKind::LargeInt: return TVariant(qint64(value.AsInteger()));
        case TPacketFieldKind::Float: return TVariant(value.AsFloat());
        case TPacketFieldKind::Currency: {
            double amount = value.AsFloat();
            if (!(std::fabs(amount) < 922337203685477.0))
                OutOfRange(field, value);
            return TVariant::FromCurrency(amount);
        }
        case TPacketFieldKind::Date:
        case TPacketFieldKind::Time:
        case TPacketFieldKind::DateTime: {
            TDateTime date = value.AsDateTime();
            if (!DataPacketFormat::IsDateInRange(date))
                OutOfRange(field, value);
            return TVariant::FromDateTime(date);
        }
        case TPacketFieldKind::Boolean: return TVariant(value.AsBoolean());
        case TPacketFieldKind::String:
        case TPacketFieldKind::Memo: return TVariant(value.AsString());
        case TPacketFieldKind::Blob: return TVariant(value.AsBytes());
        case TPacketFieldKind::Variant: return NormalizedVariant(field, value);
        }
    } catch (Exception& e) {
        e.SetMessage(QStringLiteral("Field '%1': %2").arg(field.Name, e.Message()));
        throw;
    }
    return TVariant::Null();
}

}  // namespace

void TClientDataSet::AddField(const QString& name, TPacketFieldKind kind, int size, TFieldRequirement requirement)
{
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Field name missing"));
    if (!IsValidPacketFieldKind(quint8(kind)))
        throw EDatabaseError(QStringLiteral("Field '%1' has an unknown kind").arg(name));
    if (FindField(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    if (!FRows.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot add field '%1' to a data set that holds rows").arg(name));
    FFields.append(TPacketField{name, kind, qMax(size, 0), requirement == TFieldRequirement::Required});
}

const TPacketField& TClientDataSet::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FFields[index];
}

int TClientDataSet::FindField(const QString& name) const
{
    for (int i = 0; i < FFields.size(); ++i) {
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TClientDataSet::FieldIndex(const QString& name) const
{
    int index = FindField(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

const TVariantArray& TClientDataSet::Row(int row) const
{
    if (row < 0 || row >= RecordCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
    return FRows[row];
}

const TVariant& TClientDataSet::Value(int row, int field) const
{
    const TVariantArray& values = Row(row);
    Field(field);
    return values[field];
}

void TClientDataSet::SetValue(int row, int field, const TVariant& value)
{
    Row(row);
    FRows[row][field] = Normalized(Field(field), value);
}

void TClientDataSet::DeleteRow(int row)
{
    Row(row);
    FRows.removeAt(row);
    if (FCursor > row)
        --FCursor;
}

void TClientDataSet::Append(const TVariantArray& values)
{
    if (values.size() > FieldCount())
        throw EDatabaseError(QStringLiteral("%1 values given for %2 fields").arg(values.size()).arg(FieldCount()));
    TVariantArray row(FieldCount(), TVariant::Null());
    for (int i = 0; i < values.size(); ++i)
        row[i] = Normalized(FFields[i], values[i]);
    FRows.append(std::move(row));
    FCursor = RecordCount() - 1;
}

void TClientDataSet::Append(TVariantArray&& values)
{
    if (values.size() > FieldCount())
        throw EDatabaseError(QStringLiteral("%1 values given for %2 fields").arg(values.size()).arg(FieldCount()));
    const qsizetype given = values.size();
    values.resize(FieldCount());
    for (qsizetype i = 0; i < values.size(); ++i) {
        TVariant& value = values[i];
        if (i >= given)
            value = TVariant::Null();
        else if (!KeptAsIs(FFields[i], value))
            value = Normalized(FFields[i], value);
    }
    FRows.append(std::move(values));
    FCursor = RecordCount() - 1;
}

void TClientDataSet::Next()
{
    if (!Eof())
        ++FCursor;
}

int TClientDataSet::CheckedCursor() const
{
    if (Eof())
        throw EDatabaseError(QStringLiteral("No current record"));
    return FCursor;
}

const TVariant& TClientDataSet::FieldValue(const QString& name) const
{
    int field = FieldIndex(name);
    return FRows[CheckedCursor()][field];
}

void TClientDataSet::SetFieldValue(const QString& name, const TVariant& value)
{
    int field = FieldIndex(name);
    FRows[CheckedCursor()][field] = Normalized(FFields[field], value);
}

void TClientDataSet::Delete() { DeleteRow(CheckedCursor()); }

void TClientDataSet::EmptyDataSet()
{
    FRows.clear();
    FCursor = 0;
}

void TClientDataSet::Clear()
{
    FRows.clear();
    FFields.clear();
    FCursor = 0;
}

QByteArray TClientDataSet::SaveToBytes() const { return WriteDataPacket(FFields, FRows); }

void TClientDataSet::LoadFromBytes(const QByteArray& packet)
{
    QVector<TPacketField> fields;
    QVector<TVariantArray> rows;
    ReadDataPacket(packet, fields, rows);
    FFields = std::move(fields);
    FRows = std::move(rows);
    FCursor = 0;
}

void TClientDataSet::SaveToStream(QIODevice& stream) const
{
    QByteArray packet = SaveToBytes();
    if (stream.write(packet) != packet.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(stream.errorString()));
}

void TClientDataSet::LoadFromStream(QIODevice& stream)
{
    QByteArray packet = stream.readAll();
    LoadFromBytes(packet);
}

void TClientDataSet::SaveToFile(const QString& fileName) const
{
    QByteArray packet = SaveToBytes();
    // Written beside the target, owner-only, synced and renamed over it, so a failed save or a
    // full disk leaves no half packet.
    TFreshFile file(fileName);
    WriteToFreshFile(file, packet);
    file.Commit();
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray packet = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    try {
        LoadFromBytes(packet);
    } catch (EDataPacketError& e) {
        e.SetMessage(QStringLiteral("%1 (\"%2\")").arg(e.Message(), fileName));
        throw;
    }
}
