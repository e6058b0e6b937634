// RunScript on a loaded object: the walk over event entries, SQL scripts through ExecSQL, the
// host of the other languages with its aborts and failures, and the hooks after field scripts.

#include "BizObjectTestSupport.h"

#include "bizobjects/BusyCursor.h"
#include "bizobjects/RunScript.h"

using namespace BizTest;

namespace {

// Field type 2 marks scripts that run on an event, with the event's number in DataType; type 3
// marks those called by name or from a user action. The language travels in LinkObject and the
// script itself in FldProperties.
TEntrySpec HostEntry(int id, int fieldType, int kind, const QString& name, const QString& language, const QString& text)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = name;
    e.FldType = fieldType;
    e.DataType = kind;
    e.LinkObject = language;
    e.FldProperties = text;
    return e;
}

// Installs a host for one test that records what it was given and acts on the script's text.
class TRecordingHost {
public:
    // Both hooks capture this, so the object has to stay in place while it is installed.
    TRecordingHost()
    {
        SetScriptHost([this](const TScriptRun& run) {
            // The run is recorded before the script's text is acted on, so runs that abort or fail
            // are counted too.
            Runs.append(run);
            // Controls and cursor are sampled here because RunScript has put both back by the time
            // it returns; a later run overwrites the sample.
            ControlsDisabledDuringRun = run.Object->DataSet().ControlsDisabled();
            CursorDepthDuringRun = BusyCursorDepth();
            if (run.Text == QLatin1StringView("abort"))
                Abort();
            if (run.Text == QLatin1StringView("fail"))
                throw EConvertError(QStringLiteral("сбой сценария"));
        });
        SetHideScriptProgressHook([this] { ++ProgressHidden; });
    }
    ~TRecordingHost()
    {
        // The hooks must not outlive the object they point to, and a test that expects no host
        // relies on finding none.
        SetScriptHost(nullptr);
        SetHideScriptProgressHook(nullptr);
    }

    QList<TScriptRun> Runs;
    bool ControlsDisabledDuringRun = false;
    int CursorDepthDuringRun = 0;
    int ProgressHidden = 0;
};

}  // namespace

class RunScriptTest : public TBizObjectFixture {};

TEST_F(RunScriptTest, OtherLanguagesGoToTheHostAsStored)
{
    // The second language is spelled "sQl" to show that SQL is recognised in any case.
    MakeDatabase(
        QList<TEntrySpec>{HostEntry(1, 3, 2, QStringLiteral("js"), QStringLiteral("vbscript"), QStringLiteral("MsgBox 1")),
                          HostEntry(2, 3, 2, QStringLiteral("sqlish"), QStringLiteral("sQl"),
                                    QStringLiteral("insert into event_log (what) values ('sql')"))});
    Open();
    TRecordingHost host;
    TBizObject& o = Clients();
    // The entry is stored as "js" and called as "JS", so the lookup by name ignores case.
    o.RunScript(QStringLiteral("JS"), {TVariant(1), TVariant(QStringLiteral("два"))}, 0);
    // Stops the test here if nothing ran, since the next lines index the first run.
    ASSERT_EQ(host.Runs.size(), 1);
    EXPECT_EQ(host.Runs[0].Object, &o);
    EXPECT_EQ(host.Runs[0].EntryName, QStringLiteral("JS"));
    EXPECT_EQ(host.Runs[0].Language, QStringLiteral("vbscript"));
    EXPECT_EQ(host.Runs[0].Text, QStringLiteral("MsgBox 1"));
    EXPECT_EQ(host.Runs[0].Params, (TVariantArray{TVariant(1), TVariant(QStringLiteral("два"))}));
    EXPECT_TRUE(host.ControlsDisabledDuringRun);
    EXPECT_EQ(host.CursorDepthDuringRun, 1);
    EXPECT_FALSE(o.DataSet().ControlsDisabled());
    EXPECT_EQ(BusyCursorDepth(), 0);

    // SQL in any case runs here, not in the host.
    o.RunScript(QStringLiteral("sqlish"), {TVariant(0)}, 0);
    // The count is still 1 from the script before: the SQL text went round the host, and its row
    // in the event log proves that it ran.
    EXPECT_EQ(host.Runs.size(), 1);
    EXPECT_EQ(EventLog(), QStringList{"sql"});
}

TEST_F(RunScriptTest, HostFailuresAreShownAndAbortsTravelToTheOperation)
{
    // Kind 5 runs before a post, so "guard" can stop it; "broken" is a function that the test
    // calls by name.
    MakeDatabase(
        QList<TEntrySpec>{HostEntry(1, 2, 5, QStringLiteral("guard"), QStringLiteral("PASCAL"), QStringLiteral("abort")),
                          HostEntry(2, 3, 2, QStringLiteral("broken"), QStringLiteral("PASCAL"), QStringLiteral("fail"))},
        {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TRecordingHost host;
    TBizObject& o = Clients();
    TDataSet& d = o.DataSet();

    // A before-post script that aborts leaves the row in edit, unposted, without a message.
    d.Edit();
    d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("b"));
    // EAbort has to leave Post itself, otherwise the caller would take the row for saved.
    EXPECT_THROW(d.Post(), EAbort);
    EXPECT_EQ(d.State(), TDataSetState::Edit);
    // Reads the table rather than the data set, whose edited row already holds "b".
    EXPECT_EQ(Scalar(QStringLiteral("select name from clients where id=1")), TVariant(QStringLiteral("a")));
    EXPECT_TRUE(Dialogs->Records().isEmpty());
    EXPECT_FALSE(d.ControlsDisabled());
    // Drops the refused edit, so that the second half starts with no row in edit.
    d.Cancel();

    // Any other failure is shown in a plain box and the run ends normally.
    EXPECT_NO_THROW(o.RunScript(QStringLiteral("broken"), {TVariant(0)}, 0));
    // This is the first message of the test, because the abort above showed none.
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("сбой сценария"));
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::None);
    EXPECT_FALSE(d.ControlsDisabled());
    // The cursor depth returns to 0 after a script that threw, so the wait cursor is released on
    // the failure path as well.
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST_F(RunScriptTest, WithoutAHostOtherLanguagesFailWithAClearMessage)
{
    MakeDatabase(
        QList<TEntrySpec>{HostEntry(1, 3, 2, QStringLiteral("p"), QStringLiteral("PASCAL"), QStringLiteral("begin end."))});
    Open();
    // A host left over from another test would take the script and hide the message.
    ASSERT_FALSE(HasScriptHost());
    // The missing language is reported in a dialog and not thrown, so the call returns normally.
    Clients().RunScript(QStringLiteral("p"), {TVariant(0)}, 0);
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Функция \"p\": язык сценариев \"PASCAL\" недоступен"));
}

TEST_F(RunScriptTest, EventWalkRunsEveryEntryOfTheKindInFieldOrder)
{
    // The identifiers run against the wanted order: v_order puts entry 3 before entry 1, and a
    // walk by identifier would start with "second". Entry 2 has another kind, and entry 4 has kind
    // 6 but is a function, so neither may run.
    MakeDatabase(QList<TEntrySpec>{HostEntry(3, 2, 6, QStringLiteral("first"), QStringLiteral("js"), QStringLiteral("1")),
                                   HostEntry(1, 2, 6, QStringLiteral("second"), QStringLiteral("js"), QStringLiteral("2")),
                                   HostEntry(2, 2, 7, QStringLiteral("other"), QStringLiteral("js"), QStringLiteral("3")),
                                   HostEntry(4, 3, 6, QStringLiteral("function"), QStringLiteral("js"), QStringLiteral("4"))},
                 {QStringLiteral("update tavro_objects_fields set v_order=10 where id=3"),
                  QStringLiteral("update tavro_objects_fields set v_order=20 where id=1")});
    Open();
    TRecordingHost host;
    // With an empty name the last argument selects the entries, here those of kind 6.
    Clients().RunScript({}, {TVariant(0)}, 6);
    ASSERT_EQ(host.Runs.size(), 2);
    EXPECT_EQ(host.Runs[0].EntryName, QStringLiteral("FIRST"));
    EXPECT_EQ(host.Runs[1].EntryName, QStringLiteral("SECOND"));
}

TEST_F(RunScriptTest, FieldScriptsGetTheNewValueAndAbortsRefuseIt)
{
    // Kind 11 checks a new value and kind 10 follows the change; LinkField names the column they
    // watch. The entry for a column that does not exist must neither break the load nor run.
    TEntrySpec validate = HostEntry(1, 2, 11, QStringLiteral("check"), QStringLiteral("js"), QStringLiteral("ok"));
    validate.LinkField = QStringLiteral("qty");
    TEntrySpec change = HostEntry(2, 2, 10, QStringLiteral("changed"), QStringLiteral("js"), QStringLiteral("ok"));
    change.LinkField = QStringLiteral("qty");
    TEntrySpec refuse = HostEntry(3, 2, 11, QStringLiteral("refuse"), QStringLiteral("js"), QStringLiteral("abort"));
    refuse.LinkField = QStringLiteral("note");
    TEntrySpec unwatched = HostEntry(4, 2, 10, QStringLiteral("nowhere"), QStringLiteral("js"), QStringLiteral("ok"));
    unwatched.LinkField = QStringLiteral("no_such_column");
    MakeDatabase(QList<TEntrySpec>{validate, change, refuse, unwatched},
                 {QStringLiteral("insert into clients (id, qty, note) values (1, 1, 'n')")});
    Open();
    TRecordingHost host;
    TDataSet& d = Clients().DataSet();
    d.Edit();
    // One assignment sets off both scripts of the column, the check first and the change second.
    d.FieldByName(QStringLiteral("qty")).SetAsInteger(5);
    ASSERT_EQ(host.Runs.size(), 2);
    EXPECT_EQ(host.Runs[0].EntryName, QStringLiteral("check"));
    // The script receives the new value 5 and not the 1 still stored in the table.
    EXPECT_EQ(host.Runs[0].Params, TVariantArray{TVariant(5)});
    EXPECT_EQ(host.Runs[1].EntryName, QStringLiteral("changed"));
    // The progress is hidden once after each of the two field scripts.
    EXPECT_EQ(host.ProgressHidden, 2);

    // The check of this column aborts, so the exception reaches the code that assigned the value
    // and the field keeps its old "n".
    EXPECT_THROW(d.FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("refused")), EAbort);
    EXPECT_EQ(d.FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("n"));
    d.Cancel();
}

TEST_F(RunScriptTest, AbortedInsertionLeavesNothingBeingInserted)
{
    // Kind 3 runs when a row is being inserted. Kind 4 belongs to the post of a new row and serves
    // as the detector here.
    MakeDatabase(QList<TEntrySpec>{HostEntry(1, 2, 3, QStringLiteral("noinsert"), QStringLiteral("js"), QStringLiteral("abort")),
                                   EventEntry(2, 4, QStringLiteral("k4"))},
                 {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TRecordingHost host;
    TBizObject& o = Clients();
    TDataSet& d = o.DataSet();
    EXPECT_THROW(d.Append(), EAbort);
    EXPECT_EQ(d.State(), TDataSetState::Browse);
    EXPECT_FALSE(o.Inserting());
    // If the aborted insertion were still remembered, this post of an existing row would count as
    // a new one and write "k4" to the event log.
    d.Edit();
    d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("b"));
    d.Post();
    EXPECT_TRUE(EventLog().isEmpty());
}

TEST_F(RunScriptTest, UserOperationEndsQuietlyOnAbortAndHidesTheProgress)
{
    TEntrySpec op = HostEntry(1, 3, 2, QStringLiteral("quiet"), QStringLiteral("js"), QStringLiteral("abort"));
    TEntrySpec ok = HostEntry(2, 3, 2, QStringLiteral("loud"), QStringLiteral("js"), QStringLiteral("ok"));
    TEntrySpec failing =
        HostEntry(3, 3, 2, QStringLiteral("sqlfail"), QStringLiteral("SQL"), QStringLiteral("delete from no_such_table"));
    // The actions come in the order of the entries, so the indexes 0, 1 and 2 below are "quiet",
    // "loud" and "sqlfail".
    MakeDatabase(QList<TEntrySpec>{op, ok, failing});
    Open();
    TRecordingHost host;
    Clients();
    ASSERT_EQ(DMod->ALUserFinctions().Count(), 3);
    QList<QString> errors;
    // The hook writes to a local list, so it has to be removed before the test returns.
    SetUserOperationErrorHook([&](const Exception& e) { errors << e.Message(); });
    DMod->ALUserFinctions().Action(0)->trigger();
    // The aborted operation does not call the progress hook; only the completed one raises the
    // count.
    EXPECT_EQ(host.ProgressHidden, 0);
    DMod->ALUserFinctions().Action(1)->trigger();
    EXPECT_EQ(host.ProgressHidden, 1);
    EXPECT_EQ(host.Runs.size(), 2);
    // An operation started from its action gets a single parameter, 0.
    EXPECT_EQ(host.Runs[1].Params, TVariantArray{TVariant(0)});
    EXPECT_TRUE(errors.isEmpty());
    // An SQL failure reaches the error handler.
    DMod->ALUserFinctions().Action(2)->trigger();
    // Removed before the assertions that follow, since a fatal one would leave the test with the
    // hook still installed.
    SetUserOperationErrorHook(nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no_such_table"))) << errors[0].toStdString();
}
