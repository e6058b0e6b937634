// TDataSet: set-up, open and close, fields, navigation, locate and the index, editing states,
// refresh and the other cursors over the same rows. Reading the statement is in
// DataSetStatement.cpp, writing back in DataSetWriteBack.cpp.

#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include "db/DataSetPending.h"
#include "db/DbDriver.h"

#include <algorithm>

namespace {

const TVariant& NullValue()
{
    static const TVariant value = TVariant::Null();
    return value;
}

// Text that identifies equal values for the field-name index: numbers by value.
QString IndexKey(const TVariantArray& values)
{
    QString key;
    for (const TVariant& v : values) {
        if (v.IsEmptyOrNull())
            key += QStringLiteral("\x01N");
        else if (v.IsNumeric() || v.IsDateTime())
            key += u'n' + QString::number(v.AsFloat(), 'g', 17);
        else if (v.Type() == TVarType::Bytes)
            key += u'b' + QString::fromLatin1(v.AsBytes().toHex());
        else
            key += u's' + v.AsString();
        key += QChar(2);
    }
    return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

TDataSet::TDataSet(TConnection* connection) : FPending(std::make_unique<TPendingChange>()) { SetConnection(connection); }

bool TDataSet::Modified() const { return FPending->Modified; }

TDataSet::~TDataSet()
{
    // Views may outlive the data set (a window torn down after its session); they let go here.
    const std::vector<TDataSetObserver*> observers = FObservers;
    for (TDataSetObserver* observer : observers)
        if (std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end())
            observer->DataSetEvent(*this, TDataEvent::DataSetDestroyed, nullptr);
    FObservers.clear();
    DetachRows();
    if (FConnection)
        FConnection->UnregisterClient(this);
}

void TDataSet::SetConnection(TConnection* connection)
{
    if (connection == FConnection)
        return;
    Close();
    if (FConnection)
        FConnection->UnregisterClient(this);
    FConnection = connection;
    if (FConnection)
        FConnection->RegisterClient(this);
}

void TDataSet::SetCommandText(const QString& text)
{
    Close();
    FCommandText = text;
    FParams.ParseSql(text);
}

void TDataSet::SetCursorLocation(TCursorLocation location) { FCursorLocation = location; }

void TDataSet::ConnectionClosing()
{
    try {
        Close();
    } catch (...) {
        DetachRows();
        FState = TDataSetState::Inactive;
    }
}

void TDataSet::ConnectionDestroyed()
{
    ConnectionClosing();
    FConnection = nullptr;
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(DbMessages::DataSetClosed());
}

void TDataSet::CheckEditing() const
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDatabaseError(DbMessages::NotEditing());
}

bool TDataSet::CanModify() const
{
    return Active() && !FReadOnly && FRows && (FRows->Connection == nullptr || FRows->KeyColumn >= 0);
}

void TDataSet::CheckCanModify() const
{
    CheckActive();
    if (!CanModify())
        throw EDatabaseError(DbMessages::DataSetReadOnly());
}

void TDataSet::SetState(TDataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    Notify(TDataEvent::StateChanged);
}

void TDataSet::AddObserver(TDataSetObserver* observer)
{
    if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
        FObservers.push_back(observer);
}

void TDataSet::RemoveObserver(TDataSetObserver* observer)
{
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

void TDataSet::EnableControls()
{
    if (FDisableCount > 0 && --FDisableCount == 0)
        Notify(TDataEvent::DataSetReread);
}

void TDataSet::Notify(TDataEvent event, TField* field)
{
    if (FDisableCount > 0 || FObservers.empty())
        return;
    std::vector<TDataSetObserver*> observers = FObservers;
    for (TDataSetObserver* observer : observers)
        if (std::find(FObservers.begin(), FObservers.end(), observer) != FObservers.end())
            observer->DataSetEvent(*this, event, field);
}

// ---------------------------------------------------------------------------------------------
// Fields from the statement (reading it: DataSetStatement.cpp)

QVector<TFieldDef> TDataSet::ReadFieldDefs()
{
    std::shared_ptr<TRowSet> rows = Active() ? FRows : Execute(false);
    QVector<TFieldDef> defs;
    for (const TColumnInfo& c : rows->Columns) {
        if (c.Hidden)
            continue;
        defs.push_back(TFieldDef{c.Name, c.Kind, c.Size, c.Required, c.DeclaredType});
    }
    return defs;
}

void TDataSet::CreateFields()
{
    std::shared_ptr<TRowSet> rows = Active() ? FRows : Execute(false);
    FFields.clear();
    for (int i = 0; i < rows->Columns.size(); ++i)
        if (!rows->Columns[i].Hidden)
            FFields.push_back(std::make_unique<TField>(*this, i, rows->Columns[i]));
    FPersistentFields = true;
}

void TDataSet::BindFields()
{
    const QVector<TColumnInfo>& columns = FRows->Columns;
    if (FFields.empty() || !FPersistentFields) {
        FFields.clear();
        FPersistentFields = false;
        for (int i = 0; i < columns.size(); ++i)
            if (!columns[i].Hidden)
                FFields.push_back(std::make_unique<TField>(*this, i, columns[i]));
        return;
    }
    for (auto& field : FFields) {
        int found = -1;
        for (int i = 0; i < columns.size() && found < 0; ++i)
            if (!columns[i].Hidden && columns[i].Name.compare(field->FName, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw EDatabaseError(DbMessages::FieldNotFound().arg(field->FName));
        field->FColumn = found;
        field->FWritable = columns[found].Writable;
    }
}

// Tells every other cursor over the rows of a change. A cursor told may make its observers close
// or free other cursors, so each is told only while it is still attached to these rows.
template <typename Tell>
void TellOtherCursors(const std::shared_ptr<TRowSet>& rows, const TDataSet* self, Tell tell)
{
    const std::vector<TDataSet*> snapshot = rows->Cursors;
    for (TDataSet* other : snapshot)
        if (other != self && std::find(rows->Cursors.begin(), rows->Cursors.end(), other) != rows->Cursors.end())
            tell(other);
}

void TDataSet::AttachRows(std::shared_ptr<TRowSet> rows)
{
    DetachRows();
    FRows = std::move(rows);
    FRows->Cursors.push_back(this);
    FUpdateStatement = nullptr;
    FCacheRow = -2;
    FIndexGeneration = ~quint64(0);
}

void TDataSet::DetachRows()
{
    if (!FRows)
        return;
    auto& cursors = FRows->Cursors;
    cursors.erase(std::remove(cursors.begin(), cursors.end(), this), cursors.end());
    FRows.reset();
    FUpdateStatement = nullptr;
    FCurrent = -1;
    FCacheRow = -2;
    FPending->Clear();
    FIndex.clear();
}

// ---------------------------------------------------------------------------------------------
// Open and close

void TDataSet::Open()
{
    if (Active())
        return;
    try {
        Fire(BeforeOpen);
        OpenOnRows(Execute(true));
    } catch (const EAbort&) {
    }
}

// The common end of Open and Clone: the rows attached, the fields bound, the first record current.
void TDataSet::OpenOnRows(std::shared_ptr<TRowSet> rows)
{
    AttachRows(std::move(rows));
    try {
        BindFields();
    } catch (...) {
        DetachRows();
        throw;
    }
    FState = TDataSetState::Browse;
    InternalFirst();
    Notify(TDataEvent::DataSetOpened);
    Fire(AfterOpen);
    if (!IsEmpty())
        Fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    try {
        Fire(BeforeClose);
        DetachRows();
        if (!FPersistentFields)
            FFields.clear();
        FPending->Modified = false;
        FState = TDataSetState::Inactive;
        FBof = FEof = true;
        Notify(TDataEvent::DataSetClosed);
        Fire(AfterClose);
    } catch (const EAbort&) {
    }
}

void TDataSet::Clone(TDataSet& source)
{
    source.CheckActive();
    if (&source == this)
        return;
    Close();
    try {
        Fire(BeforeOpen);
        if (source.FConnection != FConnection) {
            if (FConnection)
                FConnection->UnregisterClient(this);
            FConnection = source.FConnection;
            if (FConnection)
                FConnection->RegisterClient(this);
        }
        FCommandText = source.FCommandText;
        FParams = source.FParams;
        FCursorLocation = source.FCursorLocation;
        FCacheSize = source.FCacheSize;
        FCommandTimeout = source.FCommandTimeout;
        OpenOnRows(source.FRows);
    } catch (const EAbort&) {
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

TField& TDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(FFields.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *FFields[size_t(index)];
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& field : FFields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        throw EDatabaseError(DbMessages::FieldNotFound().arg(name));
    return *field;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& field : FFields)
        names << field->FieldName();
    return names;
}

const TVariant& TDataSet::ColumnValue(int column) const
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return column < FPending->Values.size() ? FPending->Values[column] : NullValue();
    if (!FRows || FCurrent < 0 || FCurrent >= int(FRows->Rows.size()))
        return NullValue();
    if (FCacheRow != FCurrent || FCacheGeneration != FRows->Generation) {
        RecordCodec::Decode(FRows->Rows[size_t(FCurrent)].Data, FRows->Columns, FCache);
        FCacheRow = FCurrent;
        FCacheGeneration = FRows->Generation;
    }
    return FCache[column];
}

TVariant TDataSet::ColumnOldValue(int column) const
{
    if (FState == TDataSetState::Edit)
        return FPending->Original[column];
    if (FState == TDataSetState::Insert)
        return TVariant::Null();
    return ColumnValue(column);
}

void TDataSet::SetColumnValue(TField& field, const TVariant& value)
{
    CheckEditing();
    if (field.ReadOnly() || !field.FWritable)
        throw EDatabaseError(DbMessages::FieldReadOnly().arg(field.DisplayLabel()));
    const int column = field.FColumn;
    TVariant converted = field.Converted(value);
    field.CheckLength(converted);
    TVariant previous = FPending->Values[column];
    bool wasAssigned = FPending->Assigned[size_t(column)];
    FPending->Values[column] = converted;
    FPending->Assigned[size_t(column)] = true;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            FPending->Values[column] = previous;
            FPending->Assigned[size_t(column)] = wasAssigned;
            throw;
        }
    }
    FPending->Modified = true;
    Notify(TDataEvent::FieldChanged, &field);
    if (field.OnChange)
        field.OnChange(field);
}

// ---------------------------------------------------------------------------------------------
// Navigation

bool TDataSet::IsEmpty() const
{
    if (!FRows)
        return true;
    if (FState == TDataSetState::Insert)
        return false;
    return FRows->Rows.empty() && (FRows->Complete || !FRows->EnsureRow(0));
}

int TDataSet::RecNo() const
{
    if (FState == TDataSetState::Insert)
        return FPending->InsertAt + 1;
    return FCurrent + 1;
}

int TDataSet::RecordCount() const
{
    CheckActive();
    if (FRows->Complete)
        return int(FRows->Rows.size());
    if (FRows->KnownCount >= 0)
        return int(FRows->KnownCount);
    // A server cursor counts without fetching: the same statement, counted by the engine.
    std::unique_ptr<TDbStatement> count = FConnection->Driver().TryPrepare(
        QStringLiteral("select count(*) from (") + FRows->Sql + QStringLiteral(") as counted"), TPrepareUse::Once);
    if (!count) {
        FRows->FetchAll();
        return int(FRows->Rows.size());
    }
    FRows->Params.Bind(*count);
    TConnection::TTimeoutGuard guard(*FConnection, FCommandTimeout < 0 ? FConnection->CommandTimeout() : FCommandTimeout);
    FRows->KnownCount = count->Step() ? count->ColumnInteger(0) : 0;
    return int(FRows->KnownCount);
}

void TDataSet::InternalFirst()
{
    FCurrent = FRows && FRows->EnsureRow(0) ? 0 : -1;
    FBof = true;
    FEof = FCurrent < 0;
}

void TDataSet::First()
{
    CheckActive();
    try {
        CheckBrowseMode();
        Fire(BeforeScroll);
        int old = FCurrent;
        InternalFirst();
        if (old != FCurrent)
            Notify(TDataEvent::RecordMoved);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}

void TDataSet::Last()
{
    CheckActive();
    try {
        CheckBrowseMode();
        Fire(BeforeScroll);
        FRows->FetchAll();
        int old = FCurrent;
        FCurrent = int(FRows->Rows.size()) - 1;
        FEof = true;
        FBof = FCurrent < 0;
        if (old != FCurrent)
            Notify(TDataEvent::RecordMoved);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    int moved = 0;
    try {
        CheckBrowseMode();
        Fire(BeforeScroll);
        if (distance > 0 && !FEof) {
            FBof = false;
            while (moved < distance) {
                if (FCurrent < 0 || !FRows->EnsureRow(FCurrent + 1)) {
                    FEof = true;
                    break;
                }
                ++FCurrent;
                ++moved;
            }
        } else if (distance < 0 && !FBof) {
            FEof = false;
            while (moved > distance) {
                if (FCurrent <= 0) {
                    FBof = true;
                    break;
                }
                --FCurrent;
                --moved;
            }
        }
        if (moved != 0)
            Notify(TDataEvent::RecordMoved);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
    return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    try {
        CheckBrowseMode();
        if (recNo < 1 || !FRows->EnsureRow(recNo - 1))
            return;
        Fire(BeforeScroll);
        int old = FCurrent;
        FCurrent = recNo - 1;
        FBof = FEof = false;
        if (old != FCurrent)
            Notify(TDataEvent::RecordMoved);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}

bool TDataSet::ReadRecord(int recNo, TVariantArray& values) const
{
    CheckActive();
    if (recNo < 1 || !FRows->EnsureRow(recNo - 1))
        return false;
    TVariantArray stored;
    RecordCodec::Decode(FRows->Rows[size_t(recNo - 1)].Data, FRows->Columns, stored);
    values.resize(int(FFields.size()));
    for (int i = 0; i < int(FFields.size()); ++i)
        values[i] = stored[FFields[size_t(i)]->FColumn];
    return true;
}

bool TDataSet::ReadRecordValue(int recNo, int fieldIndex, TVariant& value) const
{
    CheckActive();
    if (fieldIndex < 0 || fieldIndex >= int(FFields.size()) || recNo < 1 || !FRows->EnsureRow(recNo - 1))
        return false;
    value = RecordCodec::DecodeColumn(FRows->Rows[size_t(recNo - 1)].Data, FRows->Columns, FFields[size_t(fieldIndex)]->FColumn);
    return true;
}

int TDataSet::FetchedRecordCount() const { return FRows ? int(FRows->Rows.size()) : 0; }

bool TDataSet::AllFetched() const { return !FRows || FRows->Complete; }

TBookmark TDataSet::Bookmark() const
{
    if (!FRows || FState == TDataSetState::Insert || FCurrent < 0 || FCurrent >= int(FRows->Rows.size()))
        return 0;
    return FRows->Rows[size_t(FCurrent)].Serial;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return bookmark != 0 && FRows && FRows->FindSerialFetching(bookmark, FCurrent) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    try {
        CheckBrowseMode();
        int row = bookmark ? FRows->FindSerialFetching(bookmark, FCurrent) : -1;
        if (row < 0)
            throw EDatabaseError(DbMessages::InvalidBookmark());
        Fire(BeforeScroll);
        int old = FCurrent;
        FCurrent = row;
        FBof = FEof = false;
        if (old != FCurrent)
            Notify(TDataEvent::RecordMoved);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}

// ---------------------------------------------------------------------------------------------
// Locate and the field-name index

bool TDataSet::Locate(const QString& keyFields, const TVariant& keyValue, TLocateOptions options)
{
    return Locate(keyFields, TVariantArray{keyValue}, options);
}

bool TDataSet::MatchesRow(int row, const QVector<TField*>& fields, const TVariantArray& values, TLocateOptions options)
{
    TVariantArray stored;
    RecordCodec::Decode(FRows->Rows[size_t(row)].Data, FRows->Columns, stored);
    for (int i = 0; i < fields.size(); ++i) {
        const TVariant& value = stored[fields[i]->FColumn];
        const TVariant& key = values[i];
        if (key.IsEmptyOrNull()) {
            if (!value.IsEmptyOrNull())
                return false;
            continue;
        }
        if (value.IsEmptyOrNull())
            return false;
        if (value.IsString() || IsTextKind(fields[i]->Kind())) {
            QString text = value.AsString();
            QString wanted = key.AsString();
            Qt::CaseSensitivity cs = options.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            bool match = options.PartialKey ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
            if (!match)
                return false;
            continue;
        }
        try {
            if (!(value == fields[i]->Converted(key)))
                return false;
        } catch (const Exception&) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const TVariantArray& keyValues, TLocateOptions options)
{
    CheckActive();
    bool found = false;
    try {
        CheckBrowseMode();
        QVector<TField*> fields;
        for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
            fields << &FieldByName(name.trimmed());
        if (fields.isEmpty() || fields.size() != keyValues.size())
            throw EDatabaseError(DbMessages::KeyFieldsMismatch());
        Fire(BeforeScroll);
        int row = -1;
        QStringList indexFields = FIndexFieldNames.split(u';', Qt::SkipEmptyParts);
        bool indexed = !options.CaseInsensitive && !options.PartialKey && indexFields.size() == fields.size();
        for (int i = 0; indexed && i < fields.size(); ++i)
            indexed = indexFields[i].trimmed().compare(fields[i]->FieldName(), Qt::CaseInsensitive) == 0;
        if (indexed) {
            QVector<int> records = IndexedRecords(keyValues);
            row = records.isEmpty() ? -1 : records.first() - 1;
        } else {
            for (int i = 0; row < 0 && FRows->EnsureRow(i); ++i)
                if (MatchesRow(i, fields, keyValues, options))
                    row = i;
        }
        if (row >= 0) {
            found = true;
            int old = FCurrent;
            FCurrent = row;
            FBof = FEof = false;
            if (old != FCurrent)
                Notify(TDataEvent::RecordMoved);
            Fire(AfterScroll);
        }
    } catch (const EAbort&) {
    }
    return found;
}

void TDataSet::SetIndexFieldNames(const QString& names)
{
    FIndexFieldNames = names;
    FIndex.clear();
    FIndexGeneration = ~quint64(0);
}

QVector<int> TDataSet::IndexedRecords(const TVariantArray& values)
{
    CheckActive();
    QVector<TField*> fields;
    for (const QString& name : FIndexFieldNames.split(u';', Qt::SkipEmptyParts))
        fields << &FieldByName(name.trimmed());
    if (fields.isEmpty() || fields.size() != values.size())
        throw EDatabaseError(DbMessages::KeyFieldsMismatch());
    FRows->FetchAll();
    if (FIndexGeneration != FRows->Generation) {
        FIndex.clear();
        TVariantArray stored, key(fields.size());
        for (int row = 0; row < int(FRows->Rows.size()); ++row) {
            RecordCodec::Decode(FRows->Rows[size_t(row)].Data, FRows->Columns, stored);
            for (int i = 0; i < fields.size(); ++i)
                key[i] = stored[fields[i]->FColumn];
            FIndex[IndexKey(key)].push_back(row + 1);
        }
        FIndexGeneration = FRows->Generation;
    }
    TVariantArray wanted(values.size());
    for (int i = 0; i < values.size(); ++i) {
        try {
            wanted[i] = fields[i]->Converted(values[i]);
        } catch (const Exception&) {
            return {};
        }
    }
    return FIndex.value(IndexKey(wanted));
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) {
        if (FPending->Modified) {
            Fire(BeforePost);
            CheckRequiredFields();
            InternalPost();
            SetState(TDataSetState::Browse);
            Notify(TDataEvent::DataSetReread);
            Fire(AfterPost);
        } else {
            Cancel();
        }
    }
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckCanModify();
    // A refusal of the before-edit handler (EAbort) reaches the caller with the data set unchanged.
    Fire(BeforeEdit);
    TVariantArray values;
    if (FCacheRow == FCurrent && FCacheGeneration == FRows->Generation)
        values = FCache;
    else
        RecordCodec::Decode(FRows->Rows[size_t(FCurrent)].Data, FRows->Columns, values);
    FPending->Start(TPendingChange::TOperation::Update, std::move(values));
    SetState(TDataSetState::Edit);
    Fire(AfterEdit);
}

void TDataSet::Insert() { InternalInsert(TInsertPlace::AtCurrent); }

void TDataSet::Append() { InternalInsert(TInsertPlace::AtEnd); }

void TDataSet::InternalInsert(TInsertPlace place)
{
    CheckCanModify();
    // A refusal (EAbort) of the pending post, of the before-insert handler or of the new-record
    // handler reaches the caller; the data set is then browsing the record it was on.
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    if (place == TInsertPlace::AtEnd)
        FRows->FetchAll();
    FPending->RowBefore = FCurrent;
    FPending->InsertAt = place == TInsertPlace::AtEnd ? int(FRows->Rows.size()) : (FCurrent < 0 ? 0 : FCurrent);
    const int columns = int(FRows->Columns.size());
    FPending->Start(TPendingChange::TOperation::Insert, TVariantArray(columns, TVariant::Null()));
    SetState(TDataSetState::Insert);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        FCurrent = FPending->RowBefore;
        SetState(TDataSetState::Browse);
        throw;
    }
    FPending->Modified = false;
    Notify(TDataEvent::DataSetReread);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::CheckRequiredFields()
{
    for (const auto& field : FFields)
        if (field->Required() && !field->ReadOnly() && FPending->Values[field->FColumn].IsEmptyOrNull())
            throw EDatabaseError(DbMessages::FieldRequired().arg(field->DisplayLabel()));
}

void TDataSet::Post()
{
    CheckActive();
    CheckEditing();
    // A refusal of the before-post handler (EAbort) reaches the caller with the record still in
    // edit or insert state.
    Fire(BeforePost);
    CheckRequiredFields();
    InternalPost();
    SetState(TDataSetState::Browse);
    Notify(TDataEvent::DataSetReread);
    Fire(AfterPost);
}

void TDataSet::InternalPost()
{
    if (FState == TDataSetState::Edit) {
        WriteUpdate();
        FRows->Rows[size_t(FCurrent)].Data = FRows->Store(FPending->Values);
        ++FRows->Generation;
        if (FRows->Cursors.size() > 1)
            TellOtherCursors(FRows, this, [](TDataSet* other) { other->RowsChanged(); });
    } else {
        WriteInsert();
        // Another cursor may have re-read or shortened the rows meanwhile.
        FPending->InsertAt = std::clamp(FPending->InsertAt, 0, int(FRows->Rows.size()));
        TRecord record{FRows->Store(FPending->Values), FRows->NextSerial++};
        FRows->Rows.insert(FRows->Rows.begin() + FPending->InsertAt, std::move(record));
        if (FRows->KnownCount >= 0)
            ++FRows->KnownCount;
        if (!FRows->Complete && FRows->Connection && FRows->KeyColumn >= 0)
            FRows->InsertedKeys.insert(FPending->Values[FRows->KeyColumn].AsString());
        FCurrent = FPending->InsertAt;
        ++FRows->Generation;
        const int insertedAt = FPending->InsertAt;
        TellOtherCursors(FRows, this, [insertedAt](TDataSet* other) { other->RowInserted(insertedAt); });
    }
    FBof = FEof = false;
    FPending->Modified = false;
    FPending->Operation = TPendingChange::TOperation::None;
}

void TDataSet::Cancel()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    try {
        Fire(BeforeCancel);
        if (FState == TDataSetState::Insert) {
            FCurrent = FPending->RowBefore;
            if (FCurrent >= int(FRows->Rows.size()))
                FCurrent = int(FRows->Rows.size()) - 1;
        }
        FPending->Clear();
        SetState(TDataSetState::Browse);
        Notify(TDataEvent::DataSetReread);
        Fire(AfterCancel);
    } catch (const EAbort&) {
    }
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    CheckCanModify();
    if (IsEmpty())
        throw EDatabaseError(DbMessages::DataSetEmpty());
    // A refusal of the before-delete handler (EAbort) reaches the caller with the record kept.
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    WriteDelete();
    const int removed = FCurrent;
    FRows->Rows.erase(FRows->Rows.begin() + removed);
    if (FRows->KnownCount >= 0)
        --FRows->KnownCount;
    ++FRows->Generation;
    TellOtherCursors(FRows, this, [removed](TDataSet* other) { other->RowRemoved(removed); });
    FRows->EnsureRow(removed);
    if (FCurrent >= int(FRows->Rows.size()))
        FCurrent = int(FRows->Rows.size()) - 1;
    FBof = FCurrent < 0;
    FEof = FCurrent < 0;
    FPending->Clear();
    SetState(TDataSetState::Browse);
    Notify(TDataEvent::DataSetReread);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---------------------------------------------------------------------------------------------
// Refresh and the other cursors over the same rows

void TDataSet::Refresh()
{
    CheckActive();
    try {
        CheckBrowseMode();
        Fire(BeforeRefresh);
        if (FRows->Connection) {
            // Re-run the statement of the rows with the values they were read with.
            QString savedText = FCommandText;
            TParams savedParams = FParams;
            std::shared_ptr<TRowSet> fresh;
            FParams = FRows->Params;
            FCommandText = savedText.isEmpty() ? FRows->Sql : savedText;
            try {
                fresh = Execute(true);
            } catch (...) {
                FParams = savedParams;
                throw;
            }
            FParams = savedParams;
            // Every cursor over these rows finds its record again by its bookmark, which the
            // re-read rows keep by their keys.
            std::vector<TDataSet*> cursors = FRows->Cursors;
            std::vector<quint64> positions;
            for (TDataSet* cursor : cursors)
                positions.push_back(cursor->FCurrent >= 0 && cursor->FCurrent < int(FRows->Rows.size())
                                        ? FRows->Rows[size_t(cursor->FCurrent)].Serial
                                        : 0);
            TRowSet& rows = *FRows;
            QHash<QString, quint64> serials;
            if (rows.KeyColumn >= 0)
                for (const TRecord& record : rows.Rows)
                    serials.insert(rows.KeyText(record), record.Serial);
            rows.FinishFetch();
            rows.Rows = std::move(fresh->Rows);
            rows.Arena.Adopt(fresh->Arena);
            rows.Pending = std::move(fresh->Pending);
            rows.Complete = fresh->Complete;
            rows.KnownCount = -1;
            fresh->Complete = true;
            rows.CarrySerials(std::move(serials));
            ++rows.Generation;
            const std::shared_ptr<TRowSet> shared = FRows;
            for (size_t i = 0; i < cursors.size(); ++i)
                if (std::find(shared->Cursors.begin(), shared->Cursors.end(), cursors[i]) != shared->Cursors.end())
                    cursors[i]->RowsReplaced(positions[i]);
        } else {
            Notify(TDataEvent::DataSetReread);
        }
        Fire(AfterRefresh);
    } catch (const EAbort&) {
    }
}

void TDataSet::RowsReplaced(quint64 serial)
{
    FCacheRow = -2;
    int row = serial && FRows->KeyColumn >= 0 ? FRows->FindSerialFetching(serial, FCurrent) : -1;
    const bool found = row >= 0;
    if (row < 0) {
        row = FCurrent;
        FRows->EnsureRow(row);
        if (row >= int(FRows->Rows.size()))
            row = int(FRows->Rows.size()) - 1;
        if (row < 0 && FRows->EnsureRow(0))
            row = 0;
    }
    FCurrent = row;
    FBof = FEof = FCurrent < 0;
    // A pending edit stays when its record is still there; it cannot go on without it.
    if (FState == TDataSetState::Edit && !found) {
        FPending->Clear();
        SetState(TDataSetState::Browse);
    }
    Notify(TDataEvent::DataSetReread);
}

void TDataSet::RowInserted(int index)
{
    if (FState == TDataSetState::Insert) {
        if (FPending->InsertAt >= index)
            ++FPending->InsertAt;
        if (FPending->RowBefore >= index)
            ++FPending->RowBefore;
    }
    if (FCurrent >= index)
        ++FCurrent;
    else if (FCurrent < 0)
        FCurrent = 0;
    FBof = FEof = false;
    FCacheRow = -2;
    Notify(TDataEvent::DataSetReread);
}

void TDataSet::RowRemoved(int index)
{
    if (FState == TDataSetState::Edit && FCurrent == index) {
        FPending->Clear();
        SetState(TDataSetState::Browse);
    }
    if (FState == TDataSetState::Insert) {
        if (FPending->InsertAt > index)
            --FPending->InsertAt;
        if (FPending->RowBefore > index)
            --FPending->RowBefore;
    }
    if (FCurrent > index)
        --FCurrent;
    FRows->EnsureRow(FCurrent);
    if (FCurrent >= int(FRows->Rows.size()))
        FCurrent = int(FRows->Rows.size()) - 1;
    if (FCurrent < 0)
        FBof = FEof = true;
    FCacheRow = -2;
    Notify(TDataEvent::DataSetReread);
}

void TDataSet::RowsChanged()
{
    FCacheRow = -2;
    Notify(TDataEvent::DataSetReread);
}
