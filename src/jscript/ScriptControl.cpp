/*
 * Runs script code in a Duktape engine and turns a failed run, unless the host aborted it, into an
 * error object, an event and an exception. AddCode, Eval and Run fill a request for Execute, which
 * creates the engine when there is none, runs RunBody in a protected call and, on failure, has
 * ReadErrorFacts copy the error out. They share the state in TImpl, whose Depth tells an outermost
 * run from one nested in a bound function. Bindings are kept there as well as in the engine, so
 * they outlast it.
 */
#include "jscript/ScriptControl.h"

#include "jscript/HostBridge.h"
#include "jscript/ScriptControl_p.h"
#include "jscript/ValueConversion.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Runs started from bound functions inside a run, one inside the other.
constexpr int MaxRunNesting = 64;

enum class TRunKind { AddCode, Eval, Run };

// Carries one run through the single void pointer of a protected call: the public methods fill it,
// RunBody writes Result and CompileFailed back, and Execute reads those after the call.
struct TRunRequest {
    TRunKind Kind = TRunKind::AddCode;
    QByteArray Code;
    QByteArray SourceName;
    QString SourceText;  // the code as given, for the error's text
    QString ProcedureName;
    // Borrowed from the caller of Run and set for that kind only; it has to stay valid until
    // Execute returns.
    const TVariantArray* Arguments = nullptr;
    TVariant Result;
    bool CompileFailed = false;
};

// Gives the fixed spelling used in error sources, so "jSCRIPT" becomes "JScript". An empty result
// means the language cannot run, which is what IsLanguageAvailable and Execute test.
QString CanonicalLanguage(const QString& language)
{
    if (language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JScript");
    if (language.compare(QLatin1String("JavaScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JavaScript");
    return QString();
}

// The body of every run, inside a protected call: compile, call, read the result.
duk_ret_t RunBody(duk_context* ctx, void* udata)
{
    auto* request = static_cast<TRunRequest*>(udata);
    if (request->Kind == TRunKind::Run) {
        QByteArray name = request->ProcedureName.toUtf8();
        duk_push_global_object(ctx);
        PushQString(ctx, request->ProcedureName);
        duk_get_prop(ctx, -2);
        if (!duk_is_callable(ctx, -1))
            return duk_error(ctx, DUK_ERR_REFERENCE_ERROR, "'%s' is not a function of the script", name.constData());
        // The call needs the function below its this value, but the lookup left them the other way
        // round. With two arguments the stack is then function, global object, a, b, and the call
        // replaces all four with the result.
        duk_swap_top(ctx, -2);  // this binding: the global object
        for (const TVariant& argument : *request->Arguments)
            PushVariant(ctx, argument);
        duk_call_method(ctx, duk_idx_t(request->Arguments->size()));
    } else {
        duk_push_lstring(ctx, request->SourceName.constData(), size_t(request->SourceName.size()));
        // Eval mode makes the compiled code return the value of its last expression statement,
        // which is read as the result below.
        duk_uint_t flags = request->Kind == TRunKind::Eval ? DUK_COMPILE_EVAL : 0;
        if (duk_pcompile_lstring_filename(ctx, flags, request->Code.constData(), size_t(request->Code.size())) != 0) {
            // Noted here because the error alone cannot tell: a SyntaxError may also be raised by
            // code that compiled and is already running.
            request->CompileFailed = true;
            return duk_throw(ctx);
        }
        duk_call(ctx, 0);
    }
    // The value is dropped unread, so added code never fails merely because it ends in something
    // the host cannot take.
    if (request->Kind == TRunKind::AddCode) {
        request->Result = TVariant();
        return 0;
    }
    if (!ReadVariant(ctx, -1, request->Result))
        return duk_error(ctx, DUK_ERR_TYPE_ERROR,
                         "the result cannot be passed to the host: only plain values, dates and buffers can");
    return 0;
}

// A copy of the error in host types, so that Execute can classify it after the engine's stack has
// been cut back.
struct TErrorFacts {
    QString Name;
    QString Message;
    QString Stack;
    double Number = 0;
    bool HasNumber = false;
    bool IsHostError = false;
    bool IsErrorObject = false;
};

// Reads the error value at the top, inside a protected call: getters of a script's own error
// object may fail too.
duk_ret_t ReadErrorFacts(duk_context* ctx, void* udata)
{
    auto* facts = static_cast<TErrorFacts*>(udata);
    duk_idx_t error = duk_normalize_index(ctx, -1);
    if (duk_is_error(ctx, error)) {
        facts->IsErrorObject = true;
        duk_get_prop_string(ctx, error, "name");
        // A name that is not a string is left empty, and Execute then describes the error by its
        // message alone.
        facts->Name = duk_is_string(ctx, -1) ? ReadQString(ctx, -1) : QString();
        duk_get_prop_string(ctx, error, "message");
        facts->Message = duk_is_undefined(ctx, -1) ? QString() : (duk_safe_to_string(ctx, -1), ReadQString(ctx, -1));
        duk_get_prop_string(ctx, error, "stack");
        facts->Stack = duk_is_string(ctx, -1) ? ReadQString(ctx, -1) : QString();
        duk_get_prop_string(ctx, error, "number");
        // Only a real number counts: a script error with number set to the string "5" is treated
        // as having none.
        facts->HasNumber = duk_is_number(ctx, -1);
        facts->Number = facts->HasNumber ? duk_get_number(ctx, -1) : 0;
        facts->IsHostError = duk_get_prop_string(ctx, error, HostErrorKey) && duk_get_boolean(ctx, -1);
        // Five properties were pushed above, one for each lookup, whether or not the property
        // exists.
        duk_pop_n(ctx, 5);
    } else {
        duk_dup(ctx, error);
        duk_safe_to_string(ctx, -1);
        facts->Message = ReadQString(ctx, -1);
        duk_pop(ctx);
    }
    return 0;
}

}  // namespace

TScriptControl::TScriptControl() : FImpl(std::make_unique<TImpl>()) {}

// Defined here and not in the header, because destroying the unique_ptr needs the complete TImpl,
// which the header only declares.
TScriptControl::~TScriptControl() = default;

QString TScriptControl::Language() const { return FImpl->Language; }

bool TScriptControl::IsLanguageAvailable(const QString& language) { return !CanonicalLanguage(language).isEmpty(); }

void TScriptControl::SetLanguage(const QString& language)
{
    // Stored as given without a check; a language that cannot run is reported by the next run, not
    // here.
    FImpl->Language = language;
    // Inside a run (a bound function runs another script) the running code keeps its engine;
    // the nested run uses the same globals, or fails when the language is not available.
    if (FImpl->Depth == 0)
        FImpl->DestroyHeap();
}

void TScriptControl::SetPollHook(std::function<bool()> poll, int intervalMs)
{
    FImpl->Poll = std::move(poll);
    // An interval of zero or less becomes 1 ms.
    FImpl->PollInterval = std::chrono::milliseconds(std::max(1, intervalMs));
}

int TScriptControl::Timeout() const { return FImpl->Timeout; }

void TScriptControl::SetTimeout(int milliseconds)
{
    // -1 passes as NoTimeout although it is negative; 0 and -5 are refused. Execute turns the
    // value into a deadline when an outermost run starts.
    if (milliseconds != NoTimeout && milliseconds <= 0)
        throw EScriptError(
            QStringLiteral("A time-out is a positive number of milliseconds or -1 for none, not %1").arg(milliseconds));
    FImpl->Timeout = milliseconds;
}

qint64 TScriptControl::MemoryLimit() const { return FImpl->MemoryLimit; }

void TScriptControl::SetMemoryLimit(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        throw EScriptError(QStringLiteral("The memory limit of the script engine must be at least 1 MB"));
    FImpl->MemoryLimit = bytes;
}

void TScriptControl::Reset()
{
    // The running code still stands on this engine's stack, so the heap must not go away beneath
    // it.
    if (FImpl->Depth > 0)
        throw EScriptError(QStringLiteral("The script control cannot be reset while a script runs"));
    FImpl->DestroyHeap();
}

const TScriptError& TScriptControl::Error() const { return FImpl->Error; }

void TScriptControl::AddFunction(const QString& name, THostFunction function)
{
    if (FImpl->Ctx && FImpl->Depth > 0)
        throw EScriptError(QStringLiteral("Functions cannot be added while a script runs"));
    // The engine's function refers to its binding by this index, so a rebound name keeps its old
    // one. With two functions bound, a new name gets 2, while rebinding the second reuses 1.
    size_t index = FImpl->Functions.size();
    for (size_t i = 0; i < FImpl->Functions.size(); ++i)
        if (FImpl->Functions[i].first == name)
            index = i;
    if (index == FImpl->Functions.size())
        FImpl->Functions.emplace_back(name, std::move(function));
    else
        FImpl->Functions[index].second = std::move(function);
    // Without an engine the stored entry is enough, since a fresh engine is given the stored
    // bindings.
    if (FImpl->Ctx) {
        bool done = ProtectedCall(FImpl->Ctx, [&](duk_context* ctx) {
            duk_push_global_object(ctx);
            PushQString(ctx, name);
            PushGlobalFunction(ctx, index);
            // Takes the name and the function off the stack and leaves the global object for the
            // pop.
            duk_put_prop(ctx, -3);
            duk_pop(ctx);
        });
        if (!done)
            throw EOutOfMemory(QStringLiteral("The function \"%1\" could not be given to the script engine").arg(name));
    }
}

void TScriptControl::AddObject(const QString& name, THostObjectPtr object)
{
    if (!object)
        throw EScriptError(QStringLiteral("No object given for \"%1\"").arg(name));
    if (FImpl->Ctx && FImpl->Depth > 0)
        throw EScriptError(QStringLiteral("Objects cannot be added while a script runs"));
    bool replaced = false;
    for (auto& entry : FImpl->Objects) {
        if (entry.first == name) {
            // Copied rather than moved, because the engine in use is given the same pointer
            // further down.
            entry.second = object;
            replaced = true;
        }
    }
    if (!replaced)
        FImpl->Objects.emplace_back(name, object);
    // A fresh engine gets it with the other bindings; the one in use gets it now.
    if (FImpl->Ctx) {
        bool done = ProtectedCall(FImpl->Ctx, [&](duk_context* ctx) {
            duk_push_global_object(ctx);
            PushQString(ctx, name);
            PushHostObject(ctx, object);
            duk_put_prop(ctx, -3);
            duk_pop(ctx);
        });
        if (!done)
            throw EOutOfMemory(QStringLiteral("The object \"%1\" could not be given to the script engine").arg(name));
    }
}

namespace {

// The 1-based line a failure points at: the innermost entry of the trace that lies in code the
// control was given, else the line a syntax error names in its message.
int ErrorLine(const TErrorFacts& facts, const QHash<QString, QString>& sources, QString& sourceName)
{
    static const QRegularExpression entry(QStringLiteral("\\(([^()\\n]*):(\\d+)\\)"));
    auto it = entry.globalMatch(facts.Stack);
    while (it.hasNext()) {
        QRegularExpressionMatch match = it.next();
        // Entries naming a source the control was not given, such as the engine's own, are passed
        // over.
        if (sources.contains(match.captured(1))) {
            sourceName = match.captured(1);
            return match.captured(2).toInt();
        }
    }
    static const QRegularExpression lineInMessage(QStringLiteral("\\(line (\\d+)"));
    QRegularExpressionMatch match = lineInMessage.match(facts.Message);
    if (match.hasMatch())
        return match.captured(1).toInt();
    return 0;
}

QString LineOf(const QString& code, int line)
{
    if (line <= 0)
        return QString();
    QStringList lines = code.split(QLatin1Char('\n'));
    // A line past the end gives an empty text instead of an index out of range.
    if (line > lines.size())
        return QString();
    QString text = lines[line - 1];
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.trimmed();
}

}  // namespace

namespace {

// One run of the control: language check, engine, deadline, protected body, error object.
TVariant Execute(TScriptControl::TImpl& impl, TScriptControl& control, TRunRequest& request)
{
    impl.Error.Clear();
    QString language = CanonicalLanguage(impl.Language);
    // Never returns; the result type only lets callers write return fail(error). The error is
    // stored before the event, so a handler can also read it through Error.
    auto fail = [&](const TScriptError& error) -> TVariant {
        impl.Error = error;
        // The handler may show a box and let other scripts run meanwhile: it gets its own copy.
        if (control.OnError)
            control.OnError(TScriptError(error));
        throw EScriptError(error.Description);
    };
    if (language.isEmpty()) {
        TScriptError error;
        error.Number = int(TScriptErrorNumber::LanguageNotAvailable);
        error.Source = QStringLiteral("Script control");
        error.Description =
            impl.Language.trimmed().isEmpty()
                ? QStringLiteral("No script language is set: the language is not available")
                : QStringLiteral("The language \"%1\" is not available: only JScript and JavaScript can run").arg(impl.Language);
        return fail(error);
    }
    if (!impl.Ctx)
        impl.CreateHeap();
    duk_context* ctx = impl.Ctx;
    // Kept for ErrorLine and LineOf, which find the failing source and its text by this name; code
    // given under a known name replaces the older text. Run brings no code and adds nothing.
    if (request.Kind != TRunKind::Run)
        impl.Sources.insert(QString::fromUtf8(request.SourceName), request.SourceText);
    // Depth counts the runs already active, so 64 may be open at once and the 65th is refused.
    if (impl.Depth >= MaxRunNesting) {
        // Each nested run costs native stack the engine does not count; stop well before the
        // thread's stack ends.
        TScriptError error;
        error.Number = int(TScriptErrorNumber::Runtime);
        error.Source = language + QStringLiteral(" runtime error");
        error.Description =
            QStringLiteral("Scripts run nested too deeply: more than %1 runs inside each other").arg(MaxRunNesting);
        return fail(error);
    }

    // Only the outermost run sets the flags and the deadline. A nested run works under those of
    // the run around it, so nesting cannot buy a script more time.
    bool outermost = impl.Depth == 0;
    if (outermost) {
        impl.TimedOut = false;
        impl.AbortRequested = false;
        impl.RefuseAllocations = false;
        impl.AllocationsSinceCheck = 0;
        impl.HasDeadline = impl.Timeout != TScriptControl::NoTimeout;
        impl.NextPoll = TClock::now() + impl.PollInterval;
        if (impl.HasDeadline)
            impl.Deadline = TClock::now() + std::chrono::milliseconds(impl.Timeout);
    }
    ++impl.Depth;
    // Lowers the depth on every way out, exceptions included. An OnError handler called below this
    // point still runs with the depth raised, so Reset is refused there.
    struct TDepthGuard {
        int& Depth;
        ~TDepthGuard() { --Depth; }
    } depthGuard{impl.Depth};

    // A nested run shares this stack with the code that called it, so the height must be back to
    // this value afterwards.
    duk_idx_t top = duk_get_top(ctx);
    duk_int_t rc = 0;
    TErrorFacts facts;
    try {
        rc = duk_safe_call(ctx, RunBody, &request, 0, 1);
        // Cleared before the error is read, since reading it needs new strings from the engine.
        impl.RefuseAllocations = false;
        if (rc != 0) {
            // The error is read while the run's deadline still holds, so a script's error
            // object cannot hang the host with getters that never end.
            if (duk_safe_call(ctx, ReadErrorFacts, &facts, 0, 1) != 0)
                facts.Message = QStringLiteral("the error of the script could not be read");
            // Drops the result slot of the reading call; the error value beneath it goes with the
            // duk_set_top below.
            duk_pop(ctx);
        }
    } catch (const std::exception& e) {
        // The engine itself failed (a fatal error): it is abandoned and a fresh one is made at
        // the next run.
        impl.Ctx = nullptr;
        impl.Boxes.clear();
        TScriptError error;
        error.Number = int(TScriptErrorNumber::Runtime);
        error.Source = language + QStringLiteral(" runtime error");
        error.Description = QStringLiteral("The script engine failed: ") + QString::fromLocal8Bit(e.what());
        return fail(error);
    }
    duk_set_top(ctx, top);

    if (rc == 0)
        return request.Result;
    // Tested before an error object is built, so an abort raises no event and leaves Error
    // cleared. A nested run keeps the flag set, so that the run around it ends as an abort too.
    if (impl.AbortRequested) {
        if (outermost)
            impl.AbortRequested = false;
        throw EAbort(QStringLiteral("Operation aborted"));
    }
    TScriptError error;
    error.Source = language + (request.CompileFailed ? QStringLiteral(" compilation error") : QStringLiteral(" runtime error"));
    QString sourceName = QString::fromUtf8(request.SourceName);
    error.Line = ErrorLine(facts, impl.Sources, sourceName);
    error.Text = LineOf(impl.Sources.value(sourceName), error.Line);
    // Comes before the classification by message, so a stopped script reports the time-out
    // whatever error value it ended with.
    if (impl.TimedOut) {
        error.Number = int(TScriptErrorNumber::Timeout);
        error.Description = QStringLiteral("The script was stopped: it ran longer than the time-out of %1 ms").arg(impl.Timeout);
        if (outermost)
            impl.TimedOut = false;
        return fail(error);
    }
    // This is the engine's own wording for a failed allocation. HeapLimit is in bytes, so
    // 268435456 is shown as 256 MB.
    if (facts.IsErrorObject && facts.Message == QLatin1String("alloc failed")) {
        error.Description = QStringLiteral("Out of memory: the script needs more than the %1 MB the script engine may use")
                                .arg(impl.HeapLimit / (1024 * 1024));
    } else if (!facts.IsErrorObject) {
        // Covers a thrown plain value: throw "x" ends in "x" after this text. Below, a TypeError
        // keeps its name as a prefix, while a plain Error shows only its message.
        error.Description = QStringLiteral("Exception thrown and not caught: ") + facts.Message;
    } else if (facts.Name.isEmpty() || facts.Name == QLatin1String("Error")) {
        error.Description = facts.Message;
    } else {
        error.Description = facts.Name + QStringLiteral(": ") + facts.Message;
    }
    // A compile failure outranks a number the error carries. That number is taken only when it is
    // whole and fits an int: 5 is kept, while 5.5, NaN and infinity fall through to the general
    // numbers.
    if (request.CompileFailed)
        error.Number = int(TScriptErrorNumber::Syntax);
    else if (facts.HasNumber && facts.Number == std::floor(facts.Number) && qAbs(facts.Number) < 2147483648.0)
        error.Number = int(facts.Number);
    else
        error.Number = int(facts.IsHostError ? TScriptErrorNumber::HostError : TScriptErrorNumber::Runtime);
    return fail(error);
}

}  // namespace

void TScriptControl::AddCode(const QString& code, const QString& sourceName)
{
    TRunRequest request;
    request.Kind = TRunKind::AddCode;
    QString name = sourceName.isEmpty() ? QStringLiteral("code%1").arg(FImpl->NextSourceNumber++) : sourceName;
    // The name stands in the engine's traces as "(name:line)", which the error's line is read from.
    for (QChar& c : name)
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char('_');
    // The cleaned name goes both to the engine and into Sources, so names read back from a trace
    // match; "a(1)" is known as "a_1_" in both.
    request.SourceName = name.toUtf8();
    request.SourceText = code;
    request.Code = QStringToEngineString(code);
    Execute(*FImpl, *this, request);
}

TVariant TScriptControl::Eval(const QString& expression)
{
    TRunRequest request;
    request.Kind = TRunKind::Eval;
    // All expressions share this name, so Sources holds only the latest one instead of growing
    // with each call.
    request.SourceName = QByteArrayLiteral("eval");
    request.SourceText = expression;
    request.Code = QStringToEngineString(expression);
    return Execute(*FImpl, *this, request);
}

TVariant TScriptControl::Run(const QString& procedureName, const TVariantArray& arguments)
{
    TRunRequest request;
    request.Kind = TRunKind::Run;
    request.ProcedureName = procedureName;
    // Only the address is kept, which is enough because Execute finishes before this method
    // returns.
    request.Arguments = &arguments;
    return Execute(*FImpl, *this, request);
}
