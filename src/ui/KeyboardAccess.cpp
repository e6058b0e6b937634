#include "ui/KeyboardAccess.h"

#include "ui/Umain.h"
#include "ui/widgets/ToolBarManager.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <functional>

namespace {

// The window's own shortcut for a function; the keys of the table below are taken by no action.
void AddWindowKeys(TFmain& window, const QKeySequence& keys, std::function<void()> run)
{
    auto* shortcut = new QShortcut(keys, &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, std::move(run));
}

void ShowKeys(QAction* action, const QKeySequence& keys)
{
    if (action)
        action->setToolTip(ToolTipWithKeys(action->toolTip(), keys));
}

// A sub-menu of the bars opens under its button where a bar shows it, else in the window's middle.
void OpenBarMenu(TFmain& window, TBarItem& item)
{
    if (!item.Menu() || !item.Action()->isEnabled())
        return;
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->defaultAction() == item.Action() && button->isVisible()) {
            button->showMenu();
            return;
        }
    item.Menu()->popup(window.mapToGlobal(window.rect().center()));
}

}  // namespace

QString ToolTipWithKeys(const QString& hint, const QKeySequence& keys)
{
    const QString text = keys.toString(QKeySequence::PortableText);
    if (text.isEmpty() || hint.endsWith(QStringLiteral(" (") + text + u')'))
        return hint;
    return hint + QStringLiteral(" (") + text + u')';
}

void InstallMainWindowKeys(TFmain& window)
{
    // Actions with keys of their own (refresh, help) only show them.
    for (const char* name : {"ActionRefresh", "ShowHelp"})
        if (QAction* action = window.Action(QString::fromLatin1(name)))
            ShowKeys(action, action->shortcut());

    struct TActionKeys {
        const char* Action;
        QKeySequence Keys;
    };
    const TActionKeys actions[] = {
        {"ActionPrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"ActionExportToExcel", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"ActionExportToHTML", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
    };
    for (const TActionKeys& row : actions) {
        QAction* action = window.Action(QString::fromLatin1(row.Action));
        if (!action)
            continue;
        ShowKeys(action, row.Keys);
        AddWindowKeys(window, row.Keys, [action] { action->trigger(); });
    }

    // The server filter: its tool tip tells the filter in force, so the keys go to its description.
    const QKeySequence filterKeys(Qt::CTRL | Qt::Key_F);
    if (QPushButton* filter = window.SetFilterButton()) {
        filter->setAccessibleDescription(ToolTipWithKeys(QStringLiteral("Серверный фильтр"), filterKeys));
        AddWindowKeys(window, filterKeys, [filter] {
            if (filter->isVisible() && filter->isEnabled())
                filter->click();
        });
    }

    // The view-name box of the tool bar takes the focus.
    const QKeySequence viewKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
    if (auto* views = window.findChild<QComboBox*>(QStringLiteral("cxMRUEdit1"))) {
        views->setToolTip(ToolTipWithKeys(views->toolTip(), viewKeys));
        AddWindowKeys(window, viewKeys, [views] {
            if (views->isVisible() && views->isEnabled())
                views->setFocus(Qt::ShortcutFocusReason);
        });
    }

    // The current object's operations open as their menu.
    const QKeySequence operationKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    if (TToolBarManager* bars = window.BarManager())
        if (TBarItem* operations = bars->FindItem(QStringLiteral("dxBarUserFunctions"))) {
            ShowKeys(operations->Action(), operationKeys);
            AddWindowKeys(window, operationKeys, [&window, operations] { OpenBarMenu(window, *operations); });
        }
}
