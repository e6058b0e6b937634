// The classes of unit "GMD": each script object is bound to its host object, and every member
// is a handler that reads its arguments by parameter name.

#include "scripting/GmdUnit.h"

#include "bizobjects/BizObjectLoader.h"
#include "scripting/ScriptDialogs.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptObjects.h"
#include "startup/UDM.h"

using Pascal::Param;
using Pascal::ParamDefault;
using Pascal::TCallInfo;

namespace {

// Each handler that works on the business object passes through here first, so a script object
// with no host object behind it raises an exception instead of leading to a null dereference. The
// reference is borrowed: it is meant for the current call and must not be kept.
TBizObject& BizOf(TCallInfo& i)
{
    TBizObject* object = i.ExternalAs<TBizObject>();
    if (!object)
        throw Exception(QStringLiteral("Object of class TBizObject is not bound to a business object"));
    return *object;
}

// The same gate for TSQL: the handlers reach the query and its data set through this reference, so
// none of them needs its own null check.
TScriptSQL& SqlOf(TCallInfo& i)
{
    TScriptSQL* sql = i.ExternalAs<TScriptSQL>();
    if (!sql)
        throw Exception(QStringLiteral("Object of class TSQL has no data set"));
    return *sql;
}

// The gate for TSQLCommand. The pointer is looked up again on every call, so nothing about the
// command is cached between two script statements.
TScriptSQLCommand& CommandOf(TCallInfo& i)
{
    TScriptSQLCommand* command = i.ExternalAs<TScriptSQLCommand>();
    if (!command)
        throw Exception(QStringLiteral("Object of class TSQLCommand has no command"));
    return *command;
}

// Reads one argument by the name it was declared with. Null and empty values become an empty
// string before AsString is reached, so handlers that take text cannot tell a null argument from
// ''. Arguments whose type or nullness matters are read with i.Value instead.
QString Text(TCallInfo& i, const QString& name)
{
    const TVariant value = i.Value(name);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

// Registers the members at once, but the handlers run later, while a script executes. The
// constructor handler holds the session by reference, so the session must outlive the unit.
void AddBizObjectClass(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    Pascal::THostClass& c = unit.AddClass(QStringLiteral("TBizObject"));
    c.Description = QStringLiteral("Бизнес-объект системы: тот же, что показывает главное окно");
    // A plain field that Create fills once. No handler here updates it, so a caption changed later
    // on the host object is not copied into it.
    c.AddField(QStringLiteral("Caption"), QStringLiteral("String"));
    c.AddConstructor(QStringLiteral("Create"),
                     {Param(QStringLiteral("ObjectName"), QStringLiteral("String")),
                      ParamDefault(QStringLiteral("Closed"), QStringLiteral("Boolean"), TVariant(false))},
                     [&host](TCallInfo& i) {
                         // The object belongs to the object cache; the script only borrows it.
                         TBizObject* object = GetBizObject(host.DM(), Text(i, QStringLiteral("ObjectName")));
                         i.SetExternal(object, false);
                         // Taken after the binding, from the same object, so the script can read
                         // Caption as soon as Create returns.
                         i.SetField(QStringLiteral("Caption"), TVariant(object->GetCaption()));
                     });
    // Pascal type names for the declarations below. They fill the parameter types and the result
    // type; members declared with {} in the result place set no result.
    const QString S = QStringLiteral("String"), V = QStringLiteral("Variant"), B = QStringLiteral("Boolean"),
                  I = QStringLiteral("Integer");
    // One lookup object serves both GetFieldValue and the reader of FieldValue. Each lambda holds
    // the shared_ptr, which keeps it alive after this function returns. It belongs to the class
    // registration and not to one script object, so calls for different business objects all pass
    // the same instance.
    auto fieldLookup = std::make_shared<ScriptBizObject::TFieldLookup>();
    c.AddMethod(QStringLiteral("GetFieldValue"), {Param(QStringLiteral("FieldName"), S)}, V, [fieldLookup](TCallInfo& i) {
        i.SetResult(ScriptBizObject::GetFieldValue(BizOf(i), Text(i, QStringLiteral("FieldName")), *fieldLookup));
    });
    // The field name is read as text, while the value goes on as a variant: a null stays null here
    // and is not turned into an empty string as Text would do.
    c.AddMethod(QStringLiteral("SetFieldValue"), {Param(QStringLiteral("FieldName"), S), Param(QStringLiteral("Value"), V)}, {},
                [](TCallInfo& i) {
                    ScriptBizObject::SetFieldValue(BizOf(i), Text(i, QStringLiteral("FieldName")),
                                                   i.Value(QStringLiteral("Value")));
                });
    // The indexed form of the two methods above, going through the same functions so that both
    // spellings behave alike. The index arrives under its declared name and the assigned value
    // under the name Value, which the parameter list does not mention: for FieldValue['NAME'] := 5
    // the writer sees FieldName = 'NAME' and Value = 5.
    c.AddProperty(
        QStringLiteral("FieldValue"), V,
        [fieldLookup](TCallInfo& i) {
            i.SetResult(ScriptBizObject::GetFieldValue(BizOf(i), Text(i, QStringLiteral("FieldName")), *fieldLookup));
        },
        [](TCallInfo& i) {
            ScriptBizObject::SetFieldValue(BizOf(i), Text(i, QStringLiteral("FieldName")), i.Value(QStringLiteral("Value")));
        },
        {Param(QStringLiteral("FieldName"), S)}, true);
    c.AddMethod(QStringLiteral("Post"), {}, {}, [](TCallInfo& i) { ScriptBizObject::Post(BizOf(i)); });
    c.AddMethod(QStringLiteral("Cancel"), {}, {}, [](TCallInfo& i) { ScriptBizObject::Cancel(BizOf(i)); });
    c.AddMethod(QStringLiteral("ExecSQL"), {Param(QStringLiteral("SQL"), S)}, {}, [](TCallInfo& i) {
        // Resolved once, because the statement and the data set handed over with it must come from
        // the same object.
        TBizObject& object = BizOf(i);
        object.ExecSQL(Text(i, QStringLiteral("SQL")), &object.DataSet());
    });
    // A call without an argument passes False; a script has to ask for CloseAndOpen explicitly.
    c.AddMethod(QStringLiteral("Refresh"), {ParamDefault(QStringLiteral("CloseAndOpen"), B, TVariant(false))}, {},
                [](TCallInfo& i) { ScriptBizObject::Refresh(BizOf(i), i.Value(QStringLiteral("CloseAndOpen")).AsBoolean()); });
    // Does not touch the object, so it skips BizOf. It throws the same EAbort with the same marker
    // text as the unit's function Abort, so both ways of stopping look alike to whoever catches
    // the exception.
    c.AddMethod(QStringLiteral("Abort"), {}, {}, [](TCallInfo&) { throw EAbort(ScriptText::AbortMarker()); });
    c.AddMethod(QStringLiteral("Locate"),
                {Param(QStringLiteral("KeyFields"), S), Param(QStringLiteral("KeyValues"), V),
                 ParamDefault(QStringLiteral("Options"), I, TVariant(0))},
                B, [](TCallInfo& i) {
                    // KeyValues is passed as a variant, so its type reaches the search unchanged;
                    // only the field list is read as text.
                    i.SetResult(ScriptBizObject::Locate(BizOf(i), Text(i, QStringLiteral("KeyFields")),
                                                        i.Value(QStringLiteral("KeyValues"))));
                });
    // The movement and editing members act directly on the object's own data set. The object comes
    // from the cache, so its cursor is shared: a script that loops until EOF leaves the position
    // at the end for other users of the same object too.
    c.AddMethod(QStringLiteral("First"), {}, {}, [](TCallInfo& i) { BizOf(i).DataSet().First(); });
    c.AddMethod(QStringLiteral("Last"), {}, {}, [](TCallInfo& i) { BizOf(i).DataSet().Last(); });
    c.AddMethod(QStringLiteral("Next"), {}, {}, [](TCallInfo& i) { BizOf(i).DataSet().Next(); });
    c.AddMethod(QStringLiteral("EOF"), {}, B, [](TCallInfo& i) { i.SetResult(BizOf(i).DataSet().Eof()); });
    c.AddMethod(QStringLiteral("BOF"), {}, B, [](TCallInfo& i) { i.SetResult(BizOf(i).DataSet().Bof()); });
    c.AddMethod(QStringLiteral("Edit"), {}, {}, [](TCallInfo& i) { BizOf(i).DataSet().Edit(); });
    c.AddMethod(QStringLiteral("Append"), {}, {}, [](TCallInfo& i) { BizOf(i).DataSet().Append(); });
    c.AddMethod(QStringLiteral("Delete"), {}, {}, [](TCallInfo& i) { BizOf(i).DataSet().Delete(); });
    // A null expression reaches the object as an empty string, because Text folds the two
    // together.
    c.AddMethod(QStringLiteral("SetFilter"), {Param(QStringLiteral("FilterExpression"), S)}, {},
                [](TCallInfo& i) { BizOf(i).ApplyServerFilter(Text(i, QStringLiteral("FilterExpression"))); });
    // The script chooses only the name. The arguments are fixed: the list {0} and a final 0,
    // whichever procedure is run.
    c.AddMethod(QStringLiteral("ProcedureExecute"), {Param(QStringLiteral("ProcName"), S)}, {},
                [](TCallInfo& i) { BizOf(i).RunScript(Text(i, QStringLiteral("ProcName")), {TVariant(0)}, 0); });
    c.AddMethod(QStringLiteral("OldValue"), {Param(QStringLiteral("FieldName"), S)}, V,
                [](TCallInfo& i) { i.SetResult(ScriptBizObject::OldValue(BizOf(i), Text(i, QStringLiteral("FieldName")))); });
}

// Unlike TBizObject, which borrows a cached object, every Create here makes a new TScriptSQL and
// hands over a shared_ptr to it. Two TSQL objects in a script therefore have two separate host
// objects, and reading one does not go through the other.
void AddSqlClass(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    const QString S = QStringLiteral("String"), V = QStringLiteral("Variant"), B = QStringLiteral("Boolean"),
                  I = QStringLiteral("Integer");
    Pascal::THostClass& c = unit.AddClass(QStringLiteral("TSQL"));
    c.Description = QStringLiteral("Произвольный запрос к базе данных");
    c.AddConstructor(QStringLiteral("Create"), {},
                     [&host](TCallInfo& i) { i.SetExternal(std::make_shared<TScriptSQL>(host.DM())); });
    c.AddMethod(QStringLiteral("SetSQL"), {Param(QStringLiteral("Text"), S)}, {},
                [](TCallInfo& i) { SqlOf(i).SetSQL(Text(i, QStringLiteral("Text"))); });
    // The Boolean comes from TScriptSQL itself, so a script can test the outcome of Open directly;
    // the handler adds no check of its own.
    c.AddMethod(QStringLiteral("Open"), {}, B, [](TCallInfo& i) { i.SetResult(SqlOf(i).Open()); });
    c.AddMethod(QStringLiteral("First"), {}, {}, [](TCallInfo& i) { SqlOf(i).DataSet().First(); });
    c.AddMethod(QStringLiteral("Next"), {}, {}, [](TCallInfo& i) { SqlOf(i).DataSet().Next(); });
    c.AddMethod(QStringLiteral("BOF"), {}, B, [](TCallInfo& i) { i.SetResult(SqlOf(i).DataSet().Bof()); });
    c.AddMethod(QStringLiteral("EOF"), {}, B, [](TCallInfo& i) { i.SetResult(SqlOf(i).DataSet().Eof()); });
    c.AddMethod(QStringLiteral("GetFieldValue"), {Param(QStringLiteral("FieldName"), S)}, V,
                [](TCallInfo& i) { i.SetResult(SqlOf(i).GetFieldValue(Text(i, QStringLiteral("FieldName")))); });
    // The braces after the reader leave the writer empty, so this property offers reading only, in
    // contrast to FieldValue of TBizObject.
    c.AddProperty(
        QStringLiteral("FieldValue"), V,
        [](TCallInfo& i) { i.SetResult(SqlOf(i).GetFieldValue(Text(i, QStringLiteral("FieldName")))); }, {},
        {Param(QStringLiteral("FieldName"), S)}, true);
    // Parameters are addressed by number, narrowed to int, and not by name. The value stays a
    // variant, so a null can be passed on as a null.
    c.AddMethod(QStringLiteral("SetParamValue"), {Param(QStringLiteral("ParamID"), I), Param(QStringLiteral("Value"), V)}, {},
                [](TCallInfo& i) {
                    SqlOf(i).SetParamValue(int(i.Value(QStringLiteral("ParamID")).AsInteger()), i.Value(QStringLiteral("Value")));
                });
    c.AddMethod(QStringLiteral("SaveToFile"), {Param(QStringLiteral("FileName"), S)}, {},
                [](TCallInfo& i) { SqlOf(i).DataSet().SaveToFile(Text(i, QStringLiteral("FileName"))); });
    c.AddMethod(QStringLiteral("LoadFromFile"), {Param(QStringLiteral("FileName"), S)}, {},
                [](TCallInfo& i) { SqlOf(i).DataSet().LoadFromFile(Text(i, QStringLiteral("FileName"))); });
    c.AddMethod(QStringLiteral("Locate"),
                {Param(QStringLiteral("KeyFields"), S), Param(QStringLiteral("KeyValues"), V),
                 ParamDefault(QStringLiteral("Options"), I, TVariant(0))},
                B, [](TCallInfo& i) {
                    // Goes to TScriptSQL and not straight to its data set as First and Next do, so
                    // any change to how a TSQL searches belongs in that class.
                    i.SetResult(SqlOf(i).Locate(Text(i, QStringLiteral("KeyFields")), i.Value(QStringLiteral("KeyValues"))));
                });
    c.AddMethod(QStringLiteral("IsEmpty"), {}, B, [](TCallInfo& i) { i.SetResult(SqlOf(i).DataSet().IsEmpty()); });
    // OneWay defaults to True: SetForwardOnly without an argument switches the mode on, and
    // SetForwardOnly(False) switches it off.
    c.AddMethod(QStringLiteral("SetForwardOnly"), {ParamDefault(QStringLiteral("OneWay"), B, TVariant(true))}, {},
                [](TCallInfo& i) { SqlOf(i).SetForwardOnly(i.Value(QStringLiteral("OneWay")).AsBoolean()); });
}

// Registers a command that a script prepares with SetSQL and SetParamValue and then runs with
// Execute. It has no navigation or field members, so a statement whose rows are to be read needs
// TSQL. As there, each Create makes its own host object, held by shared_ptr.
void AddSqlCommandClass(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    const QString S = QStringLiteral("String"), V = QStringLiteral("Variant"), I = QStringLiteral("Integer");
    Pascal::THostClass& c = unit.AddClass(QStringLiteral("TSQLCommand"));
    c.Description = QStringLiteral("Команда SQL без набора данных");
    c.AddConstructor(QStringLiteral("Create"),
                     {ParamDefault(QStringLiteral("AsincExecute"), QStringLiteral("Boolean"), TVariant(false))},
                     [&host](TCallInfo& i) { i.SetExternal(std::make_shared<TScriptSQLCommand>(host.DM())); });
    c.AddMethod(QStringLiteral("SetSQL"), {Param(QStringLiteral("SQL"), S)}, {},
                [](TCallInfo& i) { CommandOf(i).SetSQL(Text(i, QStringLiteral("SQL"))); });
    c.AddMethod(QStringLiteral("SetParamValue"), {Param(QStringLiteral("ParamID"), I), Param(QStringLiteral("Value"), V)}, {},
                [](TCallInfo& i) {
                    CommandOf(i).SetParamValue(int(i.Value(QStringLiteral("ParamID")).AsInteger()),
                                               i.Value(QStringLiteral("Value")));
                });
    c.AddMethod(QStringLiteral("Execute"), {}, {}, [](TCallInfo& i) { CommandOf(i).Execute(); });
    c.AddMethod(QStringLiteral("SetCommandTimeout"), {Param(QStringLiteral("Seconds"), I)}, {},
                [](TCallInfo& i) { CommandOf(i).SetCommandTimeout(int(i.Value(QStringLiteral("Seconds")).AsInteger())); });
}

// The gate for TexDialogBox. It returns the abstract dialog type, so the handlers below work the
// same whether the dialog is drawn in a window or asked on a terminal.
TMultiFieldDialog& DialogOf(TCallInfo& i)
{
    TMultiFieldDialog* dialog = i.ExternalAs<TMultiFieldDialog>();
    if (!dialog)
        throw Exception(QStringLiteral("Object of class TexDialogBox has no dialog"));
    return *dialog;
}

// Narrows the script's integer to int. There is no substitute for null here: the argument goes
// straight to AsInteger.
int IntegerArgument(TCallInfo& i, const QString& name) { return int(i.Value(name).AsInteger()); }

// The multi-field dialog of the script dialogs (ScriptDialogs.h); the script object holds it.
void AddDialogBoxClass(Pascal::TPascalUnit& unit)
{
    const QString S = QStringLiteral("String"), V = QStringLiteral("Variant"), B = QStringLiteral("Boolean"),
                  I = QStringLiteral("Integer");
    // Parameter names used by several handlers, which capture them by copy because they run after
    // this function has returned. Value is also the name under which a property writer receives
    // the assigned value, and that lets one lambda serve both a method and a property.
    const QString A = QStringLiteral("AValue"), Index = QStringLiteral("Index"), Value = QStringLiteral("Value");
    Pascal::THostClass& c = unit.AddClass(QStringLiteral("TexDialogBox"));
    c.Description = QStringLiteral("Диалог ввода нескольких значений");
    // The dialog provider is asked at every Create and not at registration, so the kind of dialog
    // follows the provider in force when the script runs. The script object shares ownership of
    // the result.
    c.AddConstructor(QStringLiteral("Create"), {}, [](TCallInfo& i) { i.SetExternal(ScriptDialogs().CreateMultiFieldDialog()); });
    // These two serve only the methods, whose parameter is called AValue. The properties below
    // need their own writers because an assignment arrives as Value; the readers take no argument
    // and are shared.
    auto setWidth = [A](TCallInfo& i) { DialogOf(i).SetWidth(IntegerArgument(i, A)); };
    auto setHeight = [A](TCallInfo& i) { DialogOf(i).SetHeight(IntegerArgument(i, A)); };
    auto getWidth = [](TCallInfo& i) { i.SetResult(TVariant(DialogOf(i).Width())); };
    auto getHeight = [](TCallInfo& i) { i.SetResult(TVariant(DialogOf(i).Height())); };
    c.AddMethod(QStringLiteral("SetWidth"), {Param(A, I)}, {}, setWidth);
    c.AddMethod(QStringLiteral("SetHeight"), {Param(A, I)}, {}, setHeight);
    c.AddMethod(QStringLiteral("GetWidth"), {}, I, getWidth);
    c.AddMethod(QStringLiteral("GetHeight"), {}, I, getHeight);
    c.AddProperty(QStringLiteral("Width"), I, getWidth,
                  [Value](TCallInfo& i) { DialogOf(i).SetWidth(IntegerArgument(i, Value)); });
    c.AddProperty(QStringLiteral("Height"), I, getHeight,
                  [Value](TCallInfo& i) { DialogOf(i).SetHeight(IntegerArgument(i, Value)); });
    c.AddMethod(QStringLiteral("ShowModal"), {}, I, [](TCallInfo& i) { i.SetResult(TVariant(DialogOf(i).ShowModal())); });
    c.AddMethod(QStringLiteral("AddItem"),
                {Param(QStringLiteral("Caption"), S), Param(Value, V),
                 ParamDefault(QStringLiteral("Editor"), S, TVariant(QString())),
                 ParamDefault(QStringLiteral("EditParams"), S, TVariant(QString()))},
                {}, [Value](TCallInfo& i) {
                    // Caption, editor and its parameters are read as text, so leaving out the last
                    // two gives empty strings. The value stays a variant and keeps its type for
                    // the row.
                    DialogOf(i).AddRow(Text(i, QStringLiteral("Caption")), i.Value(Value), Text(i, QStringLiteral("Editor")),
                                       Text(i, QStringLiteral("EditParams")));
                });
    // Takes the argument's name as a parameter, since the method calls it Text and the property
    // writer receives Value.
    auto setInfoText = [](TCallInfo& i, const QString& name) { DialogOf(i).SetInfoText(Text(i, name)); };
    c.AddMethod(QStringLiteral("SetInfoText"), {Param(QStringLiteral("Text"), S)}, {},
                [setInfoText](TCallInfo& i) { setInfoText(i, QStringLiteral("Text")); });
    // The reader is left empty: InfoText can be assigned but has no way to be read back.
    c.AddProperty(QStringLiteral("InfoText"), S, {}, [setInfoText, Value](TCallInfo& i) { setInfoText(i, Value); });
    // Shared by SetValue and by assignment to Values. The value is stored first and the row is
    // taken out of focus afterwards: SetValue(2, 'x', True) runs SetRowValue(2, 'x') and then
    // UnfocusRow(2). With False the second step is skipped, which does not undo an earlier
    // UnfocusRow.
    auto setValue = [Index, Value](TCallInfo& i, bool readOnly) {
        TMultiFieldDialog& dialog = DialogOf(i);
        const int index = IntegerArgument(i, Index);
        dialog.SetRowValue(index, i.Value(Value));
        if (readOnly)
            dialog.UnfocusRow(index);
    };
    c.AddMethod(QStringLiteral("SetValue"),
                {Param(Index, I), Param(Value, V), ParamDefault(QStringLiteral("ReadOnly"), B, TVariant(false))}, {},
                [setValue](TCallInfo& i) { setValue(i, i.Value(QStringLiteral("ReadOnly")).AsBoolean()); });
    auto getValue = [Index](TCallInfo& i) { i.SetResult(DialogOf(i).GetRowValue(IntegerArgument(i, Index))); };
    c.AddMethod(QStringLiteral("GetValue"), {Param(Index, I)}, V, getValue);
    // Assigning through Values[Index] passes false, so it changes the value and leaves the row's
    // focus state alone. To set a value and close the row in one step a script has to call
    // SetValue.
    c.AddProperty(
        QStringLiteral("Values"), V, getValue, [setValue](TCallInfo& i) { setValue(i, false); }, {Param(Index, I)}, true);
    c.AddMethod(QStringLiteral("FocusRow"), {Param(Index, I)}, {},
                [Index](TCallInfo& i) { DialogOf(i).FocusRow(IntegerArgument(i, Index)); });
}

}  // namespace

// The dialog class takes no session, because its objects come from the global dialog provider; the
// other three need the session's data module to create theirs.
void AddGmdClasses(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    AddBizObjectClass(unit, host);
    AddSqlClass(unit, host);
    AddSqlCommandClass(unit, host);
    AddDialogBoxClass(unit);
}

// Builds a new unit on each call, tied to one session: the handlers keep a reference to it, so the
// session must live as long as the unit. Classes go in before functions, since GridSelect and
// TreeSelect name TSQL as a parameter type.
std::shared_ptr<Pascal::TPascalUnit> MakeGmdUnit(TScriptSession& host)
{
    auto unit = std::make_shared<Pascal::TPascalUnit>(QStringLiteral("GMD"));
    AddGmdClasses(*unit, host);
    AddGmdFunctions(*unit, host);
    return unit;
}
