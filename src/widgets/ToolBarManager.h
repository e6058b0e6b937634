#pragma once
// TToolBarManager: the tool bars of a main window and the items they show. Items are registered
// once by name and category (buttons bound to actions, static texts, embedded controls,
// sub-menus); bars hold ordered links to items, each link visible or hidden and optionally
// starting a group (a separator before it). Bars dock only at the top, in rows. The user
// customises them in a dialog (show and hide bars and links, reorder links, add items from the
// categories), and the layout is saved to and restored from an INI file; the manager writes only
// its own sections of that file.

#include "widgets/ImageList.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QMainWindow;
class QSettings;
class QToolBar;
class TToolBarManager;

enum class TBarItemKind { Button, StaticText, Control, SubMenu };

// How a button shows: its image if it has one, else its caption; the caption only; both; the image only.
enum class TBarPaintStyle { Default, Caption, CaptionAndGlyph, Glyph };

class TBarItem : public QObject {
    Q_OBJECT
public:
    QString Name() const { return objectName(); }
    TBarItemKind Kind() const { return FKind; }
    int Category() const { return FCategory; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    TBarPaintStyle PaintStyle() const { return FPaintStyle; }
    void SetPaintStyle(TBarPaintStyle style);
    // The action a tool bar shows for this item: the bound action of a button, the item's own
    // action otherwise (a sub-menu's action carries its menu).
    QAction* Action() const { return FAction; }
    // Sub-menus: the menu to fill. Buttons: an optional drop-down menu beside the button.
    QMenu* Menu() const { return FMenu; }
    void SetDropDownMenu(QMenu* menu);
    QWidget* Control() const { return FControl; }

private:
    friend class TToolBarManager;
    TBarItem(TBarItemKind kind, const QString& name, int category, TToolBarManager* manager);
    TToolBarManager* FManager;
    TBarItemKind FKind;
    int FCategory;
    TBarPaintStyle FPaintStyle = TBarPaintStyle::Default;
    QPointer<QAction> FAction;
    QPointer<QMenu> FMenu;
    QPointer<QWidget> FControl;
};

struct TBarLink {
    QString ItemName;
    bool Visible = true;
    bool BeginGroup = false;
};

class TBar : public QObject {
    Q_OBJECT
public:
    QString Name() const { return objectName(); }
    QString Caption() const;
    QToolBar* ToolBar() const { return FToolBar; }

    int Row() const { return FRow; }
    void SetRow(int row);
    // The bar's own visibility; a bar with no visible link is hidden besides (auto-hide).
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    // Whether the user may hide the bar (its tick in the customisation dialog and the bar menu).
    bool AllowClose() const { return FAllowClose; }
    void SetAllowClose(bool allow);
    bool AllowCustomize() const { return FAllowCustomize; }
    void SetAllowCustomize(bool allow) { FAllowCustomize = allow; }

    int LinkCount() const { return int(FLinks.size()); }
    TBarLink Link(int position) const { return FLinks.value(position); }
    const QVector<TBarLink>& Links() const { return FLinks; }
    // Links name registered items; a name the manager does not know raises EListError.
    void AddLink(const QString& itemName, bool beginGroup = false);
    void InsertLink(int position, const QString& itemName, bool beginGroup = false);
    void RemoveLink(int position);
    void MoveLink(int from, int to);
    void SetLinkVisible(int position, bool visible);
    void SetLinkBeginGroup(int position, bool beginGroup);
    void SetLinks(const QVector<TBarLink>& links);

signals:
    void Changed();

private:
    friend class TToolBarManager;
    TBar(const QString& name, const QString& caption, TToolBarManager* manager);
    void Rebuild();

    TToolBarManager* FManager;
    QToolBar* FToolBar;
    QVector<TBarLink> FLinks;
    QVector<QAction*> FSeparators;
    int FRow = 0;
    bool FVisible = true;
    bool FAllowClose = true;
    bool FAllowCustomize = true;
};

class TToolBarManager : public QObject {
    Q_OBJECT
public:
    explicit TToolBarManager(QMainWindow* window);
    ~TToolBarManager() override;

    QMainWindow* Window() const { return FWindow; }
    void SetImages(TImageList* images);
    TImageList* Images() const { return FImages; }

    // Categories by number in order of addition; hidden ones are not offered for customisation.
    int AddCategory(const QString& name, bool visibleInCustomization = true);
    QStringList Categories() const { return FCategories; }
    bool CategoryVisible(int category) const;

    TBarItem* AddButton(const QString& name, QAction* action, int category, TBarPaintStyle style = TBarPaintStyle::Default);
    TBarItem* AddStaticText(const QString& name, const QString& caption, int category);
    TBarItem* AddControl(const QString& name, QWidget* control, int category, const QString& caption = {});
    TBarItem* AddSubMenu(const QString& name, const QString& caption, int imageIndex, int category);
    // By name, without regard to case.
    TBarItem* FindItem(const QString& name) const;
    // Removes the item and every link to it.
    void RemoveItem(const QString& name);
    QVector<TBarItem*> Items() const { return FItems; }
    QVector<TBarItem*> ItemsOfCategory(int category) const;

    TBar* AddBar(const QString& name, const QString& caption, int row);
    TBar* FindBar(const QString& name) const;
    QVector<TBar*> Bars() const { return FBars; }

    // Opens the modal customisation dialog.
    void Customize(QWidget* parent = nullptr);
    // A menu with a tick per closable bar and "Настройка..." (the tool bars' context menu).
    QMenu* CreateBarsMenu(QWidget* parent);

    // The layout (per bar: visibility, row, links) in sections "BarManager" and "Bar_<name>".
    // Saving replaces those sections and keeps the rest of the file. Loading a missing file, or
    // one without the manager's sections, keeps the current layout; links to unknown items are
    // dropped, bars the file does not name are left as they are.
    void SaveLayout(QSettings& settings) const;
    void LoadLayout(QSettings& settings);
    void SaveToIniFile(const QString& path) const;
    void LoadFromIniFile(const QString& path);

signals:
    void LayoutChanged();

private:
    friend class TBar;
    friend class TBarItem;
    TBarItem* Register(TBarItem* item);
    void PlaceBars();
    void RebuildBarsShowing(const QString& itemName);

    QMainWindow* FWindow;
    QPointer<TImageList> FImages;
    QStringList FCategories;
    QVector<bool> FCategoryVisible;
    QVector<TBarItem*> FItems;
    QVector<TBar*> FBars;
};
