#pragma once
// The error object of the script control: what went wrong in the last AddCode, Eval or Run, as
// the control's error event and the host's error box show it.

#include "util/Exceptions.h"

#include <QString>

// Raised by a failing AddCode, Eval or Run after the error event has seen the error; its message
// is the error's description.
GMD_DECLARE_EXCEPTION(EScriptError, Exception)

// Error numbers of the control's own failures; a script that throws an object with a numeric
// "number" property reports that number instead.
enum class TScriptErrorNumber : int {
    None = 0,
    LanguageNotAvailable = 1001,
    Syntax = 1002,
    Runtime = 5000,
    Timeout = 5001,
    HostError = 5002,
};

struct TScriptError {
    int Number = 0;
    QString Source;       // what reported it: "JScript compilation error", "JScript runtime error"...
    QString Description;  // the message of the error
    QString Text;         // the line of code the error points at, when known
    int Line = 0;         // 1-based line in the code that was added; 0 when not known
    int Column = 0;       // 1-based column when known, else 0

    bool IsEmpty() const { return Number == 0 && Description.isEmpty(); }
    void Clear() { *this = TScriptError(); }
};

// The host's error box for a script control error: "Источник ошибки: " + source, "\r№ строки: "
// + line, "\rТекст: " + text when there is one, "\rОписание: " + description.
QString ScriptControlErrorText(const TScriptError& error);
// Caption of that box.
QString ScriptControlErrorCaption();
// Shows that box through Dialogs(), with the error icon: the handler of the error event.
void ShowScriptControlError(const TScriptError& error);
