#pragma once
// Reading windows as assistive technology reads them, through Qt's own accessibility interface,
// and pressing keys as a person does: the walk that finds unnamed controls and cells that say
// something else than they show, Tab rounds and window shortcuts.

#include "widgets/Accessibility.h"
#include "widgets/CardView.h"
#include "widgets/EditorDelegate.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QSet>
#include <QShortcut>
#include <QTreeView>

namespace AccessibilityWalk {

inline const QSet<QAccessible::Role> kInteractiveRoles{
    QAccessible::PushButton,     QAccessible::CheckBox,       QAccessible::RadioButton, QAccessible::ComboBox,
    QAccessible::EditableText,   QAccessible::SpinBox,        QAccessible::Slider,      QAccessible::ButtonMenu,
    QAccessible::ButtonDropDown, QAccessible::ButtonDropGrid, QAccessible::PageTab,     QAccessible::Link,
};

// What a cell paints, found from its delegate and the model the way the view draws it.
inline QString PaintedText(const QTreeView& view, const QModelIndex& index)
{
    if (auto* delegate = qobject_cast<TEditorDelegate*>(view.itemDelegateForIndex(index))) {
        if (delegate->Properties().Kind == TEditorKind::Image)
            return FromQVariant(index.data(Qt::EditRole)).IsEmptyOrNull()
                       ? QString()
                       : view.model()->headerData(index.column(), Qt::Horizontal).toString();
        if (delegate->Properties().Kind == TEditorKind::ImageComboBox)
            for (const TImageComboItem& item : delegate->Properties().ImageItems)
                if (SameEditorValue(item.Value, FromQVariant(index.data(Qt::EditRole))))
                    return item.Description;
        return delegate->displayText(index.data(Qt::EditRole), QLocale());
    }
    if (index.data(Qt::CheckStateRole).isValid() && index.data(Qt::DisplayRole).toString().isEmpty())
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("Да") : QStringLiteral("Нет");
    return index.data(Qt::DisplayRole).toString();
}

struct TWalk {
    QStringList Unnamed;     // interactive elements without a name of words
    QStringList WrongCells;  // cells whose accessible text is not what they paint
    int Cells = 0;
    int Named = 0;
    int CardViews = 0;
    bool ListsNeedNames = false;  // lists, trees and tables must be named too (in dialogs)
};

inline QString Describe(QAccessibleInterface* node)
{
    QObject* object = node->object();
    QString text = QStringLiteral("role %1").arg(int(node->role()));
    for (QObject* o = object; o; o = o->parent())
        if (!o->objectName().isEmpty()) {
            text += u' ' + QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
            break;
        }
    if (object && object->objectName().isEmpty())
        text += QStringLiteral(" (") + QString::fromLatin1(object->metaObject()->className()) + u')';
    return text + QStringLiteral(" '") + node->text(QAccessible::Name) + u'\'';
}

inline void WalkCells(QAccessibleInterface* node, TWalk& walk)
{
    auto* view = qobject_cast<QTreeView*>(node->object());
    QAccessibleTableInterface* table = node->tableInterface();
    if (!view || !table || !view->model())
        return;
    // The table's rows are the tree's rows in the order shown, its expanded children included.
    int row = 0;
    for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index), ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            if (!cell)
                continue;
            const QModelIndex shown = index.siblingAtColumn(column);
            const QString spoken = cell->text(QAccessible::Name);
            const QString painted = PaintedText(*view, shown);
            ++walk.Cells;
            if (spoken != painted)
                walk.WrongCells << QStringLiteral("%1 [%2,%3] says '%4', shows '%5'")
                                       .arg(view->objectName())
                                       .arg(row)
                                       .arg(column)
                                       .arg(spoken, painted);
        }
    }
}

// The cards a card view paints, line by line: caption and value as painted.
inline void WalkCards(QAccessibleInterface* node, const TGridCardView& view, TWalk& walk)
{
    ++walk.CardViews;
    if (IsGlyphText(node->text(QAccessible::Name)))
        walk.Unnamed << Describe(node);
    const int records = std::min(node->childCount(), 5);
    for (int record = 0; record < records; ++record) {
        QAccessibleInterface* card = node->child(record);
        if (!card || card->text(QAccessible::Name) != QStringLiteral("Запись %1").arg(record + 1)) {
            walk.WrongCells << QStringLiteral("card %1 is not named by its record").arg(record);
            continue;
        }
        const QVector<int> rows = view.CardRows(record);
        if (card->childCount() != rows.size())
            walk.WrongCells
                << QStringLiteral("card %1 has %2 lines, shows %3").arg(record).arg(card->childCount()).arg(rows.size());
        for (int line = 0; line < rows.size() && line < card->childCount(); ++line) {
            const QModelIndex cell = view.DataModel()->index(record, rows[line]);
            const QVariant check = cell.data(Qt::CheckStateRole);
            const QString painted = check.isValid()
                                        ? (check.toInt() == Qt::Checked ? QStringLiteral("Да") : QStringLiteral("Нет"))
                                        : view.CardText(record, rows[line]);
            const QString caption = view.RowCaption(rows[line]);
            QAccessibleInterface* spoken = card->child(line);
            ++walk.Cells;
            if (spoken->text(QAccessible::Value) != painted
                || spoken->text(QAccessible::Name) != caption + QStringLiteral(": ") + painted)
                walk.WrongCells << QStringLiteral("card %1 line %2 says '%3', shows '%4: %5'")
                                       .arg(record)
                                       .arg(line)
                                       .arg(spoken->text(QAccessible::Name), caption, painted);
        }
    }
}

inline void Walk(QAccessibleInterface* node, TWalk& walk)
{
    if (!node || node->state().invisible)
        return;
    if (walk.ListsNeedNames && !node->state().disabled
        && (node->role() == QAccessible::Tree || node->role() == QAccessible::Table || node->role() == QAccessible::List)
        && IsGlyphText(node->text(QAccessible::Name)))
        walk.Unnamed << Describe(node);
    if (node->role() == QAccessible::Tree || node->role() == QAccessible::Table) {
        WalkCells(node, walk);
        // The cells are walked by rows and columns; the detail views a record row opens in
        // place are widgets on the tree's viewport.
        if (auto* view = qobject_cast<QAbstractItemView*>(node->object()))
            for (QWidget* inside : view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (inside->isVisible())
                    Walk(QAccessible::queryAccessibleInterface(inside), walk);
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(node->object()))
        if (auto* cards = qobject_cast<TGridCardView*>(widget->parentWidget()); cards && cards->CardArea() == widget) {
            WalkCards(node, *cards, walk);
            return;
        }
    if (kInteractiveRoles.contains(node->role()) && !node->state().disabled) {
        if (IsGlyphText(node->text(QAccessible::Name)))
            walk.Unnamed << Describe(node);
        else
            ++walk.Named;
    }
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), walk);
}

inline TWalk WalkWindow(QWidget& window)
{
    TWalk walk;
    walk.ListsNeedNames = true;  // the grids say whose records they list
    Walk(QAccessible::queryAccessibleInterface(&window), walk);
    return walk;
}

// Tab as a person presses it: to the widget with the focus.
inline void PressTab(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

// The window's shortcut for keys, run as the shortcut map runs it; false when the keys run nothing.
inline bool PressKeys(QWidget* window, const QKeySequence& keys)
{
    for (QAction* action : window->actions())
        if (action->shortcut() == keys && action->isEnabled()) {
            action->trigger();
            return true;
        }
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->key() == keys && shortcut->isEnabled() && shortcut->context() == Qt::WindowShortcut) {
            emit shortcut->activated();
            return true;
        }
    return false;
}

inline QString FocusName(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    QString name = spoken ? spoken->text(QAccessible::Name) : QString();
    for (QWidget* w = widget; w && name.isEmpty(); w = w->parentWidget())
        if (!w->objectName().isEmpty())
            name = w->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

// The widgets Tab visits from the first one, once round.
inline QStringList TabChain(QWidget& window, int limit = 60)
{
    QStringList chain;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < limit; ++i) {
        QWidget* now = QApplication::focusWidget();
        chain << FocusName(now);
        PressTab(now ? now : &window);
        QApplication::processEvents();
        if (QApplication::focusWidget() == first)
            break;
    }
    return chain;
}

}  // namespace AccessibilityWalk
