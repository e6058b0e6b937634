// The navigation bar and the bar items built from the role's sidebar operations: groups by
// GroupName, the start object's group, the place of "Управление", the buttons for customisation,
// and what a click on an item does.

#include "UiTestSupport.h"

#include "ui/UserFuncActions.h"
#include "widgets/NavBar.h"
#include "widgets/ToolBarManager.h"

#include <QLabel>

using namespace UiTest;

namespace {

// Starts the real main window on a data file of chosen operation rows and reads the navigation bar
// and the tool bars back from it. The order is fixed: MakeDataFile writes the rows, Start opens
// the window under a login and shows that user's start object, and Windows->Terminated is asserted
// to be false before the window is touched. The last test also replaces the ObjectViews factory
// before Start, so that openings are recorded instead of building a grid.
class NavigationTest : public TWindowFixture {
protected:
    // Captions come back in bar order, so comparing with a list checks the order of the groups as
    // well as their names.
    static QStringList GroupCaptions(TNavBar* bar)
    {
        QStringList captions;
        for (int i = 0; i < bar->GroupCount(); ++i)
            captions << bar->Group(i)->Caption();
        return captions;
    }
    static QStringList ItemCaptions(TNavBarGroup* group)
    {
        QStringList captions;
        for (int i = 0; i < group->ItemCount(); ++i)
            captions << group->Item(i)->Caption();
        return captions;
    }
};

// Five operations give four groups, placed where each name first appears. Operation 52 repeats the
// name of operation 50, so object 23 joins object 21 in group 0 and adds no group of its own.
TEST_F(NavigationTest, GroupsFollowGroupNameExactlyAndTheStartObjectsGroupIsActive)
{
    // Role 12 starts with object 20, which stands in the third group.
    const QVector<TView> views{
        {50, 21, 12, QStringLiteral("Справочники")},
        {51, 22, 12, QStringLiteral("Продажи")},
        {52, 23, 12, QStringLiteral("Справочники")},  // same name: the same group
        {53, 20, 12, QStringLiteral("справочники")},  // another case: a group of its own
        {54, 24, 12, QString()},                      // no name: a group without a caption
    };
    MakeDataFile(views);
    TFmain* window = Start(QStringLiteral("ivanova"));
    // Stops the test before the window is used. If the start failed, the texts of the message
    // boxes explain why.
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TNavBar* bar = window->NavBar();
    EXPECT_EQ(GroupCaptions(bar),
              (QStringList{QStringLiteral("Справочники"), QStringLiteral("Продажи"), QStringLiteral("справочники"), QString()}));
    EXPECT_EQ(ItemCaptions(bar->Group(0)), (QStringList{QStringLiteral("Объект 21"), QStringLiteral("Объект 23")}));
    EXPECT_EQ(ItemCaptions(bar->Group(2)), QStringList{QStringLiteral("Объект 20")});
    // Groups count from 0, so this is the third one, "справочники", which holds object 20. The
    // first group being active would mean the start object was not followed.
    EXPECT_EQ(bar->ActiveGroup(), bar->Group(2));
    for (int i = 0; i < bar->GroupCount(); ++i)
        EXPECT_TRUE(bar->Group(i)->Visible());
    // The start object is shown.
    EXPECT_FALSE(window->PanelObjectLists()->isHidden());
    EXPECT_EQ(window->LabelCurrentLevel()->text(), QStringLiteral(" Объект 20"));
    EXPECT_EQ(window->ActiveLevelName(), QStringLiteral("obj20"));
}

// One round of the test below. Positions count from 0: with 3 groups the new one lands at 3, the
// end; with 8 groups position 8 is still the end; with 11 groups it is put at 8 and three groups
// follow it.
struct TAdminPlaceCase {
    int Groups;         // groups of the role's operations
    int ExpectedPlace;  // position of "Управление" afterwards
};

TEST_F(NavigationTest, AdministrationStandsAtPositionEightOrLastAndCollapsed)
{
    const TAdminPlaceCase cases[] = {{3, 3}, {8, 8}, {11, 8}};
    for (const TAdminPlaceCase& c : cases) {
        SCOPED_TRACE(c.Groups);
        QVector<TView> views;
        // The numbered names are all different, so the number of operations equals the number of
        // groups.
        for (int i = 0; i < c.Groups; ++i)
            views.append({60 + i, 20 + i, 11, QStringLiteral("Группа %1").arg(i)});
        MakeDataFile(views);
        TFmain* window = Start(QStringLiteral("admin"));
        ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
        TNavBar* bar = window->NavBar();
        // The extra group is "Управление" itself.
        ASSERT_EQ(bar->GroupCount(), c.Groups + 1);
        TNavBarGroup* admin = bar->FindGroup(QStringLiteral("NBGAdmin"));
        ASSERT_NE(admin, nullptr);
        EXPECT_EQ(bar->GroupPosition(admin), c.ExpectedPlace);
        EXPECT_EQ(admin->Caption(), QStringLiteral("Управление"));
        EXPECT_FALSE(admin->Expanded());
        EXPECT_TRUE(admin->ShowAsIcons());
        ASSERT_EQ(admin->ItemCount(), 1);
        // Compares pointers: the item must carry the window's own action, not a second one with
        // the same text.
        EXPECT_EQ(admin->Item(0)->Action(), window->Action(QStringLiteral("ActionEditObjects")));
        // Start object 21 is the second operation: its group is active, not the administration.
        EXPECT_EQ(bar->ActiveGroup(), bar->FindGroupByCaption(QStringLiteral("Группа 1")));
        // Closes this round's window before the next round writes a new data file and starts
        // again.
        Stop();
    }
}

TEST_F(NavigationTest, EveryOperationGetsAButtonForCustomisationButNoBarShowsIt)
{
    MakeDataFile();
    TFmain* window = Start(QStringLiteral("admin"));
    ASSERT_FALSE(Windows->Terminated);
    TToolBarManager* bars = window->BarManager();
    EXPECT_EQ(bars->Categories(),
              (QStringList{QStringLiteral("DB Navigator"), QStringLiteral("Default"), QStringLiteral("Objects")}));
    EXPECT_FALSE(bars->CategoryVisible(0));
    // Counted so that an empty operation list cannot let the loop pass without checking anything.
    int buttons = 0;
    for (TBOUserFuncAction* action : window->DM()->ALBar()) {
        TBarItem* item = bars->FindItem(QStringLiteral("tbbtn_") + action->Name());
        ASSERT_NE(item, nullptr) << action->Name().toStdString();
        EXPECT_EQ(item->Category(), 2);
        EXPECT_EQ(item->PaintStyle(), TBarPaintStyle::Caption);
        // Button and operation share one action, so a change to the action reaches both.
        EXPECT_EQ(item->Action(), &WindowAction(*action));
        ++buttons;
    }
    EXPECT_EQ(buttons, 3);
    // Eleven empty submenus are expected, numbered 0 to 10 inclusive.
    for (int i = 0; i <= 10; ++i) {
        TBarItem* item = bars->FindItem(QStringLiteral("tbcustomSubItem%1").arg(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Kind(), TBarItemKind::SubMenu);
        EXPECT_EQ(item->Caption(), QStringLiteral("CustomSubItem%1").arg(i));
        EXPECT_EQ(item->Category(), 2);
    }
    // The items must exist for customisation, yet no link on a bar may point at them.
    for (TBar* bar : bars->Bars())
        for (const TBarLink& link : bar->Links())
            EXPECT_FALSE(link.ItemName.startsWith(QStringLiteral("tbbtn_"))
                         || link.ItemName.startsWith(QStringLiteral("tbcustom")))
                << link.ItemName.toStdString();
}

TEST_F(NavigationTest, ItemOpensItsObjectUnlessAnObjectIsBeingOpened)
{
    MakeDataFile();
    QStringList opened;
    // Set before Start, because Start already opens the start object through this factory.
    ObjectViews = [&opened](TFmain& window) {
        auto views = std::make_unique<TWatchedObjectViews>();
        views->Opened = [&opened, &window](const QString& name) {
            opened << name;
            // A click that arrives while this object is being opened is ignored.
            EXPECT_TRUE(ObjectViewBusy());
            // Clicks the first operation from inside an opening. If the click were obeyed, this
            // handler would run again and add another name to the list.
            window.NavBar()->FindItem(window.DM()->ALBar().Action(0)->Name())->Action()->trigger();
            // The replacement views build no level, so the handler reports the active name itself;
            // the last check of the test reads it.
            window.SetActiveLevelName(name);
        };
        return views;
    };
    TFmain* window = Start(QStringLiteral("admin"));
    ASSERT_FALSE(Windows->Terminated);
    // Exactly one name, although the handler clicked an item during this opening.
    EXPECT_EQ(opened, QStringList{QStringLiteral("obj21")});  // the start object
    // The busy mark must be gone once the opening ends, or the click below would be ignored as
    // well.
    EXPECT_FALSE(ObjectViewBusy());
    TNavBarItem* item = window->NavBar()->FindGroupByCaption(QStringLiteral("Сервис"))->Item(0);
    item->Action()->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("obj21"), QStringLiteral("obj22")}));
    EXPECT_EQ(window->ActiveLevelName(), QStringLiteral("obj22"));
}

}  // namespace
