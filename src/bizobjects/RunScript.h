#pragma once
// What RunScript needs beyond the object itself: the host of the script languages other than
// SQL (filled by the scripting module) and the hook that hides the script's progress bar and
// wait window after a field or button script. SQL scripts run here, through ExecSQL.

#include "util/Variant.h"

#include <QString>

#include <functional>

class TBizObject;

// A script entry as RunScript hands it on.
struct TScriptRun {
    TBizObject* Object = nullptr;
    QString EntryName;
    QString Language;  // "linkobject" as stored
    QString Text;      // "properties"
    TVariantArray Params;
};

// Runs a script of a language other than SQL. It reports its own errors (message boxes); it
// raises EAbort when the script aborted, and any other exception for a failure RunScript
// should show. Without a host such scripts fail with ScriptHostMissingText.
using TScriptHost = std::function<void(const TScriptRun& run)>;
void SetScriptHost(TScriptHost host);
bool HasScriptHost();

// Called after a column's change or validation script and after an editor button's script.
void SetHideScriptProgressHook(std::function<void()> hook);
void HideScriptProgress();

// The message of a script in another language while no host is installed.
QString ScriptHostMissingText(const QString& entryName, const QString& language);
