#pragma once
// Values between the host and the JavaScript engine (internal to the script control).
//
// | Host (TVariant)                     | Script                                        |
// |-------------------------------------|-----------------------------------------------|
// | Unassigned                          | undefined                                     |
// | Null                                | null                                          |
// | Boolean                             | boolean                                       |
// | integer kinds, Single, Double,      | number (Int64 beyond 2^53 loses precision)    |
// | Currency                            |                                               |
// | Date (local time)                   | Date                                          |
// | String                              | string (UTF-16 code units kept, surrogates too)|
// | Bytes                               | Uint8Array                                    |
//
// Back to the host: an integral number in the 32-bit range becomes Integer, any other number
// Double; a Date becomes Date, a buffer or typed array Bytes; a host object is handed over as
// that object; other objects (arrays, functions, plain objects) cannot cross.

#include "jscript/HostObject.h"

#include <duktape.h>

// Stashes what the conversions need (the original Date constructor and its getTime), so a
// script that replaces the globals cannot change how values cross. Call once per heap.
void InstallValueConversion(duk_context* ctx);

void PushVariant(duk_context* ctx, const TVariant& value);
// Reads the value at index; false when it cannot cross (the caller raises the script error).
// With object, a host object is accepted and returned there.
bool ReadVariant(duk_context* ctx, duk_idx_t index, TVariant& value, THostObjectPtr* object = nullptr);

// Strings in the engine's own encoding: every UTF-16 code unit of the QString as one
// character, so surrogate pairs and lone surrogates survive both ways.
QByteArray QStringToEngineString(const QString& text);
void PushQString(duk_context* ctx, const QString& text);
QString ReadQString(duk_context* ctx, duk_idx_t index);  // the value must be a string
QString EngineStringToQString(const char* data, size_t length);

// The host object behind a script object, or nullptr (the pointer lives in a hidden property).
THostObjectPtr HostObjectAt(duk_context* ctx, duk_idx_t index);
// Hidden property keys of wrapped host objects.
inline constexpr const char* HostBoxKey = DUK_HIDDEN_SYMBOL("gmdHost");
