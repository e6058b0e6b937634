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
        throw EVariantError(QStringLiteral("Could not convert variant of type (Null) into type (%1)").arg(TVariant::TypeName(type)));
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

std::unique_ptr<TBizObject> LoadBizObject(TDM& dm, const QString& objectName)
{
    TLoaderDataSetsGuard closeLoaderDataSets(dm);
    TCreatedActions createdActions(dm);
    std::unique_ptr<TDataSet> work = dm.CreateDataSet();

    // 1. The object row.
    TDataSet& objects = dm.ADSObjects();
    objects.Close();
    objects.SetCommandText(QStringLiteral("select * from tavro_objects"));
    objects.Open();
    if (!objects.Locate(QString(ObjectsColumn::ObjName), TVariant(objectName), TLocateOptions{true, false})) {
        objects.Close();
        throw Exception(ObjectNotFoundText.arg(objectName));
    }

    // 2. The object.
    auto object = std::make_unique<TBizObject>(dm);
    TBizObject& o = *object;
    o.FObjectName = objectName;
    o.FCaption = RequiredObjectValue(objects, ObjectsColumn::Caption, TVarType::String).AsString();
    o.FObjectId = int(RequiredObjectValue(objects, ObjectsColumn::Id, TVarType::Integer).AsInteger());
    o.FFlags = int(RequiredObjectValue(objects, ObjectsColumn::Flags, TVarType::Integer).AsInteger());
    TBoADODataSet& dataSet = o.DataSet();
    dataSet.SetName(objectName);

    // 3. The stored server filter; a damaged one is reported and left out.
    const TVariant storedFilter = ColumnValue(objects, ObjectsColumn::Filter);
    if (!storedFilter.IsEmptyOrNull()) {
        const QByteArray bytes = storedFilter.AsBytes();
        if (!bytes.isEmpty()) {
            try {
                o.FFilter.LoadFromBytes(bytes);
            } catch (const Exception&) {
                ShowErrorBox(o.FCaption + FilterNotLoadedText);
            }
        }
    }

    // 4. The role's rights; granted without a view row and for a null or missing column.
    work->SetCommandText(QStringLiteral("select * from tavro_views where obj_id=:p1 and role=:p2"));
    work->Parameters().ParamByName(QStringLiteral("p1")).SetValue(TVariant(o.FObjectId));
    work->Parameters().ParamByName(QStringLiteral("p2")).SetValue(TVariant(dm.UserRoleId()));
    work->Open();
    if (!work->IsEmpty()) {
        auto right = [&](QLatin1StringView column, bool& granted) {
            if (const TField* field = work->FindField(column); field && !field->IsNull())
                granted = field->AsBoolean();
        };
        right(ViewsColumn::AcAdd, o.FCanAdd);
        right(ViewsColumn::AcEdit, o.FCanEdit);
        right(ViewsColumn::AcDelete, o.FCanDelete);
    }
    work->Close();

    // 5.-9. The statement.
    o.FTableName = RowText(objects, ObjectsColumn::TableName);
    o.FQuery = RowText(objects, ObjectsColumn::Query);
    QString statement;
    if (!o.FQuery.isEmpty())
        statement = o.FQuery;
    else if (!o.FTableName.isEmpty())
        statement = QStringLiteral("select * from ") + o.FTableName;
    const bool sharedDefinitions = HasFlags(o.FFlags, ObjectFlag::SharedFieldDefinitions);
    const QString fieldList = sharedDefinitions
        ? QStringLiteral("select * from tavro_objects_fields where (fld_type=0) or (obj_id=:id) order by v_order")
        : QStringLiteral("select * from tavro_objects_fields where (obj_id=:id)  order by v_order");
    const QString commandText = FormatStatement(statement, SpecialObjectClause(objectName));
    dataSet.SetCommandText(commandText);
    // Without a statement there is nothing to split; reading its columns below reports it.
    if (!commandText.trimmed().isEmpty())
        o.FExpression = std::make_unique<TSelectSqlExpression>(commandText);
    FillSystemParameters(o);

    // 10. The field list.
    TDataSet& fieldDefs = dm.ADSFieldDefs();
    fieldDefs.Close();
    fieldDefs.SetCommandText(fieldList);
    fieldDefs.Parameters().ParamByName(QStringLiteral("id")).SetValue(TVariant(o.FObjectId));
    fieldDefs.Open();

    // 11. The columns, read without rows, become persistent fields.
    ShowHint(LoadingHintText + o.FCaption);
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
        object.reset();
        throw Exception(StructureErrorText.arg(objectName) + QStringLiteral("\n\r") + e.Message());
    }
    ShowHint({});

    // 12. Columns no entry describes stay hidden; a read-only object makes them read-only.
    const bool readOnlyObject = HasFlags(o.FFlags, ObjectFlag::ReadOnly);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        dataSet.Fields(i).SetVisible(false);
        if (readOnlyObject)
            dataSet.Fields(i).SetReadOnly(true);
    }

    // 13. The field entries.
    using namespace PropertyKey;
    auto set = [&](const QString& entry, QLatin1StringView key, const TVariant& value) {
        o.SetFieldProperty(entry, QString(key), value);
    };
    for (fieldDefs.First(); !fieldDefs.Eof(); fieldDefs.Next()) {
        const QString fldName = RowText(fieldDefs, FieldsColumn::FldName);
        const QString identifier = RowText(fieldDefs, FieldsColumn::Identifier);
        const QString entry = identifier.isEmpty() ? fldName : identifier;
        if (entry.isEmpty())
            continue;
        const int entryId = RowInteger(fieldDefs, FieldsColumn::Id);
        if (sharedDefinitions && RowInteger(fieldDefs, FieldsColumn::ObjId) != o.FObjectId && !dataSet.FindField(fldName))
            continue;

        if (!ColumnValue(fieldDefs, FieldsColumn::FldName).IsEmptyOrNull())
            set(entry, DbFieldName, TVariant(fldName));
        set(entry, Hidden, TVariant(false));
        set(entry, ReadOnly, TVariant(false));

        work->SetCommandText(QStringLiteral("select * from tavro_fields_access where field_id=:p1 and role_id=:p2"));
        work->Parameters().ParamByName(QStringLiteral("p1")).SetValue(TVariant(entryId));
        work->Parameters().ParamByName(QStringLiteral("p2")).SetValue(TVariant(dm.UserRoleId()));
        work->Open();
        if (!work->IsEmpty()) {
            if (const TField* view = work->FindField(FieldsAccessColumn::AcView); view && !view->IsNull())
                set(entry, Hidden, TVariant(!view->AsBoolean()));
            if (const TField* edit = work->FindField(FieldsAccessColumn::AcEdit); edit && !edit->IsNull())
                set(entry, ReadOnly, TVariant(!edit->AsBoolean()));
        }
        work->Close();

        const int fieldType = RowInteger(fieldDefs, FieldsColumn::FldType);
        const int dataType = RowInteger(fieldDefs, FieldsColumn::DataType);
        const int controlFlags = RowInteger(fieldDefs, FieldsColumn::EditControlFlags);
        const QString linkField = RowText(fieldDefs, FieldsColumn::LinkField);
        const int precession = RowInteger(fieldDefs, FieldsColumn::Precession);
        const TVariant maxValue = ColumnValue(fieldDefs, FieldsColumn::MaxValue);
        const TVariant minValue = ColumnValue(fieldDefs, FieldsColumn::MinValue);
        const TVariant defaultValue = ColumnValue(fieldDefs, FieldsColumn::DefaultValue);
        set(entry, Id, TVariant(entryId));
        set(entry, FieldType, TVariant(fieldType));
        set(entry, DataType, TVariant(dataType));
        set(entry, DisplayLabel, TVariant(RowText(fieldDefs, FieldsColumn::DisplayLabel)));
        set(entry, DisplayWidth, TVariant(RowInteger(fieldDefs, FieldsColumn::DisplayWidth)));
        set(entry, LinkObject, TVariant(RowText(fieldDefs, FieldsColumn::LinkObject)));
        set(entry, LinkField, TVariant(linkField));
        set(entry, Precession, TVariant(precession));
        set(entry, Required, TVariant(RowInteger(fieldDefs, FieldsColumn::Requied)));
        set(entry, HistList, TVariant(RowText(fieldDefs, FieldsColumn::HistList)));
        set(entry, Properties, TVariant(RowText(fieldDefs, FieldsColumn::FldProperties)));
        set(entry, EditProperties, TVariant(RowText(fieldDefs, FieldsColumn::EditProperties)));
        set(entry, ControlFlags, TVariant(controlFlags));
        set(entry, MaxValue, TVariant(maxValue.IsEmptyOrNull() ? 0.0 : maxValue.AsFloat()));
        set(entry, MinValue, TVariant(minValue.IsEmptyOrNull() ? 0.0 : minValue.AsFloat()));
        if (!defaultValue.IsEmptyOrNull())
            set(entry, DefaultValue, defaultValue);

        // Event entries switch on the moments they run at.
        if (fieldType == int(TEntryKind::EventScript)) {
            switch (TEventKind(dataType)) {
            case TEventKind::BeforeDelete: o.FDeleteQuestion = RowText(fieldDefs, FieldsColumn::Description); break;
            case TEventKind::AfterPost: o.FRunAfterPost = true; break;
            case TEventKind::Insert: o.FRunInsert = true; break;
            case TEventKind::AfterInsertPost: o.FRunAfterInsertPost = true; break;
            case TEventKind::BeforePost: o.FRunBeforePost = true; break;
            case TEventKind::AfterDelete: o.BindAfterDelete(); break;
            case TEventKind::BeforeEdit: o.BindBeforeEdit(); break;
            case TEventKind::AfterEdit: o.BindAfterEdit(); break;
            case TEventKind::FieldChange:
            case TEventKind::FieldValidate:
                if (TField* watched = linkField.isEmpty() ? nullptr : dataSet.FindField(linkField))
                    o.BindFieldEvent(*watched, entry, TEventKind(dataType) == TEventKind::FieldValidate);
                break;
            default: break;
            }
        }

        // User operations become actions of the data module.
        const TVariant hidden = o.GetFieldProperty(entry, QString(Hidden));
        if (fieldType == int(TEntryKind::Code) && dataType == int(TCodeKind::UserOperation)
            && !(hidden.IsEmptyOrNull() ? false : hidden.AsBoolean())) {
            const QString actionName = MakeComponentName(QStringLiteral("useraction_") + objectName + u'_' + entry);
            // An action left from an earlier load of this object (the cache was cleared while
            // it stayed) is replaced rather than blocking the name. One made by this load is
            // another entry whose name comes out the same: naming the new one fails the load.
            if (TBOUserFuncAction* stale = dm.ALUserFinctions().Find(actionName);
                stale && !createdActions.Contains(stale) && stale->ObjectName().compare(objectName, Qt::CaseInsensitive) == 0)
                dm.ALUserFinctions().Remove(stale);
            auto* action = new TBOUserFuncAction(&dm);
            try {
                action->SetObjectName(objectName);
                action->SetGroupName(entry);
                action->SetActionKind(TBOUserFuncAction::UserOperation);
                action->setText(RowText(fieldDefs, FieldsColumn::DisplayLabel));
                const QString hint = RowText(fieldDefs, FieldsColumn::Description);
                action->setToolTip(hint);
                action->setStatusTip(hint);
                action->SetName(actionName);
                if (!linkField.isEmpty())
                    action->SetShortCutText(linkField);
                action->SetImageIndex(controlFlags == 0 ? -1 : controlFlags);
            } catch (...) {
                delete action;
                throw;
            }
            dm.ALUserFinctions().Add(action);
            createdActions.Add(action);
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
            set(entry, ActionName, TVariant(action->Name()));
        }

        // Presentation of the column the entry describes.
        if (TField* field = fldName.isEmpty() ? nullptr : dataSet.FindField(fldName)) {
            // The duration bit has the value of the image-list code: a column whose editor code is
            // exactly the image list shows its descriptions, never a duration (its group rows and
            // exports read "Новый", not "1 год 0 мес. 0 дн.").
            if (dataType == int(TDataType::Number) && HasFlags(controlFlags, ControlFlag::Duration)
                && NumberEditorCode(controlFlags) != ControlFlag::ImageList)
                field->OnGetText = LengthFieldGetText;
            if (IsNumericKind(field->Kind())) {
                if (fieldType == int(TEntryKind::DataColumn) && dataType == int(TDataType::Number))
                    field->SetDisplayFormat(precession > 0 ? QStringLiteral(",0.") + QString(precession, u'0') : QString());
                field->SetMaxValue(maxValue.IsEmptyOrNull() ? 0.0 : maxValue.AsFloat());
                field->SetMinValue(minValue.IsEmptyOrNull() ? 0.0 : minValue.AsFloat());
            }
        }
    }

    // 14. The large-table mode of the flags.
    if (HasFlags(o.FFlags, ObjectFlag::AlwaysLargeTable))
        o.FLargeTableMode = TLargeTableMode::Always;
    if (HasFlags(o.FFlags, ObjectFlag::NeverLargeTable)) {
        if (o.FLargeTableMode == TLargeTableMode::Always)
            throw Exception(IncompatibleModesText);
        o.FLargeTableMode = TLargeTableMode::Never;
    }

    // 15.-16. Properties onto the fields, the server filter and the decision, then the rows.
    o.ApplyFieldProperties();
    o.ApplyServerFilter({});
    dataSet.Open();
    createdActions.Keep();
    return object;
}
