#include "jscript/ScriptControl.h"

#include "jscript/ValueConversion.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <vector>

// Defined in DuktapeBuild.cpp, where the engine's internals are visible.
void GmdDuktapeRequestInterrupt(duk_context* ctx);

namespace {

using TClock = std::chrono::steady_clock;

const char* const FunctionIndexKey = DUK_HIDDEN_SYMBOL("gmdFunction");
const char* const OwnerKey = DUK_HIDDEN_SYMBOL("gmdOwner");
const char* const MemberIndexKey = DUK_HIDDEN_SYMBOL("gmdMember");
const char* const HostErrorKey = DUK_HIDDEN_SYMBOL("gmdHostError");

// Runs started from bound functions inside a run, one inside the other.
constexpr int MaxRunNesting = 64;

// Every block of the engine carries its size in front, so the heap can be held to its limit.
constexpr size_t AllocationHeader = 16;

enum class TRunKind { AddCode, Eval, Run };

struct TRunRequest {
    TRunKind Kind = TRunKind::AddCode;
    QByteArray Code;
    QByteArray SourceName;
    QString ProcedureName;
    const TVariantArray* Arguments = nullptr;
    TVariant Result;
    bool CompileFailed = false;
};

QString CanonicalLanguage(const QString& language)
{
    if (language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JScript");
    if (language.compare(QLatin1String("JavaScript"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JavaScript");
    return QString();
}

}  // namespace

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

namespace {

TScriptControl::TImpl* ImplOf(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return static_cast<TScriptControl::TImpl*>(functions.udata);
}

void* EngineAlloc(void* udata, duk_size_t size)
{
    auto* impl = static_cast<TScriptControl::TImpl*>(udata);
    if (size == 0)
        return nullptr;
    if (impl->Allocated + qint64(size) > impl->HeapLimit)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(AllocationHeader + size));
    if (!block)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    impl->Allocated += qint64(size);
    return block + AllocationHeader;
}

void EngineFree(void* udata, void* ptr)
{
    if (!ptr)
        return;
    auto* impl = static_cast<TScriptControl::TImpl*>(udata);
    char* block = static_cast<char*>(ptr) - AllocationHeader;
    impl->Allocated -= qint64(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

void* EngineRealloc(void* udata, void* ptr, duk_size_t size)
{
    if (!ptr)
        return EngineAlloc(udata, size);
    if (size == 0) {
        EngineFree(udata, ptr);
        return nullptr;
    }
    auto* impl = static_cast<TScriptControl::TImpl*>(udata);
    char* block = static_cast<char*>(ptr) - AllocationHeader;
    size_t oldSize = *reinterpret_cast<size_t*>(block);
    if (size > oldSize && impl->Allocated + qint64(size - oldSize) > impl->HeapLimit)
        return nullptr;
    auto* grown = static_cast<char*>(std::realloc(block, AllocationHeader + size));
    if (!grown)
        return nullptr;
    *reinterpret_cast<size_t*>(grown) = size;
    impl->Allocated += qint64(size) - qint64(oldSize);
    return grown + AllocationHeader;
}

// Throws a script error carrying a host failure; the error is marked so the error object
// reports it as a host error.
duk_ret_t ThrowHostError(duk_context* ctx, const QString& className, const QString& message)
{
    PushQString(ctx, message);
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", duk_get_string(ctx, -1));
    duk_remove(ctx, -2);
    // The message is set again from the QString so that every code unit is kept.
    PushQString(ctx, message);
    duk_put_prop_string(ctx, -2, "message");
    if (!className.isEmpty() && className != QLatin1String("Exception")) {
        PushQString(ctx, className);
        duk_put_prop_string(ctx, -2, "name");
    }
    duk_push_true(ctx);
    duk_put_prop_string(ctx, -2, HostErrorKey);
    return duk_throw(ctx);
}

duk_ret_t ThrowStopped(duk_context* ctx, TScriptControl::TImpl* impl)
{
    // Every further instruction raises again, so no catch or finally of the script gets to run.
    GmdDuktapeRequestInterrupt(ctx);
    return duk_error(ctx, DUK_ERR_ERROR, impl->AbortRequested ? "Operation aborted" : "execution timeout");
}

void PushScriptValue(duk_context* ctx, const TScriptValue& value);

// Runs body inside a protected call of the engine: false when it raised a script error.
bool ProtectedCall(duk_context* ctx, const std::function<void(duk_context*)>& body)
{
    duk_ret_t rc = duk_safe_call(ctx, [](duk_context* c, void* udata) -> duk_ret_t {
        (*static_cast<const std::function<void(duk_context*)>*>(udata))(c);
        return 0;
    }, const_cast<std::function<void(duk_context*)>*>(&body), 0, 1);
    duk_pop(ctx);
    return rc == 0;
}

// Runs one bound function for the script: arguments in, result or script error out. Nothing
// of the engine is touched while the host code runs, and host exceptions never cross it.
duk_ret_t CallHost(duk_context* ctx, const THostFunction& function, int firstArgument)
{
    TScriptControl::TImpl* impl = ImplOf(ctx);
    if (impl->IsStopping())
        return ThrowStopped(ctx, impl);
    TScriptArgs args;
    duk_idx_t top = duk_get_top(ctx);
    for (duk_idx_t i = firstArgument; i < top; ++i) {
        TVariant value;
        THostObjectPtr object;
        if (!ReadVariant(ctx, i, value, &object))
            return duk_error(ctx, DUK_ERR_TYPE_ERROR, "argument %d cannot be passed to the host: only plain values, dates, buffers and host objects can",
                             int(i - firstArgument + 1));
        args.Append(value, std::move(object));
    }

    TScriptValue result;
    bool aborted = false;
    QString failureClass;
    QString failure;
    bool failed = false;
    try {
        if (!function)
            throw Exception(QStringLiteral("The function is not implemented"));
        result = function(args);
    } catch (const EAbort&) {
        aborted = true;
    } catch (const Exception& e) {
        failed = true;
        failureClass = QString::fromLatin1(e.ClassName());
        failure = e.Message();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromLocal8Bit(e.what());
    }
    if (aborted) {
        impl->AbortRequested = true;
        return ThrowStopped(ctx, impl);
    }
    if (impl->IsStopping())
        return ThrowStopped(ctx, impl);
    if (failed)
        return ThrowHostError(ctx, failureClass, failure);
    PushScriptValue(ctx, result);
    return 1;
}

duk_ret_t GlobalFunctionTrampoline(duk_context* ctx)
{
    TScriptControl::TImpl* impl = ImplOf(ctx);
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, FunctionIndexKey);
    size_t index = size_t(duk_get_uint(ctx, -1));
    duk_pop_2(ctx);
    if (index >= impl->Functions.size())
        return duk_error(ctx, DUK_ERR_ERROR, "the host function is gone");
    // A copy: the host may register functions while this one runs.
    THostFunction function = impl->Functions[index].second;
    return CallHost(ctx, function, 0);
}

// The host object and member index of the method, getter or setter being called.
THostObjectPtr CurrentMember(duk_context* ctx, int& index)
{
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, MemberIndexKey);
    index = duk_get_int(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, -1, OwnerKey);
    THostObjectPtr object = HostObjectAt(ctx, -1);
    duk_pop_2(ctx);
    return object;
}

duk_ret_t MethodTrampoline(duk_context* ctx)
{
    int index = 0;
    THostObjectPtr object = CurrentMember(ctx, index);
    if (!object || index < 0 || index >= object->Methods().size())
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "not a method of a host object");
    THostFunction method = object->Methods()[index].Call;
    return CallHost(ctx, method, 0);
}

duk_ret_t GetterTrampoline(duk_context* ctx)
{
    int index = 0;
    THostObjectPtr object = CurrentMember(ctx, index);
    if (!object || index < 0 || index >= object->Properties().size())
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "not a property of a host object");
    THostGetter getter = object->Properties()[index].Get;
    if (!getter)
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "the property cannot be read");
    THostFunction call = [getter](const TScriptArgs&) { return getter(); };
    duk_set_top(ctx, 0);
    return CallHost(ctx, call, 0);
}

duk_ret_t SetterTrampoline(duk_context* ctx)
{
    int index = 0;
    THostObjectPtr object = CurrentMember(ctx, index);
    if (!object || index < 0 || index >= object->Properties().size())
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "not a property of a host object");
    const THostObject::TProperty& property = object->Properties()[index];
    if (!property.Set) {
        QByteArray name = property.Name.toUtf8();
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "property '%s' is read-only", name.constData());
    }
    THostSetter setter = property.Set;
    THostFunction call = [setter](const TScriptArgs& args) {
        setter(args[0]);
        return TScriptValue();
    };
    duk_set_top(ctx, 1);
    CallHost(ctx, call, 0);
    return 0;
}

duk_ret_t HostObjectFinalizer(duk_context* ctx)
{
    if (duk_get_prop_string(ctx, 0, HostBoxKey)) {
        auto* box = static_cast<THostObjectPtr*>(duk_get_pointer(ctx, -1));
        if (box) {
            TScriptControl::TImpl* impl = ImplOf(ctx);
            impl->Boxes.erase(box);
            delete box;
            duk_pop(ctx);
            duk_push_pointer(ctx, nullptr);
            duk_put_prop_string(ctx, 0, HostBoxKey);
            return 0;
        }
    }
    duk_pop(ctx);
    return 0;
}

void PushMemberFunction(duk_context* ctx, duk_idx_t owner, duk_c_function function, int nargs, int index)
{
    duk_push_c_function(ctx, function, nargs);
    duk_dup(ctx, owner);
    duk_put_prop_string(ctx, -2, OwnerKey);
    duk_push_int(ctx, index);
    duk_put_prop_string(ctx, -2, MemberIndexKey);
}

void PushHostObject(duk_context* ctx, const THostObjectPtr& object)
{
    TScriptControl::TImpl* impl = ImplOf(ctx);
    duk_push_object(ctx);
    duk_idx_t target = duk_get_top_index(ctx);
    auto* box = new THostObjectPtr(object);
    impl->Boxes.insert(box);
    duk_push_pointer(ctx, box);
    duk_put_prop_string(ctx, target, HostBoxKey);
    duk_push_c_function(ctx, HostObjectFinalizer, 1);
    duk_set_finalizer(ctx, target);

    const auto& methods = object->Methods();
    for (int i = 0; i < methods.size(); ++i) {
        PushMemberFunction(ctx, target, MethodTrampoline, DUK_VARARGS, i);
        PushQString(ctx, methods[i].Name);
        duk_swap_top(ctx, -2);
        duk_def_prop(ctx, target, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_CLEAR_WRITABLE
                                      | DUK_DEFPROP_CLEAR_CONFIGURABLE);
    }
    const auto& properties = object->Properties();
    for (int i = 0; i < properties.size(); ++i) {
        PushQString(ctx, properties[i].Name);
        PushMemberFunction(ctx, target, GetterTrampoline, 0, i);
        PushMemberFunction(ctx, target, SetterTrampoline, 1, i);
        duk_def_prop(ctx, target, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE
                                      | DUK_DEFPROP_CLEAR_CONFIGURABLE);
    }
    // The class name shows when the script prints the object.
    PushQString(ctx, QStringLiteral("[object %1]").arg(object->ClassName()));
    duk_push_c_function(ctx, [](duk_context* c) -> duk_ret_t {
        duk_push_current_function(c);
        duk_get_prop_string(c, -1, "text");
        return 1;
    }, 0);
    duk_swap_top(ctx, -2);
    duk_put_prop_string(ctx, -2, "text");
    duk_put_prop_string(ctx, target, "toString");
}

void PushScriptValue(duk_context* ctx, const TScriptValue& value)
{
    if (value.IsObject())
        PushHostObject(ctx, value.Object());
    else
        PushVariant(ctx, value.Value());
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
        duk_swap_top(ctx, -2);  // this binding: the global object
        for (const TVariant& argument : *request->Arguments)
            PushVariant(ctx, argument);
        duk_call_method(ctx, duk_idx_t(request->Arguments->size()));
    } else {
        duk_push_lstring(ctx, request->SourceName.constData(), size_t(request->SourceName.size()));
        duk_uint_t flags = request->Kind == TRunKind::Eval ? DUK_COMPILE_EVAL : 0;
        if (duk_pcompile_lstring_filename(ctx, flags, request->Code.constData(), size_t(request->Code.size())) != 0) {
            request->CompileFailed = true;
            return duk_throw(ctx);
        }
        duk_call(ctx, 0);
    }
    if (request->Kind == TRunKind::AddCode) {
        request->Result = TVariant();
        return 0;
    }
    if (!ReadVariant(ctx, -1, request->Result))
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "the result cannot be passed to the host: only plain values, dates and buffers can");
    return 0;
}

struct TErrorFacts {
    QString Name;
    QString Message;
    QString Stack;
    double LineNumber = 0;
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
        facts->Name = duk_is_string(ctx, -1) ? ReadQString(ctx, -1) : QString();
        duk_get_prop_string(ctx, error, "message");
        facts->Message = duk_is_undefined(ctx, -1) ? QString() : (duk_safe_to_string(ctx, -1), ReadQString(ctx, -1));
        duk_get_prop_string(ctx, error, "lineNumber");
        facts->LineNumber = duk_is_number(ctx, -1) ? duk_get_number(ctx, -1) : 0;
        duk_get_prop_string(ctx, error, "stack");
        facts->Stack = duk_is_string(ctx, -1) ? ReadQString(ctx, -1) : QString();
        duk_get_prop_string(ctx, error, "number");
        facts->HasNumber = duk_is_number(ctx, -1);
        facts->Number = facts->HasNumber ? duk_get_number(ctx, -1) : 0;
        facts->IsHostError = duk_get_prop_string(ctx, error, HostErrorKey) && duk_get_boolean(ctx, -1);
        duk_pop_n(ctx, 6);
    } else {
        duk_dup(ctx, error);
        duk_safe_to_string(ctx, -1);
        facts->Message = ReadQString(ctx, -1);
        duk_pop(ctx);
    }
    return 0;
}

}  // namespace

// Asked by the engine every 256 instructions: true ends the run. It must keep saying true until
// the run is over, so that the error climbs out of every catch of the script. Script code that
// runs outside any run (a finalizer of the script's objects when the engine goes away) is
// stopped at once: nothing bounds its time there.
bool GmdDuktapeExecTimeoutCheck(void* heapUserData)
{
    auto* impl = static_cast<TScriptControl::TImpl*>(heapUserData);
    if (!impl || impl->Depth == 0)
        return true;
    if (impl->IsStopping())
        return true;
    if (impl->HasDeadline && TClock::now() >= impl->Deadline) {
        impl->TimedOut = true;
        return true;
    }
    return false;
}

void TScriptControl::TImpl::CreateHeap()
{
    HeapLimit = MemoryLimit;
    Allocated = 0;
    Ctx = duk_create_heap(EngineAlloc, EngineRealloc, EngineFree, this, nullptr);
    if (!Ctx)
        throw EOutOfMemory(QStringLiteral("The script engine could not be started"));
    Sources.clear();
    NextSourceNumber = 1;
    InstallBindings();
}

void TScriptControl::TImpl::DestroyHeap()
{
    if (!Ctx)
        return;
    try {
        duk_destroy_heap(Ctx);
    } catch (const std::exception&) {
        // A heap that fails while going away is abandoned; its memory is lost, not reused.
    }
    Ctx = nullptr;
    for (THostObjectPtr* box : Boxes)
        delete box;
    Boxes.clear();
}

namespace {

duk_ret_t InstallBindingsBody(duk_context* ctx, void*)
{
    TScriptControl::TImpl* impl = ImplOf(ctx);
    InstallValueConversion(ctx);
    duk_push_global_object(ctx);
    for (size_t i = 0; i < impl->Functions.size(); ++i) {
        PushQString(ctx, impl->Functions[i].first);
        duk_push_c_function(ctx, GlobalFunctionTrampoline, DUK_VARARGS);
        duk_push_uint(ctx, duk_uint_t(i));
        duk_put_prop_string(ctx, -2, FunctionIndexKey);
        duk_put_prop(ctx, -3);
    }
    for (const auto& [name, object] : impl->Objects) {
        PushQString(ctx, name);
        PushHostObject(ctx, object);
        duk_put_prop(ctx, -3);
    }
    duk_pop(ctx);
    return 0;
}

}  // namespace

void TScriptControl::TImpl::InstallBindings()
{
    if (duk_safe_call(Ctx, InstallBindingsBody, nullptr, 0, 1) != 0) {
        QString message = QString::fromUtf8(duk_safe_to_string(Ctx, -1));
        DestroyHeap();
        throw EOutOfMemory(QStringLiteral("The script engine could not be started: ") + message);
    }
    duk_pop(Ctx);
}

TScriptControl::TScriptControl() : FImpl(std::make_unique<TImpl>()) {}

TScriptControl::~TScriptControl() = default;

QString TScriptControl::Language() const
{
    return FImpl->Language;
}

bool TScriptControl::IsLanguageAvailable(const QString& language)
{
    return !CanonicalLanguage(language).isEmpty();
}

void TScriptControl::SetLanguage(const QString& language)
{
    FImpl->Language = language;
    // Inside a run (a bound function runs another script) the running code keeps its engine;
    // the nested run uses the same globals, or fails when the language is not available.
    if (FImpl->Depth == 0)
        FImpl->DestroyHeap();
}

int TScriptControl::Timeout() const
{
    return FImpl->Timeout;
}

void TScriptControl::SetTimeout(int milliseconds)
{
    if (milliseconds != NoTimeout && milliseconds <= 0)
        throw EScriptError(QStringLiteral("A time-out is a positive number of milliseconds or -1 for none, not %1").arg(milliseconds));
    FImpl->Timeout = milliseconds;
}

qint64 TScriptControl::MemoryLimit() const
{
    return FImpl->MemoryLimit;
}

void TScriptControl::SetMemoryLimit(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        throw EScriptError(QStringLiteral("The memory limit of the script engine must be at least 1 MB"));
    FImpl->MemoryLimit = bytes;
}

void TScriptControl::Reset()
{
    if (FImpl->Depth > 0)
        throw EScriptError(QStringLiteral("The script control cannot be reset while a script runs"));
    FImpl->DestroyHeap();
}

const TScriptError& TScriptControl::Error() const
{
    return FImpl->Error;
}

void TScriptControl::AddFunction(const QString& name, THostFunction function)
{
    size_t index = FImpl->Functions.size();
    for (size_t i = 0; i < FImpl->Functions.size(); ++i)
        if (FImpl->Functions[i].first == name)
            index = i;
    if (index == FImpl->Functions.size())
        FImpl->Functions.emplace_back(name, std::move(function));
    else
        FImpl->Functions[index].second = std::move(function);
    if (FImpl->Ctx && FImpl->Depth > 0)
        throw EScriptError(QStringLiteral("Functions cannot be added while a script runs"));
    if (FImpl->Ctx) {
        bool done = ProtectedCall(FImpl->Ctx, [&](duk_context* ctx) {
            duk_push_global_object(ctx);
            PushQString(ctx, name);
            duk_push_c_function(ctx, GlobalFunctionTrampoline, DUK_VARARGS);
            duk_push_uint(ctx, duk_uint_t(index));
            duk_put_prop_string(ctx, -2, FunctionIndexKey);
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
// control was given, else the error's own line number.
int ErrorLine(const TErrorFacts& facts, const QHash<QString, QString>& sources, QString& sourceName)
{
    static const QRegularExpression entry(QStringLiteral("\\(([^()\\n]*):(\\d+)\\)"));
    auto it = entry.globalMatch(facts.Stack);
    while (it.hasNext()) {
        QRegularExpressionMatch match = it.next();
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
    auto fail = [&](TScriptError error) -> TVariant {
        impl.Error = error;
        if (control.OnError)
            control.OnError(impl.Error);
        throw EScriptError(impl.Error.Description);
    };
    if (language.isEmpty()) {
        TScriptError error;
        error.Number = int(TScriptErrorNumber::LanguageNotAvailable);
        error.Source = QStringLiteral("Script control");
        error.Description = impl.Language.trimmed().isEmpty()
                                ? QStringLiteral("No script language is set: the language is not available")
                                : QStringLiteral("The language \"%1\" is not available: only JScript and JavaScript can run")
                                      .arg(impl.Language);
        return fail(error);
    }
    if (!impl.Ctx)
        impl.CreateHeap();
    duk_context* ctx = impl.Ctx;
    if (impl.Depth >= MaxRunNesting) {
        // Each nested run costs native stack the engine does not count; stop well before the
        // thread's stack ends.
        TScriptError error;
        error.Number = int(TScriptErrorNumber::Runtime);
        error.Source = language + QStringLiteral(" runtime error");
        error.Description = QStringLiteral("Scripts run nested too deeply: more than %1 runs inside each other").arg(MaxRunNesting);
        return fail(error);
    }

    bool outermost = impl.Depth == 0;
    if (outermost) {
        impl.TimedOut = false;
        impl.AbortRequested = false;
        impl.HasDeadline = impl.Timeout != TScriptControl::NoTimeout;
        if (impl.HasDeadline)
            impl.Deadline = TClock::now() + std::chrono::milliseconds(impl.Timeout);
    }
    ++impl.Depth;
    struct TDepthGuard {
        int& Depth;
        ~TDepthGuard() { --Depth; }
    } depthGuard{impl.Depth};

    duk_idx_t top = duk_get_top(ctx);
    duk_int_t rc = 0;
    TErrorFacts facts;
    try {
        rc = duk_safe_call(ctx, RunBody, &request, 0, 1);
        if (rc != 0) {
            // The error is read while the run's deadline still holds, so a script's error
            // object cannot hang the host with getters that never end.
            if (duk_safe_call(ctx, ReadErrorFacts, &facts, 0, 1) != 0)
                facts.Message = QStringLiteral("the error of the script could not be read");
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
    if (impl.TimedOut) {
        error.Number = int(TScriptErrorNumber::Timeout);
        error.Description = QStringLiteral("The script was stopped: it ran longer than the time-out of %1 ms").arg(impl.Timeout);
        if (outermost)
            impl.TimedOut = false;
        return fail(error);
    }
    if (facts.IsErrorObject && facts.Message == QLatin1String("alloc failed")) {
        error.Description = QStringLiteral("Out of memory: the script needs more than the %1 MB the script engine may use")
                                .arg(impl.HeapLimit / (1024 * 1024));
    } else if (!facts.IsErrorObject) {
        error.Description = QStringLiteral("Exception thrown and not caught: ") + facts.Message;
    } else if (facts.Name.isEmpty() || facts.Name == QLatin1String("Error")) {
        error.Description = facts.Message;
    } else {
        error.Description = facts.Name + QStringLiteral(": ") + facts.Message;
    }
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
    if (!FImpl->Ctx && IsLanguageAvailable(FImpl->Language))
        FImpl->CreateHeap();
    FImpl->Sources.insert(name, code);

    request.SourceName = name.toUtf8();
    request.Code = QStringToEngineString(code);
    Execute(*FImpl, *this, request);
}

TVariant TScriptControl::Eval(const QString& expression)
{
    TRunRequest request;
    request.Kind = TRunKind::Eval;
    request.SourceName = QByteArrayLiteral("eval");
    if (!FImpl->Ctx && IsLanguageAvailable(FImpl->Language))
        FImpl->CreateHeap();
    FImpl->Sources.insert(QStringLiteral("eval"), expression);
    request.Code = QStringToEngineString(expression);
    return Execute(*FImpl, *this, request);
}

TVariant TScriptControl::Run(const QString& procedureName, const TVariantArray& arguments)
{
    TRunRequest request;
    request.Kind = TRunKind::Run;
    request.ProcedureName = procedureName;
    request.Arguments = &arguments;
    return Execute(*FImpl, *this, request);
}
