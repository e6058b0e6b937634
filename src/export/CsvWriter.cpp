#include "export/ExportWriters.h"
#include "export/ReplacingFile.h"

#include "util/Variant.h"

namespace {

constexpr char Separator = ';';

void AppendField(QByteArray& line, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    bool quote = false;
    for (char c : bytes) {
        if (c == Separator || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote && !bytes.isEmpty() && (bytes.front() == ' ' || bytes.back() == ' '))
        quote = true;
    if (!quote) {
        line += bytes;
        return;
    }
    line += '"';
    for (char c : bytes) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

QString CellText(const TExportCell& cell)
{
    switch (cell.Type) {
    case TExportCellType::Empty: return {};
    case TExportCellType::Text: return cell.Text;
    case TExportCellType::Number: return FloatToStr(cell.Number);
    case TExportCellType::Date: return DateToStr(cell.Number);
    case TExportCellType::DateTime: return DateTimeToStr(cell.Number);
    }
    return {};
}

}  // namespace

void WriteCsvFile(const TExportTable& table, const QString& path, const TExportProgress& progress)
{
    TReplacingFile file(path);
    QByteArray line("\xEF\xBB\xBF");
    for (int column = 0; column < table.Columns.size(); ++column) {
        if (column > 0)
            line += Separator;
        AppendField(line, table.Columns[column].Caption);
    }
    line += "\r\n";
    file.Write(line);
    const int total = int(table.Rows.size());
    for (int r = 0; r < total; ++r) {
        const TExportRow& row = table.Rows[r];
        line.clear();
        if (row.IsGroup()) {
            AppendField(line, row.GroupText);
            line.append(qMax(0, int(table.Columns.size()) - 1), Separator);
        } else {
            for (int column = 0; column < row.Cells.size(); ++column) {
                if (column > 0)
                    line += Separator;
                AppendField(line, CellText(row.Cells[column]));
            }
        }
        line += "\r\n";
        file.Write(line);
        if (progress && (r + 1) % ExportProgressStep == 0)
            progress(r + 1, total);
    }
    file.Commit();
    if (progress)
        progress(total, total);
}
