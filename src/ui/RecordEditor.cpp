/*
 * Builds the record editor for an opened object and moves two kinds of user state to and from
 * storage. CreateRecordEditor first generates one row per column configuration, then lays the
 * stored layout over them if its file exists. The grid's object name ties the parts together: it
 * gives the layout file's path and is written with the layout on saving. PersistMruHistories works
 * from the main grid instead, taking each history from the live column delegate.
 */
#include "ui/RecordEditor.h"

#include "bizobjects/BOClasses.h"
#include "meta/MetaSchema.h"
#include "startup/UDM.h"
#include "ui/KeyboardAccess.h"
#include "ui/Umain.h"
#include "widgets/TableView.h"
#include "widgets/EditorDelegate.h"
#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridLayout.h"
#include "util/Names.h"

#include <QFile>

QString RecordEditorName(const QString& objectName) { return QStringLiteral("dvg_") + objectName; }

QString RecordEditorLayoutPath(const QString& editorName) { return PerUserFolder() + editorName + QStringLiteral(".vgvstore"); }

TVerticalGrid* CreateRecordEditor(QWidget* parent, TBizObject& object, const QString& objectName, TGridTableView& view,
                                  const QVector<TColumnConfig>& columns)
{
    auto* editor = new TVerticalGrid(parent);
    // Set before anything reads it back: the layout path below is derived from this name, so
    // "orders" gives "dvg_orders" and the file "dvg_orders.vgvstore".
    editor->setObjectName(RecordEditorName(objectName));
    // The customisation form opens by keys as well as by a right click; the editor says which.
    editor->setAccessibleName(QStringLiteral("Редактор записи: ") + object.GetCaption());
    editor->setAccessibleDescription(ToolTipWithKeys(QStringLiteral("Настройка строк"), RecordEditorCustomizationKeys()));
    editor->SetRowHeaderWidth(115);
    editor->SetRowHeight(20);
    editor->SetDataSet(object.GetDataSet());

    // The read-only flag outweighs the three rights: with it set, none of them can turn its
    // operation on.
    const bool readOnlyObject = Meta::FlagsSet(object.Flags(), Meta::ObjectFlag::ReadOnly);
    editor->SetEditing(!readOnlyObject && object.CanEdit());
    editor->SetInserting(!readOnlyObject && object.CanAdd());
    editor->SetDeleting(!readOnlyObject && object.CanDelete());

    // The rows take the editors of the columns with their Tag; the column numbers follow the
    // order of the configurations.
    for (int column = 0; column < columns.size(); ++column) {
        const TColumnConfig& config = columns[column];
        // The database name of the field; when the property is empty, the row binds to the
        // configured field name instead.
        const QString fieldName = object.GetFieldProperty(config.FieldName, QStringLiteral("dbfieldname")).AsString();
        TEditProperties properties = config.Properties;
        // A button edit of the grid posts a click to the same handler; the row keeps a copy.
        if (auto* delegate = qobject_cast<TEditorDelegate*>(view.ColumnDelegate(column)))
            properties.Items = delegate->Properties().Items;
        TVerticalGridRow* row =
            editor->AddEditorRow(MakeComponentName(QStringLiteral("row_") + objectName + config.FieldName), config.Caption,
                                 fieldName.isEmpty() ? config.FieldName : fieldName, properties, config.FieldIndex);
        const bool editable = view.ColumnEditable(column);
        row->SetCanFocus(editable);
        row->SetReadOnlyStyle(!editable);
        // The picture moves from the grid to the editor: its column is hidden and its row grows
        // from the usual 20 to 120.
        if (config.HasEditor && config.Properties.Kind == TEditorKind::Image) {
            view.SetColumnVisible(column, false);
            row->SetHeight(120);
        }
    }
    // Called once, after the last row is added and before a stored layout is applied.
    editor->RowsChanged();
    const QString path = RecordEditorLayoutPath(editor->objectName());
    if (QFile::exists(path))
        LoadRecordEditorLayout(*editor, path);
    return editor;
}

void LoadRecordEditorLayout(TVerticalGrid& editor, const QString& path) { LoadVerticalGridLayoutFile(editor, path); }

void SaveRecordEditorLayout(TVerticalGrid& editor, const QString& path)
{
    SaveVerticalGridLayoutFile(editor, editor.objectName(), path);
}

void PersistMruHistories(TDM& dm, TBizObject& object, TGridTableView& view, const QVector<TColumnConfig>& columns)
{
    // Bounded by both counts, so a configuration without a column in the view is passed over.
    for (int column = 0; column < columns.size() && column < view.ColumnCount(); ++column) {
        const TColumnConfig& config = columns[column];
        if (config.FieldType != int(Meta::TEntryKind::DataColumn) || config.DataType != int(Meta::TDataType::Text))
            continue;
        auto* delegate = qobject_cast<TEditorDelegate*>(view.ColumnDelegate(column));
        if (!delegate || delegate->Properties().Kind != TEditorKind::MRUEdit)
            continue;
        // This id selects the field definition to update; without one there is no record to write
        // to.
        const TVariant id = object.GetFieldProperty(config.FieldName, QStringLiteral("id"));
        if (id.IsEmptyOrNull())
            continue;
        // One command object serves all columns, so its text is set anew for each before the
        // parameter is filled. The history travels as a parameter, so quotes in it do not become
        // part of the statement.
        TCommand& command = dm.ADOEditDataCommand();
        command.SetCommandText(QStringLiteral("update tavro_objects_fields set hist_list=:hl where id=")
                               + QString::number(id.AsInteger()));
        command.Parameters().ParamByName(QStringLiteral("hl")).SetValue(TVariant(MruHistoryText(delegate->Properties().Items)));
        command.Execute();
    }
}
