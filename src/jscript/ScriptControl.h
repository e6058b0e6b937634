#pragma once
// TScriptControl: runs scripts of the languages JScript and JavaScript (any case) in an embedded
// JavaScript engine. Any other language is reported as not available. Failures reach the error
// event with an error object (source, line, text, description, number) and make the failing
// call raise EScriptError; a host abort ends a run with EAbort and no error event.
//
// A run (AddCode, Eval, Run) ends with a time-out error when its script code takes longer than
// Timeout milliseconds (time spent inside bound functions of the host does not count); the
// check cannot be caught or outrun by the script, and a built-in that builds a large result
// (join, sort, split) is stopped inside the call. A built-in that loops without allocating (an
// indexOf over an array-like of a billion elements, a pathological regular expression, which
// the engine's own step limit ends) is stopped when it returns. Memory of the engine is
// bounded by MemoryLimit; deep recursion and bad code are errors, never a crash.
//
// Setting Language or calling Reset discards the code and the global variables of the scripts;
// functions and objects registered by the host stay and are there again in the fresh engine.
// While a run is going on (a bound function running more script) setting Language keeps the
// engine, so the nested run shares the globals, and Reset is refused.

#include "jscript/HostObject.h"
#include "jscript/ScriptError.h"

#include <QString>
#include <functional>
#include <memory>

class TScriptControl {
public:
    // A time-out of this value lets a run go on without limit.
    static constexpr int NoTimeout = -1;
    static constexpr int DefaultTimeout = 10000;
    static constexpr qint64 DefaultMemoryLimit = 256LL * 1024 * 1024;

    TScriptControl();
    ~TScriptControl();
    TScriptControl(const TScriptControl&) = delete;
    TScriptControl& operator=(const TScriptControl&) = delete;

    // The language name as set; "VBScript" until set, as the control's stored settings have it.
    QString Language() const;
    void SetLanguage(const QString& language);
    // True for the languages that run here: JScript and JavaScript in any mix of case.
    static bool IsLanguageAvailable(const QString& language);

    int Timeout() const;
    void SetTimeout(int milliseconds);  // NoTimeout or a positive number of milliseconds
    // Lets the host look in on a run that goes on: about every intervalMs of script code the run
    // calls poll; poll answering true ends the run as a host abort (EAbort, no error event).
    void SetPollHook(std::function<bool()> poll, int intervalMs = 50);
    qint64 MemoryLimit() const;
    void SetMemoryLimit(qint64 bytes);  // takes effect at the next Reset or Language change

    // Compiles the code and runs its top-level statements; functions it declares stay for later
    // calls. SourceName names the code in error traces.
    void AddCode(const QString& code, const QString& sourceName = QString());
    // The value of one expression.
    TVariant Eval(const QString& expression);
    // Calls a global function of the added code with the arguments.
    TVariant Run(const QString& procedureName, const TVariantArray& arguments = {});
    // A fresh engine: the code added so far and its globals are gone, the bindings stay.
    void Reset();

    // The error of the last failed call; cleared at the start of every call.
    const TScriptError& Error() const;
    // Called once for every failure, before the failing call raises EScriptError.
    std::function<void(const TScriptError&)> OnError;

    // Host bindings: a global function, and a global object with methods and properties.
    void AddFunction(const QString& name, THostFunction function);
    void AddObject(const QString& name, THostObjectPtr object);

    // The engine's state, opaque here; public only so that the engine's callbacks can reach it.
    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};
