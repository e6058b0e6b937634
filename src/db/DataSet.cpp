#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

const TVariant& NullValue()
{
    static const TVariant value = TVariant::Null();
    return value;
}

QString Quoted(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A value as its column keeps it: dates as ISO text by kind, booleans 0/1.
void BindColumnValue(sqlite3_stmt* stmt, int index, const TVariant& value, TFieldKind kind)
{
    if (value.IsEmptyOrNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    QString text;
    switch (kind) {
    case TFieldKind::Date: text = DecodeDate(value.AsDateTime()).toString(Qt::ISODate); break;
    case TFieldKind::Time: {
        QTime t = DecodeTime(value.AsDateTime());
        text = t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
        break;
    }
    case TFieldKind::DateTime: text = DateTimeToIso(value.AsDateTime()); break;
    case TFieldKind::Boolean: sqlite3_bind_int(stmt, index, value.AsBoolean() ? 1 : 0); return;
    default: BindValue(stmt, index, value); return;
    }
    QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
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

// Runs a write-back statement of the rows' cache, with values bound from ?1 on; reset after use.
struct TWriteStatement {
    TConnection& Connection;
    sqlite3_stmt* Stmt = nullptr;
    TWriteStatement(TRowSet& rows, const QByteArray& signature, const std::function<QString()>& sql)
        : Connection(*rows.Connection), Stmt(rows.WriteStatement(signature, sql))
    {
    }
    TWriteStatement(TRowSet& rows, sqlite3_stmt* stmt) : Connection(*rows.Connection), Stmt(stmt) {}
    ~TWriteStatement()
    {
        sqlite3_reset(Stmt);
        sqlite3_clear_bindings(Stmt);
    }
    int Step()
    {
        int rc = sqlite3_step(Stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_reset(Stmt);
            Connection.RaiseError(rc);
        }
        return rc;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

TDataSet::TDataSet(TConnection* connection) { SetConnection(connection); }

TDataSet::~TDataSet()
{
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
// Reading the statement

std::shared_ptr<TRowSet> TDataSet::Execute(bool fetchRows)
{
    if (!FConnection)
        throw EDatabaseError(DbMessages::NoConnection());
    sqlite3* db = FConnection->CheckedHandle();
    if (FCommandText.trimmed().isEmpty())
        throw EDatabaseError(DbMessages::NoCommandText());
    auto rows = std::make_shared<TRowSet>();
    rows->Connection = FConnection;
    rows->Params = FParams;
    rows->CommandTimeout = FCommandTimeout;
    rows->FetchSize = FCacheSize;

    auto prepare = [&](const QString& sql, sqlite3_stmt** stmt) {
        QByteArray text = sql.toUtf8();
        return sqlite3_prepare_v2(db, text.constData(), int(text.size()), stmt, nullptr);
    };
    QString sql = SqlText::RewriteJetDialect(FCommandText);
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare(sql, &stmt);
    if (rc != SQLITE_OK)
        FConnection->RaiseError(rc);
    if (sqlite3_column_count(stmt) == 0) {
        sqlite3_finalize(stmt);
        throw EDatabaseError(DbMessages::NoResultSet());
    }

    // The table the rows go back to: the origin of the first column that has one, provided the
    // statement keeps rows apart (no grouping, no distinct, no compound select).
    auto readColumns = [&](sqlite3_stmt* s) {
        QVector<TColumnInfo> columns;
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
            TColumnInfo c;
            c.Name = QString::fromUtf8(sqlite3_column_name(s, i));
            c.DeclaredType = QString::fromUtf8(sqlite3_column_decltype(s, i));
            TColumnType type = ColumnTypeFromDeclaredType(c.DeclaredType);
            c.Kind = type.Kind;
            c.Size = type.Size;
            c.BaseTable = QString::fromUtf8(sqlite3_column_table_name(s, i));
            c.BaseColumn = QString::fromUtf8(sqlite3_column_origin_name(s, i));
            columns.push_back(c);
        }
        return columns;
    };
    QVector<TColumnInfo> columns = readColumns(stmt);
    QString baseTable;
    for (const TColumnInfo& c : columns)
        if (!c.BaseTable.isEmpty()) {
            baseTable = c.BaseTable;
            break;
        }
    bool keepsRows = !SqlText::HasTopLevelKeyword(sql, {QStringLiteral("group"), QStringLiteral("distinct"), QStringLiteral("union"),
                                                QStringLiteral("intersect"), QStringLiteral("except")});
    int keyColumn = -1;
    bool keyIsRowid = false;
    if (!baseTable.isEmpty() && keepsRows) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].BaseTable == baseTable && columns[i].BaseColumn.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
                keyColumn = i;
                break;
            }
        if (keyColumn < 0) {
            QString withRowid = SqlText::InsertLeadingColumn(sql, Quoted(baseTable) + QStringLiteral(".rowid AS \"__rowid\""));
            sqlite3_stmt* keyed = nullptr;
            if (!withRowid.isEmpty() && prepare(withRowid, &keyed) == SQLITE_OK && keyed) {
                sqlite3_finalize(stmt);
                stmt = keyed;
                sql = withRowid;
                columns = readColumns(stmt);
                columns[0].Hidden = true;
                columns[0].Kind = TFieldKind::LargeInt;
                keyColumn = 0;
                keyIsRowid = true;
            } else if (keyed) {
                sqlite3_finalize(keyed);
            }
        }
    }
    if (keyColumn >= 0) {
        rows->BaseTable = baseTable;
        rows->KeyColumn = keyColumn;
        rows->KeyIsRowid = keyIsRowid;
        // Column rules of the base table: NOT NULL without default makes a field required.
        QHash<QString, bool> hasDefault;
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(db, "select name, dflt_value from pragma_table_info(?1)", -1, &info, nullptr) == SQLITE_OK) {
            QByteArray name = baseTable.toUtf8();
            sqlite3_bind_text(info, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(info) == SQLITE_ROW)
                hasDefault.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toLower(),
                                  sqlite3_column_type(info, 1) != SQLITE_NULL);
        }
        sqlite3_finalize(info);
        QByteArray table = baseTable.toUtf8();
        for (TColumnInfo& c : columns) {
            if (c.Hidden || c.BaseTable != baseTable)
                continue;
            c.Writable = true;
            const char* declared = nullptr;
            const char* collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            QByteArray column = c.BaseColumn.toUtf8();
            if (sqlite3_table_column_metadata(db, nullptr, table.constData(), column.constData(), &declared, &collation, &notNull,
                                              &primaryKey, &autoIncrement) == SQLITE_OK) {
                bool rowidAlias = primaryKey && QByteArray(declared ? declared : "").trimmed().compare("integer", Qt::CaseInsensitive) == 0;
                c.AutoIncrement = autoIncrement || rowidAlias || c.Kind == TFieldKind::AutoInc;
                if (autoIncrement)
                    c.Kind = TFieldKind::AutoInc;
                c.Required = notNull && !c.AutoIncrement && !hasDefault.value(c.BaseColumn.toLower());
            }
        }
    }
    rows->Columns = columns;
    rows->Sql = sql;

    if (!fetchRows) {
        sqlite3_finalize(stmt);
        return rows;
    }
    FParams.Bind(stmt);
    if (FCursorLocation == TCursorLocation::Server) {
        rows->Pending = stmt;
        rows->Complete = false;
        rows->FetchMore(FCacheSize);
        return rows;
    }
    TConnection::TTimeoutGuard guard(*FConnection, FCommandTimeout < 0 ? FConnection->CommandTimeout() : FCommandTimeout);
    std::string scratch;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        RecordCodec::FromStatement(stmt, rows->Columns, scratch);
        rows->AppendRow(scratch);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        FConnection->RaiseError(rc);
    return rows;
}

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
    FBuffer.clear();
    FOldBuffer.clear();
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
        AttachRows(Execute(true));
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
    } catch (const EAbort&) {
    }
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
        FModified = false;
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
        AttachRows(source.FRows);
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
        return column < FBuffer.size() ? FBuffer[column] : NullValue();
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
        return FOldBuffer[column];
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
    TVariant previous = FBuffer[column];
    bool wasAssigned = FAssigned[size_t(column)];
    FBuffer[column] = converted;
    FAssigned[size_t(column)] = true;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            FBuffer[column] = previous;
            FAssigned[size_t(column)] = wasAssigned;
            throw;
        }
    }
    FModified = true;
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
        return FInsertAt + 1;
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
    sqlite3* db = FConnection->CheckedHandle();
    QByteArray text = (QStringLiteral("select count(*) from (") + FRows->Sql + u')').toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        FRows->FetchAll();
        return int(FRows->Rows.size());
    }
    FRows->Params.Bind(stmt);
    TConnection::TTimeoutGuard guard(*FConnection, FCommandTimeout < 0 ? FConnection->CommandTimeout() : FCommandTimeout);
    int rc = sqlite3_step(stmt);
    qint64 count = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        FConnection->RaiseError(rc);
    FRows->KnownCount = count;
    return int(count);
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
        if (FModified) {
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
    try {
        Fire(BeforeEdit);
        const int columns = int(FRows->Columns.size());
        if (FCacheRow == FCurrent && FCacheGeneration == FRows->Generation)
            FBuffer = FCache;
        else
            RecordCodec::Decode(FRows->Rows[size_t(FCurrent)].Data, FRows->Columns, FBuffer);
        FOldBuffer = FBuffer;
        FAssigned.assign(size_t(columns), false);
        FModified = false;
        SetState(TDataSetState::Edit);
        Fire(AfterEdit);
    } catch (const EAbort&) {
    }
}

void TDataSet::Insert()
{
    CheckCanModify();
    try {
        CheckBrowseMode();
        Fire(BeforeInsert);
        Fire(BeforeScroll);
        FBeforeInsert = FCurrent;
        FInsertAt = FCurrent < 0 ? 0 : FCurrent;
        const int columns = int(FRows->Columns.size());
        FBuffer = TVariantArray(columns, TVariant::Null());
        FOldBuffer = FBuffer;
        FAssigned.assign(size_t(columns), false);
        SetState(TDataSetState::Insert);
        try {
            Fire(OnNewRecord);
        } catch (...) {
            FCurrent = FBeforeInsert;
            SetState(TDataSetState::Browse);
            throw;
        }
        FModified = false;
        Notify(TDataEvent::DataSetReread);
        Fire(AfterInsert);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}

void TDataSet::Append()
{
    CheckCanModify();
    try {
        CheckBrowseMode();
        Fire(BeforeInsert);
        Fire(BeforeScroll);
        FRows->FetchAll();
        FBeforeInsert = FCurrent;
        FInsertAt = int(FRows->Rows.size());
        const int columns = int(FRows->Columns.size());
        FBuffer = TVariantArray(columns, TVariant::Null());
        FOldBuffer = FBuffer;
        FAssigned.assign(size_t(columns), false);
        SetState(TDataSetState::Insert);
        try {
            Fire(OnNewRecord);
        } catch (...) {
            FCurrent = FBeforeInsert;
            SetState(TDataSetState::Browse);
            throw;
        }
        FModified = false;
        Notify(TDataEvent::DataSetReread);
        Fire(AfterInsert);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}

void TDataSet::CheckRequiredFields()
{
    for (const auto& field : FFields)
        if (field->Required() && !field->ReadOnly() && FBuffer[field->FColumn].IsEmptyOrNull())
            throw EDatabaseError(DbMessages::FieldRequired().arg(field->DisplayLabel()));
}

void TDataSet::Post()
{
    CheckActive();
    CheckEditing();
    try {
        Fire(BeforePost);
        CheckRequiredFields();
        InternalPost();
        SetState(TDataSetState::Browse);
        Notify(TDataEvent::DataSetReread);
        Fire(AfterPost);
    } catch (const EAbort&) {
    }
}

void TDataSet::InternalPost()
{
    if (FState == TDataSetState::Edit) {
        WriteUpdate();
        FRows->Rows[size_t(FCurrent)].Data = FRows->Store(FBuffer);
        ++FRows->Generation;
        if (FRows->Cursors.size() > 1)
            for (TDataSet* other : std::vector<TDataSet*>(FRows->Cursors))
                if (other != this)
                    other->RowsChanged();
    } else {
        WriteInsert();
        // Another cursor may have re-read or shortened the rows meanwhile.
        FInsertAt = std::clamp(FInsertAt, 0, int(FRows->Rows.size()));
        TRecord record{FRows->Store(FBuffer), FRows->NextSerial++};
        FRows->Rows.insert(FRows->Rows.begin() + FInsertAt, std::move(record));
        if (FRows->KnownCount >= 0)
            ++FRows->KnownCount;
        if (!FRows->Complete && FRows->Connection && FRows->KeyColumn >= 0)
            FRows->InsertedKeys.insert(FBuffer[FRows->KeyColumn].AsString());
        FCurrent = FInsertAt;
        ++FRows->Generation;
        for (TDataSet* other : std::vector<TDataSet*>(FRows->Cursors))
            if (other != this)
                other->RowInserted(FInsertAt);
    }
    FBof = FEof = false;
    FModified = false;
}

// The statement's signature: the operation and the indexes of the columns it sends.
static QByteArray Signature(char operation, const QVector<int>& columns)
{
    QByteArray signature;
    signature.reserve(1 + columns.size() * 2);
    signature.append(operation);
    for (int c : columns) {
        signature.append(char(c & 0xff));
        signature.append(char((c >> 8) & 0xff));
    }
    return signature;
}

void TDataSet::WriteUpdate()
{
    if (!FRows->Connection)
        return;
    const QVector<TColumnInfo>& columns = FRows->Columns;
    QVector<int>& bound = FBound;
    bound.clear();
    for (int i = 0; i < columns.size(); ++i)
        if (FAssigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            bound << i;
    if (bound.isEmpty())
        return;
    const TColumnInfo& key = columns[FRows->KeyColumn];
    const TVariant& keyValue = FOldBuffer[FRows->KeyColumn];
    if (keyValue.IsEmptyOrNull())
        throw EDatabaseError(DbMessages::RowNotFound());
    if (!FUpdateStatement || bound != FUpdateColumns) {
        FUpdateStatement = FRows->WriteStatement(Signature('U', bound), [&] {
            QStringList sets;
            for (int i = 0; i < bound.size(); ++i)
                sets << Quoted(columns[bound[i]].BaseColumn) + QStringLiteral("=?") + QString::number(i + 1);
            return QStringLiteral("UPDATE ") + Quoted(FRows->BaseTable) + QStringLiteral(" SET ") + sets.join(u',') +
                   QStringLiteral(" WHERE ") + (FRows->KeyIsRowid ? QStringLiteral("rowid") : Quoted(key.BaseColumn)) +
                   QStringLiteral("=?") + QString::number(bound.size() + 1);
        });
        FUpdateColumns = bound;
    }
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    TWriteStatement statement(*FRows, FUpdateStatement);
    for (int i = 0; i < bound.size(); ++i)
        BindColumnValue(statement.Stmt, i + 1, FBuffer[bound[i]], columns[bound[i]].Kind);
    BindColumnValue(statement.Stmt, int(bound.size()) + 1, keyValue, key.Kind);
    statement.Step();
    if (sqlite3_changes(connection.Handle()) == 0)
        throw EDatabaseError(DbMessages::RowNotFound());
}

void TDataSet::WriteInsert()
{
    if (!FRows->Connection)
        return;
    const QVector<TColumnInfo>& columns = FRows->Columns;
    QVector<int> bound;
    for (int i = 0; i < columns.size(); ++i)
        if (FAssigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            bound << i;
    auto sql = [&] {
        QStringList names, placeholders;
        for (int i = 0; i < bound.size(); ++i) {
            names << Quoted(columns[bound[i]].BaseColumn);
            placeholders << QStringLiteral("?") + QString::number(i + 1);
        }
        return QStringLiteral("INSERT INTO ") + Quoted(FRows->BaseTable) +
               (bound.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") + placeholders.join(u',') + u')');
    };
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    qint64 rowid;
    {
        TWriteStatement statement(*FRows, Signature('I', bound), sql);
        for (int i = 0; i < bound.size(); ++i)
            BindColumnValue(statement.Stmt, i + 1, FBuffer[bound[i]], columns[bound[i]].Kind);
        statement.Step();
        rowid = sqlite3_last_insert_rowid(connection.Handle());
    }
    if (FRows->KeyIsRowid)
        FBuffer[FRows->KeyColumn] = TVariant(rowid);
    // What the table filled in itself (auto-increment values, defaults) is read back by rowid.
    QVector<int> unassigned;
    for (int i = 0; i < columns.size(); ++i)
        if (!FAssigned[size_t(i)] && columns[i].Writable && !columns[i].Hidden)
            unassigned << i;
    if (unassigned.isEmpty())
        return;
    TWriteStatement select(*FRows, Signature('S', unassigned), [&] {
        QStringList readBack;
        for (int i : unassigned)
            readBack << Quoted(columns[i].BaseColumn);
        return QStringLiteral("SELECT ") + readBack.join(u',') + QStringLiteral(" FROM ") + Quoted(FRows->BaseTable) +
               QStringLiteral(" WHERE rowid=?1");
    });
    sqlite3_bind_int64(select.Stmt, 1, rowid);
    if (select.Step() != SQLITE_ROW)
        return;
    QVector<TColumnInfo> readColumns;
    for (int i : unassigned)
        readColumns << columns[i];
    std::string scratch;
    TVariantArray values;
    RecordCodec::FromStatement(select.Stmt, readColumns, scratch);
    RecordCodec::Decode(scratch, readColumns, values);
    for (int i = 0; i < unassigned.size(); ++i)
        FBuffer[unassigned[i]] = values[i];
}

void TDataSet::WriteDelete()
{
    if (!FRows->Connection)
        return;
    const TColumnInfo& key = FRows->Columns[FRows->KeyColumn];
    TVariantArray current;
    RecordCodec::Decode(FRows->Rows[size_t(FCurrent)].Data, FRows->Columns, current);
    const TVariant& keyValue = current[FRows->KeyColumn];
    if (keyValue.IsEmptyOrNull())
        throw EDatabaseError(DbMessages::RowNotFound());
    TConnection& connection = *FRows->Connection;
    TConnection::TTimeoutGuard guard(connection, FCommandTimeout < 0 ? connection.CommandTimeout() : FCommandTimeout);
    TWriteStatement statement(*FRows, QByteArray("D"), [&] {
        return QStringLiteral("DELETE FROM ") + Quoted(FRows->BaseTable) + QStringLiteral(" WHERE ") +
               (FRows->KeyIsRowid ? QStringLiteral("rowid") : Quoted(key.BaseColumn)) + QStringLiteral("=?1");
    });
    BindColumnValue(statement.Stmt, 1, keyValue, key.Kind);
    statement.Step();
    if (sqlite3_changes(connection.Handle()) == 0)
        throw EDatabaseError(DbMessages::RowNotFound());
}

void TDataSet::Cancel()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    try {
        Fire(BeforeCancel);
        if (FState == TDataSetState::Insert) {
            FCurrent = FBeforeInsert;
            if (FCurrent >= int(FRows->Rows.size()))
                FCurrent = int(FRows->Rows.size()) - 1;
        }
        FBuffer.clear();
        FOldBuffer.clear();
        FModified = false;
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
    try {
        Fire(BeforeDelete);
        Fire(BeforeScroll);
        WriteDelete();
        const int removed = FCurrent;
        FRows->Rows.erase(FRows->Rows.begin() + removed);
        if (FRows->KnownCount >= 0)
            --FRows->KnownCount;
        ++FRows->Generation;
        for (TDataSet* other : std::vector<TDataSet*>(FRows->Cursors))
            if (other != this)
                other->RowRemoved(removed);
        FRows->EnsureRow(removed);
        if (FCurrent >= int(FRows->Rows.size()))
            FCurrent = int(FRows->Rows.size()) - 1;
        FBof = FCurrent < 0;
        FEof = FCurrent < 0;
        FBuffer.clear();
        FOldBuffer.clear();
        FModified = false;
        SetState(TDataSetState::Browse);
        Notify(TDataEvent::DataSetReread);
        Fire(AfterDelete);
        Fire(AfterScroll);
    } catch (const EAbort&) {
    }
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
                                        ? FRows->Rows[size_t(cursor->FCurrent)].Serial : 0);
            TRowSet& rows = *FRows;
            QHash<QString, quint64> serials;
            if (rows.KeyColumn >= 0)
                for (const TRecord& record : rows.Rows)
                    serials.insert(rows.KeyText(record), record.Serial);
            rows.FinishFetch();
            rows.Rows = std::move(fresh->Rows);
            rows.Arena.Adopt(fresh->Arena);
            rows.Pending = fresh->Pending;
            rows.Complete = fresh->Complete;
            rows.KnownCount = -1;
            fresh->Pending = nullptr;
            fresh->Complete = true;
            rows.CarrySerials(std::move(serials));
            ++rows.Generation;
            for (size_t i = 0; i < cursors.size(); ++i)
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
        FBuffer.clear();
        FOldBuffer.clear();
        FModified = false;
        SetState(TDataSetState::Browse);
    }
    Notify(TDataEvent::DataSetReread);
}

void TDataSet::RowInserted(int index)
{
    if (FState == TDataSetState::Insert) {
        if (FInsertAt >= index)
            ++FInsertAt;
        if (FBeforeInsert >= index)
            ++FBeforeInsert;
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
        FBuffer.clear();
        FOldBuffer.clear();
        FModified = false;
        SetState(TDataSetState::Browse);
    }
    if (FState == TDataSetState::Insert) {
        if (FInsertAt > index)
            --FInsertAt;
        if (FBeforeInsert > index)
            --FBeforeInsert;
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
