// RunScript through the script host: the PASCAL branch with its compile and runtime boxes and the
// silent abort, the SQL branch whose errors reach the caller, library composition, event, field
// and button scripts, and user operations from their actions.

#include "ScriptTestSupport.h"

#include "meta/MetaSchema.h"
#include "util/ErrorBox.h"

using namespace ScriptTest;

namespace {

// Runs stored PASCAL and SQL entries through an object, its data set, an action and a button, and
// checks the output, the boxes, the log table and the rows. Tests build the database, open it and
// then start a script. The helper's defaults make a PASCAL entry run by name; types 2 and 5 give a
// before-post script, 2 and 10 a field-change script, 3 and 4 a library. Scripts and tests work on
// the same goods object, so an edit by one is seen by the other. PASCAL errors become boxes, SQL
// errors reach the caller, and an abort travels without a box.
TScriptEntry Entry(int id, const QString& name, const QString& text, const QString& language = QStringLiteral("PASCAL"),
                   int fieldType = 3, int dataType = 2, const QString& linkField = {})
{
    return TScriptEntry{id, name, fieldType, dataType, language, text, linkField};
}

// Put in front of a script's own text, this gives it a Log call that inserts a row into
// script_log; the fixture's Log() reads those rows back. It ends with a line break, so the script
// proper starts on a line of its own.
const QString LogProcedure = QStringLiteral("procedure Log(const S: String);\n"
                                            "var c: TSQLCommand;\n"
                                            "begin\n"
                                            "  c := TSQLCommand.Create;\n"
                                            "  c.SetSQL('insert into script_log (what) values (:w)');\n"
                                            "  c.SetParamValue(0, S);\n"
                                            "  c.Execute;\n"
                                            "end;\n");

}  // namespace

class RunScriptHostTest : public TScriptFixture {};

TEST_F(RunScriptHostTest, PascalUserOperationWorksOnTheSharedObjectAndFreeSql)
{
    // The script names the object 'Goods' and the test runs "MARK", while the entry is "mark" and
    // the object GOODS, so both lookups have to ignore case. First is called before the write so
    // that the note goes to record 1.
    MakeDatabase({Entry(1, QStringLiteral("mark"),
                        QStringLiteral("var o: TBizObject; q: TSQL;\n"
                                       "begin\n"
                                       "  o := TBizObject.Create('Goods');\n"
                                       "  PrintLn(o.Caption);\n"
                                       "  q := TSQL.Create;\n"
                                       "  q.SetSQL('select count(*) as n from goods');\n"
                                       "  if q.Open then PrintLn(VarToStr(q.FieldValue['n']));\n"
                                       "  o.First;\n"
                                       "  o.FieldValue['note'] := 'seen ' + VarToStr(Param(0));\n"
                                       "  o.Post;\n"
                                       "end."))},
                 {QStringLiteral("insert into goods (id, name) values (1, 'Бумага')"),
                  QStringLiteral("insert into goods (id, name) values (2, 'Ручка')")});
    Open();
    TBizObject& goods = Goods();
    goods.RunScript(QStringLiteral("MARK"), {TVariant(5)}, 0);
    // The caption comes from the object and the 2 from the free query, which counts the two rows
    // inserted above.
    EXPECT_EQ(Output, QStringLiteral("Товары\n2\n"));
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
    // The argument 5 arrives as Param(0). Finding it in the table shows that the script's Post
    // went through to the database.
    EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("seen 5"));
    EXPECT_EQ(goods.DataSet().State(), TDataSetState::Browse);
    // A run must not leave the data set's controls disabled, or whatever is bound to it would stop
    // following the record.
    EXPECT_FALSE(goods.DataSet().ControlsDisabled());
}

TEST_F(RunScriptHostTest, SyntaxErrorShowsTheCompileBoxThenTheRuntimeBoxWithTheRefusal)
{
    MakeDatabase({Entry(1, QStringLiteral("broken"), QStringLiteral("begin\n  PrintLn('x')\n  x := ;\nend."))});
    Open();
    RunEntry(QStringLiteral("broken"));
    const auto& records = Dialogs->Records();
    ASSERT_EQ(records.size(), 2) << Dialogs->Texts().join(u'|').toStdString();
    EXPECT_TRUE(records[0].text.startsWith(QStringLiteral("Ошибка компиляции скрипта:\r"))) << records[0].text.toStdString();
    EXPECT_TRUE(records[0].text.contains(QStringLiteral("line: 3"))) << records[0].text.toStdString();
    EXPECT_EQ(records[0].icon, TMsgIcon::None);
    // The order is line feed and then carriage return after the function name, but a lone carriage
    // return after the heading; the comparison depends on exactly these characters.
    EXPECT_TRUE(records[1].text.startsWith(QStringLiteral("Function \"broken\"\n\rScript runtime error:\r")))
        << records[1].text.toStdString();
    EXPECT_TRUE(records[1].text.endsWith(QStringLiteral("\rScript compiled with errors. Can't execute!")))
        << records[1].text.toStdString();
    // The position belongs to the compile box alone; the second box just reports that the script
    // was refused.
    EXPECT_FALSE(records[1].text.contains(QStringLiteral("line: 3")));
    EXPECT_EQ(records[1].icon, TMsgIcon::Error);
    EXPECT_EQ(records[1].caption, ApplicationTitle());
    EXPECT_TRUE(Output.isEmpty());
}

TEST_F(RunScriptHostTest, RuntimeErrorShowsOneBoxAndTheOperationContinues)
{
    MakeDatabase({Entry(1, QStringLiteral("fails"),
                        QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n  PrintLn('before');\n"
                                       "  o.GetFieldValue('nope');\n  PrintLn('after');\nend."))});
    Open();
    // An ordinary script error ends in a box and stays inside the run, unlike an abort, which
    // RunEntry lets through as EAbort.
    EXPECT_NO_THROW(RunEntry(QStringLiteral("fails")));
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text,
              QStringLiteral("Function \"fails\"\n\rScript runtime error:\rField \"nope\" in object \"GOODS\" not found."));
    // The failing call ends the script at once: what was printed before it stays, and 'after'
    // never appears.
    EXPECT_EQ(Output, QStringLiteral("before\n"));
}

TEST_F(RunScriptHostTest, AbortInABeforePostEventLeavesTheRecordUnpostedWithoutAMessage)
{
    // Types 2 and 5 tie the script to the post, so the test never runs it by name; Post sets it
    // off, and the script reads the values of the pending edit.
    MakeDatabase({Entry(1, QStringLiteral("check"),
                        QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n"
                                       "  if o.GetFieldValue('qty') < 0 then Abort;\n"
                                       "  o.SetFieldValue('note', 'checked');\nend."),
                        QStringLiteral("PASCAL"), 2, 5)},
                 {QStringLiteral("insert into goods (id, name, qty) values (1, 'Бумага', 3)")});
    Open();
    TBizObject& goods = Goods();
    goods.DataSet().Edit();
    goods.DataSet().FieldByName(QStringLiteral("qty")).SetValue(TVariant(-1));
    // The refusal is silent: whether the data set swallows it or passes it on is its own affair.
    try {
        goods.DataSet().Post();
    } catch (const EAbort&) {
    }
    // The refused edit stays open with its values, which lets the steps below correct the quantity
    // and post the same edit again.
    EXPECT_EQ(goods.DataSet().State(), TDataSetState::Edit);
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select qty from goods where id = 1")).AsInteger(), 3);

    // A value the event accepts is filled in by it and posted.
    goods.DataSet().FieldByName(QStringLiteral("qty")).SetValue(TVariant(4));
    // No try is needed this time: 4 passes the check, the script fills in the note during the
    // post, and both values are stored together.
    goods.DataSet().Post();
    EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("checked"));
    EXPECT_EQ(Scalar(QStringLiteral("select qty from goods where id = 1")).AsInteger(), 4);
}

TEST_F(RunScriptHostTest, AbortOfAUserOperationEndsItQuietly)
{
    MakeDatabase({Entry(1, QStringLiteral("stop"), LogProcedure + QStringLiteral("begin Log('one'); Abort; Log('two'); end."))});
    Open();
    Goods();  // loading the object creates its operations
    // The action's name is made of a fixed prefix, the object's name and the entry's name, in
    // lower case here. The object must be loaded first, or there is no action to find.
    TBOUserFuncAction* action = DMod->ALUserFinctions().Find(QStringLiteral("useraction_goods_stop"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    // This must be read before the RunEntry call below, since that second run logs 'one' again.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("one")});
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
    // The same abort that the action keeps to itself leaves a direct run as an exception, so a
    // caller of RunEntry has to expect it.
    EXPECT_THROW(RunEntry(QStringLiteral("stop")), EAbort);
}

TEST_F(RunScriptHostTest, SqlScriptErrorsReachTheCaller)
{
    // The languages are written "sql" and "Sql" on purpose: the choice of the SQL branch must not
    // depend on case.
    MakeDatabase({Entry(1, QStringLiteral("badsql"), QStringLiteral("update no_such_table set x = 1"), QStringLiteral("sql")),
                  Entry(2, QStringLiteral("goodsql"), QStringLiteral("insert into script_log (what) values (:name)"),
                        QStringLiteral("Sql"))},
                 {QStringLiteral("insert into goods (id, name) values (1, 'Бумага')")});
    Open();
    // A failing SQL entry shows no box of its own; reporting the database error is left to whoever
    // started it.
    EXPECT_THROW(RunEntry(QStringLiteral("badsql")), EDatabaseError);
    EXPECT_TRUE(Dialogs->Records().isEmpty());
    // Parameters come from the object's current record.
    RunEntry(QStringLiteral("goodsql"));
    EXPECT_EQ(Log(), QStringList{QStringLiteral("Бумага")});
}

TEST_F(RunScriptHostTest, ACompileErrorNamesTheLineInTheTextWhereItStands)
{
    const QString library = QStringLiteral("procedure A;\nbegin\n  Print('A');\nend;\n");
    const struct {
        const char* Library;  // null: the good library above
        const char* Script;
        const char* Position;
    } cases[] = {
        // The script's own line, whatever stands in front of it.
        {nullptr, "begin\n  A;\n  x := 1;\nend.", "Unknown name \"x\" [line: 3, column: 3]"},
        // Inside a library: its name and its own line.
        {"procedure B;\nbegin\n  y := 1;\nend;\n", "begin A; B; end.", "Unknown name \"y\" [line: 3, column: 3, file: LIBB]"},
        // A library without a final line break shares its last line with the script's first.
        {"procedure B; begin end;", "begin z := 1; end.", "Unknown name \"z\" [line: 1, column: 7]"},
    };
    // Each case gets a fresh database, because the library and script texts are stored in it as
    // entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        // The 3 and 4 mark the first two entries as libraries, which are put before the script
        // without being named by it. In a position the library's name appears in upper case, as
        // LIBB.
        MakeDatabase({Entry(1, QStringLiteral("libA"), library, QStringLiteral("PASCAL"), 3, 4),
                      Entry(2, QStringLiteral("libB"),
                            c.Library ? QString::fromUtf8(c.Library) : QStringLiteral("procedure B; begin end;\n"),
                            QStringLiteral("PASCAL"), 3, 4),
                      Entry(3, QStringLiteral("op"), QString::fromUtf8(c.Script))});
        Open();
        Dialogs->Clear();
        RunEntry(QStringLiteral("op"));
        ASSERT_FALSE(Dialogs->Records().isEmpty());
        // Only the first box matters here: it carries the compile error, and the refusal to run
        // follows in a box of its own.
        const QString box = Dialogs->Records()[0].text;
        EXPECT_TRUE(box.startsWith(QStringLiteral("Ошибка компиляции скрипта:\r"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.Position))) << box.toStdString();
        // The host and the data module of this case are dropped, the host first, before the next
        // case builds its own.
        Host.reset();
        DMod.reset();
    }
}

TEST_F(RunScriptHostTest, LibrariesStandInReverseFieldListOrderBeforeTheScript)
{
    // B stands before A, so A may call B.
    const QString a = QStringLiteral("procedure A; begin B; Print('A'); end;\n");
    const QString b = QStringLiteral("procedure B; begin Print('B'); end;\n");
    // The field list runs libA, op, libB, so the reverse order puts libB in front of libA. The SQL
    // library is left out; were its text included, nothing would compile. "PASCAL" and "Pascal"
    // both count as the same language.
    MakeDatabase({Entry(1, QStringLiteral("libA"), a, QStringLiteral("PASCAL"), 3, 4),
                  Entry(2, QStringLiteral("op"), QStringLiteral("begin A; end."), QStringLiteral("pascal")),
                  Entry(3, QStringLiteral("libB"), b, QStringLiteral("Pascal"), 3, 4),
                  Entry(4, QStringLiteral("libSql"), QStringLiteral("garbage that is no pascal"), QStringLiteral("SQL"), 3, 4)});
    Open();
    TBizObject& goods = Goods();
    EXPECT_EQ(TScriptSession::ComposeProgramText(goods, QStringLiteral("begin A; end.")),
              b + a + QStringLiteral("begin A; end."));
    // A library run by its own name stands in front of itself once more.
    EXPECT_EQ(TScriptSession::ComposeProgramText(goods, a), b + a + a);

    RunEntry(QStringLiteral("op"));
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
    // A calls B before it prints its own letter, hence B first.
    EXPECT_EQ(Output, QStringLiteral("BA"));
}

TEST_F(RunScriptHostTest, FieldChangeAndButtonScriptsGetTheirValue)
{
    // The first entry is linked to qty by its last argument and runs when that field changes; the
    // second is an ordinary named entry that the button starts.
    MakeDatabase(
        {Entry(1, QStringLiteral("onqty"),
               QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n"
                              "  o.SetFieldValue('note', 'qty=' + VarToStr(Param(0)));\nend."),
               QStringLiteral("PASCAL"), 2, 10, QStringLiteral("qty")),
         Entry(2, QStringLiteral("button"), LogProcedure + QStringLiteral("begin Log('button ' + VarToStr(Param(0))); end."))},
        {QStringLiteral("insert into goods (id, name, qty) values (1, 'Бумага', 3)")});
    Open();
    TBizObject& goods = Goods();
    goods.DataSet().Edit();
    goods.DataSet().FieldByName(QStringLiteral("qty")).SetValue(TVariant(12));
    // The note is already filled in before any post: the change script runs within SetValue and
    // gets the new value 12 as Param(0).
    EXPECT_EQ(goods.DataSet().FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("qty=12"));
    goods.DataSet().Post();

    // The number given to ButtonClick reaches the script as Param(0), so 1 is logged as "button
    // 1".
    TEditButtonEvent(QStringLiteral("button"), &goods).ButtonClick(1);
    EXPECT_EQ(Log(), QStringList{QStringLiteral("button 1")});
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

TEST_F(RunScriptHostTest, ProcedureExecuteRunsAnEntryOfAnyLanguage)
{
    // The parameter :id is not supplied by the calling script; it is taken from the object's
    // current record, whose id is 7.
    MakeDatabase({Entry(1, QStringLiteral("sqlpart"), QStringLiteral("insert into script_log (what) values ('sql ' || :id)"),
                        QStringLiteral("SQL")),
                  Entry(2, QStringLiteral("caller"),
                        QStringLiteral("var o: TBizObject;\nbegin\n  o := TBizObject.Create('goods');\n"
                                       "  o.ProcedureExecute('sqlpart');\nend."))},
                 {QStringLiteral("insert into goods (id, name) values (7, 'Бумага')")});
    Open();
    RunEntry(QStringLiteral("caller"));
    EXPECT_EQ(Log(), QStringList{QStringLiteral("sql 7")});
}

TEST_F(RunScriptHostTest, AScriptThatRunsItselfEndsAtTheNestingLimit)
{
    // The dot is printed before the script calls itself, so the output counts the levels that
    // really started.
    MakeDatabase({Entry(1, QStringLiteral("again"),
                        QStringLiteral("var o: TBizObject;\nbegin\n  Print('.');\n  o := TBizObject.Create('goods');\n"
                                       "  o.ProcedureExecute('again');\nend."))});
    Open();
    EXPECT_NO_THROW(RunEntry(QStringLiteral("again")));
    // One dot for each permitted level; the run beyond the limit is refused before it can print.
    EXPECT_EQ(Output, QString(TScriptSession::MaxNestedRuns, u'.'));
    // One box in total, not one for each level: the error is reported once, and the outer runs
    // then finish normally.
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    // The count above follows the constant, while this text is compared with a literal 32; a
    // change of the limit has to take both into account.
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("nest more than 32 levels"))) << Boxes();
}
