#include "bizobjects/BizObjectLoader.h"

#include "bizobjects/BusyCursor.h"
#include "bizobjects/DurationText.h"
#include "meta/MetaSchema.h"
#include "bizobjects/RunScript.h"
#include "startup/UDM.h"
#include "startup/UserFuncAction.h"
#include "util/ErrorBox.h"
#include "util/Flags.h"
#include "util/Names.h"
#include "util/UserInteraction.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

using namespace Meta;

const QString UnnamedObjectText = QStringLiteral("Попытка доступа к неименованному объекту");
const QString ObjectNotFoundText = QStringLiteral("Объект с именем \"%1\" не найден!");
const QString FilterNotLoadedText = QStringLiteral(": невозможно загрузить фильтр");
const QString StructureErrorText = QStringLiteral("Ошибка структуры данных.Данные объекта \"%1\" не найдены.");
const QString NoFieldDefsText = QStringLiteral("Unable to fix fields for \"%1\". FieldDefs.Count=0");
const QString IncompatibleModesText = QStringLiteral("В флаге объекта установлены несовместимые режимы!");
const QString LoadingHintText = QStringLiteral("Загрузка данных: ");

std::function<void(const QString&)>& HintHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void()>& TerminationHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(const Exception&)>& UserOperationErrorHook()
{
    static std::function<void(const Exception&)> hook;
    return hook;
}

void ShowHint(const QString& text)
{
    if (HintHook())
        HintHook()(text);
}

void RequestTermination()
{
    if (TerminationHook()) {
        TerminationHook()();
        return;
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Values of the current row of a metadata data set. A column that is missing or null reads as
// 0 or the empty text, as the field list allows.
TVariant ColumnValue(const TDataSet& dataSet, QLatin1StringView column)
{
    const TField* field = dataSet.FindField(column);
    return field ? field->Value() : TVariant::Null();
}

int RowInteger(const TDataSet& dataSet, QLatin1StringView column)
{
    const TVariant value = ColumnValue(dataSet, column);
    return value.IsEmptyOrNull() ? 0 : int(value.AsInteger());
}

QString RowText(const TDataSet& dataSet, QLatin1StringView column)
{
    const TVariant value = ColumnValue(dataSet, column);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

// A value of the object row that must be there: a null is a conversion error of the load.
TVariant RequiredObjectValue(const TDataSet& dataSet, QLatin1StringView column, TVarType type)
{
    const TField* field = dataSet.FindField(column);
    if (!field)
        throw EDatabaseError(QStringLiteral("Поле '%1' не найдено").arg(column));
    const TVariant value = field->Value();
    if (value.IsEmptyOrNull())
        throw EVariantError(
            QStringLiteral("Could not convert variant of type (Null) into type (%1)").arg(TVariant::TypeName(type)));
    return value.ConvertedTo(type);
}

// The statement as a template of one text argument: "%s" takes the clause, "%%" is a percent
// sign; any other percent sign stays as it is. Inside a quoted literal the clause has no place,
// so there "%s" is text (the pattern '%Smith%' stays a pattern); "%%" still reads as one percent
// sign, as statements written for the template spell it.
QString FormatStatement(const QString& statement, const QString& clause)
{
    QString result;
    result.reserve(statement.size() + clause.size());
    QChar literalCloser;  // null outside a literal
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement[i];
        if (literalCloser.isNull()) {
            if (c == u'\'' || c == u'"' || c == u'`')
                literalCloser = c;
            else if (c == u'[')
                literalCloser = u']';
        } else if (c == literalCloser) {
            // A doubled closer stays inside the literal.
            if (i + 1 < statement.size() && statement[i + 1] == literalCloser && literalCloser != u']') {
                result += c;
                result += c;
                ++i;
                continue;
            }
            literalCloser = QChar();
        }
        if (c == u'%' && i + 1 < statement.size()) {
            const QChar next = statement[i + 1];
            if ((next == u's' || next == u'S') && literalCloser.isNull()) {
                result += clause;
                ++i;
                continue;
            }
            if (next == u'%') {
                result += u'%';
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// Closes the loader's data sets however the load ends.
class TLoaderDataSetsGuard {
public:
    explicit TLoaderDataSetsGuard(TDM& dm) : FDM(dm) {}
    ~TLoaderDataSetsGuard()
    {
        FDM.ADSObjects().Close();
        FDM.ADSFieldDefs().Close();
    }

private:
    TDM& FDM;
};

// The user operations one load creates: a load that fails takes them away again, so that no
// action of an object that was never loaded stays behind.
class TCreatedActions {
public:
    explicit TCreatedActions(TDM& dm) : FDM(dm) {}
    ~TCreatedActions()
    {
        if (FKept)
            return;
        for (TBOUserFuncAction* action : FActions)
            FDM.ALUserFinctions().Remove(action);
    }
    void Add(TBOUserFuncAction* action) { FActions.append(action); }
    bool Contains(const TBOUserFuncAction* action) const { return FActions.contains(action); }
    void Keep() { FKept = true; }

private:
    TDM& FDM;
    QList<TBOUserFuncAction*> FActions;
    bool FKept = false;
};

}  // namespace

void SetApplicationHintHook(std::function<void(const QString&)> hook) { HintHook() = std::move(hook); }
void SetTerminationRequestHook(std::function<void()> hook) { TerminationHook() = std::move(hook); }
void SetUserOperationErrorHook(std::function<void(const Exception&)> hook) { UserOperationErrorHook() = std::move(hook); }

TBizObject* GetBizObject(TDM& dm, const QString& name)
{
    if (name.isEmpty())
        throw Exception(UnnamedObjectText);
    const QString key = name.toUpper();
    if (auto* cached = dynamic_cast<TBizObject*>(dm.ObjectCache().Find(key)))
        return cached;
    std::unique_ptr<TBizObject> object;
    try {
        object = LoadBizObject(dm, key);
    } catch (const Exception& e) {
        ShowErrorBox(QStringLiteral("Ошибка инициализации объекта \"") + key + QStringLiteral("\"\r") + e.Message()
                     + QStringLiteral("\rАварийное завершение.\rОбратитесь в службу поддержки."));
        RequestTermination();
        throw;
    }
    TBizObject* result = object.get();
    dm.ObjectCache().Add(key, std::shared_ptr<TCustomBizObject>(std::move(object)));
    return result;
}

TBizObject* GetBizObject(const QString& name)
{
    TDM* dm = DM();
    if (!dm)
        throw Exception(QStringLiteral("Модуль данных не создан"));
    return GetBizObject(*dm, name);
}

void ClearObjectCache(TDM& dm) { dm.ClearObjectCache(); }

void UserScriptActionExecute(TDM& dm, TBOUserFuncAction& action)
{
    TBizObject* object = GetBizObject(dm, action.ObjectName());
    try {
        object->RunScript(action.GroupName(), TVariantArray{TVariant(0)}, 0);
    } catch (const EAbort&) {
        return;
    }
    HideScriptProgress();
}

namespace {

// What the steps of one load share.
struct TLoad {
    TDM& DM;
    const QString& ObjectName;
    TBizObject& Object;
    TDataSet& Work;  // for the look-ups of rights
    TCreatedActions& CreatedActions;
};

// A stored yes/no value, converted as a field converts it.
bool StoredBoolean(const TVariant& value)
{
    try {
        return value.AsBoolean();
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

// The role's view and edit rights on the entries of one field list, read in one statement when
// the first entry asks; an entry without a row of its own keeps both rights.
class TEntryRights {
public:
    struct TRights {
        TVariant View, Edit;
    };

    const TRights* Find(const TLoad& load, int fieldId)
    {
        if (!FRead)
            Read(load);
        const auto found = FRights.constFind(fieldId);
        return found == FRights.constEnd() ? nullptr : &*found;
    }

private:
    void Read(const TLoad& load)
    {
        FRead = true;
        // The same entries as the field list (OpenFieldList).
        const QString entries = HasFlags(load.Object.Flags(), ObjectFlag::SharedFieldDefinitions)
                                    ? QStringLiteral("(fld_type=0) or (obj_id=:p1)")
                                    : QStringLiteral("obj_id=:p1");
        TDataSet& work = load.Work;
        work.SetCommandText(QStringLiteral("select * from tavro_fields_access where role_id=:p2 and field_id in "
                                           "(select id from tavro_objects_fields where ")
                            + entries + QLatin1Char(')'));
        work.Parameters().ParamByName(QStringLiteral("p1")).SetValue(TVariant(load.Object.ObjectId()));
        work.Parameters().ParamByName(QStringLiteral("p2")).SetValue(TVariant(load.DM.UserRoleId()));
        work.Open();
        const TField* fieldId = work.FindField(FieldsAccessColumn::FieldId);
        const TField* view = work.FindField(FieldsAccessColumn::AcView);
        const TField* edit = work.FindField(FieldsAccessColumn::AcEdit);
        for (work.First(); fieldId && !work.Eof(); work.Next()) {
            if (fieldId->IsNull())
                continue;
            // The first row of a field counts, as when each entry read its own.
            const int id = int(fieldId->AsInteger());
            if (!FRights.contains(id))
                FRights.insert(id, TRights{view ? view->Value() : TVariant(), edit ? edit->Value() : TVariant()});
        }
        work.Close();
    }

    bool FRead = false;
    QHash<int, TRights> FRights;
};

// 1. The object row, current in the data module's object list.
TDataSet& LocateObjectRow(TDM& dm, const QString& objectName)
{
    TDataSet& objects = dm.ADSObjects();
    objects.Close();
    objects.SetCommandText(QStringLiteral("select * from tavro_objects"));
    objects.Open();
    if (!objects.Locate(QString(ObjectsColumn::ObjName), TVariant(objectName), TLocateOptions{true, false})) {
        objects.Close();
        throw Exception(ObjectNotFoundText.arg(objectName));
    }
    return objects;
}

// 2. The object: its name, caption, id and flags.
std::unique_ptr<TBizObject> NewObject(TDM& dm, const TDataSet& objects, const QString& objectName)
{
    auto object = std::make_unique<TBizObject>(dm);
    object->SetIdentity(objectName, RequiredObjectValue(objects, ObjectsColumn::Caption, TVarType::String).AsString(),
                        int(RequiredObjectValue(objects, ObjectsColumn::Id, TVarType::Integer).AsInteger()),
                        int(RequiredObjectValue(objects, ObjectsColumn::Flags, TVarType::Integer).AsInteger()));
    object->DataSet().SetName(objectName);
    return object;
}

// 3. The stored server filter; a damaged one is reported and left out.
void LoadStoredFilter(TBizObject& o, const TDataSet& objects)
{
    const TVariant storedFilter = ColumnValue(objects, ObjectsColumn::Filter);
    if (storedFilter.IsEmptyOrNull())
        return;
    const QByteArray bytes = storedFilter.AsBytes();
    if (bytes.isEmpty())
        return;
    try {
        o.Filter().LoadFromBytes(bytes);
    } catch (const Exception&) {
        ShowErrorBox(o.GetCaption() + FilterNotLoadedText);
    }
}

// 4. The role's rights; granted without a view row and for a null or missing column.
void LoadRights(const TLoad& load)
{
    TDataSet& work = load.Work;
    TBizObject& o = load.Object;
    work.SetCommandText(QStringLiteral("select * from tavro_views where obj_id=:p1 and role=:p2"));
    work.Parameters().ParamByName(QStringLiteral("p1")).SetValue(TVariant(o.ObjectId()));
    work.Parameters().ParamByName(QStringLiteral("p2")).SetValue(TVariant(load.DM.UserRoleId()));
    work.Open();
    bool canAdd = o.CanAdd(), canEdit = o.CanEdit(), canDelete = o.CanDelete();
    if (!work.IsEmpty()) {
        auto right = [&](QLatin1StringView column, bool& granted) {
            if (const TField* field = work.FindField(column); field && !field->IsNull())
                granted = field->AsBoolean();
        };
        right(ViewsColumn::AcAdd, canAdd);
        right(ViewsColumn::AcEdit, canEdit);
        right(ViewsColumn::AcDelete, canDelete);
    }
    o.SetRights(canAdd, canEdit, canDelete);
    work.Close();
}

// 5.-9. The statement: the object's own, else all of its table, with the clause of a special
// object pasted in; split into its parts, and the system parameters filled in.
void SetStatement(TBizObject& o, const TDataSet& objects, const QString& objectName)
{
    o.SetSource(RowText(objects, ObjectsColumn::TableName), RowText(objects, ObjectsColumn::Query));
    QString statement;
    if (!o.GetQuery().isEmpty())
        statement = o.GetQuery();
    else if (!o.GetTableName().isEmpty())
        statement = QStringLiteral("select * from ") + o.GetTableName();
    const QString commandText = FormatStatement(statement, SpecialObjectClause(objectName));
    o.DataSet().SetCommandText(commandText);
    // Without a statement there is nothing to split; reading its columns reports it.
    if (!commandText.trimmed().isEmpty())
        o.SetExpression(std::make_unique<TSelectSqlExpression>(commandText));
    FillSystemParameters(o);
}

// 10. The field list: the object's entries, with the shared definitions when its flags ask.
TDataSet& OpenFieldList(TDM& dm, const TBizObject& o)
{
    const QString fieldList =
        HasFlags(o.Flags(), ObjectFlag::SharedFieldDefinitions)
            ? QStringLiteral("select * from tavro_objects_fields where (fld_type=0) or (obj_id=:id) order by v_order")
            : QStringLiteral("select * from tavro_objects_fields where (obj_id=:id)  order by v_order");
    TDataSet& fieldDefs = dm.ADSFieldDefs();
    fieldDefs.Close();
    fieldDefs.SetCommandText(fieldList);
    fieldDefs.Parameters().ParamByName(QStringLiteral("id")).SetValue(TVariant(o.ObjectId()));
    fieldDefs.Open();
    return fieldDefs;
}

// 11. The columns, read without rows, become persistent fields; a statement that gives none
// fails the load with the data structure error.
void CreateFields(TBizObject& o, const QString& objectName)
{
    TBoADODataSet& dataSet = o.DataSet();
    ShowHint(LoadingHintText + o.GetCaption());
    ProcessPendingEvents();
    try {
        const QList<TFieldDef> defs = ReadColumnDefinitions(dataSet);
        if (defs.isEmpty())
            throw EDatabaseError(NoFieldDefsText.arg(dataSet.Name()));
        dataSet.CreateFields();
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            TField& field = dataSet.Fields(i);
            if (field.Size() > 0)
                field.SetDisplayWidth(std::min(30, field.Size()));
        }
    } catch (const Exception& e) {
        ShowHint({});
        throw Exception(StructureErrorText.arg(objectName) + QStringLiteral("\n\r") + e.Message());
    }
    ShowHint({});
}

// 12. Columns no entry describes stay hidden; a read-only object makes them read-only.
void HideUndescribedColumns(TBizObject& o)
{
    TBoADODataSet& dataSet = o.DataSet();
    const bool readOnlyObject = HasFlags(o.Flags(), ObjectFlag::ReadOnly);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        dataSet.Fields(i).SetVisible(false);
        if (readOnlyObject)
            dataSet.Fields(i).SetReadOnly(true);
    }
}

// One row of the field list, read once.
struct TEntryRow {
    QString Entry;  // the identifier, else the column name
    QString FldName;
    int Id = 0;
    int FieldType = 0;
    int DataType = 0;
    int ControlFlags = 0;
    QString LinkField;
    int Precession = 0;
    TVariant MaxValue, MinValue, DefaultValue;
};

TEntryRow ReadEntryRow(const TDataSet& fieldDefs)
{
    TEntryRow row;
    row.FldName = RowText(fieldDefs, FieldsColumn::FldName);
    const QString identifier = RowText(fieldDefs, FieldsColumn::Identifier);
    row.Entry = identifier.isEmpty() ? row.FldName : identifier;
    row.Id = RowInteger(fieldDefs, FieldsColumn::Id);
    row.FieldType = RowInteger(fieldDefs, FieldsColumn::FldType);
    row.DataType = RowInteger(fieldDefs, FieldsColumn::DataType);
    row.ControlFlags = RowInteger(fieldDefs, FieldsColumn::EditControlFlags);
    row.LinkField = RowText(fieldDefs, FieldsColumn::LinkField);
    row.Precession = RowInteger(fieldDefs, FieldsColumn::Precession);
    row.MaxValue = ColumnValue(fieldDefs, FieldsColumn::MaxValue);
    row.MinValue = ColumnValue(fieldDefs, FieldsColumn::MinValue);
    row.DefaultValue = ColumnValue(fieldDefs, FieldsColumn::DefaultValue);
    return row;
}

// 13a. The entry's properties, with the role's view and edit rights on it.
void StoreEntryProperties(const TLoad& load, TEntryRights& rights, const TDataSet& fieldDefs, const TEntryRow& row)
{
    using namespace PropertyKey;
    TBizObject& o = load.Object;
    auto set = [&](QLatin1StringView key, const TVariant& value) { o.SetFieldProperty(row.Entry, QString(key), value); };
    if (!ColumnValue(fieldDefs, FieldsColumn::FldName).IsEmptyOrNull())
        set(DbFieldName, TVariant(row.FldName));
    set(Hidden, TVariant(false));
    set(ReadOnly, TVariant(false));

    if (const TEntryRights::TRights* access = rights.Find(load, row.Id)) {
        if (!access->View.IsEmptyOrNull())
            set(Hidden, TVariant(!StoredBoolean(access->View)));
        if (!access->Edit.IsEmptyOrNull())
            set(ReadOnly, TVariant(!StoredBoolean(access->Edit)));
    }

    set(Id, TVariant(row.Id));
    set(FieldType, TVariant(row.FieldType));
    set(DataType, TVariant(row.DataType));
    set(DisplayLabel, TVariant(RowText(fieldDefs, FieldsColumn::DisplayLabel)));
    set(DisplayWidth, TVariant(RowInteger(fieldDefs, FieldsColumn::DisplayWidth)));
    set(LinkObject, TVariant(RowText(fieldDefs, FieldsColumn::LinkObject)));
    set(LinkField, TVariant(row.LinkField));
    set(Precession, TVariant(row.Precession));
    set(Required, TVariant(RowInteger(fieldDefs, FieldsColumn::Requied)));
    set(HistList, TVariant(RowText(fieldDefs, FieldsColumn::HistList)));
    set(Properties, TVariant(RowText(fieldDefs, FieldsColumn::FldProperties)));
    set(EditProperties, TVariant(RowText(fieldDefs, FieldsColumn::EditProperties)));
    set(ControlFlags, TVariant(row.ControlFlags));
    set(MaxValue, TVariant(row.MaxValue.IsEmptyOrNull() ? 0.0 : row.MaxValue.AsFloat()));
    set(MinValue, TVariant(row.MinValue.IsEmptyOrNull() ? 0.0 : row.MinValue.AsFloat()));
    if (!row.DefaultValue.IsEmptyOrNull())
        set(DefaultValue, row.DefaultValue);
}

// 13b. An event entry switches on the moment it runs at.
void EnableEventEntry(TBizObject& o, const TDataSet& fieldDefs, const TEntryRow& row)
{
    if (row.FieldType != int(TEntryKind::EventScript))
        return;
    switch (TEventKind(row.DataType)) {
    case TEventKind::BeforeDelete: o.SetDeleteQuestion(RowText(fieldDefs, FieldsColumn::Description)); break;
    case TEventKind::FieldChange:
    case TEventKind::FieldValidate:
        if (TField* watched = row.LinkField.isEmpty() ? nullptr : o.DataSet().FindField(row.LinkField))
            o.BindFieldEvent(*watched, row.Entry, TEventKind(row.DataType) == TEventKind::FieldValidate);
        break;
    default: o.EnableEventKind(row.DataType); break;
    }
}

// 13c. A user operation that the role may see becomes an action of the data module.
void CreateUserOperation(const TLoad& load, const TDataSet& fieldDefs, const TEntryRow& row)
{
    TBizObject& o = load.Object;
    TDM& dm = load.DM;
    const QString& objectName = load.ObjectName;
    const TVariant hidden = o.GetFieldProperty(row.Entry, QString(PropertyKey::Hidden));
    if (row.FieldType != int(TEntryKind::Code) || row.DataType != int(TCodeKind::UserOperation)
        || (hidden.IsEmptyOrNull() ? false : hidden.AsBoolean()))
        return;
    const QString actionName = MakeComponentName(QStringLiteral("useraction_") + objectName + u'_' + row.Entry);
    // An action left from an earlier load of this object (the cache was cleared while it stayed)
    // is replaced rather than blocking the name. One made by this load is another entry whose
    // name comes out the same: naming the new one fails the load.
    if (TBOUserFuncAction* stale = dm.ALUserFinctions().Find(actionName);
        stale && !load.CreatedActions.Contains(stale) && stale->ObjectName().compare(objectName, Qt::CaseInsensitive) == 0)
        dm.ALUserFinctions().Remove(stale);
    auto* action = new TBOUserFuncAction(&dm);
    try {
        action->SetObjectName(objectName);
        action->SetGroupName(row.Entry);
        action->SetActionKind(TBOUserFuncAction::UserOperation);
        action->setText(RowText(fieldDefs, FieldsColumn::DisplayLabel));
        const QString hint = RowText(fieldDefs, FieldsColumn::Description);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->SetName(actionName);
        if (!row.LinkField.isEmpty())
            action->SetShortCutText(row.LinkField);
        action->SetImageIndex(row.ControlFlags == 0 ? -1 : row.ControlFlags);
    } catch (...) {
        delete action;
        throw;
    }
    dm.ALUserFinctions().Add(action);
    load.CreatedActions.Add(action);
    TDM* module = &dm;
    QObject::connect(action, &TBOUserFuncAction::triggered, action, [module, action]() {
        try {
            UserScriptActionExecute(*module, *action);
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            if (UserOperationErrorHook())
                UserOperationErrorHook()(e);
            else
                ShowErrorBox(e.Message());
        }
    });
    o.SetFieldProperty(row.Entry, QString(PropertyKey::ActionName), TVariant(action->Name()));
}

// 13d. Presentation of the column the entry describes: durations, number formats and ranges.
void PresentColumn(TBizObject& o, const TEntryRow& row)
{
    TField* field = row.FldName.isEmpty() ? nullptr : o.DataSet().FindField(row.FldName);
    if (!field)
        return;
    // The duration bit has the value of the image-list code: a column whose editor code is
    // exactly the image list shows its descriptions, never a duration (its group rows and
    // exports read "Новый", not "1 год 0 мес. 0 дн.").
    if (row.DataType == int(TDataType::Number) && HasFlags(row.ControlFlags, ControlFlag::Duration)
        && NumberEditorCode(row.ControlFlags) != ControlFlag::ImageList)
        field->OnGetText = LengthFieldGetText;
    if (IsNumericKind(field->Kind())) {
        if (row.FieldType == int(TEntryKind::DataColumn) && row.DataType == int(TDataType::Number))
            field->SetDisplayFormat(row.Precession > 0 ? QStringLiteral(",0.") + QString(row.Precession, u'0') : QString());
        field->SetMaxValue(row.MaxValue.IsEmptyOrNull() ? 0.0 : row.MaxValue.AsFloat());
        field->SetMinValue(row.MinValue.IsEmptyOrNull() ? 0.0 : row.MinValue.AsFloat());
    }
}

// 13. The field entries. With shared definitions, a shared entry counts only where the object's
// statement has its column.
void LoadEntries(const TLoad& load, TDataSet& fieldDefs)
{
    TBizObject& o = load.Object;
    const bool sharedDefinitions = HasFlags(o.Flags(), ObjectFlag::SharedFieldDefinitions);
    TEntryRights rights;
    for (fieldDefs.First(); !fieldDefs.Eof(); fieldDefs.Next()) {
        const TEntryRow row = ReadEntryRow(fieldDefs);
        if (row.Entry.isEmpty())
            continue;
        if (sharedDefinitions && RowInteger(fieldDefs, FieldsColumn::ObjId) != o.ObjectId()
            && !o.DataSet().FindField(row.FldName))
            continue;
        StoreEntryProperties(load, rights, fieldDefs, row);
        EnableEventEntry(o, fieldDefs, row);
        CreateUserOperation(load, fieldDefs, row);
        PresentColumn(o, row);
    }
}

// 14. The large-table mode of the flags; both modes at once fail the load.
void SetLargeTableModeOfFlags(TBizObject& o)
{
    if (HasFlags(o.Flags(), ObjectFlag::AlwaysLargeTable))
        o.SetLargeTableMode(TLargeTableMode::Always);
    if (HasFlags(o.Flags(), ObjectFlag::NeverLargeTable)) {
        if (o.LargeTableMode() == TLargeTableMode::Always)
            throw Exception(IncompatibleModesText);
        o.SetLargeTableMode(TLargeTableMode::Never);
    }
}

}  // namespace

std::unique_ptr<TBizObject> LoadBizObject(TDM& dm, const QString& objectName)
{
    TLoaderDataSetsGuard closeLoaderDataSets(dm);
    TCreatedActions createdActions(dm);
    std::unique_ptr<TDataSet> work = dm.CreateDataSet();

    const TDataSet& objects = LocateObjectRow(dm, objectName);                // 1.
    std::unique_ptr<TBizObject> object = NewObject(dm, objects, objectName);  // 2.
    TBizObject& o = *object;
    const TLoad load{dm, objectName, o, *work, createdActions};
    LoadStoredFilter(o, objects);                // 3.
    LoadRights(load);                            // 4.
    SetStatement(o, objects, objectName);        // 5.-9.
    TDataSet& fieldDefs = OpenFieldList(dm, o);  // 10.
    CreateFields(o, objectName);                 // 11.
    HideUndescribedColumns(o);                   // 12.
    LoadEntries(load, fieldDefs);                // 13.
    SetLargeTableModeOfFlags(o);                 // 14.

    // 15.-16. Properties onto the fields, the server filter and the decision, then the rows.
    o.ApplyFieldProperties();
    o.ApplyServerFilter({});
    o.DataSet().Open();
    createdActions.Keep();
    return object;
}
