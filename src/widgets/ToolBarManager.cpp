/*
 * Keeps a main window's tool bars as data, namely named items, bars and the links between them,
 * and derives the real QToolBar contents from that data. Links refer to items by name;
 * TBar::Rebuild looks the names up and fills the tool bar again after each change. The manager
 * registers items and bars, stacks the bars by row number and offers menus and a dialog to change
 * them. Layouts are saved to and loaded from QSettings, and loading applies only to bars and items
 * already registered, so those must be added first.
 */
#include "widgets/ToolBarManager.h"

#include "widgets/BarCustomizeDialog.h"
#include "widgets/ImageList.h"
#include "util/Exceptions.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// These names mark the groups that belong to the layout. SaveLayout deletes groups by them, so
// other groups in the same settings must not use this prefix.
const QString ManagerSection = QStringLiteral("BarManager");
const QString BarSectionPrefix = QStringLiteral("Bar_");

// A static text shown as a label in every bar that links it.
class TStaticTextAction : public QWidgetAction {
public:
    using QWidgetAction::QWidgetAction;

protected:
    // Qt calls this once for each tool bar that shows the action, so every bar gets its own label.
    QWidget* createWidget(QWidget* parent) override
    {
        auto* label = new QLabel(text(), parent);
        label->setContentsMargins(6, 0, 4, 0);
        // The label is the connection's context, so the connection ends when the label is
        // destroyed, even if the action lives on.
        connect(this, &QAction::changed, label, [this, label] { label->setText(text()); });
        return label;
    }
};

// Link text in the layout file: "+" starts a group, "-" hides the link, then the item name.
QString EncodeLink(const TBarLink& link)
{
    return QString(link.BeginGroup ? QStringLiteral("+") : QString()) + (link.Visible ? QString() : QStringLiteral("-"))
           + link.ItemName;
}

// Reverses EncodeLink: "+-Save" gives BeginGroup true, Visible false and the name Save. A missing
// mark leaves the default of TBarLink. Whether the item exists is not checked here; SetLinks does
// that.
TBarLink DecodeLink(QString text)
{
    TBarLink link;
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('+'))) {
        link.BeginGroup = true;
        text.remove(0, 1);
    }
    if (text.startsWith(QLatin1Char('-'))) {
        link.Visible = false;
        text.remove(0, 1);
    }
    link.ItemName = text;
    return link;
}

}  // namespace

// ---- items ----

TBarItem::TBarItem(TBarItemKind kind, const QString& name, int category, TToolBarManager* manager)
    : QObject(manager), FManager(manager), FKind(kind), FCategory(category)
{
    setObjectName(name);
}

// Removes the shortcut marks from the action's text, so "&Save" gives "Save". An item without an
// action answers with its name.
QString TBarItem::Caption() const
{
    if (!FAction)
        return Name();
    QString caption = FAction->text();
    caption.remove(QLatin1Char('&'));
    return caption;
}

void TBarItem::SetCaption(const QString& caption)
{
    if (FAction)
        FAction->setText(caption);
}

// Button styles are applied only while a bar is rebuilt, so the bars that link this item must be
// rebuilt for the change to show.
void TBarItem::SetPaintStyle(TBarPaintStyle style)
{
    FPaintStyle = style;
    FManager->RebuildBarsShowing(Name());
}

void TBarItem::SetDropDownMenu(QMenu* menu)
{
    FMenu = menu;
    FManager->RebuildBarsShowing(Name());
}

// ---- bars ----

TBar::TBar(const QString& name, const QString& caption, TToolBarManager* manager) : QObject(manager), FManager(manager)
{
    setObjectName(name);
    // The window is the parent of the tool bar, while the manager is the parent of the TBar.
    FToolBar = new QToolBar(caption, manager->Window());
    FToolBar->setObjectName(name);
    FToolBar->setAllowedAreas(Qt::TopToolBarArea);
    FToolBar->setFloatable(false);
    // The user cannot drag bars about; their places come from the row numbers applied in
    // PlaceBars.
    FToolBar->setMovable(false);
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FToolBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The menu is made afresh for each request, so its check marks match the current state,
        // and it is deleted as soon as exec returns.
        QMenu* menu = FManager->CreateBarsMenu(FToolBar);
        menu->exec(FToolBar->mapToGlobal(point));
        delete menu;
    });
    // The window's own tool bar menu must not offer to close a bar that may not be closed.
    FToolBar->toggleViewAction()->setVisible(false);
}

QString TBar::Caption() const { return FToolBar->windowTitle(); }

void TBar::SetRow(int row)
{
    FRow = row;
    FManager->PlaceBars();
    emit Changed();
}

// Goes through Rebuild instead of showing the tool bar directly, because a bar with nothing to
// show stays hidden even when it is set visible.
void TBar::SetVisible(bool visible)
{
    FVisible = visible;
    Rebuild();
    emit Changed();
}

void TBar::SetAllowClose(bool allow) { FAllowClose = allow; }

void TBar::AddLink(const QString& itemName, bool beginGroup) { InsertLink(LinkCount(), itemName, beginGroup); }

// Throws EListError for an unknown item, before anything changes. A position outside the list is
// moved to the nearest end.
void TBar::InsertLink(int position, const QString& itemName, bool beginGroup)
{
    const TBarItem* item = FManager->FindItem(itemName);
    if (!item)
        throw EListError(QStringLiteral("Bar item \"%1\" not found").arg(itemName));
    // Stores the item's registered name, not the caller's spelling. Lookup ignores case, but
    // RemoveItem compares link names exactly and relies on this.
    FLinks.insert(qBound(0, position, LinkCount()), TBarLink{item->Name(), true, beginGroup});
    Rebuild();
    emit Changed();
}

void TBar::RemoveLink(int position)
{
    if (position < 0 || position >= LinkCount())
        return;
    FLinks.removeAt(position);
    Rebuild();
    emit Changed();
}

void TBar::MoveLink(int from, int to)
{
    if (from < 0 || from >= LinkCount())
        return;
    // The target is the final index, so the highest one is the last link: with 4 links, moving 0
    // to 9 puts the first link at 3. A move that changes nothing emits no Changed.
    to = qBound(0, to, LinkCount() - 1);
    if (from == to)
        return;
    FLinks.move(from, to);
    Rebuild();
    emit Changed();
}

void TBar::SetLinkVisible(int position, bool visible)
{
    if (position < 0 || position >= LinkCount())
        return;
    FLinks[position].Visible = visible;
    Rebuild();
    emit Changed();
}

void TBar::SetLinkBeginGroup(int position, bool beginGroup)
{
    if (position < 0 || position >= LinkCount())
        return;
    FLinks[position].BeginGroup = beginGroup;
    Rebuild();
    emit Changed();
}

// Replaces the whole list. Links to unknown items are dropped silently, where InsertLink would
// throw, so a saved layout that names a removed item can still be applied. Names take their
// registered spelling.
void TBar::SetLinks(const QVector<TBarLink>& links)
{
    FLinks.clear();
    for (TBarLink link : links)
        if (const TBarItem* item = FManager->FindItem(link.ItemName)) {
            link.ItemName = item->Name();
            FLinks.append(link);
        }
    Rebuild();
    emit Changed();
}

// Empties the tool bar and fills it again from FLinks. It emits nothing itself, so callers decide
// whether the change is announced.
void TBar::Rebuild()
{
    // removeAction only detaches: the items' actions stay alive and are added again below. The
    // separators were made for this bar alone and are deleted.
    for (QAction* action : FToolBar->actions())
        FToolBar->removeAction(action);
    qDeleteAll(FSeparators);
    FSeparators.clear();

    bool any = false;
    for (const TBarLink& link : FLinks) {
        const TBarItem* item = FManager->FindItem(link.ItemName);
        if (!link.Visible || !item || !item->Action())
            continue;
        if (FToolBar->actions().contains(item->Action()))
            continue;  // a widget shows an action once
        // A separator needs a shown link before it, so a bar never begins with one. A hidden link
        // returns to the loop earlier and takes its separator with it.
        if (link.BeginGroup && any)
            FSeparators.append(FToolBar->addSeparator());
        FToolBar->addAction(item->Action());
        any = true;
        // Controls and static texts are shown by widgets of their own, not by a tool button, so
        // styles and menus do not apply to them.
        auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(item->Action()));
        if (!button)
            continue;
        switch (item->PaintStyle()) {
        case TBarPaintStyle::Default: button->setToolButtonStyle(Qt::ToolButtonFollowStyle); break;
        case TBarPaintStyle::Caption: button->setToolButtonStyle(Qt::ToolButtonTextOnly); break;
        case TBarPaintStyle::CaptionAndGlyph: button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
        case TBarPaintStyle::Glyph: button->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
        }
        // A submenu has no action besides its menu, so the whole button opens it. Another item
        // with a menu gets a split button: the main part triggers the action, the arrow opens the
        // menu.
        if (item->Kind() == TBarItemKind::SubMenu) {
            button->setPopupMode(QToolButton::InstantPopup);
        } else if (item->Menu()) {
            button->setMenu(item->Menu());
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    FToolBar->setVisible(FVisible && any);
}

// ---- the manager ----

TToolBarManager::TToolBarManager(QMainWindow* window) : QObject(window), FWindow(window)
{
    setObjectName(QStringLiteral("dxBarManager1"));
}

TToolBarManager::~TToolBarManager() = default;

void TToolBarManager::SetImages(TImageList* images) { FImages = images; }

// Returns the index that items pass as their category. The two lists are filled in step, so one
// index serves both.
int TToolBarManager::AddCategory(const QString& name, bool visibleInCustomization)
{
    FCategories.append(name);
    FCategoryVisible.append(visibleInCustomization);
    return int(FCategories.size()) - 1;
}

// An index outside the list counts as not visible.
bool TToolBarManager::CategoryVisible(int category) const { return FCategoryVisible.value(category, false); }

TBarItem* TToolBarManager::Register(TBarItem* item)
{
    FItems.append(item);
    return item;
}

// Called before anything is created, so a throw leaves no half-made item behind. The comparison
// ignores case, as in FindItem: with "Save" registered, "save" is refused.
static void CheckNewName(const TToolBarManager* manager, const QString& name)
{
    if (name.isEmpty())
        throw EListError(QStringLiteral("A bar item needs a name"));
    if (manager->FindItem(name))
        throw EListError(QStringLiteral("A component named %1 already exists").arg(name));
}

TBarItem* TToolBarManager::AddButton(const QString& name, QAction* action, int category, TBarPaintStyle style)
{
    CheckNewName(this, name);
    auto* item = new TBarItem(TBarItemKind::Button, name, category, this);
    item->FPaintStyle = style;
    // An action passed in keeps its owner; one made here belongs to the item and uses the item's
    // name as its text.
    item->FAction = action ? action : new QAction(name, item);
    return Register(item);
}

TBarItem* TToolBarManager::AddStaticText(const QString& name, const QString& caption, int category)
{
    CheckNewName(this, name);
    auto* item = new TBarItem(TBarItemKind::StaticText, name, category, this);
    item->FAction = new TStaticTextAction(item);
    item->FAction->setText(caption);
    return Register(item);
}

TBarItem* TToolBarManager::AddControl(const QString& name, QWidget* control, int category, const QString& caption)
{
    CheckNewName(this, name);
    auto* item = new TBarItem(TBarItemKind::Control, name, category, this);
    auto* action = new QWidgetAction(item);
    action->setText(caption.isEmpty() ? name : caption);
    // QWidgetAction takes ownership of the control, so it is deleted with the action. Such a
    // widget can be shown in one place at a time.
    action->setDefaultWidget(control);
    item->FAction = action;
    item->FControl = control;
    return Register(item);
}

TBarItem* TToolBarManager::AddSubMenu(const QString& name, const QString& caption, int imageIndex, int category)
{
    CheckNewName(this, name);
    auto* item = new TBarItem(TBarItemKind::SubMenu, name, category, this);
    item->FPaintStyle = TBarPaintStyle::CaptionAndGlyph;
    auto* menu = new QMenu(caption, FWindow);
    menu->setObjectName(name + QStringLiteral("_menu"));
    // The menu is a child of the window, so deleting the item would not delete it by itself; this
    // connection does.
    connect(item, &QObject::destroyed, menu, &QObject::deleteLater);
    auto* action = new QAction(caption, item);
    // Submenus get an icon only if SetImages was called before they were added.
    if (FImages)
        action->setIcon(FImages->Icon(imageIndex));
    action->setMenu(menu);
    item->FAction = action;
    item->FMenu = menu;
    return Register(item);
}

TBarItem* TToolBarManager::FindItem(const QString& name) const
{
    for (TBarItem* item : FItems)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

// An unknown name is ignored. The bars let go of the item's action before the item, which may own
// it, is deleted.
void TToolBarManager::RemoveItem(const QString& name)
{
    TBarItem* item = FindItem(name);
    if (!item)
        return;
    for (TBar* bar : FBars) {
        QVector<TBarLink> links = bar->Links();
        links.removeIf([&](const TBarLink& link) { return link.ItemName == item->Name(); });
        // Written to the field directly, so the removal does not emit the bars' Changed signal.
        bar->FLinks = links;
        bar->Rebuild();
    }
    FItems.removeOne(item);
    delete item;
}

QVector<TBarItem*> TToolBarManager::ItemsOfCategory(int category) const
{
    QVector<TBarItem*> items;
    for (TBarItem* item : FItems)
        if (item->Category() == category)
            items.append(item);
    return items;
}

TBar* TToolBarManager::AddBar(const QString& name, const QString& caption, int row)
{
    if (FindBar(name))
        throw EListError(QStringLiteral("A component named %1 already exists").arg(name));
    auto* bar = new TBar(name, caption, this);
    // Set directly because SetRow would place the bars before this one is in the list. PlaceBars
    // below then runs once with the list complete.
    bar->FRow = row;
    FBars.append(bar);
    PlaceBars();
    return bar;
}

TBar* TToolBarManager::FindBar(const QString& name) const
{
    for (TBar* bar : FBars)
        if (bar->Name().compare(name, Qt::CaseInsensitive) == 0)
            return bar;
    return nullptr;
}

// Takes all bars out of the window and adds them again in row order, each on a line of its own.
// Row numbers only set the order: bars added with rows 2, 0 and 2 end up as second, first, third.
// The stable sort keeps bars of equal rows in the order they were added.
void TToolBarManager::PlaceBars()
{
    QVector<TBar*> ordered = FBars;
    std::stable_sort(ordered.begin(), ordered.end(), [](const TBar* a, const TBar* b) { return a->Row() < b->Row(); });
    for (TBar* bar : ordered)
        FWindow->removeToolBar(bar->ToolBar());
    for (int i = 0; i < ordered.size(); ++i) {
        if (i > 0)
            FWindow->addToolBarBreak(Qt::TopToolBarArea);
        FWindow->addToolBar(Qt::TopToolBarArea, ordered[i]->ToolBar());
    }
    // removeToolBar also hides a bar, so each one is rebuilt to get its proper visibility back.
    for (TBar* bar : ordered)
        bar->Rebuild();
}

void TToolBarManager::RebuildBarsShowing(const QString& itemName)
{
    for (TBar* bar : FBars)
        for (const TBarLink& link : bar->Links())
            if (link.ItemName.compare(itemName, Qt::CaseInsensitive) == 0) {
                bar->Rebuild();
                // One matching link is enough; going on would rebuild the same bar again for each
                // further one.
                break;
            }
}

void TToolBarManager::Customize(QWidget* parent)
{
    TFBarCustomize dialog(this, parent ? parent : FWindow);
    dialog.exec();
}

// The caller runs the menu and deletes it. Bars that may not be closed are left out, so the menu
// offers no way to hide them.
QMenu* TToolBarManager::CreateBarsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (TBar* bar : FBars) {
        if (!bar->AllowClose())
            continue;
        QAction* toggle = menu->addAction(bar->Caption());
        toggle->setCheckable(true);
        toggle->setChecked(bar->Visible());
        // Connected after setChecked, so setting the initial state does not count as a change by
        // the user.
        connect(toggle, &QAction::toggled, bar, [this, bar](bool on) {
            bar->SetVisible(on);
            emit LayoutChanged();
        });
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Настройка...")), &QAction::triggered, this, [this, parent] { Customize(parent); });
    return menu;
}

void TToolBarManager::SaveLayout(QSettings& settings) const
{
    // Old layout groups go first; otherwise the section of a bar that no longer exists would stay
    // in the file. Groups with other names are kept.
    for (const QString& group : settings.childGroups())
        if (group == ManagerSection || group.startsWith(BarSectionPrefix))
            settings.remove(group);
    QStringList names;
    for (const TBar* bar : FBars)
        names << bar->Name();
    settings.beginGroup(ManagerSection);
    settings.setValue(QStringLiteral("Version"), 1);
    settings.setValue(QStringLiteral("Bars"), names.join(QLatin1Char(',')));
    settings.endGroup();
    for (const TBar* bar : FBars) {
        QStringList links;
        for (const TBarLink& link : bar->Links())
            links << EncodeLink(link);
        settings.beginGroup(BarSectionPrefix + bar->Name());
        settings.setValue(QStringLiteral("Caption"), bar->Caption());
        settings.setValue(QStringLiteral("Visible"), bar->Visible());
        settings.setValue(QStringLiteral("Row"), bar->Row());
        settings.setValue(QStringLiteral("Links"), links.join(QLatin1Char(',')));
        settings.endGroup();
    }
}

// Applies saved settings to the bars that exist now; sections for other bars are ignored. Without
// the manager's section nothing changes and no signal is sent.
void TToolBarManager::LoadLayout(QSettings& settings)
{
    if (!settings.childGroups().contains(ManagerSection))
        return;
    bool placesChanged = false;
    for (TBar* bar : FBars) {
        const QString section = BarSectionPrefix + bar->Name();
        if (!settings.childGroups().contains(section))
            continue;
        settings.beginGroup(section);
        bool ok = false;
        const int row = settings.value(QStringLiteral("Row")).toInt(&ok);
        // A missing, unreadable or negative row keeps the current one. The field is set directly
        // so that the bars are placed once at the end, not once per bar.
        if (ok && row >= 0 && row != bar->FRow) {
            bar->FRow = row;
            placesChanged = true;
        }
        const QVariant visible = settings.value(QStringLiteral("Visible"));
        // A bar that may not be closed cannot be hidden by the file either; only a true value is
        // accepted for it.
        if (visible.isValid() && (bar->AllowClose() || visible.toBool()))
            bar->FVisible = visible.toBool();
        // A missing key keeps the bar's current links, while a key with an empty value leaves the
        // bar without links.
        if (settings.contains(QStringLiteral("Links"))) {
            QVector<TBarLink> links;
            // In INI files QSettings reads an unquoted value with commas as a list and a quoted
            // one as a single string. Joining brings both back to the same text.
            const QString text = settings.value(QStringLiteral("Links")).toStringList().join(QLatin1Char(','));
            for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
                links.append(DecodeLink(part));
            bar->SetLinks(links);
        }
        // The group must be closed before the next bar, because childGroups and beginGroup work
        // relative to the current group.
        settings.endGroup();
    }
    if (placesChanged)
        PlaceBars();
    // FVisible was set without a rebuild above, so this pass makes it take effect, also for bars
    // that had no saved links.
    for (TBar* bar : FBars)
        bar->Rebuild();
    emit LayoutChanged();
}

void TToolBarManager::SaveToIniFile(const QString& path) const
{
    QSettings settings(path, QSettings::IniFormat);
    SaveLayout(settings);
    // Forces the write now, so that a failure shows in status and can be thrown, instead of
    // passing unnoticed when the object is destroyed.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(path));
}

void TToolBarManager::LoadFromIniFile(const QString& path)
{
    if (!QFile::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;  // an unreadable file leaves the design layout
    LoadLayout(settings);
}
