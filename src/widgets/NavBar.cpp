/*
 * Runs a collapsible navigation bar whose state and widgets are kept apart. Groups and items hold
 * the state and emit Changed, ItemAdded or ItemsChanged; group widgets and item buttons listen and
 * read the state back. The bar keeps groups and their widgets in two parallel lists, FGroups and
 * FGroupWidgets, which must stay in the same order, since a group's widget is found by the group's
 * position. Adding, removing or moving a group changes both lists and then calls
 * PlaceGroupWidgets. A header drag ends in MoveGroup, and RestoreLayout uses the ordinary setters,
 * so both send the usual signals.
 */
#include "widgets/NavBar.h"

#include "widgets/Accessibility.h"
#include "widgets/ImageList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// Tags a header drag; the data is the group's name in UTF-8. TNavBarHeader writes it and
// TNavBarContent looks it up with FindGroup, so both sides must agree on type and encoding.
const char* const GroupMimeType = "application/x-gmd-navbar-group";

// The bar's colours: a light blue header band, white item panes, warm hover colours.
struct TNavBarColors {
    QColor Back{0xDD, 0xE7, 0xF5};
    QColor HeaderTop{0xFF, 0xFF, 0xFF};
    QColor HeaderBottom{0xC6, 0xD6, 0xEF};
    QColor ActiveTop{0xFF, 0xF6, 0xDB};
    QColor ActiveBottom{0xFF, 0xD8, 0x8C};
    QColor HeaderBorder{0x8D, 0xA8, 0xD3};
    QColor HeaderText{0x15, 0x42, 0x8B};
    QColor Pane{0xFF, 0xFF, 0xFF};
    QColor PaneBorder{0xA9, 0xBF, 0xE0};
    QColor ItemText{0x1E, 0x39, 0x5B};
    QColor HotFill{0xFF, 0xEC, 0xB5};
    QColor HotBorder{0xF2, 0xB9, 0x5E};
    QColor DownFill{0xFF, 0xC9, 0x6B};
    QColor DropLine{0x15, 0x42, 0x8B};
};
const TNavBarColors Colors;

// Shared by the header's fixed height, the top of the pane border and the drop position test,
// which have to move together.
constexpr int HeaderHeight = 30;

}  // namespace

// ---- item buttons ----

class TNavBarItemButton : public QAbstractButton {
public:
    TNavBarItemButton(TNavBarItem* item, bool iconOnly, bool smallImage, QWidget* parent)
        : QAbstractButton(parent), FItem(item), FIconOnly(iconOnly), FSmall(smallImage)
    {
        setObjectName(item->Name());
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // Focus comes by Tab, not by a click. paintEvent shows a focused button as hot, so a
        // button that took focus on a click would stay highlighted after the mouse left.
        setFocusPolicy(Qt::TabFocus);
        // The action runs first, then the bar reports the click. An item without an action still
        // gives ItemClicked, so a listener can handle it by itself.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (QAction* action = FItem ? FItem->Action() : nullptr)
                if (action->isEnabled())
                    action->trigger();
            if (FItem && FItem->Group())
                emit FItem->Group()->Bar()->ItemClicked(FItem);
        });
        // The button listens to the item, not to the action. The item passes on its action's
        // changes as its own Changed, so rebinding the item to another action needs no new
        // connection here.
        connect(item, &TNavBarItem::Changed, this, &TNavBarItemButton::Sync);
        Sync();
    }

    QSize sizeHint() const override
    {
        const int image = FSmall ? 16 : 24;
        if (FIconOnly)
            return {image + 12, image + 12};
        // The 18 covers 6 before the image, 6 between image and text, 4 at the right and 2 spare.
        // A caption 80 wide with a 24 image asks for 122, and paintEvent then gives the text 122 -
        // 36 - 4 = 82, so it is not elided.
        const int width = image + 18 + fontMetrics().horizontalAdvance(text());
        return {width, qMax(image + 8, fontMetrics().height() + 8)};
    }

    // A captioned button may shrink to 40 pixels, where paintEvent elides the text; otherwise a
    // long caption would set the minimum width of the whole pane. An icon button has nothing to
    // give up and keeps its full size.
    QSize minimumSizeHint() const override { return FIconOnly ? sizeHint() : QSize(40, sizeHint().height()); }

    // Copies the item's and its action's current state into the button. It runs once from the
    // constructor and again on Changed, so it must give the same result however often it is
    // called.
    void Sync()
    {
        if (!FItem)
            return;
        const QAction* action = FItem->Action();
        setText(FItem->Caption());
        // An item without an action counts as enabled and visible.
        setEnabled(!action || action->isEnabled());
        // A hidden button makes its layout item empty, so the list layout and TFlowLayout both
        // close the gap it would leave.
        setVisible(!action || action->isVisible());
        QString tip = action ? action->toolTip() : QString();
        // Icon view has no caption on the button, so the tool tip is the one place where a mouse
        // user can read it.
        if (FIconOnly && tip.isEmpty())
            tip = FItem->Caption();
        // QAction answers its own text when no tool tip was set, so in list view a tip equal to
        // the caption would only repeat what the button already shows and is dropped.
        setToolTip(FIconOnly || tip != FItem->Caption() ? tip : QString());
        if (action && !action->statusTip().isEmpty())
            setStatusTip(action->statusTip());
        updateGeometry();
        update();
    }

protected:
    // Enter opens the item as Space does (a button of its own would take only Space).
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            event->accept();
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, so that the one-pixel antialiased pen falls on whole pixels
        // instead of being smeared over two.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Keyboard focus looks the same as hovering; there is no separate focus frame for items.
        const bool hot = isEnabled() && (underMouse() || hasFocus());
        // Tested before hot, because a pressed button is normally under the mouse as well and
        // would otherwise never show the pressed colour.
        if (isDown() && isEnabled()) {
            p.setPen(Colors.HotBorder);
            p.setBrush(Colors.DownFill);
            p.drawRoundedRect(frame, 3, 3);
        } else if (hot) {
            p.setPen(Colors.HotBorder);
            p.setBrush(Colors.HotFill);
            p.drawRoundedRect(frame, 3, 3);
        }
        const int size = FSmall ? 16 : 24;
        const QPixmap image = Image(size);
        const int x = FIconOnly ? (width() - size) / 2 : 6;
        const QRect imageRect(x, (height() - size) / 2, size, size);
        if (!image.isNull()) {
            if (isEnabled()) {
                p.drawPixmap(imageRect, image);
            } else {
                // The style greys the image out from the widget's palette and state, which it
                // takes from this option.
                QStyleOption option;
                option.initFrom(this);
                p.drawPixmap(imageRect, style()->generatedIconPixmap(QIcon::Disabled, image, &option));
            }
        }
        if (!FIconOnly) {
            p.setPen(isEnabled() ? Colors.ItemText : palette().color(QPalette::Disabled, QPalette::WindowText));
            const QRect textRect = rect().adjusted(size + 12, 0, -4, 0);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        }
    }

    void enterEvent(QEnterEvent* event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    // Finds the image in order of preference: the bar's image list by the item's index, then the
    // action's icon, then a null pixmap, for which paintEvent draws nothing. An index the list
    // gives no image for also falls through to the icon.
    QPixmap Image(int size) const
    {
        const TNavBar* bar = FItem && FItem->Group() ? FItem->Group()->Bar() : nullptr;
        if (FItem && FItem->ImageIndex() >= 0 && bar) {
            // Small buttons use the small list if there is one and otherwise the large list, whose
            // image is scaled to 16x16 below.
            TImageList* list = FSmall && bar->SmallImages() ? bar->SmallImages() : bar->LargeImages();
            if (list) {
                const QPixmap image = list->Pixmap(FItem->ImageIndex());
                if (!image.isNull())
                    return image.size() == QSize(size, size)
                               ? image
                               : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        }
        if (FItem && FItem->Action() && !FItem->Action()->icon().isNull())
            return FItem->Action()->icon().pixmap(size, size);
        return {};
    }

    // The item belongs to its group and can be deleted while this button still exists: RemoveItem
    // deletes it before ItemsChanged rebuilds the pane. The pointer turns null then, which is why
    // the methods here test it.
    QPointer<TNavBarItem> FItem;
    bool FIconOnly;
    bool FSmall;
};

// The layout of a group's items in icon view: buttons flow left to right and wrap.
class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent) : QLayout(parent)
    {
        setContentsMargins(4, 4, 4, 4);
        setSpacing(2);
    }
    // The layout owns its layout items, as QLayout expects, but not the widgets in them; those
    // belong to the pane.
    ~TFlowLayout() override { qDeleteAll(FItems); }

    void addItem(QLayoutItem* item) override { FItems.append(item); }
    int count() const override { return int(FItems.size()); }
    // Answers null past the end, which is how QLayout's callers find the end of the items.
    QLayoutItem* itemAt(int index) const override { return FItems.value(index); }
    // The caller becomes the owner of the item taken out.
    QLayoutItem* takeAt(int index) override { return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of Arrange. The zero height does no harm, since Arrange reads only the left, top
    // and right of the area.
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // The size of the largest single button plus margins, so the pane can narrow until one button
    // is left per row. The height needed for a real width comes from heightForWidth.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : FItems)
            size = size.expandedTo(item->minimumSize());
        const QMargins margins = contentsMargins();
        return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        Arrange(rect, true);
    }

private:
    // Walks the buttons from left to right and answers the total height with margins; the buttons
    // are moved only when place is set, so measuring and placing cannot disagree. For example,
    // three 36x36 icons in a width of 100 start at x 4 and 42; the third would end at 80 + 36 =
    // 116, past 96, so it wraps to y 42. The height is 42 + 36 + 4 = 82.
    int Arrange(const QRect& rect, bool place) const
    {
        const QMargins margins = contentsMargins();
        const QRect area = rect.marginsRemoved(margins);
        int x = area.x(), y = area.y(), rowHeight = 0;
        for (QLayoutItem* item : FItems) {
            // Hidden buttons take neither room nor spacing.
            if (item->isEmpty())
                continue;
            const QSize size = item->sizeHint();
            // The first button of a row is never wrapped, even if it is wider than the area;
            // otherwise it would leave an empty row above it. The + 1 is there because
            // QRect::right() is the last pixel inside, not the edge after it.
            if (x > area.x() && x + size.width() > area.right() + 1) {
                x = area.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + spacing();
            rowHeight = qMax(rowHeight, size.height());
        }
        return y + rowHeight + margins.bottom() - rect.y();
    }

    QList<QLayoutItem*> FItems;
};

// ---- group header and pane ----

class TNavBarHeader : public QWidget {
public:
    TNavBarHeader(TNavBarGroup* group, QWidget* parent) : QWidget(parent), FGroup(group)
    {
        setFixedHeight(HeaderHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setObjectName(group->Name() + QStringLiteral("_header"));
        // A screen reader says the group's caption and whether it is open, as the header shows.
        connect(group, &TNavBarGroup::Changed, this, &TNavBarHeader::Describe);
        Describe();
    }

    void Describe()
    {
        if (!FGroup)
            return;
        setAccessibleName(FGroup->Caption());
        setAccessibleDescription(FGroup->Expanded() ? QStringLiteral("Группа открыта") : QStringLiteral("Группа закрыта"));
    }

    // Shared by mouse and keyboard. The group becomes active before its state flips, so closing a
    // group makes it active too, and a click on the group that is already active just opens or
    // closes it.
    void Toggle()
    {
        if (!FGroup)
            return;
        FGroup->Bar()->SetActiveGroup(FGroup);
        FGroup->SetExpanded(!FGroup->Expanded());
    }
    QSize sizeHint() const override { return {160, HeaderHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The active state is not stored in the header but asked from the bar at paint time;
        // SetActiveGroup therefore has to repaint both the old and the new header.
        const bool active = FGroup && FGroup->Bar()->ActiveGroup() == FGroup;
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, active ? Colors.ActiveTop : Colors.HeaderTop);
        fill.setColorAt(1, active ? Colors.ActiveBottom : Colors.HeaderBottom);
        if (underMouse()) {
            fill.setColorAt(0, (active ? Colors.ActiveTop : Colors.HeaderTop).lighter(104));
            fill.setColorAt(1, (active ? Colors.ActiveBottom : Colors.HeaderBottom).lighter(106));
        }
        QPainterPath path;
        const bool open = FGroup && FGroup->Expanded();
        path.addRoundedRect(frame, 4, 4);
        if (open) {
            // square bottom corners where the item pane joins the header
            path.addRect(frame.adjusted(0, frame.height() / 2, 0, 0));
            // The union of the two shapes: with the odd-even rule their overlap would be a hole
            // whose edge shows as a line through the caption.
            path.setFillRule(Qt::WindingFill);
            path = path.simplified();
        }
        p.setPen(Colors.HeaderBorder);
        p.setBrush(fill);
        p.drawPath(path);

        int x = 8;
        if (FGroup && FGroup->ImageIndex() >= 0 && FGroup->Bar()->LargeImages()) {
            const QPixmap image = FGroup->Bar()->LargeImages()->Pixmap(FGroup->ImageIndex());
            if (!image.isNull()) {
                p.drawPixmap(QRect(x, (height() - 24) / 2, 24, 24), image);
                x += 30;
            }
        }
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Colors.HeaderText);
        // The 28 at the right keeps the caption clear of the chevron circle, which starts 22.5
        // pixels from the edge. With an image x is 38, so a header 180 wide leaves 180 - 38 - 28 =
        // 114 for the caption.
        const QRect textRect(x, 0, width() - x - 28, height());
        const QString caption =
            QFontMetrics(bold).elidedText(FGroup ? FGroup->Caption() : QString(), Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, caption);
        if (hasFocus()) {
            QPen dotted(Colors.HeaderText, 1, Qt::DotLine);
            p.setPen(dotted);
            p.setBrush(Qt::NoBrush);
            // Measured on the elided caption, so that the dotted frame hugs the text really drawn
            // and stays out of the chevron.
            const int width = QFontMetrics(bold).horizontalAdvance(caption);
            p.drawRect(QRectF(x - 2.5, 5.5, width + 5, height() - 11));
        }

        // The expand/collapse chevron in a small circle at the right.
        const QPointF centre(width() - 15, height() / 2.0);
        p.setPen(QPen(Colors.HeaderBorder, 1));
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(centre, 7.5, 7.5);
        p.setPen(QPen(Colors.HeaderText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPolygonF chevron;
        // Points up while the group is open and down while it is closed, showing which way a click
        // will move the pane.
        if (open)
            chevron = QPolygonF() << centre + QPointF(-3.5, 1.5) << centre + QPointF(0, -2) << centre + QPointF(3.5, 1.5);
        else
            chevron = QPolygonF() << centre + QPointF(-3.5, -1.5) << centre + QPointF(0, 2) << centre + QPointF(3.5, -1.5);
        p.drawPolyline(chevron);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            FPressPos = event->position().toPoint();
        QWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A null FPressPos means that no press is pending: none began here, or it has already
        // turned into a drag.
        if (!(event->buttons() & Qt::LeftButton) || FPressPos.isNull() || !FGroup)
            return;
        // Small movements within the platform's drag distance still count as a click, so a shaky
        // hand toggles the group instead of dragging it.
        if ((event->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before the drag starts, so that a release reaching the header afterwards does
        // not toggle the group as well.
        FPressPos = {};
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(GroupMimeType, FGroup->Name().toUtf8());
        drag->setMimeData(mime);
        QPixmap picture = grab();
        QPixmap faded(picture.size());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.7);
        p.drawPixmap(0, 0, picture);
        p.end();
        drag->setPixmap(faded);
        drag->setHotSpot(event->position().toPoint());
        // Blocks until the drop or cancel. The result is not used, because the receiving
        // TNavBarContent does the move itself in dropEvent.
        drag->exec(Qt::MoveAction);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Toggles on release rather than on press, since a press may still become a drag.
        // Releasing outside the header cancels the click.
        if (event->button() == Qt::LeftButton && !FPressPos.isNull() && rect().contains(event->position().toPoint()))
            Toggle();
        FPressPos = {};
        QWidget::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            Toggle();
        else
            QWidget::keyPressEvent(event);
    }

    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    QPointer<TNavBarGroup> FGroup;
    QPoint FPressPos;
};

// One group on screen: the header above a holder with the pane of item buttons. The header and
// holder live as long as the widget, while the pane is thrown away and built anew whenever the
// items or their look change.
class TNavBarGroupWidget : public QWidget {
public:
    TNavBarGroupWidget(TNavBarGroup* group, QWidget* parent) : QWidget(parent), FGroup(group)
    {
        setObjectName(group->Name() + QStringLiteral("_widget"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        FHeader = new TNavBarHeader(group, this);
        layout->addWidget(FHeader);
        FPaneHolder = new QWidget(this);
        FPaneLayout = new QVBoxLayout(FPaneHolder);
        // Leaves one pixel at the left, right and bottom for the border that paintEvent draws; the
        // pane fills its background and would cover it.
        FPaneLayout->setContentsMargins(1, 0, 1, 1);
        FPaneLayout->setSpacing(0);
        layout->addWidget(FPaneHolder);
        QObject::connect(group, &TNavBarGroup::Changed, this, [this] { Sync(); });
        QObject::connect(group, &TNavBarGroup::ItemsChanged, this, [this] { RebuildItems(); });
        // A new item only adds its own button, so filling a group does not rebuild the whole pane
        // for every item.
        QObject::connect(group, &TNavBarGroup::ItemAdded, this, [this](TNavBarItem* item) { AppendItem(item); });
        RebuildItems();
    }

    TNavBarHeader* Header() const { return FHeader; }

    // Brings the widget in line with the group after Changed, and also after PlaceGroupWidgets. It
    // can be called at any time, as it sets the state from the group and does not toggle anything.
    void Sync()
    {
        if (!FGroup)
            return;
        // Changed does not say what has changed, so the look the buttons were built with is
        // compared with the one wanted now. The pane is rebuilt only when they differ; caption or
        // expansion changes keep the buttons.
        if (FBuiltAsIcons != FGroup->ShowAsIcons() || FBuiltSmall != FGroup->UseSmallImages())
            RebuildItems();
        FPaneHolder->setVisible(FGroup->Expanded());
        setVisible(FGroup->Visible());
        FHeader->update();
        Relayout();
    }

    // Size changes of widgets not shown yet do not reach the layouts above them by themselves.
    void Relayout()
    {
        for (QWidget* widget = FPane ? FPane.data() : FPaneHolder; widget; widget = widget->parentWidget()) {
            if (widget->layout())
                widget->layout()->invalidate();
            widget->updateGeometry();
            // The bar itself is the scroll area where the walk ends: its size hint is fixed, so
            // changes in the content do not matter to anything above it.
            if (qobject_cast<QScrollArea*>(widget))
                break;
        }
    }

    void RebuildItems()
    {
        if (!FGroup)
            return;
        // Takes the old buttons and their layout with it. FPane is a QPointer, so it is null on
        // the first build and deleting it then does nothing.
        delete FPane;
        // Both flags have to be recorded before Sync is called below; otherwise Sync would still
        // see a difference and call this method again without end.
        FBuiltAsIcons = FGroup->ShowAsIcons();
        FBuiltSmall = FGroup->UseSmallImages();
        FPane = new QWidget(FPaneHolder);
        if (FBuiltAsIcons) {
            new TFlowLayout(FPane);
        } else {
            auto* list = new QVBoxLayout(FPane);
            list->setContentsMargins(4, 4, 4, 4);
            list->setSpacing(1);
        }
        FPane->setObjectName(FGroup->Name() + QStringLiteral("_items"));
        FPane->setAutoFillBackground(true);
        QPalette palette = FPane->palette();
        palette.setColor(QPalette::Window, Colors.Pane);
        FPane->setPalette(palette);
        for (int i = 0; i < FGroup->ItemCount(); ++i)
            AddButton(FGroup->Item(i));
        FPaneLayout->addWidget(FPane);
        FPane->updateGeometry();
        Sync();
        // The new buttons have no place in the tab order yet. During construction this widget is
        // not in the bar's list, so this call leaves it out; InsertGroup chains again through
        // PlaceGroupWidgets.
        if (FGroup->Bar())
            FGroup->Bar()->ChainTabStops();
    }

    void AppendItem(TNavBarItem* item)
    {
        QWidget* button = AddButton(item);
        if (FPane->isVisible() && (!item->Action() || item->Action()->isVisible()))
            button->show();
        Relayout();
        if (FGroup && FGroup->Bar())
            FGroup->Bar()->ChainTabStops();
    }

private:
    QWidget* AddButton(TNavBarItem* item)
    {
        auto* button = new TNavBarItemButton(item, FBuiltAsIcons, FBuiltSmall, FPane);
        FPane->layout()->addWidget(button);
        return button;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!FGroup || !FGroup->Expanded())
            return;
        QPainter p(this);
        p.setPen(Colors.PaneBorder);
        p.setBrush(Qt::NoBrush);
        // Starts on the header's last row, so the two borders join. For a widget 130 high the
        // frame runs from y 29 to 29 + 100 = 129, its last pixel row, because drawRect draws one
        // pixel beyond the given height.
        p.drawRect(QRect(0, HeaderHeight - 1, width() - 1, height() - HeaderHeight));
    }

private:
    QPointer<TNavBarGroup> FGroup;
    TNavBarHeader* FHeader;
    QWidget* FPaneHolder;
    QVBoxLayout* FPaneLayout;
    QPointer<QWidget> FPane;
    bool FBuiltAsIcons = false;
    bool FBuiltSmall = false;
};

// The scrolled content: stacks the group widgets and takes the dropped group headers.
class TNavBarContent : public QWidget {
public:
    // FBar is kept separately because setWidget moves this widget under the scroll area's
    // viewport, after which its parent is no longer the bar.
    explicit TNavBarContent(TNavBar* bar) : QWidget(bar), FBar(bar)
    {
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Colors.Back);
        setPalette(palette);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag that names no group of this bar is not accepted, so it shows no drop line.
        if (DraggedGroup(event->mimeData())) {
            event->acceptProposedAction();
            FDropLine = DropLine(event->position().toPoint());
            update();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (DraggedGroup(event->mimeData())) {
            event->acceptProposedAction();
            FDropLine = DropLine(event->position().toPoint());
            update();
        }
    }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        FDropLine = -1;
        update();
    }
    void dropEvent(QDropEvent* event) override
    {
        FDropLine = -1;
        update();
        TNavBarGroup* group = DraggedGroup(event->mimeData());
        if (!group)
            return;
        const int insertion = InsertionPosition(event->position().toPoint());
        const int from = FBar->GroupPosition(group);
        // The insertion point counts the list with the dragged group still in it, while MoveGroup
        // wants the final position. Dragging A before D in A B C D gives insertion 3 and from 0,
        // so A moves to 2: B C A D. Moving upwards needs no correction.
        FBar->MoveGroup(group, insertion > from ? insertion - 1 : insertion);
        event->acceptProposedAction();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The line is drawn on the content, below the group widgets, and shows because DropLine
        // puts it into the gaps between them.
        QWidget::paintEvent(event);
        if (FDropLine < 0)
            return;
        QPainter p(this);
        p.setPen(QPen(Colors.DropLine, 2));
        p.drawLine(4, FDropLine, width() - 4, FDropLine);
    }

private:
    TNavBarGroup* DraggedGroup(const QMimeData* mime) const
    {
        if (!mime || !mime->hasFormat(GroupMimeType))
            return nullptr;
        return FBar->FindGroup(QString::fromUtf8(mime->data(GroupMimeType)));
    }

    // The position in the full group list before which a drop at point inserts.
    int InsertionPosition(const QPoint& point) const
    {
        // The upper half of a header means before that group, anything lower means after it, its
        // open pane included. With a header at y 100, points up to 115 insert before it. Hidden
        // groups are passed over, so a drop before a visible group lands after hidden ones that
        // precede it.
        for (int i = 0; i < FBar->GroupCount(); ++i) {
            const QWidget* widget = FBar->GroupWidget(FBar->Group(i));
            if (widget && widget->isVisible() && point.y() < widget->geometry().top() + HeaderHeight / 2 + 1)
                return i;
        }
        return FBar->GroupCount();
    }

    int DropLine(const QPoint& point) const
    {
        const int position = InsertionPosition(point);
        // The middle of the 6-pixel gap above the group that will follow the dropped one; for the
        // first group, at y 6, this is y 3.
        if (position < FBar->GroupCount())
            if (const QWidget* widget = FBar->GroupWidget(FBar->Group(position)))
                return widget->geometry().top() - 3;
        int bottom = 2;
        // For a drop at the end, the last visible group wins, as the loop keeps overwriting
        // bottom. With no visible group the line stays at 2.
        for (int i = 0; i < FBar->GroupCount(); ++i)
            if (const QWidget* widget = FBar->GroupWidget(FBar->Group(i)); widget && widget->isVisible())
                bottom = widget->geometry().bottom() + 3;
        return bottom;
    }

    TNavBar* FBar;
    // The line's y in content coordinates; -1 while no drag is over the bar.
    int FDropLine = -1;
};

// ---- items and groups ----

TNavBarItem::TNavBarItem(const QString& name, QAction* action, QObject* owner) : QObject(owner)
{
    setObjectName(name);
    SetAction(action);
}

void TNavBarItem::SetAction(QAction* action)
{
    // Cuts the old action off completely, so its later changes no longer reach this item. It also
    // keeps the connections single when the same action is set again.
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    if (action) {
        connect(action, &QAction::changed, this, &TNavBarItem::Changed);
        // QPointers to an object are already null when destroyed is emitted, so listeners see an
        // item without an action and fall back to its name.
        connect(action, &QObject::destroyed, this, &TNavBarItem::Changed);
    }
    emit Changed();
}

void TNavBarItem::SetImageIndex(int index)
{
    FImageIndex = index;
    emit Changed();
}

QString TNavBarItem::Caption() const
{
    if (!FAction)
        return Name();
    QString caption = FAction->text();
    // Takes out the mnemonic marker, so an action text of "&Open" gives "Open".
    caption.remove(QLatin1Char('&'));
    return caption;
}

// The group is the item's QObject parent, set by AddItem; there is no separate member to keep in
// step.
TNavBarGroup* TNavBarItem::Group() const { return qobject_cast<TNavBarGroup*>(parent()); }

TNavBarGroup::TNavBarGroup(const QString& name, TNavBar* bar) : QObject(bar), FBar(bar) { setObjectName(name); }

void TNavBarGroup::SetCaption(const QString& caption)
{
    FCaption = caption;
    // No LayoutChanged here, as the caption is not part of what SaveLayout writes.
    emit Changed();
}

void TNavBarGroup::SetImageIndex(int index)
{
    FImageIndex = index;
    emit Changed();
}

void TNavBarGroup::SetExpanded(bool expanded)
{
    // Stops here when nothing changes, so restoring a layout that is already in place does not
    // report a change.
    if (FExpanded == expanded)
        return;
    FExpanded = expanded;
    // Changed goes first, so the group's widget is already up to date when listeners of
    // LayoutChanged look at the bar.
    emit Changed();
    emit FBar->LayoutChanged();
}

void TNavBarGroup::SetVisible(bool visible)
{
    if (FVisible == visible)
        return;
    FVisible = visible;
    emit Changed();
    emit FBar->LayoutChanged();
}

void TNavBarGroup::SetShowAsIcons(bool icons)
{
    FShowAsIcons = icons;
    // Reaches TNavBarGroupWidget::Sync, which notices the different look and rebuilds the buttons.
    emit Changed();
}

void TNavBarGroup::SetUseSmallImages(bool small)
{
    FUseSmallImages = small;
    emit Changed();
}

TNavBarItem* TNavBarGroup::AddItem(const QString& name, QAction* action)
{
    // Checked before anything is created, so the exception leaves the group as it was. Empty names
    // are not checked; such items may repeat but cannot be found by name.
    if (!name.isEmpty() && FBar->NameInUse(name))
        throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
    auto* item = new TNavBarItem(name, action, this);
    FItems.append(item);
    // Sent after the item is in FItems, so that a listener finds the group complete.
    emit ItemAdded(item);
    return item;
}

void TNavBarGroup::RemoveItem(TNavBarItem* item)
{
    // Does nothing for an item of another group. The item leaves the list before it is deleted, so
    // the rebuild started by ItemsChanged does not meet it.
    if (!FItems.removeOne(item))
        return;
    delete item;
    emit ItemsChanged();
}

// ---- the bar ----

TNavBar::TNavBar(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dxNavBar1"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    FContent = new TNavBarContent(this);
    FLayout = new QVBoxLayout(FContent);
    FLayout->setContentsMargins(6, 6, 6, 6);
    FLayout->setSpacing(6);
    // The stretch takes the spare height and holds the groups at the top. It must stay last;
    // PlaceGroupWidgets inserts the widgets before it.
    FLayout->addStretch(1);
    setWidget(FContent);
    setMinimumWidth(60);
}

TNavBar::~TNavBar() = default;

QSize TNavBar::sizeHint() const { return {190, 400}; }

void TNavBar::SetLargeImages(TImageList* images)
{
    FLargeImages = images;
    // The buttons are made anew, and the Sync at the end of each rebuild repaints the header,
    // which draws its image from the large list.
    for (TNavBarGroupWidget* widget : FGroupWidgets)
        widget->RebuildItems();
}

void TNavBar::SetSmallImages(TImageList* images)
{
    FSmallImages = images;
    for (TNavBarGroupWidget* widget : FGroupWidgets)
        widget->RebuildItems();
}

// Groups and items share one set of names, so an item cannot be called like a group.
bool TNavBar::NameInUse(const QString& name) const { return FindGroup(name) || FindItem(name); }

TNavBarGroup* TNavBar::AddGroup(const QString& name, const QString& caption) { return InsertGroup(GroupCount(), name, caption); }

TNavBarGroup* TNavBar::InsertGroup(int position, const QString& name, const QString& caption)
{
    if (!name.isEmpty() && NameInUse(name))
        throw Exception(QStringLiteral("A component named %1 already exists").arg(name));
    // Positions out of range are clamped: with three groups, -1 becomes 0 and 10 becomes 3, the
    // end.
    position = qBound(0, position, GroupCount());
    auto* group = new TNavBarGroup(name, this);
    // Set directly, without a signal, since nobody listens to the new group yet. It has to happen
    // before the widget is made, because the header reads the caption for its accessible name
    // while being constructed.
    group->FCaption = caption;
    auto* widget = new TNavBarGroupWidget(group, FContent);
    FGroups.insert(position, group);
    FGroupWidgets.insert(position, widget);
    PlaceGroupWidgets();
    emit LayoutChanged();
    return group;
}

void TNavBar::RemoveGroup(TNavBarGroup* group)
{
    const int position = GroupPosition(group);
    if (position < 0)
        return;
    // Both lists drop their entry at the same position before anything is deleted. The widget goes
    // before the group it shows, and the group takes its items along as their parent. If it was
    // the active group, FActiveGroup turns null by itself and ActiveGroupChanged is not sent.
    FGroups.removeAt(position);
    delete FGroupWidgets.takeAt(position);
    delete group;
    PlaceGroupWidgets();
    emit LayoutChanged();
}

bool TNavBar::RemoveGroup(const QString& name)
{
    TNavBarGroup* group = FindGroup(name);
    if (!group)
        return false;
    RemoveGroup(group);
    return true;
}

// Answers -1 for null and for a group of another bar; callers use this as the test for membership.
// The cast is needed only because the list holds non-const pointers.
int TNavBar::GroupPosition(const TNavBarGroup* group) const { return int(FGroups.indexOf(const_cast<TNavBarGroup*>(group))); }

TNavBarGroup* TNavBar::FindGroup(const QString& name) const
{
    // An empty name finds nothing, even if there are groups without a name.
    for (TNavBarGroup* group : FGroups)
        if (!name.isEmpty() && group->Name().compare(name, Qt::CaseInsensitive) == 0)
            return group;
    return nullptr;
}

TNavBarGroup* TNavBar::FindGroupByCaption(const QString& caption) const
{
    for (TNavBarGroup* group : FGroups)
        if (group->Caption() == caption)
            return group;
    return nullptr;
}

void TNavBar::MoveGroup(TNavBarGroup* group, int position)
{
    const int from = GroupPosition(group);
    if (from < 0)
        return;
    // The position is the group's final index, after it has been taken out of its old place.
    // Moving A to 2 in A B C D gives B C A D.
    position = qBound(0, position, GroupCount() - 1);
    if (position == from)
        return;
    FGroups.move(from, position);
    FGroupWidgets.move(from, position);
    PlaceGroupWidgets();
    emit GroupMoved(group, position);
    emit LayoutChanged();
}

void TNavBar::PlaceGroupWidgets()
{
    // All widgets are taken out before any is put back, so that index i in the layout matches
    // index i in the list and the stretch ends up last. Removing from the layout neither deletes
    // nor hides a widget.
    for (TNavBarGroupWidget* widget : FGroupWidgets)
        FLayout->removeWidget(widget);
    for (int i = 0; i < FGroupWidgets.size(); ++i)
        FLayout->insertWidget(i, FGroupWidgets[i]);
    for (TNavBarGroupWidget* widget : FGroupWidgets)
        widget->Sync();
    ChainTabStops();
}

void TNavBar::ChainTabStops()
{
    // Starts with the bar and then follows FGroupWidgets, so the tab order is that of the list,
    // not the order in which the widgets were created.
    QList<QWidget*> stops{this};
    for (TNavBarGroupWidget* widget : FGroupWidgets)
        stops << TabStopsOf(*widget);
    ChainTabOrder(stops);
}

void TNavBar::SetActiveGroup(TNavBarGroup* group)
{
    // Null is allowed and leaves no group active; a group that is not in this bar is ignored.
    if (group && GroupPosition(group) < 0)
        return;
    if (FActiveGroup == group)
        return;
    TNavBarGroup* old = FActiveGroup;
    FActiveGroup = group;
    // Either of the two may be null; WidgetOf then answers null and the entry is skipped.
    for (TNavBarGroup* changed : {old, group})
        if (TNavBarGroupWidget* widget = WidgetOf(changed))
            widget->Header()->update();
    if (TNavBarGroupWidget* widget = WidgetOf(group))
        ensureWidgetVisible(widget, 0, 0);
    emit ActiveGroupChanged(group);
    emit LayoutChanged();
}

TNavBarItem* TNavBar::FindItem(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Goes through the groups in order, whether they are visible or expanded or not.
    for (TNavBarGroup* group : FGroups)
        for (TNavBarItem* item : group->FItems)
            if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
                return item;
    return nullptr;
}

bool TNavBar::RemoveItem(const QString& name)
{
    TNavBarItem* item = FindItem(name);
    if (!item)
        return false;
    item->Group()->RemoveItem(item);
    return true;
}

TNavBarGroupWidget* TNavBar::WidgetOf(const TNavBarGroup* group) const
{
    const int position = GroupPosition(group);
    return position < 0 ? nullptr : FGroupWidgets[position];
}

QWidget* TNavBar::GroupWidget(const TNavBarGroup* group) const { return WidgetOf(group); }

// Writes the groups in their current order, which is itself part of the layout. With one group g1
// that is active the text is
// {"active":"g1","groups":[{"expanded":true,"name":"g1","visible":true}]}.
QString TNavBar::SaveLayout() const
{
    QJsonArray groups;
    for (const TNavBarGroup* group : FGroups) {
        QJsonObject entry;
        entry[QStringLiteral("name")] = group->Name();
        entry[QStringLiteral("expanded")] = group->Expanded();
        entry[QStringLiteral("visible")] = group->Visible();
        groups.append(entry);
    }
    QJsonObject layout;
    layout[QStringLiteral("groups")] = groups;
    layout[QStringLiteral("active")] = FActiveGroup ? FActiveGroup->Name() : QString();
    return QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact));
}

bool TNavBar::RestoreLayout(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject layout = document.object();
    if (!layout.value(QStringLiteral("groups")).isArray())
        return false;
    const QJsonArray groups = layout.value(QStringLiteral("groups")).toArray();
    // The entries are checked in a pass of their own before any group is moved, so text that is
    // refused leaves the bar untouched.
    for (const QJsonValue& entry : groups)
        if (!entry.isObject() || !entry.toObject().value(QStringLiteral("name")).isString())
            return false;

    int position = 0;
    for (const QJsonValue& value : groups) {
        const QJsonObject entry = value.toObject();
        TNavBarGroup* group = FindGroup(entry.value(QStringLiteral("name")).toString());
        // Groups already placed stand before position, which is how a repeated name is noticed.
        // With groups A B C and the text C A C, C goes to 0 and A to 1; the second C is found at
        // 0, below 2, and is skipped. B was not named and ends up last: C A B.
        if (!group || GroupPosition(group) < position)
            continue;  // unknown, or named twice
        MoveGroup(group, position++);
        // A missing or non-boolean value leaves the group's present state alone.
        if (entry.value(QStringLiteral("expanded")).isBool())
            group->SetExpanded(entry.value(QStringLiteral("expanded")).toBool());
        if (entry.value(QStringLiteral("visible")).isBool())
            group->SetVisible(entry.value(QStringLiteral("visible")).toBool());
    }
    // An empty or unknown name keeps the group that is active now.
    if (TNavBarGroup* active = FindGroup(layout.value(QStringLiteral("active")).toString()))
        SetActiveGroup(active);
    return true;
}
