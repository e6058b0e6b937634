#include "scripting/ScriptWindow.h"

namespace {

TScriptWindow& Window()
{
    static TScriptWindow window;
    return window;
}

}  // namespace

const TScriptWindow& ScriptWindow() { return Window(); }
void SetScriptWindow(TScriptWindow window) { Window() = std::move(window); }
