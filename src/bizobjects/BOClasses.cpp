/*
 * Runs a business object over its data set: metadata entries in a property store decide how
 * columns look, which defaults new rows get and which event scripts run. The constructor attaches
 * the record life cycle handlers to the data set, and the handlers for after delete, before edit
 * and after edit are attached later on request. An insertion passes through DataSetBeforeInsert,
 * DataSetNewRecord, DataSetBeforePost and DataSetAfterPost, with FInserting telling them that the
 * row is new. The loader must store the entries before ApplyFieldProperties can carry them over to
 * the fields. Field handlers and clones refer back to the object by raw pointer, so the destructor
 * takes things apart in a fixed order.
 */
#include "bizobjects/BOClasses.h"
#include "bizobjects/PropertyValue.h"

#include "bizobjects/BusyCursor.h"
#include "db/SqlDialect.h"
#include "meta/MetaSchema.h"
#include "bizobjects/RunScript.h"
#include "startup/UDM.h"
#include "startup/UserFuncAction.h"
#include "util/DateTime.h"
#include "util/Environment.h"
#include "util/Flags.h"
#include "util/Names.h"
#include "util/UserInteraction.h"

#include <chrono>

namespace {

const QString EmptyParametersText = QStringLiteral("Попытка обращения к пустым параметрам");
const QString DefaultDeleteQuestion = QStringLiteral("Удалить выделенную запись?");
const QString EmptyRequiredText = QStringLiteral("Поле '%1' не может быть пустым");
const QString SavePendingText = QStringLiteral("Данные в режиме изменения. Сохранить?");

// Deleting several selected rows sends one delete request per row in quick succession; requests
// this close to the previous one are not asked again.
constexpr quint32 DeleteQuestionIntervalMs = 200;

std::function<quint32()>& TickSource()
{
    // Built on first use, so it is ready whenever another unit asks for a tick. An empty function
    // means the real clock.
    static std::function<quint32()> source;
    return source;
}

// The object's own stamps and defaults go into the row even where the presentation made the
// column read-only (object flags bit 1, an entry's "readonly"): those rules are for the user.
void AssignStamp(TField& field, const TVariant& value)
{
    // The flag is lifted for this one assignment and put back on both ways out. Without the catch,
    // a value the field refuses would leave a read-only column open to the user.
    const bool readOnly = field.ReadOnly();
    field.SetReadOnly(false);
    try {
        field.SetValue(value);
    } catch (...) {
        field.SetReadOnly(readOnly);
        throw;
    }
    field.SetReadOnly(readOnly);
}

// The text before the first carriage return (or line feed); the whole text when there is none.
QString FirstLine(const QString& list)
{
    // "Yes\r\nNo" gives "Yes"; a list that begins with a line break gives an empty text.
    qsizetype end = list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == u'\r' || list[i] == u'\n') {
            end = i;
            break;
        }
    }
    return list.left(end);
}

}  // namespace

quint32 BizObjectTickCount()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the tick wraps to 0 after about 49.7 days. Callers must
    // compare ticks by unsigned subtraction and not by order.
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Passing an empty function brings the steady clock back.
void SetBizObjectTickSource(std::function<quint32()> source) { TickSource() = std::move(source); }

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TBizObject::TBizObject(TDM& dm)
    : FDM(dm),
      FDataSet(std::make_unique<TBoADODataSet>(this, &dm.Conn())),
      FDataSource(std::make_unique<TDataSource>(FDataSet.get())),
      FCommand(std::make_unique<TCommand>(&dm.Conn()))
{
    FDataSet->SetCommandTimeout(600);
    FDataSet->SetCacheSize(dm.ADOCacheSize());
    // The handlers capture this, so they must be taken off before the object's members go; the
    // destructor does that.
    FDataSet->BeforeDelete = [this](TDataSet& d) { DataSetBeforeDelete(d); };
    FDataSet->OnNewRecord = [this](TDataSet& d) { DataSetNewRecord(d); };
    FDataSet->AfterPost = [this](TDataSet& d) { DataSetAfterPost(d); };
    FDataSet->BeforePost = [this](TDataSet& d) { DataSetBeforePost(d); };
    FDataSet->BeforeInsert = [this](TDataSet& d) { DataSetBeforeInsert(d); };
    FDataSet->BeforeCancel = [this](TDataSet& d) { DataSetBeforeCancel(d); };
    // Closing the data set drops a pending new row just as cancelling it does.
    FDataSet->BeforeClose = [this](TDataSet& d) { DataSetBeforeCancel(d); };
}

// Looks at the stored entries rather than at the FRun flags, and does not ask whether the pending
// row is new. One entry of a post-time kind in a language other than SQL is enough for true.
bool TBizObject::PostRunsScriptsThatCannotRun() const
{
    if (HasScriptHost())
        return false;
    const QString fieldTypeKey = QString(Meta::PropertyKey::FieldType);
    const QString dataTypeKey = QString(Meta::PropertyKey::DataType);
    const QString languageKey = QString(Meta::PropertyKey::LinkObject);
    for (const TEntry& entry : FFields) {
        if (PropertyInteger(GetFieldProperty(entry.Name, fieldTypeKey)) != int(Meta::TEntryKind::EventScript))
            continue;
        switch (Meta::TEventKind(PropertyInteger(GetFieldProperty(entry.Name, dataTypeKey)))) {
        // Insert belongs here because DataSetBeforePost runs that kind once more when a new row is
        // posted.
        case Meta::TEventKind::Insert:
        case Meta::TEventKind::BeforePost:
        case Meta::TEventKind::AfterInsertPost:
        case Meta::TEventKind::AfterPost:
            if (PropertyText(GetFieldProperty(entry.Name, languageKey)).toUpper() != QLatin1StringView("SQL"))
                return true;
            break;
        default: break;
        }
    }
    return false;
}

TBizObject::~TBizObject()
{
    // Outside Browse a row is still being inserted or edited. The handlers are still attached at
    // this point, so a Post here goes through the same checks and scripts as any other.
    if (FDataSet->Active() && FDataSet->State() != TDataSetState::Browse) {
        try {
            // A row whose post runs scripts is saved only while they can run: without the script
            // host its validation would be skipped, so it is dropped as an answered "no" drops it.
            if (!PostRunsScriptsThatCannotRun() && Dialogs().AskYesNo(SavePendingText, FCaption, TMsgIcon::Information))
                FDataSet->Post();
            else
                FDataSet->Cancel();
        } catch (const EAbort&) {
            // An event script refused the row: a refusal says nothing.
        } catch (const Exception& e) {
            // The row cannot be saved; say why rather than lose it without a word.
            Dialogs().ShowError(e.Message(), FCaption);
        } catch (...) {
        }
        // A Post that failed leaves the row pending, so it is dropped here. Nothing may leave a
        // destructor as an exception, hence the catch around this second attempt too.
        try {
            if (FDataSet->State() != TDataSetState::Browse)
                FDataSet->Cancel();
        } catch (...) {
        }
    }
    // No reaction of a half-destroyed object may run while the data sets go.
    for (TDataSet::TEvent* event :
         {&FDataSet->BeforeDelete, &FDataSet->OnNewRecord, &FDataSet->AfterPost, &FDataSet->BeforePost, &FDataSet->BeforeInsert,
          &FDataSet->BeforeCancel, &FDataSet->BeforeClose, &FDataSet->AfterDelete, &FDataSet->BeforeEdit, &FDataSet->AfterEdit})
        *event = nullptr;
    // These handlers hold raw pointers to the events in FFieldEvents, which in turn point to this
    // object.
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        FDataSet->Fields(i).OnChange = nullptr;
        FDataSet->Fields(i).OnValidate = nullptr;
    }
    // Each clone's data source points to its data set, so the sources go first. Left to the member
    // order it would be the reverse: FCloneDataSets is declared after FClones and would be
    // destroyed before it.
    FClones.clear();
    FCloneDataSets.clear();
    FFields.clear();
    FDataSet->Close();
}

// ---------------------------------------------------------------------------------------------
// Property store

const TBizObject::TEntry* TBizObject::FindEntry(const QString& entryName) const
{
    // The pointer returned leads into the FFields vector. Adding an entry may move the vector's
    // contents, so do not keep the pointer across SetFieldProperty.
    const auto it = FEntryIndex.constFind(entryName.toUpper());
    return it == FEntryIndex.constEnd() ? nullptr : &FFields[size_t(it.value())];
}

TVariant TBizObject::GetFieldProperty(const QString& entryName, const QString& key) const
{
    // An empty name is a caller's mistake and raises, while an unknown entry or key is a normal
    // answer and gives an unassigned value.
    if (entryName.isEmpty() || key.isEmpty())
        throw Exception(EmptyParametersText);
    const TEntry* entry = FindEntry(entryName);
    if (!entry)
        return TVariant();
    const auto it = entry->Properties.find(key.toUpper());
    return it == entry->Properties.end() ? TVariant() : it->second.Value;
}

void TBizObject::SetFieldProperty(const QString& entryName, const QString& key, const TVariant& value)
{
    if (entryName.isEmpty() || key.isEmpty())
        throw Exception(EmptyParametersText);
    const QString name = entryName.toUpper();
    auto it = FEntryIndex.constFind(name);
    // A new entry goes to the end and its position is recorded under the upper-cased name: the
    // third entry gets index 2. Appending keeps the indexes already handed out valid; inserting in
    // the middle or sorting FFields would break FEntryIndex.
    if (it == FEntryIndex.constEnd()) {
        FFields.push_back(TEntry{name, {}});
        it = FEntryIndex.insert(name, int(FFields.size()) - 1);
    }
    // Creates the key when it is missing and overwrites the value when it is there.
    FFields[size_t(it.value())].Properties[key.toUpper()].Value = value;
}

QString TBizObject::GetFieldName(int index) const
{
    if (index < 0 || index >= int(FFields.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FFields[size_t(index)].Name;
}

bool TBizObject::HasField(const QString& entryName) const { return FindEntry(entryName) != nullptr; }

// The entry of the same name wins if its column matches, and the caller's spelling comes back.
// Otherwise the first entry in storing order with that column answers, in the spelling of the
// metadata: asked for "client", an entry "CL" on column "Client" gives "Client". No match gives an
// empty text.
QString TBizObject::FieldNameByDbName(const QString& name) const
{
    const QString dbKey = QString(Meta::PropertyKey::DbFieldName).toUpper();
    if (const TEntry* own = FindEntry(name)) {
        const auto it = own->Properties.find(dbKey);
        if (it != own->Properties.end() && PropertyText(it->second.Value).compare(name, Qt::CaseInsensitive) == 0)
            return name;
    }
    for (const TEntry& entry : FFields) {
        const auto it = entry.Properties.find(dbKey);
        if (it == entry.Properties.end())
            continue;
        const QString column = PropertyText(it->second.Value);
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Record life cycle

void TBizObject::RunEventKind(int eventKind) { RunScript({}, TVariantArray{TVariant(0)}, eventKind); }

void TBizObject::DataSetBeforeInsert(TDataSet&)
{
    // Set before the script runs and also when no Insert entry exists, because the later steps
    // rely on it either way.
    FInserting = true;
    if (!FRunInsert)
        return;
    try {
        RunEventKind(int(Meta::TEventKind::Insert));
    } catch (...) {
        // The insertion does not start, so nothing is being inserted.
        FInserting = false;
        throw;
    }
}

void TBizObject::DataSetNewRecord(TDataSet& dataSet)
{
    // The order matters: stamps first, then the column defaults, then the NewRow script, which
    // finds the row filled and can still change it. The defaults loop visits the stamped columns
    // too, so a default stored for one of them replaces the stamp.
    try {
        if (TField* id = dataSet.FindField(Meta::DataColumn::Id))
            AssignStamp(*id, TVariant(FDM.NextBlockId(FObjectName, FIdBlock)));
        if (TField* version = dataSet.FindField(Meta::DataColumn::SfVersion))
            AssignStamp(*version, TVariant(0));
        if (TField* guid = dataSet.FindField(Meta::DataColumn::SfGuid))
            AssignStamp(*guid, TVariant(NewGuidString()));

        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            TField& field = dataSet.Fields(i);
            const QString& name = field.FieldName();
            // A required date column takes the current moment, and a default from the metadata is
            // not looked at.
            if (field.Required() && IsDateTimeKind(field.Kind())) {
                AssignStamp(field, TVariant::FromDateTime(Now()));
                continue;
            }
            const TEntry* entry = FindEntry(name);
            if (!entry)
                continue;
            // A fixed-list text column starts with the first line of its list. With an empty list
            // it stays unset, and its DefaultValue is ignored in both cases.
            if (field.Kind() == TFieldKind::String
                && HasFlags(PropertyInteger(GetFieldProperty(name, QString(Meta::PropertyKey::ControlFlags))),
                            Meta::ControlFlag::FixedList)) {
                const QString list = PropertyText(GetFieldProperty(name, QString(Meta::PropertyKey::HistList)));
                if (!list.isEmpty())
                    AssignStamp(field, TVariant(FirstLine(list)));
                continue;
            }
            const TVariant defaultValue = GetFieldProperty(name, QString(Meta::PropertyKey::DefaultValue));
            // Only an unassigned value means that there is no default; a stored null is assigned
            // like any other value.
            if (!defaultValue.IsUnassigned())
                AssignStamp(field, defaultValue);
        }
        RunEventKind(int(Meta::TEventKind::NewRow));
    } catch (...) {
        FInserting = false;
        throw;
    }
}

void TBizObject::DataSetBeforeEdit(TDataSet& dataSet)
{
    // Administrators may edit marked rows. For others a null mark counts as editable, and Abort
    // stops the edit before the BeforeEdit scripts run.
    if (!FDM.UserIsAdmin()) {
        if (TField* readOnlyRow = dataSet.FindField(Meta::DataColumn::SfRo)) {
            if (!readOnlyRow->IsNull() && readOnlyRow->AsBoolean())
                Abort();
        }
    }
    RunEventKind(int(Meta::TEventKind::BeforeEdit));
}

void TBizObject::DataSetBeforePost(TDataSet& dataSet)
{
    if (TField* version = dataSet.FindField(Meta::DataColumn::SfVersion)) {
        // Rows made through DataSetNewRecord already carry 0, so the query behind NextVersion is
        // spent only on rows whose version is null.
        if (version->IsNull())
            AssignStamp(*version, TVariant(NextVersion()));
    }
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        // Catches the empty but non-null text in a required column. This comes before the scripts
        // below, so a script run by this post cannot fill the gap in time.
        if (field.Required() && field.Kind() == TFieldKind::String && !field.IsNull() && field.AsString().isEmpty())
            throw EDatabaseError(EmptyRequiredText.arg(field.DisplayLabel()));
    }
    if (FInserting && FRunInsert)
        RunEventKind(int(Meta::TEventKind::Insert));
    if (FRunBeforePost)
        RunEventKind(int(Meta::TEventKind::BeforePost));
}

void TBizObject::DataSetAfterPost(TDataSet&)
{
    // The flag is read and cleared in one step before any script runs, so a script that raises
    // cannot leave the object believing that it is still inserting. A new row runs AfterInsertPost
    // first and then AfterPost.
    const bool wasInserting = std::exchange(FInserting, false);
    if (wasInserting && FRunAfterInsertPost)
        RunEventKind(int(Meta::TEventKind::AfterInsertPost));
    if (FRunAfterPost)
        RunEventKind(int(Meta::TEventKind::AfterPost));
    // Clones are re-read last, so that they also show what the scripts changed.
    for (const auto& clone : FCloneDataSets)
        if (clone->Active())
            clone->Refresh();
}

void TBizObject::DataSetBeforeCancel(TDataSet& dataSet)
{
    // A cancelled (or closed) insertion leaves no new row behind: the next post is of an
    // existing row.
    if (dataSet.State() == TDataSetState::Insert)
        FInserting = false;
}

void TBizObject::DataSetBeforeDelete(TDataSet&)
{
    if (FDeleteQuestion.isEmpty())
        FDeleteQuestion = DefaultDeleteQuestion;
    const quint32 now = BizObjectTickCount();
    // The unsigned difference stays right across the wrap: a last tick of 4294967280 and a current
    // one of 100 give 116 ms, so nothing is asked. FLastDeleteTickSet makes the first deletion ask
    // whatever the clock shows.
    if (!FLastDeleteTickSet || quint32(now - FLastDeleteTick) > DeleteQuestionIntervalMs) {
        const bool yes = Dialogs().AskYesNo(FDeleteQuestion, FCaption, TMsgIcon::Information);
        // Read again because the dialog may have stood open for seconds; with the tick taken
        // before it, the next row of the same selection would be asked about anew.
        FLastDeleteTick = BizObjectTickCount();
        FLastDeleteTickSet = true;
        if (!yes)
            Abort();
    } else {
        // The window slides with each row: fifty rows deleted 150 ms apart take over seven seconds
        // and still ask once.
        FLastDeleteTick = now;
    }
    RunEventKind(int(Meta::TEventKind::BeforeDelete));
}

void TBizObject::SetIdentity(const QString& objectName, const QString& caption, int objectId, int flags)
{
    FObjectName = objectName;
    FCaption = caption;
    FObjectId = objectId;
    FFlags = flags;
}

void TBizObject::SetRights(bool canAdd, bool canEdit, bool canDelete)
{
    FCanAdd = canAdd;
    FCanEdit = canEdit;
    FCanDelete = canDelete;
}

void TBizObject::SetSource(const QString& tableName, const QString& query)
{
    FTableName = tableName;
    FQuery = query;
}

void TBizObject::EnableEventKind(int eventKind)
{
    // The first four kinds only set flags, since their handlers are attached from the start; the
    // other three attach a handler. NewRow and BeforeDelete entries need no enabling, as their
    // handlers run them unconditionally.
    switch (Meta::TEventKind(eventKind)) {
    case Meta::TEventKind::AfterPost: FRunAfterPost = true; break;
    case Meta::TEventKind::Insert: FRunInsert = true; break;
    case Meta::TEventKind::AfterInsertPost: FRunAfterInsertPost = true; break;
    case Meta::TEventKind::BeforePost: FRunBeforePost = true; break;
    case Meta::TEventKind::AfterDelete: BindAfterDelete(); break;
    case Meta::TEventKind::BeforeEdit: BindBeforeEdit(); break;
    case Meta::TEventKind::AfterEdit: BindAfterEdit(); break;
    default: break;
    }
}

void TBizObject::BindAfterDelete()
{
    FDataSet->AfterDelete = [this](TDataSet&) { RunEventKind(int(Meta::TEventKind::AfterDelete)); };
}

void TBizObject::BindBeforeEdit()
{
    // The handler also holds the read-only row guard, so binding it switches on the guard together
    // with the scripts.
    FDataSet->BeforeEdit = [this](TDataSet& d) { DataSetBeforeEdit(d); };
}

void TBizObject::BindAfterEdit()
{
    FDataSet->AfterEdit = [this](TDataSet&) { RunEventKind(int(Meta::TEventKind::AfterEdit)); };
}

void TBizObject::BindFieldEvent(TField& field, const QString& entryName, bool validation)
{
    // The field's handler keeps a raw pointer to the event. The vector holds it through
    // unique_ptr, so the event stays in place when the vector grows. Binding a field again
    // replaces its handler, and the earlier event lives on until the object goes.
    FFieldEvents.push_back(std::make_unique<TFieldChangeEvent>(entryName, this));
    TFieldChangeEvent* event = FFieldEvents.back().get();
    auto handler = [event](TField& changed) { event->FieldChanged(changed); };
    if (validation)
        field.OnValidate = handler;
    else
        field.OnChange = handler;
}

void TFieldChangeEvent::FieldChanged(TField& field)
{
    // Kind 0 goes along because the entry is addressed by name.
    FObject->RunScript(FEntryName, TVariantArray{field.Value()}, 0);
    HideScriptProgress();
}

void TEditButtonEvent::ButtonClick(int buttonIndex)
{
    FObject->RunScript(FEntryName, TVariantArray{TVariant(buttonIndex)}, 0);
    HideScriptProgress();
}

// ---------------------------------------------------------------------------------------------
// Other operations

int TBizObject::NextVersion()
{
    if (FTableName.isEmpty())
        return 0;
    // A data set of its own leaves the object's cursor and pending row untouched.
    std::unique_ptr<TDataSet> work = FDM.CreateDataSet();
    // The table name comes from metadata: quoted, it can only ever name a table.
    work->SetCommandText(QStringLiteral("select max(sf_version) as maxver from ") + FDM.Conn().Dialect().QuoteName(FTableName));
    work->Open();
    const TVariant maximum = work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
    work->Close();
    // max() over a table without rows yields null, which gives 1; a highest version of 7 gives 8.
    return maximum.IsEmptyOrNull() ? 1 : int(maximum.AsInteger()) + 1;
}

void TBizObject::ApplyFieldProperties()
{
    using namespace Meta::PropertyKey;
    // The data set must already have its fields: an entry whose column is not found there is
    // passed over without an error.
    for (const TEntry& entry : FFields) {
        const qint64 kind = PropertyInteger(GetFieldProperty(entry.Name, QString(FieldType)));
        if (kind != int(Meta::TEntryKind::DataColumn) && kind != int(Meta::TEntryKind::LinkColumn))
            continue;
        const QString column = PropertyText(GetFieldProperty(entry.Name, QString(DbFieldName)));
        TField* field = column.isEmpty() ? nullptr : FDataSet->FindField(column);
        if (!field)
            continue;
        // A field is named once; calling this again only renews the presentation below.
        if (!FFieldComponentNames.contains(field)) {
            const QString componentName = MakeComponentName(QStringLiteral("fld_") + FObjectName + field->FieldName());
            if (!IsValidComponentName(componentName))
                throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(componentName));
            FFieldComponentNames.insert(field, componentName);
        }
        field->SetVisible(true);
        field->SetDisplayLabel(PropertyText(GetFieldProperty(entry.Name, QString(DisplayLabel))));
        const qint64 width = PropertyInteger(GetFieldProperty(entry.Name, QString(DisplayWidth)));
        // A missing or zero width keeps the width the field already has.
        if (width > 0)
            field->SetDisplayWidth(int(width));
        field->SetRequired(PropertyInteger(GetFieldProperty(entry.Name, QString(Required))) == 1);
        const TVariant readOnly = GetFieldProperty(entry.Name, QString(ReadOnly));
        field->SetReadOnly(!readOnly.IsEmptyOrNull() && readOnly.AsBoolean());
    }
}

void TBizObject::BeginUpdate()
{
    // Each call needs its EndUpdate, also when the work in between raises; otherwise the views
    // stay detached and the busy cursor stays on.
    FDataSet->DisableControls();
    BeginBusyCursor();
}

void TBizObject::EndUpdate()
{
    FDataSet->EnableControls();
    EndBusyCursor();
}

void TBizObject::Refresh(bool closeAndOpen)
{
    if (closeAndOpen) {
        // Closing fires BeforeClose, so a pending new row is forgotten and FInserting is cleared
        // before the rows are opened again.
        FDataSet->Close();
        FDataSet->Open();
    } else {
        FDataSet->Refresh();
    }
}

TDataSource* TBizObject::CreateClone()
{
    auto clone = std::make_unique<TBoADODataSet>(this, &FDM.Conn());
    clone->Clone(*FDataSet);
    // Fields are paired by position, and the smaller count guards against reading past the end of
    // either set.
    const int count = std::min(clone->FieldCount(), FDataSet->FieldCount());
    for (int i = 0; i < count; ++i) {
        clone->Fields(i).SetDisplayLabel(FDataSet->Fields(i).DisplayLabel());
        clone->Fields(i).SetDisplayWidth(FDataSet->Fields(i).DisplayWidth());
    }
    // The source takes the raw pointer before ownership moves into FCloneDataSets; the data set
    // itself does not move, so the pointer stays good. The object owns both, and callers must not
    // delete the source returned.
    FClones.push_back(std::make_unique<TDataSource>(clone.get()));
    FCloneDataSets.push_back(std::move(clone));
    return FClones.back().get();
}
