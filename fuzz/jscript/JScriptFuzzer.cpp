// Any text given to the script control as JavaScript must end in a value or a script error,
// never a crash: it is added as code (short time-out, small memory), then a function it may
// have declared is called and an expression of it is evaluated. A host function and a host
// object are bound so that calls across the bridge are exercised too.

#include "jscript/ScriptControl.h"

#include <cstddef>
#include <cstdint>

namespace {
TScriptControl& Control()
{
    static TScriptControl* control = [] {
        auto* c = new TScriptControl;
        c->SetLanguage(QStringLiteral("JScript"));
        c->SetTimeout(200);
        c->SetMemoryLimit(32LL * 1024 * 1024);
        c->AddFunction(QStringLiteral("Echo"), [](const TScriptArgs& arguments) { return TScriptValue(arguments[0]); });
        auto host = std::make_shared<THostObject>(QStringLiteral("Host"));
        auto value = std::make_shared<TVariant>();
        host->AddMethod(QStringLiteral("Fail"),
                        [](const TScriptArgs& arguments) -> TScriptValue { throw Exception(arguments[0].AsString()); });
        host->AddProperty(
            QStringLiteral("Value"), [value] { return TScriptValue(*value); }, [value](const TVariant& v) { *value = v; });
        c->AddObject(QStringLiteral("Host"), host);
        return c;
    }();
    return *control;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TScriptControl& control = Control();
    control.Reset();
    try {
        control.AddCode(code, QStringLiteral("fuzz"));
        (void)control.Run(QStringLiteral("main"), {TVariant(1), TVariant(QStringLiteral("x"))});
    } catch (const Exception&) {
    }
    try {
        (void)control.Eval(code);
    } catch (const Exception&) {
    }
    return 0;
}
