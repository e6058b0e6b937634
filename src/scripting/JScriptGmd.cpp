/*
 * Gives JavaScript scripts the global object GMD and the objects its calls return. AddJScriptGmd
 * fills one THostObject with the calls that hand out objects or take any number of arguments, lets
 * AddHostFunctions add the plain-value ones, and registers the result with the control.
 * BizObjectFor wraps a business object and SqlFor a query; the lambdas of both turn script
 * arguments into text or variants, forward them to the C++ object and wrap what comes back.
 * Business objects are held by bare pointer, queries by shared pointer.
 */
#include "scripting/JScriptGmd.h"

#include "bizobjects/PropertyValue.h"
#include "bizobjects/BizObjectLoader.h"
#include "jscript/ScriptControl.h"
#include "scripting/HostFunctions.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptObjects.h"
#include "startup/UDM.h"

namespace {

// An empty or null value yields otherwise, so Refresh(null) acts as Refresh(false).
bool BoolOf(const TVariant& value, bool otherwise) { return value.IsEmptyOrNull() ? otherwise : value.AsBoolean(); }

// Each call builds a new wrapper, so two wrappers of one business object work on the same data set
// and cursor. The lambdas do not own the object, which must outlive every wrapper a script still
// holds.
THostObjectPtr BizObjectFor(TBizObject* object)
{
    auto o = std::make_shared<THostObject>(QStringLiteral("TBizObject"));
    o->AddProperty(QStringLiteral("Caption"), [object] { return TScriptValue(object->GetCaption()); });
    o->AddProperty(QStringLiteral("ObjectName"), [object] { return TScriptValue(TObjectCache::Key(object->GetObjectName())); });
    // One lookup serves all GetFieldValue calls of this wrapper. It sits behind a shared pointer
    // so that copies of the lambda work on the same state; a new wrapper starts with a fresh one.
    auto fieldLookup = std::make_shared<ScriptBizObject::TFieldLookup>();
    o->AddMethod(QStringLiteral("GetFieldValue"), [object, fieldLookup](const TScriptArgs& a) {
        return TScriptValue(ScriptBizObject::GetFieldValue(*object, PropertyText(a[0]), *fieldLookup));
    });
    o->AddMethod(QStringLiteral("SetFieldValue"), [object](const TScriptArgs& a) {
        // An unassigned value is turned into Null before it is handed on as the field's new value.
        ScriptBizObject::SetFieldValue(*object, PropertyText(a[0]), a[1].IsUnassigned() ? TVariant::Null() : a[1]);
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("OldValue"),
                 [object](const TScriptArgs& a) { return TScriptValue(ScriptBizObject::OldValue(*object, PropertyText(a[0]))); });
    // The registered lambda captures run and not o: a method that held its own object's shared
    // pointer would form a cycle, and the wrapper would never be freed.
    auto action = [o](const char* name, std::function<void()> run) {
        o->AddMethod(QString::fromLatin1(name), [run](const TScriptArgs&) {
            run();
            return TScriptValue();
        });
    };
    // Post and Cancel go through ScriptBizObject, while the editing and cursor moves below call
    // the data set directly.
    action("Post", [object] { ScriptBizObject::Post(*object); });
    action("Cancel", [object] { ScriptBizObject::Cancel(*object); });
    action("Edit", [object] { object->DataSet().Edit(); });
    action("Append", [object] { object->DataSet().Append(); });
    action("Delete", [object] { object->DataSet().Delete(); });
    action("First", [object] { object->DataSet().First(); });
    action("Last", [object] { object->DataSet().Last(); });
    action("Next", [object] { object->DataSet().Next(); });
    // Leaves by exception, so no statement of the calling script gets a return value from it.
    action("Abort", [] { throw EAbort(ScriptText::AbortMarker()); });
    o->AddMethod(QStringLiteral("EOF"), [object](const TScriptArgs&) { return TScriptValue(object->DataSet().Eof()); });
    o->AddMethod(QStringLiteral("BOF"), [object](const TScriptArgs&) { return TScriptValue(object->DataSet().Bof()); });
    o->AddMethod(QStringLiteral("Locate"), [object](const TScriptArgs& a) {
        return TScriptValue(ScriptBizObject::Locate(*object, PropertyText(a[0]), a[1]));
    });
    o->AddMethod(QStringLiteral("Refresh"), [object](const TScriptArgs& a) {
        ScriptBizObject::Refresh(*object, BoolOf(a[0], false));
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("SetFilter"), [object](const TScriptArgs& a) {
        object->ApplyServerFilter(PropertyText(a[0]));
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("ExecSQL"), [object](const TScriptArgs& a) {
        object->ExecSQL(PropertyText(a[0]), &object->DataSet());
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("ProcedureExecute"), [object](const TScriptArgs& a) {
        // Only the first script argument is used; the run's parameter list is fixed to a single 0.
        object->RunScript(PropertyText(a[0]), {TVariant(0)}, 0);
        return TScriptValue();
    });
    return o;
}

THostObjectPtr SqlFor(std::shared_ptr<TScriptSQL> sql)
{
    auto o = std::make_shared<THostObject>(QStringLiteral("TSQL"));
    // The other lambdas use this bare pointer. It stays valid because the SetSQL method in the
    // same host object holds the shared pointer; without that capture the query would be gone once
    // the caller's copy is released.
    TScriptSQL* q = sql.get();
    // The host object keeps the query alive as long as the script holds it.
    o->AddMethod(QStringLiteral("SetSQL"), [sql](const TScriptArgs& a) {
        sql->SetSQL(PropertyText(a[0]));
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("Open"), [q](const TScriptArgs&) { return TScriptValue(q->Open()); });
    o->AddMethod(QStringLiteral("First"), [q](const TScriptArgs&) {
        q->DataSet().First();
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("Next"), [q](const TScriptArgs&) {
        q->DataSet().Next();
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("EOF"), [q](const TScriptArgs&) { return TScriptValue(q->DataSet().Eof()); });
    o->AddMethod(QStringLiteral("BOF"), [q](const TScriptArgs&) { return TScriptValue(q->DataSet().Bof()); });
    o->AddMethod(QStringLiteral("IsEmpty"), [q](const TScriptArgs&) { return TScriptValue(q->DataSet().IsEmpty()); });
    o->AddMethod(QStringLiteral("GetFieldValue"),
                 [q](const TScriptArgs& a) { return TScriptValue(q->GetFieldValue(PropertyText(a[0]))); });
    o->AddMethod(QStringLiteral("SetParamValue"), [q](const TScriptArgs& a) {
        // The index goes through as the script gives it, with no shift.
        q->SetParamValue(int(a[0].AsInteger()), a[1].IsUnassigned() ? TVariant::Null() : a[1]);
        return TScriptValue();
    });
    o->AddMethod(QStringLiteral("Locate"),
                 [q](const TScriptArgs& a) { return TScriptValue(q->Locate(PropertyText(a[0]), a[1])); });
    return o;
}

}  // namespace

void AddJScriptGmd(TScriptControl& control, TScriptSession& host)
{
    auto gmd = std::make_shared<THostObject>(QStringLiteral("GMD"));
    // The lambdas keep this pointer, so the session must outlive the GMD object.
    TScriptSession* h = &host;
    gmd->AddMethod(QStringLiteral("BizObject"),
                   [h](const TScriptArgs& a) { return TScriptValue(BizObjectFor(GetBizObject(h->DM(), PropertyText(a[0])))); });
    gmd->AddMethod(QStringLiteral("CurrentObject"), [h](const TScriptArgs&) {
        // The last entry of Runs is the current run; with no run, or a run without an object, the
        // script gets null.
        if (h->Runs().empty() || !h->Runs().back().Object)
            return TScriptValue(TVariant::Null());
        return TScriptValue(BizObjectFor(h->Runs().back().Object));
    });
    gmd->AddMethod(QStringLiteral("SQL"), [h](const TScriptArgs& a) {
        auto sql = std::make_shared<TScriptSQL>(h->DM());
        // Without text the query is returned unopened, and the script calls SetSQL and Open
        // itself.
        if (!PropertyText(a[0]).isEmpty()) {
            sql->SetSQL(PropertyText(a[0]));
            sql->DataSet().Open();
        }
        return TScriptValue(SqlFor(sql));
    });
    gmd->AddMethod(QStringLiteral("ExecSQL"), [h](const TScriptArgs& a) {
        TScriptSQLCommand command(h->DM());
        command.SetSQL(PropertyText(a[0]));
        // Argument 0 is the SQL text, so parameter numbers lag by one: ExecSQL(text, 5, undefined)
        // sets parameter 0 to 5 and parameter 1 to Null.
        for (int i = 1; i < a.Count(); ++i)
            command.SetParamValue(i - 1, a[i].IsUnassigned() ? TVariant::Null() : a[i]);
        command.Execute();
        return TScriptValue();
    });
    AddHostFunctions(*gmd, host);
    control.AddObject(QStringLiteral("GMD"), gmd);
}
