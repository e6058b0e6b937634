// Unit "Shell": opening programs and documents with the desktop, choosing a folder.

#include "scripting/GmdUnit.h"

#include "scripting/ScriptMessages.h"
#include "scripting/ScriptWindow.h"
#include "util/Exceptions.h"
#include "util/Shell.h"
#include "util/UserInteraction.h"

using Pascal::Param;
using Pascal::ParamDefault;
using Pascal::TCallInfo;

namespace {

QString Text(TCallInfo& i, const QString& name)
{
    const TVariant value = i.Value(name);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

// Run of the unit: a program is started with the parameters as its own arguments, never through a
// shell, so that a parameter text cannot run commands of its own; anything else is a document (or
// an address) for the desktop to open. The answer is whether it started; a failure never ends the
// script, but a document that cannot open for want of an opener says so.
bool RunProgramOrDocument(const QString& program, const QString& parameters)
{
    if (program.isEmpty())
        return false;
    try {
        const QString path = ProgramPath(program);
        if (!path.isEmpty())
            return StartProgram(path, parameters);
        if (OpenWithShell(program, parameters, TShowMode::Normal))
            return true;
        if (!DocumentOpenerInstalled())
            Dialogs().ShowMessage(ScriptText::NoDocumentOpener(program));
    } catch (const Exception&) {
    }
    return false;
}

}  // namespace

std::shared_ptr<Pascal::TPascalUnit> MakeShellUnit()
{
    auto unit = std::make_shared<Pascal::TPascalUnit>(QStringLiteral("Shell"));
    const QString S = QStringLiteral("String");
    unit->AddFunction(
        QStringLiteral("Run"),
        {Param(QStringLiteral("Prog"), S), ParamDefault(QStringLiteral("Parameters"), S, TVariant(QString()))},
        QStringLiteral("Boolean"),
        [](TCallInfo& i) {
            i.SetResult(RunProgramOrDocument(Text(i, QStringLiteral("Prog")), Text(i, QStringLiteral("Parameters"))));
        },
        QStringLiteral("Открыть программу или документ"));
    unit->AddFunction(
        QStringLiteral("SelectFolder"),
        {ParamDefault(QStringLiteral("Title"), S, TVariant(ScriptText::DefaultFolderTitle())),
         ParamDefault(QStringLiteral("Path"), S, TVariant(QString()))},
        S,
        [](TCallInfo& i) {
            TScriptWindow* window = ScriptWindow();
            if (!window)
                throw Exception(ScriptText::NoMainWindow(QStringLiteral("SelectFolder")));
            const std::optional<QString> folder =
                window->SelectFolder(Text(i, QStringLiteral("Title")), Text(i, QStringLiteral("Path")));
            i.SetResult(TVariant(folder ? *folder : QString()));
        },
        QStringLiteral("Выбор папки"));
    return unit;
}
