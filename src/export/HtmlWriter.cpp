/*
 * Writes the table as one HTML page with its styles in the head, a caption row and a body row for
 * each table row. Each row is built as text, encoded to UTF-8 and written before the next one
 * starts. The title, captions, group texts and cell texts all pass through HtmlEscaped, and the
 * output goes to a TReplacingFile that is committed only once the closing tags are written.
 */
#include "export/ExportWriters.h"
#include "export/ReplacingFile.h"

namespace {

// The returned text begins with a space because it is appended straight after "<td". Left needs no
// class, being how the cells are laid out without one.
const char* AlignmentClass(TExportAlignment alignment)
{
    switch (alignment) {
    case TExportAlignment::Left: return "";
    case TExportAlignment::Right: return " class=\"r\"";
    case TExportAlignment::Center: return " class=\"c\"";
    }
    return "";
}

}  // namespace

QString HtmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    // A single pass over the source keeps inserted entities from being escaped again: "<" ends as
    // "&lt;", where a later replacement of "&" would make it "&amp;lt;".
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1StringView("&amp;"); break;
        case '<': out += QLatin1StringView("&lt;"); break;
        case '>': out += QLatin1StringView("&gt;"); break;
        case '"': out += QLatin1StringView("&quot;"); break;
        case '\'': out += QLatin1StringView("&#39;"); break;
        default: out += c; break;
        }
    }
    return out;
}

void WriteHtmlFile(const TExportTable& table, const QString& path, const TExportProgress& progress)
{
    TReplacingFile file(path);
    const QString title = table.Title.isEmpty() ? ExportSheetName() : table.Title;
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                                  "table { border-collapse: collapse; font: 10pt sans-serif; }\n"
                                  "th, td { border: 1px solid #8fb08f; padding: 2px 6px; vertical-align: top; }\n"
                                  "th { background: #c8e0c8; }\n"
                                  "tr.group td { background: #e4f0e4; font-weight: bold; }\n"
                                  ".r { text-align: right; }\n.c { text-align: center; }\n"
                                  "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>")
                       .arg(HtmlEscaped(title));
    for (const TExportColumn& column : table.Columns)
        head += QStringLiteral("<th>%1</th>").arg(HtmlEscaped(column.Caption));
    head += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    file.Write(head.toUtf8());

    const int columns = int(table.Columns.size());
    const int total = int(table.Rows.size());
    QString line;
    for (int r = 0; r < total; ++r) {
        const TExportRow& row = table.Rows[r];
        line.clear();
        if (row.IsGroup()) {
            // The indent starts from the 6px side padding of the stylesheet and grows 16px a
            // level, so level 2 gets 38px. The colspan is at least 1, even in a table without
            // columns.
            line += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\" style=\"padding-left: %2px\">")
                        .arg(qMax(1, columns))
                        .arg(6 + 16 * row.GroupLevel);
            // Appended after the arg calls, so that a "%2" inside the group's text is not taken
            // for a place marker.
            line += HtmlEscaped(row.GroupText);
            line += QLatin1StringView("</td></tr>\n");
        } else {
            line += QLatin1StringView("<tr>");
            for (int column = 0; column < row.Cells.size(); ++column) {
                line += QLatin1StringView("<td");
                // A row may hold more cells than there are columns; the extra ones are written
                // without an alignment instead of reading past the end of Columns.
                if (column < columns)
                    line += QLatin1StringView(AlignmentClass(table.Columns[column].Alignment));
                line += u'>';
                line += HtmlEscaped(row.Cells[column].Text);
                line += QLatin1StringView("</td>");
            }
            line += QLatin1StringView("</tr>\n");
        }
        file.Write(line.toUtf8());
        // Reports after rows 1024, 2048 and so on. A callback that raises here leaves before
        // Commit.
        if (progress && (r + 1) % ExportProgressStep == 0)
            progress(r + 1, total);
    }
    file.Write(QByteArrayLiteral("</tbody>\n</table>\n</body>\n</html>\n"));
    file.Commit();
    if (progress)
        progress(total, total);
}
