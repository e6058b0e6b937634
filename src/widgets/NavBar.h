#pragma once
// TNavBar: the navigation bar at the left of the main window. Groups stack vertically, each with
// a bold header (caption and a 24x24 image) that collapses and expands its items; one group is
// the active one. Groups are reordered by dragging their headers (or MoveGroup). Items are bound
// to actions: their caption, image, enabled and visible state follow the action, and a click
// triggers it. A group can show its items as a list with captions or as small icons only.
// The arrangement (order, expanded and visible state, active group) is saved and restored as text.

#include "widgets/ImageList.h"

#include <QAction>
#include <QPointer>
#include <QScrollArea>
#include <QVector>

class TNavBar;
class TNavBarGroupWidget;
class QVBoxLayout;

class TNavBarItem : public QObject {
    Q_OBJECT
public:
    QString Name() const { return objectName(); }
    QAction* Action() const { return FAction; }
    void SetAction(QAction* action);
    // An image of the bar's image lists; -1 (the default) shows the action's icon.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    QString Caption() const;
    class TNavBarGroup* Group() const;

signals:
    void Changed();

private:
    friend class TNavBarGroup;
    TNavBarItem(const QString& name, QAction* action, QObject* owner);
    QPointer<QAction> FAction;
    int FImageIndex = -1;
};

class TNavBarGroup : public QObject {
    Q_OBJECT
public:
    QString Name() const { return objectName(); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool expanded);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    // Items as a grid of icons without captions (captions become tool tips).
    bool ShowAsIcons() const { return FShowAsIcons; }
    void SetShowAsIcons(bool icons);
    // Items with 16x16 images instead of 24x24.
    bool UseSmallImages() const { return FUseSmallImages; }
    void SetUseSmallImages(bool small);

    // Items are linked in order; names are unique in the whole bar (compared without case).
    TNavBarItem* AddItem(const QString& name, QAction* action);
    void RemoveItem(TNavBarItem* item);
    int ItemCount() const { return int(FItems.size()); }
    TNavBarItem* Item(int index) const { return FItems.value(index); }
    TNavBar* Bar() const { return FBar; }

signals:
    void Changed();
    void ItemAdded(TNavBarItem* item);
    void ItemsChanged();

private:
    friend class TNavBar;
    TNavBarGroup(const QString& name, TNavBar* bar);
    TNavBar* FBar;
    QString FCaption;
    int FImageIndex = -1;
    bool FExpanded = true;
    bool FVisible = true;
    bool FShowAsIcons = false;
    bool FUseSmallImages = false;
    QVector<TNavBarItem*> FItems;
};

class TNavBar : public QScrollArea {
    Q_OBJECT
public:
    explicit TNavBar(QWidget* parent = nullptr);
    ~TNavBar() override;

    // 24x24 images for group headers and items; 16x16 images for small-image groups (when not
    // set, the large images are scaled down).
    void SetLargeImages(TImageList* images);
    void SetSmallImages(TImageList* images);
    TImageList* LargeImages() const { return FLargeImages; }
    TImageList* SmallImages() const { return FSmallImages; }
    // The view style number the window asks for; the look is one and the same.
    int ViewStyle() const { return FViewStyle; }
    void SetViewStyle(int style) { FViewStyle = style; }

    TNavBarGroup* AddGroup(const QString& name, const QString& caption = {});
    TNavBarGroup* InsertGroup(int position, const QString& name, const QString& caption = {});
    void RemoveGroup(TNavBarGroup* group);
    bool RemoveGroup(const QString& name);
    int GroupCount() const { return int(FGroups.size()); }
    TNavBarGroup* Group(int position) const { return FGroups.value(position); }
    int GroupPosition(const TNavBarGroup* group) const;
    // By component name, without regard to case.
    TNavBarGroup* FindGroup(const QString& name) const;
    // By caption, exact comparison, first match in group order.
    TNavBarGroup* FindGroupByCaption(const QString& caption) const;
    // Moves a group to a position of the group list, clamped to the last position.
    void MoveGroup(TNavBarGroup* group, int position);

    TNavBarGroup* ActiveGroup() const { return FActiveGroup; }
    void SetActiveGroup(TNavBarGroup* group);

    TNavBarItem* FindItem(const QString& name) const;
    bool RemoveItem(const QString& name);

    // The arrangement as one line of text (JSON), and its restoration: groups named in the text
    // take its order and state, groups it does not name keep theirs after them, names it has that
    // no group has are ignored. Answers false and changes nothing for text that is not a layout.
    QString SaveLayout() const;
    bool RestoreLayout(const QString& text);

    // The header widget of a group (for tests and drag and drop).
    QWidget* GroupWidget(const TNavBarGroup* group) const;

    // Tab goes from the bar through its groups and their items in the order shown, whenever
    // they were made (items come with the session, after the window's other controls).
    void ChainTabStops();

    QSize sizeHint() const override;

signals:
    void ActiveGroupChanged(TNavBarGroup* group);
    void GroupMoved(TNavBarGroup* group, int position);
    void ItemClicked(TNavBarItem* item);
    void LayoutChanged();

private:
    friend class TNavBarGroup;
    friend class TNavBarGroupWidget;
    friend class TNavBarContent;
    void PlaceGroupWidgets();
    TNavBarGroupWidget* WidgetOf(const TNavBarGroup* group) const;
    bool NameInUse(const QString& name) const;

    QVector<TNavBarGroup*> FGroups;
    QVector<TNavBarGroupWidget*> FGroupWidgets;
    QPointer<TNavBarGroup> FActiveGroup;
    QPointer<TImageList> FLargeImages;
    QPointer<TImageList> FSmallImages;
    QWidget* FContent;
    QVBoxLayout* FLayout;
    int FViewStyle = 9;
};
