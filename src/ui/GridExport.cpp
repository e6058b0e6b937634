/*
 * Copies the contents of a grid view into a plain table of columns and rows for export.
 * ExportTableOfView chooses the path by widget type; both paths first fetch all rows, then make
 * one TColumnReader per exported column and read records through ReadRecord. Readers and table
 * columns are added together, so they share one order. A table view is walked as a tree, with its
 * groups; a card view is read straight from its data model.
 */
#include "ui/GridExport.h"

#include "widgets/CardView.h"
#include "widgets/EditorDelegate.h"
#include "widgets/EditorDisplay.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"

#include "db/DataSet.h"
#include "export/ExportWriters.h"
#include "util/Exceptions.h"

#include <QHash>

#include <cmath>

namespace {

// How one exported column turns a record's value into a cell.
class TColumnReader {
public:
    // The editor may be null and is not owned, so it must outlive the reader. A column without a
    // field is treated as Variant.
    TColumnReader(TDataSetModel& model, int modelColumn, const TEditProperties* editor)
        : FModel(model), FColumn(modelColumn), FEditor(editor)
    {
        const TField* field = model.ColumnField(modelColumn);
        FKind = field ? field->Kind() : TFieldKind::Variant;
        if (FEditor) {
            // With these editors the stored value is not what the user reads, so the column is
            // exported as the editor's text even when the value is a number.
            switch (FEditor->Kind) {
            case TEditorKind::CheckBox:
            case TEditorKind::ImageComboBox:
            case TEditorKind::LookupComboBox:
            case TEditorKind::Image:
            case TEditorKind::BlobEdit: FShownAsText = true; break;
            default: break;
            }
            // List texts are looked up once per distinct value.
            FCacheTexts = FEditor->Kind == TEditorKind::LookupComboBox || FEditor->Kind == TEditorKind::ImageComboBox;
        }
    }

    TExportAlignment Alignment() const
    {
        // FShownAsText is set only when there is an editor, so FEditor can be used here without a
        // test.
        if (FShownAsText)
            return FEditor->Kind == TEditorKind::CheckBox ? TExportAlignment::Center : TExportAlignment::Left;
        if (FieldKindTraits(FKind).Alignment == TKindAlignment::Right)
            return TExportAlignment::Right;
        return TExportAlignment::Left;
    }

    TExportCell Read(int modelRow)
    {
        const TVariant value = FModel.RecordValue(modelRow, FColumn);
        const QString shown = ShownText(modelRow, value);
        // A null value can still have a text, as the editor may show one for it; without a text
        // the cell is empty.
        if (FShownAsText || value.IsEmptyOrNull())
            return shown.isEmpty() ? TExportCell{} : TExportCell::OfText(shown);
        try {
            // A string held in a date field is left out here and goes out as text at the end.
            if (value.IsDateTime() || (IsDateTimeKind(FKind) && !value.IsString())) {
                const TDateTime at = value.AsDateTime();
                // The fraction of a TDateTime is the time of day: 45000.0 equals its floor and
                // becomes a date, 45000.5 becomes a date with time. A midnight value therefore
                // loses its time part.
                const bool dateOnly = FKind == TFieldKind::Date || at == std::floor(at);
                return dateOnly ? TExportCell::OfDate(at, shown) : TExportCell::OfDateTime(at, shown);
            }
            // Tested ahead of the numeric case so that a boolean goes out as text.
            if (value.Type() == TVarType::Boolean)
                return TExportCell::OfText(shown.isEmpty() ? value.AsString() : shown);
            if (value.IsNumeric())
                return TExportCell::OfNumber(value.AsFloat(), shown);
        } catch (const Exception&) {
            // A value that does not convert goes out as the text the grid shows.
        }
        return shown.isEmpty() ? TExportCell{} : TExportCell::OfText(shown);
    }

private:
    QString ShownText(int modelRow, const TVariant& value)
    {
        if (!FEditor)
            return FModel.RecordText(modelRow, FColumn);
        // The editor's text of the stored value: list items and lookup keys are compared with
        // the value itself, not with a text form of it.
        if (!FCacheTexts)
            return EditorDisplayText(*FEditor, value);
        // Null and empty values share the empty key, and so share one cached text.
        const QString key = value.IsEmptyOrNull() ? QString() : value.AsString();
        const auto it = FTexts.constFind(key);
        if (it != FTexts.constEnd())
            return it.value();
        QString text = EditorDisplayText(*FEditor, value);
        if (text.isEmpty() && !value.IsEmptyOrNull() && FEditor->Kind == TEditorKind::ImageComboBox)
            text = key;  // an image without its description still says which value it is
        // Empty texts are stored too; the search above tests the iterator, not the text, so they
        // are not looked up again.
        FTexts.insert(key, text);
        return text;
    }

    TDataSetModel& FModel;
    int FColumn;
    const TEditProperties* FEditor;
    TFieldKind FKind = TFieldKind::Variant;
    bool FShownAsText = false;
    bool FCacheTexts = false;
    QHash<QString, QString> FTexts;
};

// Reader i fills cell i, which belongs to column i of the export table.
struct TReadColumns {
    std::vector<TColumnReader> Readers;
};

void ReadRecord(TReadColumns& columns, int modelRow, TExportTable& table)
{
    TExportRow row;
    row.Cells.reserve(qsizetype(columns.Readers.size()));
    for (TColumnReader& reader : columns.Readers)
        row.Cells.append(reader.Read(modelRow));
    table.Rows.append(std::move(row));
}

// Holds references only, so the models, readers, table and progress function must outlive the
// walk. The nested rows end up in one flat list, where GroupLevel is what remains of the nesting.
class TTableWalker {
public:
    TTableWalker(TGridRowsModel& rows, TReadColumns& columns, TExportTable& table, const TExportProgress& progress)
        : FRows(rows), FColumns(columns), FTable(table), FProgress(progress), FTotal(rows.RecordRowCount())
    {}

    // Depth first: a group row, then what it holds, whether the view shows it expanded or not.
    void Walk(const QModelIndex& parent)
    {
        const int count = FRows.rowCount(parent);
        for (int r = 0; r < count; ++r) {
            const QModelIndex index = FRows.index(r, 0, parent);
            switch (FRows.RowKind(index)) {
            case TGridRowKind::Group: {
                TExportRow row;
                row.GroupLevel = qMax(0, FRows.GroupLevel(index));
                row.GroupText = FRows.data(index, Qt::DisplayRole).toString();
                FTable.Rows.append(std::move(row));
                Walk(index);
                break;
            }
            case TGridRowKind::Record: {
                const int source = FRows.SourceRow(index);
                // A record row without a source row is skipped and not counted in the progress.
                if (source >= 0) {
                    ReadRecord(FColumns, source, FTable);
                    // Reports at multiples of the step only, so the last call can fall short of
                    // FTotal.
                    if (FProgress && ++FDone % ExportProgressStep == 0)
                        FProgress(FDone, FTotal);
                }
                break;
            }
            // Detail rows are left out of the export.
            case TGridRowKind::Detail: break;
            }
        }
    }

private:
    TGridRowsModel& FRows;
    TReadColumns& FColumns;
    TExportTable& FTable;
    const TExportProgress& FProgress;
    int FTotal;
    int FDone = 0;
};

}  // namespace

TExportTable ExportTableOfTableView(TGridTableView& view, const TExportProgress& progress)
{
    TExportTable table;
    TDataSetModel* model = view.DataModel();
    TGridRowsModel* rows = view.RowsModel();
    if (!model || !rows || !model->DataSet())
        return table;
    // Loads the data set first and then the rows model, batch by batch; otherwise the walk would
    // miss rows not yet fetched.
    model->FetchAllRows();
    while (rows->CanFetchRows())
        rows->FetchRows();

    QVector<int> columns;
    for (int column = 0; column < view.ColumnCount(); ++column)
        if (view.ColumnVisible(column))
            columns << column;
    // Puts the columns in the order seen on screen: if columns 0, 1, 2 stand at positions 2, 0, 1,
    // the result is 1, 2, 0.
    std::stable_sort(columns.begin(), columns.end(),
                     [&view](int a, int b) { return view.ColumnVisualIndex(a) < view.ColumnVisualIndex(b); });
    TReadColumns readers;
    for (int column : columns) {
        const auto* delegate = qobject_cast<const TEditorDelegate*>(view.ColumnDelegate(column));
        // A column with another kind of delegate, or none, gets no editor and is exported with the
        // model's own text.
        readers.Readers.emplace_back(*model, column, delegate ? &delegate->Properties() : nullptr);
        TExportColumn out;
        out.Caption = view.ColumnCaption(column);
        out.Width = view.ColumnWidth(column);
        out.Alignment = readers.Readers.back().Alignment();
        table.Columns.append(out);
    }
    table.Rows.reserve(rows->RecordRowCount());
    TTableWalker walker(*rows, readers, table, progress);
    walker.Walk({});
    return table;
}

// Each visible card row becomes a column and each record a row; no group rows are made.
TExportTable ExportTableOfCardView(TGridCardView& view, const TColumnEditorProperties& editors, const TExportProgress& progress)
{
    TExportTable table;
    TDataSetModel* model = view.DataModel();
    if (!model || !model->DataSet())
        return table;
    model->FetchAllRows();
    TReadColumns readers;
    for (int row = 0; row < view.RowCount(); ++row) {
        if (!view.RowVisible(row))
            continue;
        const int column = model->ColumnOfField(view.RowFieldName(row));
        // A row whose field the model does not have is dropped before its reader is made, which
        // keeps readers and columns in step.
        if (column < 0)
            continue;
        // The editors function may be empty; the columns then use the model's text.
        readers.Readers.emplace_back(*model, column, editors ? editors(row) : nullptr);
        TExportColumn out;
        out.Caption = view.RowCaption(row);
        out.Width = 120;
        out.Alignment = readers.Readers.back().Alignment();
        table.Columns.append(out);
    }
    const int total = model->rowCount();
    table.Rows.reserve(total);
    for (int r = 0; r < total; ++r) {
        ReadRecord(readers, r, table);
        // r counts from 0, so r + 1 is the number of records already read.
        if (progress && (r + 1) % ExportProgressStep == 0)
            progress(r + 1, total);
    }
    return table;
}

// Any other widget, or null, gives an empty table. The editors are used for card views only, as a
// table view finds them in its column delegates.
TExportTable ExportTableOfView(QWidget* view, const TColumnEditorProperties& editors, const TExportProgress& progress)
{
    if (auto* table = qobject_cast<TGridTableView*>(view))
        return ExportTableOfTableView(*table, progress);
    if (auto* cards = qobject_cast<TGridCardView*>(view))
        return ExportTableOfCardView(*cards, editors, progress);
    return {};
}
