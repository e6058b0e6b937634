#include "exchange/ObjectBodyReader.h"

#include "datapacket/DataPacketFormat.h"
#include "datapacket/DataPacketIo.h"
#include "db/Connection.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"

#include <QHash>
#include <QStringDecoder>

#include <bit>
#include <cstring>

#include "db/DbDriver.h"

#include <cmath>
#include <limits>
#include <memory>

TPacketFieldKind PacketKindOf(TFieldKind kind)
{
    const quint8 code = FieldKindTraits(kind).PacketKind;
    return IsValidPacketFieldKind(code) ? TPacketFieldKind(code) : TPacketFieldKind::Variant;
}

QString DateTextOfKind(double value, TPacketFieldKind kind)
{
    switch (kind) {
    case TPacketFieldKind::Date: return StoredDateText(value, TFieldKind::Date);
    case TPacketFieldKind::Time: return StoredDateText(value, TFieldKind::Time);
    default: return StoredDateText(value, TFieldKind::DateTime);
    }
}

namespace {

// How each value of the raw rows is stored: the tag byte before it.
constexpr int kStoredNull = int(TStorage::Null);
constexpr int kStoredInteger = int(TStorage::Integer);
constexpr int kStoredFloat = int(TStorage::Float);
constexpr int kStoredText = int(TStorage::Text);
constexpr int kStoredBlob = int(TStorage::Blob);

constexpr qint64 kExactDoubleLimit = qint64(1) << 53;

bool IntegerFits(TPacketFieldKind kind, qint64 v)
{
    switch (kind) {
    case TPacketFieldKind::Smallint: return v >= -32768 && v <= 32767;
    case TPacketFieldKind::Word: return v >= 0 && v <= 65535;
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc: return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    case TPacketFieldKind::LargeInt:
    case TPacketFieldKind::Variant: return true;
    case TPacketFieldKind::Boolean: return v == 0 || v == 1;
    // A whole number in a numeric column is kept as an integer by the database; written back as
    // a double it becomes that integer again, as long as the double holds it exactly.
    case TPacketFieldKind::Float: return v >= -kExactDoubleLimit && v <= kExactDoubleLimit;
    case TPacketFieldKind::Currency:
        return v > -922337203685477 && v < 922337203685477 && TVariant::FromCurrency(double(v)).AsFloat() == double(v);
    default: return false;
    }
}

bool FloatFits(TPacketFieldKind kind, double v)
{
    switch (kind) {
    case TPacketFieldKind::Float:
    case TPacketFieldKind::Variant: return true;
    case TPacketFieldKind::Currency: return std::fabs(v) < 922337203685477.0 && TVariant::FromCurrency(v).AsFloat() == v;
    default: return false;
    }
}

bool IsDateKind(TPacketFieldKind kind)
{
    return kind == TPacketFieldKind::Date || kind == TPacketFieldKind::Time || kind == TPacketFieldKind::DateTime;
}

// A text comes back identical through a date kind when it is the very text that kind writes.
bool DateTextFits(TPacketFieldKind kind, const QString& text, double& value)
{
    return IsoToDateTime(text, value) && DataPacketFormat::IsDateInRange(value) && DateTextOfKind(value, kind) == text;
}

bool TextFits(TPacketFieldKind kind, const QString& text)
{
    if (kind == TPacketFieldKind::String || kind == TPacketFieldKind::Memo || kind == TPacketFieldKind::Variant)
        return true;
    double value = 0;
    return IsDateKind(kind) && DateTextFits(kind, text, value);
}

// Columns of the table by their lower-cased name: required when NOT NULL without a default and
// not the key (the database fills a key in).
QHash<QString, bool> RequiredColumns(TConnection& connection, const QString& table)
{
    QHash<QString, bool> required;
    for (const TTableColumn& column : connection.Driver().TableColumns(table))
        required.insert(column.Name.toLower(),
                        column.NotNull && !column.HasDefault && !column.PrimaryKey && !column.AutoIncrement);
    return required;
}

}  // namespace

namespace {

void AppendNumber(QByteArray& raw, quint64 bits)
{
    char bytes[8];
    std::memcpy(bytes, &bits, 8);
    raw.append(bytes, 8);
}

void AppendCounted(QByteArray& raw, const char* bytes, int length)
{
    const quint32 size = quint32(length);
    char counted[4];
    std::memcpy(counted, &size, 4);
    raw.append(counted, 4);
    raw.append(bytes, length);
}

// The ASCII most texts are is valid UTF-8 byte for byte; the rest is checked.
bool IsUtf8(const char* bytes, int length)
{
    int i = 0;
    while (i < length && quint8(bytes[i]) < 0x80)
        ++i;
    return i == length || QByteArrayView(bytes + i, length - i).isValidUtf8();
}

// One value of the raw rows, read back.
struct TRawValue {
    int Storage = kStoredNull;
    qint64 Integer = 0;
    double Float = 0;
    const char* Bytes = nullptr;
    int Size = 0;
};

const char* ReadRaw(const char* at, TRawValue& value)
{
    value.Storage = quint8(*at++);
    switch (value.Storage) {
    case kStoredInteger: std::memcpy(&value.Integer, at, 8); return at + 8;
    case kStoredFloat: std::memcpy(&value.Float, at, 8); return at + 8;
    case kStoredText:
    case kStoredBlob: {
        quint32 size;
        std::memcpy(&size, at, 4);
        value.Bytes = at + 4;
        value.Size = int(size);
        return at + 4 + size;
    }
    default: return at;
    }
}

}  // namespace

int TBIMP::ReadAll(TConnection& conn, const QString& table, const QString& sql, qint64 low, qint64 high)
{
    FFields.clear();
    FRaw.clear();
    FRowCount = 0;
    std::unique_ptr<TDbStatement> query = conn.Prepare(sql, TPrepareUse::Once);
    if (!query)
        throw EDatabaseError(QStringLiteral("The statement is empty: %1").arg(sql));
    TDbStatement& st = *query;
    st.BindInteger(1, low);
    st.BindInteger(2, high);

    const int columnCount = st.ColumnCount();
    const QHash<QString, bool> required = RequiredColumns(conn, table);
    QVector<TPacketField> fields(columnCount);
    QVector<bool> fits(columnCount, true);
    int idColumn = -1;
    for (int i = 0; i < columnCount; ++i) {
        TPacketField& field = fields[i];
        field.Name = st.ColumnName(i);
        const TColumnType type = ColumnTypeFromDeclaredType(st.ColumnDeclaredType(i));
        field.Kind = PacketKindOf(type.Kind);
        field.Size = type.Kind == TFieldKind::String ? type.Size : 0;
        field.Required = required.value(field.Name.toLower(), false);
        if (idColumn < 0 && field.Name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            idColumn = i;
    }

    auto unsendable = [&](int column, const char* reason) {
        FRaw.clear();
        const QString id = idColumn >= 0 ? QString::fromUtf8(st.ColumnBytes(idColumn)) : QStringLiteral("?");
        throw Exception(
            QStringLiteral("Export: the value of column \"%1\" in the row with id %2 of table \"%3\" cannot be sent: %4")
                .arg(fields[column].Name, id, table, QLatin1String(reason)));
    };

    TConnection::TTimeoutGuard guard(conn, conn.CommandTimeout());
    try {
        while (st.Step()) {
            for (int i = 0; i < columnCount; ++i) {
                const TPacketFieldKind kind = fields[i].Kind;
                const int storage = int(st.ColumnStorage(i));
                FRaw.append(char(storage));
                switch (storage) {
                case kStoredInteger: {
                    const qint64 v = st.ColumnInteger(i);
                    AppendNumber(FRaw, quint64(v));
                    if (fits[i] && !IntegerFits(kind, v))
                        fits[i] = false;
                    break;
                }
                case kStoredFloat: {
                    const double v = st.ColumnFloat(i);
                    AppendNumber(FRaw, std::bit_cast<quint64>(v));
                    if (fits[i] && !FloatFits(kind, v))
                        fits[i] = false;
                    break;
                }
                case kStoredText: {
                    const std::string_view text = st.ColumnBytes(i);
                    const char* bytes = text.data();
                    const int length = int(text.size());
                    if (!IsUtf8(bytes, length))
                        unsendable(i, "its text is not valid UTF-8");
                    if (fits[i] && kind != TPacketFieldKind::String && kind != TPacketFieldKind::Memo
                        && kind != TPacketFieldKind::Variant && !TextFits(kind, QString::fromUtf8(bytes, length)))
                        fits[i] = false;
                    AppendCounted(FRaw, bytes, length);
                    break;
                }
                case kStoredBlob: {
                    const std::string_view data = st.ColumnBytes(i);
                    AppendCounted(FRaw, data.data() ? data.data() : "", int(data.size()));
                    if (fits[i] && kind != TPacketFieldKind::Blob && kind != TPacketFieldKind::Variant)
                        fits[i] = false;
                    break;
                }
                default: break;
                }
            }
            ++FRowCount;
            if (FRowCount % kPacketRecords == 0 && OnFetched)
                OnFetched(FRowCount);
        }
    } catch (const EDatabaseError&) {
        FRaw.clear();
        FRowCount = 0;
        throw;
    }
    if (FRowCount % kPacketRecords != 0 && OnFetched)
        OnFetched(FRowCount);

    // A column keeps its kind when all its values fit it; the others go as Variant columns whose
    // values keep their own storage class.
    for (int i = 0; i < columnCount; ++i)
        if (!fits[i]) {
            fields[i].Kind = TPacketFieldKind::Variant;
            fields[i].Size = 0;
        }
    FFields = std::move(fields);
    return FRowCount;
}

QByteArray TBIMP::SaveToBytes() const
{
    const int fieldCount = int(FFields.size());
    TDataPacketBuilder out(FFields, quint32(FRowCount),
                           FRaw.size() + FRowCount * qsizetype(DataPacketFormat::NullMapBytes(fieldCount)) + 1024);
    QVector<TRawValue> values(fieldCount);
    QByteArray nullMap(qsizetype(DataPacketFormat::NullMapBytes(fieldCount)), '\0');
    const char* at = FRaw.constData();
    for (int row = 0; row < FRowCount; ++row) {
        nullMap.fill('\0');
        for (int i = 0; i < fieldCount; ++i) {
            at = ReadRaw(at, values[i]);
            if (values[i].Storage == kStoredNull) {
                if (FFields[i].Required)
                    throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(FFields[i].Name));
                nullMap[i / 8] = char(quint8(nullMap[i / 8]) | (1u << (i % 8)));
            }
        }
        out.PutNullMap(nullMap.constData(), nullMap.size());
        for (int i = 0; i < fieldCount; ++i) {
            const TRawValue& value = values[i];
            if (value.Storage == kStoredNull)
                continue;
            TPacketFieldKind kind = FFields[i].Kind;
            if (kind == TPacketFieldKind::Variant) {
                kind = value.Storage == kStoredInteger ? TPacketFieldKind::LargeInt
                       : value.Storage == kStoredFloat ? TPacketFieldKind::Float
                       : value.Storage == kStoredText  ? TPacketFieldKind::Memo
                                                       : TPacketFieldKind::Blob;
                out.PutVariantTag(kind);
            }
            switch (kind) {
            case TPacketFieldKind::Float:
                out.PutDouble(value.Storage == kStoredInteger ? double(value.Integer) : value.Float);
                break;
            case TPacketFieldKind::Currency:
                out.PutInteger(kind, TVariant::FromCurrency(value.Storage == kStoredInteger ? double(value.Integer) : value.Float)
                                         .CurrencyScaled());
                break;
            case TPacketFieldKind::Date:
            case TPacketFieldKind::Time:
            case TPacketFieldKind::DateTime: {
                double when = 0;
                IsoToDateTime(QString::fromLatin1(value.Bytes, value.Size), when);
                out.PutDouble(when);
                break;
            }
            case TPacketFieldKind::String:
            case TPacketFieldKind::Memo:
            case TPacketFieldKind::Blob: out.PutCounted(value.Bytes, value.Size, FFields[i].Name); break;
            default: out.PutInteger(kind, value.Integer); break;
            }
        }
    }
    return out.Finish();
}
