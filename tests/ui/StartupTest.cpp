// The program coming up on real data files: the order of the start-up, the boxes of a failed
// start, the window for administrators and for other users, and the order of the shutdown.

#include "UiTestSupport.h"

#include "ui/UAbout.h"
#include "ui/UILView.h"
#include "ui/UfilterDlg.h"
#include "widgets/ImageList.h"
#include "widgets/NavBar.h"
#include "widgets/StatusPanels.h"
#include "viewstore/cxGridViewStore.h"
#include "util/ErrorBox.h"
#include "util/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTranslator>
#include <QLabel>
#include <QPushButton>

using namespace UiTest;

namespace {

// Takes the program through whole start-ups and shutdowns and checks what is on screen, in the
// message boxes and on disk at each stage. Most tests make a data file, call Start() with a login
// and end with Stop(). Those that must look into the middle of a start-up fill TStartupOptions
// themselves and put their checks into PrepareSession, which runs before the connection is opened.
// A failed start is seen in Windows->Terminated together with the boxes kept in Dialogs. The last
// test needs no window and stands outside the fixture.
class StartupTest : public TWindowFixture {};

TEST_F(StartupTest, WindowsComeUpInOrderBehindTheSplash)
{
    MakeDataFile();
    TStartupOptions options;
    options.ShowSplash = true;
    // Only the PrepareSession of this setup is used. The hook below takes its place in the options
    // and calls it first, so the data module is still prepared as usual.
    const TFmain::TSetup session = Setup(QStringLiteral("ivanova"));
    // What stands when the session is about to open: the splash on screen, the window's parts
    // made, no image-list window yet.
    bool checked = false;
    options.Setup.PrepareSession = [&](TDM& dm) {
        session.PrepareSession(dm);
        // Set before the assertions, since a failing ASSERT leaves only the lambda. The flag tells
        // the test that the hook ran at all; without it, a hook that was never called would pass
        // unnoticed.
        checked = true;
        TFAbout* splash = nullptr;
        // The splash is searched for by type among the top-level widgets, and only a visible one
        // counts.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<TFAbout*>(widget); about && about->isVisible())
                splash = about;
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->LabelInit()->isVisible());
        EXPECT_EQ(splash->LabelInit()->text(), QStringLiteral("Инициализация..."));
        EXPECT_FALSE(splash->OkButton()->isVisible());
        TFmain* window = Fmain();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->DM(), &dm);
        EXPECT_NE(window->FilterDlg(), nullptr);
        ASSERT_NE(window->GridViewStore(), nullptr);
        EXPECT_EQ(window->GridViewStore()->StoreName(), QStringLiteral("marrowgate"));
        EXPECT_EQ(window->GridViewStore()->Folder(), ExecutableFolder());
        // Fixes the moment of the hook: the window and its parts exist, but the session is still
        // closed. The same connection is checked to be open once the windows are made.
        EXPECT_FALSE(dm.Conn().Connected());
        EXPECT_EQ(ApplicationTitle(), QStringLiteral("TAVRO™ Marrowgate"));
    };
    Windows = CreateApplicationWindows(options);
    ASSERT_TRUE(checked);
    ASSERT_FALSE(Windows->Terminated);
    ASSERT_NE(Windows->ImageListView, nullptr);
    TFmain* window = Windows->MainWindow.get();
    EXPECT_TRUE(window->DM()->Conn().Connected());
    // The splash is gone before the message loop runs.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFAbout*>(widget), nullptr);
    // The image-list window shows the window's two lists.
    EXPECT_EQ(Windows->ImageListView->windowTitle(), QStringLiteral("Image List"));
    // The image-list window is made together with the main window but stays hidden until its
    // action asks for it.
    EXPECT_FALSE(Windows->ImageListView->isVisible());
    window->Action(QStringLiteral("ActionShowImageList"))->trigger();
    EXPECT_TRUE(Windows->ImageListView->isVisible());
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

// A splash that stayed on top could cover a box the user has to answer, so it must hide as soon as
// another window is shown.
TEST_F(StartupTest, SplashStepsAsideForABoxOfTheStartUp)
{
    MakeDataFile();
    TStartupOptions options;
    options.ShowSplash = true;
    const TFmain::TSetup session = Setup(QStringLiteral("ivanova"));
    bool hidden = false;
    options.Setup.PrepareSession = [&](TDM& dm) {
        session.PrepareSession(dm);
        TFAbout* splash = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<TFAbout*>(widget); about && about->isVisible())
                splash = about;
        ASSERT_NE(splash, nullptr);
        QWidget box;  // a message box of the start-up would be such a window
        box.show();
        // Read while the box still stands and without running an event loop, so the splash has to
        // react to the showing itself and not to a later event.
        hidden = splash->isHidden();
    };
    Windows = CreateApplicationWindows(options);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(Windows->Terminated);
}

// The expected text is a function because one message contains the path of the data file, which is
// known only at run time. The lambdas in the table capture nothing, so they convert to plain
// function pointers.
struct TFailureCase {
    const char* Name;
    const char* Login;
    bool RemoveDataFile;
    QString (*Expected)(const QString& dataFile);
};

TEST_F(StartupTest, FailedStartShowsOneBoxAndEndsWithoutTheWindow)
{
    const TFailureCase cases[] = {
        {"missing data file", "ivanova", true,
         [](const QString& dataFile) {
             return QStringLiteral("Ошибка соединения с базой:\r\"File \"%1\" not found\"").arg(dataFile);
         }},
        {"no access", "stranger", false, [](const QString&) { return QStringLiteral("Нет доступа."); }},
        {"role without views", "noviews", false,
         [](const QString&) {
             // The login is given as noviews, but the message names the user in capitals.
             return QStringLiteral("Ошибка соединения с базой:\r\"Пользователю \"NOVIEWS\" не присвоена роль.\"");
         }},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The records outlive a single case, and each case expects exactly one box, so the earlier
        // ones have to go first.
        Dialogs->Clear();
        // Without ANONIMOUS a stranger is refused.
        MakeDataFile(StandardViews(), {QStringLiteral("update tavro_users set status=0 where login='ANONIMOUS'")});
        // The file is made anew for every case and then removed here, so the first case does not
        // leave the following ones without data.
        if (c.RemoveDataFile)
            QFile::remove(DataFile);
        TFmain* window = Start(QString::fromLatin1(c.Login));
        // After a refused session the window object still exists, though it is not shown. This
        // differs from an exception during its making, which leaves no window at all.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(Windows->Terminated);
        EXPECT_TRUE(window->TerminationRequested());
        // An ASSERT, because the lines after it read the first record and would go out of range on
        // an empty list.
        ASSERT_EQ(Dialogs->Records().size(), 1) << Dialogs->Texts().join(u'|').toStdString();
        EXPECT_EQ(Dialogs->Records()[0].text, c.Expected(DataFile));
        EXPECT_EQ(Dialogs->Records()[0].caption, QStringLiteral("TAVRO™ Marrowgate"));
        EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Error);
        // Nothing of the population ran: no operations, no start object, no layout files.
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->DM()->Conn().Connected());
        EXPECT_EQ(window->NavBar()->GroupCount(), 1);  // the design-time "Управление" only
        EXPECT_TRUE(window->PanelObjectLists()->isHidden());
        // The shutdown is where the layout files are normally written, so their absence means
        // something only after Stop(). The working copy must be gone by then too.
        Stop();
        EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(PerUserFile(QStringLiteral("bar.ini"))));
        EXPECT_FALSE(QFile::exists(PerUserFile(QStringLiteral("props.ini"))));
    }
}

// An exception that is not a refused connection is shown as its class name and its message on
// separate lines, and the window half made by then is released.
TEST_F(StartupTest, ExceptionWhileTheWindowIsMadeShowsClassAndMessage)
{
    MakeDataFile();
    TStartupOptions options;
    options.ShowSplash = false;
    options.Setup.PrepareSession = [](TDM&) { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); };
    Windows = CreateApplicationWindows(options);
    EXPECT_TRUE(Windows->Terminated);
    EXPECT_EQ(Windows->MainWindow, nullptr);
    EXPECT_EQ(Windows->ImageListView, nullptr);
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("EConvertError\r\n'x' is not a valid integer value"));
    // The global window pointer must be cleared as well, or later code would reach a window that
    // no longer exists.
    EXPECT_EQ(Fmain(), nullptr);
    EXPECT_TRUE(TempEntries().isEmpty());
}

// The captions hold characters beyond Latin-1 and are read as UTF-8 below, while the logins are
// plain ASCII.
struct TRoleCase {
    const char* Login;
    const char* Caption;
    bool Admin;
};

TEST_F(StartupTest, CaptionAdministrationAndDefaultFilterFollowTheRole)
{
    const TRoleCase cases[] = {
        {"anybody", "TAVRO™ Marrowgate [Администраторы]", true},
        {"ivanova", "TAVRO™ Marrowgate [Операторы]", false},
        {"plain", "TAVRO™ Marrowgate", false},
    };
    MakeDataFile();
    // All three logins start on the same data file; Stop() at the end of each round closes one
    // session before the next begins.
    for (const TRoleCase& c : cases) {
        SCOPED_TRACE(c.Login);
        TFmain* window = Start(QString::fromLatin1(c.Login));
        ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.Caption));
        // The desktop appends Qt's application display name to every window title that does not
        // end with it, so that name must not be the caption: the caption would show twice.
        EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(QStringLiteral("TAVRO")));
        EXPECT_EQ(ApplicationTitle(), QStringLiteral("TAVRO™ Marrowgate"));
        // The administration group must exist for an administrator and be missing altogether for
        // the others, not merely hidden.
        EXPECT_EQ(window->NavBar()->FindGroup(QStringLiteral("NBGAdmin")) != nullptr, c.Admin);
        // The filter dialog itself is not open here, so the check box is asked for its own hidden
        // flag; isVisible() would be false for every role.
        EXPECT_EQ(window->FilterDlg()->CBSaveToBase()->isHidden(), !c.Admin);
        EXPECT_EQ(window->FilterDlg()->CBSaveToBase()->text(), QStringLiteral("Сохранить в качестве фильтра по умолчанию"));
        Stop();
    }
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

// Uses the data and settings files built with the program in place of a made one, so it also
// checks that the demo data fit the start-up.
TEST_F(StartupTest, DemoDataFileOpensOnTheStartObject)
{
    const QString bin = QStringLiteral(GMD_BINARY_DIR "/bin/");
    ASSERT_TRUE(QFile::exists(bin + QStringLiteral("gmd.mdb"))) << "the demo data file is built with the program";
    DataFile = bin + QStringLiteral("gmd.mdb");
    SettingsFile = bin + QStringLiteral("gmd.ini");
    TFmain* window = Start(QStringLiteral("smirnov"));
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TAVRO™ Marrowgate [Операторы]"));
    QStringList groups;
    for (int i = 0; i < window->NavBar()->GroupCount(); ++i)
        groups << window->NavBar()->Group(i)->Caption();
    EXPECT_TRUE(groups.contains(QStringLiteral("Справочники"))) << groups.join(u',').toStdString();
    EXPECT_TRUE(groups.contains(QStringLiteral("Продажи")));
    EXPECT_FALSE(groups.contains(QStringLiteral("Управление")));
    // Both roles of the demo start with the orders, in the group "Продажи".
    ASSERT_NE(window->NavBar()->ActiveGroup(), nullptr);
    EXPECT_EQ(window->NavBar()->ActiveGroup()->Caption(), QStringLiteral("Продажи"));
    EXPECT_FALSE(window->PanelObjectLists()->isHidden());
    // Compared in lower case, since the two names may differ in case and still mean the same
    // object.
    EXPECT_EQ(window->ActiveLevelName().toLower(), window->DM()->StartObjectName().toLower());
    // The user is told that the changes of this run end with it.
    EXPECT_EQ(window->SBar()->PanelText(TStatusPanels::TextPanel), u"Изменения не сохранятся после выхода");
    Stop();
    EXPECT_TRUE(TempEntries().isEmpty());
}

// The order checked is: layout files first, then the object views, then the grid view store, and
// at the end no working copy is left. The callback runs in the middle of Stop(), the one moment at
// which this order can be seen.
TEST_F(StartupTest, ShutdownSavesTheLayoutAndDeletesTheWorkingCopy)
{
    MakeDataFile();
    TGridViewStore* store = nullptr;
    int savesBefore = 0;
    bool viewsClosed = false;
    bool layoutSavedBeforeViewsClosed = false;
    // Has to be set before Start(). The callback holds store and savesBefore by reference, so it
    // sees the values filled in later, before Stop().
    ObjectViews = [&](TFmain&) {
        auto views = std::make_unique<TWatchedObjectViews>();
        views->Closed = [&] {
            viewsClosed = true;
            layoutSavedBeforeViewsClosed =
                QFile::exists(PerUserFile(QStringLiteral("props.ini"))) && QFile::exists(PerUserFile(QStringLiteral("bar.ini")));
            EXPECT_EQ(store->SaveCount(), savesBefore);  // the view store is saved last
        };
        return views;
    };
    TFmain* window = Start(QStringLiteral("ivanova"));
    ASSERT_FALSE(Windows->Terminated);
    ASSERT_FALSE(TempEntries().isEmpty());  // the working copy while the session is open
    // Makes the views now, so that the shutdown has something to close; otherwise the callback
    // would have no views to come from.
    ASSERT_NE(window->MakeObjectViews(), nullptr);
    store = window->GridViewStore();
    savesBefore = store->SaveCount();
    // The store belongs to the window, so its pointer must not be used after this line; the save
    // count is therefore compared inside the callback.
    Stop();
    EXPECT_TRUE(viewsClosed);
    EXPECT_TRUE(layoutSavedBeforeViewsClosed);
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

}  // namespace

TEST(StandardDialogsTest, StandardButtonsSpeakRussian)
{
    // Widgets cannot be made without a QApplication, and this test has no fixture to bring one.
    EnsureApplication();
    QTranslator* translator = LoadQtTranslations();
    ASSERT_NE(translator, nullptr) << "Qt's Russian translations are not installed";
    // Made after the translations are loaded, because the box takes the texts of its standard
    // buttons when it creates them.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // The ampersand marks the shortcut letter, and its place depends on the translation, so it is
    // removed before comparing.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    // Taken out again so that the Russian texts do not reach tests that run later in the same
    // process.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
