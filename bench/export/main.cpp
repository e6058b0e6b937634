// Export of a 100 000-row table (numbers, dates, dates with times, Cyrillic texts, repeated
// lookup names, empty cells) to XLS, XLSX and CSV, each against writing the same values by the
// plainest means: libxlsxwriter called directly for XLSX, fprintf for XLS and CSV. Each figure
// is the best of three runs; the ratios say what the writers add to the bare work.
//
//   bench_export [ROWS]

#include "export/ExportWriters.h"
#include "util/DateTime.h"

#include <QDir>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Runs the work three times in a row and keeps the shortest wall time, so one run slowed by other
// load doesn't set the figure. The work must be repeatable: here each run writes its output file
// over again.
double BestOfThree(const std::function<void()>& work)
{
    // Larger than any real run, so the first time measured always replaces it.
    double best = 1e100;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

// Each value follows from the row index alone, so two runs with the same row count export the same
// data. The cells of a row must stand in the order of the eight columns.
TExportTable MakeTable(int rows)
{
    static const char* const names[] = {"Ромашка", "Лютик", "ИП Сафронов К. Л.", "ООО «Север»", "Василёк"};
    TExportTable table;
    table.Columns = {{"Номер", 60, TExportAlignment::Right}, {"Сумма", 80, TExportAlignment::Right},
                     {"Дата", 80, TExportAlignment::Left},   {"Создан", 120, TExportAlignment::Left},
                     {"Товар", 200, TExportAlignment::Left}, {"Клиент", 150, TExportAlignment::Left},
                     {"Код", 60, TExportAlignment::Left},    {"Примечание", 150, TExportAlignment::Left}};
    const TDateTime first = EncodeDate(QDate(2024, 1, 1));
    table.Rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        TExportRow row;
        // Steps of a quarter, from -300 at i = 0 to 11937.75 at i = 999, then over again. Quarters
        // are exact in binary, so the two-decimal text loses nothing.
        const double amount = (i % 1000) * 12.25 - 300;
        const TDateTime day = first + i % 700;
        // The fraction is the time of day: i = 43200 gives 0.5, noon. The remainder keeps it below
        // 1, so the time never runs into the next day.
        const TDateTime at = day + (i % 86400) / 86400.0;
        // Numbers and dates carry their display text beside the value; it is formatted here,
        // outside the timed work. The last cell is filled in every third row, starting with the
        // first, and empty in the others.
        row.Cells = {TExportCell::OfNumber(i + 1, QString::number(i + 1)),
                     TExportCell::OfNumber(amount, QString::number(amount, 'f', 2)),
                     TExportCell::OfDate(day, DateToStr(day)),
                     TExportCell::OfDateTime(at, DateTimeToStr(at)),
                     TExportCell::OfText(QStringLiteral("Товар номер %1 со склада").arg(i)),
                     TExportCell::OfText(QString::fromUtf8(names[i % 5])),
                     TExportCell::OfText(QStringLiteral("A-%1").arg(i % 977)),
                     i % 3 ? TExportCell{} : TExportCell::OfText(QStringLiteral("примечание"))};
        table.Rows.append(std::move(row));
    }
    return table;
}

// The values as fprintf writes them: numbers with %.15g, dates as day.month.year, texts as UTF-8.
void FprintfValues(const TExportTable& table, const QString& path)
{
    // Binary mode keeps the "\r\n" written below as it is on platforms that translate line ends.
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return;
    for (const TExportColumn& column : table.Columns)
        std::fprintf(out, "%s;", column.Caption.toUtf8().constData());
    std::fputs("\r\n", out);
    for (const TExportRow& row : table.Rows) {
        for (const TExportCell& cell : row.Cells) {
            switch (cell.Type) {
            // Nothing is written for the value, but the semicolon after the switch still is, so
            // later cells keep their column.
            case TExportCellType::Empty: break;
            case TExportCellType::Text: std::fputs(cell.Text.toUtf8().constData(), out); break;
            case TExportCellType::Number: std::fprintf(out, "%.15g", cell.Number); break;
            case TExportCellType::Date:
            case TExportCellType::DateTime: {
                // Day arithmetic without time zones, the cheapest honest form of the date.
                const double days = std::floor(cell.Number);
                // Day 0 is 30 December 1899, so 45292 comes out as 1 January 2024.
                const QDate day = QDate(1899, 12, 30).addDays(qint64(days));
                // The fraction is seldom exact in binary; truncating could turn a whole second
                // into the one before it, so it is rounded.
                const int seconds = int(std::lround((cell.Number - days) * 86400.0));
                // 3661 seconds print as 01:01:01. A plain date goes through here too and gets
                // 00:00:00.
                std::fprintf(out, "%02d.%02d.%04d %02d:%02d:%02d", day.day(), day.month(), day.year(), seconds / 3600,
                             seconds / 60 % 60, seconds % 60);
                break;
            }
            }
            std::fputc(';', out);
        }
        std::fputs("\r\n", out);
    }
    std::fclose(out);
}

// The same cells through libxlsxwriter directly, with the writer's options and formats.
void BareXlsx(const TExportTable& table, const QString& path)
{
    // The options take a bare pointer to these bytes, so they need a named variable that outlives
    // the call creating the workbook.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and flushes it when a later
    // one begins, so cells must be written row by row, as the loops below do.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    // Formats belong to the workbook, so each run makes its own; they are created once and shared
    // by all the cells that need them.
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    for (int c = 0; c < table.Columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.Columns[c].Caption.toUtf8().constData(), bold);
    for (int r = 0; r < table.Rows.size(); ++r) {
        const TExportRow& row = table.Rows[r];
        for (int c = 0; c < row.Cells.size(); ++c) {
            const TExportCell& cell = row.Cells[c];
            switch (cell.Type) {
            case TExportCellType::Empty: break;
            case TExportCellType::Text:
                // Row 0 holds the captions, so table row r goes to sheet row r + 1.
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.Text.toUtf8().constData(), nullptr);
                break;
            case TExportCellType::Number:
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.Number, nullptr);
                break;
            // A date is stored as a plain day number; only the format makes a spreadsheet show it
            // as a date.
            case TExportCellType::Date: worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.Number, date); break;
            case TExportCellType::DateTime:
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.Number, dateTime);
                break;
            }
        }
    }
    // Closing packs the .xlsx file and frees the workbook with its sheet and formats, so it has to
    // be inside the timed work.
    workbook_close(workbook);
}

}  // namespace

int main(int argc, char** argv)
{
    // An argument that isn't a number reads as 0 and is raised to one row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    // The folder and the files in it are removed when this object goes out of scope, so the sizes
    // must be read before main returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const TExportTable table = MakeTable(rows);
    const QString baseline = dir.filePath(QStringLiteral("baseline"));

    // Within main the name printf now means this time, so the output calls need their std::
    // prefix.
    const double printf = BestOfThree([&] { FprintfValues(table, baseline + QStringLiteral(".txt")); });
    const double bareXlsx = BestOfThree([&] { BareXlsx(table, baseline + QStringLiteral(".xlsx")); });
    const double xls = BestOfThree([&] { WriteXlsFile(table, dir.filePath(QStringLiteral("t.xls"))); });
    const double xlsx = BestOfThree([&] { WriteXlsxFile(table, dir.filePath(QStringLiteral("t.xlsx"))); });
    const double csv = BestOfThree([&] { WriteCsvFile(table, dir.filePath(QStringLiteral("t.csv"))); });

    std::printf("rows %d, columns %lld\n", rows, static_cast<long long>(table.Columns.size()));
    std::printf("fprintf of the values      %8.3f s\n", printf);
    std::printf("libxlsxwriter directly     %8.3f s\n", bareXlsx);
    // Sizes are in millions of bytes, taken from the file the last of the three runs left.
    std::printf("XLS  (%6.1f MB)           %8.3f s\n", QFileInfo(dir.filePath(QStringLiteral("t.xls"))).size() / 1e6, xls);
    std::printf("XLSX (%6.1f MB)           %8.3f s\n", QFileInfo(dir.filePath(QStringLiteral("t.xlsx"))).size() / 1e6, xlsx);
    std::printf("CSV  (%6.1f MB)           %8.3f s\n", QFileInfo(dir.filePath(QStringLiteral("t.csv"))).size() / 1e6, csv);
    // A time of 0.30 s against 0.20 s prints 1.50. The goal is only printed: the exit code is 0
    // whatever the ratios are.
    std::printf("ratio xls-vs-fprintf %.2f goal 2.00\n", xls / printf);
    std::printf("ratio xlsx-vs-libxlsxwriter %.2f goal 2.00\n", xlsx / bareXlsx);
    std::printf("ratio csv-vs-fprintf %.2f goal 2.00\n", csv / printf);
    return 0;
}
