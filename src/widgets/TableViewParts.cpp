/*
 * Builds the visible pieces of a grid: a tree view that paints group, record and detail rows, the
 * delegate that sizes and paints cells, and the strips for footer, grouping, filters and new
 * records. The pieces read options, columns, grouping and filters from the owning TGridTableView
 * and hand changes of grouping and filters back to it. The row kind read from the model decides
 * how a row is painted, sized, searched and edited. The footer takes its column places from the
 * tree's header, so it repaints when that header or the horizontal scroll moves. The grouping box
 * and the filter bar rebuild their contents from the owner in Refresh.
 */
#include "widgets/TableViewParts.h"

#include "widgets/Accessibility.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"
#include "util/Exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

// The kind travels as an int under GridRole::RowKind. An index with no data for that role reads as
// 0, so it gets whichever kind has that value.
TGridRowKind KindOf(const QModelIndex& index) { return TGridRowKind(index.data(GridRole::RowKind).toInt()); }

// Counts the ancestors of a row: a top-level row gives 0, a record inside two nested groups gives
// 2.
int Depth(const QModelIndex& index)
{
    int depth = 0;
    for (QModelIndex i = index.parent(); i.isValid(); i = i.parent())
        ++depth;
    return depth;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGridTree

TGridTree::TGridTree(TGridTableView* owner, QWidget* parent) : QTreeView(parent), FOwner(owner)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(false);
    setExpandsOnDoubleClick(false);
    setIndentation(14);
    header()->setSectionsMovable(true);
    // Qt keeps a tree's first section fixed unless told otherwise. Since it can move here, code
    // that needs the leftmost column asks the header for logicalIndex(0) instead of assuming
    // column 0.
    header()->setFirstSectionMovable(true);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The spoken-text callback belongs to the pair of tree and model, so it is taken off the old model
// before the switch and put on the new one after it. Models of other classes pass through
// untouched.
void TGridTree::setModel(QAbstractItemModel* model)
{
    if (auto* rows = qobject_cast<TGridRowsModel*>(this->model()))
        rows->SetSpokenText({});
    QTreeView::setModel(model);
    // The model can outlive the tree, so the callback holds a QPointer rather than a bare pointer.
    // Once the tree is gone it falls back to the cell's display text.
    if (auto* rows = qobject_cast<TGridRowsModel*>(model))
        rows->SetSpokenText([tree = QPointer<TGridTree>(this)](const QModelIndex& index) {
            return tree ? CellSpokenText(*tree, index) : index.data(Qt::DisplayRole).toString();
        });
}

int TGridTree::RowHeightHint() const { return fontMetrics().height() + 6; }

// Makes room for the top strip between header and rows. The base class lays out the header first
// and reserves only its height, so the margins and both rectangles must be set again after that
// call.
void TGridTree::updateGeometries()
{
    QTreeView::updateGeometries();
    if (!FTopStrip || FTopStrip->isHidden())
        return;
    const int headerHeight = header()->isHidden() ? 0 : header()->sizeHint().height();
    const int strip = FTopStrip->sizeHint().height();
    setViewportMargins(0, headerHeight + strip, 0, 0);
    // Read after the margins are set, because they move the viewport. With a header of 24 and a
    // strip of 20, the viewport starts 44 below the frame's inner top, the header takes the first
    // 24 pixels and the strip the next 20.
    const QRect vg = viewport()->geometry();
    if (!header()->isHidden())
        header()->setGeometry(vg.left(), vg.top() - headerHeight - strip, vg.width(), headerHeight);
    FTopStrip->setGeometry(vg.left(), vg.top() - strip, vg.width(), strip);
}

// Record and detail rows go to the base class. Group rows are painted here in full, because the
// base would cut their text at the column borders.
void TGridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (KindOf(index) != TGridRowKind::Group) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A group row spans the row: its expander, then its text with the count.
    const QRect row = option.rect;
    // Both sides are reduced to column 0, so the group row is highlighted whichever of its cells
    // is current.
    const bool current = currentIndex().isValid() && currentIndex().siblingAtColumn(0) == index.siblingAtColumn(0);
    painter->fillRect(row, current ? palette().color(QPalette::Highlight).lighter(170) : QColor(0xE6, 0xEA, 0xF0));
    const int first = header()->logicalIndex(0);
    // The expander and text start where the leftmost visible position's section starts, so they
    // scroll sideways with the columns.
    const int x0 = first >= 0 ? header()->sectionViewportPosition(first) : 0;
    // One indentation step per level plus one for the row's own expander: at 14 pixels a step, a
    // group inside another group has depth 1 and gets 28.
    const int indent = indentation() * (Depth(index) + 1);
    drawBranches(painter, QRect(x0, row.top(), indent, row.height()), index);
    painter->save();
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(palette().color(QPalette::Text));
    // Leaves 4 pixels free on each side: the start is shifted by 4 and the width reduced by 8.
    const QRect text(x0 + indent + 4, row.top(), viewport()->width() - x0 - indent - 8, row.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.siblingAtColumn(0).data(Qt::DisplayRole).toString());
    painter->setPen(QColor(0xC0, 0xC6, 0xD0));
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}

// Adds the record indicator on top of the base class's branches. It marks only the record row
// whose source row is the data model's current row, and its shape follows the data set's state: a
// star for insert, a pencil stroke for edit, a triangle otherwise.
void TGridTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    QTreeView::drawBranches(painter, rect, index);
    if (!FOwner->Options().RecordIndicator || KindOf(index) != TGridRowKind::Record)
        return;
    TGridRowsModel* rows = FOwner->RowsModel();
    // The check for a negative source row matters when there is no current row either: two values
    // of -1 would compare equal and mark a row that stands for no record.
    if (!rows || rows->SourceRow(index) != FOwner->DataModel()->CurrentRow() || rows->SourceRow(index) < 0)
        return;
    if (model()->hasChildren(index))
        return;  // the expander holds the slot
    // The last indentation step of the branch area, next to the cell. With a step of 14 and a rect
    // covering x 0 to 27, the slot covers 14 to 27.
    const QRect slot(rect.right() - indentation() + 1, rect.top(), indentation(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x30, 0x40, 0x60));
    const QPoint c = slot.center();
    TDataSet* dataSet = FOwner->DataSet();
    const TDataSetState state = dataSet ? dataSet->State() : TDataSetState::Browse;
    if (state == TDataSetState::Insert) {
        QFont font = painter->font();
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(QColor(0x30, 0x40, 0x60));
        painter->drawText(slot, Qt::AlignCenter, QStringLiteral("*"));
    } else if (state == TDataSetState::Edit) {
        painter->setPen(QPen(QColor(0x30, 0x40, 0x60), 1.5));
        painter->drawLine(c.x() - 3, c.y() + 4, c.x() + 3, c.y() - 4);
        painter->drawLine(c.x() - 4, c.y() + 5, c.x() - 2, c.y() + 5);
    } else {
        const QPoint tri[3] = {QPoint(c.x() - 3, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 3, c.y() + 4)};
        painter->drawPolygon(tri, 3);
    }
    painter->restore();
}

// Moves in the order the user sees, which can differ from the model's column order after sections
// are dragged. Hidden sections are skipped. After the last visible cell it goes to the first
// visible cell of the next record; without a next record the current cell stays.
void TGridTree::MoveToNextCell()
{
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QHeaderView* h = header();
    for (int visual = h->visualIndex(current.column()) + 1; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            setCurrentIndex(current.siblingAtColumn(logical));
            return;
        }
    }
    // indexBelow walks the rows as laid out, so records inside collapsed groups are not reached.
    // Group and detail rows are stepped over because they hold no cells to fill in.
    QModelIndex below = indexBelow(current.siblingAtColumn(0));
    while (below.isValid() && KindOf(below) != TGridRowKind::Record)
        below = indexBelow(below);
    if (!below.isValid())
        return;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            setCurrentIndex(below.siblingAtColumn(logical));
            return;
        }
    }
}

// Handles the grid's own keys before the base class sees them. While an editor is open, everything
// goes to the base. A key handled here is accepted and returns at once, so that the base does not
// act on it too; a break means the base still gets it.
void TGridTree::keyPressEvent(QKeyEvent* event)
{
    const bool editing = state() == QAbstractItemView::EditingState;
    TDataSet* dataSet = FOwner->DataSet();
    if (!editing) {
        // The menu key (or Shift+F10) opens the column's menu of the header, as a right click on
        // the header does: sorting, grouping, filter, summaries, widths and the columns shown.
        if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
            const int column = currentIndex().isValid() ? currentIndex().column() : header()->logicalIndex(0);
            const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2;
            // The menu opens at the middle of the column's section. A section scrolled off to the
            // left would give a negative x, which is raised to 0.
            FOwner->HeaderMenu(QPoint(std::max(0, x), header()->height() / 2));
            event->accept();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With Control held, Enter is left to the base class even when the option is on.
            if (FOwner->Options().EnterToNextCell && !(event->modifiers() & Qt::ControlModifier)) {
                if (dataSet && dataSet->Active() && dataSet->State() != TDataSetState::Browse && currentIndex().isValid()) {
                    // The last cell of an edited record posts it.
                    MoveToNextCell();
                } else {
                    MoveToNextCell();
                }
                event->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            // Escape cancels only pending changes. In the Browse state there is nothing to cancel,
            // so the key goes on to the base class.
            if (dataSet && dataSet->Active() && dataSet->State() != TDataSetState::Browse) {
                try {
                    dataSet->Cancel();
                } catch (const Exception& e) {
                    FOwner->ReportError(e.Message());
                }
                event->accept();
                return;
            }
            break;
        case Qt::Key_Insert:
            if (event->modifiers() == Qt::NoModifier) {
                FOwner->InsertRecord();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (event->modifiers() & Qt::ControlModifier) {
                // The key is accepted below even when deleting is switched off or there is nothing
                // to delete, so Ctrl+Delete never reaches the base class from here.
                if (FOwner->Options().Deleting && dataSet && dataSet->Active() && !dataSet->IsEmpty()) {
                    // EAbort means the deletion was called off, so it ends without a message. Any
                    // other Exception is reported through the owner rather than left to escape
                    // from the event handler.
                    try {
                        dataSet->Delete();
                    } catch (const EAbort&) {
                    } catch (const Exception& e) {
                        FOwner->ReportError(e.Message());
                    }
                }
                event->accept();
                return;
            }
            break;
        default: break;
        }
    }
    QTreeView::keyPressEvent(event);
}

// Replaces the base search so that only record rows match, compared by the start of the text in
// the current column and ignoring case. It runs down from the current row, wraps once to the top
// and ends after testing the starting row; with no match the current cell stays.
void TGridTree::keyboardSearch(const QString& search)
{
    if (!FOwner->Options().IncrementalSearch || search.isEmpty())
        return;
    // Keys typed within the system's input interval add up to one text: "a" then quickly "b"
    // searches for "ab". After a longer pause the text starts afresh. The clock restarts on each
    // key, so the interval is measured between keys, not from the first one.
    if (FSearchClock.isValid() && FSearchClock.elapsed() < QApplication::keyboardInputInterval())
        FSearch += search;
    else
        FSearch = search;
    FSearchClock.start();
    QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : header()->logicalIndex(0);
    // Column 0 is used for walking because indexBelow results are compared with this index later;
    // the searched column is applied only when reading and selecting a cell.
    QModelIndex start = current.isValid() ? current.siblingAtColumn(0) : model()->index(0, 0);
    if (!start.isValid())
        return;
    // A longer text may still match the current row; a new first letter looks further on.
    QModelIndex row = FSearch.size() > 1 ? start : indexBelow(start);
    bool wrapped = false;
    // The limit only bounds the loop. It normally ends by a match, by an empty model or by coming
    // back to the start.
    for (int guard = 0; guard < 2000000; ++guard) {
        if (!row.isValid()) {
            if (wrapped)
                return;
            wrapped = true;
            row = model()->index(0, 0);
            if (!row.isValid())
                return;
        }
        if (wrapped && row == start && FSearch.size() <= 1 && guard > 0) {
            // Came round: only the start itself is left.
        }
        if (KindOf(row) == TGridRowKind::Record
            && row.siblingAtColumn(column).data(Qt::DisplayRole).toString().startsWith(FSearch, Qt::CaseInsensitive)) {
            setCurrentIndex(row.siblingAtColumn(column));
            return;
        }
        // Tested after the match, so that the starting row itself still gets its turn on the way
        // round.
        if (wrapped && row == start)
            return;
        row = indexBelow(row);
    }
}

// Answers tool tip events fully by returning true, so the base class shows no tip of its own. A
// tip appears only on record cells, and only when the cell cannot show its text.
bool TGridTree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!FOwner->Options().CellHints || !index.isValid() || KindOf(index) != TGridRowKind::Record) {
            QToolTip::hideText();
            return true;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = visualRect(index);
        // The 8 pixels allow for the cell's padding: a text 95 wide in a cell 100 wide counts as
        // cut off, since 103 exceeds 100. Text with line breaks gets a tip whatever its width.
        if (!text.isEmpty() && (fontMetrics().horizontalAdvance(text) + 8 > cell.width() || text.contains(u'\n')))
            QToolTip::showText(help->globalPos(), text, viewport(), cell);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

// Qt's delegate sends SubmitModelCache when Enter ends an edit. The base would answer that hint by
// calling submit on the model, so it receives NoHint instead. The move to the next cell comes
// after the base has closed the editor.
void TGridTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && FOwner->Options().EnterToNextCell)
        MoveToNextCell();
}

// Emits the owner's signal from here because the tree, not the owner, is the widget that receives
// the focus.
void TGridTree::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    emit FOwner->ViewFocused(FOwner);
}

// Refuses to open editors on group and detail rows, whatever triggered them. An invalid index is
// left to the base class to judge.
bool TGridTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && KindOf(index) != TGridRowKind::Record)
        return false;
    return QTreeView::edit(index, trigger, event);
}

// ---------------------------------------------------------------------------------------------
// TGridItemDelegate

TGridItemDelegate::TGridItemDelegate(TGridTableView* owner, TGridTree* tree)
    : QStyledItemDelegate(tree), FOwner(owner), FTree(tree)
{}

// The height depends on the row kind: a detail row follows its embedded widget, a group row is 4
// pixels taller than a plain line, and a record row is at least one line and may grow with wrapped
// text.
QSize TGridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TGridRowKind kind = KindOf(index);
    const int line = FTree->RowHeightHint();
    if (kind == TGridRowKind::Detail) {
        // A minimum height set on the widget wins over its size hint: a minimum of 120 gives a row
        // of 124. Until a widget is attached, the row has the height of one line.
        QWidget* widget = FTree->indexWidget(index);
        return QSize(100,
                     widget ? (widget->minimumHeight() > 0 ? widget->minimumHeight() : widget->sizeHint().height()) + 4 : line);
    }
    if (kind == TGridRowKind::Group)
        return QSize(100, line + 4);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), line));
    const TGridTableOptions& o = FOwner->Options();
    // Leaving here for a limit of 1 or less also guarantees that the clamp below gets an upper
    // bound above its lower bound of 1.
    if (!o.CellAutoHeight || o.CellAutoHeightMaxLines <= 1)
        return size;
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = FTree->header()->sectionSize(index.column()) - 8;
    if (text.isEmpty() || width <= 10)
        return size;
    const QFontMetrics fm(option.font);
    // Text that fits on one line skips the costlier wrapped measurement below.
    if (fm.horizontalAdvance(text) <= width && !text.contains(u'\n'))
        return size;
    const QRect bounds = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
    // The division rounds up to whole lines. With a line spacing of 16 and wrapped text 40 high,
    // (40 + 15) / 16 gives 3 lines, so the row needs 3 * 16 + 6 = 54 pixels. Longer text is cut at
    // the option's maximum.
    const int lines = std::clamp((bounds.height() + fm.lineSpacing() - 1) / fm.lineSpacing(), 1, o.CellAutoHeightMaxLines);
    size.setHeight(std::max(size.height(), lines * fm.lineSpacing() + 6));
    return size;
}

// Draws through the style directly instead of calling the base paint, because the base would build
// its own option and lose the wrap flag set here.
void TGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (FOwner->Options().CellAutoHeight)
        opt.features |= QStyleOptionViewItem::WrapText;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // Thin grid lines between cells.
    painter->save();
    painter->setPen(QColor(0xD8, 0xDC, 0xE2));
    // Drawn after the item so that its background does not cover them. Only the right and bottom
    // edges are drawn; the neighbours supply the other two.
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// TGridFooter

TGridFooter::TGridFooter(TGridTableView* owner, TGridTree* tree) : QWidget(owner), FOwner(owner), FTree(tree)
{
    // The footer paints at the header's section positions without owning a copy of them, so each
    // change of size, order or scroll must trigger a repaint.
    connect(tree->header(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(tree->header(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize TGridFooter::sizeHint() const
{
    // Tall enough for the column with the most summaries, one line each.
    int lines = 1;
    QHash<int, int> perColumn;
    // Counts while walking: the third footer summary of one column raises that column's count to
    // 3, and with it the footer to three lines. Summaries in other positions take no room here.
    for (const TGridSummaryItem& item : FOwner->Summaries())
        if (item.Position == TGridSummaryPosition::Footer)
            lines = qMax(lines, ++perColumn[item.Column]);
    return QSize(100, fontMetrics().height() * lines + 8);
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QHeaderView* h = FTree->header();
    // Section positions are relative to the tree's viewport, while painting is relative to the
    // footer. Both places are taken in the owner's coordinates, and the difference aligns the
    // cells with their columns.
    const int offset = FTree->viewport()->mapTo(FOwner, QPoint(0, 0)).x() - x();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical))
            continue;
        const QRect cell(offset + h->sectionViewportPosition(logical), 1, h->sectionSize(logical), height() - 2);
        // Sections scrolled out of sight are skipped before their text is asked for.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        const QString text = FOwner->FooterText(logical);
        if (text.isEmpty())
            continue;
        QRect inner = cell.adjusted(2, 1, -2, -1);
        p.setPen(QColor(0xB0, 0xB6, 0xC0));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        QStringList lines = text.split(u'\n');
        // Elided one by one, so that a long summary is shortened without touching the lines above
        // and below it.
        for (QString& line : lines)
            line = fontMetrics().elidedText(line, Qt::ElideRight, inner.width() - 6);
        p.drawText(inner.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, lines.join(u'\n'));
    }
}

// ---------------------------------------------------------------------------------------------
// TGridGroupByBox

TGridGroupByBox::TGridGroupByBox(TGridTableView* owner) : QWidget(owner), FOwner(owner)
{
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(6, 4, 6, 4);
    FLayout->setSpacing(4);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x9C, 0xA8, 0xB8));
    setPalette(pal);
    setAcceptDrops(true);
    // Comes last because it fills FLayout and reads the grouping from the owner.
    Refresh();
}

void TGridGroupByBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kColumnMime)))
        event->acceptProposedAction();
}

// The dragged data is a column number as decimal text. Data that is missing, is not a number or
// lies outside the column range leaves the event unaccepted. A column already grouped is accepted
// without a change; a new one goes last, as the innermost level.
void TGridGroupByBox::dropEvent(QDropEvent* event)
{
    bool ok = false;
    const int column = QString::fromLatin1(event->mimeData()->data(QLatin1String(kColumnMime))).toInt(&ok);
    if (!ok || column < 0 || column >= FOwner->ColumnCount())
        return;
    QVector<int> grouping = FOwner->Grouping();
    if (!grouping.contains(column)) {
        grouping << column;
        FOwner->SetGrouping(grouping);
    }
    event->acceptProposedAction();
}

// Rebuilds the contents from the owner's grouping: first empties the layout, including the stretch
// at its end, then adds the hint or one button per column.
void TGridGroupByBox::Refresh()
{
    // Later: a button's own click may be what refreshes the box.
    while (QLayoutItem* item = FLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now to keep it from
            // showing beside the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    const QVector<int> grouping = FOwner->Grouping();
    if (grouping.isEmpty()) {
        auto* hint = new QLabel(QStringLiteral("Перетащите сюда заголовок столбца для группировки по нему"), this);
        hint->setStyleSheet(QStringLiteral("color: #F4F6FA;"));
        FLayout->addWidget(hint);
    }
    for (int column : grouping) {
        auto* button = new QToolButton(this);
        button->setText(FOwner->ColumnCaption(column) + QStringLiteral("  ✕"));
        button->setToolTip(QStringLiteral("Убрать группировку"));
        button->setFocusPolicy(Qt::NoFocus);
        // The column number is captured by value, while the grouping is read again at the click,
        // so changes made in the meantime are kept.
        connect(button, &QToolButton::clicked, this, [this, column] {
            QVector<int> g = FOwner->Grouping();
            g.removeAll(column);
            FOwner->SetGrouping(g);
        });
        FLayout->addWidget(button);
    }
    FLayout->addStretch(1);
}

// ---------------------------------------------------------------------------------------------
// TGridFilterBar

TGridFilterBar::TGridFilterBar(TGridTableView* owner) : QWidget(owner), FOwner(owner)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* clear = new QToolButton(this);
    clear->setText(QStringLiteral("✕"));
    clear->setToolTip(QStringLiteral("Очистить фильтр"));
    clear->setAutoRaise(true);
    clear->setFocusPolicy(Qt::NoFocus);
    FActive = new QCheckBox(this);
    FActive->setFocusPolicy(Qt::NoFocus);
    FText = new QLabel(this);
    layout->addWidget(clear);
    layout->addWidget(FActive);
    layout->addWidget(FText, 1);
    connect(clear, &QToolButton::clicked, this, [this] { FOwner->SetFilters({}); });
    connect(FActive, &QCheckBox::toggled, this, [this](bool on) {
        // Refresh sets the check box from the owner's state, which also emits toggled. The
        // comparison stops that from being sent back to the owner as a user's change.
        if (on != FOwner->FilterActive())
            FOwner->SetFilterActive(on);
    });
}

// Turns the owner's filters into readable text. Values A and B with pattern x% on column Name give
// "[Name] в ('A', 'B') и похоже на 'x%'"; a single value is written with "=" instead.
void TGridFilterBar::Refresh()
{
    QStringList parts;
    for (const TGridColumnFilter& f : FOwner->Filters()) {
        QString part = u'[' + FOwner->ColumnCaption(f.Column) + u']';
        QStringList conditions;
        if (!f.Values.isEmpty()) {
            QStringList quoted;
            for (const QString& v : f.Values)
                quoted << u'\'' + v + u'\'';
            conditions << (f.Values.size() == 1 ? QStringLiteral(" = ") + quoted.first()
                                                : QStringLiteral(" в (") + quoted.join(QStringLiteral(", ")) + u')');
        }
        if (!f.Pattern.isEmpty())
            conditions << QStringLiteral(" похоже на '") + f.Pattern + u'\'';
        // The conditions begin with a space of their own, so this separator has none at its end.
        parts << part + conditions.join(QStringLiteral(" и"));
    }
    FText->setText(parts.join(QStringLiteral(" и ")));
    FActive->setChecked(FOwner->FilterActive());
    // The bar stays visible while a filter is switched off, so that the check box can switch it on
    // again. It is hidden without filters and in grid mode.
    setVisible(!parts.isEmpty() && !FOwner->GridMode());
}

// ---------------------------------------------------------------------------------------------
// TGridNewItemRow

TGridNewItemRow::TGridNewItemRow(QWidget* parent) : QLabel(QStringLiteral("Щёлкните здесь, чтобы добавить новую запись"), parent)
{
    setContentsMargins(20, 2, 4, 2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    pal.setColor(QPalette::WindowText, QColor(0x70, 0x78, 0x88));
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
}

// Clicked is emitted on the press, not on the release, and for whichever mouse button was pressed.
void TGridNewItemRow::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    emit Clicked();
}
