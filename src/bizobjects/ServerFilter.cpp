/*
 * Rebuilds and reopens a business object's data set under a filter condition, reads a statement's
 * columns without rows, and runs SQL filled from the current row. ApplyServerFilter first decides
 * whether the result is large, which picks grid mode and cursor side, then closes, reconfigures
 * and reopens the data set. FReopenAfterFilter carries a failed reopening over to the next call.
 * The count and the real statement get their system parameters through the same helper.
 */
#include "bizobjects/ServerFilter.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/MacroExpansion.h"
#include "bizobjects/SystemParameters.h"
#include "startup/UDM.h"
#include "util/DateTime.h"

qint64 RowCountFromValue(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return 0;
    return value.AsInteger();
}

bool DecideLargeTable(TLargeTableMode mode, const std::function<TVariant()>& runCount, qint64 veryLargeTableLimit)
{
    // The count runs for ByCount alone, so the fixed modes cost no query.
    switch (mode) {
    case TLargeTableMode::Always: return true;
    case TLargeTableMode::Never: return false;
    case TLargeTableMode::ByCount: break;
    }
    try {
        // With a limit of 1000, a count of 1000 is not large and 1001 is.
        return RowCountFromValue(runCount()) > veryLargeTableLimit;
    } catch (...) {
        // A count that fails or times out must not fail the filter: treat the table as large,
        // which only makes the views fetch on demand.
        return true;
    }
}

QString ColumnDefinitionsCommandText(const QString& connectionString, const QString& commandText)
{
    // PostgreSQL describes a prepared statement without running it: nothing to switch off.
    if (connectionString.contains(QLatin1StringView(".Jet."))
        || connectionString.contains(QLatin1StringView("Provider=PostgreSQL")))
        return commandText;
    // "select a from t" becomes "SET FMTONLY ON select a from t SET FMTONLY OFF". The closing
    // switch is needed because the setting lasts for the session, and later statements would
    // return no rows.
    return QStringLiteral("SET FMTONLY ON ") + commandText + QStringLiteral(" SET FMTONLY OFF");
}

// ---------------------------------------------------------------------------------------------
// The operations on a business object's data set

namespace {

std::function<void(TBizObject&)>& ServerFilterAppliedHook()
{
    static std::function<void(TBizObject&)> hook;
    return hook;
}

// The user context of the session as statements and macros see it.
class TSessionOfDM : public TSessionValues {
public:
    explicit TSessionOfDM(const TDM& dm) : FDM(dm) {}
    QString UserLogin() const override { return FDM.UserLogin(); }
    qint64 UserId() const override { return FDM.UserId(); }
    qint64 UserRoleId() const override { return FDM.UserRoleId(); }
    TDateTime Now() const override { return ::Now(); }

private:
    const TDM& FDM;
};

void FillParameters(TParams& parameters, const TSessionValues& session)
{
    for (int i = 0; i < parameters.Count(); ++i) {
        // A name that is no system parameter yields no value, and that parameter keeps what it
        // had.
        if (const auto value = SystemParameterValue(parameters[i].Name(), session))
            parameters[i].SetValue(*value);
    }
}

}  // namespace

void SetServerFilterAppliedHook(std::function<void(TBizObject&)> hook) { ServerFilterAppliedHook() = std::move(hook); }

void FillSystemParameters(TBizObject& object) { FillParameters(object.DataSet().Parameters(), TSessionOfDM(object.DM())); }

bool ApplyServerFilter(TBizObject& object, const QString& condition) { return object.ApplyServerFilter(condition); }

bool TBizObject::ApplyServerFilter(const QString& condition)
{
    // A data set that a bad condition left closed counts as open: the next good filter (or the
    // same one again, once the table can take it) reopens it.
    const bool wasOpen = FDataSet->Active() || FReopenAfterFilter;
    // Cleared here and set again only when the reopening in finish fails.
    FReopenAfterFilter = false;
    // An empty condition reapplies the stored one and keeps the criteria; a non-empty one drops
    // them even when its text is unchanged.
    if (!condition.isEmpty()) {
        FFilter.ClearCriteria();
        FFilter.SetConditionText(condition);
    }
    const TSessionOfDM session(FDM);
    FIsLargeTable = DecideLargeTable(
        FLargeTableMode,
        [&]() -> TVariant {
            if (!FExpression)
                throw EDatabaseError(QStringLiteral("Нет запроса объекта"));
            // A separate data set, so the object's own is not disturbed by the count.
            std::unique_ptr<TDataSet> count = FDM.CreateDataSet();
            count->SetCommandTimeout(CountCommandTimeoutSeconds);
            count->SetCommandText(FExpression->BuildCountSQL(FFilter.ConditionText()));
            FillParameters(count->Parameters(), session);
            count->Open();
            return count->IsEmpty() || count->FieldCount() == 0 ? TVariant() : count->Fields(0).Value();
        },
        FDM.VeryLargeTableLimit());
    FUseGridMode = FIsLargeTable;

    BeginUpdate();
    // Shared by the success and the failure path: it ends the update begun above and calls the
    // hook whether or not the open succeeds.
    auto finish = [&]() {
        try {
            if (wasOpen)
                FDataSet->Open();
        } catch (...) {
            // Only Open can throw in this try, so wasOpen is true here and the next call tries to
            // open again.
            FReopenAfterFilter = wasOpen;
            EndUpdate();
            if (ServerFilterAppliedHook())
                ServerFilterAppliedHook()(*this);
            throw;
        }
        EndUpdate();
        if (ServerFilterAppliedHook())
            ServerFilterAppliedHook()(*this);
    };
    try {
        // Cursor side and text change only while the data set is closed, and the parameters are
        // filled after the new text is set.
        FDataSet->Close();
        FDataSet->SetCursorLocation(FIsLargeTable ? TCursorLocation::Server : TCursorLocation::Client);
        if (FExpression)
            FDataSet->SetCommandText(FExpression->BuildSQL(FFilter.ConditionText()));
        ::FillSystemParameters(*this);
    } catch (...) {
        // The data set is still reopened if possible. A second failure is swallowed, so that the
        // throw below reports the first one.
        try {
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
    return true;
}

QList<TFieldDef> ReadColumnDefinitions(TDataSet& dataSet)
{
    dataSet.Close();
    TConnection* connection = dataSet.Connection();
    if (!connection || connection->Kind() == TConnectionKind::Embedded)
        return dataSet.ReadFieldDefs();
    const QString text = dataSet.CommandText();
    dataSet.SetCommandText(ColumnDefinitionsCommandText(connection->ConnectionString(), text));
    try {
        QList<TFieldDef> defs = dataSet.ReadFieldDefs();
        // The unwrapped text goes back on both paths; otherwise the next open would run the
        // wrapped statement and bring no rows.
        dataSet.SetCommandText(text);
        return defs;
    } catch (...) {
        dataSet.SetCommandText(text);
        throw;
    }
}

void ExecSQL(TBizObject& object, const QString& sql, TDataSet* dataSet) { object.ExecSQL(sql, dataSet); }

void TBizObject::ExecSQL(const QString& sql, TDataSet* dataSet)
{
    if (sql.isEmpty())
        return;
    TDataSet& source = dataSet ? *dataSet : *FDataSet;
    // Without a current row the columns read as empty, as a null value does.
    const bool active = source.Active();
    const bool hasRow = active && !source.IsEmpty();
    QList<TMacroColumn> columns;
    if (active) {
        columns.reserve(source.FieldCount());
        for (int i = 0; i < source.FieldCount(); ++i)
            columns.append(TMacroColumn{source.Fields(i).FieldName(),
                                        hasRow ? StoredValueText(source.Fields(i).Value(), source.Fields(i).Kind()) : QString()});
    }
    // Macros become part of the text, while the loop below assigns values to parameters. The
    // object's own command runs the statement even when another data set supplies the row.
    FCommand->SetCommandText(ExpandSqlMacros(sql, columns, TSessionOfDM(FDM)));
    TParams& parameters = FCommand->Parameters();
    for (int i = 0; i < parameters.Count() && active; ++i) {
        // A parameter without a same-named column is left untouched, and with a closed source the
        // loop does not run.
        if (TField* field = source.FindField(parameters[i].Name()))
            parameters[i].SetValue(hasRow ? field->Value() : TVariant::Null());
    }
    FCommand->Execute();
}
