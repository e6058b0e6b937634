#include "bizobjects/ServerFilter.h"

qint64 RowCountFromValue(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return 0;
    return value.AsInteger();
}

bool DecideLargeTable(TLargeTableMode mode, const std::function<TVariant()>& runCount, qint64 veryLargeTableLimit)
{
    switch (mode) {
    case TLargeTableMode::Always: return true;
    case TLargeTableMode::Never: return false;
    case TLargeTableMode::ByCount: break;
    }
    try {
        return RowCountFromValue(runCount()) > veryLargeTableLimit;
    } catch (...) {
        // A count that fails or times out must not fail the filter: treat the table as large,
        // which only makes the views fetch on demand.
        return true;
    }
}

QString ColumnDefinitionsCommandText(const QString& connectionString, const QString& commandText)
{
    if (connectionString.contains(QLatin1StringView(".Jet.")))
        return commandText;
    return QStringLiteral("SET FMTONLY ON ") + commandText + QStringLiteral(" SET FMTONLY OFF");
}
