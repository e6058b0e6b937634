#pragma once
// TScriptSession: the script host of a session. It runs the scripts of business objects in the
// languages other than SQL: PASCAL programs are composed with the object's library scripts,
// compiled by the Pascal engine with the units "GMD" and "Shell", and run; every other language
// goes to the script control. The host also keeps the include cache of tavro_inc, answers the
// engine's include requests and writes the symbol list "dwslist.htm".
//
// One host serves one data module. Creating it installs it: RunScript of every business object
// hands its non-SQL scripts here, and the session's include step fills the cache; destroying it
// removes those hooks again. Create it before OpenSession (so that the includes load) and destroy
// it before its data module.

#include "bizobjects/RunScript.h"
#include "jscript/ScriptControl.h"
#include "pascal/PascalEngine.h"
#include "scripting/IncludeCache.h"
#include "scripting/ScriptStopControl.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBizObject;
class TDM;

class TScriptSession {
public:
    explicit TScriptSession(TDM& dm);
    ~TScriptSession();
    TScriptSession(const TScriptSession&) = delete;
    TScriptSession& operator=(const TScriptSession&) = delete;

    // The host installed last that still exists; nullptr when there is none.
    static TScriptSession* Current();

    TDM& DM() const { return FDM; }
    Pascal::TPascalEngine& Engine() { return FEngine; }
    TScriptControl& ScriptControl() { return FScriptControl; }

    // Scripts that run scripts (ProcedureExecute, a post inside an event) nest at most this deep;
    // the run one level deeper fails instead of exhausting the stack.
    static constexpr int MaxNestedRuns = 32;

    // The run of one script entry in a language other than SQL (the hook of RunScript). A run
    // that fails, aborts or is stopped first cancels the edits it began on business objects.
    void Run(const TScriptRun& run);
    // The control asked whether a running script is to stop (ScriptStopControl.h); nullptr: runs
    // go on to their end. The control must outlive the host or be removed first.
    void SetStopControl(TScriptStopControl* control) { FStopControl = control; }
    TScriptStopControl* StopControl() const { return FStopControl; }
    // Whether the outermost run in progress has been asked to stop.
    bool StopRequested() const { return FStopRequested; }

    // Runs a compiled program as the command-line runner does (params[0] is the script's name,
    // ParamStr(1) the first argument). A run that fails, aborts or is stopped cancels the edits
    // it began, as Run does. False when the run ended with an error (then in its messages).
    bool ExecuteProgram(Pascal::TPascalProgram& program, const TVariantArray& params);
    // The program of a PASCAL entry: the texts of the object's PASCAL library entries (field type
    // 3, data type 4) in reverse field-list order, then the script; nothing between them.
    static QString ComposeProgramText(const TBizObject& object, const QString& scriptText);
    // The same, with where each part begins, so that a message can name the line in the text it
    // stands in: the script's own line, or the library entry's name and its line.
    struct TComposedProgram {
        struct TPart {
            QString LibraryName;  // empty for the script itself
            int Line = 1;         // where the part begins in the composed text, from 1
            int Column = 1;
        };
        QString Text;
        std::vector<TPart> Parts;  // in text order
        // The message with its position in the part it stands in; a library's message names the
        // library as its file. Messages of includes and without a position stay as they are.
        Pascal::TMessage Located(const Pascal::TMessage& message) const;
    };
    static TComposedProgram ComposeProgram(const TBizObject& object, const QString& scriptText);
    // The runs in progress, innermost last: the object and the parameters of each.
    const std::vector<TScriptRun>& Runs() const { return FRuns; }

    // ---- Includes -------------------------------------------------------------------------------
    // Rebuilds the cache from tavro_inc; without that table no cache exists.
    void LoadIncludes();
    const TIncludeCache* IncludeCache() const { return FIncludeCache ? &*FIncludeCache : nullptr; }
    // The engine's include callback: the cached text of the name (any case), or the empty text for
    // an unknown name so that the engine reads a file; raises "Нет таблицы "tavro_inc"" without
    // a cache.
    QString DWSInclude(const QString& includeName) const;
    // From now on the engine asks no callback and reads every include from a file.
    void ActionIncFromFileExecute();
    bool IncludesFromFiles() const { return FIncludesFromFiles; }

    // ---- Symbol list ----------------------------------------------------------------------------
    // The lines of the symbol list of every unit a program sees.
    QStringList SymbolListLines();
    // Writes them as "dwslist.htm" into the folder (the current folder when empty).
    void ActionCreateFuncListExecute(const QString& folder = QString());

private:
    // Ends normally after a run that failed, once cancelEdits has run and the box has shown why.
    void RunPascal(const TScriptRun& run, const std::function<void()>& cancelEdits);
    void RunScriptControl(const TScriptRun& run);
    void InstallIncludeCallback();
    // The engines' look-in on a run that goes on: asks the stop control, answers true from the
    // first request to stop until the outermost run ends.
    bool PollRunningScript();
    // Frames the outermost run for the stop control; refuses a run started while the control
    // lets the message loop run.
    class TRunScope;

    TDM& FDM;
    Pascal::TPascalEngine FEngine;
    TScriptControl FScriptControl;
    std::optional<TIncludeCache> FIncludeCache;
    bool FIncludesFromFiles = false;
    std::vector<TScriptRun> FRuns;
    TScriptSession* FPrevious = nullptr;
    TScriptStopControl* FStopControl = nullptr;
    int FRunDepth = 0;
    bool FStopRequested = false;
    bool FPolling = false;
};
