/*
 * Runs the scripts of business objects either as a composed and compiled Pascal program or through
 * the script control, and serves includes and a symbol list from the same engine. A run passes a
 * depth check, opens a scope for the stop control, is recorded in FRuns, and has the business
 * objects already in edit noted; on failure the edits begun since are cancelled. Both engines poll
 * the same function, so one stop request reaches nested runs in either language. Includes are
 * answered from a cache that LoadIncludes fills, so it has to run before a script that includes a
 * cached text.
 */
#include "scripting/ScriptHost.h"
#include "bizobjects/PropertyValue.h"

#include "bizobjects/BOClasses.h"
#include "meta/MetaSchema.h"
#include "scripting/GmdUnit.h"
#include "scripting/JScriptGmd.h"
#include "scripting/ScriptMessages.h"
#include "startup/UDM.h"
#include "util/ErrorBox.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

TScriptSession*& CurrentHost()
{
    // Head of a chain of hosts: each new host stores the former head in its FPrevious, and its
    // destructor puts that one back.
    static TScriptSession* host = nullptr;
    return host;
}

// Keeps the run visible to the units while it goes on.
class TRunFrame {
public:
    // The entry is a copy of the run, and the destructor pops it on an exception too, so the last
    // entry is the innermost run still going on.
    TRunFrame(std::vector<TScriptRun>& runs, const TScriptRun& run) : FRuns(runs) { FRuns.push_back(run); }
    ~TRunFrame() { FRuns.pop_back(); }

private:
    std::vector<TScriptRun>& FRuns;
};

// The business objects that are editing when a run starts. A run that fails, aborts or is
// stopped cancels every edit it began on the others, so that a half-made row is neither left for
// the user to save by mistake nor posted unvalidated when the session ends. Edits that were
// there before (the user's row a field script checks) are not the run's to cancel.
class TEditsBeforeRun {
public:
    // The set must be taken before the script starts, because CancelEditsOfTheRun treats an
    // editing object outside it as the run's own. The pointers in it serve for comparison and are
    // not followed.
    explicit TEditsBeforeRun(TDM& dm) : FDM(dm)
    {
        for (TCustomBizObject* object : FDM.ObjectCache().Objects())
            if (IsEditing(object))
                FEditing.insert(object);
    }

    void CancelEditsOfTheRun() const
    {
        for (TCustomBizObject* object : FDM.ObjectCache().Objects()) {
            if (!IsEditing(object) || FEditing.contains(object))
                continue;
            try {
                object->GetDataSet()->Cancel();
            } catch (...) {
                // A cancel handler that fails leaves that row as it is; the others still go.
            }
        }
    }

private:
    static bool IsEditing(TCustomBizObject* object)
    {
        // An object without a data set, or a null one, counts as not editing, so the cancel loop
        // can call GetDataSet() on what passes this test without checking again.
        const TDataSet* dataSet = object ? object->GetDataSet() : nullptr;
        return dataSet && (dataSet->State() == TDataSetState::Edit || dataSet->State() == TDataSetState::Insert);
    }

    TDM& FDM;
    QSet<TCustomBizObject*> FEditing;
};

}  // namespace

// Frames one run: the outermost one starts and ends the stop control's watch.
class TScriptSession::TRunScope {
public:
    TRunScope(TScriptSession& host, const QString& entryName) : FHost(host)
    {
        // This test comes before the depth is raised: a constructor that throws gets no destructor
        // call, so a refused run must leave FRunDepth as it was. FPolling is set while the stop
        // control is being asked, when the run that asked is still waiting inside its engine.
        if (FHost.FPolling)
            throw Exception(QStringLiteral("Сценарий \"%1\" не запущен: выполняется другой сценарий").arg(entryName));
        if (FHost.FRunDepth++ == 0) {
            FHost.FStopRequested = false;
            if (FHost.FStopControl)
                FHost.FStopControl->RunStarted(entryName);
        }
    }
    ~TRunScope()
    {
        // A nested run that ends leaves FStopRequested set, so the runs around it stop as well.
        // The outermost one clears it, and the next run starts without a leftover request.
        if (--FHost.FRunDepth == 0) {
            if (FHost.FStopControl)
                FHost.FStopControl->RunEnded();
            FHost.FStopRequested = false;
        }
    }

private:
    TScriptSession& FHost;
};

TScriptSession::TScriptSession(TDM& dm) : FDM(dm)
{
    FEngine.AddUnit(MakeGmdUnit(*this));
    FEngine.AddUnit(MakeShellUnit());
    InstallIncludeCallback();
    FEngine.SetPollHook([this] { return PollRunningScript(); });
    FScriptControl.SetPollHook([this] { return PollRunningScript(); });

    FScriptControl.SetTimeout(TScriptControl::DefaultTimeout);
    FScriptControl.OnError = [](const TScriptError& error) { ShowScriptControlError(error); };
    AddJScriptGmd(FScriptControl, *this);

    // The former host is remembered before the hook is replaced, so that the destructor can return
    // RunScript to it.
    FPrevious = CurrentHost();
    CurrentHost() = this;
    SetScriptHost([this](const TScriptRun& run) { Run(run); });
    FDM.SetLoadIncludesHook([this](TDM&) { LoadIncludes(); });
}

TScriptSession::~TScriptSession()
{
    if (CurrentHost() == this) {
        CurrentHost() = FPrevious;
        if (FPrevious) {
            // The pointer is copied into a local because a lambda naming FPrevious would capture
            // this, which is about to be gone when the hook is called.
            TScriptSession* previous = FPrevious;
            SetScriptHost([previous](const TScriptRun& run) { previous->Run(run); });
        } else {
            SetScriptHost(nullptr);
        }
    }
    FDM.SetLoadIncludesHook(nullptr);
}

TScriptSession* TScriptSession::Current() { return CurrentHost(); }

void TScriptSession::Run(const TScriptRun& run)
{
    // With 32 runs in FRuns the 33rd is refused here, before a scope is opened or an edit noted.
    // ExecuteProgram adds nothing to FRuns, so its program does not count towards the limit.
    if (int(FRuns.size()) >= MaxNestedRuns)
        throw Exception(QStringLiteral("Function \"%1\": scripts calling scripts nest more than %2 levels deep")
                            .arg(run.EntryName)
                            .arg(MaxNestedRuns));
    // The order of these locals matters: they are destroyed in reverse, so the run leaves FRuns
    // before the scope tells the stop control that it ended. The catch block below runs while they
    // still exist, so edits are cancelled within the run.
    const TRunScope scope(*this, run.EntryName);
    TRunFrame frame(FRuns, run);
    const TEditsBeforeRun editsBefore(FDM);
    const auto cancelEdits = [&editsBefore] { editsBefore.CancelEditsOfTheRun(); };
    try {
        if (run.Language.toUpper() == QLatin1StringView("PASCAL"))
            RunPascal(run, cancelEdits);
        else
            RunScriptControl(run);
    } catch (...) {
        // Reached when a run raises, which includes the EAbort of RunPascal. A Pascal run that
        // ends with other messages returns normally and has called cancelEdits itself.
        cancelEdits();
        throw;
    }
}

bool TScriptSession::ExecuteProgram(Pascal::TPascalProgram& program, const TVariantArray& params)
{
    const TRunScope scope(*this, QString());
    const TEditsBeforeRun editsBefore(FDM);
    bool ok = false;
    try {
        ok = program.ExecuteWith(params, -1, 1);
    } catch (...) {
        editsBefore.CancelEditsOfTheRun();
        throw;
    }
    // A failure can also be reported by the result alone, without an exception, so the edits are
    // cancelled on this path too.
    if (!ok)
        editsBefore.CancelEditsOfTheRun();
    return ok;
}

bool TScriptSession::PollRunningScript()
{
    // Once a stop is requested the answer stays true without asking again. A poll arriving while
    // the control is still being asked gets the present answer instead of entering Poll() a second
    // time.
    if (FStopRequested || FPolling || !FStopControl)
        return FStopRequested;
    FPolling = true;
    // Clears FPolling even if Poll() throws; left set, it would make TRunScope refuse later runs.
    struct TPollingGuard {
        bool& Polling;
        ~TPollingGuard() { Polling = false; }
    } guard{FPolling};
    if (FStopControl->Poll())
        FStopRequested = true;
    return FStopRequested;
}

QString TScriptSession::ComposeProgramText(const TBizObject& object, const QString& scriptText)
{
    return ComposeProgram(object, scriptText).Text;
}

TScriptSession::TComposedProgram TScriptSession::ComposeProgram(const TBizObject& object, const QString& scriptText)
{
    const QString fieldTypeKey = QString(Meta::PropertyKey::FieldType);
    const QString dataTypeKey = QString(Meta::PropertyKey::DataType);
    const QString languageKey = QString(Meta::PropertyKey::LinkObject);
    const QString textKey = QString(Meta::PropertyKey::Properties);
    // Libraries in text order: each one found later in the field list stands before the others.
    std::vector<std::pair<QString, QString>> libraries;
    for (int i = 0; i < object.GetFieldCount(); ++i) {
        const QString name = object.GetFieldName(i);
        // Inserting at the front reverses the field order: libraries A and B in the field list
        // give the text B, A, script. A library can therefore use what a later field declares.
        if (PropertyInteger(object.GetFieldProperty(name, fieldTypeKey)) == 3
            && PropertyInteger(object.GetFieldProperty(name, dataTypeKey)) == 4
            && PropertyText(object.GetFieldProperty(name, languageKey)).toUpper() == QLatin1StringView("PASCAL"))
            libraries.insert(libraries.begin(), {name, PropertyText(object.GetFieldProperty(name, textKey))});
    }
    TComposedProgram program;
    int line = 1;
    int column = 1;
    auto append = [&](const QString& libraryName, const QString& text) {
        program.Parts.push_back({libraryName, line, column});
        program.Text += text;
        // The next part begins where this one ends: no separator is put between them. The
        // engine counts lines by line feeds (a carriage return before one is part of it).
        for (const QChar c : text) {
            if (c == u'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    };
    for (const auto& [name, text] : libraries)
        append(name, text);
    append(QString(), scriptText);
    return program;
}

Pascal::TMessage TScriptSession::TComposedProgram::Located(const Pascal::TMessage& message) const
{
    if (!message.File.isEmpty() || message.Line <= 0 || Parts.empty())
        return message;
    // Parts are in ascending position, so the last one starting at or before the message holds it.
    // An empty library shares its start with the next part, which then wins.
    const TPart* part = &Parts.front();
    for (const TPart& candidate : Parts) {
        if (candidate.Line < message.Line || (candidate.Line == message.Line && candidate.Column <= message.Column))
            part = &candidate;
        else
            break;
    }
    Pascal::TMessage located = message;
    located.Line = message.Line - part->Line + 1;
    if (message.Line == part->Line)
        located.Column = message.Column - part->Column + 1;
    located.File = part->LibraryName;
    return located;
}

void TScriptSession::RunPascal(const TScriptRun& run, const std::function<void()>& cancelEdits)
{
    TComposedProgram composed;
    if (run.Object) {
        composed = ComposeProgram(*run.Object, run.Text);
    } else {
        composed.Text = run.Text;
        composed.Parts.push_back({});
    }
    std::unique_ptr<Pascal::TPascalProgram> program = FEngine.Compile(composed.Text);
    if (program->Messages().HasErrors()) {
        QString joined;
        for (const Pascal::TMessage& message : program->Messages().Items())
            joined += u'\r' + composed.Located(message).AsInfo();
        Dialogs().ShowMessage(ScriptText::CompileErrorCaption() + joined);
    }
    // The engine refuses a program with errors and says so in its messages.
    program->Execute(run.Params, -1);
    // Each message brings its own "\r", so an empty result means there were no messages, even if
    // one had an empty text.
    QString joined;
    for (const Pascal::TMessage& message : program->Messages().Items())
        joined += u'\r' + message.Text;
    if (joined.isEmpty())
        return;
    // An abort shows no runtime error box: the exception goes up to Run, which cancels the edits
    // and passes it on.
    if (joined.contains(ScriptText::AbortMarker()))
        throw EAbort(ScriptText::AbortMarker());
    // The row the script left half-done goes before the box shows the failure over it.
    cancelEdits();
    Dialogs().MessageBox(ScriptText::RuntimeError(run.EntryName, joined), ApplicationTitle(), TMsgIcon::Error, TMsgButtons::Ok);
}

void TScriptSession::RunScriptControl(const TScriptRun& run)
{
    // The control's own error event shows what failed; the failing call then raises.
    FScriptControl.SetLanguage(run.Language);
    FScriptControl.AddCode(run.Text, run.EntryName);
}

void TScriptSession::LoadIncludes()
{
    // Dropped first, so that a missing table leaves no old texts behind and DWSInclude raises
    // instead.
    FIncludeCache.reset();
    if (!FDM.TableExists(QString(Meta::TableInc)))
        return;
    FIncludeCache = TIncludeCache::Load(FDM);
}

QString TScriptSession::DWSInclude(const QString& includeName) const
{
    if (!FIncludeCache)
        throw Exception(ScriptText::NoIncludeTable());
    return FIncludeCache->Text(includeName);
}

void TScriptSession::InstallIncludeCallback()
{
    FEngine.SetIncludeCallback([this](const QString& name) { return DWSInclude(name); });
}

void TScriptSession::ActionIncFromFileExecute()
{
    // The cache itself stays, and a later LoadIncludes refills it without putting the callback
    // back.
    FIncludesFromFiles = true;
    FEngine.SetIncludeCallback(nullptr);
}

QStringList TScriptSession::SymbolListLines()
{
    // An empty program is compiled just to obtain its symbol table, whose parents lead to the
    // symbols of the units.
    std::unique_ptr<Pascal::TPascalProgram> program = FEngine.Compile(QStringLiteral("begin end;"));
    QStringList lines;
    QSet<QString> written;  // upper-cased names
    int count = 0;
    std::function<void(const Pascal::TSymbolTable&)> write = [&](const Pascal::TSymbolTable& table) {
        lines << QStringLiteral("<P>");
        for (const Pascal::TSymbolInfo& symbol : table.Symbols()) {
            // Names are compared without case and the first one met wins, so a symbol hides its
            // namesake in a parent table. Skipped symbols are not counted.
            if (symbol.Name.contains(QLatin1StringView("internal_")) || written.contains(symbol.Name.toUpper()))
                continue;
            written.insert(symbol.Name.toUpper());
            ++count;
            QString line = QStringLiteral("<B>") + symbol.Name + QStringLiteral("</B> ") + symbol.Caption
                           + QStringLiteral("<BR/>") + symbol.Description;
            line.replace(QStringLiteral("\r\n"), QStringLiteral("<BR/>"));
            // Pairs of blanks become one "&nbsp;": three blanks give "&nbsp;" and a single blank.
            while (line.contains(QStringLiteral("  ")))
                line.replace(QStringLiteral("  "), QStringLiteral("&nbsp;"));
            lines << line << QStringLiteral("<P>");
        }
        if (!table.Parents().empty()) {
            lines << QStringLiteral("<HR>");
            for (const auto& parent : table.Parents())
                write(*parent);
        }
    };
    write(program->Table());
    lines << QStringLiteral("<HR>Simbols count:") + QString::number(count);
    return lines;
}

void TScriptSession::ActionCreateFuncListExecute(const QString& folder)
{
    // The list is built before the file is opened, because opening truncates it: a failure while
    // building leaves an existing list intact.
    const QStringList lines = SymbolListLines();
    const QString path = QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(QStringLiteral("dwslist.htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}
