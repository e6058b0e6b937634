#include "scripting/ScriptObjects.h"

#include "bizobjects/BOClasses.h"
#include "scripting/ScriptMessages.h"
#include "startup/UDM.h"

namespace ScriptBizObject {

TField& FieldOf(TBizObject& object, const QString& fieldName)
{
    TField* field = object.DataSet().FindField(fieldName);
    if (!field)
        throw Exception(ScriptText::FieldNotFoundInObject(fieldName, TObjectCache::Key(object.GetObjectName())));
    return *field;
}

TField& TFieldLookup::FieldOf(TBizObject& object, const QString& fieldName)
{
    TDataSet& dataSet = object.DataSet();
    for (const TEntry& entry : FEntries)
        if (entry.DataSet == &dataSet && entry.Index >= 0 && entry.Index < dataSet.FieldCount() && entry.Name == fieldName) {
            TField& field = dataSet.Fields(entry.Index);
            if (&field == entry.Field)
                return field;
        }
    TField& field = ScriptBizObject::FieldOf(object, fieldName);
    int index = 0;
    while (&dataSet.Fields(index) != &field)
        ++index;
    FEntries[FNext] = {&dataSet, fieldName, index, &field};
    FNext = (FNext + 1) % FEntries.size();
    return field;
}

namespace {

TVariant ValueOrDefault(const TField& field)
{
    const TVariant value = field.Value();
    if (!value.IsEmptyOrNull())
        return value;
    switch (FieldKindTraits(field.Kind()).Blank) {
    case TKindBlank::ZeroInteger: return TVariant(0);
    case TKindBlank::ZeroFloat: return TVariant(0.0);
    case TKindBlank::EmptyText: return TVariant(QString());
    case TKindBlank::Empty: break;
    }
    return TVariant();
}

}  // namespace

TVariant GetFieldValue(TBizObject& object, const QString& fieldName) { return ValueOrDefault(FieldOf(object, fieldName)); }

TVariant GetFieldValue(TBizObject& object, const QString& fieldName, TFieldLookup& lookup)
{
    return ValueOrDefault(lookup.FieldOf(object, fieldName));
}

void SetFieldValue(TBizObject& object, const QString& fieldName, const TVariant& value)
{
    TField& field = FieldOf(object, fieldName);
    TDataSet& dataSet = object.DataSet();
    const TDataSetState state = dataSet.State();
    if (state != TDataSetState::Edit && state != TDataSetState::Insert && !dataSet.IsEmpty())
        dataSet.Edit();
    field.SetValue(value);
}

TVariant OldValue(TBizObject& object, const QString& fieldName)
{
    TField* field = object.DataSet().FindField(fieldName);
    if (!field)
        throw Exception(ScriptText::FieldNotFound(fieldName));
    return field->OldValue();
}

static bool Editing(const TDataSet& dataSet)
{
    return dataSet.State() == TDataSetState::Edit || dataSet.State() == TDataSetState::Insert;
}

void Post(TBizObject& object)
{
    if (Editing(object.DataSet()))
        object.DataSet().Post();
}

void Cancel(TBizObject& object)
{
    if (Editing(object.DataSet()))
        object.DataSet().Cancel();
}

void Refresh(TBizObject& object, bool closeAndOpen)
{
    TDataSet& dataSet = object.DataSet();
    dataSet.DisableControls();
    struct TEnable {
        TDataSet& DataSet;
        ~TEnable() { DataSet.EnableControls(); }
    } enable{dataSet};
    object.Refresh(closeAndOpen);
}

bool Locate(TBizObject& object, const QString& keyFields, const TVariant& keyValue)
{
    return object.DataSet().Locate(keyFields, keyValue, TLocateOptions{});
}

}  // namespace ScriptBizObject

TScriptSQL::TScriptSQL(TDM& dm) : FDataSet(dm.CreateDataSet())
{
    FDataSet->SetCacheSize(CacheSize);
    FDataSet->SetCommandTimeout(CommandTimeout);
}

TScriptSQL::~TScriptSQL() = default;

void TScriptSQL::SetSQL(const QString& text)
{
    FDataSet->Close();
    FDataSet->SetCommandText(text);
}

bool TScriptSQL::Open()
{
    try {
        FDataSet->Open();
        return true;
    } catch (const Exception&) {
        try {
            FDataSet->Close();
        } catch (const Exception&) {
        }
        return false;
    }
}

TVariant TScriptSQL::GetFieldValue(const QString& fieldName) const { return FDataSet->FieldByName(fieldName).Value(); }

void TScriptSQL::SetParamValue(int paramId, const TVariant& value) { FDataSet->Parameters()[paramId].SetValue(value); }

bool TScriptSQL::Locate(const QString& keyFields, const TVariant& keyValue)
{
    TLocateOptions options;
    options.CaseInsensitive = true;
    return FDataSet->Locate(keyFields, keyValue, options);
}

void TScriptSQL::SetForwardOnly(bool oneWay)
{
    FDataSet->Close();
    FDataSet->SetCursorLocation(oneWay ? TCursorLocation::Server : TCursorLocation::Client);
}

TScriptSQLCommand::TScriptSQLCommand(TDM& dm) : FCommand(&dm.Conn()) { FCommand.SetCommandTimeout(CommandTimeout); }
