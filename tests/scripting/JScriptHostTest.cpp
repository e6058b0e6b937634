// Scripts of the script control: JScript and JavaScript in any case reach the business objects
// through GMD; other languages and script errors show the box of the error event and then the
// failure; GMD.Abort is the silent refusal.

#include "ScriptTestSupport.h"

#include "jscript/ScriptError.h"

using namespace ScriptTest;

namespace {

// Drives scripts of the script control through a stored object and checks what they leave in the
// tables, the data set and the recorded boxes. A test first builds a database that holds the
// script entries and rows, then opens it, and then runs an entry by name or lets a post set it
// off. The helper defaults to the kind of entry that is run by name (types 3 and 2); the guard
// test passes 2 and 5 for one that runs before a post.
TScriptEntry JsEntry(int id, const QString& name, const QString& text, const QString& language = QStringLiteral("JScript"),
                     int fieldType = 3, int dataType = 2)
{
    return TScriptEntry{id, name, fieldType, dataType, language, text, {}};
}

}  // namespace

class JScriptHostTest : public TScriptFixture {};

TEST_F(JScriptHostTest, JavaScriptReachesTheObjectItsFieldsAndPost)
{
    // The loop leaves the cursor at the end, so the script calls First again before it writes;
    // without that the note would not land on record 1, where the test looks for it.
    MakeDatabase(
        {JsEntry(
            1, QStringLiteral("js"),
            QStringLiteral(
                "var o = GMD.BizObject('goods');\n"
                "var total = 0;\n"
                "for (o.First(); !o.EOF(); o.Next()) total += o.GetFieldValue('qty');\n"
                "o.First();\n"
                "o.SetFieldValue('note', o.Caption + ' ' + total + ' ' + GMD.Param(0) + ' ' + GMD.CurrentObject().ObjectName);\n"
                "o.Post();\n"
                "var q = GMD.SQL('select count(*) as n from goods');\n"
                "GMD.ExecSQL('insert into script_log (what) values (:w)', 'rows ' + q.GetFieldValue('n'));\n"),
            QStringLiteral("javascript"))},
        {QStringLiteral("insert into goods (id, name, qty) values (1, 'a', 2)"),
         QStringLiteral("insert into goods (id, name, qty) values (2, 'b', 5)")});
    Open();
    Goods().RunScript(QStringLiteral("js"), {TVariant(9)}, 0);
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();
    // The parts are the caption, the sum 2 + 5 = 7, the run's argument 9, and the object's name,
    // which is in upper case although the script asked for 'goods'.
    EXPECT_EQ(Scalar(QStringLiteral("select note from goods where id = 1")).AsString(), QStringLiteral("Товары 7 9 GOODS"));
    EXPECT_EQ(Log(), QStringList{QStringLiteral("rows 2")});
    EXPECT_EQ(Goods().DataSet().State(), TDataSetState::Browse);
}

TEST_F(JScriptHostTest, AbortInABeforePostEventRefusesThePostSilently)
{
    // The catch block would write 'caught' into the note. A note that is still null afterwards
    // shows that a script's own try cannot swallow GMD.Abort.
    MakeDatabase(
        {JsEntry(1, QStringLiteral("guard"),
                 QStringLiteral(
                     "var o = GMD.BizObject('goods');\n"
                     "try { if (o.GetFieldValue('qty') < 0) GMD.Abort(); } catch (e) { o.SetFieldValue('note', 'caught'); }\n"),
                 QStringLiteral("JSCRIPT"), 2, 5)},
        {QStringLiteral("insert into goods (id, name, qty) values (1, 'a', 2)")});
    Open();
    TBizObject& goods = Goods();
    goods.DataSet().Edit();
    goods.DataSet().FieldByName(QStringLiteral("qty")).SetValue(TVariant(-3));
    // Post may pass the abort on or return quietly, and both are accepted; any other exception
    // still fails the test.
    try {
        goods.DataSet().Post();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(goods.DataSet().State(), TDataSetState::Edit);
    EXPECT_TRUE(goods.DataSet().FieldByName(QStringLiteral("note")).IsNull());
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();
    // This reads the table, not the edit buffer: the stored quantity is still 2 while the open
    // edit holds -3.
    EXPECT_EQ(Scalar(QStringLiteral("select qty from goods")).AsInteger(), 2);
}

TEST_F(JScriptHostTest, ErrorsShowTheControlsBoxAndThenTheFailure)
{
    MakeDatabase(
        {JsEntry(1, QStringLiteral("syntax"), QStringLiteral("var x = ;")),
         JsEntry(2, QStringLiteral("vb"), QStringLiteral("MsgBox 1"), QStringLiteral("vbscript")),
         JsEntry(3, QStringLiteral("thrower"), QStringLiteral("var a = 1;\nGMD.BizObject('goods').GetFieldValue('colour');"))});
    Open();
    // A case with a default Description checks only that the box has a description part, because
    // every text contains the empty string.
    struct TCase {
        QString Entry;
        QString Description;
    } cases[] = {
        {QStringLiteral("syntax"), QString()},
        {QStringLiteral("vb"), QStringLiteral("\"vbscript\" is not available")},
        {QStringLiteral("thrower"), QStringLiteral("Field \"colour\" in object \"GOODS\" not found.")},
        // A name that is no entry: an empty language and an empty text.
        {QStringLiteral("no such entry"), QString()},
    };
    for (const TCase& c : cases) {
        Dialogs->Clear();
        EXPECT_NO_THROW(RunEntry(c.Entry)) << c.Entry.toStdString();
        const auto& records = Dialogs->Records();
        // The list is indexed below, so a wrong count has to end the test here.
        ASSERT_EQ(records.size(), 2) << c.Entry.toStdString() << Boxes();
        EXPECT_EQ(records[0].caption, ScriptControlErrorCaption());
        EXPECT_EQ(records[0].icon, TMsgIcon::Error);
        EXPECT_TRUE(records[0].text.startsWith(QStringLiteral("Источник ошибки: "))) << Boxes();
        // The search starts at the description, so a match in the source part of the box cannot
        // satisfy it.
        const qsizetype description = records[0].text.indexOf(QStringLiteral("\rОписание: "));
        ASSERT_GE(description, 0) << Boxes();
        EXPECT_TRUE(records[0].text.mid(description).contains(c.Description)) << Boxes();
        EXPECT_EQ(records[1].icon, TMsgIcon::None);
    }
}
