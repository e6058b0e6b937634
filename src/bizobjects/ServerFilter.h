#pragma once
// The server filter of a business object on its data set: the large-table decision, the
// statement rebuilt with the condition, the system parameters, reading a statement's columns
// without rows, and ExecSQL with its macros. The decision and the column-definition text need
// no database and are kept apart so they can be checked on their own.
//
//   ApplyServerFilter    replaces a non-empty condition (clearing Criteria), decides the mode
//                        with DecideLargeTable over TSelectSqlExpression::BuildCountSQL (run with
//                        CountCommandTimeoutSeconds and the system parameters), sets UseGridMode,
//                        closes the data set, sets the cursor location (server when large) and
//                        the command text BuildSQL(ConditionText), fills the system parameters and
//                        reopens it when it was open; always true.
//   FillSystemParameters assigns SystemParameterValue (SystemParameters.h) to every parameter of
//                        the data set that is a system parameter; RP_NOW typed date-time.
//   ExecSQL              ExpandSqlMacros (MacroExpansion.h) over the columns of the data set,
//                        then parameters from the same-named columns, then execution through the
//                        object's command.
//   ReadColumnDefinitions reads the columns without rows (ColumnDefinitionsCommandText on a server).

#include "util/Variant.h"

#include <QList>
#include <QString>
#include <functional>

class TBizObject;

// How a business object decides whether it is large (object flags bits 4 and 8).
enum class TLargeTableMode : int {
    ByCount = 0,  // count the rows of the filtered statement
    Always = 1,
    Never = 2,
};

// The time-out of the count statement; a count that takes longer means a large table.
constexpr int CountCommandTimeoutSeconds = 10;

// The count read from the first column of the first row: empty or null counts 0.
qint64 RowCountFromValue(const TVariant& value);

// The decision: ByCount runs the count (which returns the first column of its first row, or an
// unassigned value when there is none) and is large when the count is strictly above the limit;
// any exception of the count means large.
bool DecideLargeTable(TLargeTableMode mode, const std::function<TVariant()>& runCount, qint64 veryLargeTableLimit);

// The statement that reads the column definitions of commandText without rows: the text itself
// on a Jet connection (its connection string contains ".Jet.") and on a PostgreSQL one
// ("Provider=PostgreSQL", which describes a statement without running it), otherwise wrapped in
// "SET FMTONLY ON " ... " SET FMTONLY OFF" for a server.
QString ColumnDefinitionsCommandText(const QString& connectionString, const QString& commandText);

class TDataSet;
struct TFieldDef;

// The object's condition (a non-empty one replaces it), the mode decided, the statement rebuilt
// with it and the data set reopened when it was open. Always true.
bool ApplyServerFilter(TBizObject& object, const QString& condition);
// Every system parameter among the parameters of the object's data set gets its value.
void FillSystemParameters(TBizObject& object);
// The columns of the data set's statement without fetching rows; the data set is closed first.
// A database file of this process is asked directly, a server through the row-less wrapping.
QList<TFieldDef> ReadColumnDefinitions(TDataSet& dataSet);
// Macros, parameters from the current row of dataSet (default: the object's own), execution.
void ExecSQL(TBizObject& object, const QString& sql, TDataSet* dataSet = nullptr);

// Called after every ApplyServerFilter, so the main window can update its filter button.
void SetServerFilterAppliedHook(std::function<void(TBizObject&)> hook);
