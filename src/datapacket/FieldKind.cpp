/*
 * Two independent lookups for a TFieldKind: its name as text and the variant type its values have.
 * Neither switch has a default branch, so a new kind must be added to both or it falls through to
 * the last return.
 */
#include "datapacket/FieldKind.h"

QString FieldKindName(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Integer: return QStringLiteral("Integer");
    case TFieldKind::Smallint: return QStringLiteral("Smallint");
    case TFieldKind::Word: return QStringLiteral("Word");
    case TFieldKind::Float: return QStringLiteral("Float");
    case TFieldKind::Currency: return QStringLiteral("Currency");
    case TFieldKind::String: return QStringLiteral("String");
    case TFieldKind::Memo: return QStringLiteral("Memo");
    case TFieldKind::Blob: return QStringLiteral("Blob");
    case TFieldKind::Date: return QStringLiteral("Date");
    case TFieldKind::Time: return QStringLiteral("Time");
    case TFieldKind::DateTime: return QStringLiteral("DateTime");
    case TFieldKind::Boolean: return QStringLiteral("Boolean");
    case TFieldKind::AutoInc: return QStringLiteral("AutoInc");
    case TFieldKind::LargeInt: return QStringLiteral("LargeInt");
    }
    // Reached only by a value that is none of the listed kinds, such as one cast from a number.
    return QStringLiteral("Unknown");
}

// Several kinds share one type, so the kind cannot be told from the type: Date, Time and DateTime
// all give Date.
TVarType FieldKindVarType(TFieldKind kind)
{
    switch (kind) {
    case TFieldKind::Integer: case TFieldKind::AutoInc: return TVarType::Integer;
    case TFieldKind::Smallint: return TVarType::Smallint;
    case TFieldKind::Word: return TVarType::Word;
    case TFieldKind::LargeInt: return TVarType::Int64;
    case TFieldKind::Float: return TVarType::Double;
    case TFieldKind::Currency: return TVarType::Currency;
    case TFieldKind::String: case TFieldKind::Memo: return TVarType::String;
    case TFieldKind::Blob: return TVarType::Bytes;
    case TFieldKind::Date: case TFieldKind::Time: case TFieldKind::DateTime: return TVarType::Date;
    case TFieldKind::Boolean: return TVarType::Boolean;
    }
    return TVarType::Null;
}
