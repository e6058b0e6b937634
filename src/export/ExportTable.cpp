/*
 * Counts a table's record rows and maps each export format to its extension and dialog filter, and
 * a path's extension back to its format.
 */
#include "export/ExportTable.h"

#include <QFileInfo>

int TExportTable::RecordCount() const
{
    int count = 0;
    for (const TExportRow& row : Rows)
        count += row.IsGroup() ? 0 : 1;
    return count;
}

namespace {

// Entries must stay in enum order, because ExportFormatInfo uses the enum value as the index.
const TExportFormatInfo FormatTable[] = {
    {TExportFormat::Xls, "xls", "Excel files (*.XLS)"},
    {TExportFormat::Xlsx, "xlsx", "Excel 2007 files (*.XLSX)"},
    {TExportFormat::Html, "html", "HTML files (*.HTML)"},
    {TExportFormat::Csv, "csv", "CSV files (*.CSV)"},
};

}  // namespace

const TExportFormatInfo& ExportFormatInfo(TExportFormat format) { return FormatTable[int(format)]; }

const QVector<TExportFormat>& ExportFormats()
{
    static const QVector<TExportFormat> formats{TExportFormat::Xls, TExportFormat::Xlsx, TExportFormat::Html, TExportFormat::Csv};
    return formats;
}

// Looks only at what follows the last dot, so report.v2.XLSX gives Xlsx. On false, format keeps
// the value the caller had in it.
bool ExportFormatOfPath(const QString& path, TExportFormat& format)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const TExportFormatInfo& info : FormatTable) {
        if (suffix.compare(QLatin1StringView(info.Extension), Qt::CaseInsensitive) == 0) {
            format = info.Format;
            return true;
        }
    }
    return false;
}
