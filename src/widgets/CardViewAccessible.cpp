/*
 * Answers questions about the painted cards by reading the view at the moment of asking. An
 * interface remembers only its row or line number, and isValid checks that number against the
 * present counts, so rows may come and go while interfaces exist. InstallCardViewAccessibility
 * registers the factory, which makes the interface of the card area; child() then builds the
 * levels below it. Ownership runs the same way down: the area deletes its cards and a card deletes
 * its lines.
 */
#include "widgets/Accessibility.h"

#include "widgets/CardView.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <map>

// The cards are painted, not made of widgets: assistive technology sees the card area as a list
// of cards ("Запись N"), each card as its lines, a line saying its row's caption and the value it
// shows. The interfaces of cards and lines are made when asked for, kept in the accessibility
// cache under their ids and dropped with the interface that made them.

namespace {

// CardRect works in viewport coordinates while accessibility expects screen coordinates; only the
// corner needs mapping, the size stays the same.
QRect GlobalRect(const TGridCardView& view, QRect rect)
{
    const QWidget* viewport = view.CardArea()->viewport();
    return QRect(viewport->mapToGlobal(rect.topLeft()), rect.size());
}

class TCardAccessible;

// Holds a plain reference to its card, which is valid because the card deletes its lines in its
// own destructor. FLine is a position on the card, not an index of the view's rows.
class TCardLineAccessible : public QAccessibleInterface {
public:
    TCardLineAccessible(TCardAccessible& card, int line) : FCard(card), FLine(line) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;

private:
    TCardAccessible& FCard;
    int FLine;
};

class TCardAccessible : public QAccessibleInterface {
public:
    TCardAccessible(QAccessibleInterface* area, TGridCardView* view, int record) : FArea(area), FView(view), FRecord(record) {}
    // Deleting by id takes the line out of Qt's cache and destroys it, so no line is left with a
    // reference to a card that is gone.
    ~TCardAccessible() override
    {
        for (const auto& [line, id] : FLines)
            QAccessible::deleteAccessibleInterface(id);
    }

    TGridCardView* View() const { return FView; }
    int Record() const { return FRecord; }

    // The view pointer turns null when the view is destroyed, and a record number past the row
    // count means that the rows have become fewer.
    bool isValid() const override { return FView && FRecord < FView->DataModel()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FArea->window(); }
    QAccessibleInterface* parent() const override { return FArea; }
    // Makes a line on the first request and remembers its id, so repeated requests give the same
    // interface. The const_cast is needed because child() is const while the line keeps a
    // non-const reference to its card.
    QAccessibleInterface* child(int index) const override
    {
        if (!isValid() || index < 0 || index >= childCount())
            return nullptr;
        auto it = FLines.find(index);
        if (it == FLines.end()) {
            auto* line = new TCardLineAccessible(*const_cast<TCardAccessible*>(this), index);
            it = FLines.emplace(index, QAccessible::registerAccessibleInterface(line)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    // Can change with the record's values, as a row that becomes empty may drop out of CardRows.
    int childCount() const override { return isValid() ? int(FView->CardRows(FRecord).size()) : 0; }
    // Searches only the lines made so far; any other interface gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [line, id] : FLines)
            if (QAccessible::accessibleInterface(id) == child)
                return line;
        return -1;
    }
    // The point is in screen coordinates, as are the rectangles of the lines. Lines not yet made
    // are created during the search.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* line = child(i); line && line->rect().contains(x, y))
                return line;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? QStringLiteral("Запись %1").arg(FRecord + 1) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? GlobalRect(*FView, FView->CardRect(FRecord)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        // An invalid card returns early, before the view is used, as it may no longer exist.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (FView->DataModel()->CurrentRow() == FRecord) {
            state.selected = true;
            // Cards can't hold the keyboard focus themselves, so the current card counts as
            // focused while the card area has it.
            state.focused = FView->CardArea()->hasFocus();
        }
        const QRect card = FView->CardRect(FRecord);
        state.offscreen = !FView->CardArea()->viewport()->rect().intersects(card);
        return state;
    }

private:
    QAccessibleInterface* FArea;
    QPointer<TGridCardView> FView;
    int FRecord;
    mutable std::map<int, QAccessible::Id> FLines;
};

bool TCardLineAccessible::isValid() const { return FCard.isValid() && FLine < FCard.childCount(); }
QWindow* TCardLineAccessible::window() const { return FCard.window(); }
QAccessibleInterface* TCardLineAccessible::parent() const { return &FCard; }

// Looks up the view's row for this line on each call, so the text follows changes of order and
// visibility. A row with the caption Total and the value 5 has the name "Total: 5", the value "5"
// and the description "Total".
QString TCardLineAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    TGridCardView& view = *FCard.View();
    const int row = view.CardRows(FCard.Record()).at(FLine);
    switch (t) {
    case QAccessible::Name: return view.RowCaption(row) + QStringLiteral(": ") + CardSpokenText(view, FCard.Record(), row);
    case QAccessible::Value: return CardSpokenText(view, FCard.Record(), row);
    case QAccessible::Description: return view.RowCaption(row);
    default: return {};
    }
}

QRect TCardLineAccessible::rect() const
{
    if (!isValid())
        return {};
    // The card's title is one line, its rows the lines under it.
    const QRect card = FCard.View()->CardRect(FCard.Record());
    const int lines = FCard.childCount() + 1;
    const int height = std::max(1, card.height() / lines);
    return GlobalRect(*FCard.View(), QRect(card.left(), card.top() + (FLine + 1) * height, card.width(), height));
}

// Starts from the card's state, so a line of a card out of sight is offscreen too. Focus and
// selection are cleared because they belong to the card as a whole.
QAccessible::State TCardLineAccessible::state() const
{
    QAccessible::State state = FCard.state();
    state.focused = false;
    state.selected = false;
    state.focusable = false;
    state.readOnly = true;
    return state;
}

class TCardAreaAccessible : public QAccessibleWidget {
public:
    TCardAreaAccessible(QWidget* area, TGridCardView* view)
        : QAccessibleWidget(area, QAccessible::List, QStringLiteral("Карточки")), FView(view)
    {}
    // Each card deleted here deletes its own lines in turn.
    ~TCardAreaAccessible() override
    {
        for (const auto& [record, id] : FCards)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return FView ? FView->DataModel()->rowCount() : 0; }
    // Cards are kept by row number and stay in the map when rows disappear. The range check hides
    // them meanwhile, and the same interface serves that row number again if the rows return.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto it = FCards.find(index);
        if (it == FCards.end()) {
            auto* card = new TCardAccessible(const_cast<TCardAreaAccessible*>(this), FView, index);
            it = FCards.emplace(index, QAccessible::registerAccessibleInterface(card)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [record, id] : FCards)
            if (QAccessible::accessibleInterface(id) == child)
                return record;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!FView)
            return nullptr;
        // The point is mapped into the viewport once and compared with CardRect, so that only the
        // card found is made into an interface. A point in a gap between cards gives null.
        const QPoint at = FView->CardArea()->viewport()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (FView->CardRect(i).contains(at))
                return child(i);
        return nullptr;
    }

private:
    QPointer<TGridCardView> FView;
    mutable std::map<int, QAccessible::Id> FCards;
};

// Qt offers objects of many classes to a factory, and null leaves an object to the others. The
// comparison with CardArea is needed because the view has other child widgets, such as the
// navigator.
QAccessibleInterface* CardAreaFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    auto* view = widget ? qobject_cast<TGridCardView*>(widget->parentWidget()) : nullptr;
    if (!view || view->CardArea() != widget)
        return nullptr;
    return new TCardAreaAccessible(widget, view);
}

}  // namespace

// A check cell is painted as a box, so its state is put into words; other cells give the text the
// card shows.
QString CardSpokenText(const TGridCardView& view, int record, int row)
{
    const QModelIndex cell = view.DataModel()->index(record, row);
    if (const QVariant check = cell.data(Qt::CheckStateRole); check.isValid())
        return CheckStateSpokenText(check.toInt() == Qt::Checked);
    return view.CardText(record, row);
}

void InstallCardViewAccessibility()
{
    // Each card view calls this from its constructor, but the static initialiser runs once, so the
    // factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(CardAreaFactory);
        return true;
    }();
    (void)installed;
}
