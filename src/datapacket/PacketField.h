#pragma once
// The kinds of field a client data set holds. They line up one to one with the field kinds of the
// data-access layer (db/FieldKind.h), so a query's fields map onto packet fields without loss.
// The numeric values are the kind codes of the data packet (DataPacketFormat.h): never
// renumber them.

#include "util/Variant.h"

#include <QString>

enum class TPacketFieldKind : quint8 {
    Integer = 1,    // signed 32 bits
    Smallint = 2,   // signed 16 bits
    Word = 3,       // unsigned 16 bits
    Float = 4,      // IEEE double
    Currency = 5,   // fixed point, four decimals
    String = 6,     // text with a declared size in characters
    Memo = 7,       // text without a size
    Blob = 8,       // bytes
    Date = 9,       // TDateTime
    Time = 10,      // TDateTime
    DateTime = 11,  // TDateTime
    Boolean = 12,
    AutoInc = 13,   // signed 32 bits, numbered by the database
    LargeInt = 14,  // signed 64 bits
    Variant = 15,   // a column without a declared type: each value keeps its own type
};

constexpr quint8 kFirstPacketFieldKind = 1;
constexpr quint8 kLastPacketFieldKind = 15;

inline bool IsValidPacketFieldKind(quint8 code) { return code >= kFirstPacketFieldKind && code <= kLastPacketFieldKind; }

// "Integer", "String"...: for messages.
QString PacketFieldKindName(TPacketFieldKind kind);

// The variant type a value of the kind is kept as; Unassigned for Variant, whose values keep
// their own (integers, floats, currency, dates, booleans, strings, bytes).
TVarType PacketFieldKindVarType(TPacketFieldKind kind);

// One field definition of a client data set.
struct TPacketField {
    QString Name;
    TPacketFieldKind Kind = TPacketFieldKind::String;
    int Size = 0;           // characters for String; informational for the other kinds
    bool Required = false;  // a row may not hold Null here

    bool operator==(const TPacketField&) const = default;
};
