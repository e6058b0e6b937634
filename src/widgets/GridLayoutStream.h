#pragma once
// The layout of a grid view as a byte stream: column order, widths and visibility, sorting,
// grouping, column filters and summaries. Columns are named by their fields, upper-cased, so
// that a plain byte search for a field name tells whether a layout knew the column.
//
// All numbers little-endian. A text is a 16-bit byte count n (at most 4096) and n UTF-8 bytes.
//
//   OFFSET  SIZE  CONTENT
//   0       4     signature 0x4C444D47 ("GMDL")
//   4       2     format version, 1
//   6       2     flags: 1 footer shown, 2 column filters active
//   8       2     number of columns C (at most 1024)
//   10      2     number of sort columns S (at most C)
//   12      2     number of grouping columns G (at most C)
//   14      2     number of column filters F (at most C)
//   16      2     number of summaries M (at most 256)
//   18      ...   C columns:   field name (text), visual position (16), width (32, at most 65535), visible (8, 0/1)
//           ...   S sorts:     field name (text), order (8: 1 ascending, 2 descending)
//           ...   G groups:    field name (text), outermost first
//           ...   F filters:   field name (text), pattern (text), value count V (16), V texts
//           ...   M summaries: field name (text), kind (8: 1 count .. 5 average), position (8: 1 footer,
//                              2 group), format (text)
//   the stream ends there; any byte after it is an error.

#include "widgets/GridTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace GridLayoutFormat {
constexpr quint32 kSignature = 0x4C444D47;
constexpr quint16 kVersion = 1;
constexpr int kHeaderSize = 18;
constexpr int kMaxText = 4096;
constexpr int kMaxColumns = 1024;
constexpr int kMaxSummaries = 256;
constexpr int kMaxWidth = 65535;
constexpr quint16 kFlagFooter = 1;
constexpr quint16 kFlagFilterActive = 2;
}  // namespace GridLayoutFormat

struct TGridLayoutColumn {
    QString FieldName;
    int Position = 0;
    int Width = 0;
    bool Visible = true;
    bool operator==(const TGridLayoutColumn&) const = default;
};

struct TGridLayoutSort {
    QString FieldName;
    TGridSortOrder Order = TGridSortOrder::Ascending;
    bool operator==(const TGridLayoutSort&) const = default;
};

struct TGridLayoutFilter {
    QString FieldName;
    QString Pattern;
    QStringList Values;
    bool operator==(const TGridLayoutFilter&) const = default;
};

struct TGridLayoutSummary {
    QString FieldName;
    TGridSummaryKind Kind = TGridSummaryKind::Count;
    TGridSummaryPosition Position = TGridSummaryPosition::Footer;
    QString Format;
    bool operator==(const TGridLayoutSummary&) const = default;
};

struct TGridLayout {
    bool FooterVisible = false;
    bool FilterActive = true;
    QVector<TGridLayoutColumn> Columns;
    QVector<TGridLayoutSort> Sorting;
    QStringList Grouping;
    QVector<TGridLayoutFilter> Filters;
    QVector<TGridLayoutSummary> Summaries;
    bool operator==(const TGridLayout&) const = default;
};

// Field names are written upper-cased; texts longer than the format allows raise EWriteError.
QByteArray WriteGridLayout(const TGridLayout& layout);
// Raises EReadError naming the check that failed; never reads past the bytes given.
TGridLayout ReadGridLayout(const QByteArray& bytes);
