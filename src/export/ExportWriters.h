#pragma once
// The writers of an exported table, one per format. Every writer writes a header row of the
// column captions, then the rows in order: a group row as its text in the first column, a record
// row as its cells. Spreadsheets get numbers as numbers and dates as dates (with a date format);
// HTML gets the texts the grid shows, every one escaped; CSV is UTF-8 with a byte order mark,
// ";"-separated, with numbers in the program's text form (FloatToStr) and dates as the grid
// shows them.
//
// Each call writes the whole file beside the destination and renames it into place at the end:
// when it raises (EFCreateError, EWriteError with the system's reason, or whatever the progress
// callback raises to stop), the destination is as it was before.

#include "export/ExportTable.h"

// The sheet name of the spreadsheets (the report document's caption).
QString ExportSheetName();

void WriteExportFile(const TExportTable& table, const QString& path, TExportFormat format, const TExportProgress& progress = {});

void WriteXlsFile(const TExportTable& table, const QString& path, const TExportProgress& progress = {});
void WriteXlsxFile(const TExportTable& table, const QString& path, const TExportProgress& progress = {});
void WriteHtmlFile(const TExportTable& table, const QString& path, const TExportProgress& progress = {});
void WriteCsvFile(const TExportTable& table, const QString& path, const TExportProgress& progress = {});

// A number in CSV: the text FloatToStr gives it.
QString CsvNumberText(double value);

// Text with the five HTML special characters as entities.
QString HtmlEscaped(const QString& text);

// The serial a spreadsheet (1900 date system) shows the date as; false before 1900-01-01, which
// spreadsheets cannot hold as a date (the writers write the date's text then). Spreadsheets count
// a 29 February 1900 that never was, so their serials before March 1900 are one less.
bool SpreadsheetDateSerial(TDateTime value, double& serial);

// Rows between two progress reports.
inline constexpr int ExportProgressStep = 1024;
