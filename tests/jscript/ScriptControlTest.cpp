// The script control with the real engine: languages, code, errors and their lines, time-out,
// reset, and scripts that misbehave.

#include "jscript/ScriptControl.h"
#include "util/UserInteraction.h"

#include <gtest/gtest.h>

#include <QVector>
#include <chrono>
#include <thread>

namespace {

// A control set to a language, recording every error event.
struct TControl {
    // Declared before Events, so it is destroyed after it. The handler captures this, which means
    // the object must not be copied or moved once constructed.
    TScriptControl Control;
    QVector<TScriptError> Events;

    explicit TControl(const QString& language = QStringLiteral("JScript"))
    {
        Control.SetLanguage(language);
        Control.OnError = [this](const TScriptError& error) { Events.append(error); };
    }
};

TEST(ScriptControlLanguage, StoredSettingsAreVBScriptAndTenSeconds)
{
    // Built without the TControl helper, which would already have chosen a language.
    TScriptControl control;
    EXPECT_EQ(control.Language(), QStringLiteral("VBScript"));
    EXPECT_EQ(control.Timeout(), 10000);
}

TEST(ScriptControlLanguage, JScriptAndJavaScriptRunInAnyCase)
{
    for (const char* language : {"JScript", "jscript", "JSCRIPT", "JavaScript", "javascript", "jAvAsCrIpT"}) {
        SCOPED_TRACE(language);
        TControl c(QString::fromLatin1(language));
        c.Control.AddCode(QStringLiteral("var x = 6 * 7;"));
        EXPECT_EQ(c.Control.Eval(QStringLiteral("x")), TVariant(42));
        EXPECT_TRUE(c.Events.isEmpty());
    }
}

TEST(ScriptControlLanguage, OtherLanguagesFailThroughTheErrorEvent)
{
    struct TCase {
        const char* Language;
        const char* DescriptionPart;
    } cases[] = {
        {"VBScript", "\"VBScript\" is not available"},
        {"vbscript", "\"vbscript\" is not available"},
        {"PerlScript", "\"PerlScript\" is not available"},
        {"JScript.Encode", "\"JScript.Encode\" is not available"},
        {"", "not available"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Language);
        // Setting an unknown language does not fail by itself: the constructor runs outside the
        // checks, and the error appears at the first attempt to run something.
        TControl c(QString::fromLatin1(row.Language));
        EXPECT_THROW(c.Control.AddCode(QStringLiteral("x = 1")), EScriptError);
        ASSERT_EQ(c.Events.size(), 1);
        EXPECT_EQ(c.Events[0].Number, int(TScriptErrorNumber::LanguageNotAvailable));
        EXPECT_TRUE(c.Events[0].Description.contains(QString::fromUtf8(row.DescriptionPart)))
            << c.Events[0].Description.toStdString();
        EXPECT_EQ(c.Control.Error().Description, c.Events[0].Description);
        EXPECT_THROW(c.Control.Eval(QStringLiteral("1")), EScriptError);
        EXPECT_THROW(c.Control.Run(QStringLiteral("f")), EScriptError);
        // AddCode, Eval and Run each report their failure, one event per call, so three in all.
        // The error is not remembered and then passed over.
        EXPECT_EQ(c.Events.size(), 3);
    }
}

TEST(ScriptControlCode, AddCodeRunsTopLevelStatementsAndKeepsFunctions)
{
    TControl c;
    int calls = 0;
    c.Control.AddFunction(QStringLiteral("Count"), [&](const TScriptArgs&) { return TScriptValue(++calls); });
    // The function declaration stands between two calls, which shows that top-level statements on
    // both sides of it run once, during AddCode.
    c.Control.AddCode(QStringLiteral("Count(); function twice(n) { return 2 * n; }\nCount();"));
    EXPECT_EQ(calls, 2);
    c.Control.AddCode(QStringLiteral("var four = twice(2);"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("four")), TVariant(4));
    // Run calls a function left by an earlier AddCode, with its arguments given as host values: 21
    // comes back as 42.
    EXPECT_EQ(c.Control.Run(QStringLiteral("twice"), {TVariant(21)}), TVariant(42));
    EXPECT_TRUE(c.Events.isEmpty());
}

TEST(ScriptControlCode, ResetAndLanguageChangeDiscardCodeButKeepBindings)
{
    TControl c;
    c.Control.AddFunction(QStringLiteral("Answer"), [](const TScriptArgs&) { return TScriptValue(42); });
    auto object = std::make_shared<THostObject>();
    object->AddProperty(QStringLiteral("Name"), [] { return TScriptValue(QStringLiteral("demo")); });
    c.Control.AddObject(QStringLiteral("Host"), object);

    c.Control.AddCode(QStringLiteral("var kept = 1;"));
    c.Control.Reset();
    // typeof is used because it gives "undefined" for a name that does not exist, where reading
    // the name itself would raise a ReferenceError.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("typeof kept")), TVariant(QStringLiteral("undefined")));
    // The binding of the function and that of the object are checked in one go: the number 42 and
    // the text "demo" join to "42demo".
    EXPECT_EQ(c.Control.Eval(QStringLiteral("Answer() + Host.Name")), TVariant(QStringLiteral("42demo")));

    c.Control.AddCode(QStringLiteral("var kept = 1;"));
    // Both names run the same kind of script, yet changing from one to the other still discards
    // the code, as Reset does.
    c.Control.SetLanguage(QStringLiteral("JavaScript"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("typeof kept")), TVariant(QStringLiteral("undefined")));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("Answer()")), TVariant(42));
}

TEST(ScriptControlCode, RunOfAMissingFunctionIsAnError)
{
    TControl c;
    EXPECT_THROW(c.Control.Run(QStringLiteral("nowhere")), EScriptError);
    ASSERT_EQ(c.Events.size(), 1);
    EXPECT_TRUE(c.Events[0].Description.contains(QStringLiteral("'nowhere' is not a function")))
        << c.Events[0].Description.toStdString();
}

TEST(ScriptControlErrors, ErrorsCarrySourceLineTextAndDescription)
{
    struct TCase {
        const char* Code;
        const char* Source;
        int Number;
        int Line;
        const char* Text;
        const char* Description;  // contained in the description
    } cases[] = {
        {"var a = 1;\nvar b = ;\n", "JScript compilation error", 1002, 2, "var b = ;", "SyntaxError"},
        {"var a = 1;\n\nvar s = 'abc\n", "JScript compilation error", 1002, 3, "var s = 'abc", "unterminated string"},
        {"var a = 1;\r\nfoo();\r\n", "JScript runtime error", 5000, 2, "foo();", "ReferenceError: identifier 'foo' undefined"},
        {"var a = null;\n\n\n  a.x = 1;\n", "JScript runtime error", 5000, 4, "a.x = 1;", "TypeError"},
        {"function f() {\n  throw new Error('bad thing');\n}\nf();", "JScript runtime error", 5000, 2,
         "throw new Error('bad thing');", "bad thing"},
        {"var e = new Error('numbered');\ne.number = 77;\nthrow e;", "JScript runtime error", 77, 1,
         "var e = new Error('numbered');", "numbered"},
        {"throw 'plain text';", "JScript runtime error", 5000, 0, "", "plain text"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Code);
        TControl c;
        EXPECT_THROW(c.Control.AddCode(QString::fromUtf8(row.Code)), EScriptError);
        // Asserted before the reference below is taken, since an empty list has no first element.
        ASSERT_EQ(c.Events.size(), 1);
        const TScriptError& error = c.Events[0];
        EXPECT_EQ(error.Source, QString::fromUtf8(row.Source));
        EXPECT_EQ(error.Number, row.Number);
        EXPECT_EQ(error.Line, row.Line);
        EXPECT_EQ(error.Text, QString::fromUtf8(row.Text));
        EXPECT_TRUE(error.Description.contains(QString::fromUtf8(row.Description))) << error.Description.toStdString();
    }
}

TEST(ScriptControlErrors, TheFailingCallRaisesTheDescriptionAndTheNextCallClearsTheError)
{
    TControl c;
    // Written as try and catch so the message can be compared: it is the bare text given to Error,
    // without the class name in front.
    try {
        c.Control.AddCode(QStringLiteral("throw new Error('gone wrong');"));
        FAIL() << "no exception";
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("gone wrong"));
    }
    // The error stays readable after the exception has been handled, until the next call on the
    // control replaces or clears it.
    EXPECT_FALSE(c.Control.Error().IsEmpty());
    c.Control.AddCode(QStringLiteral("var fine = true;"));
    EXPECT_TRUE(c.Control.Error().IsEmpty());
}

TEST(ScriptControlErrors, LinesOfAFunctionAddedEarlierPointIntoItsOwnCode)
{
    TControl c;
    c.Control.AddCode(QStringLiteral("// library\nfunction fail() {\n  return missing.value;\n}"),
                      QStringLiteral("library (A):1"));
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("var x = 1;\nfail();"), QStringLiteral("caller")), EScriptError);
    ASSERT_EQ(c.Events.size(), 1);
    EXPECT_EQ(c.Events[0].Line, 3);
    EXPECT_EQ(c.Events[0].Text, QStringLiteral("return missing.value;"));
}

TEST(ScriptControlErrors, TheHostErrorBoxText)
{
    // Text is still unset at first, and its line is then left out of the box altogether, not shown
    // empty. The parts are joined by a bare carriage return.
    TScriptError error;
    error.Source = QStringLiteral("JScript runtime error");
    error.Line = 12;
    error.Description = QStringLiteral("bad");
    EXPECT_EQ(ScriptControlErrorText(error),
              QStringLiteral("Источник ошибки: JScript runtime error\r№ строки: 12\rОписание: bad"));
    error.Text = QStringLiteral("x = ;");
    EXPECT_EQ(ScriptControlErrorText(error),
              QStringLiteral("Источник ошибки: JScript runtime error\r№ строки: 12\rТекст: x = ;\rОписание: bad"));
    EXPECT_EQ(ScriptControlErrorCaption(), QStringLiteral("Ошибка выполнения команды"));
}

TEST(ScriptControlErrors, TheErrorEventShowsTheBoxOnceForAFailedAdd)
{
    TScopedDialogs dialogs;
    TScriptControl control;
    control.SetLanguage(QStringLiteral("JScript"));
    control.OnError = ShowScriptControlError;
    EXPECT_THROW(control.AddCode(QStringLiteral("var ok = 1;\nvar broken = ;")), EScriptError);
    // Exactly one box: AddCode raises an exception as well as the event, and the failure must not
    // be shown twice.
    ASSERT_EQ(dialogs->Records().size(), 1);
    const auto& box = dialogs->Records()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Ошибка выполнения команды"));
    EXPECT_EQ(box.icon, TMsgIcon::Error);
    // The start alone is compared, because what follows "SyntaxError" is the engine's own wording.
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("Источник ошибки: JScript compilation error\r№ строки: 2\rТекст: var broken = ;\rОписание: SyntaxError")))
        << box.text.toStdString();
}

TEST(ScriptControlTimeout, RunawayScriptsAreStopped)
{
    // The scripts try to get away from an ordinary error: by catching it and looping on, by a
    // continue in finally, which would discard an exception in flight, or by looping in a callback
    // that a built-in sort has called.
    const char* scripts[] = {
        "while (true) {}",
        "for (;;) { try { for (;;) {} } catch (e) {} }",
        "for (;;) { try { for (;;) {} } finally { continue; } }",
        "function spin() { for (;;) {} }\nvar n = 0;\nwhile (true) { try { spin(); } catch (e) { n++; } }",
        "[3, 2, 1].sort(function (a, b) { for (;;) {} });",
        // One built-in call that would run for many seconds without a single instruction.
        "var s = new Array(100000000).join('');",
        "var a = []; for (var i = 0; i < 300000; i++) a.push(String(i));\nfor (;;) a.slice().sort();",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        TControl c;
        c.Control.SetTimeout(150);
        EXPECT_THROW(c.Control.AddCode(QString::fromUtf8(script)), EScriptError);
        // One event per stopped run, even if the script tried to catch the stop several times on
        // its way out.
        ASSERT_EQ(c.Events.size(), 1);
        EXPECT_EQ(c.Events[0].Number, int(TScriptErrorNumber::Timeout));
        EXPECT_TRUE(c.Events[0].Description.contains(QStringLiteral("150 ms")));
        // The control goes on working after a stopped run.
        EXPECT_EQ(c.Control.Eval(QStringLiteral("1 + 1")), TVariant(2));
    }
}

TEST(ScriptControlStop, APollThatAsksToStopEndsTheRunAsAHostAbort)
{
    const char* scripts[] = {
        "while (true) {}",
        "for (;;) { try { for (;;) {} } catch (e) {} }",
        "for (;;) { try { for (;;) {} } finally { continue; } }",
        "function spin() { spin2(); } function spin2() { for (;;) {} }\nwhile (true) { try { spin(); } catch (e) {} }",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        TControl c;
        // With the time-out switched off, the poll hook is the one thing that can end these loops.
        c.Control.SetTimeout(TScriptControl::NoTimeout);
        int polls = 0;
        // The first two polls let the script go on and the third asks it to stop, which also shows
        // that polling is repeated within a run.
        c.Control.SetPollHook([&] { return ++polls >= 3; }, 1);
        EXPECT_THROW(c.Control.AddCode(QString::fromUtf8(script)), EAbort);
        // At least three, not exactly: the hook may be asked again while the script's catch and
        // finally blocks are being unwound.
        EXPECT_GE(polls, 3);
        EXPECT_TRUE(c.Events.isEmpty());
        // The next run starts afresh.
        polls = -1000000;
        EXPECT_EQ(c.Control.Eval(QStringLiteral("1 + 1")), TVariant(2));
    }
}

TEST(ScriptControlTimeout, ALoopStoppedByTheTimeoutNamesItsLine)
{
    TControl c;
    c.Control.SetTimeout(100);
    // In a function: the engine names the instruction before the one about to run, which for
    // a loop's first instruction at top level can be the statement before the loop.
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("var n = 0;\nfunction spin() {\n  while (true) { n++; }\n}\nspin();")),
                 EScriptError);
    ASSERT_EQ(c.Events.size(), 1);
    EXPECT_EQ(c.Events[0].Line, 3);
    EXPECT_EQ(c.Events[0].Text, QStringLiteral("while (true) { n++; }"));
}

TEST(ScriptControlTimeout, TheLimitCountsPerRunAndHostCallsAreRefusedAfterIt)
{
    TControl c;
    c.Control.SetTimeout(150);
    // Counts calls from both the catch and the finally block, so a single one from either would be
    // noticed.
    int callsAfterCatch = 0;
    c.Control.AddFunction(QStringLiteral("Note"), [&](const TScriptArgs&) {
        ++callsAfterCatch;
        return TScriptValue();
    });
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("try { for (;;) {} } catch (e) { Note(); } finally { Note(); }")),
                 EScriptError);
    // Once the limit has passed, the script's handlers may not act on the host any more, even if
    // the engine enters them.
    EXPECT_EQ(callsAfterCatch, 0);
    // A fresh run has its own limit.
    c.Control.AddCode(QStringLiteral("Note();"));
    EXPECT_EQ(callsAfterCatch, 1);
}

TEST(ScriptControlTimeout, TimeSpentInTheHostDoesNotCount)
{
    TControl c;
    c.Control.SetTimeout(100);
    // A question to the user that takes longer than the time-out, three times.
    c.Control.AddFunction(QStringLiteral("AskUser"), [](const TScriptArgs&) {
        // Each call alone lasts longer than the limit of 100, and three of them take about 450
        // milliseconds, so counting host time would stop the script at the first or second
        // question.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return TScriptValue(true);
    });
    c.Control.AddCode(QStringLiteral("var answers = 0; for (var i = 0; i < 3; i++) if (AskUser()) answers++;"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("answers")), TVariant(3));
    // The clock must go on after the host call returns: the loop that follows is still stopped by
    // the same limit.
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("AskUser(); while (true) {}")), EScriptError);
    EXPECT_EQ(c.Control.Error().Number, int(TScriptErrorNumber::Timeout));
}

TEST(ScriptControlTimeout, NoTimeoutAndBadValues)
{
    TControl c;
    c.Control.SetTimeout(TScriptControl::NoTimeout);
    EXPECT_EQ(c.Control.Timeout(), -1);
    c.Control.AddCode(QStringLiteral("var n = 0; for (var i = 0; i < 300000; i++) n += i;"));
    // The sum 299999 * 300000 / 2 is beyond 32 bits, so the value comes back as a double.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("n")), TVariant(44999850000.0));
    // Zero and negative values other than NoTimeout, which is -1, are refused and not read as "no
    // limit".
    EXPECT_THROW(c.Control.SetTimeout(0), EScriptError);
    EXPECT_THROW(c.Control.SetTimeout(-5), EScriptError);
}

TEST(ScriptControlRobustness, MisbehavingScriptsAreErrorsNeverACrash)
{
    // Twenty thousand levels are meant for the parser, which recurses on nested brackets. The JSON
    // text below does the same to the parser behind JSON.parse.
    QString deepNesting = QString(20000, QLatin1Char('(')) + QStringLiteral("1") + QString(20000, QLatin1Char(')'));
    QString deepArrays = QStringLiteral("JSON.parse('") + QString(20000, QLatin1Char('[')) + QString(20000, QLatin1Char(']'))
                         + QStringLiteral("')");
    // The cases aim at different limits: recursion in script, recursion through built-in
    // conversions and getters, one allocation far too large, and memory used up bit by bit. The
    // last ones fail again while the error itself is being described, since turning the thrown
    // value into text runs script code.
    struct TCase {
        QString Code;
        const char* DescriptionPart;
    } cases[] = {
        {QStringLiteral("function f() { return f() + 1; }\nf();"), "RangeError"},
        {QStringLiteral("var s = 'x'.repeat(1 << 29);"), "Out of memory"},
        {QStringLiteral("var a = []; for (;;) a.push('y'.repeat(1 << 20) + a.length);"), "Out of memory"},
        {QStringLiteral("var s = 'x'; for (;;) s = s + s;"), "Out of memory"},
        {deepNesting, "RangeError"},
        {deepArrays, "RangeError"},
        {QStringLiteral("var o = {}; o.toString = function () { return String(o); };\nString(o);"), "RangeError"},
        {QStringLiteral("var o = { get x() { return this.x; } };\no.x;"), "RangeError"},
        {QStringLiteral("}{ ))( @#"), "SyntaxError"},
        {QString::fromUtf8("\xff\xfe garbage \x01\x02"), "SyntaxError"},
        {QStringLiteral("var o = {}; o.toString = function () { throw o; }; throw o;"), ""},
        {QStringLiteral(
             "var e = new Error('x'); Object.defineProperty(e, 'message', { get: function () { for (;;) {} } }); throw e;"),
         ""},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Code.left(80).toStdString());
        TControl c;
        // 64 megabytes: 'x'.repeat(1 << 29) asks for half a gigabyte at once, while pushing pieces
        // of about a megabyte gets there after some sixty rounds.
        c.Control.SetMemoryLimit(64LL * 1024 * 1024);
        // Long enough for the memory cases to reach their limit on a slow (sanitized) build;
        // the looping getter still ends by the time-out.
        c.Control.SetTimeout(3000);
        EXPECT_THROW(c.Control.AddCode(row.Code), EScriptError);
        ASSERT_EQ(c.Events.size(), 1);
        EXPECT_TRUE(c.Events[0].Description.contains(QString::fromUtf8(row.DescriptionPart)))
            << c.Events[0].Description.toStdString();
        // Joining strings needs fresh memory, so this also shows that the control can allocate
        // again after it ran out.
        EXPECT_EQ(c.Control.Eval(QStringLiteral("'still' + ' alive'")), TVariant(QStringLiteral("still alive")));
    }
}

TEST(ScriptControlRobustness, TokenSoupNeverBreaksTheControl)
{
    // Scripts made of random pieces of the language: each either runs or fails as an error.
    const char* pieces[] = {"var ",        "x",       "y",           "=",         "(",       ")",          "{",
                            "}",           "[",       "]",           ";",         ",",       "function ",  "return ",
                            "for (",       "while (", "if (",        "else ",     "try ",    "catch (e) ", "finally ",
                            "throw ",      "new ",    "Array",       "Object",    "String(", "this",       "1e308",
                            "0x",          "'\\u",    "\"",          "/",         "*",       "+",          "++",
                            ".",           "length",  "prototype",   "arguments", "null",    "undefined",  "true",
                            "\n",          " ",       "=>",          "`",         "delete ", "typeof ",    "in ",
                            "instanceof ", "Duktape", "JSON.parse(", "eval(",     "?",       ":"};
    const int pieceCount = int(sizeof(pieces) / sizeof(pieces[0]));
    // One control serves the whole run, so harm left behind by one script would show in a later
    // one.
    TControl c;
    c.Control.SetTimeout(100);
    // The fixed seed gives the same scripts each time, which makes a failure repeatable.
    quint32 seed = 12345;
    auto next = [&seed] {
        // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits.
        // The result is taken from the upper half because the low bits of such a sequence repeat
        // after short periods. The first value is 21468, so the first script has 1 + 21468 % 40 =
        // 29 pieces.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        QString code;
        int length = 1 + int(next() % 40);
        for (int i = 0; i < length; ++i)
            code += QString::fromUtf8(pieces[next() % pieceCount]);
        try {
            c.Control.AddCode(code);
        } catch (const EScriptError&) {
            // Counted to be compared with the events at the end: each failed script must have
            // reported exactly once. An exception of another class is not caught and fails the
            // test.
            ++failures;
            EXPECT_FALSE(c.Control.Error().Description.isEmpty()) << code.toStdString();
        }
        // In between, about fifty scripts pile up in one engine, so they can meet variables and
        // functions that earlier ones left or replaced.
        if (round % 50 == 0)
            c.Control.Reset();
    }
    EXPECT_EQ(c.Events.size(), failures);
    EXPECT_EQ(c.Control.Eval(QStringLiteral("6 * 7")), TVariant(42));
}

TEST(ScriptControlRobustness, AFinalizerThatNeverEndsDoesNotHangReset)
{
    // The test has no check on elapsed time: a finalizer that is not stopped shows as a test that
    // never finishes.
    TControl c;
    c.Control.SetTimeout(200);
    // Released during the run, the object's finalizer runs inside it, under its time-out.
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("var o = {}; Duktape.fin(o, function () { for (;;) {} }); o = null;")),
                 EScriptError);
    EXPECT_EQ(c.Control.Error().Number, int(TScriptErrorNumber::Timeout));
    // Still held when the engine goes away, its finalizer is stopped at once.
    c.Control.AddCode(QStringLiteral("var p = {}; Duktape.fin(p, function () { for (;;) {} });"));
    // No run is active here, so there is no running time-out to lean on: the control has to cut
    // the finalizer short while it takes the engine down.
    c.Control.Reset();
    EXPECT_EQ(c.Control.Eval(QStringLiteral("typeof p")), TVariant(QStringLiteral("undefined")));
}

TEST(ScriptControlRobustness, ResetInsideARunIsRefusedAndALanguageSetThereKeepsTheEngine)
{
    TControl c;
    // Reset would destroy the engine whose code is on the call stack at that moment. The refusal
    // is raised inside the host call and so reaches the script, and then the test, as a script
    // error.
    c.Control.AddFunction(QStringLiteral("ResetMe"), [&](const TScriptArgs&) {
        c.Control.Reset();
        return TScriptValue();
    });
    // What the script host does when a script makes another script run.
    c.Control.AddFunction(QStringLiteral("RunNested"), [&](const TScriptArgs& args) {
        // Outside a run this would discard the code, as a test above shows. Inside one the engine
        // stays, so the nested code and the rest of the outer script share their variables.
        c.Control.SetLanguage(args[0].AsString());
        c.Control.AddCode(args[1].AsString());
        return TScriptValue();
    });
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("ResetMe();")), EScriptError);
    c.Control.AddCode(QStringLiteral("var outer = 1; RunNested('javascript', 'outer = outer + 1;'); outer = outer * 10;"));
    // The nested run makes 2 of 1, and the outer script, going on afterwards, makes 20 of it. A
    // replaced engine would have lost the variable in between.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("outer")), TVariant(20));
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("var done = false; RunNested('VBScript', 'x = 1'); done = true;")),
                 EScriptError);
    EXPECT_TRUE(c.Control.Error().Description.contains(QStringLiteral("\"VBScript\" is not available")));
    // The language set by the nested call stays in force after the failure; it is not put back
    // when the outer run ends.
    EXPECT_EQ(c.Control.Language(), QStringLiteral("VBScript"));
    c.Control.SetLanguage(QStringLiteral("JScript"));
    // With no run active, the change of language discards the code as usual, so the engine kept
    // during the run does not linger on.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("typeof outer")), TVariant(QStringLiteral("undefined")));
}

}  // namespace
