// The script host lives exactly as long as the window's session and reaches the window through
// the script window services.

#include "UiTestSupport.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptWindow.h"
#include "ui/ScriptServices.h"
#include "widgets/StatusPanels.h"

namespace {

class ScriptServicesTest : public UiTest::TWindowFixture {
protected:
    TFmain* StartWithScripts()
    {
        TStartupOptions options;
        options.Setup = Setup(QStringLiteral("ivanova"));
        options.ShowSplash = false;
        options.Setup.ScriptServices = true;
        bool hostBeforeSession = false;
        options.Setup.PrepareSession = [prepare = options.Setup.PrepareSession, &hostBeforeSession](TDM& dm) {
            prepare(dm);
            hostBeforeSession = TScriptSession::Current() != nullptr;
        };
        Windows = CreateApplicationWindows(options);
        // The services are made after the data module is prepared and before the session opens.
        EXPECT_FALSE(hostBeforeSession);
        return Windows->MainWindow.get();
    }
};

TEST_F(ScriptServicesTest, HostComesWithTheSessionAndGoesBeforeTheDataModule)
{
    MakeDataFile();
    TFmain* window = StartWithScripts();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TScriptSession* host = TScriptSession::Current();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(&host->DM(), window->DM());

    // Scripts see the window: the active object, the status text.
    window->SetActiveLevelName(QStringLiteral("ORDERS"));
    ASSERT_NE(ScriptWindow(), nullptr);
    EXPECT_EQ(ScriptWindow()->CurrentBizObject(), QStringLiteral("ORDERS"));
    ScriptWindow()->SetStatusText(QStringLiteral("Готово"));
    EXPECT_EQ(window->SBar()->HintText(), QStringLiteral("Готово"));
    // The window's script actions reach the host it owns.
    ASSERT_NE(window->ScriptServices(), nullptr);
    EXPECT_EQ(&window->ScriptServices()->Host(), host);
    EXPECT_FALSE(host->IncludesFromFiles());
    window->Action(QStringLiteral("ActionIncFromFile"))->trigger();
    EXPECT_TRUE(host->IncludesFromFiles());

    // The shutdown lets the services go with the session (the destructor runs it once more).
    window->Shutdown();
    EXPECT_EQ(window->ScriptServices(), nullptr);
    EXPECT_EQ(TScriptSession::Current(), nullptr);
    Stop();
    EXPECT_EQ(TScriptSession::Current(), nullptr);
    EXPECT_EQ(ScriptWindow(), nullptr);
}

TEST_F(ScriptServicesTest, FailedSessionReleasesTheHostToo)
{
    // No data file: the start-up ends with its connection-error box.
    TFmain* window = StartWithScripts();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->TerminationRequested());
    Stop();
    EXPECT_EQ(TScriptSession::Current(), nullptr);
}

}  // namespace
