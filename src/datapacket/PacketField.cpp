/*
 * Gives a packet field kind its name and the variant type its values have, Variant included.
 * Neither switch has a default branch, so a new kind must be added to both.
 */
#include "datapacket/PacketField.h"

QString PacketFieldKindName(TPacketFieldKind kind)
{
    switch (kind) {
    case TPacketFieldKind::Integer: return QStringLiteral("Integer");
    case TPacketFieldKind::Smallint: return QStringLiteral("Smallint");
    case TPacketFieldKind::Word: return QStringLiteral("Word");
    case TPacketFieldKind::Float: return QStringLiteral("Float");
    case TPacketFieldKind::Currency: return QStringLiteral("Currency");
    case TPacketFieldKind::String: return QStringLiteral("String");
    case TPacketFieldKind::Memo: return QStringLiteral("Memo");
    case TPacketFieldKind::Blob: return QStringLiteral("Blob");
    case TPacketFieldKind::Date: return QStringLiteral("Date");
    case TPacketFieldKind::Time: return QStringLiteral("Time");
    case TPacketFieldKind::DateTime: return QStringLiteral("DateTime");
    case TPacketFieldKind::Boolean: return QStringLiteral("Boolean");
    case TPacketFieldKind::AutoInc: return QStringLiteral("AutoInc");
    case TPacketFieldKind::LargeInt: return QStringLiteral("LargeInt");
    case TPacketFieldKind::Variant: return QStringLiteral("Variant");
    }
    // Reached only by a value outside the listed kinds.
    return QStringLiteral("Unknown");
}

// The reader runs a Variant field's tag through this and then VariantValueKind, and accepts the
// tag only if it comes back unchanged. Memo gives String and returns as Memo; String gives the
// same type and is refused.
TVarType PacketFieldKindVarType(TPacketFieldKind kind)
{
    switch (kind) {
    case TPacketFieldKind::Integer:
    case TPacketFieldKind::AutoInc: return TVarType::Integer;
    case TPacketFieldKind::Smallint: return TVarType::Smallint;
    case TPacketFieldKind::Word: return TVarType::Word;
    case TPacketFieldKind::LargeInt: return TVarType::Int64;
    case TPacketFieldKind::Float: return TVarType::Double;
    case TPacketFieldKind::Currency: return TVarType::Currency;
    case TPacketFieldKind::String:
    case TPacketFieldKind::Memo: return TVarType::String;
    case TPacketFieldKind::Blob: return TVarType::Bytes;
    case TPacketFieldKind::Date:
    case TPacketFieldKind::Time:
    case TPacketFieldKind::DateTime: return TVarType::Date;
    case TPacketFieldKind::Boolean: return TVarType::Boolean;
    // A Variant field has no type of its own, as each value brings one with its tag.
    case TPacketFieldKind::Variant: return TVarType::Unassigned;
    }
    // Differs from the answer for Variant, so an unlisted kind can be told apart from it.
    return TVarType::Null;
}
