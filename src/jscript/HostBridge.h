#pragma once
// The bridge between the engine and the host's functions and objects (internal to the script
// control): script objects wrapping host objects, calls into bound functions, host failures
// turned into script errors.

#include "jscript/HostObject.h"

#include <duktape.h>

// Marks an error raised from a host failure.
inline constexpr const char* HostErrorKey = DUK_HIDDEN_SYMBOL("gmdHostError");

// Pushes a host object wrapped for the script, or a plain value.
void PushHostObject(duk_context* ctx, const THostObjectPtr& object);
void PushScriptValue(duk_context* ctx, const TScriptValue& value);
// Pushes the script function that calls global bound function number index.
void PushGlobalFunction(duk_context* ctx, size_t index);
// Puts every bound function and object of the control into the global object.
duk_ret_t InstallBindingsBody(duk_context* ctx, void* udata);
