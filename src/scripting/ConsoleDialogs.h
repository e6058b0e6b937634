#pragma once
// TConsoleDialogs: the script dialogs of a run without windows (the headless runner). With a
// terminal at hand each dialog asks on it, one line per answer:
//
//   - a question shows its prompt and the present value in brackets; an empty line keeps that
//     value, the end of the input cancels the dialog;
//   - an answer that is not of the value's kind ("12x" for a number) is refused and asked again;
//   - the multi-field dialog asks its rows in order and confirms after the last one;
//   - the selections list the records numbered from 1 (the tree indented, only rows without
//     children can be chosen) and take the number of the record; an empty line cancels.
//
// Without a terminal (input from a file or a pipe) every dialog that needs an answer fails with
// the "no user interface" error at once, so a batch run ends instead of waiting. The wait window
// draws nothing.

#include "scripting/ScriptDialogs.h"

#include <functional>
#include <optional>

struct TConsole {
    // The next line without its line break; no value at the end of the input.
    std::function<std::optional<QString>()> ReadLine;
    // Prompts and lists (the runner writes them to standard error: standard output carries
    // what the script prints).
    std::function<void(const QString& text)> Write;
    // Whether a person types the input.
    bool Interactive = false;
};

// Standard input and standard error, interactive when standard input is a terminal.
TConsole StandardConsole();

class TConsoleDialogs : public TScriptDialogs {
public:
    explicit TConsoleDialogs(TConsole console) : FConsole(std::move(console)) {}

    std::shared_ptr<TMultiFieldDialog> CreateMultiFieldDialog() override;
    bool InputText(const QString& prompt, QString& text) override;
    bool InputInteger(const QString& prompt, int& value) override;
    bool InputFloat(const QString& prompt, float& value) override;
    bool InputDate(const QString& prompt, TDateTime& value) override;
    bool GridSelect(TDataSet& dataSet, const QString& prompt, bool showHeader) override;
    bool TreeSelect(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
                    const TVariant& rootValue) override;
    void ShowWaitWindow(const QString&) override {}
    void HideWaitWindow() override {}

    // Asks for one value as a row of that editor would take it: the parsed answer, the present
    // value for an empty line, no value at the end of the input. Raises "no user interface"
    // (naming what asked) without a terminal.
    std::optional<TVariant> Ask(const QString& asker, const QString& prompt, const TVariant& present, TDialogRowEditor editor,
                                const QStringList& items = {});

private:
    void RequireTerminal(const QString& asker) const;
    std::optional<int> AskRecordNumber(const std::function<bool(int)>& choosable, const QString& refusal);

    TConsole FConsole;
};
