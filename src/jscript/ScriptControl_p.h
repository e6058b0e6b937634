#pragma once
// The state behind TScriptControl and what its parts share (internal to the script control):
// the engine's heap with its memory account, the run in progress, the host bindings.

#include "jscript/ScriptControl.h"

#include <duktape.h>

#include <QHash>
#include <chrono>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using TClock = std::chrono::steady_clock;

struct TScriptControl::TImpl {
    QString Language = QStringLiteral("VBScript");
    int Timeout = DefaultTimeout;
    qint64 MemoryLimit = DefaultMemoryLimit;
    qint64 HeapLimit = DefaultMemoryLimit;  // the limit of the heap in use
    qint64 Allocated = 0;

    duk_context* Ctx = nullptr;
    std::set<THostObjectPtr*> Boxes;  // host objects the heap holds, released with it

    int Depth = 0;  // nesting of runs: a bound function may run code again
    bool HasDeadline = false;
    TClock::time_point Deadline;
    bool TimedOut = false;
    bool AbortRequested = false;
    // Set when the deadline passed inside a built-in call: the engine's allocations fail until
    // the run body returns, which ends built-ins that build large results (join, sort, split)
    // without waiting for the next instruction.
    bool RefuseAllocations = false;
    int AllocationsSinceCheck = 0;
    // The host's look-in on a run that goes on (SetPollHook), due again at NextPoll.
    std::function<bool()> Poll;
    std::chrono::milliseconds PollInterval{50};
    TClock::time_point NextPoll;

    TScriptError Error;
    std::vector<std::pair<QString, THostFunction>> Functions;
    std::vector<std::pair<QString, THostObjectPtr>> Objects;
    QHash<QString, QString> Sources;  // code by source name, for the error's text
    int NextSourceNumber = 1;

    ~TImpl() { DestroyHeap(); }

    void CreateHeap();
    void DestroyHeap();
    void InstallBindings();
    bool IsStopping() const { return TimedOut || AbortRequested; }
};

// The state of the control whose engine ctx belongs to.
TScriptControl::TImpl* ImplOf(duk_context* ctx);

// Runs body inside a protected call of the engine: false when it raised a script error.
bool ProtectedCall(duk_context* ctx, const std::function<void(duk_context*)>& body);

// Defined in DuktapeBuild.cpp, where the engine's internals are visible: makes the engine
// interrupt before its next instruction.
void GmdDuktapeRequestInterrupt(duk_context* ctx);
