#pragma once
// The table an export or a printout of a grid view writes: the view's visible columns in the
// order the user sees them, with their captions and widths, and every record of the view (all of
// them, not only the rows fetched or scrolled to) in the view's order, with its group rows
// expanded. Cells carry the stored value where a spreadsheet should see a number or a date and
// the text the grid shows (lookup names, list descriptions, check box captions, formatted
// numbers) everywhere else.

#include "export/ExportTable.h"

#include <functional>

class QWidget;
class TGridCardView;
class TGridTableView;
struct TEditProperties;

// The editor properties of a column (or card row) where the grid shows it through an editor;
// nullptr for a plain column.
using TColumnEditorProperties = std::function<const TEditProperties*(int column)>;

// Progress is reported in records read.
TExportTable ExportTableOfTableView(TGridTableView& view, const TExportProgress& progress = {});
TExportTable ExportTableOfCardView(TGridCardView& view, const TColumnEditorProperties& editors,
                                   const TExportProgress& progress = {});
// A table or card view; an empty table for anything else.
TExportTable ExportTableOfView(QWidget* view, const TColumnEditorProperties& editors = {}, const TExportProgress& progress = {});
