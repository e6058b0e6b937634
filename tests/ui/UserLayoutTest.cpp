// The per-user layout files: props.ini with the window's properties (the record editor position,
// the navigation bar's closed state) and bar.ini with the user's customised bars, written at the
// end of one run and restored at the start of the next. Also the record editor position itself
// and the prompt for pending edits.

#include "UiTestSupport.h"

#include "bizobjects/BizObjectLoader.h"
#include "widgets/ToolBarManager.h"

#include <QSettings>
#include <QSplitter>
#include <QToolBar>

using namespace UiTest;

namespace {

// Runs the main window on a temporary installation, in several tests more than once, and compares
// what one run leaves in the per-user files with what the next one shows. Each test starts with a
// new data file; Start builds the window and Stop destroys it, and the files are examined only
// after Stop. A test that needs a given starting state writes it before Start. The last two tests
// use the same window for pending edits and refreshing, with the Dialogs member supplying answers
// and recording messages.
class UserLayoutTest : public TWindowFixture {
protected:
    // The base SetUp comes first because it fills in the paths MakeDataFile writes to. With the
    // standard views the login ivanova has role 12, which sees objects 20 and 21 and starts on 20.
    void SetUp() override
    {
        TWindowFixture::SetUp();
        MakeDataFile();
    }

    // Call it before Start. The QSettings object writes its changes when it is destroyed at the
    // end of this method, so the file is complete by the time the window reads it. The key lands
    // in the [Fmain] section.
    void WriteProps(const QString& key, const QVariant& value)
    {
        QDir().mkpath(UserData + QStringLiteral("/tavro/marrowgate"));
        QSettings props(PerUserFile(QStringLiteral("props.ini")), QSettings::IniFormat);
        props.setValue(QStringLiteral("Fmain/") + key, value);
    }
};

// Stored goes into props.ini; Restored is what the window must report and also write back.
// Vertical stacks the panes, so GridIndex 1 for position 2 means another pane stands above the
// grid.
struct TPositionCase {
    int Stored;
    int Restored;
    Qt::Orientation Orientation;
    int GridIndex;  // where the grid stands in the splitter
};

TEST_F(UserLayoutTest, RecordEditorPositionIsRestoredAndOutOfRangeMeansRight)
{
    const TPositionCase cases[] = {
        {0, 0, Qt::Horizontal, 0}, {1, 1, Qt::Vertical, 0},    {2, 2, Qt::Vertical, 1},
        {5, 0, Qt::Horizontal, 0}, {-1, 0, Qt::Horizontal, 0},
    };
    // The turns share one user folder, so each overwrites the position the last run left. A stored
    // 5 shows as 0, and after Stop the file holds 0 too: the corrected value replaces the bad one.
    for (const TPositionCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        WriteProps(QStringLiteral("VGPosition"), c.Stored);
        TFmain* window = Start(QStringLiteral("ivanova"));
        ASSERT_FALSE(Windows->Terminated);
        EXPECT_EQ(window->VGPosition(), c.Restored);
        EXPECT_EQ(window->property("VGPosition").toInt(), c.Restored);
        EXPECT_EQ(window->ObjectsSplitter()->orientation(), c.Orientation);
        EXPECT_EQ(window->ObjectsSplitter()->indexOf(window->ObjectsGrid()), c.GridIndex);
        Stop();
        QSettings props(PerUserFile(QStringLiteral("props.ini")), QSettings::IniFormat);
        EXPECT_EQ(props.value(QStringLiteral("Fmain/VGPosition")).toInt(), c.Restored);
    }
}

TEST_F(UserLayoutTest, EditorPositionButtonCycles)
{
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated);
    TBarItem* button = window->BarManager()->FindItem(QStringLiteral("dxBarButtonVGPos"));
    ASSERT_NE(button, nullptr);
    QList<int> seen;
    // No props.ini exists yet, so the position starts at 0. Four presses rather than three show
    // the wrap from 2 to 0 and the start of the next round.
    for (int i = 0; i < 4; ++i) {
        button->Action()->trigger();
        seen << window->VGPosition();
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 0, 1}));
}

TEST_F(UserLayoutTest, CollapsedNavigationBarIsStoredAsTrueAndCollapsesAgain)
{
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated);
    window->show();
    EXPECT_FALSE(window->NavBarVisible());
    // The value reads the opposite of its name: true means collapsed. A new window reports false,
    // and setting true brings the first splitter size to 0.
    window->SetNavBarVisible(true);
    EXPECT_EQ(window->NavSplitter()->sizes().value(0), 0);
    Stop();
    {
        // The block ends this reader before the next run opens the same file.
        QSettings props(PerUserFile(QStringLiteral("props.ini")), QSettings::IniFormat);
        EXPECT_TRUE(props.value(QStringLiteral("Fmain/NavBarVisible")).toBool());
        // Only the navigation bar was changed in this run, yet the whole set of properties has to
        // be written.
        for (const char* key : {"Height", "Left", "Top", "Width", "WindowState", "VGPosition", "NavBarVisible"})
            EXPECT_TRUE(props.contains(QStringLiteral("Fmain/") + QLatin1String(key))) << key;
    }

    window = Start(QStringLiteral("ivanova"));
    window->show();
    EXPECT_TRUE(window->NavBarVisible());
    EXPECT_EQ(window->NavSplitter()->sizes().value(0), 0);
    // Opened again, it takes its width back and the next run keeps it open.
    window->SetNavBarVisible(false);
    EXPECT_GT(window->NavSplitter()->sizes().value(0), 0);
    Stop();
    QSettings props(PerUserFile(QStringLiteral("props.ini")), QSettings::IniFormat);
    EXPECT_FALSE(props.value(QStringLiteral("Fmain/NavBarVisible")).toBool());
}

TEST_F(UserLayoutTest, WindowGeometryIsRestored)
{
    // Only two keys are stored, so the size must be restored even when position and window state
    // are absent.
    WriteProps(QStringLiteral("Width"), 900);
    WriteProps(QStringLiteral("Height"), 600);
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated);
    EXPECT_EQ(window->size(), QSize(900, 600));
}

TEST_F(UserLayoutTest, CustomisedBarIsRestoredFromBarIni)
{
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated);
    TBar* bar = window->BarManager()->FindBar(QStringLiteral("ShowObjects"));
    ASSERT_NE(bar, nullptr);
    const QString operation = QStringLiteral("tbbtn_") + window->DM()->ALBar().Action(0)->Name();
    const int links = bar->LinkCount();
    // The user adds an operation's button, hides the print button and moves the refresh button first.
    bar->AddLink(operation, true);
    // -1 marks a link that was not found; the two assertions below stop the test before such an
    // index reaches the bar.
    int print = -1, refresh = -1;
    for (int i = 0; i < bar->LinkCount(); ++i) {
        if (bar->Link(i).ItemName == QLatin1String("dxBarButtonPrint"))
            print = i;
        if (bar->Link(i).ItemName == QLatin1String("dxBarButtonRefresh"))
            refresh = i;
    }
    ASSERT_GE(print, 0);
    ASSERT_GE(refresh, 0);
    // Hide before moving, because the move can shift the print button. With print at 3 and refresh
    // at 5, moving refresh to 0 puts print at 4, and the index found above would hide the wrong
    // link.
    bar->SetLinkVisible(print, false);
    bar->MoveLink(refresh, 0);
    // A copy taken while the bar exists; Stop destroys the bar together with its window.
    const QVector<TBarLink> customised = bar->Links();
    Stop();
    ASSERT_TRUE(QFile::exists(PerUserFile(QStringLiteral("bar.ini"))));

    // The old bar pointer died with the first window, so the bar is looked up again. The asserted
    // count also keeps the index into the copied links in range.
    window = Start(QStringLiteral("ivanova"));
    bar = window->BarManager()->FindBar(QStringLiteral("ShowObjects"));
    ASSERT_EQ(bar->LinkCount(), links + 1);
    for (int i = 0; i < bar->LinkCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->Link(i).ItemName, customised[i].ItemName);
        EXPECT_EQ(bar->Link(i).Visible, customised[i].Visible);
        EXPECT_EQ(bar->Link(i).BeginGroup, customised[i].BeginGroup);
    }
    EXPECT_EQ(bar->Link(0).ItemName, QStringLiteral("dxBarButtonRefresh"));
}

TEST_F(UserLayoutTest, DamagedLayoutFilesLeaveTheDesignLayout)
{
    // QFile does not create missing folders, and no run has made this one yet.
    QDir().mkpath(UserData + QStringLiteral("/tavro/marrowgate"));
    for (const char* name : {"bar.ini", "props.ini"}) {
        QFile file(PerUserFile(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both files get unreadable bytes followed by a readable section with bad values, so
        // parsing and range checks are both tried: "abc" must end as position 0 and -5 as a width
        // of at least 200.
        file.write("\x01\x02[[[=\n\xff\xfe garbage\n[Fmain]\nVGPosition=abc\nWidth=-5\n");
    }
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    EXPECT_EQ(window->VGPosition(), 0);
    EXPECT_GE(window->width(), 200);
    TBar* bar = window->BarManager()->FindBar(QStringLiteral("ShowObjects"));
    EXPECT_EQ(bar->Link(0).ItemName, QStringLiteral("dxBarStatic1"));
}

// ---- Pending edits ------------------------------------------------------------------------------

struct TPendingCase {
    TMsgResult Answer;
    bool Confirmed;
    TDataSetState StateAfter;
    const char* NameAfter;  // what the row holds in the database afterwards
};

TEST_F(UserLayoutTest, PendingEditIsPostedCancelledOrKeptAsTheUserAnswers)
{
    // The cases count on each Start beginning with the row as MakeDataFile wrote it: the No case
    // expects "Ромашка" although the Yes case before it has posted "Василёк".
    const TPendingCase cases[] = {
        {TMsgResult::Yes, true, TDataSetState::Browse, "Василёк"},
        {TMsgResult::No, true, TDataSetState::Browse, "Ромашка"},
        {TMsgResult::Cancel, false, TDataSetState::Edit, "Ромашка"},
    };
    for (const TPendingCase& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        TFmain* window = Start(QStringLiteral("ivanova"));
        ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
        ASSERT_EQ(window->ActiveLevelName(), QStringLiteral("obj20"));
        TDataSet* clients = GetBizObject(*window->DM(), QStringLiteral("obj20"))->GetDataSet();
        ASSERT_TRUE(clients->Active());
        // In browse state nothing is asked.
        EXPECT_TRUE(window->ConfirmPendingEdits());
        EXPECT_TRUE(Dialogs->Records().isEmpty());

        clients->Edit();
        clients->FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("Василёк")));
        // The answer is queued before the call that asks, since ConfirmPendingEdits returns only
        // once it has one.
        Dialogs->QueueAnswer(c.Answer);
        EXPECT_EQ(window->ConfirmPendingEdits(), c.Confirmed);
        ASSERT_EQ(Dialogs->Records().size(), 1);
        EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Данные в режиме изменения. Сохранить?"));
        EXPECT_EQ(Dialogs->Records()[0].buttons, TMsgButtons::YesNoCancel);
        EXPECT_EQ(clients->State(), c.StateAfter);
        // After Cancel the edit is still open; it is dropped here so that Stop finds nothing
        // pending.
        if (clients->State() != TDataSetState::Browse)
            clients->Cancel();
        // A separate dataset reads the stored row, not the edit buffer of clients. It comes from
        // the window's data module, so it is released before Stop.
        std::unique_ptr<TDataSet> check = window->DM()->CreateDataSet();
        check->SetCommandText(QStringLiteral("select name from clients where id=1"));
        check->Open();
        EXPECT_EQ(check->Fields(0).AsString(), QString::fromUtf8(c.NameAfter));
        check.reset();
        Stop();
        // The next turn expects no records at first and exactly one after the question.
        Dialogs->Clear();
    }
}

TEST_F(UserLayoutTest, RefreshReadsTheActiveObjectsRowsAgain)
{
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TDataSet* clients = GetBizObject(*window->DM(), QStringLiteral("obj20"))->GetDataSet();
    ASSERT_EQ(clients->RecordCount(), 1);
    // The rows are inserted past the open dataset, which can learn of them only by reading again:
    // 1 row, then 2 after the refresh and 3 after the hard refresh.
    TCommand& command = window->DM()->ADOEditDataCommand();
    command.SetCommandText(QStringLiteral("insert into clients values (2, 'Лютик')"));
    command.Execute();
    window->Action(QStringLiteral("ActionRefresh"))->trigger();
    EXPECT_EQ(clients->RecordCount(), 2);
    command.SetCommandText(QStringLiteral("insert into clients values (3, 'Клевер')"));
    command.Execute();
    window->Action(QStringLiteral("ActionHardRefresh"))->trigger();
    EXPECT_EQ(clients->RecordCount(), 3);
    EXPECT_EQ(window->Action(QStringLiteral("ActionRefresh"))->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(window->Action(QStringLiteral("ActionHardRefresh"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    // Without an active level nothing happens, and a failure is swallowed.
    window->SetActiveLevelName(QString());
    window->Action(QStringLiteral("ActionRefresh"))->trigger();
    command.SetCommandText(QStringLiteral("drop table clients"));
    command.Execute();
    // The level is set again so that the hard refresh really reads the dropped table instead of
    // stopping for want of an active object.
    window->SetActiveLevelName(QStringLiteral("obj20"));
    window->Action(QStringLiteral("ActionHardRefresh"))->trigger();
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

}  // namespace
