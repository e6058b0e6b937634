// The host interface: units with functions, classes, properties, variables, constants and
// enumerations; parameters, time-out, abort, includes, symbol table, global variables.

#include "pascal/PascalEngine.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestPrint.h"

using namespace Pascal;

namespace {

// The record behind the script class TRecordObj. Its destructor adds one to the counter it points
// at, and that counter lies outside the record, so a test can still tell how often records were
// freed once they are gone.
struct THostRecord {
    QHash<QString, TVariant> Fields;
    // Points at the fixture's counter. With null the record goes uncounted.
    int* Deleted = nullptr;
    ~THostRecord()
    {
        if (Deleted)
            ++*Deleted;
    }
};

class HostTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so every test gets its own engine and unit,
    // with counters at zero. The handlers capture `this` and write straight into the fixture's
    // members, which is where the tests look for what a script did.
    HostTest()
    {
        Engine.SetOutput([this](const QString& s) { Output += s; });
        // The unit name also works as a qualifier in scripts: GMD.Add(1, 2) calls the same
        // function as Add(1, 2).
        auto unit = std::make_shared<TPascalUnit>("GMD");
        unit->AddConstant("mrOk", "Integer", TVariant(1));
        unit->AddEnumeration("ditType", {{"ditStr", 0}, {"ditInt", 1}, {"ditFloat", 2}});
        // Handlers read arguments by declared name, not by position. When a script leaves B out,
        // the handler still finds it, holding its default: Add(1) gives 1 + 10 = 11.
        unit->AddFunction("Add", {Param("A", "Integer"), ParamDefault("B", "Integer", TVariant(10))}, "Integer",
                          [](TCallInfo& i) { i.SetResult(i.Value("A").AsInteger() + i.Value("B").AsInteger()); });
        unit->AddFunction("Describe", {Param("Kind", "ditType")}, "String",
                          [](TCallInfo& i) { i.SetResult(QStringLiteral("kind %1").arg(i.Value("Kind").AsInteger())); });
        // Two ways out of one call: SetValue writes to the var parameter of that name, SetResult
        // gives the function's own result. Ask('hi', v) leaves 'hi!' in v and returns True.
        unit->AddFunction("Ask", {Param("Mess", "String"), VarParam("Value", "Variant")}, "Boolean", [](TCallInfo& i) {
            i.SetValue("Value", i.Value("Mess").AsString() + "!");
            i.SetResult(true);
        });
        // Throws a C++ exception, which a script must be able to catch under the same class name.
        unit->AddProcedure("Fail", {}, [](TCallInfo&) { throw EConvertError("host failed"); });
        // Ends the run through the host's own Abort, to be compared with the Abort that scripts
        // call directly.
        unit->AddProcedure("Stop", {}, [](TCallInfo&) { ::Abort(); });
        // The empty third argument is the place of the read handler, so this variable is
        // write-only. The write handler finds the assigned value under the name "Value".
        unit->AddVariable("StatusText", "String", {}, [this](TCallInfo& i) { Status = i.Value("Value").AsString(); });
        // Read handler first, then write handler. Counter := Counter + 5 goes through both: it
        // reads 0 and stores 5 in the fixture.
        unit->AddVariable(
            "Counter", "Integer", [this](TCallInfo& i) { i.SetResult(qint64(Counter)); },
            [this](TCallInfo& i) { Counter = int(i.Value("Value").AsInteger()); });
        THostClass& rec = unit->AddClass("TRecordObj");
        rec.AddField("Caption", "String");
        // Owned decides who frees the record: by default the script object does, with the deleter
        // given here; with False the fixture keeps it in Unowned.
        rec.AddConstructor("Create", {Param("Name", "String"), ParamDefault("Owned", "Boolean", TVariant(true))},
                           [this](TCallInfo& i) {
                               auto* r = new THostRecord();
                               // Tied to the counter before the record is handed over, so its
                               // release is counted whoever the owner is.
                               r->Deleted = &Deleted;
                               bool owned = i.Value("Owned").AsBoolean();
                               if (owned)
                                   i.SetExternal(r, true, [](void* p) { delete static_cast<THostRecord*>(p); });
                               else {
                                   // The fixture must take the record here, since SetExternal gets
                                   // no deleter on this path. A second unowned record would free
                                   // the first one and count it in Deleted.
                                   Unowned.reset(r);
                                   i.SetExternal(r, false);
                               }
                               // Caption is a field of the script object and is not kept in the
                               // record's Fields, so Count leaves it out.
                               i.SetField("Caption", "rec " + i.Value("Name").AsString());
                           });
        // This method pair reaches the same Fields as the FieldValue property below, so a value
        // set one way can be read the other way. A name that was never set yields a default
        // TVariant.
        rec.AddMethod("GetFieldValue", {Param("FieldName", "String")}, "Variant", [](TCallInfo& i) {
            i.SetResult(i.ExternalAs<THostRecord>()->Fields.value(i.Value("FieldName").AsString()));
        });
        rec.AddMethod("SetFieldValue", {Param("FieldName", "String"), Param("Value", "Variant")}, "", [](TCallInfo& i) {
            i.ExternalAs<THostRecord>()->Fields.insert(i.Value("FieldName").AsString(), i.Value("Value"));
        });
        // The index parameter reaches both handlers by its name, FieldName, and the write handler
        // finds the assigned value beside it as "Value". The final true makes this the default
        // property: r['x'] means r.FieldValue['x'].
        rec.AddProperty(
            "FieldValue", "Variant",
            [](TCallInfo& i) { i.SetResult(i.ExternalAs<THostRecord>()->Fields.value(i.Value("FieldName").AsString())); },
            [](TCallInfo& i) { i.ExternalAs<THostRecord>()->Fields.insert(i.Value("FieldName").AsString(), i.Value("Value")); },
            {Param("FieldName", "String")}, true);
        // Has a read handler only; the size is that of the bound record's Fields.
        rec.AddProperty("Count", "Integer", [](TCallInfo& i) { i.SetResult(qint64(i.ExternalAs<THostRecord>()->Fields.size())); },
                        {});
        // Hands back the object it was given, not a copy: what a script writes through the result
        // must show in the original.
        unit->AddFunction("Same", {Param("Obj", "TRecordObj")}, "TRecordObj",
                          [](TCallInfo& i) { i.SetResultObject(i.ExternalOf("Obj")); });
        Engine.AddUnit(unit);
    }

    // Compiles and runs; the output, or the messages when something failed.
    QString Run(const QString& text, const TVariantArray& params = {}, int timeout = 5000)
    {
        // Emptied so that the returned text belongs to this run alone. Status, Counter, Deleted
        // and the engine's settings carry over from one Run to the next within a test.
        Output.clear();
        auto program = Engine.Compile(text);
        // A program with compile errors is not executed, so the "compile: " prefix also tells a
        // test that no statement ran.
        if (program->Messages().HasErrors())
            return "compile: " + program->Messages().AsText();
        // What was printed before the failure stays in front of the "runtime: " prefix. A script
        // that prints nothing and fails gives a text that starts with the prefix.
        if (!program->Execute(params, timeout))
            return Output + "runtime: " + program->Messages().AsText();
        return Output;
    }

    TPascalEngine Engine;
    QString Output;
    QString Status;
    int Counter = 0;
    int Deleted = 0;
    // Declared after Deleted and therefore destroyed before it: the record's destructor still
    // finds the counter it adds to.
    std::unique_ptr<THostRecord> Unowned;
};

TEST_F(HostTest, FunctionsReadArgumentsByNameWithDefaults)
{
    // Add(1) takes B from its default, 1 + 10 = 11; the qualified call passes both arguments, 1 +
    // 2 = 3.
    EXPECT_EQ(Run("PrintLn(IntToStr(Add(1)) + ' ' + IntToStr(GMD.Add(1, 2)));"), "11 3\n");
    EXPECT_EQ(Run("var v: Variant; if Ask('hi', v) then PrintLn(v);"), "hi!\n");
    // An enumeration value reaches the host as its ordinal, so ditFloat arrives as 2.
    // High(ditType) is the last declared value, again 2, and mrOk is the constant 1.
    EXPECT_EQ(Run("PrintLn(Describe(ditFloat) + ' ' + IntToStr(mrOk) + ' ' + IntToStr(Ord(High(ditType))));"), "kind 2 1 2\n");
}

TEST_F(HostTest, HostExceptionsBecomeScriptExceptions)
{
    // The handler names the C++ class, and the message comes through unchanged. As the exception
    // was handled, the run succeeds and no prefix appears.
    EXPECT_EQ(Run("try Fail; except on E: EConvertError do PrintLn('caught ' + E.Message); end;"), "caught host failed\n");
    // Uncaught, the same exception makes Execute return false, and its text stands among the
    // program's messages.
    QString r = Run("Fail;");
    EXPECT_TRUE(r.contains("runtime: host failed")) << r.toStdString();
}

TEST_F(HostTest, AbortSurfacesAsOperationAborted)
{
    // Stop aborts from C++ code and the next line from the script itself; both must end with the
    // same message.
    EXPECT_TRUE(Run("Stop;").contains("Operation aborted"));
    EXPECT_TRUE(Run("Abort;").contains("Operation aborted"));
    // An abort can be caught by its class, EAbort, and then the run ends normally.
    EXPECT_EQ(Run("try Abort; except on E: EAbort do PrintLn('silent'); end;"), "silent\n");
}

TEST_F(HostTest, VariablesGoThroughTheirHandlers)
{
    // Counter is printed through its read handler after the write, so the 5 has gone to the
    // fixture and come back.
    EXPECT_EQ(Run("StatusText := 'working'; Counter := Counter + 5; PrintLn(IntToStr(Counter));"), "5\n");
    EXPECT_EQ(Status, "working");
    EXPECT_EQ(Counter, 5);
    // Reading a variable without a read handler is refused when compiling, before anything runs.
    QString r = Run("PrintLn(StatusText);");
    EXPECT_TRUE(r.startsWith("compile: Cannot read the write-only variable \"StatusText\"")) << r.toStdString();
}

TEST_F(HostTest, ClassesBindHostObjectsAndReleaseOwnedOnes)
{
    // The three ways of writing, SetFieldValue, r['y'] and r.FieldValue['z'], fill one record, so
    // Count is 3; the Null counts as an entry. The write of 6 through `other` then shows in r, as
    // both names stand for one object.
    QString r = Run("var r := TRecordObj.Create('a');\n"
                    "r.SetFieldValue('x', 5);\n"
                    "r['y'] := 'text';\n"
                    "r.FieldValue['z'] := Null;\n"
                    "PrintLn(r.Caption + ' ' + IntToStr(r.Count) + ' ' + VarToStr(r.GetFieldValue('y')) + IntToStr(r['x']));\n"
                    "if VarIsNull(r['z']) then PrintLn('null');\n"
                    "var other := Same(r);\n"
                    "other['x'] := 6;\n"
                    "PrintLn(IntToStr(r['x']));\n");
    EXPECT_EQ(r, "rec a 3 text5\nnull\n6\n");
    EXPECT_EQ(Deleted, 1);  // released with the script object
    // The script prints nothing, so an empty result means that it compiled and ran without an
    // error.
    EXPECT_EQ(Run("var r := TRecordObj.Create('b', False); r['k'] := 1;"), "");
    EXPECT_EQ(Deleted, 1);  // the host keeps it
    // Stops the test here if no record was kept, as the next line dereferences it.
    ASSERT_TRUE(Unowned);
    EXPECT_EQ(Unowned->Fields.value("k").AsInteger(), 1);
}

// The holder refers to itself, so counting references alone would never free it, nor the record it
// holds in R. The count must still have gone up by the time Run returns.
TEST_F(HostTest, ObjectsInACycleAreReleasedAfterTheRun)
{
    int before = Deleted;
    EXPECT_EQ(Run("type THolder = class R: TRecordObj; Me: THolder; end;\n"
                  "var h := THolder.Create; h.Me := h; h.R := TRecordObj.Create('c');"),
              "");
    EXPECT_EQ(Deleted, before + 1);
}

TEST_F(HostTest, ParametersCountFromZero)
{
    // Param(0) is the first value, 0, and ParamStr(1) the second, "x". With the count in front
    // this prints "2 0x".
    EXPECT_EQ(Run("PrintLn(IntToStr(ParamCount) + ' ' + VarToStr(Param(0)) + ParamStr(1));", {TVariant(0), TVariant("x")}),
              "2 0x\n");
    // One value is passed, so 0 is the only valid index and 3 is reported as a run-time error.
    EXPECT_TRUE(Run("Param(3);", {TVariant(0)}).contains("Parameter index 3 out of range"));
}

TEST_F(HostTest, TimeOutStopsARunawayLoop)
{
    // The loop has no exit of its own; only the limit of 100 passed here can end it.
    QString r = Run("var i := 0;\nwhile True do\n  Inc(i);", {}, 100);
    EXPECT_TRUE(r.contains("timed out")) << r.toStdString();
}

TEST_F(HostTest, APollThatAsksToStopEndsTheRunAsAnAbortWhereverItLoops)
{
    // The host is asked while the run goes on; from its third look-in it wants the run to end.
    int polls = 0;
    // The hook answers true from its third call on and keeps doing so until polls is reset. It
    // refers to a local variable while the engine belongs to the fixture, so no script may run on
    // this engine once the test body has returned.
    Engine.SetPollHook([&] { return ++polls >= 3; }, 1);
    // The last two cases are about scripts that could hold on to the run. In "caught" a bare
    // except must not take the abort, or the outer loop would start again. In "finally" the
    // cleanup block loops as well and must not keep the run alive.
    const struct {
        const char* Name;
        const char* Text;
    } cases[] = {
        {"while", "while True do ;"},
        {"repeat", "repeat until False;"},
        {"for", "var i: Integer;\nfor i := 1 to High(Integer) do ;"},
        // Calls alone, no loop: two to the fortieth calls, never deeper than forty.
        {"calls", "procedure P(n: Integer); begin if n > 0 then begin P(n - 1); P(n - 1); end; end;\nP(40);"},
        {"caught", "while True do\n  try\n    while True do ;\n  except\n    PrintLn('caught');\n  end;"},
        {"finally", "try\n  while True do ;\nfinally\n  while True do ;\nend;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without the reset the hook would ask for a stop at the first look-in of every case after
        // the first.
        polls = 0;
        auto program = Engine.Compile(QString::fromUtf8(c.Text));
        ASSERT_FALSE(program->Messages().HasErrors()) << program->Messages().AsText().toStdString();
        Output.clear();
        EXPECT_FALSE(program->Execute());
        // A lower bound only: the host may be asked again while the run is winding down.
        EXPECT_GE(polls, 3);
        // One stop must leave one message, also where a finally block runs into the abort again.
        ASSERT_EQ(program->Messages().Count(), 1);
        EXPECT_EQ(program->Messages().Items()[0].Text, "Operation aborted");
        // An empty output proves that the except block of the "caught" case did not run.
        EXPECT_EQ(Output, "");
    }
}

TEST_F(HostTest, APollThatLetsTheRunGoOnChangesNothing)
{
    int polls = 0;
    Engine.SetPollHook(
        [&] {
            ++polls;
            return false;
        },
        1);
    // The hook answers false each time, so the exact total shows that no step was lost or repeated
    // around the look-ins. The limit is -1 here, in place of the usual 5000.
    EXPECT_EQ(Run("var i, n: Integer;\nfor i := 1 to 3000000 do n := n + 1;\nPrintLn(IntToStr(n));", {}, -1), "3000000\n");
    // The time-out still holds beside the look-ins.
    QString r = Run("while True do ;", {}, 100);
    EXPECT_TRUE(r.contains("timed out")) << r.toStdString();
}

TEST_F(HostTest, RuntimeErrorsCarryTheirPosition)
{
    // The position is that of the operator: in the third line "PrintLn(IntToStr(" takes 17
    // columns, `a` is column 18 and `div` begins at column 20.
    auto program = Engine.Compile("var a := 1;\nvar b := 0;\nPrintLn(IntToStr(a div b));");
    ASSERT_FALSE(program->Messages().HasErrors());
    EXPECT_FALSE(program->Execute());
    // Checked before the first item is taken, so a wrong count ends the test and does not read
    // past the list.
    ASSERT_EQ(program->Messages().Count(), 1);
    const TMessage& m = program->Messages().Items()[0];
    EXPECT_EQ(m.Kind, TMessageKind::RuntimeError);
    EXPECT_EQ(m.Text, "Division by zero");
    EXPECT_EQ(m.Line, 3);
    EXPECT_EQ(m.AsInfo(), "Runtime Error: Division by zero [line: 3, column: 20]");
    // A second run starts with the compile messages only.
    EXPECT_FALSE(program->Execute());
    // Had the first run's error been kept, there would be two messages now.
    EXPECT_EQ(program->Messages().Count(), 1);
}

TEST_F(HostTest, IncludesAskTheHostFirstThenReadFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("lib.inc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function FromFile: String; begin Result := 'file'; end;");
    // Closed first, so that the text has left the buffer and is on disk when the compiler opens
    // the file.
    f.close();
    Engine.SetScriptPaths({dir.path()});
    // For a name it does not know the callback returns a null QString, and the engine goes on to
    // search the script paths; lib.inc is found that way.
    Engine.SetIncludeCallback([](const QString& name) {
        return name == "hosted" ? QStringLiteral("function FromHost: String; begin Result := 'host'; end;") : QString();
    });
    EXPECT_EQ(Run("{$INCLUDE 'hosted'}\n{$I 'lib.inc'}\nPrintLn(FromHost + FromFile);"), "hostfile\n");
    // Neither the callback nor the folder has this file, so compiling fails, and the message
    // quotes the name as the script wrote it.
    QString r = Run("{$I 'nothing.inc'}");
    EXPECT_EQ(r, "compile: Couldn't find file \"nothing.inc\" on input paths");
    // An error inside an include names it.
    Engine.SetIncludeCallback([](const QString&) { return QStringLiteral("\nbogus;"); });
    auto program = Engine.Compile("{$I 'bad'}");
    ASSERT_TRUE(program->Messages().HasErrors());
    EXPECT_EQ(program->Messages().Items()[0].File, "bad");
    EXPECT_EQ(program->Messages().Items()[0].Line, 2);
}

TEST_F(HostTest, SymbolTableListsUnitsAsParents)
{
    // The program declares nothing, so whatever the table finds comes from the engine and its
    // units.
    auto program = Engine.Compile("begin end");
    const TSymbolTable& table = program->Table();
    // Lookup ignores case: "add" finds Add, and "inttostr" below finds IntToStr under its declared
    // spelling.
    const TSymbolInfo* add = table.Find("add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->Kind, TSymbolInfo::TKind::Function);
    // The caption is put together from the registration, the default of B included.
    EXPECT_EQ(add->Caption, "function Add(A: Integer; B: Integer = 10): Integer");
    bool hasGmd = false;
    for (const auto& p : table.Parents())
        hasGmd = hasGmd || p->Name() == "GMD";
    EXPECT_TRUE(hasGmd);
    ASSERT_NE(table.Find("TStringList"), nullptr);
    EXPECT_EQ(table.Find("TRecordObj")->Kind, TSymbolInfo::TKind::Class);
    ASSERT_NE(table.Find("inttostr"), nullptr);
    EXPECT_EQ(table.Find("inttostr")->Name, "IntToStr");
    EXPECT_EQ(table.Find("Exception")->Caption, "type Exception = class(TObject)");
}

TEST_F(HostTest, GlobalVariablesOutliveARun)
{
    // Two separately compiled programs: the value outlives the one that wrote it. Its name is
    // matched without regard to case, as 'Total' is read back as 'total'.
    EXPECT_EQ(Run("WriteGlobalVar('Total', 41);"), "");
    // 41 + 1 gives 42, and the unknown name falls back to its default 'd', hence "42d".
    EXPECT_EQ(Run("PrintLn(VarToStr(ReadGlobalVar('total') + 1) + VarToStr(ReadGlobalVarDef('none', 'd')));"), "42d\n");
}

TEST_F(HostTest, DialogsGoThroughTheUserInteraction)
{
    // Must be in place before the script runs, since it answers the dialogs; InputBox returns the
    // queued text and not its default 'def'.
    TScopedDialogs dialogs;
    dialogs->QueueInput("typed");
    EXPECT_EQ(Run("ShowMessage('hello'); PrintLn(InputBox('c', 'p', 'def'));"), "typed\n");
    // Both dialogs are recorded in the order they were shown, ShowMessage first.
    ASSERT_EQ(dialogs->Records().size(), 2);
    EXPECT_EQ(dialogs->Records()[0].text, "hello");
}

TEST_F(HostTest, ALaterUnitMayDeclareANameAgain)
{
    // Redeclares a function of the GMD unit and a routine that scripts have without any unit of
    // this fixture. The unit added last must win in both cases.
    auto shell = std::make_shared<TPascalUnit>("Shell");
    shell->AddFunction("Add", {Param("A", "Integer")}, "Integer",
                       [](TCallInfo& i) { i.SetResult(i.Value("A").AsInteger() * 100); });
    shell->AddProcedure("Abort", {}, [this](TCallInfo&) { Status = "host abort"; });
    Engine.AddUnit(shell);
    // Add(2) is now 2 * 100 = 200, where the GMD unit would give 2 + 10 = 12. The replaced Abort
    // just returns, so the run ends without an error.
    EXPECT_EQ(Run("PrintLn(IntToStr(Add(2))); Abort;"), "200\n");
    EXPECT_EQ(Status, "host abort");
}

TEST_F(HostTest, FileFunctionsWorkUnlessFileAccessIsOff)
{
    QTemporaryDir dir;
    QString path = dir.filePath("list.txt");
    // One arg() call fills in every %1, so the script saves, loads and tests the same file.
    QString script =
        QStringLiteral("var sl := TStringList.Create; sl.Add('one'); sl.Add('two'); sl.SaveToFile('%1');\n"
                       "var other := TStringList.Create; other.LoadFromFile('%1');\n"
                       "PrintLn(other.CommaText + ' ' + BoolToStr(FileExists('%1'), True) + ' ' + ExtractFileName('%1'));")
            .arg(path);
    EXPECT_EQ(Run(script), "one,two True list.txt\n");
    // Applies to what is run from here on. The file still exists, so the message can only come
    // from the switch.
    Engine.SetFileAccess(false);
    EXPECT_TRUE(Run(QStringLiteral("PrintLn(BoolToStr(FileExists('%1'), True));").arg(path)).contains("File access is disabled"));
}

TEST_F(HostTest, ComAutomationIsRefusedClearly)
{
    EXPECT_TRUE(
        Run("var x := CreateOleObject('Excel.Application');").contains("COM automation is not available on this platform"));
}

}  // namespace
