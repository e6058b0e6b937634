/*
 * These tests exercise TNavBar, a bar of named groups whose items are buttons tied to QActions.
 * Most build groups on a fresh bar, change them through the API or through events sent straight to
 * its widgets, and then read back order, state and signal counts. Where geometry matters, the bar
 * is shown and pending events are processed first, since layouts are applied from the event loop.
 * The layout tests pass the state through text: SaveLayout writes it and RestoreLayout applies it
 * to a bar that already has its groups.
 */
#include "widgets/ImageList.h"
#include "widgets/NavBar.h"
#include "WidgetsTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NavBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt requires an application object before the first widget is constructed, so this
        // precedes the bar.
        WidgetsTestApp();
        Bar = std::make_unique<TNavBar>();
        Bar->resize(200, 600);
    }

    // Lists the names by position, so comparing the result checks the order and the set of groups
    // at once.
    QStringList GroupNames() const
    {
        QStringList names;
        for (int i = 0; i < Bar->GroupCount(); ++i)
            names << Bar->Group(i)->Name();
        return names;
    }

    // Relies on each button having its item's name as object name. The search covers all
    // descendants, is case-sensitive unlike FindItem, and gives nullptr when there is no match.
    QAbstractButton* ItemButton(const QString& name) const { return Bar->findChild<QAbstractButton*>(name); }

    void AddGroups(const QStringList& names)
    {
        for (const QString& name : names)
            Bar->AddGroup(name, name + QStringLiteral(" caption"));
    }

    std::unique_ptr<TNavBar> Bar;
};

TEST_F(NavBarTest, GroupsAreFoundByNameWithoutCaseAndByCaptionExactly)
{
    // The two captions differ only in the case of the first letter, so a search ignoring case
    // could not tell them apart.
    TNavBarGroup* first = Bar->AddGroup(QStringLiteral("group0"), QStringLiteral("Справочники"));
    TNavBarGroup* second = Bar->AddGroup(QStringLiteral("group1"), QStringLiteral("справочники"));
    EXPECT_EQ(Bar->FindGroup(QStringLiteral("GROUP1")), second);
    EXPECT_EQ(Bar->FindGroupByCaption(QStringLiteral("Справочники")), first);
    EXPECT_EQ(Bar->FindGroupByCaption(QStringLiteral("справочники")), second);
    EXPECT_EQ(Bar->FindGroupByCaption(QStringLiteral("СПРАВОЧНИКИ")), nullptr);
    // Uniqueness ignores case too: "Group0" collides with "group0".
    EXPECT_THROW(Bar->AddGroup(QStringLiteral("Group0")), Exception);

    EXPECT_TRUE(Bar->RemoveGroup(QStringLiteral("group0")));
    // Removing a name that is no longer there returns false and does not throw.
    EXPECT_FALSE(Bar->RemoveGroup(QStringLiteral("group0")));
    EXPECT_EQ(GroupNames(), QStringList{QStringLiteral("group1")});
    EXPECT_EQ(Bar->FindGroupByCaption(QStringLiteral("Справочники")), nullptr);
}

TEST_F(NavBarTest, EmptyCaptionsAreCaptionsToo)
{
    TNavBarGroup* unnamed = Bar->AddGroup(QStringLiteral("group0"));
    // A group added without a caption can still be looked up by caption; a blank search is not an
    // automatic miss.
    EXPECT_EQ(Bar->FindGroupByCaption(QString()), unnamed);
}

TEST_F(NavBarTest, MovingAGroupClampsToTheLastPosition)
{
    struct Case {
        int groups;
        int from;
        int to;
        int expected;
    };
    // Targets are limited to 0 and the last position. With three groups a move to 8 ends at 2, and
    // with five a move to -3 ends at 0. In the third case the only group stays at 0.
    const Case cases[] = {{10, 0, 8, 8}, {3, 0, 8, 2}, {1, 0, 8, 0}, {5, 4, 0, 0}, {5, 2, -3, 0}};
    for (const Case& c : cases) {
        Bar = std::make_unique<TNavBar>();
        for (int i = 0; i < c.groups; ++i)
            Bar->AddGroup(QStringLiteral("g%1").arg(i));
        TNavBarGroup* moved = Bar->Group(c.from);
        // Connected after the groups are added, so only the move is counted.
        TSignalCounter spy(Bar.get(), &TNavBar::LayoutChanged);
        Bar->MoveGroup(moved, c.to);
        EXPECT_EQ(Bar->GroupPosition(moved), c.expected) << c.groups << " groups, " << c.from << " to " << c.to;
        EXPECT_EQ(Bar->GroupCount(), c.groups);
        // LayoutChanged is expected once for a real move and not at all when clamping leaves the
        // group where it was.
        EXPECT_EQ(spy.count(), c.from == c.expected ? 0 : 1);
    }
}

TEST_F(NavBarTest, GroupWidgetsFollowTheGroupOrder)
{
    AddGroups({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Bar->show();
    Bar->MoveGroup(Bar->FindGroup(QStringLiteral("a")), 2);
    // The widgets keep their old y until the layout has run, so positions are read only after
    // this. The expected order is b, c, a.
    QApplication::processEvents();
    const int yB = Bar->GroupWidget(Bar->FindGroup(QStringLiteral("b")))->y();
    const int yC = Bar->GroupWidget(Bar->FindGroup(QStringLiteral("c")))->y();
    const int yA = Bar->GroupWidget(Bar->FindGroup(QStringLiteral("a")))->y();
    EXPECT_LT(yB, yC);
    EXPECT_LT(yC, yA);
}

TEST_F(NavBarTest, ItemsFollowTheirActions)
{
    TNavBarGroup* group = Bar->AddGroup(QStringLiteral("group0"), QStringLiteral("Документы"));
    // The action is a local, so it is destroyed before the fixture's bar. The item and its button
    // outlive it briefly.
    QAction action(QStringLiteral("Накладные"));
    TNavBarItem* item = group->AddItem(QStringLiteral("sidebar_invoices"), &action);
    Bar->show();
    QAbstractButton* button = ItemButton(QStringLiteral("sidebar_invoices"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Накладные"));
    EXPECT_EQ(Bar->FindItem(QStringLiteral("SIDEBAR_INVOICES")), item);
    EXPECT_EQ(item->Group(), group);

    action.setText(QStringLiteral("Счета-фактуры"));
    // No events are processed after setText, so the button must update directly from the action's
    // change signal.
    EXPECT_EQ(button->text(), QStringLiteral("Счета-фактуры"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Счета-фактуры"));

    // One click must trigger the action and emit ItemClicked once each; a doubled connection
    // between button and action would show as 2.
    TSignalCounter triggered(&action, &QAction::triggered);
    TSignalCounter clicked(Bar.get(), &TNavBar::ItemClicked);
    button->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(clicked.count(), 1);

    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    // click() does nothing on a disabled button, so the count stays at 1.
    button->click();
    EXPECT_EQ(triggered.count(), 1);
    action.setEnabled(true);
    EXPECT_TRUE(button->isEnabled());

    action.setVisible(false);
    // isHidden reports the button's own hidden flag, whereas isVisible would also depend on its
    // parents.
    EXPECT_TRUE(button->isHidden());
    action.setVisible(true);
    EXPECT_FALSE(button->isHidden());
}

TEST_F(NavBarTest, ItemsAddedToAShownBarAppearInBothViews)
{
    // The list view and the icon view are both covered, each with a new bar.
    for (bool icons : {false, true}) {
        Bar = std::make_unique<TNavBar>();
        Bar->resize(200, 600);
        TNavBarGroup* group = Bar->AddGroup(QStringLiteral("group0"));
        group->SetShowAsIcons(icons);
        Bar->show();
        // The empty group is laid out before any item arrives, so the items really join a bar
        // already on screen. The second call below lets the layout take them in.
        QApplication::processEvents();
        QAction shown(QStringLiteral("shown")), hidden(QStringLiteral("hidden"));
        // Hidden before it is added, so the item must take the action's current state and not just
        // follow later changes.
        hidden.setVisible(false);
        group->AddItem(QStringLiteral("sidebar_shown"), &shown);
        group->AddItem(QStringLiteral("sidebar_hidden"), &hidden);
        QApplication::processEvents();
        ASSERT_NE(ItemButton(QStringLiteral("sidebar_shown")), nullptr);
        EXPECT_TRUE(ItemButton(QStringLiteral("sidebar_shown"))->isVisible()) << icons;
        EXPECT_GE(ItemButton(QStringLiteral("sidebar_shown"))->height(), 24) << icons;
        EXPECT_FALSE(ItemButton(QStringLiteral("sidebar_hidden"))->isVisible()) << icons;
    }
}

TEST_F(NavBarTest, ItemNamesAreUniqueInTheBarAndItemsCanBeRemoved)
{
    TNavBarGroup* first = Bar->AddGroup(QStringLiteral("group0"));
    TNavBarGroup* second = Bar->AddGroup(QStringLiteral("group1"));
    QAction one(QStringLiteral("one")), two(QStringLiteral("two"));
    first->AddItem(QStringLiteral("sidebar_one"), &one);
    // Names are unique across the whole bar, not per group, and case is ignored.
    EXPECT_THROW(second->AddItem(QStringLiteral("Sidebar_One"), &two), Exception);
    second->AddItem(QStringLiteral("sidebar_two"), &two);
    // The count is 1, not 2, so the refused item left nothing behind in the group.
    EXPECT_EQ(second->ItemCount(), 1);
    EXPECT_TRUE(Bar->RemoveItem(QStringLiteral("sidebar_one")));
    EXPECT_EQ(first->ItemCount(), 0);
    // No events run after the removal. A button merely scheduled with deleteLater would still be
    // found here.
    EXPECT_EQ(ItemButton(QStringLiteral("sidebar_one")), nullptr);
    EXPECT_NE(ItemButton(QStringLiteral("sidebar_two")), nullptr);
}

TEST_F(NavBarTest, IconViewGroupShowsItsItemsAsIconsWithToolTips)
{
    TNavBarGroup* admin = Bar->AddGroup(QStringLiteral("NBGAdmin"), QStringLiteral("Управление"));
    QAction edit(QStringLiteral("Редактор параметров"));
    admin->AddItem(QStringLiteral("NBIEditObjects"), &edit);
    admin->SetShowAsIcons(true);
    admin->SetUseSmallImages(true);
    Bar->show();
    QAbstractButton* button = ItemButton(QStringLiteral("NBIEditObjects"));
    ASSERT_NE(button, nullptr);
    // The icon view has no room for the caption, so it moves to the tool tip. A width hint below
    // 40 confirms that the text is not laid out beside the icon.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Редактор параметров"));
    EXPECT_LT(button->sizeHint().width(), 40);
}

TEST_F(NavBarTest, ClickOnAHeaderActivatesAndTogglesTheGroup)
{
    AddGroups({QStringLiteral("a"), QStringLiteral("b")});
    TNavBarGroup* b = Bar->FindGroup(QStringLiteral("b"));
    Bar->show();
    // The header is found by object name, which is the group name followed by "_header".
    QWidget* header = Bar->GroupWidget(b)->findChild<QWidget*>(QStringLiteral("b_header"));
    ASSERT_NE(header, nullptr);
    TSignalCounter active(Bar.get(), &TNavBar::ActiveGroupChanged);
    const QPointF point(10, 10);
    // Events are sent straight to the header, so no window system input is needed. A release lists
    // NoButton as still held, because the left button is already up.
    QMouseEvent press(QEvent::MouseButtonPress, point, header->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, header->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    QApplication::sendEvent(header, &release);
    EXPECT_EQ(Bar->ActiveGroup(), b);
    // One click does both things: b becomes active and goes from expanded to collapsed.
    EXPECT_FALSE(b->Expanded());
    EXPECT_EQ(active.count(), 1);
    // The group widget shrinks only when the layout has run.
    QApplication::processEvents();
    EXPECT_EQ(Bar->GroupWidget(b)->height(), header->height());  // only the header is left

    // The keyboard does the same from a focused header.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent delivers the key to the header whether or not it has focus.
    QApplication::sendEvent(header, &space);
    EXPECT_TRUE(b->Expanded());
}

TEST_F(NavBarTest, DroppingAGroupHeaderMovesTheGroup)
{
    AddGroups({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Bar->show();
    QApplication::processEvents();
    QWidget* content = Bar->widget();
    // Stands in for a drag: an enter event comes before the drop, as Qt delivers them, and the
    // data carries the group name as UTF-8. The y value is in the content widget's coordinates.
    // The mime object lives on the stack, so the receiver must not keep it.
    auto drop = [&](const QString& group, int y) {
        QMimeData mime;
        mime.setData("application/x-gmd-navbar-group", group.toUtf8());
        const QPointF point(20, y);
        QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(content, &enter);
        QDropEvent dropped(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(content, &dropped);
    };
    // "c" dropped on the top of "a" goes first; "c" dropped below everything goes last again.
    drop(QStringLiteral("c"), Bar->GroupWidget(Bar->FindGroup(QStringLiteral("a")))->y() + 2);
    EXPECT_EQ(GroupNames(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // The second drop depends on where the groups now stand, so the new order has to be laid out
    // first.
    QApplication::processEvents();
    drop(QStringLiteral("c"), content->height() - 2);
    EXPECT_EQ(GroupNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Something that is not a group of this bar changes nothing.
    drop(QStringLiteral("nonexistent"), 2);
    // The data has the right format but names no group, so the bar has to look the name up before
    // moving anything.
    EXPECT_EQ(GroupNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(NavBarTest, LayoutTextRestoresOrderStateAndActiveGroup)
{
    AddGroups({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // Moving d to the front gives d, a, b, c, which differs from the order of creation and so
    // shows whether the order was saved.
    Bar->MoveGroup(Bar->FindGroup(QStringLiteral("d")), 0);
    Bar->FindGroup(QStringLiteral("b"))->SetExpanded(false);
    Bar->FindGroup(QStringLiteral("c"))->SetVisible(false);
    // The active group is one that is hidden, so the two states must be stored independently.
    Bar->SetActiveGroup(Bar->FindGroup(QStringLiteral("c")));
    const QString saved = Bar->SaveLayout();
    // The saved layout has to fit on a single line of text.
    EXPECT_FALSE(saved.contains(QLatin1Char('\n')));

    // A fresh bar built in design order, plus a group the saved layout does not know.
    Bar = std::make_unique<TNavBar>();
    AddGroups({QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    ASSERT_TRUE(Bar->RestoreLayout(saved));
    // Saved groups come first in their saved order. The unknown group "new" was second and ends up
    // last, rather than being dropped.
    EXPECT_EQ(GroupNames(), (QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                         QStringLiteral("new")}));
    EXPECT_FALSE(Bar->FindGroup(QStringLiteral("b"))->Expanded());
    EXPECT_TRUE(Bar->FindGroup(QStringLiteral("a"))->Expanded());
    EXPECT_FALSE(Bar->FindGroup(QStringLiteral("c"))->Visible());
    EXPECT_EQ(Bar->ActiveGroup(), Bar->FindGroup(QStringLiteral("c")));
    EXPECT_EQ(Bar->SaveLayout().size() > 0, true);
}

TEST_F(NavBarTest, TextThatIsNotALayoutChangesNothing)
{
    AddGroups({QStringLiteral("a"), QStringLiteral("b")});
    // Collapsing b gives the bar a state that differs from a new one, so a reset to defaults would
    // also be noticed.
    Bar->FindGroup(QStringLiteral("b"))->SetExpanded(false);
    const QString before = Bar->SaveLayout();
    // The texts go from no JSON at all to nearly right. In the sixth the first entry is good and
    // the second is a number, so entries must be checked before any is applied. The last lacks its
    // closing bracket and would expand b if it were read in part.
    const char* const texts[] = {
        "",
        "not json",
        "[1,2,3]",
        "{\"groups\":5}",
        "{\"groups\":[{\"name\":3}]}",
        "{\"groups\":[{\"name\":\"b\"}, 7]}",
        "{\"groups\":[{\"name\":\"b\",\"expanded\":true}",
    };
    for (const char* text : texts) {
        EXPECT_FALSE(Bar->RestoreLayout(QString::fromUtf8(text))) << text;
        // Comparing the whole saved text covers order, expansion and active group together.
        EXPECT_EQ(Bar->SaveLayout(), before) << text;
    }
    // Names given twice or unknown are passed over.
    EXPECT_TRUE(Bar->RestoreLayout(
        QStringLiteral("{\"groups\":[{\"name\":\"b\"},{\"name\":\"zz\"},{\"name\":\"b\"},{\"name\":\"a\"}],\"active\":\"zz\"}")));
    // From b, zz, b, a the unknown name and the second b are skipped, leaving b, a.
    EXPECT_EQ(GroupNames(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // An unknown active name leaves no active group and does not make the restore fail.
    EXPECT_EQ(Bar->ActiveGroup(), nullptr);
}

TEST_F(NavBarTest, ItemImageIndexTakesTheBarImages)
{
    std::unique_ptr<TImageList> images(CreateBar24Images());
    Bar->SetLargeImages(images.get());
    TNavBarGroup* group = Bar->AddGroup(QStringLiteral("group0"), QStringLiteral("Документы"));
    QAction action(QStringLiteral("Накладные"));
    TNavBarItem* item = group->AddItem(QStringLiteral("sidebar_a"), &action);
    Bar->show();
    // The button needs its final size before the first grab, otherwise a change of size could pass
    // for a drawn image.
    QApplication::processEvents();
    QAbstractButton* button = ItemButton(QStringLiteral("sidebar_a"));
    ASSERT_NE(button, nullptr);
    // The comparison below cuts out a square 24 pixels high, centred vertically. At height 30 it
    // starts at y = 3; below 24 the start would be negative.
    ASSERT_GE(button->height(), 24);
    const QImage plain = button->grab().toImage();
    // Set after the first grab, so the two pictures differ only through the image index.
    item->SetImageIndex(BarImage::Document);
    const QImage withImage = button->grab().toImage();
    EXPECT_NE(plain, withImage);
    // The image is drawn at the left, where the plain item has only background.
    EXPECT_NE(withImage.copy(6, (withImage.height() - 24) / 2, 24, 24), plain.copy(6, (plain.height() - 24) / 2, 24, 24));
}

}  // namespace
