// The constants, enumeration, functions and variable of unit "GMD": the functions of plain values
// come from the list both script languages share (HostFunctions.h), the dialogs that take a
// variable or a query and the variable StatusText are added here.

#include "scripting/GmdUnit.h"

#include "scripting/HostFunctions.h"
#include "scripting/ScriptDialogs.h"
#include "scripting/ScriptObjects.h"
#include "scripting/ScriptWindow.h"

using Pascal::Param;
using Pascal::ParamDefault;
using Pascal::TCallInfo;
using Pascal::VarParam;

namespace {

// Null and empty arguments read as an empty string, so an omitted or null message reaches the
// dialogs as ''.
QString Text(TCallInfo& i, const QString& name)
{
    const TVariant value = i.Value(name);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

// The script dialogs that take a variable or a query (ScriptDialogs.h).
void AddDialogFunctions(Pascal::TPascalUnit& unit)
{
    const QString S = QStringLiteral("String"), V = QStringLiteral("Variant"), B = QStringLiteral("Boolean");
    unit.AddFunction(
        QStringLiteral("InputBoxEx"),
        {Param(QStringLiteral("Mess"), S), VarParam(QStringLiteral("Value"), V),
         ParamDefault(QStringLiteral("ValueType"), QStringLiteral("ditType"), TVariant(0))},
        B,
        [](TCallInfo& i) {
            // The dialog edits this local copy, not the script's variable.
            TVariant value = i.Value(QStringLiteral("Value"));
            const bool confirmed =
                InputBoxEx(Text(i, QStringLiteral("Mess")), value, int(i.Value(QStringLiteral("ValueType")).AsInteger()));
            // Writes back only after confirmation: if the variable holds 5 and the user types 7
            // but cancels, it still holds 5 and the function returns False.
            if (confirmed)
                i.SetValue(QStringLiteral("Value"), value);
            i.SetResult(confirmed);
        },
        QStringLiteral("Запрос одного значения"));
    // The static_cast checks nothing at run time. It holds only while ADataSet is declared as TSQL
    // and the constructor of TSQL binds a TScriptSQL; change both together. An argument with no
    // host object gives a null pointer, which is passed on to the dialog function.
    auto dataSetOf = [](TCallInfo& i) {
        auto* sql = static_cast<TScriptSQL*>(i.ExternalOf(QStringLiteral("ADataSet")).get());
        return sql ? &sql->DataSet() : nullptr;
    };
    unit.AddFunction(
        QStringLiteral("GridSelect"),
        {Param(QStringLiteral("ADataSet"), QStringLiteral("TSQL")),
         ParamDefault(QStringLiteral("Message"), S, TVariant(QString()))},
        B, [dataSetOf](TCallInfo& i) { i.SetResult(GridSelectDialog(dataSetOf(i), Text(i, QStringLiteral("Message")), false)); },
        QStringLiteral("Выбор записи из таблицы"));
    unit.AddFunction(
        QStringLiteral("TreeSelect"),
        {Param(QStringLiteral("ADataSet"), QStringLiteral("TSQL")), Param(QStringLiteral("ParentField"), S),
         ParamDefault(QStringLiteral("Message"), S, TVariant(QString())),
         ParamDefault(QStringLiteral("RootValue"), V, TVariant::Null())},
        B,
        [dataSetOf](TCallInfo& i) {
            // An unassigned variant is turned into null, the same value an omitted RootValue has,
            // so the dialog sees one form of "no root given" and not two.
            TVariant root = i.Value(QStringLiteral("RootValue"));
            if (root.IsUnassigned())
                root = TVariant::Null();
            i.SetResult(
                TreeSelectDialog(dataSetOf(i), Text(i, QStringLiteral("ParentField")), Text(i, QStringLiteral("Message")), root));
        },
        QStringLiteral("Выбор записи из дерева"));
}

}  // namespace

// Adds the shared functions and the Pascal-only ones to the same unit. The session is needed only
// for the shared list.
void AddGmdFunctions(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    const QString S = QStringLiteral("String"), I = QStringLiteral("Integer");

    unit.AddConstant(QStringLiteral("mrOk"), I, TVariant(1));
    unit.AddConstant(QStringLiteral("mrCancel"), I, TVariant(2));
    // These numbers are what InputBoxEx receives as a plain int, and its default of 0 means
    // ditStr. Renumbering them would change what existing calls ask for.
    unit.AddEnumeration(QStringLiteral("ditType"), {{QStringLiteral("ditStr"), 0},
                                                    {QStringLiteral("ditInt"), 1},
                                                    {QStringLiteral("ditFloat"), 2},
                                                    {QStringLiteral("ditDateTime"), 3}});

    AddHostFunctions(unit, host);
    AddDialogFunctions(unit);
    // The reader is left empty, so the variable can only be assigned.
    unit.AddVariable(
        QStringLiteral("StatusText"), S, {},
        [](TCallInfo& i) {
            // Without a main window the assignment does nothing, so a script that reports its
            // status also runs headless.
            if (TScriptWindow* window = ScriptWindow())
                window->SetStatusText(Text(i, QStringLiteral("Value")));
        },
        QStringLiteral("Текст первой панели строки состояния (только запись)"));
}
