#pragma once
// Field kinds of the data sets, what each kind means to the layers above (one row per kind in
// FieldKinds), and the mapping of the declared column types that the system and its users write
// in table definitions (text(50), memo, counter, yesno, ...) onto them.

#include <QString>

#include <iterator>

enum class TFieldKind {
    Unknown,
    String,    // text with a size
    Smallint,
    Integer,
    Word,      // byte columns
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
    Variant,   // a computed column without a declared type: values keep their stored type
};

// The family a kind belongs to: which values it holds, whatever their width.
enum class TFieldFamily : quint8 { None, Text, Integer, Real, DateTime, Boolean, Bytes };

// The editor a column of the kind gets when its description names none, and where its text sits.
// Plain values: the widgets turn them into their own editor kinds and Qt alignments.
enum class TKindEditor : quint8 { Text, CheckBox, Date, DateTime, Memo, Blob };
enum class TKindAlignment : quint8 { Left, Right, Center };

// The value a script reads from an empty field of the kind.
enum class TKindBlank : quint8 { Empty, ZeroInteger, ZeroFloat, EmptyText };

struct TFieldKindTraits {
    TFieldKind Kind;
    const char* Name;            // as the field definition editor and messages show it
    TFieldFamily Family;
    // The declared type a new column of the kind gets in the data file; a String column adds its
    // size in parentheses. Empty where no column is made of the kind.
    const char* FileSqlType;
    // The data packet's kind code (datapacket/PacketField.h) that keeps the kind's values without
    // loss; 15 (Variant) for the kinds without a type of their own.
    quint8 PacketKind;
    TKindEditor Editor;
    TKindAlignment Alignment;
    int DisplayWidth;            // characters a grid column shows by default; 0: a String's size (20 without)
    TKindBlank Blank;
};

// One row per kind, in the order of TFieldKind.
// clang-format off
inline constexpr TFieldKindTraits FieldKinds[] = {
    {TFieldKind::Unknown,  "Unknown",  TFieldFamily::None,     "",         15, TKindEditor::Text,     TKindAlignment::Left,   10, TKindBlank::Empty},
    {TFieldKind::String,   "String",   TFieldFamily::Text,     "varchar",   6, TKindEditor::Text,     TKindAlignment::Left,    0, TKindBlank::EmptyText},
    {TFieldKind::Smallint, "Smallint", TFieldFamily::Integer,  "smallint",  2, TKindEditor::Text,     TKindAlignment::Right,   6, TKindBlank::ZeroInteger},
    {TFieldKind::Integer,  "Integer",  TFieldFamily::Integer,  "integer",   1, TKindEditor::Text,     TKindAlignment::Right,  10, TKindBlank::ZeroInteger},
    {TFieldKind::Word,     "Word",     TFieldFamily::Integer,  "byte",      3, TKindEditor::Text,     TKindAlignment::Right,   5, TKindBlank::ZeroInteger},
    {TFieldKind::LargeInt, "LargeInt", TFieldFamily::Integer,  "bigint",   14, TKindEditor::Text,     TKindAlignment::Right,  15, TKindBlank::ZeroInteger},
    {TFieldKind::Boolean,  "Boolean",  TFieldFamily::Boolean,  "bit",      12, TKindEditor::CheckBox, TKindAlignment::Center,  5, TKindBlank::Empty},
    {TFieldKind::Float,    "Float",    TFieldFamily::Real,     "float",     4, TKindEditor::Text,     TKindAlignment::Right,  10, TKindBlank::ZeroFloat},
    {TFieldKind::Currency, "Currency", TFieldFamily::Real,     "currency",  5, TKindEditor::Text,     TKindAlignment::Right,  10, TKindBlank::ZeroFloat},
    {TFieldKind::Date,     "Date",     TFieldFamily::DateTime, "date",      9, TKindEditor::Date,     TKindAlignment::Left,   10, TKindBlank::Empty},
    {TFieldKind::Time,     "Time",     TFieldFamily::DateTime, "time",     10, TKindEditor::Text,     TKindAlignment::Left,   10, TKindBlank::Empty},
    {TFieldKind::DateTime, "DateTime", TFieldFamily::DateTime, "datetime", 11, TKindEditor::DateTime, TKindAlignment::Left,   18, TKindBlank::Empty},
    {TFieldKind::Memo,     "Memo",     TFieldFamily::Text,     "memo",      7, TKindEditor::Memo,     TKindAlignment::Left,   10, TKindBlank::Empty},
    {TFieldKind::Blob,     "Blob",     TFieldFamily::Bytes,    "image",     8, TKindEditor::Blob,     TKindAlignment::Left,   10, TKindBlank::Empty},
    {TFieldKind::AutoInc,  "AutoInc",  TFieldFamily::Integer,  "counter",  13, TKindEditor::Text,     TKindAlignment::Right,  10, TKindBlank::ZeroInteger},
    {TFieldKind::Variant,  "Variant",  TFieldFamily::None,     "",         15, TKindEditor::Text,     TKindAlignment::Left,   10, TKindBlank::Empty},
};
// clang-format on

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

// The length a text column declares ("text(50)", "varchar(20)"); 0 when it declares none.
int DeclaredTextLength(const QString& declaredType);

// The kind's name as the field definition editor and messages show it ("String", "Integer"...).
inline QString FieldKindName(TFieldKind kind) { return QString::fromLatin1(FieldKindTraits(kind).Name); }

inline bool IsTextKind(TFieldKind kind) { return FieldKindTraits(kind).Family == TFieldFamily::Text; }
inline bool IsIntegerKind(TFieldKind kind) { return FieldKindTraits(kind).Family == TFieldFamily::Integer; }
inline bool IsNumericKind(TFieldKind kind)
{
    return IsIntegerKind(kind) || FieldKindTraits(kind).Family == TFieldFamily::Real;
}
inline bool IsDateTimeKind(TFieldKind kind) { return FieldKindTraits(kind).Family == TFieldFamily::DateTime; }
