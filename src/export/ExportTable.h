#pragma once
// TExportTable: what an export or a printout writes, made once from a grid view: a title, the
// columns with their captions, kinds and widths, and the rows in display order: group rows (a
// level and the group's text) and record rows with one cell per column. A cell keeps its value
// as the writer needs it (a number, a date as days since 1899-12-30, a text) together with the
// text the grid shows for it, so spreadsheets get typed values and HTML and print the grid's
// own texts.

#include "util/DateTime.h"

#include <QString>
#include <QVector>

#include <functional>

enum class TExportCellType : quint8 { Empty, Text, Number, Date, DateTime };

struct TExportCell {
    TExportCellType Type = TExportCellType::Empty;
    double Number = 0;  // Number, Date and DateTime (the date as a TDateTime)
    QString Text;       // the text the grid shows; the value itself for Text

    static TExportCell OfText(const QString& text) { return {TExportCellType::Text, 0, text}; }
    static TExportCell OfNumber(double value, const QString& shown) { return {TExportCellType::Number, value, shown}; }
    static TExportCell OfDate(TDateTime value, const QString& shown) { return {TExportCellType::Date, value, shown}; }
    static TExportCell OfDateTime(TDateTime value, const QString& shown) { return {TExportCellType::DateTime, value, shown}; }
};

enum class TExportAlignment : quint8 { Left, Right, Center };

struct TExportColumn {
    QString Caption;
    int Width = 100;  // pixels on the screen, as the grid shows the column
    TExportAlignment Alignment = TExportAlignment::Left;
};

struct TExportRow {
    int GroupLevel = -1;         // -1 for a record row; 0.. for a group row (0 outermost)
    QString GroupText;           // a group row's text
    QVector<TExportCell> Cells;  // a record row's cells, one per column
    bool IsGroup() const { return GroupLevel >= 0; }
};

struct TExportTable {
    QString Title;  // empty: none
    QVector<TExportColumn> Columns;
    QVector<TExportRow> Rows;
    int RecordCount() const;
};

// Progress of a long write: called now and then with the rows done and the rows in all.
using TExportProgress = std::function<void(int done, int total)>;

// The formats the writers know, in the order the save dialog offers them.
enum class TExportFormat { Xls, Xlsx, Html, Csv };

struct TExportFormatInfo {
    TExportFormat Format;
    const char* Extension;  // lower case, without the dot
    const char* Filter;     // the save dialog's filter
};
// One entry per format, in enum order.
const TExportFormatInfo& ExportFormatInfo(TExportFormat format);
const QVector<TExportFormat>& ExportFormats();
// The format a file name's extension names (ignoring case); false for any other extension.
bool ExportFormatOfPath(const QString& path, TExportFormat& format);
