// The script dialogs in the running window: the progress bar of the status bar and its drawing
// rule, what a user operation leaves behind, a stored user operation that asks, lets the user
// pick a client, shows progress and a wait window, and the application-version dialog.

#include "ModalAnswers.h"
#include "UiTestSupport.h"

#include "bizobjects/BizObjectLoader.h"
#include "bizobjects/RunScript.h"
#include "scripting/ScriptDialogs.h"
#include "scripting/ScriptHost.h"
#include "startup/UserFuncAction.h"
#include "ui/ScriptServices.h"
#include "ui/UAppVersion.h"
#include "ui/UGridSelect.h"
#include "ui/UMultiControlDlg.h"
#include "ui/UWaitWin.h"
#include "ui/UinputDialog.h"
#include "widgets/EditorKinds.h"
#include "widgets/StatusPanels.h"
#include "widgets/TableView.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Runs the main window on a freshly made data file and drives the dialogs that PASCAL scripts and
// the version command open in it. StartWithScripts() makes the window with script services
// switched on, RunPascal() hands a text to the current script session, and the outcome is read
// from the window's widgets, from FWaitWin() or from the database. Modal dialogs hold up the code
// that opens them, so their answers are queued in TModalAnswers before the action is triggered.
// The version tests have a fixture of their own, which sets the stored version first and reads it
// back after the dialog.
class ScriptDialogsInTheWindowTest : public UiTest::TWindowFixture {
protected:
    // Checks with EXPECT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a pointer. The caller therefore has to assert that the
    // window is not null before using it.
    TFmain* StartWithScripts()
    {
        TStartupOptions options;
        options.Setup = Setup(QStringLiteral("ivanova"));
        // Must be set before CreateApplicationWindows(), which reads the options; RunPascal()
        // needs the script session that comes with these services.
        options.Setup.ScriptServices = true;
        Windows = CreateApplicationWindows(options);
        TFmain* window = Windows->MainWindow.get();
        EXPECT_NE(window, nullptr);
        if (window) {
            window->SetErrorLogPath(ErrorLog);
            EXPECT_FALSE(window->TerminationRequested()) << Dialogs->Texts().join(u'|').toStdString();
        }
        return window;
    }

    // Runs a PASCAL text as the host runs a script entry.
    void RunPascal(const QString& text)
    {
        // The ASSERT below leaves only this helper when there is no session; the calling test runs
        // on with the failure recorded.
        TScriptSession* host = TScriptSession::Current();
        ASSERT_NE(host, nullptr);
        host->Run(TScriptRun{nullptr, QStringLiteral("probe"), QStringLiteral("PASCAL"), text, {TVariant(0)}});
    }

    // Gives the first field of the first row, or Null when the query finds nothing, so a missing
    // row shows up as a failed comparison in the caller.
    TVariant Scalar(TFmain& window, const QString& sql)
    {
        std::unique_ptr<TDataSet> work = window.DM()->CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        return work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
    }
};

// The rule under test: a position is drawn when it is at least a hundredth of the maximum away
// from the one last drawn, or when it lies before it. Positions in between leave the bar's value
// alone.
TEST_F(ScriptDialogsInTheWindowTest, ProgressIsDrawnInStatusPanelOneForMovesOfAHundredth)
{
    MakeDataFile();
    TFmain* window = StartWithScripts();
    ASSERT_NE(window, nullptr);
    QProgressBar* bar = window->SBar()->DisplayProgress();
    // The bar has to sit inside the container of the status bar; a bar with the right values in
    // another place would pass the remaining checks.
    ASSERT_TRUE(window->SBar()->ProgressContainer()->isAncestorOf(bar));
    EXPECT_TRUE(bar->isHidden());

    // A position before any maximum moves the hidden bar and shows nothing.
    RunPascal(QStringLiteral("begin ShowProgress(7); end."));
    // isHidden() reads the bar's own flag. isVisible() would also be false whenever a parent is
    // not on screen, and so would prove less here.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->value(), 7);

    // The steps build on each other, as the bar and the last drawn position live on between
    // scripts. With a maximum of 1000 a hundredth is 10: after 0, positions 1 and 9 are skipped
    // and 10 is drawn; 19 is only 9 further and is skipped, 20 is drawn. Changing the order of the
    // rows changes the expected values.
    struct TStep {
        QString Call;
        int Drawn;
    } steps[] = {
        {QStringLiteral("ShowProgress(0, 1000)"), 0},
        {QStringLiteral("ShowProgress(1)"), 0},
        {QStringLiteral("ShowProgress(9)"), 0},
        {QStringLiteral("ShowProgress(10)"), 10},
        {QStringLiteral("ShowProgress(19)"), 10},
        {QStringLiteral("ShowProgress(20)"), 20},
        {QStringLiteral("ShowProgress(5)"), 5},  // backwards: always drawn
        {QStringLiteral("ShowProgress(0, 50)"), 0},
        {QStringLiteral("ShowProgress(1)"), 1},  // below a maximum of 100 every step is drawn
        {QStringLiteral("ShowProgress(2)"), 2},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Call.toStdString());
        RunPascal(QStringLiteral("begin ") + step.Call + QStringLiteral("; end."));
        // A skipped position must still leave the bar on screen; only its value stays behind.
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->value(), step.Drawn);
    }
    EXPECT_EQ(bar->maximum(), 50);

    // Over a loop of 10 000 positions the bar is drawn a hundred times, not ten thousand.
    int drawn = 0;
    // valueChanged comes only when the value really changes, so it counts draws and not calls. The
    // bar goes from 2 back to 0 at the start of the loop, then through 100, 200 and so on to
    // 10000: 1 + 100 = 101, the limit checked below.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&drawn] { ++drawn; });
    RunPascal(QStringLiteral("var i: Integer; begin ShowProgress(0, 10000); for i := 1 to 10000 do ShowProgress(i); end."));
    EXPECT_LE(drawn, 101);
    // The last position is a full hundredth after 9900, so the bar ends exactly at its maximum and
    // does not stop short of it.
    EXPECT_EQ(bar->value(), 10000);

    RunPascal(QStringLiteral("begin HideProgress; end."));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

// Covers the two ways in which a forgotten bar or wait window goes away: the clean-up call at the
// end of a script, and the end of the main window.
TEST_F(ScriptDialogsInTheWindowTest, AfterAScriptTheBarIsHiddenAndTheWaitWindowClosed)
{
    MakeDataFile();
    TFmain* window = StartWithScripts();
    ASSERT_NE(window, nullptr);
    // The script ends without HideWait or HideProgress on purpose. Running it through the host
    // alone leaves both on screen, which the next checks need before the clean-up is called.
    RunPascal(QStringLiteral("begin ShowWait('Подождите'); ShowProgress(0, 10); ShowProgress(3); end."));
    ASSERT_NE(FWaitWin(), nullptr);
    EXPECT_EQ(FWaitWin()->parentWidget(), window) << "centred on the main window";
    EXPECT_FALSE(window->SBar()->DisplayProgress()->isHidden());
    // What a user operation, a field script and an editor button do when their script ends.
    HideScriptProgress();
    EXPECT_EQ(FWaitWin(), nullptr);
    EXPECT_TRUE(window->SBar()->DisplayProgress()->isHidden());

    // The window's end takes a wait window still shown with it.
    RunPascal(QStringLiteral("begin ShowWait; end."));
    ASSERT_NE(FWaitWin(), nullptr);
    // ShowWait without an argument falls back to this standard text.
    EXPECT_EQ(FWaitWin()->Label1()->text(), QStringLiteral("Длительная операция ..."));
    Stop();
    EXPECT_EQ(FWaitWin(), nullptr);
    EXPECT_NE(dynamic_cast<TNoUserInterfaceDialogs*>(&ScriptDialogs()), nullptr) << "the window's dialogs went with it";
}

TEST_F(ScriptDialogsInTheWindowTest, StoredUserOperationAsksPicksAClientAndShowsProgressAndWait)
{
    // The script aborts if either question is refused, before it writes anything. The answer comes
    // back in discount, and q stays on the row picked in the grid, which is why q['id'] names the
    // chosen client later. The parameters are set by position: 0 is :suffix and 1 is :id, in the
    // order in which the statement names them.
    const QString script = QStringLiteral("var discount: Variant; q, rows: TSQL; c: TSQLCommand; n: Integer;\n"
                                          "begin\n"
                                          "  discount := 5;\n"
                                          "  if not InputBoxEx('Скидка, %', discount, ditInt) then Abort;\n"
                                          "  q := TSQL.Create;\n"
                                          "  q.SetSQL('select id, name from clients order by id');\n"
                                          "  q.Open;\n"
                                          "  if not GridSelect(q, 'Клиент') then Abort;\n"
                                          "  ShowWait('Пересчёт заказов ...');\n"
                                          "  rows := TSQL.Create;\n"
                                          "  rows.SetSQL('select id from journal');\n"
                                          "  rows.Open;\n"
                                          "  ShowProgress(0, 10000);\n"
                                          "  n := 0;\n"
                                          "  while not rows.EOF do begin n := n + 1; ShowProgress(n); rows.Next; end;\n"
                                          "  c := TSQLCommand.Create;\n"
                                          "  c.SetSQL('update clients set name = name || :suffix where id = :id');\n"
                                          "  c.SetParamValue(0, ' -' + VarToStr(discount) + ' ' + IntToStr(n));\n"
                                          "  c.SetParamValue(1, q['id']);\n"
                                          "  c.Execute;\n"
                                          "end.");
    QString escaped = script;
    // The script is stored through an SQL string literal, so each quote in it is doubled. The
    // percent sign in its prompt does no harm, as arg() replaces markers in the template and does
    // not scan the inserted text again.
    escaped.replace(u'\'', QStringLiteral("''"));
    // The recursive query fills journal with the ids 1 to 10000, so the script's counter ends
    // exactly at the maximum it gave to ShowProgress.
    MakeDataFile(UiTest::StandardViews(),
                 {QStringLiteral("insert into clients values (2, 'Василёк'), (3, 'Лютик')"),
                  QStringLiteral("create table journal (id integer primary key)"),
                  QStringLiteral(
                      "insert into journal (id) with recursive n(x) as (select 1 union all select x + 1 from n where x < 10000) "
                      "select x from n"),
                  QStringLiteral(
                      "insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, v_order, "
                      "linkobject, fld_properties) values (900, 20, 'discount_run', 3, 2, 'Скидка клиенту', 900, 'PASCAL', '%1')")
                      .arg(escaped)});
    TFmain* window = StartWithScripts();
    ASSERT_NE(window, nullptr);
    // The result is not used: the call is there to load the object, and it comes before the search
    // through the user operations. The operation is then found by the field name it was stored
    // under, without regard to case.
    GetBizObject(*window->DM(), QStringLiteral("obj20"));
    TBOUserFuncAction* operation = nullptr;
    for (TBOUserFuncAction* action : window->DM()->ALUserFinctions())
        if (action->GroupName().compare(QStringLiteral("discount_run"), Qt::CaseInsensitive) == 0)
            operation = action;
    ASSERT_NE(operation, nullptr);

    QProgressBar* bar = window->SBar()->DisplayProgress();
    QString waitText;
    bool waitWhileCounting = false;
    int drawn = 0;
    // The wait window is gone by the time trigger() returns, so its state has to be noted during
    // the run. The bar's draws serve as the moments to look, and the last one with a wait window
    // decides what is kept.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&] {
        ++drawn;
        if (FWaitWin()) {
            waitWhileCounting = FWaitWin()->isVisible();
            waitText = FWaitWin()->Label1()->text();
        }
    });
    // trigger() does not return until the script has ended, so both answers must be queued
    // beforehand, in the order in which the script asks.
    TModalAnswers answers;
    answers
        .Then<TFInputDialog>([](TFInputDialog& asked) {
            EXPECT_EQ(asked.PromptLabel()->text(), QStringLiteral("Скидка, %"));
            // 5 is what the script put into the variable before asking. The 15 entered next
            // differs from it, so the stored name shows whether the answer got back to the script.
            EXPECT_EQ(asked.SpinEdit()->Value().AsInteger(), 5);
            asked.SpinEdit()->SpinBox()->setValue(15);
            asked.OkButton()->click();
        })
        .Then<TFGridSelect>([](TFGridSelect& asked) {
            EXPECT_EQ(asked.sGrid()->ColumnCount(), 1) << "the client's name; its ID is hidden";
            // The query sorts by id and the check below looks at client 2, so this picks a row
            // other than the first; a selection that was ignored would change the wrong client.
            asked.sGrid()->SetFocusedRecord(2);
            asked.OkButton()->click();
        });
    operation->trigger();

    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(answers.GivenUp(), 0);
    // The suffix is ' -' + '15' + ' ' + '10000', added to the name Василёк. One value thus proves
    // the answer, the picked row, the full count and the update.
    EXPECT_EQ(Scalar(*window, QStringLiteral("select name from clients where id = 2")).AsString(),
              QStringLiteral("Василёк -15 10000"))
        << Dialogs->Texts().join(u'|').toStdString();
    EXPECT_TRUE(waitWhileCounting);
    EXPECT_EQ(waitText, QStringLiteral("Пересчёт заказов ..."));
    // 10000 rows at a hundredth of 100 give a hundred draws; the limit leaves room for two more
    // changes of the value around the loop.
    EXPECT_LE(drawn, 102);
    // The operation forgot HideProgress and HideWait; its end leaves nothing behind.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(FWaitWin(), nullptr);

    // Cancelled at its first question, the operation ends quietly and changes nothing.
    answers.Then<TFInputDialog>([](TFInputDialog& asked) { asked.CancelButton()->click(); });
    operation->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    // A second full run would have added another suffix, so an unchanged name shows that the
    // script stopped before its update.
    EXPECT_EQ(Scalar(*window, QStringLiteral("select name from clients where id = 2")).AsString(),
              QStringLiteral("Василёк -15 10000"));
    // Abort is a silent exception, so neither the finished run nor the cancelled one may leave a
    // message box.
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

// Works on the stored version number, in which the major number is shifted by 24 bits, the minor
// by 16, and the build takes the low 16. Version 1.02.7 is thus 16777216 + 131072 + 7 = 16908295.
class AppVersionDialogTest : public UiTest::TWindowFixture {
protected:
    // The root row at version 1.02.7, listed by the object "tavro_object" of its own (whose
    // statement is the query given, the whole table without one).
    TFmain* StartAtVersion(const QString& query = {})
    {
        // A given query is put between quotes as it stands, so it must not contain a quote itself.
        // Without one, the word null goes in unquoted and clears the column.
        MakeDataFile(UiTest::StandardViews(),
                     {QStringLiteral("update tavro_objects set flags = 100, sf_version = %1, query = %2 where id = 1")
                          .arg(Meta::EncodeAppVersion(1, 2, 7))
                          .arg(query.isEmpty() ? QStringLiteral("null") : u'\'' + query + u'\'')});
        TFmain* window = Start(QStringLiteral("ivanova"));
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(AppVersion(), QStringLiteral("1.02.7"));
        return window;
    }

    // Reads through a new data set, so the answer comes from the table and not from the current
    // record of an object already loaded.
    int StoredVersion(TFmain& window)
    {
        std::unique_ptr<TDataSet> work = window.DM()->CreateDataSet();
        work->SetCommandText(QStringLiteral("select sf_version from tavro_objects where obj_name = 'tavro_object'"));
        work->Open();
        return int(work->Fields(0).Value().AsInteger());
    }
};

TEST_F(AppVersionDialogTest, ProposesTheNextBuildAndStoresWhatIsConfirmed)
{
    TFmain* window = StartAtVersion();
    ASSERT_NE(window, nullptr);
    QStringList captions;
    QList<qint64> proposed;
    QString title;
    bool spinEditors = true;
    TModalAnswers answers;
    // The dialog is looked at only while it is open, so the handler copies captions, values and
    // editor kinds into locals, and the test compares them after trigger() has returned.
    answers.Then<TFMCD>([&](TFMCD& dialog) {
        title = dialog.windowTitle();
        for (int i = 0; i < dialog.RowCount(); ++i) {
            captions << dialog.RowCaption(i)->text();
            proposed << dialog.GetRowValue(i).AsInteger();
            spinEditors = spinEditors && dialog.RowEditor(i)->Kind() == TEditorKind::SpinEdit;
        }
        dialog.OkButton()->click();
    });
    // Ctrl+Alt+V.
    QAction* action = window->Action(QStringLiteral("ActionSetAppVersion"));
    ASSERT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    action->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(title, QStringLiteral("Версия приложения"));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Major"), QStringLiteral("Minor"), QStringLiteral("Build")}));
    // Major and minor are proposed as stored, and the build is one higher: 7 becomes 8.
    EXPECT_EQ(proposed, (QList<qint64>{1, 2, 8}));
    EXPECT_TRUE(spinEditors);
    EXPECT_EQ(StoredVersion(*window), Meta::EncodeAppVersion(1, 2, 8));
    // The shifts repeat the layout by hand, so a mistake inside EncodeAppVersion() cannot hide by
    // appearing on both sides of the comparison.
    EXPECT_EQ(StoredVersion(*window) >> 24, 1);
    EXPECT_EQ((StoredVersion(*window) >> 16) & 0xFF, 2);
    EXPECT_EQ(StoredVersion(*window) & 0xFFFF, 8);
    // The version held by the running program must follow the stored one at once, without a
    // restart.
    EXPECT_EQ(AppVersion(), QStringLiteral("1.02.8"));
    EXPECT_EQ(AppVersionNumber(), Meta::EncodeAppVersion(1, 2, 8));

    // Edited values are cut to their bits: the major and minor numbers are one byte each.
    answers.Then<TFMCD>([](TFMCD& dialog) {
        // 258 & 0xFF is 2 and 70000 & 0xFFFF is 4464, while the minor number stays at 2. Without
        // the cut the surplus bits would spill into the neighbouring number. The cast is unchecked
        // and relies on the rows having spin editors.
        static_cast<TSpinEditor*>(dialog.RowEditor(0))->SpinBox()->setValue(258);
        static_cast<TSpinEditor*>(dialog.RowEditor(2))->SpinBox()->setValue(70000);
        dialog.OkButton()->click();
    });
    action->trigger();
    EXPECT_EQ(StoredVersion(*window), Meta::EncodeAppVersion(2, 2, 70000 & 0xFFFF));
    EXPECT_EQ(AppVersion(), Meta::AppVersionText(Meta::EncodeAppVersion(2, 2, 70000 & 0xFFFF)));
}

TEST_F(AppVersionDialogTest, CancelKeepsTheStoredVersionWithoutTheProposal)
{
    TFmain* window = StartAtVersion();
    ASSERT_NE(window, nullptr);
    TModalAnswers answers;
    answers.Then<TFMCD>([](TFMCD& dialog) {
        // The build is edited before cancelling, so the test would notice either the edited 99 or
        // the proposed 8 being stored.
        static_cast<TSpinEditor*>(dialog.RowEditor(2))->SpinBox()->setValue(99);
        dialog.CancelButton()->click();
    });
    window->Action(QStringLiteral("ActionSetAppVersion"))->trigger();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(StoredVersion(*window), Meta::EncodeAppVersion(1, 2, 7));
    EXPECT_EQ(AppVersion(), QStringLiteral("1.02.7"));
}

TEST_F(AppVersionDialogTest, ARootRowTheObjectDoesNotListIsNotMistakenForAnother)
{
    // A statement that leaves the root row out of the object "tavro_object": its current
    // record is another object's row, which must not take the version.
    TFmain* window = StartAtVersion(QStringLiteral("select * from tavro_objects where id <> 1"));
    ASSERT_NE(window, nullptr);
    TModalAnswers answers;
    // Called directly and not through the action, so that the exception reaches EXPECT_THROW
    // without passing through a Qt signal.
    EXPECT_THROW(ActionSetAppVersionExecute(*window), Exception);
    EXPECT_EQ(answers.GivenUp(), 0) << "no dialog was shown";
    EXPECT_EQ(StoredVersion(*window), Meta::EncodeAppVersion(1, 2, 7));
    std::unique_ptr<TDataSet> work = window->DM()->CreateDataSet();
    // Looks for a version written to some other object's row; it relies on the root row being the
    // only one with a version in the made data file.
    work->SetCommandText(QStringLiteral("select count(*) from tavro_objects where sf_version <> 0 and id <> 1"));
    work->Open();
    EXPECT_EQ(work->Fields(0).Value().AsInteger(), 0);
}

}  // namespace
