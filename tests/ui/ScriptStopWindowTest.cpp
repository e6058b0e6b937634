// A script that runs on and on can be stopped from the window: the stop window comes up over the
// main window, its button or Esc ends the run as an abort, and the edit the script began is gone.

#include "UiTestSupport.h"
#include "bizobjects/BizObjectLoader.h"
#include "scripting/ScriptHost.h"
#include "ui/ScriptServices.h"
#include "ui/ScriptStopWindow.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

class ScriptStopWindowTest : public UiTest::TWindowFixture {
protected:
    TFmain* StartWithScripts()
    {
        TStartupOptions options;
        options.Setup = Setup(QStringLiteral("ivanova"));
        options.ShowSplash = false;
        options.Setup.ScriptServices = true;
        Windows = CreateApplicationWindows(options);
        return Windows->MainWindow.get();
    }

    // Runs the text as a PASCAL script of obj20 (whose rows are the clients).
    void RunScript(const QString& text)
    {
        TBizObject* object = GetBizObject(*Windows->MainWindow->DM(), QStringLiteral("obj20"));
        object->SetFieldProperty(QStringLiteral("spin"), QStringLiteral("linkobject"), TVariant(QStringLiteral("PASCAL")));
        object->SetFieldProperty(QStringLiteral("spin"), QStringLiteral("properties"), TVariant(text));
        object->RunScript(QStringLiteral("spin"), {TVariant(0)}, 0);
    }
};

const QString EndlessEdit = QStringLiteral("var o: TBizObject;\n"
                                           "begin\n"
                                           "  o := TBizObject.Create('obj20');\n"
                                           "  o.SetFieldValue('name', 'half done');\n"
                                           "  while True do ;\n"
                                           "end.");

TEST_F(ScriptStopWindowTest, TheButtonOrEscStopsTheRunAndItsEditIsCancelled)
{
    MakeDataFile();
    TFmain* window = StartWithScripts();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TScriptSession* host = TScriptSession::Current();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->StopControl(), nullptr) << "the window offers the stop window of its own";

    enum class TWay { Button, Escape };
    for (const TWay way : {TWay::Button, TWay::Escape}) {
        SCOPED_TRACE(way == TWay::Button ? "button" : "Esc");
        // No delay, so the window comes up at the first look-in of the run.
        TScriptStopWindow stopWindow(window, std::chrono::milliseconds(0));
        host->SetStopControl(&stopWindow);
        bool shown = false;
        QString caption;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QDialog* dialog = stopWindow.Window();
            if (!dialog || shown)
                return;
            shown = true;
            caption = stopWindow.StopButton()->text();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            if (way == TWay::Button) {
                stopWindow.StopButton()->click();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog, &escape);
            }
        });
        user.start(5);
        EXPECT_THROW(RunScript(EndlessEdit), EAbort);
        user.stop();
        host->SetStopControl(nullptr);

        EXPECT_TRUE(shown);
        EXPECT_EQ(caption, QStringLiteral("Остановить"));
        EXPECT_EQ(stopWindow.Window(), nullptr) << "the window goes with the run";
        EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
        TDataSet& clients = GetBizObject(*window->DM(), QStringLiteral("obj20"))->DataSet();
        EXPECT_EQ(clients.State(), TDataSetState::Browse);
        EXPECT_EQ(clients.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Ромашка"));
        EXPECT_FALSE(clients.ControlsDisabled());
    }

    // After a stop the next run starts afresh; one that ends before the delay ends as usual.
    TScriptStopWindow patient(window, std::chrono::hours(1));
    host->SetStopControl(&patient);
    EXPECT_NO_THROW(RunScript(QStringLiteral("var i, n: Integer;\nbegin\n  for i := 1 to 2000000 do n := n + i;\nend.")));
    host->SetStopControl(nullptr);
    EXPECT_EQ(patient.Window(), nullptr);
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

}  // namespace
