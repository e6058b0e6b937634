#pragma once
// The conditions of the filter builder as plain data: AND/OR groups of conditions on fields, the
// SQL condition and the readable text made from them, and their saved form (the Criteria of a
// server filter, FilterCriteriaFormat.h).
//
// Every value reaches the SQL text only as a literal of its field's kind: a number, a date or
// date and time in quotes, or a text with its quotes doubled. A value that is not of that kind is
// refused with EConvertError; it is never copied into the text as typed.

#include "widgets/EditProperties.h"

#include "db/FieldKind.h"
#include "util/Exceptions.h"
#include "util/Variant.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <vector>

// Saved criteria that cannot be read; the message names the check that failed.
GMD_DECLARE_EXCEPTION(EFilterCriteriaError, EReadError)

// The comparison of a condition. The numbers are stored in the saved form: never renumber.
enum class TFilterOperator : quint8 {
    Equal = 0,
    NotEqual = 1,
    Less = 2,
    LessOrEqual = 3,
    Greater = 4,
    GreaterOrEqual = 5,
    Like = 6,  // text pattern: "_" any one character, "%" any group of characters
    NotLike = 7,
    Between = 8,  // both bounds included
    NotBetween = 9,
    IsNull = 10,
    IsNotNull = 11,
};
inline constexpr int FilterOperatorCount = 12;

// What an operator is, by its number: its SQL, its word in the readable text, its caption in the
// builder, and how many values it takes.
struct TFilterOperatorInfo {
    const char* Sql;      // "=", "LIKE", "BETWEEN", "IS NULL" ...
    const char* Display;  // "=", "like", "between", "is null" ...
    const char* Caption;  // "равно", "похоже на" ...
    int ValueCount;       // 0, 1 or 2
};
const TFilterOperatorInfo& FilterOperatorInfo(TFilterOperator op);
bool FilterOperatorFromCode(int code, TFilterOperator& op);

enum class TFilterGroupOperator : quint8 { And = 0, Or = 1 };

// One field the builder offers: the grid column's field, caption, field kind and editor.
struct TFilterField {
    QString FieldName;
    QString Caption;
    TFieldKind Kind = TFieldKind::Unknown;
    TEditProperties Properties;
};

// A node of the tree: a group of nodes joined by one operator, or a condition on a field.
struct TFilterNode {
    enum class TKind { Group, Condition };
    TKind Kind = TKind::Group;

    // Group.
    TFilterGroupOperator GroupOperator = TFilterGroupOperator::And;
    std::vector<TFilterNode> Children;

    // Condition.
    QString FieldName;
    TFilterOperator Operator = TFilterOperator::Equal;
    QVector<TVariant> Values;

    static TFilterNode Group(TFilterGroupOperator op = TFilterGroupOperator::And);
    static TFilterNode Condition(const QString& fieldName, TFilterOperator op, QVector<TVariant> values = {});

    bool IsGroup() const { return Kind == TKind::Group; }
    // True when there is no condition anywhere below (empty groups count as nothing).
    bool HasNoCondition() const;
};

// The operators that fit a field: the order the builder lists them in. Lists and lookups compare
// for equality only; texts add the patterns; numbers and dates add order and ranges.
QVector<TFilterOperator> FilterOperatorsFor(const TFilterField& field);

// A value the user gave, made into a value of the field's kind: texts typed for numbers, dates
// and yes/no fields are read (with "," or "." as decimal separator and blanks as thousand
// separators; dates as dd.MM.yyyy or ISO). Raises EConvertError naming the field and the text.
TVariant FilterValueOfKind(const TFilterField& field, const TVariant& value);

// The SQL literal of a value of the field's kind (after FilterValueOfKind): a number, a date in
// quotes ('2026-12-30', with the time of day when it has one), or a text in quotes with every
// quote doubled. Raises EConvertError for a value that has no literal of that kind.
QString FilterSqlLiteral(const TFilterField& field, const TVariant& value);

// The column name as the condition writes it: plain when it is a simple name, otherwise in
// double quotes with its double quotes doubled.
QString FilterSqlIdentifier(const QString& fieldName);

// The fields the builder offers, found by name ignoring case.
class TFilterFields {
public:
    TFilterFields() = default;
    explicit TFilterFields(QVector<TFilterField> fields) : FFields(std::move(fields)) {}
    const TFilterField* Find(const QString& fieldName) const;
    const QVector<TFilterField>& All() const { return FFields; }
    bool IsEmpty() const { return FFields.isEmpty(); }

private:
    QVector<TFilterField> FFields;
};

// Checks a tree against the fields: every condition names one of them, uses an operator that
// fits it and has as many values as its operator takes, each of the field's kind (values are made
// so in place). Raises EFilterCriteriaError for a condition that does not fit, EConvertError for a
// value (in the user's terms: the field's caption and the text).
void CheckFilterTree(TFilterNode& root, const TFilterFields& fields);

// The SQL condition of a checked tree; empty when it has no condition. Groups of more than one
// part are put in parentheses inside their parent; the root is not.
QString FilterConditionText(const TFilterNode& root, const TFilterFields& fields);
// The readable form: captions, operator words and the values as the editors show them, joined by
// "and" and "or", e.g. "Сумма > 100 000 and Статус = Новый".
QString FilterDisplayText(const TFilterNode& root, const TFilterFields& fields);

// The saved form of a tree, and back. The reader raises EFilterCriteriaError for any damage and
// checks only the structure (CheckFilterTree checks the fields).
QByteArray SaveFilterCriteria(const TFilterNode& root);
TFilterNode LoadFilterCriteria(const QByteArray& bytes);
