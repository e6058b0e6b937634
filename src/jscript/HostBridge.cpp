#include "jscript/HostBridge.h"

#include "jscript/ScriptControl_p.h"
#include "jscript/ValueConversion.h"

namespace {

const char* const FunctionIndexKey = DUK_HIDDEN_SYMBOL("gmdFunction");
// A literal, so that the engine finds the key's interned string in its literal cache instead of
// hashing it again at every call of a member.
#define GMD_OWNER_KEY DUK_HIDDEN_SYMBOL("gmdOwner")
#define GMD_MEMBER_BOX_KEY DUK_HIDDEN_SYMBOL("gmdMemberBox")
const char* const ClassTextKey = DUK_HIDDEN_SYMBOL("gmdClassText");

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
            return duk_error(ctx, DUK_ERR_TYPE_ERROR,
                             "argument %d cannot be passed to the host: only plain values, dates, buffers and host objects can",
                             int(i - firstArgument + 1));
        args.Append(value, std::move(object));
    }

    TScriptValue result;
    bool aborted = false;
    QString failureClass;
    QString failure;
    bool failed = false;
    // The time-out is for the script's own code: time spent in the host (a question to the
    // user, a long query) moves the deadline on by as much.
    TClock::time_point started = TClock::now();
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
    impl->Deadline += TClock::now() - started;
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

// The host object and member index of the method, getter or setter being called: the index is
// the function's magic number, the host object is read through the owner's box, whose address
// the function keeps beside its owner (the function keeps the owner, and with it the box, alive).
THostObjectPtr CurrentMember(duk_context* ctx, int& index)
{
    index = int(duk_get_current_magic(ctx));
    duk_push_current_function(ctx);
    duk_get_prop_literal(ctx, -1, GMD_MEMBER_BOX_KEY);
    auto* box = static_cast<THostObjectPtr*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return box ? *box : nullptr;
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
    // The magic number holds 16 bits: more members than that are refused.
    if (index > 0x7fff)
        (void)duk_error(ctx, DUK_ERR_RANGE_ERROR, "a host object has too many members");
    duk_push_c_function(ctx, function, nargs);
    duk_set_magic(ctx, -1, index);
    duk_dup(ctx, owner);
    duk_put_prop_literal(ctx, -2, GMD_OWNER_KEY);
    duk_get_prop_literal(ctx, owner, DUK_HIDDEN_SYMBOL("gmdHost"));  // the owner's HostBoxKey
    duk_put_prop_literal(ctx, -2, GMD_MEMBER_BOX_KEY);
}

}  // namespace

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
        duk_def_prop(ctx, target,
                     DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_CLEAR_WRITABLE
                         | DUK_DEFPROP_CLEAR_CONFIGURABLE);
    }
    const auto& properties = object->Properties();
    for (int i = 0; i < properties.size(); ++i) {
        PushQString(ctx, properties[i].Name);
        PushMemberFunction(ctx, target, GetterTrampoline, 0, i);
        PushMemberFunction(ctx, target, SetterTrampoline, 1, i);
        duk_def_prop(ctx, target,
                     DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE
                         | DUK_DEFPROP_CLEAR_CONFIGURABLE);
    }
    // The class name shows when the script prints the object, unless the object has a member
    // of that name itself.
    bool ownToString = false;
    for (const auto& method : methods)
        ownToString = ownToString || method.Name == QLatin1String("toString");
    for (const auto& property : properties)
        ownToString = ownToString || property.Name == QLatin1String("toString");
    if (!ownToString) {
        duk_push_string(ctx, "toString");
        duk_push_c_function(
            ctx,
            [](duk_context* c) -> duk_ret_t {
                duk_push_current_function(c);
                duk_get_prop_string(c, -1, ClassTextKey);
                return 1;
            },
            0);
        PushQString(ctx, QStringLiteral("[object %1]").arg(object->ClassName()));
        duk_put_prop_string(ctx, -2, ClassTextKey);
        duk_def_prop(ctx, target,
                     DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_SET_WRITABLE
                         | DUK_DEFPROP_SET_CONFIGURABLE);
    }
}

void PushScriptValue(duk_context* ctx, const TScriptValue& value)
{
    if (value.IsObject())
        PushHostObject(ctx, value.Object());
    else
        PushVariant(ctx, value.Value());
}

void PushGlobalFunction(duk_context* ctx, size_t index)
{
    duk_push_c_function(ctx, GlobalFunctionTrampoline, DUK_VARARGS);
    duk_push_uint(ctx, duk_uint_t(index));
    duk_put_prop_string(ctx, -2, FunctionIndexKey);
}

duk_ret_t InstallBindingsBody(duk_context* ctx, void*)
{
    TScriptControl::TImpl* impl = ImplOf(ctx);
    InstallValueConversion(ctx);
    duk_push_global_object(ctx);
    for (size_t i = 0; i < impl->Functions.size(); ++i) {
        PushQString(ctx, impl->Functions[i].first);
        PushGlobalFunction(ctx, i);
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
