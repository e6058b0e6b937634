#pragma once
// The macros of SQL scripts and ExecSQL: "<%=" + name + "%>", the name matched ignoring case.
//   fld.<column>  the column's value in the current row, in the text form the database compares
//                 it in (7.5, 2018-06-04, 1 for true; StoredValueText of DataSet.h), not as the
//                 user interface shows it
//   user.name     UserLogin
//   user.id       UserId as decimal text
//   user.role     UserRoleId as decimal text
// Texts are put in with every single quote doubled, so a macro written inside a quoted SQL
// literal yields exactly the value. A macro whose name is none of these stays as written.

#include "bizobjects/SystemParameters.h"

#include <QList>
#include <QString>

// One column of the current row: its name and its value as text in its stored form.
struct TMacroColumn {
    QString Name;
    QString Text;
};

// The text with every single quote doubled.
QString QuoteDoubled(const QString& text);

// Replaces every macro in one pass over the SQL: a substituted value is never scanned again, so
// a value that itself looks like a macro is put in as it is. For a column named twice the first
// one counts.
QString ExpandSqlMacros(const QString& sql, const QList<TMacroColumn>& columns, const TSessionValues& session);
