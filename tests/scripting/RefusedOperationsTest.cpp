// What a refusal or a failure leaves behind: an event script that refuses the operation a script
// asked for ends that script as an abort; a script that fails or aborts part-way through an edit
// it began leaves no pending edit to be saved later.

#include "ScriptTestSupport.h"

using namespace ScriptTest;

namespace {

const QString LogProcedure = QStringLiteral("procedure Log(const S: String);\n"
                                            "var c: TSQLCommand;\n"
                                            "begin\n"
                                            "  c := TSQLCommand.Create;\n"
                                            "  c.SetSQL('insert into script_log (what) values (:w)');\n"
                                            "  c.SetParamValue(0, S);\n"
                                            "  c.Execute;\n"
                                            "end;\n");

TScriptEntry EventScript(int id, int kind, const QString& text)
{
    return TScriptEntry{id, QStringLiteral("event") + QString::number(kind), 2, kind, QStringLiteral("PASCAL"), text, {}};
}

}  // namespace

class RefusedOperationsTest : public TScriptFixture {};

TEST_F(RefusedOperationsTest, AnEventThatRefusesEndsTheCallingScriptAsAnAbort)
{
    const struct {
        int Kind;
        const char* Operation;  // PASCAL statements on the object o
        const char* JScript;    // the same through the script control
    } cases[] = {
        {5, "o.Edit; o.SetFieldValue('note', 'x'); o.Post;", "o.Edit(); o.SetFieldValue('note', 'x'); o.Post();"},
        {7, "o.Edit;", "o.Edit();"},
        {1, "o.Delete;", "o.Delete();"},
        {3, "o.Append;", "o.Append();"},
    };
    for (const auto& c : cases) {
        for (const bool javaScript : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << c.Kind << (javaScript ? " JScript" : " PASCAL"));
            MakeDatabase({EventScript(1, c.Kind, QStringLiteral("begin Abort; end."))},
                         {QStringLiteral("insert into goods (id, name, note) values (1, 'Бумага', 'a')")});
            Open();
            if (javaScript) {
                const QString text = QStringLiteral("var o = GMD.BizObject('goods'); ") + QString::fromUtf8(c.JScript)
                                     + QStringLiteral(" GMD.ExecSQL(\"insert into script_log (what) values ('after')\");");
                EXPECT_THROW(RunText(text, QStringLiteral("JScript")), EAbort);
            } else {
                const QString text = LogProcedure
                                     + QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n  ")
                                     + QString::fromUtf8(c.Operation) + QStringLiteral("\n  Log('after');\nend.");
                EXPECT_THROW(RunText(text), EAbort);
            }
            EXPECT_TRUE(Log().isEmpty()) << Log().join(u',').toStdString();
            // No message: only the delete question, which comes before the event.
            for (const auto& record : Dialogs->Records())
                EXPECT_EQ(record.buttons, TMsgButtons::YesNo) << Boxes();
            EXPECT_EQ(Scalar(QStringLiteral("select count(*) from goods")).AsInteger(), 1);
            EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("a"));
            EXPECT_EQ(Goods().DataSet().State(), TDataSetState::Browse);
            Host.reset();
            DMod.reset();
        }
    }
}

TEST_F(RefusedOperationsTest, AFailedOrAbortedScriptCancelsTheEditItBegan)
{
    const struct {
        const char* Ending;
        bool Aborts;
    } cases[] = {
        {"o.GetFieldValue('no_such_field');", false},
        {"Abort;", true},
        {"raise Exception.Create('stop here');", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ending);
        MakeDatabase({}, {QStringLiteral("insert into goods (id, name, note) values (1, 'Бумага', 'a')")});
        Open();
        const QString text = QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n"
                                            "  o.SetFieldValue('note', 'half done');\n  ")
                             + QString::fromUtf8(c.Ending) + QStringLiteral("\nend.");
        if (c.Aborts)
            EXPECT_THROW(RunText(text), EAbort);
        else
            EXPECT_NO_THROW(RunText(text));
        TDataSet& goods = Goods().DataSet();
        EXPECT_EQ(goods.State(), TDataSetState::Browse);
        EXPECT_EQ(goods.FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("a"));
        // Nothing is left for the save question at the end of the session.
        Dialogs->Clear();
        DMod->ClearObjectCache();
        EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();
        EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("a"));
        Host.reset();
        DMod.reset();
    }
}

TEST_F(RefusedOperationsTest, AFailingFieldScriptKeepsTheUsersEdit)
{
    // The edit was there before the script ran: it is the user's, not the script's to cancel.
    TScriptEntry change = EventScript(1, 10, QStringLiteral("begin raise Exception.Create('checked and failed'); end."));
    change.LinkField = QStringLiteral("qty");
    MakeDatabase({change}, {QStringLiteral("insert into goods (id, name, qty) values (1, 'Бумага', 3)")});
    Open();
    TDataSet& goods = Goods().DataSet();
    goods.Edit();
    goods.FieldByName(QStringLiteral("qty")).SetValue(TVariant(5));
    EXPECT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_EQ(goods.State(), TDataSetState::Edit);
    EXPECT_EQ(goods.FieldByName(QStringLiteral("qty")).AsInteger(), 5);
}

TEST_F(RefusedOperationsTest, PendingEditsAreSavedAtTheEndOnlyWhileTheirScriptsCanRun)
{
    MakeDatabase({EventScript(1, 5, LogProcedure + QStringLiteral("begin Log('validated'); end."))},
                 {QStringLiteral("insert into goods (id, name, note) values (1, 'Бумага', 'a')")});
    // With the host still there, the answer "yes" posts through the before-post script.
    Open();
    Goods().DataSet().Edit();
    Goods().DataSet().FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("b"));
    Dialogs->QueueAnswer(TMsgResult::Yes);
    DMod->ClearObjectCache();
    EXPECT_EQ(Log(), QStringList{QStringLiteral("validated")});
    EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("b"));

    // A row its before-post script refuses is not saved, and the refusal says nothing.
    Goods().SetFieldProperty(QStringLiteral("event5"), QStringLiteral("properties"),
                             TVariant(QStringLiteral("begin Abort; end.")));
    Goods().DataSet().Edit();
    Goods().DataSet().FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("refused"));
    Dialogs->Clear();
    Dialogs->QueueAnswer(TMsgResult::Yes);
    DMod->ClearObjectCache();
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_EQ(Dialogs->Records()[0].buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("b"));

    // Without it the row cannot be validated, so it is not saved and nobody is asked.
    Goods().DataSet().Edit();
    Goods().DataSet().FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("unchecked"));
    Host.reset();
    Dialogs->Clear();
    DMod->ClearObjectCache();
    EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("b"));
    EXPECT_EQ(Log(), QStringList{QStringLiteral("validated")});
}
