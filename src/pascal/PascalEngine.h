#pragma once
// The Pascal-syntax script engine as a host uses it: compile a text into a program, read its
// messages, execute it with parameters and a time-out, read the messages of the run.
//
//     TPascalEngine engine;
//     engine.AddUnit(myUnit);
//     auto program = engine.Compile(text);
//     if (!program->Messages().HasErrors()) program->Execute({TVariant(0)}, -1);
//     for (const auto& m : program->Messages().Items()) log(m.AsInfo());

#include "pascal/HostUnit.h"
#include "pascal/Symbols.h"
#include "util/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Pascal {

struct TProgramData;

enum class TMessageKind { Hint, Warning, CompileError, RuntimeError };

struct TMessage {
    TMessageKind Kind = TMessageKind::CompileError;
    QString Text;  // the plain text
    int Line = 0;
    int Column = 0;
    QString File;  // the include name, empty for the main text
    // The text with its kind and position: "Syntax Error: ... [line: 3, column: 5]".
    QString AsInfo() const;
};

class TMessageList {
public:
    const std::vector<TMessage>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    bool HasErrors() const { return FHasErrors; }
    void Add(const TMessage& m);
    void Clear()
    {
        FItems.clear();
        FHasErrors = false;
    }
    // All messages' information texts, one per line.
    QString AsInfo() const;
    QString AsText() const;

private:
    std::vector<TMessage> FItems;
    bool FHasErrors = false;
};

class TPascalEngine;

class TPascalProgram {
public:
    ~TPascalProgram();
    const TMessageList& Messages() const { return FMessages; }
    // Runs the main statements; parameters are read by Param/ParamStr/ParamCount. timeoutMs < 0:
    // no limit. False when the run ended with an error (then in Messages()) or was refused.
    bool Execute(const TVariantArray& params = {}, int timeoutMs = -1);
    // The command-line form of the runner: params[0] is the script's name, ParamCount counts
    // the rest and ParamStr(1) is the first argument.
    bool ExecuteWith(const TVariantArray& params, int timeoutMs, int paramBase);
    // The symbols the program sees (its own, then its units' tables as parents).
    const TSymbolTable& Table() const { return *FTable; }

private:
    friend class TPascalEngine;
    TPascalProgram() = default;
    TPascalEngine* FEngine = nullptr;
    std::unique_ptr<TProgramData> FData;
    std::unique_ptr<TSymbolTable> FTable;
    TMessageList FMessages;
};

class TPascalEngine {
public:
    TPascalEngine();
    ~TPascalEngine();

    // Units the programs can use; the standard units are always there.
    void AddUnit(std::shared_ptr<TPascalUnit> unit);
    void RemoveUnit(const QString& name);

    // Answers the text of an include name; an empty answer makes the engine read a file.
    void SetIncludeCallback(std::function<QString(const QString&)> callback) { FInclude = std::move(callback); }
    void SetScriptPaths(const QStringList& paths) { FScriptPaths = paths; }
    // Where Print and PrintLn write; by default nowhere.
    void SetOutput(std::function<void(const QString&)> output) { FOutput = std::move(output); }
    void SetMaxRecursionDepth(int depth) { FMaxDepth = depth; }
    // Lets the host look in on a run that goes on: about every intervalMs the run calls poll on
    // its own thread, at a loop back-edge or a call. Poll answering true ends the run with the
    // message "Operation aborted", as Abort does; a script cannot catch that end.
    void SetPollHook(std::function<bool()> poll, int intervalMs = 50)
    {
        FPoll = std::move(poll);
        FPollIntervalMs = intervalMs;
    }
    const std::function<bool()>& PollHook() const { return FPoll; }
    int PollIntervalMs() const { return FPollIntervalMs; }
    // False: the file functions and LoadFromFile/SaveToFile refuse to work (fuzzing, sandboxes).
    void SetFileAccess(bool allowed) { FFileAccess = allowed; }
    bool FileAccess() const { return FFileAccess; }

    std::unique_ptr<TPascalProgram> Compile(const QString& text, const QString& name = {});

    // Values of the global-variable functions (ReadGlobalVar...), kept across runs.
    QHash<QString, TVariant>& GlobalVars() { return FGlobalVars; }

    const std::vector<std::shared_ptr<TPascalUnit>>& Units() const { return FUnits; }
    const std::function<void(const QString&)>& Output() const { return FOutput; }
    int MaxRecursionDepth() const { return FMaxDepth; }

private:
    std::vector<std::shared_ptr<TPascalUnit>> FUnits;
    std::function<QString(const QString&)> FInclude;
    QStringList FScriptPaths;
    std::function<void(const QString&)> FOutput;
    QHash<QString, TVariant> FGlobalVars;
    int FMaxDepth = 1024;
    std::function<bool()> FPoll;
    int FPollIntervalMs = 50;
    bool FFileAccess = true;
};

}  // namespace Pascal
