#pragma once
// TVerticalGrid: the record editor's grid. One row per field shows the current record of a data
// set with the row's editor (caption at the left, editor at the right); category rows group rows
// under a caption that folds them. The grid follows the data set through its observers and writes
// what the user edits into the fields, putting the data set into edit state as needed. Ctrl+Enter
// posts a pending edit. Rows can be hidden, moved and grouped by the user in the customisation
// form, opened by a right click; the layout goes to and comes from a layout file
// (VerticalGridLayout.h).

#include "widgets/EditProperties.h"

#include "db/DataSetObserver.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QScrollArea;
class TDataSet;
class TEditorWidget;
class TVerticalGrid;
class TVerticalGridCustomizeForm;
class TVerticalGridRowWidget;

enum class TVerticalGridLayoutStyle { SingleRecord, Bands };

class TVerticalGridRow {
public:
    bool IsCategory() const { return FCategory; }
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    const QString& FieldName() const { return FFieldName; }
    const TEditProperties& Properties() const { return FProperties; }
    // A new editor is made from the properties.
    void SetProperties(const TEditProperties& properties);

    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool expanded);
    // 0 is the grid's row height (more for pictures and memos).
    int Height() const { return FHeight; }
    void SetHeight(int height);
    int ShownHeight() const;
    // A row that cannot take the focus shows its value only; ReadOnlyStyle paints it grey.
    bool CanFocus() const { return FCanFocus; }
    void SetCanFocus(bool canFocus);
    bool ReadOnlyStyle() const { return FReadOnlyStyle; }
    void SetReadOnlyStyle(bool grey);

    TVerticalGridRow* Parent() const { return FParent; }
    const QVector<TVerticalGridRow*>& Children() const { return FChildren; }
    int Index() const;  // among its parent's children (or the top rows)
    int Level() const;
    TEditorWidget* Editor() const;
    TVerticalGrid& Grid() const { return FGrid; }

private:
    friend class TVerticalGrid;
    TVerticalGridRow(TVerticalGrid& grid, bool category) : FGrid(grid), FCategory(category) {}

    TVerticalGrid& FGrid;
    bool FCategory;
    QString FName;
    QString FCaption;
    int FTag = -1;
    QString FFieldName;
    TEditProperties FProperties;
    bool FVisible = true;
    bool FExpanded = true;
    int FHeight = 0;
    bool FCanFocus = true;
    bool FReadOnlyStyle = false;
    TVerticalGridRow* FParent = nullptr;
    QVector<TVerticalGridRow*> FChildren;
    TVerticalGridRowWidget* FWidget = nullptr;
};

class TVerticalGrid : public QWidget, public TDataSetObserver {
    Q_OBJECT
public:
    explicit TVerticalGrid(QWidget* parent = nullptr);
    ~TVerticalGrid() override;

    // Rows. A name is compared ignoring case; a parent must be a category row.
    TVerticalGridRow* AddEditorRow(const QString& name, const QString& caption, const QString& fieldName,
                                   const TEditProperties& properties, int tag = -1);
    TVerticalGridRow* AddCategoryRow(const QString& name, const QString& caption, TVerticalGridRow* parent = nullptr);
    // Removes a category row; its rows go to its parent in its place.
    void RemoveCategoryRow(TVerticalGridRow* category);
    void ClearRows();
    // Moves row under parent (nullptr: the top) at index (clamped); refuses to put a category
    // inside itself or a row under an editor row, answering false.
    bool MoveRow(TVerticalGridRow* row, TVerticalGridRow* parent, int index);
    TVerticalGridRow* FindRow(const QString& name) const;
    TVerticalGridRow* RowByTag(int tag) const;
    const QVector<TVerticalGridRow*>& TopRows() const { return FTopRows; }
    // Every row, parents before their children, in the order shown.
    QVector<TVerticalGridRow*> FlatRows() const;

    // The data set shown (not owned); nullptr unbinds.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return FDataSet; }

    // What the user may do to the records through this grid.
    void SetEditing(bool editing);
    bool Editing() const { return FEditing; }
    void SetInserting(bool inserting) { FInserting = inserting; }
    bool Inserting() const { return FInserting; }
    void SetDeleting(bool deleting) { FDeleting = deleting; }
    bool Deleting() const { return FDeleting; }

    void SetLayoutStyle(TVerticalGridLayoutStyle style);
    TVerticalGridLayoutStyle LayoutStyle() const { return FLayoutStyle; }
    int RowHeaderWidth() const { return FRowHeaderWidth; }
    void SetRowHeaderWidth(int width);
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int height);
    int BandWidth() const { return FBandWidth; }
    void SetBandWidth(int width);

    // Focuses the editor of the first visible row that can take the focus; answers that row.
    TVerticalGridRow* FocusFirstRow();
    TVerticalGridRow* FocusedRow() const;
    // Writes the values still held by editors into their fields; false when one was refused
    // (the error was shown and the editor shows the field's value again).
    bool CommitEdits();
    // Ctrl+Enter: commits and posts when the data set is being edited.
    void PostRecord();

    void ShowCustomization();
    void HideCustomization();
    bool CustomizationVisible() const;
    TVerticalGridCustomizeForm* CustomizeForm() const { return FCustomizeForm; }

    // Lays out and refreshes after rows changed (the row setters do so themselves).
    void RowsChanged();

    void DataSetEvent(TDataSet& dataSet, TDataEvent event, TField* field) override;

signals:
    void CustomizationVisibleChanged(bool visible);
    void LayoutChanged();
    // The data set's state or its current record changed (what a navigator enables follows it).
    void DataSetStateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TVerticalGridRow;
    friend class TVerticalGridRowWidget;
    TVerticalGridRow* NewRow(bool category, TVerticalGridRow* parent);
    QVector<TVerticalGridRow*>& SiblingsOf(TVerticalGridRow* row);
    void Relayout();
    void ShowValues(TField* onlyField = nullptr);
    void ShowValue(TVerticalGridRow& row);
    bool ShowsDisplayText(const TVerticalGridRow& row, const TField& field) const;
    void RowEdited(TVerticalGridRow& row);
    bool WriteRow(TVerticalGridRow& row, bool reportError);
    void MakeEditor(TVerticalGridRow& row);
    void ApplyReadOnly(TVerticalGridRow& row);
    void FocusChanged(QWidget* old, QWidget* now);

    std::vector<std::unique_ptr<TVerticalGridRow>> FRows;
    QVector<TVerticalGridRow*> FTopRows;
    QScrollArea* FScroll;
    QWidget* FContent;
    TDataSet* FDataSet = nullptr;
    bool FEditing = true;
    bool FInserting = true;
    bool FDeleting = true;
    TVerticalGridLayoutStyle FLayoutStyle = TVerticalGridLayoutStyle::SingleRecord;
    int FRowHeaderWidth = 115;
    int FRowHeight = 20;
    int FBandWidth = 320;
    int FBandInterval = 3;
    TVerticalGridRow* FWriting = nullptr;  // the row whose value is being written
    QVector<TVerticalGridRow*> FPending;   // rows whose editor holds a value not yet written
    TVerticalGridCustomizeForm* FCustomizeForm = nullptr;
    bool FDestroying = false;  // a child of the grid
};
