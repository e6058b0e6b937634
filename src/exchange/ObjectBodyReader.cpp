#include "exchange/ObjectBodyReader.h"

#include "db/DataSet.h"

#include <vector>

TPacketFieldKind PacketKindOf(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::String: return TPacketFieldKind::String;
    case TFieldKind::Smallint: return TPacketFieldKind::Smallint;
    case TFieldKind::Integer: return TPacketFieldKind::Integer;
    case TFieldKind::Word: return TPacketFieldKind::Word;
    case TFieldKind::LargeInt: return TPacketFieldKind::LargeInt;
    case TFieldKind::Boolean: return TPacketFieldKind::Boolean;
    case TFieldKind::Float: return TPacketFieldKind::Float;
    case TFieldKind::Currency: return TPacketFieldKind::Currency;
    case TFieldKind::Date: return TPacketFieldKind::Date;
    case TFieldKind::Time: return TPacketFieldKind::Time;
    case TFieldKind::DateTime: return TPacketFieldKind::DateTime;
    case TFieldKind::Memo: return TPacketFieldKind::Memo;
    case TFieldKind::Blob: return TPacketFieldKind::Blob;
    case TFieldKind::AutoInc: return TPacketFieldKind::AutoInc;
    case TFieldKind::Unknown:
    case TFieldKind::Variant: return TPacketFieldKind::Variant;
    }
    return TPacketFieldKind::Variant;
}

int TBIMP::ReadAll(TDataSet& query)
{
    FData.Clear();
    const int fieldCount = query.FieldCount();
    for (int i = 0; i < fieldCount; ++i) {
        const TField& field = query.Fields(i);
        FData.AddField(field.FieldName(), PacketKindOf(field.Kind()),
                       field.Kind() == TFieldKind::String ? field.Size() : 0,
                       field.Required() ? TFieldRequirement::Required : TFieldRequirement::Optional);
    }
    int read = 0;
    std::vector<const TField*> fields(static_cast<size_t>(fieldCount));
    for (int i = 0; i < fieldCount; ++i)
        fields[size_t(i)] = &query.Fields(i);
    while (!query.Eof()) {
        TVariantArray values;
        values.reserve(fieldCount);
        for (const TField* field : fields)
            values.append(field->Value());
        FData.Append(std::move(values));
        ++read;
        if (read % kPacketRecords == 0 && OnFetched)
            OnFetched(read);
        query.Next();
    }
    if (read % kPacketRecords != 0 && OnFetched)
        OnFetched(read);
    return read;
}
