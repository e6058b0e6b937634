/*
 * Writes the table as semicolon-separated text: a byte order mark, the caption line, then one
 * CRLF-ended line per row, each encoded and written before the next is built. Captions, group
 * texts, text cells and dates pass through the quoting helper, while numbers are formatted
 * separately and appended bare. Everything goes to a TReplacingFile whose Commit comes after the
 * last row, so a write or progress callback that raises midway never reaches it.
 */
#include "export/ExportWriters.h"
#include "export/ReplacingFile.h"

#include "util/Variant.h"

#include <charconv>
#include <cmath>

namespace {

constexpr char16_t Separator = u';';

// Appends the text bare unless it holds a separator, a double quote or a line break, or begins or
// ends with a space. Inner quotes are doubled, so 5" pipe comes out as "5"" pipe". An empty text
// adds nothing, not even a pair of quotes.
void AppendField(QString& line, const QString& text)
{
    bool quote = !text.isEmpty() && (text.front() == u' ' || text.back() == u' ');
    for (qsizetype i = 0; i < text.size() && !quote; ++i) {
        const char16_t c = text[i].unicode();
        quote = c == Separator || c == u'"' || c == u'\r' || c == u'\n';
    }
    if (!quote) {
        line += text;
        return;
    }
    line += u'"';
    for (QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

}  // namespace

QString CsvNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");  // also minus zero
    // Between 0.0001 and 10^15 a value whose shortest exact form has at most 15 significant
    // digits reads the same as FloatToStr's 15-digit rounding of it, so that form is taken
    // without the detour through the general routine; longer forms (where rounding ties are
    // settled differently) go the general way.
    const double magnitude = std::fabs(value);
    // NaN and the infinities fail this range test too and end in FloatToStr.
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        char buffer[64];
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (result.ec == std::errc()) {
            // Counts digits from the first non-zero one on, later zeros included: 0.00125 gives 3
            // and 1200 gives 4, while 0.1 + 0.2 (0.30000000000000004) gives 17 and goes on to
            // FloatToStr.
            int digits = 0;
            bool leading = true;
            for (const char* p = buffer; p < result.ptr; ++p) {
                if (*p < '0' || *p > '9')
                    continue;
                if (leading && *p == '0')
                    continue;
                leading = false;
                ++digits;
            }
            if (digits <= 15) {
                QString text = QString::fromLatin1(buffer, result.ptr - buffer);
                text.replace(u'.', FormatSettings().DecimalSeparator);
                return text;
            }
        }
    }
    return FloatToStr(value);
}

void WriteCsvFile(const TExportTable& table, const QString& path, const TExportProgress& progress)
{
    TReplacingFile file(path);
    file.Write(QByteArrayLiteral("\xEF\xBB\xBF"));
    QString line;
    for (int column = 0; column < table.Columns.size(); ++column) {
        if (column > 0)
            line += Separator;
        AppendField(line, table.Columns[column].Caption);
    }
    line += QLatin1StringView("\r\n");
    file.Write(line.toUtf8());
    const int total = int(table.Rows.size());
    for (int r = 0; r < total; ++r) {
        const TExportRow& row = table.Rows[r];
        line.clear();
        if (row.IsGroup()) {
            AppendField(line, row.GroupText);
            // Pads the group line to as many fields as the caption line: with 4 columns, 3
            // separators follow the text. qMax keeps the count from going negative when there are
            // no columns.
            line += QString(qMax(0, int(table.Columns.size()) - 1), Separator);
        } else {
            for (int column = 0; column < row.Cells.size(); ++column) {
                if (column > 0)
                    line += Separator;
                const TExportCell& cell = row.Cells[column];
                switch (cell.Type) {
                // The separator written above still holds the empty cell's place, so later cells
                // stay in their columns.
                case TExportCellType::Empty: break;
                case TExportCellType::Text: AppendField(line, cell.Text); break;
                case TExportCellType::Number: line += CsvNumberText(cell.Number); break;
                // Dates read as the grid shows them (its date and time forms).
                case TExportCellType::Date: AppendField(line, cell.Text.isEmpty() ? DateToStr(cell.Number) : cell.Text); break;
                case TExportCellType::DateTime:
                    AppendField(line, cell.Text.isEmpty() ? DateTimeToStr(cell.Number) : cell.Text);
                    break;
                }
            }
        }
        line += QLatin1StringView("\r\n");
        file.Write(line.toUtf8());
        if (progress && (r + 1) % ExportProgressStep == 0)
            progress(r + 1, total);
    }
    file.Commit();
    if (progress)
        progress(total, total);
}
