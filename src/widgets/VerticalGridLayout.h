#pragma once
// Store and restore of a vertical grid's row layout: order, nesting under category rows (which
// the file creates again), visibility, expansion and height. The format is in
// VerticalGridLayoutFormat.h.

#include "layoutfile/LayoutHeader.h"

#include <QByteArray>
#include <QString>

class TVerticalGrid;

// The file bytes; rows without a name (categories the user made) are named first: gridName +
// "row" + n with the smallest n not yet taken.
QByteArray SaveVerticalGridLayout(TVerticalGrid& grid, const QString& gridName);
// Applies bytes to grid; raises ELayoutStreamError naming the failed check, leaving the grid
// as it was. Rows the file names but the grid lacks are passed over; rows the file does not
// name keep their place.
void LoadVerticalGridLayout(TVerticalGrid& grid, const QByteArray& bytes);

// The file forms: saving replaces the file only by a complete one (owner-only) and raises
// EFCreateError / EWriteError, the old file then untouched; loading answers false when there
// was no file or it was damaged, in which case the file is deleted and the grid left as it was.
void SaveVerticalGridLayoutFile(TVerticalGrid& grid, const QString& gridName, const QString& path);
bool LoadVerticalGridLayoutFile(TVerticalGrid& grid, const QString& path);
