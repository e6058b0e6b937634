#pragma once
// The plain settings of a grid view that its layout stream keeps: sorting, grouping, column
// filters and summaries. Columns are the bound columns of the view's data set model.

#include <QString>
#include <QStringList>
#include <QVector>

enum class TGridSortOrder : quint8 { None = 0, Ascending = 1, Descending = 2 };

struct TGridSortColumn {
    int Column = -1;
    TGridSortOrder Order = TGridSortOrder::Ascending;
    bool operator==(const TGridSortColumn&) const = default;
};

// A column filter: the display texts a row may show in the column (empty: any), and a text
// pattern with "%" for any run of characters and "_" for one (empty: any). Both must hold.
struct TGridColumnFilter {
    int Column = -1;
    QStringList Values;
    QString Pattern;
    bool operator==(const TGridColumnFilter&) const = default;
    bool IsEmpty() const { return Values.isEmpty() && Pattern.isEmpty(); }
};

enum class TGridSummaryKind : quint8 { Count = 1, Sum = 2, Min = 3, Max = 4, Average = 5 };
enum class TGridSummaryPosition : quint8 { Footer = 1, Group = 2 };

// One summary: of a column's values (nulls ignored), in the footer or in every group row.
// The format is a number format of the "0.00" kind; empty: the plain number.
struct TGridSummaryItem {
    int Column = -1;
    TGridSummaryKind Kind = TGridSummaryKind::Count;
    TGridSummaryPosition Position = TGridSummaryPosition::Footer;
    QString Format;
    bool operator==(const TGridSummaryItem&) const = default;
};

// The kind of a row of a table view.
enum class TGridRowKind : int { Record = 0, Group = 1, Detail = 2 };

// Like-matching with "%" and "_", ignoring case.
bool GridPatternMatches(const QString& pattern, const QString& text);
// The readable name of a summary kind, as the footer writes it before the value.
QString GridSummaryKindCaption(TGridSummaryKind kind);
