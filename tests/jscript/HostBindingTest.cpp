// Functions and objects of the host as scripts use them: calls, properties, host failures as
// script errors, and the silent abort.

#include "jscript/ScriptControl.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The error handler captures this, so the object has to stay where it was constructed: a copy
// would go on reporting to the original's Events.
struct TControl {
    TScriptControl Control;
    QVector<TScriptError> Events;

    TControl()
    {
        Control.SetLanguage(QStringLiteral("JScript"));
        Control.OnError = [this](const TScriptError& error) { Events.append(error); };
    }
};

// A record-like host object: a named value store with Post and Cancel, as a business object
// would give a script.
class TRecord : public THostObject {
public:
    // Field names are compared as they are, case included. The Caption property keeps its value
    // here too, under "caption", so GetFieldValue and the tests can see it.
    QHash<QString, TVariant> Values;
    int Posts = 0;
    QString Name;

    // The lambdas capture this, so they are valid just as long as the record lives. The tests keep
    // it in a shared pointer that the control shares. The name given to the base class is what a
    // script sees in "[object TRecord]".
    explicit TRecord(QString name) : THostObject(QStringLiteral("TRecord")), Name(std::move(name))
    {
        AddMethod(QStringLiteral("GetFieldValue"), [this](const TScriptArgs& args) {
            QString field = args[0].AsString();
            // Reading a field that was never set is the host failure the error tests rely on.
            // Without this check Values.value would quietly give an empty value.
            if (!Values.contains(field))
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
            return TScriptValue(Values.value(field));
        });
        AddMethod(QStringLiteral("SetFieldValue"), [this](const TScriptArgs& args) {
            Values[args[0].AsString()] = args[1];
            return TScriptValue();
        });
        AddMethod(QStringLiteral("Post"), [this](const TScriptArgs&) {
            ++Posts;
            return TScriptValue();
        });
        // Registered with a getter and no setter, which is what makes the property read-only for a
        // script.
        AddProperty(QStringLiteral("ObjectName"), [this] { return TScriptValue(Name); });
        AddProperty(
            QStringLiteral("Caption"), [this] { return TScriptValue(Values.value(QStringLiteral("caption"))); },
            [this](const TVariant& value) { Values[QStringLiteral("caption")] = value; });
    }
};

TEST(HostBinding, GlobalFunctionsReceiveTheArgumentsTheScriptPassed)
{
    TControl c;
    QVector<TScriptArgs> calls;
    c.Control.AddFunction(QStringLiteral("Log"), [&](const TScriptArgs& args) {
        // The arguments are copied, so they can be examined after the script's call has returned.
        calls.append(args);
        return TScriptValue(args.Count());
    });
    c.Control.AddCode(QStringLiteral("var n0 = Log(); var n3 = Log(1, 'two', null);"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Count(), 0);
    // Asking for an argument that was not passed is allowed and gives an unassigned value. A null
    // passed by the script, checked below, stays distinct from it.
    EXPECT_TRUE(calls[0][0].IsUnassigned());
    EXPECT_EQ(calls[1].Count(), 3);
    EXPECT_EQ(calls[1][1], TVariant(QStringLiteral("two")));
    EXPECT_TRUE(calls[1][2].IsNull());
    EXPECT_EQ(c.Control.Eval(QStringLiteral("n3")), TVariant(3));
}

TEST(HostBinding, ObjectsHaveMethodsAndProperties)
{
    TControl c;
    // The test keeps its own pointer to the record, so it can compare what the script sees with
    // what really arrived in the host.
    auto record = std::make_shared<TRecord>(QStringLiteral("CLIENTS"));
    c.Control.AddObject(QStringLiteral("Clients"), record);
    c.Control.AddCode(
        QStringLiteral("Clients.SetFieldValue('name', 'Ivanov');\n"
                       "Clients.Caption = 'Клиенты';\n"
                       "var seen = Clients.ObjectName + ':' + Clients.GetFieldValue('name') + ':' + Clients.Caption;\n"
                       "Clients.Post();"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("seen")), TVariant(QStringLiteral("CLIENTS:Ivanov:Клиенты")));
    EXPECT_EQ(record->Values.value(QStringLiteral("name")), TVariant(QStringLiteral("Ivanov")));
    EXPECT_EQ(record->Posts, 1);
    EXPECT_EQ(c.Control.Eval(QStringLiteral("String(Clients)")), TVariant(QStringLiteral("[object TRecord]")));
    // The names are sorted before joining, so the test does not depend on the order in which the
    // engine lists them. Methods are listed along with properties.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("var names = []; for (var k in Clients) names.push(k); names.sort().join()")),
              TVariant(QStringLiteral("Caption,GetFieldValue,ObjectName,Post,SetFieldValue")));
    // A method taken off its object still belongs to it.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("(function () { var post = Clients.Post; post(); return 1; })()")), TVariant(1));
    // The second Post came from a plain call without an object before the dot, so the method can't
    // depend on the script's this.
    EXPECT_EQ(record->Posts, 2);
}

TEST(HostBinding, AReadOnlyPropertyRefusesAssignment)
{
    TControl c;
    c.Control.AddObject(QStringLiteral("Clients"), std::make_shared<TRecord>(QStringLiteral("CLIENTS")));
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("var x = 1;\nClients.ObjectName = 'OTHER';")), EScriptError);
    ASSERT_EQ(c.Events.size(), 1);
    EXPECT_TRUE(c.Events[0].Description.contains(QStringLiteral("'ObjectName' is read-only")))
        << c.Events[0].Description.toStdString();
    EXPECT_EQ(c.Events[0].Line, 2);
    EXPECT_EQ(c.Control.Eval(QStringLiteral("Clients.ObjectName")), TVariant(QStringLiteral("CLIENTS")));
}

TEST(HostBinding, FunctionsHandOutHostObjectsAndTakeThemBack)
{
    TControl c;
    // Plays the part of a host that keeps its objects in a cache and hands them out by name, with
    // the cache as a co-owner.
    QHash<QString, std::shared_ptr<TRecord>> cache;
    cache.insert(QStringLiteral("CLIENTS"), std::make_shared<TRecord>(QStringLiteral("CLIENTS")));
    cache.insert(QStringLiteral("ORDERS"), std::make_shared<TRecord>(QStringLiteral("ORDERS")));
    // The return type has to be written out: the body returns a shared pointer, and the lambda
    // must yield a TScriptValue made from it. The name is put in upper case first, so 'orders'
    // finds "ORDERS".
    c.Control.AddFunction(QStringLiteral("GetBizObject"), [&](const TScriptArgs& args) -> TScriptValue {
        auto it = cache.find(args[0].AsString().toUpper());
        if (it == cache.end())
            throw Exception(QStringLiteral("Object \"%1\" not found").arg(args[0].AsString()));
        std::shared_ptr<TRecord> record = *it;
        return record;
    });
    THostObjectPtr shown;
    c.Control.AddFunction(QStringLiteral("ShowObject"), [&](const TScriptArgs& args) {
        shown = args.Object(0);
        return TScriptValue();
    });
    c.Control.AddCode(QStringLiteral("var o = GetBizObject('orders'); o.Post(); ShowObject(o);"));
    EXPECT_EQ(cache.value(QStringLiteral("ORDERS"))->Posts, 1);
    // Compares pointers: the object that came back through the script is the very one in the
    // cache, not a wrapper or a copy.
    EXPECT_EQ(shown, cache.value(QStringLiteral("ORDERS")));
}

TEST(HostBinding, HostFailuresBecomeScriptErrors)
{
    TControl c;
    c.Control.AddObject(QStringLiteral("Clients"), std::make_shared<TRecord>(QStringLiteral("CLIENTS")));
    // The script can catch them, with the message and the class of the failure.
    c.Control.AddCode(QStringLiteral(
        "var caught = '';\n"
        "try { Clients.GetFieldValue('missing'); } catch (e) { caught = e.name + '|' + e.message + '|' + (e instanceof Error); }"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("caught")),
              TVariant(QStringLiteral("EDatabaseError|Field 'missing' not found|true")));
    // An error the script has dealt with is not reported to the host.
    EXPECT_TRUE(c.Events.isEmpty());

    // Uncaught, they fail the run with the host's message and the line of the call.
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("var a = 1;\n\nClients.GetFieldValue('nothing');")), EScriptError);
    ASSERT_EQ(c.Events.size(), 1);
    EXPECT_EQ(c.Events[0].Number, int(TScriptErrorNumber::HostError));
    EXPECT_EQ(c.Events[0].Description, QStringLiteral("EDatabaseError: Field 'nothing' not found"));
    // Blank lines count: the call stands on the third line of the code.
    EXPECT_EQ(c.Events[0].Line, 3);
    EXPECT_EQ(c.Events[0].Text, QStringLiteral("Clients.GetFieldValue('nothing');"));
    EXPECT_EQ(c.Events[0].Source, QStringLiteral("JScript runtime error"));

    // A failure of the plain Exception class keeps its message alone; std exceptions too.
    c.Control.AddFunction(QStringLiteral("Plain"),
                          [](const TScriptArgs&) -> TScriptValue { throw Exception(QStringLiteral("plain failure")); });
    // Two functions that fail without a class name worth showing. The descriptions below come
    // without a prefix, whereas the database error above arrived as "EDatabaseError: ...".
    c.Control.AddFunction(QStringLiteral("Std"),
                          [](const TScriptArgs&) -> TScriptValue { throw std::runtime_error("std failure"); });
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("Plain();")), EScriptError);
    EXPECT_EQ(c.Control.Error().Description, QStringLiteral("plain failure"));
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("Std();")), EScriptError);
    EXPECT_EQ(c.Control.Error().Description, QStringLiteral("std failure"));
}

TEST(HostBinding, AnAbortEndsTheRunSilentlyAndCannotBeCaught)
{
    TControl c;
    QStringList trace;
    c.Control.AddFunction(QStringLiteral("Trace"), [&](const TScriptArgs& args) {
        trace.append(args[0].AsString());
        return TScriptValue();
    });
    c.Control.AddFunction(QStringLiteral("Abort"), [](const TScriptArgs&) -> TScriptValue { Abort(); });
    // Three ways a script might outlive an abort: going on with the next statement, catching it or
    // cleaning up in finally, and catching it inside an endless loop. The last would hang the test
    // if its catch block ever ran.
    const char* scripts[] = {
        "Trace('before'); Abort(); Trace('after');",
        "try { Trace('before'); Abort(); } catch (e) { Trace('catch'); } finally { Trace('finally'); }\nTrace('after');",
        "function inner() { Abort(); }\nfor (;;) { try { Trace('before'); inner(); } catch (e) { var spin = 0; while (true) spin++; } }",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        trace.clear();
        c.Events.clear();
        // The host receives EAbort itself, not an EScriptError, so a caller can tell a wanted stop
        // from a failure.
        EXPECT_THROW(c.Control.AddCode(QString::fromUtf8(script)), EAbort);
        EXPECT_EQ(trace, QStringList{QStringLiteral("before")});
        EXPECT_TRUE(c.Events.isEmpty());
        // The next run is not aborted.
        c.Control.AddCode(QStringLiteral("Trace('next');"));
        EXPECT_EQ(trace.last(), QStringLiteral("next"));
    }
}

TEST(HostBinding, BoundFunctionsMayRunScriptAgain)
{
    TControl c;
    c.Control.AddFunction(QStringLiteral("Twice"), [&](const TScriptArgs& args) {
        // Eval is called while the outer Eval is still running, on the same control, so the inner
        // code sees the outer code's variables: 'base + 1' gives 21, doubled 42.
        return TScriptValue(c.Control.Eval(args[0].AsString()).AsInteger() * 2);
    });
    c.Control.AddCode(QStringLiteral("var base = 20;"));
    EXPECT_EQ(c.Control.Eval(QStringLiteral("Twice('base + 1')")), TVariant(42));
    // An abort inside the inner run ends the outer one too.
    c.Control.AddFunction(QStringLiteral("Abort"), [](const TScriptArgs&) -> TScriptValue { Abort(); });
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("try { Twice('Abort()'); } catch (e) {} base = 0;")), EAbort);
    // Still 20: neither the script's catch nor the assignment after it got to run, though the
    // abort had to pass through two runs.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("base")), TVariant(20));
}

TEST(HostBinding, RunsNestedWithoutEndAreStopped)
{
    TControl c;
    c.Control.AddFunction(QStringLiteral("Again"),
                          [&](const TScriptArgs& args) { return TScriptValue(c.Control.Eval(args[0].AsString())); });
    // Each round adds a script call, a host call and a new run, so the native stack grows along
    // with the script's. The control has to give up with an error before that stack is used up.
    c.Control.AddCode(QStringLiteral("function r() { return Again('r()'); }"));
    EXPECT_THROW(c.Control.AddCode(QStringLiteral("r();")), EScriptError);
    EXPECT_TRUE(c.Control.Error().Description.contains(QStringLiteral("nested too deeply")))
        << c.Control.Error().Description.toStdString();
    // After unwinding, the control must accept a new run: a nesting count left too high would
    // refuse this one.
    EXPECT_EQ(c.Control.Eval(QStringLiteral("1")), TVariant(1));
}

TEST(HostBinding, ObjectsAreReleasedWithTheEngine)
{
    // A weak pointer watches the object without keeping it alive, so it expires as soon as the
    // script side lets go.
    std::weak_ptr<THostObject> handedOut;
    {
        TControl c;
        c.Control.AddFunction(QStringLiteral("Make"), [&](const TScriptArgs&) {
            auto object = std::make_shared<TRecord>(QStringLiteral("TEMP"));
            handedOut = object;
            // The local pointer ends with this call, which leaves the engine as the owner of the
            // object.
            return object;
        });
        c.Control.AddCode(QStringLiteral("var kept = Make(); kept.Post();"));
        EXPECT_FALSE(handedOut.expired());
        // Reset has to release host objects held by script variables at once, not just when the
        // control is destroyed. The end of the block then checks the destructor in the same way.
        c.Control.Reset();
        EXPECT_TRUE(handedOut.expired());
        c.Control.AddCode(QStringLiteral("var kept = Make();"));
        EXPECT_FALSE(handedOut.expired());
    }
    EXPECT_TRUE(handedOut.expired());
}

}  // namespace
