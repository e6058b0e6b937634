#pragma once
// The record editor of an open object: a vertical grid beside the main grid showing the focused
// record one field per row, with the editors of the grid columns. Its row layout is kept in a
// ".vgvstore" file per editor in the per-user folder. This file also writes the MRU histories of
// text columns back into their field definitions.

#include "ui/ColumnConfig.h"

#include <QString>
#include <QVector>

class TBizObject;
class TDM;
class TGridTableView;
class TVerticalGrid;
class QWidget;

// "dvg_" + the object name as it was opened.
QString RecordEditorName(const QString& objectName);
// The layout file of a record editor: PerUserFolder() + name + ".vgvstore".
QString RecordEditorLayoutPath(const QString& editorName);

// A record editor over the object's data set with one row per shown field, its editor copied
// from the column of the same Tag (columns: the configurations of view's columns by column
// number). A column with a picture editor is hidden in view; the picture shows in the editor.
// Rights and the object's read-only flag limit editing, inserting and deleting.
TVerticalGrid* CreateRecordEditor(QWidget* parent, TBizObject& object, const QString& objectName, TGridTableView& view,
                                  const QVector<TColumnConfig>& columns);

// Loading deletes a damaged file and keeps the generated layout; a missing file changes nothing.
void LoadRecordEditorLayout(TVerticalGrid& editor, const QString& path);
void SaveRecordEditorLayout(TVerticalGrid& editor, const QString& path);

// Writes the histories of the view's MRU text columns into tavro_objects_fields.hist_list
// through the data module's edit command.
void PersistMruHistories(TDM& dm, TBizObject& object, TGridTableView& view, const QVector<TColumnConfig>& columns);
