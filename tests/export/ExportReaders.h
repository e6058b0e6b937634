#pragma once
// Exported files read back by independent readers (xlrd for XLS, openpyxl for XLSX, Python's
// html.parser and csv) through tests/fixtures/export/read_export.py: every sheet as rows of
// typed cells.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVector>

#include <gtest/gtest.h>

namespace ExportTest {

struct TReadCell {
    char Type = 'e';  // 's' text, 'n' number, 'd' date (ISO text in Text), 'e' empty
    QString Text;
    double Number = 0;
    bool Group = false;  // HTML: the cell of a group row
};

struct TReadSheet {
    QString Name;
    QVector<QVector<TReadCell>> Rows;
};

// Empty with a failure recorded when the reader does not run or does not read the file.
inline QVector<TReadSheet> ReadExport(const QString& format, const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(GMD_FIXTURES_DIR "/export/read_export.py"), format, path});
    if (!reader.waitForFinished(300000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "reader failed for " << path.toStdString() << ": " << reader.readAllStandardError().toStdString();
        return {};
    }
    const QJsonObject root = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    QVector<TReadSheet> sheets;
    for (const QJsonValue& s : root.value(QStringLiteral("sheets")).toArray()) {
        TReadSheet sheet;
        sheet.Name = s[QStringLiteral("name")].toString();
        for (const QJsonValue& r : s[QStringLiteral("rows")].toArray()) {
            QVector<TReadCell> row;
            for (const QJsonValue& c : r.toArray()) {
                TReadCell cell;
                const QByteArray type = c[QStringLiteral("t")].toString().toLatin1();
                cell.Type = type.isEmpty() ? 'e' : type.front();
                cell.Group = c[QStringLiteral("group")].toBool();
                if (cell.Type == 'n')
                    cell.Number = c[QStringLiteral("v")].toDouble();
                else
                    cell.Text = c[QStringLiteral("v")].toString();
                row.append(cell);
            }
            sheet.Rows.append(row);
        }
        sheets.append(sheet);
    }
    return sheets;
}

}  // namespace ExportTest
