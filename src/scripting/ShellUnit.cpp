// Unit "Shell": opening programs and documents with the desktop, choosing a folder.

#include "scripting/GmdUnit.h"

#include "scripting/ScriptMessages.h"
#include "scripting/ScriptWindow.h"
#include "util/Exceptions.h"
#include "util/Shell.h"

using Pascal::Param;
using Pascal::ParamDefault;
using Pascal::TCallInfo;

namespace {

QString Text(TCallInfo& i, const QString& name)
{
    const TVariant value = i.Value(name);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

}  // namespace

std::shared_ptr<Pascal::TPascalUnit> MakeShellUnit()
{
    auto unit = std::make_shared<Pascal::TPascalUnit>(QStringLiteral("Shell"));
    const QString S = QStringLiteral("String");
    unit->AddFunction(QStringLiteral("Run"), {Param(QStringLiteral("Prog"), S), ParamDefault(QStringLiteral("Parameters"), S, TVariant(QString()))},
                      QStringLiteral("Boolean"), [](TCallInfo& i) {
                          const QString program = Text(i, QStringLiteral("Prog"));
                          bool started = false;
                          if (!program.isEmpty()) {
                              // A failing shell call answers false; it never ends the script.
                              try {
                                  started = OpenWithShell(program, Text(i, QStringLiteral("Parameters")), TShowMode::Normal);
                              } catch (const Exception&) {
                                  started = false;
                              }
                          }
                          i.SetResult(started);
                      }, QStringLiteral("Открыть программу или документ"));
    unit->AddFunction(QStringLiteral("SelectFolder"),
                      {ParamDefault(QStringLiteral("Title"), S, TVariant(ScriptText::DefaultFolderTitle())),
                       ParamDefault(QStringLiteral("Path"), S, TVariant(QString()))},
                      S, [](TCallInfo& i) {
                          const auto& select = ScriptWindow().SelectFolder;
                          if (!select)
                              throw Exception(ScriptText::NoMainWindow(QStringLiteral("SelectFolder")));
                          const std::optional<QString> folder = select(Text(i, QStringLiteral("Title")), Text(i, QStringLiteral("Path")));
                          i.SetResult(TVariant(folder ? *folder : QString()));
                      }, QStringLiteral("Выбор папки"));
    return unit;
}
