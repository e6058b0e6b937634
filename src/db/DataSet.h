#pragma once
// TDataSet: the rows of a select statement on a connection, with a current record, fields,
// the states inactive / browse / edit / insert, navigation, locate, bookmarks, editing written
// back to the statement's base table, before and after events, observers for views, clones that
// share the rows, a field-name index, and the rowset XML files of the script class TSQL.
//
// Client cursor: every row is read at Open. Server cursor: rows are read on demand, CacheSize
// at a time, as the current record moves on (for very large tables and the grid mode).

#include "db/Connection.h"
#include "db/DataSetObserver.h"
#include "db/Field.h"
#include "db/Params.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRowSet;
class TDbStatement;
struct TColumnInfo;
struct TPendingChange;

enum class TDataSetState { Inactive, Browse, Edit, Insert };
enum class TCursorLocation { Client, Server };

struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;  // a text key matches the beginning of the value
};

// A record's stable identity; 0 is no bookmark.
using TBookmark = quint64;

// One column of the statement as read from it before any row is fetched.
struct TFieldDef {
    QString Name;
    TFieldKind Kind = TFieldKind::Variant;
    int Size = 0;
    bool Required = false;
    QString DeclaredType;
};

class TDataSet : public TConnectionClient {
public:
    using TEvent = std::function<void(TDataSet&)>;

    explicit TDataSet(TConnection* connection = nullptr);
    ~TDataSet() override;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    void SetName(const QString& name) { FName = name; }
    const QString& Name() const { return FName; }
    void SetConnection(TConnection* connection);  // closes the data set
    TConnection* Connection() const { return FConnection; }
    void SetCommandText(const QString& text);  // closes the data set, parses the parameters
    const QString& CommandText() const { return FCommandText; }
    TParams& Parameters() { return FParams; }
    void SetCursorLocation(TCursorLocation location);  // takes effect at the next Open
    TCursorLocation CursorLocation() const { return FCursorLocation; }
    void SetCacheSize(int rows) { FCacheSize = rows < 1 ? 1 : rows; }
    int CacheSize() const { return FCacheSize; }
    // Seconds; -1 takes the connection's time-out, 0 means none.
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }
    int CommandTimeout() const { return FCommandTimeout; }
    // A read-only data set refuses edits even when its rows could be written back.
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ReadOnly() const { return FReadOnly; }

    // The statement's columns, read by preparing it without fetching a row.
    QVector<TFieldDef> ReadFieldDefs();
    // Makes the fields from the column definitions now; such fields persist over Close and Open
    // (their labels, widths and handlers stay). Fields made by Open itself go at Close.
    void CreateFields();

    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }
    bool Active() const { return FState != TDataSetState::Inactive; }
    TDataSetState State() const { return FState; }

    int FieldCount() const { return int(FFields.size()); }
    TField& Fields(int index) const;
    TField* FindField(const QString& name) const;    // ignoring case
    TField& FieldByName(const QString& name) const;  // raises "Поле '%s' не найдено"
    QStringList FieldNames() const;

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);  // returns the distance moved
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const;
    int RecNo() const;  // 1-based; 0 when there is no record
    void SetRecNo(int recNo);
    int RecordCount() const;

    // Values of any record by number (1-based), in field order, without moving the cursor or
    // sending events: what a grid paints. A server cursor fetches up to that record.
    bool ReadRecord(int recNo, TVariantArray& values) const;
    // One field's value of a record the same way, only that field decoded.
    bool ReadRecordValue(int recNo, int fieldIndex, TVariant& value) const;
    // Rows read so far, and whether the statement has no more (always true for a client cursor).
    int FetchedRecordCount() const;
    bool AllFetched() const;

    TBookmark Bookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);  // raises for a bookmark of a deleted record

    // Fields separated by ";"; one value per field (an array for several fields).
    bool Locate(const QString& keyFields, const TVariant& keyValue, TLocateOptions options = {});
    bool Locate(const QString& keyFields, const TVariantArray& keyValues, TLocateOptions options = {});

    // True when a post or delete can be written back (or the rows are a loaded file).
    bool CanModify() const;
    // A before-event handler refuses the operation by raising EAbort, which reaches the caller
    // of Edit, Insert, Append, Post or Delete; the data set is left as it was before the call
    // (a refused post keeps the record in edit or insert state).
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const;
    // Posts a pending edit when fields changed, cancels it otherwise.
    void CheckBrowseMode();

    // Re-reads the rows in place; the current record stays by its key.
    void Refresh();

    // Makes this data set a second cursor over the rows of source (which must be open).
    void Clone(TDataSet& source);

    // Field-name index, fields separated by ";": fast access to the rows with given values.
    void SetIndexFieldNames(const QString& names);
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    // Record numbers (1-based) whose index fields equal the values, in row order.
    QVector<int> IndexedRecords(const TVariantArray& values);

    // The rowset XML form; a loaded data set has no connection and edits stay in memory.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

    void AddObserver(TDataSetObserver* observer);
    void RemoveObserver(TDataSetObserver* observer);
    void DisableControls() { ++FDisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    TEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TEvent BeforeRefresh, AfterRefresh, OnNewRecord;

    void ConnectionClosing() override;
    void ConnectionDestroyed() override;

private:
    friend class TField;

    // Values of the current record for the fields.
    const TVariant& ColumnValue(int column) const;
    void SetColumnValue(TField& field, const TVariant& value);
    bool ColumnIsNull(int column) const { return ColumnValue(column).IsEmptyOrNull(); }
    TVariant ColumnOldValue(int column) const;

    void CheckActive() const;
    void CheckEditing() const;
    void CheckCanModify() const;
    void SetState(TDataSetState state);
    void Notify(TDataEvent event, TField* field = nullptr);
    void Fire(const TEvent& event)
    {
        if (event)
            event(*this);
    }

    std::shared_ptr<TRowSet> Execute(bool fetchRows);
    void AttachRows(std::shared_ptr<TRowSet> rows);
    void OpenOnRows(std::shared_ptr<TRowSet> rows);
    void DetachRows();
    void BindFields();
    void InternalFirst();
    enum class TInsertPlace { AtCurrent, AtEnd };
    void InternalInsert(TInsertPlace place);
    void InternalPost();
    void WriteUpdate();
    void WriteInsert();
    void WriteDelete();
    void CheckRequiredFields();
    bool MatchesRow(int row, const QVector<TField*>& fields, const TVariantArray& values, TLocateOptions options);

    // Sent by the shared rows when another cursor changed them.
    void RowInserted(int index);
    void RowRemoved(int index);
    void RowsChanged();
    void RowsReplaced(quint64 serial);

    QString FName;
    TConnection* FConnection = nullptr;
    QString FCommandText;
    TParams FParams;
    TCursorLocation FCursorLocation = TCursorLocation::Client;
    int FCacheSize = 100;
    int FCommandTimeout = -1;
    bool FReadOnly = false;

    std::shared_ptr<TRowSet> FRows;
    TDataSetState FState = TDataSetState::Inactive;
    int FCurrent = -1;  // index of the current row, -1 when there is none
    bool FBof = true;
    bool FEof = true;

    std::vector<std::unique_ptr<TField>> FFields;
    bool FPersistentFields = false;

    // Current record cache, by column, and the change in progress.
    mutable TVariantArray FCache;
    mutable quint64 FCacheGeneration = 0;
    mutable int FCacheRow = -2;
    std::unique_ptr<TPendingChange> FPending;

    // The last update statement, kept to spare a look-up when a loop changes the same columns.
    QVector<int> FBound;
    QVector<int> FUpdateColumns;
    TDbStatement* FUpdateStatement = nullptr;

    QString FIndexFieldNames;
    QHash<QString, QVector<int>> FIndex;
    quint64 FIndexGeneration = ~quint64(0);

    std::vector<TDataSetObserver*> FObservers;
    int FDisableCount = 0;
};

// The value as text in the form its column keeps it and the database compares it in: integers
// in decimal, other numbers with a decimal point and as many digits as they need, dates and
// times as ISO text, booleans 1 or 0, texts as they are; the empty text for null.
QString StoredValueText(const TVariant& value, TFieldKind kind);
