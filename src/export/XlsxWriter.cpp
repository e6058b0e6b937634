/*
 * Writes the table to one worksheet with libxlsxwriter. TReplacingFile supplies the temporary path
 * and closes its own stream, the library fills the path, and Commit syncs the result and renames
 * it. Rows must go out from the captions down, since the constant-memory mode cannot return to an
 * earlier row. Errors the library returns go through the check lambda, which throws, so that the
 * guard frees the workbook and TReplacingFile removes its file.
 */
#include "export/ExportWriters.h"
#include "export/ReplacingFile.h"

#include <QFileInfo>

#include <xlsxwriter.h>

namespace {

constexpr int MaxStringLength = 32767;  // characters of one cell, as the spreadsheet holds them

// The limit is counted in UTF-16 units before the conversion, so the UTF-8 result can be longer in
// bytes.
QByteArray CellBytes(const QString& text) { return (text.size() > MaxStringLength ? text.left(MaxStringLength) : text).toUtf8(); }

// Column width in characters of the default font from the grid's pixels.
double WidthInCharacters(int pixels) { return qBound(4.0, pixels / 7.0, 100.0); }

}  // namespace

void WriteXlsxFile(const TExportTable& table, const QString& path, const TExportProgress& progress)
{
    TReplacingFile file(path);
    file.CloseStream();  // the library writes the temporary path itself
    const QByteArray target = QFile::encodeName(file.TemporaryPath());
    // The library's working files go beside the destination rather than into the system's
    // temporary folder.
    QByteArray folder = QFile::encodeName(QFileInfo(file.TemporaryPath()).absolutePath());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out in order; nothing of them stays in memory
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(target.constData(), &options);
    if (!workbook)
        file.Fail(QStringLiteral("The workbook could not be created."));
    // workbook_close frees the workbook whatever it answers; a throw before it must free it too.
    struct TWorkbookGuard {
        // Null once the normal path takes over the closing. The guard is declared after file, so
        // on an exception it is destroyed first: the library finishes with the path before
        // TReplacingFile unlinks it.
        lxw_workbook* Workbook;
        ~TWorkbookGuard()
        {
            if (Workbook)
                workbook_close(Workbook);
        }
    } guard{workbook};

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, ExportSheetName().toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    if (!sheet || !bold || !date || !dateTime)
        file.Fail(QStringLiteral("The workbook could not be created."));

    const int columns = int(table.Columns.size());
    auto check = [&file](lxw_error error) {
        if (error != LXW_NO_ERROR)
            file.Fail(QString::fromUtf8(lxw_strerror(error)));
    };
    // Widths are in characters: 100 pixels give 100 / 7, about 14.3, while 14 pixels give 2, which
    // is raised to 4.
    for (int column = 0; column < columns; ++column)
        check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), WidthInCharacters(table.Columns[column].Width),
                                   nullptr));
    for (int column = 0; column < columns; ++column)
        check(worksheet_write_string(sheet, 0, lxw_col_t(column), CellBytes(table.Columns[column].Caption).constData(), bold));

    const int total = int(table.Rows.size());
    for (int r = 0; r < total; ++r) {
        const TExportRow& row = table.Rows[r];
        // Row 0 holds the captions. The rows are not split over sheets: one past the library's
        // limit returns an error and ends the export.
        const lxw_row_t sheetRow = lxw_row_t(r + 1);
        if (row.IsGroup()) {
            check(worksheet_write_string(sheet, sheetRow, 0, CellBytes(row.GroupText).constData(), bold));
        } else {
            for (int column = 0; column < row.Cells.size(); ++column) {
                const TExportCell& cell = row.Cells[column];
                const lxw_col_t sheetColumn = lxw_col_t(column);
                switch (cell.Type) {
                case TExportCellType::Empty: break;
                case TExportCellType::Text:
                    if (!cell.Text.isEmpty())
                        check(worksheet_write_string(sheet, sheetRow, sheetColumn, CellBytes(cell.Text).constData(), nullptr));
                    break;
                case TExportCellType::Number:
                    check(worksheet_write_number(sheet, sheetRow, sheetColumn, cell.Number, nullptr));
                    break;
                case TExportCellType::Date:
                case TExportCellType::DateTime: {
                    double serial = 0;
                    // The serial is a plain number that only the cell format shows as a date;
                    // without a serial the cell's text is written.
                    if (SpreadsheetDateSerial(cell.Number, serial))
                        check(worksheet_write_number(sheet, sheetRow, sheetColumn, serial,
                                                     cell.Type == TExportCellType::Date ? date : dateTime));
                    else
                        check(worksheet_write_string(sheet, sheetRow, sheetColumn, CellBytes(cell.Text).constData(), nullptr));
                    break;
                }
                }
            }
        }
        if (progress && (r + 1) % ExportProgressStep == 0)
            progress(r + 1, total);
    }
    // Cleared before the close, because check may throw after it and the guard would then close a
    // freed workbook.
    guard.Workbook = nullptr;
    check(workbook_close(workbook));
    // The stream is already closed, so Commit reopens the path to sync what the library wrote.
    file.Commit();
    if (progress)
        progress(total, total);
}
