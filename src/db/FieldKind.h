#pragma once
// Field kinds of the data sets, what each kind means to the layers above (one row per kind in
// FieldKinds), and the mapping of the declared column types that the system and its users write
// in table definitions (text(50), memo, counter, yesno, ...) onto them.

#include <QString>

#include <iterator>

enum class TFieldKind {
    Unknown,
    String,  // text with a size
    Smallint,
    Integer,
    Word,  // byte columns
    LargeInt,
    Boolean,
    Float,
    Currency,
    Date,
    Time,
    DateTime,
    Memo,
    Blob,
    AutoInc,
    Variant,  // a computed column without a declared type: values keep their stored type
};

// The family a kind belongs to: which values it holds, whatever their width.
enum class TFieldFamily : quint8 { None, Text, Integer, Real, DateTime, Boolean, Bytes };

// The editor a column of the kind gets when its description names none, and where its text sits.
// Plain values: the widgets turn them into their own editor kinds and Qt alignments.
enum class TKindEditor : quint8 { Text, CheckBox, Date, DateTime, Memo, Blob };
enum class TKindAlignment : quint8 { Left, Right, Center };

// The value a script reads from an empty field of the kind.
enum class TKindBlank : quint8 { Empty, ZeroInteger, ZeroFloat, EmptyText };

// The text a date kind's value is stored as (StoredDateText); None for the other kinds.
enum class TKindDateText : quint8 { None, Date, Time, DateTime };

struct TFieldKindTraits {
    TFieldKind Kind;
    const char* Name;  // as the field definition editor and messages show it
    TFieldFamily Family;
    // The declared type a new column of the kind gets in the data file; a String column adds its
    // size in parentheses. Empty where no column is made of the kind.
    const char* FileSqlType;
    // The data packet's kind code (datapacket/PacketField.h) that keeps the kind's values without
    // loss; 15 (Variant) for the kinds without a type of their own.
    quint8 PacketKind;
    TKindEditor Editor;
    TKindAlignment Alignment;
    int DisplayWidth;  // characters a grid column shows by default; 0: a String's size (20 without)
    TKindBlank Blank;
    TKindDateText DateText;
};

// One row per kind, in the order of TFieldKind; the columns as in TFieldKindTraits: kind, name,
// family, file SQL type, packet kind, editor, alignment, display width, blank, date text.
namespace FieldKindTable {
using K = TFieldKind;
using F = TFieldFamily;
using E = TKindEditor;
using A = TKindAlignment;
using B = TKindBlank;
using D = TKindDateText;
// clang-format off
inline constexpr TFieldKindTraits Rows[] = {
    {K::Unknown,  "Unknown",  F::None,     "",         15, E::Text,     A::Left,   10, B::Empty,       D::None},
    {K::String,   "String",   F::Text,     "varchar",   6, E::Text,     A::Left,    0, B::EmptyText,   D::None},
    {K::Smallint, "Smallint", F::Integer,  "smallint",  2, E::Text,     A::Right,   6, B::ZeroInteger, D::None},
    {K::Integer,  "Integer",  F::Integer,  "integer",   1, E::Text,     A::Right,  10, B::ZeroInteger, D::None},
    {K::Word,     "Word",     F::Integer,  "byte",      3, E::Text,     A::Right,   5, B::ZeroInteger, D::None},
    {K::LargeInt, "LargeInt", F::Integer,  "bigint",   14, E::Text,     A::Right,  15, B::ZeroInteger, D::None},
    {K::Boolean,  "Boolean",  F::Boolean,  "bit",      12, E::CheckBox, A::Center,  5, B::Empty,       D::None},
    {K::Float,    "Float",    F::Real,     "float",     4, E::Text,     A::Right,  10, B::ZeroFloat,   D::None},
    {K::Currency, "Currency", F::Real,     "currency",  5, E::Text,     A::Right,  10, B::ZeroFloat,   D::None},
    {K::Date,     "Date",     F::DateTime, "date",      9, E::Date,     A::Left,   10, B::Empty,       D::Date},
    {K::Time,     "Time",     F::DateTime, "time",     10, E::Text,     A::Left,   10, B::Empty,       D::Time},
    {K::DateTime, "DateTime", F::DateTime, "datetime", 11, E::DateTime, A::Left,   18, B::Empty,       D::DateTime},
    {K::Memo,     "Memo",     F::Text,     "memo",      7, E::Memo,     A::Left,   10, B::Empty,       D::None},
    {K::Blob,     "Blob",     F::Bytes,    "image",     8, E::Blob,     A::Left,   10, B::Empty,       D::None},
    {K::AutoInc,  "AutoInc",  F::Integer,  "counter",  13, E::Text,     A::Right,  10, B::ZeroInteger, D::None},
    {K::Variant,  "Variant",  F::None,     "",         15, E::Text,     A::Left,   10, B::Empty,       D::None},
};
// clang-format on
}  // namespace FieldKindTable
inline constexpr auto& FieldKinds = FieldKindTable::Rows;

constexpr bool FieldKindsInEnumOrder()
{
    for (std::size_t i = 0; i < std::size(FieldKinds); ++i)
        if (FieldKinds[i].Kind != TFieldKind(i))
            return false;
    return std::size(FieldKinds) == std::size_t(TFieldKind::Variant) + 1;
}
static_assert(FieldKindsInEnumOrder(), "FieldKinds holds one row per field kind, in enum order");

// The kind's row; a value outside the enumeration gets Unknown's.
constexpr const TFieldKindTraits& FieldKindTraits(TFieldKind kind)
{
    const auto index = std::size_t(kind);
    return index < std::size(FieldKinds) ? FieldKinds[index] : FieldKinds[0];
}

struct TColumnType {
    TFieldKind Kind = TFieldKind::Variant;
    int Size = 0;  // characters of a text column; 0 for the others
};

// The kind and size of a declared type name, case-insensitive; "text(40)" gives String 40,
// "text" alone gives String 255, an unknown or empty name gives Variant.
TColumnType ColumnTypeFromDeclaredType(const QString& declaredType);

// The declared type of a new data-file column of the kind: the kind's FileSqlType, with "(size)"
// after it for a String. Empty for Unknown and Variant.
QString ColumnTypeOfKind(TFieldKind kind, int size);

// The text a value of a date kind is stored as: "yyyy-MM-dd" for Date, "HH:mm:ss[.zzz]" for
// Time, the ISO date and time (DateTimeToIso) for DateTime and every kind that is no date kind.
QString StoredDateText(double value, TFieldKind kind);

// The length a text column declares ("text(50)", "varchar(20)"); 0 when it declares none.
int DeclaredTextLength(const QString& declaredType);

// The kind's name as the field definition editor and messages show it ("String", "Integer"...).
inline QString FieldKindName(TFieldKind kind) { return QString::fromLatin1(FieldKindTraits(kind).Name); }

inline bool IsTextKind(TFieldKind kind) { return FieldKindTraits(kind).Family == TFieldFamily::Text; }
inline bool IsIntegerKind(TFieldKind kind) { return FieldKindTraits(kind).Family == TFieldFamily::Integer; }
inline bool IsNumericKind(TFieldKind kind) { return IsIntegerKind(kind) || FieldKindTraits(kind).Family == TFieldFamily::Real; }
inline bool IsDateTimeKind(TFieldKind kind) { return FieldKindTraits(kind).Family == TFieldFamily::DateTime; }
