/*
 * Lays out equal-sized cards on a scrolling area and turns clicks and keys into moves of the
 * model's current row or into an in-place edit. A row index means the same thing throughout: the
 * place in FRows and the model column; FOrder holds such indices in display order. Changes of the
 * current row go to the model first, and its signals bring back the scrolling, repainting,
 * navigator update and FocusedRecordChanged. Painting, hit testing and editing share CardRect,
 * LineHeight and CardRows, so a change to the card geometry has to reach all of them.
 */
#include "widgets/CardView.h"

#include "widgets/Accessibility.h"
#include "widgets/EditorDisplay.h"
#include "widgets/GridNavigator.h"
#include "widgets/TableView.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

// The scrolling surface the cards are painted on.
class TGridCardArea : public QAbstractScrollArea {
public:
    explicit TGridCardArea(TGridCardView* owner) : QAbstractScrollArea(owner), FOwner(owner)
    {
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setBackgroundRole(QPalette::Mid);
        viewport()->setAutoFillBackground(true);
        // Only the viewport's own palette copy gets the new Mid colour; the rest of the area keeps
        // the inherited palette.
        QPalette pal = viewport()->palette();
        pal.setColor(QPalette::Mid, QColor(0xDD, 0xE1, 0xE8));
        viewport()->setPalette(pal);
    }

    static constexpr int kGap = 8;
    int LineHeight() const { return fontMetrics().height() + 4; }
    // Counts the visible rows plus one title line, and not what a single record shows. Rows hidden
    // for being empty still take their space, so every card has the same height and CardRect can
    // compute a position without visiting the cards before it. With a line height of 20 and three
    // visible rows the result is 4 * 20 + 10 = 90.
    int CardHeight() const
    {
        int lines = 0;
        for (int r : FOwner->FOrder)
            lines += FOwner->FRows[r].Visible ? 1 : 0;
        return (lines + 1) * LineHeight() + 10;
    }
    // A card needs its width plus one gap, after the gap at the left edge. At a card width of 260
    // a viewport of 812 pixels holds 804 / 268 = 3 cards, one of 811 only 2. The lower limit of 1
    // keeps the divisions by this number valid in a very narrow view.
    int PerLine() const { return std::max(1, (viewport()->width() - kGap) / (FOwner->FOptions.CardWidth + kGap)); }
    QRect CardRect(int row) const
    {
        const int per = PerLine();
        const int x = kGap + (row % per) * (FOwner->FOptions.CardWidth + kGap);
        const int y = kGap + (row / per) * (CardHeight() + kGap) - verticalScrollBar()->value();
        return QRect(x, y, FOwner->FOptions.CardWidth, CardHeight());
    }
    // Reverses the arithmetic of CardRect and gives -1 for a point on no card.
    int RowAt(const QPoint& at) const
    {
        const int per = PerLine();
        const int line = (at.y() + verticalScrollBar()->value() - kGap) / (CardHeight() + kGap);
        const int col = (at.x() - kGap) / (FOwner->FOptions.CardWidth + kGap);
        if (line < 0 || col < 0 || col >= per)
            return -1;
        const int row = line * per + col;
        // The division alone can't tell a card from the gap beside it: x = 3 gives (3 - 8) / 268 =
        // 0, the first column. The test against the card's rectangle rejects such points, and the
        // row count rejects free places in the last line.
        return row < FOwner->FData->rowCount() && CardRect(row).contains(at) ? row : -1;
    }
    // Has to run after anything that changes the row count, the card size or the viewport size; it
    // also repaints. The line count is rounded up: 7 rows at three per line make 3 lines, 8 + 3 *
    // 98 = 302 pixels, which leaves a scroll range of 102 in a viewport 200 high.
    void UpdateScroll()
    {
        const int rows = FOwner->FData->rowCount();
        const int lines = (rows + PerLine() - 1) / PerLine();
        const int total = kGap + lines * (CardHeight() + kGap);
        verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(LineHeight() * 2);
        viewport()->update();
    }
    void EnsureVisible(int row)
    {
        if (row < 0)
            return;
        // The rectangle already has the scroll position taken off, so its top or its overhang at
        // the bottom is exactly the distance to scroll. With the bar at 100 and a top of -30 the
        // new value is 100 - 30 - 8 = 62, one gap above the card.
        const QRect r = CardRect(row);
        if (r.top() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top() - kGap);
        else if (r.bottom() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - viewport()->height() + kGap);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // The width decides how many cards fit on a line, so a resize can change the number of
        // lines and with it the scroll range.
        UpdateScroll();
    }
    // Repaints the whole viewport instead of shifting its pixels, as paintEvent works out every
    // position from the scroll bar.
    void scrollContentsBy(int, int) override
    {
        viewport()->update();
        // The last cards in sight: fetch the next window of a server cursor.
        TDataSetModel* data = FOwner->FData;
        if (verticalScrollBar()->value() >= verticalScrollBar()->maximum() && data->canFetchMore({})) {
            data->fetchMore({});
            UpdateScroll();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(viewport());
        TDataSetModel* data = FOwner->FData;
        const int rows = data->rowCount();
        if (rows == 0)
            return;
        const int per = PerLine();
        // Skips the lines scrolled out above and starts at the first card of a line. At scroll
        // position 150, with cards 90 high and three per line, (150 - 8) / 98 = 1 gives row 3. The
        // limit of 0 covers positions smaller than the gap.
        const int first = std::max(0, (verticalScrollBar()->value() - kGap) / (CardHeight() + kGap)) * per;
        const int current = data->CurrentRow();
        const int line = LineHeight();
        const QFontMetrics fm = fontMetrics();
        // One caption width serves all cards, so the values line up in a column even where a card
        // leaves out its empty rows.
        int captionWidth = 0;
        for (int r : FOwner->FOrder)
            if (FOwner->FRows[r].Visible)
                captionWidth = std::max(captionWidth, fm.horizontalAdvance(FOwner->FRows[r].Caption + u':'));
        // Captions get what they need up to three fifths of the card ("Номер документа:" fits a
        // card of the usual width); the value keeps the rest.
        captionWidth = std::min(captionWidth + 10, FOwner->FOptions.CardWidth * 3 / 5);
        for (int row = first; row < rows; ++row) {
            const QRect card = CardRect(row);
            // Rows run from top to bottom, so the first card below the viewport ends the painting.
            if (card.top() > viewport()->height())
                break;
            const bool isCurrent = row == current;
            QColor back = palette().color(QPalette::Base);
            // Without a valid even colour both kinds of card keep the palette's base colour.
            if (FOwner->FOptions.AlternatingCards && FOwner->FOptions.EvenCardColor.isValid())
                back = (row % 2 == 0) ? FOwner->FOptions.EvenCardColor : FOwner->FOptions.OddCardColor;
            p.setPen(isCurrent ? palette().color(QPalette::Highlight) : QColor(0xA8, 0xB0, 0xBC));
            p.setBrush(back);
            // A one-pixel outline is drawn one pixel beyond the given width and height, so the
            // rectangle is reduced to keep the frame inside the card.
            p.drawRect(card.adjusted(0, 0, -1, -1));
            const QRect title(card.left() + 1, card.top() + 1, card.width() - 2, line);
            p.fillRect(title, isCurrent ? palette().color(QPalette::Highlight) : QColor(0xC8, 0xD0, 0xDC));
            p.setPen(isCurrent ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
            p.drawText(title.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Запись %1").arg(row + 1));
            // The first value line starts at the card's top plus one line height plus 4. EditRow
            // and mouseDoubleClickEvent use the same offset and have to change with it.
            int y = title.bottom() + 4;
            for (int r : FOwner->CardRows(row)) {
                const QString value = FOwner->CardText(row, r);
                const QRect captionRect(card.left() + 6, y, captionWidth, line);
                const QRect valueRect(card.left() + 6 + captionWidth, y, card.width() - captionWidth - 12, line);
                QFont bold = font();
                bold.setBold(true);
                p.setFont(bold);
                p.setPen(palette().color(QPalette::Text));
                p.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(FOwner->FRows[r].Caption + u':', Qt::ElideRight, captionWidth - 4));
                p.setFont(font());
                const QModelIndex cell = data->index(row, r);
                const QVariant fore = data->data(cell, Qt::ForegroundRole);
                const QVariant background = data->data(cell, Qt::BackgroundRole);
                if (background.isValid())
                    p.fillRect(valueRect, background.value<QColor>());
                p.setPen(fore.isValid() ? fore.value<QColor>() : palette().color(QPalette::Text));
                QString shown = value;
                // A valid check state means a check column: the box replaces the text, whatever
                // CardText returned.
                if (data->data(cell, Qt::CheckStateRole).isValid())
                    shown =
                        data->data(cell, Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("☑") : QStringLiteral("☐");
                p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(shown, Qt::ElideRight, valueRect.width()));
                y += line;
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        setFocus();
        const int row = RowAt(event->pos());
        if (row >= 0)
            FOwner->FData->SetCurrentRow(row);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int row = RowAt(event->pos());
        // Only the current card can be edited, because EditRow works on the model's current row.
        if (row < 0 || row != FOwner->FData->CurrentRow())
            return;
        // Takes off the title line and the 4 pixels under it. With a line height of 20, a click 50
        // pixels below the card's top gives (50 - 24) / 20 = 1, the second line shown. The line is
        // then looked up in CardRows, as hidden rows take up no line.
        const int line = (event->pos().y() - CardRect(row).top() - LineHeight() - 4) / LineHeight();
        const QVector<int> shown = FOwner->CardRows(row);
        if (line >= 0 && line < shown.size())
            FOwner->EditRow(shown[line]);
    }
    // Computes a target row that may lie outside the data and limits it afterwards; other keys go
    // to the base class and leave the current row alone. Left and Right run on across line ends,
    // as they step by one row.
    void keyPressEvent(QKeyEvent* event) override
    {
        TDataSetModel* data = FOwner->FData;
        int row = data->CurrentRow();
        const int per = PerLine();
        switch (event->key()) {
        case Qt::Key_Left: row -= 1; break;
        case Qt::Key_Right: row += 1; break;
        case Qt::Key_Up: row -= per; break;
        case Qt::Key_Down: row += per; break;
        case Qt::Key_Home: row = 0; break;
        case Qt::Key_End: row = data->rowCount() - 1; break;
        default: QAbstractScrollArea::keyPressEvent(event); return;
        }
        // A step past the last loaded row fetches more before the limit is applied; otherwise the
        // keyboard would stop at the end of the loaded window. End goes to the last row loaded so
        // far and fetches nothing.
        if (row >= data->rowCount() && data->canFetchMore({})) {
            data->fetchMore({});
            UpdateScroll();
        }
        // Up from row 1 with three cards per line gives -2 and ends on row 0. The inner maximum
        // keeps the upper limit from falling below the lower one when there are no rows.
        row = std::clamp(row, 0, std::max(0, data->rowCount() - 1));
        data->SetCurrentRow(row);
        EnsureVisible(data->CurrentRow());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusInEvent(event);
        // The area holds the keyboard focus, not the view around it, so the view's signal is sent
        // from here.
        emit FOwner->ViewFocused(FOwner);
    }

private:
    TGridCardView* FOwner;
};

TGridCardView::TGridCardView(QWidget* parent) : QWidget(parent)
{
    // Registered before the card area exists, so the factory is in place when an interface for the
    // area is first asked for.
    InstallCardViewAccessibility();
    // These colours last until SetOptions, which replaces the whole structure: options passed
    // without colours turn the alternating backgrounds off.
    FOptions.EvenCardColor = ColorFromTColor(15727098);
    FOptions.OddCardColor = ColorFromTColor(14284031);
    FData = new TDataSetModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FArea = new TGridCardArea(this);
    FNavigator = new TGridNavigator(this);
    layout->addWidget(FArea, 1);
    layout->addWidget(FNavigator);
    auto refresh = [this] {
        FArea->UpdateScroll();
        UpdateNavigator();
    };
    connect(FData, &QAbstractItemModel::modelReset, this, refresh);
    connect(FData, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(FData, &QAbstractItemModel::rowsRemoved, this, refresh);
    // New values need only a repaint, since the card height depends on the rows' Visible flags and
    // not on the data.
    connect(FData, &QAbstractItemModel::dataChanged, FArea->viewport(), qOverload<>(&QWidget::update));
    // Handles every change of the current row alike, whether it came from a click, a key or
    // SetFocusedRecord. The signal carries the record number, not the model row.
    connect(FData, &TDataSetModel::CurrentRowChanged, this, [this](int row) {
        FArea->EnsureVisible(row);
        FArea->viewport()->update();
        UpdateNavigator();
        emit FocusedRecordChanged(FocusedRecord());
    });
    connect(FData, &TDataSetModel::StateChanged, this, &TGridCardView::UpdateNavigator);
    connect(FData, &TDataSetModel::EditFailed, this, &TGridCardView::ReportError);
    connect(FNavigator, &TGridNavigator::ActionFailed, this, &TGridCardView::ReportError);
}

void TGridCardView::ReportError(const QString& message)
{
    if (!message.isEmpty())
        Dialogs().MessageBox(message, QApplication::applicationName(), TMsgIcon::Error, TMsgButtons::Ok);
}

void TGridCardView::SetDataSet(TDataSet* dataSet)
{
    FData->SetDataSet(dataSet);
    FNavigator->SetDataSet(dataSet);
    ApplyRows();
}

TDataSet* TGridCardView::DataSet() const { return FData->DataSet(); }

QAbstractScrollArea* TGridCardView::CardArea() const { return FArea; }

// An empty caption falls back to the field's display label, then to the field name. A row added
// before a data set is attached therefore gets the field name. The returned index stays valid when
// the display order changes, because only FOrder is rearranged.
int TGridCardView::AddRow(const QString& fieldName, const QString& caption)
{
    TRow row;
    row.FieldName = fieldName;
    row.Caption = caption;
    if (row.Caption.isEmpty())
        if (TField* field = DataSet() ? DataSet()->FindField(fieldName) : nullptr)
            row.Caption = field->DisplayLabel();
    if (row.Caption.isEmpty())
        row.Caption = fieldName;
    FRows << row;
    FOrder << int(FRows.size()) - 1;
    ApplyRows();
    return int(FRows.size()) - 1;
}

// Brings the model in line with FRows, with column i standing for row i. The names are passed on
// only when they differ from the model's. Read-only flags are set again each time, first per
// column and then for the whole model from the Editing option.
void TGridCardView::ApplyRows()
{
    QStringList names;
    for (const TRow& r : FRows)
        names << r.FieldName;
    if (names != FData->FieldNames())
        FData->SetFieldNames(names);
    for (int i = 0; i < FRows.size(); ++i)
        FData->SetColumnReadOnly(i, !FRows[i].Editable);
    FData->SetReadOnly(!FOptions.Editing);
    FArea->UpdateScroll();
}

// Ignores case and returns the first match if a field was added more than once, or -1 if there is
// none.
int TGridCardView::RowByField(const QString& fieldName) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For an index out of range, value() returns a default row, so the text getters give an empty
// string.
QString TGridCardView::RowFieldName(int row) const { return FRows.value(row).FieldName; }
void TGridCardView::SetRowName(int row, const QString& name)
{
    if (row >= 0 && row < FRows.size())
        FRows[row].Name = name;
}
QString TGridCardView::RowName(int row) const { return FRows.value(row).Name; }
void TGridCardView::SetRowTag(int row, int tag)
{
    if (row >= 0 && row < FRows.size())
        FRows[row].Tag = tag;
}
int TGridCardView::RowTag(int row) const { return row >= 0 && row < FRows.size() ? FRows[row].Tag : -1; }
QString TGridCardView::RowCaption(int row) const { return FRows.value(row).Caption; }
bool TGridCardView::RowVisible(int row) const { return row >= 0 && row < FRows.size() && FRows[row].Visible; }
bool TGridCardView::RowEditable(int row) const { return row >= 0 && row < FRows.size() && FRows[row].Editable; }

void TGridCardView::SetRowCaption(int row, const QString& caption)
{
    if (row >= 0 && row < FRows.size()) {
        FRows[row].Caption = caption;
        FArea->viewport()->update();
    }
}

void TGridCardView::SetRowVisible(int row, bool visible)
{
    if (row >= 0 && row < FRows.size()) {
        FRows[row].Visible = visible;
        // Showing or hiding a row changes the height of every card, so the scroll range has to be
        // computed again; a caption change gets by with a repaint.
        FArea->UpdateScroll();
    }
}

void TGridCardView::SetRowEditable(int row, bool editable)
{
    if (row >= 0 && row < FRows.size()) {
        FRows[row].Editable = editable;
        FData->SetColumnReadOnly(row, !editable);
    }
}

void TGridCardView::SetOptions(const TGridCardOptions& options)
{
    FOptions = options;
    FNavigator->setVisible(options.Navigator);
    FNavigator->SetButtonEnabled(TGridNavigatorButton::Insert, options.Inserting);
    FNavigator->SetButtonEnabled(TGridNavigatorButton::Delete, options.Deleting);
    FNavigator->SetButtonEnabled(TGridNavigatorButton::Edit, options.Editing);
    // Passes Editing on to the model as its read-only state and recomputes the scroll range for a
    // changed card width.
    ApplyRows();
}

void TGridCardView::SetContentStyle(TGridContentStyle style)
{
    // The copy is kept for CopySettingsFrom and has to be taken before the style is moved into the
    // model.
    FContentStyle = style;
    FData->SetContentStyle(std::move(style));
    FArea->viewport()->update();
}

// The place of a row in the result is its line on the card, so painting, double clicks and EditRow
// all rely on it. If FOrder is 2, 0, 1 and row 0 is empty in this record, the result is 2, 1. With
// HideEmptyRows set it can differ from record to record.
QVector<int> TGridCardView::CardRows(int modelRow) const
{
    QVector<int> rows;
    for (int r : FOrder) {
        if (!FRows[r].Visible)
            continue;
        if (FOptions.HideEmptyRows && FData->RecordValue(modelRow, r).IsEmptyOrNull())
            continue;
        rows << r;
    }
    return rows;
}

void TGridCardView::SetRowDisplay(int row, const TEditProperties& properties)
{
    if (row < 0 || row >= FRows.size())
        return;
    // The properties are held as a shared constant, so rows copied to another view can share them;
    // a later call puts a new object in place instead of changing the shared one.
    FRows[row].Display = std::make_shared<const TEditProperties>(properties);
    FArea->viewport()->update();
}

QString TGridCardView::CardText(int modelRow, int row) const
{
    if (row >= 0 && row < FRows.size() && FRows[row].Display)
        return EditorDisplayText(*FRows[row].Display, FData->RecordValue(modelRow, row));
    return FData->RecordText(modelRow, row);
}

QRect TGridCardView::CardRect(int modelRow) const { return FArea->CardRect(modelRow); }

// Returns true once the editor is open, which says nothing yet about the value being stored.
// Without a current row, or for a cell the model doesn't flag as editable, no editor is made.
bool TGridCardView::EditRow(int row)
{
    const int current = FData->CurrentRow();
    if (current < 0 || !(FData->flags(FData->index(current, row)) & Qt::ItemIsEditable))
        return false;
    const QVector<int> shown = CardRows(current);
    const int line = int(shown.indexOf(row));
    const QRect card = FArea->CardRect(current);
    const int lh = FArea->LineHeight();
    auto* editor = new QLineEdit(FArea->viewport());
    editor->setText(FData->data(FData->index(current, row), Qt::EditRole).toString());
    // A row that is not shown has line -1; the limit of 0 then puts the editor on the first line.
    const int top = card.top() + lh + 4 + std::max(0, line) * lh;
    editor->setGeometry(card.left() + card.width() / 3, top, card.width() * 2 / 3 - 6, lh);
    editor->show();
    editor->setFocus();
    editor->selectAll();
    // The row is captured when the editor opens, so the text goes to that row even if the current
    // row has moved on.
    connect(editor, &QLineEdit::editingFinished, this, [this, editor, current, row] {
        if (!editor->property("done").toBool()) {
            // QLineEdit can send editingFinished twice, on Return and again on losing the focus.
            // The mark is set before setData because a failed edit can open a message box, which
            // takes the focus while the value is being stored.
            editor->setProperty("done", true);
            FData->setData(FData->index(current, row), editor->text(), Qt::EditRole);
            // The editor is still sending its signal here, so it may only be deleted later.
            editor->deleteLater();
        }
    });
    return true;
}

// Columns are written in FRows order, each with its place taken from FOrder: for FOrder 2, 0, 1
// the rows 0, 1 and 2 get the positions 1, 2 and 0.
TGridLayout TGridCardView::CaptureLayout() const
{
    TGridLayout layout;
    for (int i = 0; i < FRows.size(); ++i)
        layout.Columns << TGridLayoutColumn{FRows[i].FieldName, int(FOrder.indexOf(i)), 0, FRows[i].Visible};
    return layout;
}

// Fields the view doesn't have are skipped, and rows the layout doesn't mention keep their
// visibility and go to the end. For rows A, B, C and a layout with C at 0 and A at 1 the order
// becomes C, A, B.
void TGridCardView::ApplyLayout(const TGridLayout& layout)
{
    QVector<std::pair<int, int>> positions;
    for (const TGridLayoutColumn& c : layout.Columns) {
        const int row = RowByField(c.FieldName);
        if (row < 0)
            continue;
        FRows[row].Visible = c.Visible;
        positions << std::pair{c.Position, row};
    }
    // Pairs sort by position first and by row index where positions are equal.
    std::sort(positions.begin(), positions.end());
    QVector<int> order;
    for (const auto& p : positions)
        order << p.second;
    for (int i = 0; i < FRows.size(); ++i)
        if (!order.contains(i))
            order << i;
    FOrder = order;
    FArea->UpdateScroll();
}

void TGridCardView::CopySettingsFrom(const TGridCardView& pattern)
{
    // The rows have to be in place before SetOptions, which runs ApplyRows and so passes their
    // fields to this view's model. The data set itself is not taken over.
    FRows = pattern.FRows;
    FOrder = pattern.FOrder;
    SetOptions(pattern.FOptions);
    SetContentStyle(pattern.FContentStyle);
}

void TGridCardView::SetRecordProvider(TDataSetModel::TRecordProvider provider) { FData->SetRecordProvider(std::move(provider)); }

void TGridCardView::SetInsertHandler(std::function<void()> handler) { FNavigator->SetInsertHandler(std::move(handler)); }

int TGridCardView::FocusedRecord() const { return FData->RecordOfRow(FData->CurrentRow()); }

void TGridCardView::SetFocusedRecord(int recNo) { FData->SetCurrentRow(FData->RowOfRecord(recNo)); }

void TGridCardView::UpdateNavigator()
{
    TDataSet* ds = DataSet();
    // The navigator counts from 1, so having no current row (-1) shows as position 0; without an
    // active data set the count is 0 too.
    FNavigator->SetPosition(FData->CurrentRow() + 1, ds && ds->Active() ? FData->rowCount() : 0);
}
