// Compile errors: each text gives one message with its position, and nothing runs.

#include "pascal/PascalEngine.h"

#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

struct TErrorCase {
    const char* Source;
    const char* Message;  // contained in the message text
    int Line;
    int Column;  // 0: not checked
};

const TErrorCase Cases[] = {
    {"begin\n  x := 1;\nend", "Unknown name \"x\"", 2, 3},
    {"begin\n  if True then\n    PrintLn('a');\n", "'end' expected (to close 'begin' at line 1)", 3, 0},
    {"var i: Integer;\nbegin\n  i := 'abc';\nend", "Incompatible types: \"Integer\" and \"String\"", 3, 0},
    {"var s: String;\nbegin s := 1 + 'a'; end", "Incompatible operands", 2, 0},
    {"{$R+}\nbegin end", "Unknown compiler switch \"R\"", 1, 1},
    {"{$I 'missing.inc'}", "Couldn't find file \"missing.inc\" on input paths", 1, 1},
    {"begin\n  Break;\nend", "\"Break\" outside of a loop", 2, 3},
    {"type S = set of Integer;\nbegin end", "Sets are of ordinal types whose values lie in 0..255", 1, 17},
    {"begin\n  PrintLn(Format('%d', [1..2]));\nend", "A range of values belongs in a set", 2, 0},
    {"type TE = (a, b);\nvar s: set of TE;\nvar v: Variant;\nbegin\n  v := s;\nend", "Incompatible types", 5, 0},
    {"var i: Integer;\nbegin\n  Include(i, 1);\nend", "Set variable expected", 3, 0},
    {"var i: Integer;\nbegin\n  with i do ;\nend", "'with' needs an object or a record", 3, 0},
    {"var i: Integer;\nbegin\n  for i := 1 to 3 do\n    i := 5;\nend", "Illegal assignment to for-loop variable", 4, 7},
    {"procedure P;\nvar i: Integer;\nbegin\n  for i := 1 to 3 do Inc(i);\nend;", "Illegal assignment to for-loop variable", 4,
     26},
    {"procedure P(var x: Integer); begin end;\nbegin\n  P(1);\nend", "must be a variable", 3, 0},
    {"procedure P(a: Integer); begin end;\nbegin P(1, 2); end", "Too many arguments", 2, 0},
    {"procedure P(a: Integer); begin end;\nbegin P; end", "More arguments expected", 2, 0},
    {"var s: String;\nbegin\n  s := 'abc;\nend", "Unterminated string", 3, 8},
    {"type T = class\n  procedure Run;\nend;\nbegin end", "declared but never implemented", 2, 0},
    {"type T = class\n  procedure Run; override;\nend;", "No virtual method \"Run\" to override", 2, 0},
    {"var a: Integer;\nvar a: String;", "Name \"a\" already exists", 2, 5},
    {"begin\n  raise;\nend", "Re-raise outside of an exception handler", 2, 3},
    {"var x: Integer;\nbegin\n  x = 1;\nend", "':=' expected", 3, 5},
    {"begin\n  (* open comment\n", "Unterminated comment", 2, 3},
    {"var o: TObject;\nbegin o.Nothing; end", "Unknown member \"Nothing\" of class TObject", 2, 0},
    {"begin\n  while 1 do ;\nend", "condition: Incompatible types", 2, 0},
    {"uses NoSuchUnit;", "Unknown unit \"NoSuchUnit\"", 1, 6},
    {"const c = Random;", "Constant expression expected", 1, 0},
    {"var a: array[1..0] of Integer;\nvar b: array[5..1] of Integer;", "Upper bound is less than lower bound", 2, 0},
    {"begin\n  PrintLn('a') PrintLn('b');\nend", "';' expected", 2, 0},
    {"var x: Integer;\nbegin\n  x := 5 div 2.0;\nend", "Incompatible operands", 3, 0},
    {"const A: array[1..2] of Integer = (1, 2);\nbegin\n  A[1] := 5;\nend", "Cannot assign to a constant", 3, 0},
    {"procedure P(const s: String);\nbegin\n  s := 'x';\nend;", "Cannot assign to a constant", 3, 0},
    {"var i: Integer;\nbegin\n  for i := 1 to 2 do ;\n  for Self := 1 to 2 do ;\nend", "Unknown name \"Self\"", 4, 7},
    {"var v: Integer;\ntype T = class\n  function GetP(i: Integer): Integer;\n  property P: Integer index v read GetP;\nend;",
     "Constant expression expected", 4, 29},
    {"type T = class\n  F: Integer;\n  property P: Integer index F read F;\nend;", "Unknown name \"F\"", 3, 29},
    {"procedure P(a: Integer); forward;\nprocedure P(a: String);\nbegin end;", "Parameters of \"P\" differ from its declaration",
     2, 11},
    {"procedure P(a: Integer); forward;\nprocedure P(var a: Integer);\nbegin end;",
     "Parameters of \"P\" differ from its declaration", 2, 11},
    {"function F(a: Integer): Integer; forward;\nfunction F(a: Integer): String;\nbegin end;",
     "Parameters of \"F\" differ from its declaration", 2, 10},
    {"type T = class\n  procedure M(a: Integer);\nend;\nprocedure T.M(a: String);\nbegin end;",
     "Parameters of \"M\" differ from its declaration", 4, 13},
    {"begin\n  PrintLn(Copy(1, 2));\nend", "Argument 1 of \"Copy\": Incompatible types", 2, 16},
    {"begin\n  PrintLn(IntToStr(1, 2));\nend", "Wrong number of arguments for \"IntToStr\"", 2, 0},
    {"type TF = function(a: Integer): Integer;\nprocedure P(a: Integer); begin end;\nvar f: TF;\nbegin\n  f := P;\nend",
     "Incompatible types: \"TF\" and \"procedure(Integer)\"", 5, 0},
    {"type TF = procedure;\nprocedure Outer;\n  procedure Inner; begin end;\nvar f: TF;\nbegin\n  f := Inner;\nend;",
     "The nested routine \"Inner\" cannot be used as a value", 6, 0},
    {"type TM = procedure of object;\nprocedure P; begin end;\nvar m: TM;\nbegin\n  m := P;\nend", "Incompatible types", 5, 0},
    {"var i: Integer;\nbegin\n  i := @i;\nend", "'@' takes a routine or a procedural variable", 3, 8},
    {"procedure P(a: Integer); overload; begin end;\nprocedure P(a: String); begin end;",
     "must be marked with the \"overload\" directive", 2, 11},
    {"begin\n{$IFDEF X}\n  PrintLn('x');\nend", "{$ENDIF} expected", 2, 1},
    {"begin\n{$ENDIF}\nend", "{$ENDIF} without {$IFDEF}", 2, 1},
    {"type TP = record X: Integer; end;\nconst P: TP = (X: 1; Z: 2);", "Unknown field \"Z\"", 2, 22},
    {"var v: Integer;\ntype TP = record X: Integer; end;\nconst P: TP = (X: v);", "Constant expression expected", 3, 19},
    {"const A: array[0..1] of Integer = [1, 2, 3];", "']' expected", 1, 0},
    {"type TE = (a, b);\nvar e: TE;\nbegin\n  e := TE.c;\nend", "Unknown value \"c\" of \"TE\"", 4, 11},
    {"procedure P(a: Integer); overload; begin end;\nprocedure P(b: Integer); overload; begin end;",
     "with the same parameters exists already", 2, 11},
    {"procedure P(a: Integer); overload; begin end;\nprocedure P(a: String); overload; begin end;\nbegin\n  P(1.5);\nend",
     "no overloaded version of \"P\"", 4, 3},
    {"procedure P(a: Integer; b: Double); overload; begin end;\nprocedure P(a: Double; b: Integer); overload; begin end;\nbegin\n  P(1, 2);\nend",
     "Ambiguous overloaded call to \"P\"", 4, 3},
    {"type T = record\n  X: Integer;\n  procedure M;\nend;\nprocedure T.M; begin end;\nbegin\n  T.M;\nend",
     "Method \"M\" needs a record", 7, 5},
    {"type T = record\n  X: Integer;\n  class function F: Integer; static;\nend;\nclass function T.F: Integer;\nbegin\n  Result := X;\nend;",
     "Field \"X\" needs a record", 7, 13},
    {"type T = record\n  procedure M; virtual;\nend;", "Methods of records cannot be virtual", 2, 13},
    {"type T = record\n  destructor Destroy;\nend;", "Records have no destructors", 2, 3},
    {"type T = record\n  A: Integer;\n  B: T;\nend;", "Record \"T\" cannot contain itself", 3, 6},
    {"type T = record\n  procedure M;\nend;\nprocedure T.M;\nbegin\n  inherited;\nend;", "Records have no ancestor", 6, 3},
    {"type T = record\n  procedure M;\nend;\nprocedure T.M; begin end;\nvar r: T;\nbegin\n  r.N;\nend",
     "Unknown member \"N\" of record T", 7, 5},
    {"type T = record\n  X: Integer;\n  procedure X;\nend;", "Name \"X\" already exists", 3, 13},
    {"type T = record\n  procedure M(a: Integer);\nend;\nprocedure T.M(a: Integer); begin end;\nvar r: T;\nvar p: procedure(a: Integer) of object;\nbegin\n  p := r.M;\nend",
     "The record method \"M\" cannot be used as a value", 8, 10},
    {"type S = set of 0..300;", "Sets are of ordinal types whose values lie in 0..255", 1, 17},
    {"type S = set of -1..5;", "Sets are of ordinal types whose values lie in 0..255", 1, 17},
    {"type T = 5..1;", "Upper bound is less than lower bound", 1, 10},
    {"var i: Integer;\ntype T = 1..i;", "Constant ordinal bounds expected", 2, 10},
    {"begin\n  WriteLn('x', 1.5);\nend", "Argument 2 of \"WriteLn\": use FloatToStr or Format to write a Float", 2, 16},
    {"type T = class\n  type TK = (a, b);\nend;\nvar k: T.TNope;", "Unknown type \"TNope\"", 4, 10},
    {"type T = class\n  const C = 1;\n  F: Integer;\nend;", "':=' expected but ';' found", 3, 13},
};

class CompileErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(CompileErrorTest, ReportsOneErrorWithPosition)
{
    const TErrorCase& c = GetParam();
    Pascal::TPascalEngine engine;
    auto program = engine.Compile(QString::fromUtf8(c.Source));
    const auto& messages = program->Messages();
    ASSERT_TRUE(messages.HasErrors()) << c.Source;
    ASSERT_EQ(messages.Count(), 1);
    const Pascal::TMessage& m = messages.Items().front();
    EXPECT_TRUE(m.Text.contains(QString::fromUtf8(c.Message))) << m.AsInfo().toStdString();
    EXPECT_EQ(m.Line, c.Line) << m.AsInfo().toStdString();
    if (c.Column) {
        EXPECT_EQ(m.Column, c.Column) << m.AsInfo().toStdString();
    }
    EXPECT_TRUE(m.AsInfo().startsWith("Syntax Error: ")) << m.AsInfo().toStdString();
    EXPECT_TRUE(m.AsInfo().contains(QStringLiteral("[line: %1, column: %2]").arg(m.Line).arg(m.Column)));

    // A program with errors is refused.
    EXPECT_FALSE(program->Execute());
    EXPECT_EQ(program->Messages().Items().back().Text, "Script compiled with errors. Can't execute!");
}

INSTANTIATE_TEST_SUITE_P(Errors, CompileErrorTest, ::testing::ValuesIn(Cases));

// Fields are looked up one by one while declaring them: a record or class with a huge number of
// them is refused instead of keeping the compiler busy for minutes.
TEST(CompileLimits, TooManyFieldsRefusedQuickly)
{
    for (const char* kind : {"record", "class"}) {
        QString source = QStringLiteral("type T = %1\n").arg(QLatin1String(kind));
        for (int i = 0; i < 50000; ++i)
            source += QStringLiteral("  F%1: Integer;\n").arg(i);
        source += QStringLiteral("end;\nbegin end");
        Pascal::TPascalEngine engine;
        auto program = engine.Compile(source);
        ASSERT_TRUE(program->Messages().HasErrors()) << kind;
        const Pascal::TMessage& m = program->Messages().Items().front();
        EXPECT_EQ(m.Text, "Too many fields") << kind;
        EXPECT_EQ(m.Line, 4098) << kind;
    }
}

}  // namespace
