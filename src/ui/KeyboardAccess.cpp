#include "ui/KeyboardAccess.h"

#include "ui/Umain.h"
#include "widgets/ToolBarManager.h"
#include "widgets/VerticalGrid.h"

#include <QAction>
#include <QApplication>
#include <QActionEvent>
#include <QHash>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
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

// Actions added to a bar later (the record editor's navigator comes with the first object) show
// their keys as they come.
class TShowKeysOfAddedActions : public QObject {
public:
    using QObject::QObject;
    QHash<QString, QKeySequence> Keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded)
            if (QAction* action = static_cast<QActionEvent*>(event)->action(); action && Keys.contains(action->objectName()))
                ShowKeys(action, Keys.value(action->objectName()));
        return QObject::eventFilter(watched, event);
    }
};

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

QKeySequence RecordEditorCustomizationKeys() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L); }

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
        {"ActionLargeTableMode", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {"ActionShowAbout", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {"ActionEditObjects", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {"dxBarButtonVGPosAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
    };
    for (const TActionKeys& row : actions) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(row.Action));
        if (!action)
            continue;
        ShowKeys(action, row.Keys);
        AddWindowKeys(window, row.Keys, [action] {
            if (action->isEnabled())
                action->trigger();
        });
    }

    // The buttons of the record editor's navigator and of the field editor's bar "Свойства" work
    // where the focus is in their page; the record editor's buttons come with its first object.
    const TActionKeys recordKeys[] = {
        {"VGDBNavButton0", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"VGDBNavButton1", QKeySequence(Qt::Key_F2)},
        {"VGDBNavButton2", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"VGDBNavButton3", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
    };
    const TActionKeys fieldKeys[] = {
        {"dxBarDBNavInsert1Action", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"dxBarDBNavDelete1Action", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {"dxBarDBNavEdit1Action", QKeySequence(Qt::Key_F2)},
        {"dxBarDBNavPost1Action", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"dxBarDBNavCancel1Action", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
    };
    const auto addPageKeys = [&window](QWidget* page, const TActionKeys& row) {
        if (!page)
            return;
        auto* shortcut = new QShortcut(row.Keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const QString name = QString::fromLatin1(row.Action);
        QObject::connect(shortcut, &QShortcut::activated, &window, [&window, name] {
            if (auto* action = window.findChild<QAction*>(name); action && action->isEnabled() && action->isVisible())
                action->trigger();
        });
        if (auto* action = window.findChild<QAction*>(name))
            ShowKeys(action, row.Keys);
    };
    for (const TActionKeys& row : recordKeys)
        addPageKeys(window.PanelDetailVGrids(), row);
    for (const TActionKeys& row : fieldKeys)
        addPageKeys(window.PanelObjectsEdit(), row);

    // The rows of the record editor are arranged in its customisation form, which the mouse
    // opens with a right click on the editor.
    if (QWidget* editors = window.PanelDetailVGrids()) {
        auto* customize = new QShortcut(RecordEditorCustomizationKeys(), editors);
        customize->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(customize, &QShortcut::activated, editors, [editors] {
            for (TVerticalGrid* grid : editors->findChildren<TVerticalGrid*>())
                if (grid->isVisible() && grid->isAncestorOf(QApplication::focusWidget())) {
                    grid->ShowCustomization();
                    return;
                }
        });
    }
    if (auto* navigator = window.findChild<QToolBar*>(QStringLiteral("VGDBNav"))) {
        auto* shown = new TShowKeysOfAddedActions(navigator);
        for (const TActionKeys& row : recordKeys)
            shown->Keys.insert(QString::fromLatin1(row.Action), row.Keys);
        navigator->installEventFilter(shown);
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

    // The current object's operations and the export open as their menus.
    const TActionKeys menus[] = {
        {"dxBarUserFunctions", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"dxBarSubItemExport", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
    };
    if (TToolBarManager* bars = window.BarManager())
        for (const TActionKeys& row : menus)
            if (TBarItem* menu = bars->FindItem(QString::fromLatin1(row.Action))) {
                ShowKeys(menu->Action(), row.Keys);
                AddWindowKeys(window, row.Keys, [&window, menu] { OpenBarMenu(window, *menu); });
            }
}
