/*
 * Hands a table to the writer of the chosen format and turns dates into spreadsheet serials.
 */
#include "export/ExportWriters.h"

QString ExportSheetName() { return QStringLiteral("Отчет"); }

void WriteExportFile(const TExportTable& table, const QString& path, TExportFormat format, const TExportProgress& progress)
{
    switch (format) {
    case TExportFormat::Xls: WriteXlsFile(table, path, progress); return;
    case TExportFormat::Xlsx: WriteXlsxFile(table, path, progress); return;
    case TExportFormat::Html: WriteHtmlFile(table, path, progress); return;
    case TExportFormat::Csv: WriteCsvFile(table, path, progress); return;
    }
}

bool SpreadsheetDateSerial(TDateTime value, double& serial)
{
    // Day 61 (1900-03-01) stays 61, day 60 (1900-02-28) becomes 59 and day 2 (1900-01-01) becomes
    // 1.
    if (value >= 61) {
        serial = value;
        return true;
    }
    if (value >= 2) {
        serial = value - 1;
        return true;
    }
    return false;
}
