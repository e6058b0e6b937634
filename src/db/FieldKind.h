#pragma once
// Field kinds of the data sets and the mapping of the declared column types that the system and
// its users write in table definitions (text(50), memo, counter, yesno, ...) onto them.

#include <QString>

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

struct TColumnType {
    TFieldKind Kind = TFieldKind::Variant;
    int Size = 0;  // characters of a text column; 0 for the others
};

// The kind and size of a declared type name, case-insensitive; "text(40)" gives String 40,
// "text" alone gives String 255, an unknown or empty name gives Variant.
TColumnType ColumnTypeFromDeclaredType(const QString& declaredType);

// The kind's name as the field definition editor and messages show it ("String", "Integer"...).
QString FieldKindName(TFieldKind kind);

bool IsTextKind(TFieldKind kind);       // String, Memo
bool IsNumericKind(TFieldKind kind);    // the integer kinds, Float, Currency
// The length a text column declares ("text(50)", "varchar(20)"); 0 when it declares none.
int DeclaredTextLength(const QString& declaredType);
bool IsIntegerKind(TFieldKind kind);    // Smallint, Integer, Word, LargeInt, AutoInc
bool IsDateTimeKind(TFieldKind kind);   // Date, Time, DateTime
