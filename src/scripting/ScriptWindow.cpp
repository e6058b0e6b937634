#include "scripting/ScriptWindow.h"

namespace {
TScriptWindow* Window = nullptr;
}  // namespace

TScriptWindow* ScriptWindow() { return Window; }
void SetScriptWindow(TScriptWindow* window) { Window = window; }
