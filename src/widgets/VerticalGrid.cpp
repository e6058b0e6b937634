/*
 * Shows the current record of a data set as a column or bands of caption-and-editor rows, nested
 * in foldable categories, and writes what is typed back to the fields. FRows owns the rows, while
 * FTopRows and each row's FChildren hold the display order as plain pointers. Data set events run
 * through ShowValues and ShowValue into the editors; an edit runs from RowEdited through WriteRow
 * into the field. FPending lists rows whose text is not yet written, and FWriting keeps a row from
 * being refreshed during its own write. Changes to the row tree must end in RowsChanged, which
 * lays the rows out again and rebuilds the Tab order.
 */
#include "widgets/VerticalGrid.h"

#include "widgets/Accessibility.h"
#include "widgets/EditorFactory.h"
#include "widgets/EditorValue.h"
#include "widgets/EditorWidget.h"
#include "widgets/VerticalGridCustomizeForm.h"

#include "db/DataSet.h"
#include "util/ErrorBox.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

// The category band: a green bar with bold caption text.
const QColor CategoryColor(0x6C, 0xCE, 0x8E);
constexpr int IndentPerLevel = 12;
constexpr int ResizeGrip = 3;
// These limits bound a dragged row height and the grid's default row height.
// TVerticalGridRow::SetHeight stores what it is given without applying them.
constexpr int MinRowHeight = 16;
constexpr int MaxRowHeight = 1000;

}  // namespace

// One row on the screen: the caption painted at the left, the editor at the right; a category
// row is one band with a fold arrow. Dragging the bottom edge of a caption sizes the row.
class TVerticalGridRowWidget : public QWidget {
public:
    TVerticalGridRowWidget(TVerticalGridRow& row, QWidget* parent) : QWidget(parent), FRow(row)
    {
        // Without tracking, move events come only while a button is down, and the resize cursor
        // could not appear on hovering over the bottom edge.
        setMouseTracking(true);
        // Qt no longer clears the background, so paintEvent has to cover the whole rectangle: a
        // category fills it at once, an editor row fills the caption part and then the rest.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Leaves one pixel free at the left for the vertical line and one at the bottom for the grid
    // line. With a header of 150 in a widget of 400 by 20, the editor gets x 151, width 249 and
    // height 19.
    void PlaceEditor()
    {
        if (TEditorWidget* editor = FRow.Editor())
            editor->setGeometry(FRow.Grid().RowHeaderWidth() + 1, 0, qMax(10, width() - FRow.Grid().RowHeaderWidth() - 1),
                                height() - 1);
    }

protected:
    void resizeEvent(QResizeEvent*) override { PlaceEditor(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        const int indent = FRow.Level() * IndentPerLevel;
        const int header = FRow.Grid().RowHeaderWidth();
        if (FRow.IsCategory()) {
            painter.fillRect(rect(), CategoryColor);
            QFont bold = font();
            bold.setBold(true);
            // pixelSize() is -1 for a font set in points, so the lower bound also supplies a
            // usable size in that case.
            bold.setPixelSize(qMax(11, font().pixelSize()));
            painter.setFont(bold);
            painter.setPen(Qt::black);
            QStyleOption arrow;
            arrow.initFrom(this);
            // The arrow takes 9 pixels from indent + 3 and the caption starts at indent + 16. On
            // level 1 the indent is 12, so the arrow is at 15 and the text at 28.
            arrow.rect = QRect(indent + 3, (height() - 9) / 2, 9, 9);
            style()->drawPrimitive(FRow.Expanded() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow,
                                   &painter, this);
            painter.drawText(rect().adjusted(indent + 16, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, FRow.Caption());
        } else {
            const bool focused = FRow.Editor() && FRow.Editor()->isAncestorOf(QApplication::focusWidget());
            const QRect caption(0, 0, header, height());
            painter.fillRect(caption, focused ? colours.color(QPalette::Highlight) : colours.color(QPalette::Button));
            if (indent > 0)
                painter.fillRect(QRect(0, 0, indent, height()), CategoryColor.lighter(150));
            painter.setPen(focused                ? colours.color(QPalette::HighlightedText)
                           : FRow.ReadOnlyStyle() ? colours.color(QPalette::Disabled, QPalette::Text)
                                                  : colours.color(QPalette::ButtonText));
            const QRect text = caption.adjusted(indent + 5, 0, -3, 0);
            // A row higher than two text lines has its caption at the top, beside the first line
            // of a memo or image. With a font height of 14, a row of 28 still centres it and a row
            // of 29 does not.
            painter.drawText(text, Qt::AlignLeft | (height() > 2 * fontMetrics().height() ? Qt::AlignTop : Qt::AlignVCenter),
                             fontMetrics().elidedText(FRow.Caption(), Qt::ElideRight, text.width()));
            painter.fillRect(QRect(header, 0, width() - header, height()), colours.color(QPalette::Base));
            painter.setPen(colours.color(QPalette::Mid));
            painter.drawLine(header, 0, header, height());
        }
        // Horizontal grid lines in the highlight colour.
        painter.setPen(colours.color(QPalette::Highlight).lighter(160));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            FRow.Grid().ShowCustomization();
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        // Only the lowest ResizeGrip pixels start a drag: in a row 20 high, y from 17 on. Screen
        // coordinates are kept so that the measure does not depend on this widget, which is itself
        // resized during the drag.
        if (!FRow.IsCategory() && event->position().y() >= height() - ResizeGrip) {
            FResizeFrom = event->globalPosition().toPoint().y();
            FResizeHeight = height();
            return;
        }
        if (FRow.IsCategory()) {
            FRow.SetExpanded(!FRow.Expanded());
            // SetExpanded only lays the rows out again and does not announce the change, so the
            // user's gesture is signalled here.
            emit FRow.Grid().LayoutChanged();
        } else if (FRow.Editor() && FRow.CanFocus()) {
            FRow.Editor()->setFocus(Qt::MouseFocusReason);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (FResizeFrom >= 0) {
            // The height is computed from the start of the drag, not from the previous move, so
            // clamping leaves no error behind. A row of 20 grabbed at y 500 and dragged to 530
            // becomes 50; dragged up to 480 it stops at 16.
            const int height =
                qBound(MinRowHeight, FResizeHeight + event->globalPosition().toPoint().y() - FResizeFrom, MaxRowHeight);
            FRow.SetHeight(height);
            return;
        }
        const bool onEdge = !FRow.IsCategory() && event->position().x() < FRow.Grid().RowHeaderWidth()
                            && event->position().y() >= height() - ResizeGrip;
        setCursor(onEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (FResizeFrom >= 0) {
            FResizeFrom = -1;
            // Sent once when the drag ends; the many SetHeight calls during the drag only
            // relayout.
            emit FRow.Grid().LayoutChanged();
        }
    }

private:
    // The widget keeps a reference, so it has to be deleted before its row. RemoveCategoryRow,
    // ClearRows and the grid's destructor keep that order.
    TVerticalGridRow& FRow;
    // -1 means that no drag is running.
    int FResizeFrom = -1;
    int FResizeHeight = 0;
};

// --- TVerticalGridRow

void TVerticalGridRow::SetCaption(const QString& caption)
{
    FCaption = caption;
    if (TEditorWidget* editor = Editor())
        NameEditorControls(*editor, caption);
    if (FWidget)
        FWidget->update();
}

// Replaces the editor of an editor row, so a pointer obtained earlier from Editor() is no longer
// valid. For a category the properties are merely stored.
void TVerticalGridRow::SetProperties(const TEditProperties& properties)
{
    FProperties = properties;
    FGrid.MakeEditor(*this);
}

void TVerticalGridRow::SetVisible(bool visible)
{
    if (FVisible != visible) {
        FVisible = visible;
        FGrid.RowsChanged();
    }
}

// The flag changes nothing in the children themselves: Relayout hides them while it is off, and
// their own visibility and expansion come back when it is on again.
void TVerticalGridRow::SetExpanded(bool expanded)
{
    if (FExpanded != expanded) {
        FExpanded = expanded;
        FGrid.RowsChanged();
    }
}

// A height of 0 or less returns the row to the height that ShownHeight derives from its kind.
void TVerticalGridRow::SetHeight(int height)
{
    if (FHeight != height) {
        FHeight = height;
        FGrid.RowsChanged();
    }
}

// An explicit height wins; otherwise the grid's row height is the base. With a row height of 20, a
// category gets 22, a text row 20, a memo 60 and an image 80.
int TVerticalGridRow::ShownHeight() const
{
    if (FHeight > 0)
        return FHeight;
    const int base = FGrid.RowHeight() + (FCategory ? 2 : 0);
    switch (FProperties.Kind) {
    case TEditorKind::Image: return FCategory ? base : qMax(base, 4 * FGrid.RowHeight());
    case TEditorKind::Memo: return FCategory ? base : qMax(base, 3 * FGrid.RowHeight());
    default: return base;
    }
}

void TVerticalGridRow::SetCanFocus(bool canFocus)
{
    FCanFocus = canFocus;
    FGrid.ApplyReadOnly(*this);
}

void TVerticalGridRow::SetReadOnlyStyle(bool grey)
{
    FReadOnlyStyle = grey;
    FGrid.ApplyReadOnly(*this);
}

// The position among the rows with the same parent, not in the whole grid; hidden siblings count
// too.
int TVerticalGridRow::Index() const
{
    const QVector<TVerticalGridRow*>& siblings = FParent ? FParent->FChildren : FGrid.FTopRows;
    return int(siblings.indexOf(const_cast<TVerticalGridRow*>(this)));
}

int TVerticalGridRow::Level() const
{
    int level = 0;
    for (TVerticalGridRow* parent = FParent; parent; parent = parent->FParent)
        ++level;
    return level;
}

// The editor is not stored but looked up as a direct child of the row widget, so after MakeEditor
// deletes the old one no stale pointer remains. The result is null for a category, and callers
// must check it.
TEditorWidget* TVerticalGridRow::Editor() const
{
    return FWidget ? FWidget->findChild<TEditorWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// --- TVerticalGrid

TVerticalGrid::TVerticalGrid(QWidget* parent) : QWidget(parent), FScroll(new QScrollArea(this)), FContent(new QWidget)
{
    // FContent is created without a parent; setWidget makes the scroll area its owner, so deleting
    // FScroll also deletes the row widgets.
    FScroll->setWidget(FContent);
    // Relayout sets the size of the content itself, which a resizable content widget would
    // override.
    FScroll->setWidgetResizable(false);
    FScroll->setFrameShape(QFrame::StyledPanel);
    FScroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from the grid to its rows, not to their frame
    FContent->setAutoFillBackground(true);
    FContent->setBackgroundRole(QPalette::Button);
    FContent->installEventFilter(this);
    FScroll->viewport()->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    connect(qApp, &QApplication::focusChanged, this, &TVerticalGrid::FocusChanged);
}

TVerticalGrid::~TVerticalGrid()
{
    // Disconnected first, because FocusChanged walks the rows and asks the customisation form, and
    // focus may move while both are being taken down.
    disconnect(qApp, &QApplication::focusChanged, this, &TVerticalGrid::FocusChanged);
    delete FCustomizeForm;
    FCustomizeForm = nullptr;
    // Leaves the data set's observers while the rows and editors still exist, since SetDataSet
    // goes through them to update their state and show empty values.
    SetDataSet(nullptr);
    // The row widgets go while their rows still exist; nothing they send on the way is handled.
    FDestroying = true;
    FPending.clear();
    delete FScroll;
}

// Creates the row, enters it in the tree and gives it a widget, but sets no name and makes no
// editor; the callers fill these in and then call RowsChanged. The parent is checked before
// anything is stored, so the exception leaves the grid unchanged.
TVerticalGridRow* TVerticalGrid::NewRow(bool category, TVerticalGridRow* parent)
{
    if (parent && !parent->IsCategory())
        throw EListError(QStringLiteral("Строка \"%1\" не может содержать других строк").arg(parent->Name()));
    FRows.push_back(std::unique_ptr<TVerticalGridRow>(new TVerticalGridRow(*this, category)));
    TVerticalGridRow* row = FRows.back().get();
    row->FParent = parent;
    (parent ? parent->FChildren : FTopRows).append(row);
    row->FWidget = new TVerticalGridRowWidget(*row, FContent);
    return row;
}

TVerticalGridRow* TVerticalGrid::AddEditorRow(const QString& name, const QString& caption, const QString& fieldName,
                                              const TEditProperties& properties, int tag)
{
    TVerticalGridRow* row = NewRow(false, nullptr);
    row->FName = name;
    row->FCaption = caption;
    row->FFieldName = fieldName;
    row->FTag = tag;
    row->FProperties = properties;
    // Comes after the fields are filled, because MakeEditor reads the properties, caption and
    // field name. Setting the fields directly instead of through setters means that the editor is
    // built only once.
    MakeEditor(*row);
    RowsChanged();
    return row;
}

TVerticalGridRow* TVerticalGrid::AddCategoryRow(const QString& name, const QString& caption, TVerticalGridRow* parent)
{
    TVerticalGridRow* row = NewRow(true, parent);
    row->FName = name;
    row->FCaption = caption;
    RowsChanged();
    return row;
}

// Removes the category but keeps its children, which take its place in the same order: with x and
// y inside C, the list A, C, B becomes A, x, y, B. Null or an editor row is ignored. The row
// object is destroyed, so the caller's pointer is invalid afterwards.
void TVerticalGrid::RemoveCategoryRow(TVerticalGridRow* category)
{
    if (!category || !category->IsCategory())
        return;
    QVector<TVerticalGridRow*>& siblings = SiblingsOf(category);
    int at = int(siblings.indexOf(category));
    siblings.removeAt(at);
    for (TVerticalGridRow* child : category->FChildren) {
        child->FParent = category->FParent;
        siblings.insert(at++, child);
    }
    category->FChildren.clear();
    FPending.removeAll(category);
    delete category->FWidget;
    std::erase_if(FRows, [category](const auto& row) { return row.get() == category; });
    RowsChanged();
}

// Empties the pointer lists before deleting anything, then deletes the widgets before the rows
// they refer to. With FPending already empty, a focus loss during deletion finds nothing to write;
// unwritten edits are dropped.
void TVerticalGrid::ClearRows()
{
    HideCustomization();
    FPending.clear();
    FTopRows.clear();
    for (auto& row : FRows)
        delete row->FWidget;
    FRows.clear();
    RowsChanged();
}

QVector<TVerticalGridRow*>& TVerticalGrid::SiblingsOf(TVerticalGridRow* row)
{
    return row->FParent ? row->FParent->FChildren : FTopRows;
}

// Returns false, changing nothing, for a null row, a parent that is no category, or a parent that
// is the row itself or lies inside it, which would close a loop in the tree.
bool TVerticalGrid::MoveRow(TVerticalGridRow* row, TVerticalGridRow* parent, int index)
{
    if (!row || (parent && !parent->IsCategory()))
        return false;
    for (TVerticalGridRow* up = parent; up; up = up->FParent)
        if (up == row)
            return false;
    SiblingsOf(row).removeAll(row);
    row->FParent = parent;
    QVector<TVerticalGridRow*>& siblings = SiblingsOf(row);
    // The index counts in the list after the row has been taken out: moving A to 1 in A, B, C
    // gives B, A, C. Values out of range are clamped, so a large index appends.
    siblings.insert(qBound(0, index, int(siblings.size())), row);
    RowsChanged();
    return true;
}

// Names are not checked for uniqueness: among equal ones the row created first is found, wherever
// it is displayed. An empty name finds nothing, so unnamed rows are never matched by it.
TVerticalGridRow* TVerticalGrid::FindRow(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& row : FRows)
        if (row->FName.compare(name, Qt::CaseInsensitive) == 0)
            return row.get();
    return nullptr;
}

TVerticalGridRow* TVerticalGrid::RowByTag(int tag) const
{
    for (const auto& row : FRows)
        if (!row->FCategory && row->FTag == tag)
            return row.get();
    return nullptr;
}

// Lists the whole tree in display order, each parent before its children, including hidden rows
// and those in collapsed categories.
QVector<TVerticalGridRow*> TVerticalGrid::FlatRows() const
{
    QVector<TVerticalGridRow*> rows;
    std::function<void(const QVector<TVerticalGridRow*>&)> walk = [&](const QVector<TVerticalGridRow*>& level) {
        for (TVerticalGridRow* row : level) {
            rows << row;
            walk(row->FChildren);
        }
    };
    walk(FTopRows);
    return rows;
}

void TVerticalGrid::MakeEditor(TVerticalGridRow& row)
{
    if (row.FCategory)
        return;
    delete row.Editor();
    TEditorWidget* editor = CreateEditor(row.FProperties, row.FWidget);
    editor->installEventFilter(this);
    if (editor->InputWidget() != editor)
        editor->InputWidget()->installEventFilter(this);
    // The handlers capture the row by reference. That holds because FRows stores pointers, so a
    // row keeps its address as the vector grows, and because the editor is deleted with the row's
    // widget before the row is.
    connect(editor, &TEditorWidget::ValueEdited, this, [this, &row] { RowEdited(row); });
    connect(editor, &TEditorWidget::EditingFinished, this, [this, &row] {
        // Enter moves on to the next row, as in the grid, once the value is taken.
        if (WriteRow(row, true))
            focusNextChild();
    });
    connect(editor, &TEditorWidget::EditingCancelled, this, [this, &row] {
        // The row leaves the pending list first, so the text given up cannot be written. Cancel
        // then reverts the whole record, not just this row's field.
        FPending.removeAll(&row);
        if (FDataSet && FDataSet->State() != TDataSetState::Browse && FDataSet->State() != TDataSetState::Inactive)
            FDataSet->Cancel();
        ShowValue(row);
    });
    NameEditorControls(*editor, row.FCaption);
    // A child added to a widget already on the screen stays hidden until it is shown explicitly.
    editor->show();
    row.FWidget->PlaceEditor();
    // Must precede ShowValue, which asks whether the editor is read-only when it chooses between
    // display text and edit text.
    ApplyReadOnly(row);
    ShowValue(row);
}

// Any one reason makes the editor read-only: editing is off in the grid, the row cannot take the
// focus, its properties say so, or the field does. A missing field adds no restriction.
// FReadOnlyStyle affects only the colours.
void TVerticalGrid::ApplyReadOnly(TVerticalGridRow& row)
{
    TEditorWidget* editor = row.Editor();
    if (!editor)
        return;
    TField* field = FDataSet && FDataSet->Active() ? FDataSet->FindField(row.FFieldName) : nullptr;
    const bool readOnly = !FEditing || !row.FCanFocus || row.FProperties.ReadOnly || (field && field->ReadOnly());
    editor->SetReadOnly(readOnly);
    // Where an inner widget takes the keys, Tab stops at it alone: the wrapper passing its focus
    // on would be a second stop out of the rows' order.
    const bool wrapped = editor->InputWidget() && editor->InputWidget() != editor;
    editor->setFocusPolicy(row.FCanFocus && !wrapped ? Qt::StrongFocus : Qt::NoFocus);
    if (editor->InputWidget())
        editor->InputWidget()->setFocusPolicy(row.FCanFocus ? Qt::StrongFocus : Qt::NoFocus);
    QPalette colours = editor->palette();
    colours.setColor(QPalette::Text,
                     row.FReadOnlyStyle ? palette().color(QPalette::Disabled, QPalette::Text) : palette().color(QPalette::Text));
    editor->setPalette(colours);
    row.FWidget->update();
}

// Edits still pending for the old data set are discarded, not written; a caller who wants them
// calls CommitEdits first. Setting the same data set again does nothing and keeps them.
void TVerticalGrid::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveObserver(this);
    FDataSet = dataSet;
    FPending.clear();
    if (FDataSet)
        FDataSet->AddObserver(this);
    for (const auto& row : FRows)
        ApplyReadOnly(*row);
    ShowValues();
}

void TVerticalGrid::SetEditing(bool editing)
{
    FEditing = editing;
    for (const auto& row : FRows)
        ApplyReadOnly(*row);
}

void TVerticalGrid::SetLayoutStyle(TVerticalGridLayoutStyle style)
{
    FLayoutStyle = style;
    Relayout();
}

void TVerticalGrid::SetRowHeaderWidth(int width)
{
    FRowHeaderWidth = qMax(100, width);
    Relayout();
}

void TVerticalGrid::SetRowHeight(int height)
{
    FRowHeight = qBound(MinRowHeight, height, MaxRowHeight);
    Relayout();
}

void TVerticalGrid::SetBandWidth(int width)
{
    // Leaves at least 60 pixels for the editor: with a header of 150, a band is no narrower than
    // 210.
    FBandWidth = qMax(FRowHeaderWidth + 60, width);
    Relayout();
}

// To be called when rows are added, removed, moved, shown, folded or resized. Relayout links only
// the rows shown, so the editors of all rows, hidden ones included, are then handed to
// ChainTabOrder in tree order.
void TVerticalGrid::RowsChanged()
{
    Relayout();
    QList<QWidget*> editors;
    for (TVerticalGridRow* row : FlatRows())
        if (TEditorWidget* editor = row->Editor())
            editors << editor->InputWidget();
    ChainTabOrder(editors);
}

void TVerticalGrid::resizeEvent(QResizeEvent*)
{
    FScroll->setGeometry(rect());
    Relayout();
}

// Walks the tree to decide which rows are shown, places their widgets in one column or in bands,
// sizes the content and links the Tab order. An open customisation form is refreshed at the end.
void TVerticalGrid::Relayout()
{
    // The rows shown: visible ones whose categories are all visible and expanded.
    QVector<TVerticalGridRow*> shown;
    std::function<void(const QVector<TVerticalGridRow*>&, bool)> walk = [&](const QVector<TVerticalGridRow*>& level, bool open) {
        for (TVerticalGridRow* row : level) {
            const bool visible = open && row->FVisible;
            row->FWidget->setVisible(visible);
            if (visible)
                shown << row;
            // A hidden or collapsed parent closes its whole subtree, whatever the flags of the
            // rows below it.
            walk(row->FChildren, visible && row->FExpanded);
        }
    };
    walk(FTopRows, true);

    const QSize viewport = FScroll->viewport()->size();
    int contentWidth = 0;
    int contentHeight = 0;
    if (FLayoutStyle == TVerticalGridLayoutStyle::SingleRecord) {
        // Below this width the content stays wider than the view and scrolls: with a header of 150
        // and a view of 200, the rows are 270 wide.
        const int width = qMax(viewport.width(), FRowHeaderWidth + 120);
        int y = 0;
        for (TVerticalGridRow* row : shown) {
            row->FWidget->setGeometry(0, y, width, row->ShownHeight());
            y += row->ShownHeight();
        }
        contentWidth = width;
        contentHeight = y;
    } else {
        // Bands: rows fill the height of the view, then go on in the next band at the right.
        const int bandHeight = qMax(viewport.height(), FRowHeight * 2);
        int x = 0;
        int y = 0;
        for (TVerticalGridRow* row : shown) {
            // A row higher than the band is cut to it, so it always fits in a band of its own.
            const int height = qMin(row->ShownHeight(), bandHeight);
            // With a band height of 100 and rows of 40, two rows stand at 0 and 40; the third
            // would end at 120, so it opens the next band at y 0, FBandWidth + FBandInterval
            // further right.
            if (y > 0 && y + height > bandHeight) {
                x += FBandWidth + FBandInterval;
                y = 0;
            }
            row->FWidget->setGeometry(x, y, FBandWidth, height);
            y += height;
            contentHeight = qMax(contentHeight, y);
        }
        contentWidth = shown.isEmpty() ? 0 : x + FBandWidth;
        contentHeight = bandHeight;
    }
    // Never smaller than the view, so the empty area below the rows also belongs to FContent and a
    // right click there reaches the event filter.
    FContent->resize(qMax(contentWidth, viewport.width()), qMax(contentHeight, viewport.height()));
    // The keyboard goes through the rows in the order shown.
    QWidget* previous = nullptr;
    for (TVerticalGridRow* row : shown) {
        if (TEditorWidget* editor = row->Editor()) {
            QWidget* input = editor->InputWidget();
            if (previous)
                QWidget::setTabOrder(previous, input);
            previous = input;
        }
    }
    for (TVerticalGridRow* row : shown)
        row->FWidget->update();
    if (FCustomizeForm)
        FCustomizeForm->Refresh();
}

// Null refreshes all editor rows, a field only the rows bound to it. The row being written is
// skipped, as an event arriving during WriteRow would otherwise replace the typed text with the
// field's old value.
void TVerticalGrid::ShowValues(TField* onlyField)
{
    for (const auto& row : FRows) {
        if (row->FCategory || row.get() == FWriting)
            continue;
        if (onlyField && row->FFieldName.compare(onlyField->FieldName(), Qt::CaseInsensitive) != 0)
            continue;
        ShowValue(*row);
    }
}

// Overwrites the editor even if the row is pending, so callers that must keep typed text check
// FPending first. Without a record or a matching field the editor is given null.
void TVerticalGrid::ShowValue(TVerticalGridRow& row)
{
    TEditorWidget* editor = row.Editor();
    if (!editor)
        return;
    TVariant value = TVariant::Null();
    // An empty data set in the Insert state counts as having a record, so the values of the new
    // record are shown.
    const bool hasRecord = FDataSet && FDataSet->Active() && (!FDataSet->IsEmpty() || FDataSet->State() == TDataSetState::Insert);
    if (hasRecord) {
        if (TField* field = FDataSet->FindField(row.FFieldName)) {
            value = field->Value();
            // A number in a plain text row reads as the grid shows it (103 236,00) until the row
            // is entered to be edited; then its edit text (103236) is what is typed over.
            if (ShowsDisplayText(row, *field) && !value.IsEmptyOrNull())
                value = TVariant(field->DisplayText());
        }
    }
    editor->SetValue(value);
}

bool TVerticalGrid::ShowsDisplayText(const TVerticalGridRow& row, const TField& field) const
{
    const TEditorWidget* editor = row.Editor();
    if (!editor || row.FProperties.Kind != TEditorKind::Text || field.DisplayFormat().isEmpty())
        return false;
    if (!IsNumericKind(field.Kind()))
        return false;
    const QWidget* input = editor->InputWidget();
    // A read-only editor keeps the formatted text even with the focus, since nothing can be typed
    // over it.
    return editor->ReadOnly() || !(input && input->hasFocus());
}

void TVerticalGrid::DataSetEvent(TDataSet&, TDataEvent event, TField* field)
{
    switch (event) {
    case TDataEvent::DataSetDestroyed: SetDataSet(nullptr); break;
    case TDataEvent::FieldChanged: ShowValues(field); break;
    // Going into Edit or Insert keeps the pending rows, because WriteRow itself calls Edit or
    // Append while its row is still in the list.
    case TDataEvent::StateChanged:
        // A cancelled or posted edit leaves nothing pending in the editors.
        if (FDataSet && FDataSet->State() != TDataSetState::Edit && FDataSet->State() != TDataSetState::Insert)
            FPending.clear();
        for (const auto& row : FRows)
            ApplyReadOnly(*row);
        ShowValues();
        break;
    case TDataEvent::DataSetOpened:
        for (const auto& row : FRows)
            ApplyReadOnly(*row);
        ShowValues();
        break;
    // The remaining events drop the pending texts before the refresh, so that they are not written
    // later to whatever record is then current.
    default:
        FPending.clear();
        ShowValues();
        break;
    }
    if (event != TDataEvent::FieldChanged)
        emit DataSetStateChanged();
}

void TVerticalGrid::RowEdited(TVerticalGridRow& row)
{
    if (!FPending.contains(&row))
        FPending.append(&row);
    // A value that cannot be written yet (half a number) stays pending until the row is left.
    WriteRow(row, false);
}

// Tries to move the editor's value into the field, putting the data set into Edit or Insert if
// needed. True means that nothing is left to write, which includes rows not pending and rows whose
// text was dropped for lack of a field or because the editor is read-only. With reportError off, a
// bad value stays pending without a message; with it on, the user is told.
bool TVerticalGrid::WriteRow(TVerticalGridRow& row, bool reportError)
{
    if (!FPending.contains(&row))
        return true;
    TEditorWidget* editor = row.Editor();
    if (!FDataSet || !FDataSet->Active() || !editor || editor->ReadOnly()) {
        FPending.removeAll(&row);
        return true;
    }
    TField* field = FDataSet->FindField(row.FFieldName);
    if (!field) {
        FPending.removeAll(&row);
        return true;
    }
    // Each way out below has to reset FWriting, or ShowValues would go on skipping this row.
    FWriting = &row;
    try {
        if (FDataSet->State() == TDataSetState::Browse) {
            // With FInserting off, typing into an empty data set creates no record: the edit ends
            // in the EAbort branch, which drops it and shows the row's value again.
            if (FDataSet->IsEmpty() && !FInserting)
                Abort();
            if (FDataSet->IsEmpty())
                FDataSet->Append();
            else
                FDataSet->Edit();
        }
        TVariant value;
        try {
            value = editor->Value();
        } catch (const EConvertError& error) {
            throw EConvertError(QStringLiteral("%1: %2").arg(row.Caption(), error.Message()));
        } catch (const Exception& error) {
            // The type thrown decides what happens to the text: EConvertError leads to the branch
            // that restores the field's value, ERangeError to the one that keeps the text for
            // correction. Both messages gain the row's caption.
            throw ERangeError(QStringLiteral("%1: %2").arg(row.Caption(), error.Message()));
        }
        // An unchanged value is not set again. Null is compared separately, so a change from null
        // to a value or back is written whatever SameEditorValue makes of the pair.
        if (field->IsNull() != value.IsEmptyOrNull() || !SameEditorValue(field->Value(), value))
            field->SetValue(value);
        FWriting = nullptr;
        FPending.removeAll(&row);
        return true;
    } catch (const EAbort&) {
        FWriting = nullptr;
        FPending.removeAll(&row);
        ShowValue(row);
        return false;
    } catch (const EConvertError& error) {
        // A text that is no value at all (an impossible date): refused, the field's value shows again.
        FWriting = nullptr;
        if (!reportError)
            return false;
        // Taken off the list before the message opens, so focus events handled meanwhile find
        // nothing to write.
        FPending.removeAll(&row);
        Dialogs().ShowError(error.Message(), ApplicationTitle());
        ShowValue(row);
        return false;
    } catch (const Exception& error) {
        // A value the field refuses (too long, out of its range, a script's check): it stays in
        // the editor, still pending, to be corrected.
        FWriting = nullptr;
        if (!reportError)
            return false;
        Dialogs().ShowError(error.Message(), ApplicationTitle());
        if (QWidget* input = editor->InputWidget(); input && input->isVisible())
            input->setFocus();
        return false;
    }
}

bool TVerticalGrid::CommitEdits()
{
    bool ok = true;
    // A copy, because WriteRow removes rows from FPending during the loop.
    const QVector<TVerticalGridRow*> pending = FPending;
    for (TVerticalGridRow* row : pending)
        ok = WriteRow(*row, true) && ok;
    return ok;
}

// Does not post while any row is refused. An EAbort from Post is passed over without a message;
// other exceptions are shown.
void TVerticalGrid::PostRecord()
{
    if (!CommitEdits() || !FDataSet)
        return;
    if (FDataSet->State() == TDataSetState::Edit || FDataSet->State() == TDataSetState::Insert) {
        try {
            FDataSet->Post();
        } catch (const EAbort&) {
        } catch (const Exception& error) {
            Dialogs().ShowError(error.Message(), ApplicationTitle());
        }
    }
}

TVerticalGridRow* TVerticalGrid::FocusFirstRow()
{
    for (TVerticalGridRow* row : FlatRows()) {
        // Visibility is asked relative to FContent, so a row is found even before the grid itself
        // is on the screen. Rows in collapsed categories are passed over.
        if (!row->FCategory && row->FCanFocus && row->FWidget->isVisibleTo(FContent) && row->Editor()) {
            row->Editor()->setFocus(Qt::OtherFocusReason);
            FScroll->ensureWidgetVisible(row->FWidget);
            return row;
        }
    }
    return nullptr;
}

TVerticalGridRow* TVerticalGrid::FocusedRow() const
{
    QWidget* focus = QApplication::focusWidget();
    for (const auto& row : FRows)
        if (TEditorWidget* editor = row->Editor(); editor && (editor == focus || editor->isAncestorOf(focus)))
            return row.get();
    return nullptr;
}

void TVerticalGrid::keyPressEvent(QKeyEvent* event)
{
    // Serves Ctrl+Enter when the grid itself has the focus; for the editors, eventFilter catches
    // it earlier.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        PostRecord();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TVerticalGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        ShowCustomization();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Watches the content, the viewport, and the editors with their input widgets. It consumes only
// Ctrl+Enter and a right click on the content; other events go on to their receiver.
bool TVerticalGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (FDestroying)
        return false;
    // The view also changes size when a scroll bar appears or goes, without any resize of the
    // grid.
    if (watched == FScroll->viewport() && event->type() == QEvent::Resize) {
        Relayout();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            PostRecord();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == FContent) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            ShowCustomization();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a row writes what its editor holds.
        for (const auto& row : FRows) {
            TEditorWidget* editor = row->Editor();
            if (editor && (watched == editor || watched == editor->InputWidget())) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // Opening a drop-down or switching to another window is not leaving the row, so
                // the text stays as it is, unwritten if pending.
                if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                    break;
                if (FPending.contains(row.get()))
                    WriteRow(*row, true);
                // Asked again because WriteRow may have left a refused value pending, and that
                // text must stay. Otherwise the refresh turns an entered 103236 back into 103
                // 236,00.
                if (!FPending.contains(row.get()))
                    ShowValue(*row);
                break;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Entering a text row of a number shows its edit text.
        for (const auto& row : FRows) {
            TEditorWidget* editor = row->Editor();
            // The input widget already has the focus when this event arrives, so ShowValue picks
            // the edit text. A pending row keeps what was typed.
            if (editor && watched == editor->InputWidget() && !FPending.contains(row.get())) {
                ShowValue(*row);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TVerticalGrid::FocusChanged(QWidget*, QWidget* now)
{
    // The caption colour depends on the focus, so both the row left and the row entered need
    // repainting.
    for (const auto& row : FRows)
        row->FWidget->update();
    // The customisation form closes when the grid loses the focus to anything but the form.
    if (FCustomizeForm && FCustomizeForm->isVisible() && now && !isAncestorOf(now) && now != this
        && now->window() != FCustomizeForm)
        HideCustomization();
}

// The form is created on first use and then only hidden and shown again; the grid's destructor
// deletes it.
void TVerticalGrid::ShowCustomization()
{
    if (!FCustomizeForm) {
        FCustomizeForm = new TVerticalGridCustomizeForm(*this);
        connect(FCustomizeForm, &TVerticalGridCustomizeForm::VisibilityChanged, this,
                &TVerticalGrid::CustomizationVisibleChanged);
    }
    FCustomizeForm->Refresh();
    if (!FCustomizeForm->isVisible()) {
        // Beside the grid on its right; where the screen ends first (the record editor stands at
        // the window's right edge), on its left, and never beyond the screen's edges.
        const QSize size = FCustomizeForm->frameGeometry().size().expandedTo(FCustomizeForm->sizeHint());
        // On a screen whose right edge is 1919, a grid at 1500 with width 400 and a form of 250
        // would end at 2150, so the form goes to 1500 - 250 = 1250.
        QPoint at = mapToGlobal(QPoint(width(), 0));
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            if (at.x() + size.width() > area.right())
                at.setX(mapToGlobal(QPoint(0, 0)).x() - size.width());
            // The inner maximum keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow; a form wider than the screen is put at its left edge.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
            at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
        }
        FCustomizeForm->move(at);
        FCustomizeForm->show();
    }
    FCustomizeForm->raise();
}

void TVerticalGrid::HideCustomization()
{
    if (FCustomizeForm && FCustomizeForm->isVisible())
        FCustomizeForm->hide();
}

bool TVerticalGrid::CustomizationVisible() const { return FCustomizeForm && FCustomizeForm->isVisible(); }
