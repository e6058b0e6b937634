/*
 * Tests a tool bar manager from three sides: the tool bars it builds in a window, the ini file it
 * saves and loads, and the dialog that edits its bars. The fixture registers items under names,
 * then links those names into two bars, and most checks compare the links of a bar with the
 * actions its QToolBar really holds. Build can run again within a test to bring back the starting
 * layout, which is how a restart of the program is imitated. The ini tests share one file in a
 * temporary folder that lasts as long as the test.
 */
#include "widgets/BarCustomizeDialog.h"
#include "widgets/ToolBarManager.h"
#include "WidgetsTestApp.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with the two bars of the main window in miniature and the "tbbtn_" buttons of a role.
class ToolBarTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE returns from here before Build, so no bars are made when there is no
    // folder to write to.
    void SetUp() override
    {
        WidgetsTestApp();
        ASSERT_TRUE(Dir.isValid());
        Build();
    }

    // Makes the starting layout, and may be called again in the middle of a test. Assigning the
    // new window destroys the old one with its widgets, and the old actions are released after
    // that. Show and Edit point to new bars afterwards, so a test must not keep bar or item
    // pointers across a call.
    void Build()
    {
        Bars = nullptr;
        Window = std::make_unique<QMainWindow>();
        Actions.clear();
        Bars = new TToolBarManager(Window.get());
        // The false marks the category as hidden; CustomiseDialogEditsTheBars relies on it being
        // left out of the category list.
        const int navigator = Bars->AddCategory(QStringLiteral("DB Navigator"), false);
        const int defaults = Bars->AddCategory(QStringLiteral("Default"));
        const int objects = Bars->AddCategory(QStringLiteral("Objects"));
        Bars->AddStaticText(QStringLiteral("dxBarStatic1"), QStringLiteral("Представление"), defaults);
        Bars->AddControl(QStringLiteral("dxBarControlContainerItem1"), new QLineEdit, defaults, QStringLiteral("View Store"));
        Bars->AddButton(QStringLiteral("dxBarButtonPrint"), NewAction(QStringLiteral("Печать")), defaults,
                        TBarPaintStyle::CaptionAndGlyph);
        TBarItem* exportMenu = Bars->AddSubMenu(QStringLiteral("dxBarSubItemExport"), QStringLiteral("Экспорт"), 5, defaults);
        exportMenu->Menu()->addAction(NewAction(QStringLiteral("Excel")));
        Bars->AddButton(QStringLiteral("dxBarButtonRefresh"), NewAction(QStringLiteral("Refresh")), defaults);
        Bars->AddButton(QStringLiteral("navInsert"), NewAction(QStringLiteral("Добавить")), navigator);
        for (const QString& name : {QStringLiteral("sidebar_goods"), QStringLiteral("sidebar_clients")})
            Bars->AddButton(QStringLiteral("tbbtn_") + name, NewAction(name), objects, TBarPaintStyle::Caption);

        Show = Bars->AddBar(QStringLiteral("ShowObjects"), QStringLiteral("Объекты"), 0);
        Show->SetAllowClose(false);
        Show->AddLink(QStringLiteral("dxBarStatic1"));
        Show->AddLink(QStringLiteral("dxBarControlContainerItem1"));
        // The true starts a group, which puts a separator before the item. With the same flag on
        // the refresh button, five links appear as seven entries.
        Show->AddLink(QStringLiteral("dxBarButtonPrint"), true);
        Show->AddLink(QStringLiteral("dxBarSubItemExport"));
        Show->AddLink(QStringLiteral("dxBarButtonRefresh"), true);
        Edit = Bars->AddBar(QStringLiteral("EditObjects"), QStringLiteral("Свойства"), 1);
        Edit->AddLink(QStringLiteral("navInsert"));
        // The bar starts closed although it has a link, so the tests can watch it being opened.
        Edit->SetVisible(false);
    }

    // The actions have no parent: the vector owns them. It holds pointers to them, so the
    // addresses given out stay valid when it grows.
    QAction* NewAction(const QString& caption)
    {
        Actions.push_back(std::make_unique<QAction>(caption));
        return Actions.back().get();
    }

    // What the tool bar shows, in order: item names, "|" for separators.
    static QStringList Shown(const TBar* bar)
    {
        QStringList shown;
        for (QAction* action : bar->ToolBar()->actions()) {
            if (action->isSeparator()) {
                shown << QStringLiteral("|");
                continue;
            }
            // Stays "?" when no link leads to this action, so a stray entry on the tool bar shows
            // up in the comparison.
            QString name = QStringLiteral("?");
            // Translates the action back to a name by asking which link's item has this very
            // action. Links with an empty name are passed over before FindAction, which uses the
            // item it finds without checking it.
            for (const TBarLink& link : bar->Links())
                if (bar->ToolBar()->actions().contains(action) && link.ItemName.size()
                    && action == FindAction(bar, link.ItemName))
                    name = link.ItemName;
            shown << name;
        }
        return shown;
    }

    // Needs a bar whose parent is the manager and the name of an item registered there, since both
    // results are used directly.
    static QAction* FindAction(const TBar* bar, const QString& item)
    {
        auto* manager = qobject_cast<TToolBarManager*>(bar->parent());
        return manager->FindItem(item)->Action();
    }

    QString IniPath() const { return Dir.filePath(QStringLiteral("bar.ini")); }

    QTemporaryDir Dir;
    // Declared before Window, so it is destroyed after it: the tool bars are gone before the
    // actions they display.
    std::vector<std::unique_ptr<QAction>> Actions;
    std::unique_ptr<QMainWindow> Window;
    TToolBarManager* Bars = nullptr;
    TBar* Show = nullptr;
    TBar* Edit = nullptr;
};

TEST_F(ToolBarTest, BarsShowTheirLinksInOrderWithGroupSeparators)
{
    EXPECT_EQ(Shown(Show),
              (QStringList{QStringLiteral("dxBarStatic1"), QStringLiteral("dxBarControlContainerItem1"), QStringLiteral("|"),
                           QStringLiteral("dxBarButtonPrint"), QStringLiteral("dxBarSubItemExport"), QStringLiteral("|"),
                           QStringLiteral("dxBarButtonRefresh")}));
    Show->SetLinkVisible(2, false);  // the hidden print button takes its separator with it
    // The export menu now follows the hidden print button, so it has to start the group itself for
    // a separator to remain before it.
    Show->SetLinkBeginGroup(3, true);
    EXPECT_EQ(Shown(Show),
              (QStringList{QStringLiteral("dxBarStatic1"), QStringLiteral("dxBarControlContainerItem1"), QStringLiteral("|"),
                           QStringLiteral("dxBarSubItemExport"), QStringLiteral("|"), QStringLiteral("dxBarButtonRefresh")}));
    // Moves the fifth link, the refresh button, to the front; link positions count hidden links
    // too.
    Show->MoveLink(4, 0);
    EXPECT_EQ(Shown(Show).first(), QStringLiteral("dxBarButtonRefresh"));
    EXPECT_THROW(Show->AddLink(QStringLiteral("noSuchItem")), EListError);
}

TEST_F(ToolBarTest, ItemsAreHostedAsTheirKindAsks)
{
    Window->show();
    QToolBar* toolBar = Show->ToolBar();
    auto* label = qobject_cast<QLabel*>(toolBar->widgetForAction(Bars->FindItem(QStringLiteral("dxBarStatic1"))->Action()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Представление"));
    TBarItem* control = Bars->FindItem(QStringLiteral("dxBarControlContainerItem1"));
    // The tool bar has to host the very widget given to AddControl, not a copy or a wrapper.
    EXPECT_EQ(toolBar->widgetForAction(control->Action()), control->Control());
    EXPECT_TRUE(control->Control()->isVisibleTo(Window.get()));

    auto* exportButton =
        qobject_cast<QToolButton*>(toolBar->widgetForAction(Bars->FindItem(QStringLiteral("dxBarSubItemExport"))->Action()));
    ASSERT_NE(exportButton, nullptr);
    // InstantPopup means that a click anywhere on the button opens the menu, as the item has no
    // command of its own. The refresh button below keeps its command, so it gets MenuButtonPopup,
    // with a separate arrow for the menu.
    EXPECT_EQ(exportButton->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(exportButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    auto* print =
        qobject_cast<QToolButton*>(toolBar->widgetForAction(Bars->FindItem(QStringLiteral("dxBarButtonPrint"))->Action()));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    QMenu dropDown;
    Bars->FindItem(QStringLiteral("dxBarButtonRefresh"))->SetDropDownMenu(&dropDown);
    auto* refresh =
        qobject_cast<QToolButton*>(toolBar->widgetForAction(Bars->FindItem(QStringLiteral("dxBarButtonRefresh"))->Action()));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(refresh->menu(), &dropDown);

    // The control survives being taken off the bar and put back.
    Show->SetLinkVisible(1, false);
    Show->SetLinkVisible(1, true);
    EXPECT_EQ(toolBar->widgetForAction(control->Action()), control->Control());
}

TEST_F(ToolBarTest, BarsDockOnlyAtTheTopAndEmptyBarsHide)
{
    for (const TBar* bar : Bars->Bars()) {
        EXPECT_EQ(bar->ToolBar()->allowedAreas(), Qt::TopToolBarArea);
        EXPECT_FALSE(bar->ToolBar()->isFloatable());
        EXPECT_EQ(Window->toolBarArea(bar->ToolBar()), Qt::TopToolBarArea);
    }
    EXPECT_TRUE(Edit->ToolBar()->isHidden());
    Edit->SetVisible(true);
    EXPECT_FALSE(Edit->ToolBar()->isHidden());
    // The navigator button is the bar's sole link, so hiding it leaves nothing to show. The tool
    // bar disappears while Visible() still answers true: the user's choice and what is on screen
    // are kept apart.
    Edit->SetLinkVisible(0, false);
    EXPECT_TRUE(Edit->ToolBar()->isHidden());
    EXPECT_TRUE(Edit->Visible());
    // The bar was added with row 1 and the other with row 0, so it has to begin a new line.
    EXPECT_TRUE(Window->toolBarBreak(Edit->ToolBar()));
}

TEST_F(ToolBarTest, RemovedItemsLeaveEveryBar)
{
    Bars->RemoveItem(QStringLiteral("dxBarButtonPrint"));
    EXPECT_EQ(Bars->FindItem(QStringLiteral("dxBarButtonPrint")), nullptr);
    // Five links were made in Build, and the removed item takes its link along.
    EXPECT_EQ(Show->LinkCount(), 4);
    EXPECT_FALSE(Shown(Show).contains(QStringLiteral("dxBarButtonPrint")));
    // The name differs from dxBarButtonRefresh in case alone and still counts as a duplicate.
    EXPECT_THROW(Bars->AddButton(QStringLiteral("DXBARBUTTONREFRESH"), nullptr, 1), EListError);
}

TEST_F(ToolBarTest, CustomisedLayoutComesBackFromTheIniFile)
{
    // Other sections of the file are kept.
    {
        // The closing brace destroys this QSettings, which writes the key to disk before
        // SaveToIniFile touches the file.
        QSettings other(IniPath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("Other/Key"), QStringLiteral("value"));
    }
    // After the move the order is refresh, static text, control, print, export. Position 2 in the
    // next call is therefore the control and no longer the print button, and the added button
    // becomes the sixth link.
    Show->MoveLink(4, 0);
    Show->SetLinkVisible(2, false);
    Show->AddLink(QStringLiteral("tbbtn_sidebar_clients"), true);
    Edit->SetVisible(true);
    Bars->SaveToIniFile(IniPath());
    // A copy, because Build destroys the bar it came from.
    const QVector<TBarLink> customised = Show->Links();

    Build();  // the design layout again, as at the next start
    // Five links against six: without this difference the comparison below would pass even if
    // loading did nothing.
    ASSERT_NE(Show->Links().size(), customised.size());
    Bars->LoadFromIniFile(IniPath());
    ASSERT_EQ(Show->LinkCount(), customised.size());
    for (int i = 0; i < customised.size(); ++i) {
        EXPECT_EQ(Show->Link(i).ItemName, customised[i].ItemName) << i;
        EXPECT_EQ(Show->Link(i).Visible, customised[i].Visible) << i;
        EXPECT_EQ(Show->Link(i).BeginGroup, customised[i].BeginGroup) << i;
    }
    EXPECT_TRUE(Edit->Visible());
    EXPECT_EQ(Shown(Show).last(), QStringLiteral("tbbtn_sidebar_clients"));
    QSettings check(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(check.value(QStringLiteral("Other/Key")).toString(), QStringLiteral("value"));

    // Saving again replaces the bar sections instead of piling them up.
    Bars->RemoveItem(QStringLiteral("tbbtn_sidebar_clients"));
    Bars->SaveToIniFile(IniPath());
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched because QSettings would present a section written twice as a
    // single group.
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("[Bar_ShowObjects]"), 1);
    EXPECT_FALSE(text.contains("tbbtn_sidebar_clients"));
}

TEST_F(ToolBarTest, IniFileNamingUnknownItemsOrNothingKeepsWhatItCan)
{
    const QVector<TBarLink> design = Show->Links();
    // One ini file and the number of links ShowObjects should have after loading it. A null text
    // stands for no file at all, which is different from an empty file.
    struct Case {
        const char* name;
        QByteArray text;
        int expectedLinks;  // -1: the design layout stays
    };
    // In the "unknown items dropped" case the list has four entries. The unknown ghost and the
    // lone "+" without a name fall out, which leaves the print button and the goods button, hence
    // 2.
    const Case cases[] = {
        {"no file", QByteArray(), -1},
        {"not an ini file", QByteArray("\x01\x02 garbage [[[ = = ="), -1},
        {"other sections only", QByteArray("[Other]\nKey=1\n"), -1},
        {"unknown items dropped",
         QByteArray("[BarManager]\nVersion=1\n[Bar_ShowObjects]\nLinks=\"+ghost,-dxBarButtonPrint,tbbtn_sidebar_goods,+\"\n"), 2},
        {"a bar the file does not name", QByteArray("[BarManager]\nVersion=1\n[Bar_Gone]\nLinks=dxBarButtonPrint\n"), -1},
        {"a closed bar that may not be closed", QByteArray("[BarManager]\n[Bar_ShowObjects]\nVisible=false\nRow=zz\n"), -1},
    };
    for (const Case& c : cases) {
        Build();
        // Clears away the previous case's file, so that a case with a null text really finds none.
        QFile::remove(IniPath());
        if (!c.text.isNull()) {
            QFile file(IniPath());
            // The QFile closes at the end of this block, which puts the text on disk before it is
            // loaded.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        }
        Bars->LoadFromIniFile(IniPath());
        if (c.expectedLinks < 0) {
            EXPECT_EQ(Show->LinkCount(), design.size()) << c.name;
        } else {
            EXPECT_EQ(Show->LinkCount(), c.expectedLinks) << c.name;
        }
        // The last case asks for Visible=false and a row that is not a number.
        // SetAllowClose(false) in Build keeps the bar open, and the unreadable row leaves it at 0.
        EXPECT_TRUE(Show->Visible()) << c.name;
        EXPECT_EQ(Show->Row(), 0) << c.name;
    }
    Build();
    Bars->LoadFromIniFile(IniPath());  // the last file again: hidden print link, goods button
    ASSERT_EQ(Show->LinkCount(), design.size());
}

TEST_F(ToolBarTest, CustomiseDialogEditsTheBars)
{
    // The dialog works on the live bars: each change below is checked on the bar right after it is
    // made, with no accepting step between.
    TFBarCustomize dialog(Bars);
    // Hidden categories are not offered; the bar list holds both bars.
    QStringList categories;
    for (int i = 0; i < dialog.CategoryBox()->count(); ++i)
        categories << dialog.CategoryBox()->itemText(i);
    EXPECT_EQ(categories, (QStringList{QStringLiteral("Default"), QStringLiteral("Objects")}));
    EXPECT_EQ(dialog.BarList()->count(), 2);
    // The bar that may not be closed has no tick to take away.
    EXPECT_FALSE(dialog.BarList()->item(0)->flags() & Qt::ItemIsUserCheckable);
    // Row 1 is EditObjects, which Build left closed.
    dialog.BarList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(Edit->Visible());

    dialog.SelectBar(QStringLiteral("ShowObjects"));
    ASSERT_EQ(dialog.LinkList()->count(), Show->LinkCount());
    // Rows of the link list match link positions, so unticking row 2 hides the print button.
    dialog.LinkList()->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Show->Link(2).Visible);

    // Index 1 is "Objects", which holds the two "tbbtn_" buttons in the order they were added.
    dialog.CategoryBox()->setCurrentIndex(1);
    ASSERT_EQ(dialog.CommandList()->count(), 2);
    EXPECT_EQ(dialog.CommandList()->item(1)->text(), QStringLiteral("sidebar_clients"));
    // The current row decides where a command goes: with row 0 selected, the new link lands at
    // position 1 and the old links 1 to 4 move up by one.
    dialog.LinkList()->setCurrentRow(0);
    dialog.AddCommand(1);
    ASSERT_EQ(Show->LinkCount(), 6);
    EXPECT_EQ(Show->Link(1).ItemName, QStringLiteral("tbbtn_sidebar_clients"));
    EXPECT_EQ(Shown(Show).at(1), QStringLiteral("tbbtn_sidebar_clients"));
    auto* button = qobject_cast<QToolButton*>(
        Show->ToolBar()->widgetForAction(Bars->FindItem(QStringLiteral("tbbtn_sidebar_clients"))->Action()));
    ASSERT_NE(button, nullptr);
    // The button was registered with the Caption style, which leaves the icon out.
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
}

}  // namespace
