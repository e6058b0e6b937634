#pragma once
// The select statement of a business object split into its parts, so that a server-side
// condition can be added to it and a count statement made from it.
//
// Parts are kept with their ASCII letters lower-cased outside quoted literals ('...', "...",
// [...], `...`), without the key word that opens them and without surrounding blanks. Semicolons
// that end the statement are left out.

#include "util/Exceptions.h"

#include <QString>

// A statement that cannot be split: "SQL is not \"select\"", "Wrong \"select\" SQL. \"From\" not found.".
GMD_DECLARE_EXCEPTION(ESqlExpressionError, Exception)

// The condition part of a statement (without the word where).
class TSQLExpression {
public:
    virtual ~TSQLExpression() = default;

    const QString& Where() const { return FWhere; }
    void SetWhere(const QString& where) { FWhere = where; }

private:
    QString FWhere;
};

class TSelectSqlExpression : public TSQLExpression {
public:
    // Splits the statement; raises ESqlExpressionError when it is not a select with a from part.
    explicit TSelectSqlExpression(const QString& statement);

    const QString& Fields() const { return FFields; }    // between select and from
    const QString& From() const { return FFrom; }        // tables and joins
    const QString& GroupBy() const { return FGroupBy; }  // after group by
    const QString& Having() const { return FHaving; }    // after having
    const QString& Order() const { return FOrder; }      // after order by

    void SetFields(const QString& fields) { FFields = fields; }
    void SetFrom(const QString& from) { FFrom = from; }
    void SetGroupBy(const QString& groupBy) { FGroupBy = groupBy; }
    void SetHaving(const QString& having) { FHaving = having; }
    void SetOrder(const QString& order) { FOrder = order; }

    // The statement again, with the extra condition (may be empty) joined to its own by AND.
    // The extra condition is used as given. A compound statement (union, intersect, except) or
    // one with a limit is filtered as a whole: "select * from (" + statement + ") filtered_rows
    // where " + condition, so the condition names its result columns.
    QString BuildSQL(const QString& condition = {}) const;
    // Whether BuildSQL filters the statement as a whole.
    bool FilteredAsSubSelect() const { return !FWhole.isEmpty(); }

    // The statement that counts the rows BuildSQL(condition) would return, in one row with the
    // single column CNT.
    QString BuildCountSQL(const QString& condition = {}) const;

private:
    QString FFields;
    QString FFrom;
    QString FGroupBy;
    QString FHaving;
    QString FOrder;
    QString FWhole;  // the statement as a whole when it is filtered as a sub-select
    bool FDistinct = false;
};

// The text with its ASCII letters A to Z lower-cased outside quoted literals; other letters
// and everything inside quotes keep their case.
QString LowerCaseOutsideLiterals(const QString& text);
