/*
 * Presents a data set to Qt views as a flat table whose rows are records and whose columns are
 * fields. Rebuild binds the columns and counts the rows; later data set events add, remove or
 * repaint rows. FRows counts stored rows only, and a record being inserted takes one extra row at
 * FInsertRow, which RecordOfRow and RowOfRecord allow for when they convert between rows and
 * record numbers. Cells are read from the data set itself for the record in edit or insertion, and
 * otherwise from a clone or directly by record number, so painting never moves the current record.
 * Edits go through setData, which first makes the row's record current.
 */
#include "widgets/DataSetModel.h"
#include "widgets/EditorValue.h"

#include "util/Exceptions.h"

#include <QDateTime>

// Turns a field value into a typed QVariant. The order of the tests matters: dates and booleans
// are recognised by the field's kind before the value's own type is asked, so a 1 in a Boolean
// field gives true and not the number 1. Empty and Null give an invalid QVariant.
QVariant GridValueToQVariant(const TVariant& value, TFieldKind kind)
{
    if (value.IsEmptyOrNull())
        return {};
    try {
        if (IsDateTimeKind(kind) || value.IsDateTime())
            return DecodeDateTime(value.AsDateTime());
        if (kind == TFieldKind::Boolean)
            return value.AsBoolean();
        if (value.IsOrdinal())
            return qlonglong(value.AsInteger());
        if (value.IsNumeric())
            return value.AsFloat();
        if (value.Type() == TVarType::Bytes)
            return value.AsBytes();
        return value.AsString();
    } catch (const Exception&) {
        // A value that does not convert to its field's kind is still shown, as plain text.
        return value.AsString();
    }
}

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel()
{
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveObserver(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddObserver(this);
    Rebuild();
}

void TDataSetModel::SetFieldNames(const QStringList& names)
{
    FFieldNames = names;
    Rebuild();
}

// The provider gives the record numbers to show, counted from 1, in row order. It is asked again
// at each Rebuild, and while one is set the row count does not grow with fetching.
void TDataSetModel::SetRecordProvider(TRecordProvider provider)
{
    FProvider = std::move(provider);
    Rebuild();
}

void TDataSetModel::SetColumnReadOnly(int column, bool readOnly)
{
    if (column < 0)
        return;
    // The list is as long as the highest column set so far; columns beyond it count as writable.
    // It goes by column number and Rebuild keeps it.
    if (FColumnReadOnly.size() <= column)
        FColumnReadOnly.resize(column + 1);
    FColumnReadOnly[column] = readOnly;
}

TField* TDataSetModel::ColumnField(int column) const
{
    return column >= 0 && column < FFields.size() ? FFields[column] : nullptr;
}

// Finds the first column bound to the field, ignoring case; columns without a field are passed
// over.
int TDataSetModel::ColumnOfField(const QString& name) const
{
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i] && FFields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Fills FFields and FFieldIndexes in parallel, one entry for each column. A closed data set leaves
// no columns, even when names are set.
void TDataSetModel::BindFields()
{
    FFields.clear();
    FFieldIndexes.clear();
    // The painting cursor is made again on first use, never freed here: this runs inside the
    // data set's notifications, and a refresh still walks the cursors over its rows.
    FPaintStale = true;
    FPaintFields.clear();
    if (!FDataSet || !FDataSet->Active())
        return;
    if (FFieldNames.isEmpty()) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i)
            if (FDataSet->Fields(i).Visible())
                FFields << &FDataSet->Fields(i);
    } else {
        // A bound name without a field keeps its column, empty, so that column numbers stay.
        for (const QString& name : FFieldNames)
            FFields << FDataSet->FindField(name);
    }
    // The indexes let stored rows be read by position without going through the field objects; -1
    // marks a column without a field.
    for (TField* field : FFields)
        FFieldIndexes << (field ? field->Index() : -1);
}

void TDataSetModel::Rebuild()
{
    const TLayingOut layingOut(FLayingOutRows);
    // The reset must begin before the fields are bound, because the column count changes too and
    // not just the rows.
    beginResetModel();
    BindFields();
    FInsertRow = -1;
    FRecords.clear();
    FRowOfRecord.clear();
    FRows = 0;
    if (FDataSet && FDataSet->Active()) {
        if (FProvider) {
            try {
                FRecords = FProvider();
            } catch (const Exception&) {
                // A provider that fails leaves the table without stored rows; the error does not
                // reach the data set's notification.
                FRecords.clear();
            }
            // The way back from record to row, so that RowOfRecord needs no search.
            for (int i = 0; i < FRecords.size(); ++i)
                FRowOfRecord.insert(FRecords[i], i);
            FRows = int(FRecords.size());
        } else {
            FRows = BaseRowCount();
        }
        // An insertion may already be under way when the rows are rebuilt. With RecNo 3 and ten
        // rows, the new row stands at 2, before the third record; under a provider it goes after
        // the last row.
        if (FDataSet->State() == TDataSetState::Insert)
            FInsertRow = FProvider ? FRows : std::clamp(FDataSet->RecNo() - 1, 0, FRows);
    }
    endResetModel();
}

// Counts the rows to show without a provider. A data set that is not fully fetched reports just
// what has arrived, and the rest comes through fetchMore.
int TDataSetModel::BaseRowCount() const
{
    if (!FDataSet || !FDataSet->Active())
        return 0;
    if (FDataSet->AllFetched())
        return FDataSet->RecordCount();
    // Server cursor: at least one window, and whatever another cursor fetched already.
    if (FDataSet->FetchedRecordCount() < FFetchWindow) {
        TVariantArray values;
        FDataSet->ReadRecord(FFetchWindow, values);
    }
    // Asked again because the read above may have reached the end.
    return FDataSet->AllFetched() ? FDataSet->RecordCount() : FDataSet->FetchedRecordCount();
}

// Brings in all remaining records at once. With a provider there is nothing to do, as its list
// fixes the rows.
void TDataSetModel::FetchAllRows()
{
    if (!FDataSet || !FDataSet->Active() || FProvider || FDataSet->AllFetched())
        return;
    const int total = FDataSet->RecordCount();
    TVariantArray values;
    // One past the count, so the statement is stepped to its end and the rows are complete.
    FDataSet->ReadRecord(total + 1, values);
    if (FDataSet->FetchedRecordCount() > FRows) {
        // New rows go after the insertion row if there is one. With 100 stored rows, one insertion
        // row and 250 records fetched, from is 101 and 150 rows are added, up to row 250.
        const int from = FRows + (FInsertRow >= 0 ? 1 : 0);
        const int added = FDataSet->FetchedRecordCount() - FRows;
        beginInsertRows({}, from, from + added - 1);
        FRows += added;
        endInsertRows();
    }
}

// Fetches nothing itself: it only takes in records that were fetched by other means, such as a
// move of the data set. A smaller count is ignored here, since fewer rows come through Rebuild.
void TDataSetModel::TakeFetchedRows()
{
    if (!FDataSet || !FDataSet->Active() || FProvider)
        return;
    const int now = FDataSet->AllFetched() ? FDataSet->RecordCount() : FDataSet->FetchedRecordCount();
    if (now <= FRows)
        return;
    const int from = FRows + (FInsertRow >= 0 && FInsertRow <= FRows ? 1 : 0);
    beginInsertRows({}, from, from + (now - FRows) - 1);
    FRows = now;
    endInsertRows();
}

// Refusing during an insertion lets fetchMore take FRows as the first new row, with no extra row
// to allow for.
bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !FProvider && FDataSet && FDataSet->Active() && !FDataSet->AllFetched()
           && FDataSet->State() != TDataSetState::Insert;
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    TVariantArray values;
    // Reading the record one window further on makes the data set fetch up to it. With 100 rows
    // and 120 records after the read, rows 100 to 119 are announced.
    FDataSet->ReadRecord(FRows + FFetchWindow, values);
    const int now = FDataSet->AllFetched() ? FDataSet->RecordCount() : FDataSet->FetchedRecordCount();
    if (now > FRows) {
        beginInsertRows({}, FRows, now - 1);
        FRows = now;
        endInsertRows();
    }
}

// Gives 0, which is no record number, for a row outside the table. With the insertion row at 2,
// rows 0 and 1 are records 1 and 2, row 2 is the new record, and row 3 steps back to 2 and gives
// record 3.
int TDataSetModel::RecordOfRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    if (FInsertRow >= 0) {
        if (row == FInsertRow)
            return FDataSet->RecNo();
        if (row > FInsertRow)
            --row;
    }
    return FProvider ? FRecords.value(row) : row + 1;
}

// The reverse of RecordOfRow for stored records, -1 if the record is not shown. With the insertion
// row at 2, record 3 starts as row 2 and is pushed to row 3.
int TDataSetModel::RowOfRecord(int recNo) const
{
    if (recNo < 1)
        return -1;
    int row;
    if (FProvider) {
        row = FRowOfRecord.value(recNo, -1);
    } else {
        row = recNo - 1;
        if (row >= FRows)
            return -1;
    }
    if (row >= 0 && FInsertRow >= 0 && row >= FInsertRow)
        ++row;
    return row;
}

int TDataSetModel::CurrentRow() const
{
    if (!FDataSet || !FDataSet->Active())
        return -1;
    // The insertion row is tested first: its RecNo may equal that of a stored record, and
    // RowOfRecord would then give the stored one's row.
    if (FInsertRow >= 0)
        return FInsertRow;
    if (FDataSet->IsEmpty())
        return -1;
    return RowOfRecord(FDataSet->RecNo());
}

void TDataSetModel::SetCurrentRow(int row)
{
    // A row that is already current is left alone, so a view that follows CurrentRowChanged and
    // calls back here causes no second move.
    if (!FDataSet || !FDataSet->Active() || row < 0 || row >= rowCount() || row == CurrentRow())
        return;
    try {
        FDataSet->SetRecNo(RecordOfRow(row));
    } catch (const Exception& e) {
        emit EditFailed(e.Message());
    }
}

// Picks the data set to read a row from. Unposted values exist only in the data set itself, so the
// insertion row and the record in edit are read there; other rows use the clone FPaint, moved to
// the wanted record. The result holds until the next call, which may move the clone.
const TDataSet* TDataSetModel::CursorAt(int row) const
{
    if (!FDataSet || !FDataSet->Active() || row < 0 || row >= rowCount())
        return nullptr;
    if (row == FInsertRow)
        return FDataSet;
    const int recNo = RecordOfRow(row);
    if (FDataSet->State() == TDataSetState::Edit && recNo == FDataSet->RecNo())
        return FDataSet;
    // The clone is made on first use and cloned afresh after BindFields has marked it stale.
    if (!FPaint || FPaintStale) {
        if (!FPaint)
            FPaint = std::make_unique<TDataSet>();
        FPaint->Clone(*FDataSet);
        FPaintStale = false;
        FPaintFields.clear();
        // The clone's fields get the formats and text handler of the originals, or clone rows
        // would show other text than the live row. A missing field is kept as nullptr, so that
        // FPaintFields matches FFields column by column.
        for (TField* field : FFields) {
            TField* copy = field ? FPaint->FindField(field->FieldName()) : nullptr;
            if (copy) {
                copy->SetDisplayFormat(field->DisplayFormat());
                copy->SetEditFormat(field->EditFormat());
                copy->OnGetText = field->OnGetText;
            }
            FPaintFields << copy;
        }
    }
    if (FPaint->RecNo() != recNo)
        FPaint->SetRecNo(recNo);
    // If the clone could not reach the record, there is no cursor, rather than one showing another
    // record's values.
    return FPaint->RecNo() == recNo ? FPaint.get() : nullptr;
}

TField* TDataSetModel::CursorField(const TDataSet* cursor, int column) const
{
    if (!cursor || column < 0 || column >= FFields.size())
        return nullptr;
    // The field must belong to the same data set as the cursor: the original's fields hold the
    // current record's values, not those of the row asked for.
    return cursor == FDataSet ? FFields[column] : FPaintFields.value(column);
}

// Null stands for a missing row or column as well as for an empty cell; RowValue tells them apart.
TVariant TDataSetModel::RecordValue(int row, int column) const
{
    TField* field = CursorField(CursorAt(row), column);
    return field ? field->Value() : TVariant::Null();
}

QString TDataSetModel::RecordText(int row, int column) const
{
    TField* field = CursorField(CursorAt(row), column);
    if (!field)
        return {};
    try {
        return field->DisplayText();
    } catch (const Exception&) {
        return field->Value().AsString();
    }
}

// Reads one cell and returns false if the row cannot be read. A stored row is read by record
// number without moving the clone, while the live row goes through CursorAt.
bool TDataSetModel::RowValue(int row, int column, TVariant& value) const
{
    if (!FDataSet || !FDataSet->Active() || row < 0 || row >= rowCount())
        return false;
    const int recNo = RecordOfRow(row);
    // The same test as in CursorAt; the two must agree, or unposted values would be missed.
    const bool live = row == FInsertRow || (FDataSet->State() == TDataSetState::Edit && recNo == FDataSet->RecNo());
    const int field = column >= 0 && column < FFields.size() ? FFieldIndexes[column] : -1;
    if (!live) {
        if (field >= 0)
            return FDataSet->ReadRecordValue(recNo, field, value);
        value = TVariant::Null();
        // A column without a field has the value Null, but the record is still read so that the
        // result tells whether the row exists.
        return FDataSet->ReadRecord(recNo, FScratch);
    }
    const TDataSet* cursor = CursorAt(row);
    if (!cursor)
        return false;
    TField* f = CursorField(cursor, column);
    value = f ? f->Value() : TVariant::Null();
    return true;
}

// Fills values in column order, not in the data set's field order. FScratch is a buffer shared
// with RowValue and holds the last record read.
bool TDataSetModel::RowValues(int row, TVariantArray& values) const
{
    if (!FDataSet || !FDataSet->Active() || row < 0 || row >= rowCount())
        return false;
    const int recNo = RecordOfRow(row);
    const bool live = row == FInsertRow || (FDataSet->State() == TDataSetState::Edit && recNo == FDataSet->RecNo());
    if (!live) {
        // The stored row as it is: no cursor moves, one decoding for all columns.
        if (!FDataSet->ReadRecord(recNo, FScratch))
            return false;
        values.resize(FFields.size());
        for (int i = 0; i < FFields.size(); ++i)
            values[i] = FFieldIndexes[i] >= 0 ? FScratch.value(FFieldIndexes[i]) : TVariant::Null();
        return true;
    }
    const TDataSet* cursor = CursorAt(row);
    if (!cursor)
        return false;
    values.resize(FFields.size());
    for (int i = 0; i < FFields.size(); ++i) {
        TField* field = CursorField(cursor, i);
        values[i] = field ? field->Value() : TVariant::Null();
    }
    return true;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: cells have no children, so any valid parent has no rows.
    if (parent.isValid())
        return 0;
    return FRows + (FInsertRow >= 0 ? 1 : 0);
}

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FFields.size()); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row(), column = index.column();
    // The record number and field name are answered before a cursor is sought, so they read no
    // record; the name is known even for a column without a field.
    if (role == GridRole::RecordNumber)
        return RecordOfRow(row);
    if (role == GridRole::FieldName)
        return FFields.value(column) ? FFields[column]->FieldName() : FFieldNames.value(column);
    const TDataSet* cursor = CursorAt(row);
    TField* field = CursorField(cursor, column);
    if (!field)
        return {};
    try {
        switch (role) {
        case Qt::DisplayRole:
            // No text for a Boolean: its state goes out under CheckStateRole.
            if (field->Kind() == TFieldKind::Boolean)
                return {};
            if (field->Kind() == TFieldKind::Blob)
                return field->IsNull() ? QString() : QStringLiteral("(BLOB)");
            return field->DisplayText();
        case Qt::ToolTipRole: return field->Kind() == TFieldKind::Blob ? QString() : field->DisplayText();
        case Qt::EditRole:
            if (field->Kind() == TFieldKind::Boolean)
                return field->IsNull() ? QVariant() : QVariant(field->AsBoolean());
            // Editing takes Text and display takes DisplayText; setData compares against the same
            // Text to see whether anything changed.
            return field->Text();
        case Qt::CheckStateRole:
            if (field->Kind() != TFieldKind::Boolean)
                return {};
            return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            // Numbers sit right; a check box column shows no text, its box is centred by its editor.
            if (FieldKindTraits(field->Kind()).Alignment == TKindAlignment::Right)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case GridRole::Value: return GridValueToQVariant(field->Value(), field->Kind());
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            if (!FContentStyle)
                return {};
            // The request's field is the data set's own, which stands on the current record, so
            // the cell's value is passed beside it. The handler runs once for each of the three
            // style roles.
            TGridStyleRequest request{RecordOfRow(row), column, FFields[column], field->Value()};
            std::optional<TGridCellStyle> style = FContentStyle(request);
            if (!style)
                return {};
            if (role == Qt::BackgroundRole)
                return style->Background.isValid() ? QVariant(style->Background) : QVariant();
            if (role == Qt::ForegroundRole)
                return style->Foreground.isValid() ? QVariant(style->Foreground) : QVariant();
            return style->Font ? QVariant(*style->Font) : QVariant();
        }
        default: return {};
        }
    } catch (const Exception&) {
        // An error while painting must not escape into the view: the cell shows its raw value as
        // text, and other roles give nothing.
        return role == Qt::DisplayRole ? QVariant(field->Value().AsString()) : QVariant();
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return ColumnFlags(index.column());
}

// Depends on the column alone, so the flags are the same for each row. One read-only mark, on the
// model, the field, the column or the data set, is enough to bar editing.
Qt::ItemFlags TDataSetModel::ColumnFlags(int column) const
{
    if (column < 0 || column >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    TField* field = ColumnField(column);
    const bool readOnly =
        FReadOnly || !field || field->ReadOnly() || FColumnReadOnly.value(column) || !FDataSet || FDataSet->ReadOnly();
    if (!readOnly) {
        flags |= Qt::ItemIsEditable;
        if (field->Kind() == TFieldKind::Boolean)
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

// Writes one cell: moves to the row, returns early if nothing changed, enters edit state, sets the
// field and posts if FImmediatePost is set. False means that the value was not accepted.
bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    TField* field = ColumnField(index.column());
    try {
        if (index.row() != CurrentRow())
            FDataSet->SetRecNo(RecordOfRow(index.row()));
        // The move may not have ended on the wanted row; writing then would change another record.
        if (index.row() != CurrentRow())
            return false;
        // The cell editors hand over the value itself (Null and dates kept exactly).
        const bool heldValue = role == Qt::EditRole && value.userType() == qMetaTypeId<TVariant>();
        if (heldValue) {
            const TVariant v = value.value<TVariant>();
            // Only in Browse state: once an edit is under way the value is written even if it is
            // the same.
            if (FDataSet->State() == TDataSetState::Browse && SameEditorValue(v, field->Value()))
                return true;
        } else if (role == Qt::EditRole && field->Kind() != TFieldKind::Boolean && FDataSet->State() == TDataSetState::Browse
                   && value.toString() == field->Text()) {
            // Nothing to write when the text did not change: no edit state for a mere visit.
            return true;
        }
        // A record already in edit or insertion goes on as it is.
        if (FDataSet->State() == TDataSetState::Browse)
            FDataSet->Edit();
        if (heldValue) {
            const TVariant v = value.value<TVariant>();
            // Unassigned is stored as Null.
            field->SetValue(v.IsUnassigned() ? TVariant::Null() : v);
        } else if (role == Qt::CheckStateRole)
            field->SetAsBoolean(value.toInt() == Qt::Checked);
        else if (field->Kind() == TFieldKind::Boolean)
            value.isNull() ? field->Clear() : field->SetAsBoolean(value.toBool());
        else if (value.typeId() == QMetaType::QByteArray)
            field->SetAsBytes(value.toByteArray());
        else
            field->SetText(value.toString());
        if (FImmediatePost)
            FDataSet->Post();
    } catch (const EAbort&) {
        // An EAbort ends the change silently, while other exceptions are reported through
        // EditFailed.
        return false;
    } catch (const Exception& e) {
        emit EditFailed(e.Message());
        return false;
    }
    // The row is looked up again, as posting may have rebuilt the rows. The whole row is
    // repainted, since a changed field can affect the others' display.
    const int row = CurrentRow();
    if (row >= 0)
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        TField* field = ColumnField(section);
        if (role == Qt::DisplayRole)
            return field ? field->DisplayLabel() : FFieldNames.value(section);
        return {};
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

void TDataSetModel::DataSetEvent(TDataSet& dataSet, TDataEvent event, TField* field)
{
    Q_UNUSED(dataSet);
    switch (event) {
    // SetDataSet drops the pointer and empties the rows, so nothing reads the data set afterwards.
    case TDataEvent::DataSetDestroyed: SetDataSet(nullptr); break;
    case TDataEvent::DataSetOpened:
    case TDataEvent::DataSetClosed:
    case TDataEvent::DataSetReread:
        Rebuild();
        emit CurrentRowChanged(CurrentRow());
        break;
    case TDataEvent::RecordMoved:
        // A server cursor moved past the rows shown (its last record): they grow to include it,
        // so that the current record always has its row.
        TakeFetchedRows();
        emit CurrentRowChanged(CurrentRow());
        break;
    case TDataEvent::FieldChanged: {
        const int row = CurrentRow();
        if (row < 0)
            break;
        // With no field given, or one that has no column, the whole row is repainted.
        const int column = field ? ColumnOfField(field->FieldName()) : -1;
        if (column >= 0)
            emit dataChanged(index(row, column), index(row, column));
        else
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        break;
    }
    case TDataEvent::StateChanged: {
        const bool inserting = FDataSet->State() == TDataSetState::Insert;
        const TLayingOut layingOut(FLayingOutRows);
        if (inserting && FInsertRow < 0) {
            // The same place as Rebuild chooses, so a rebuild during the insertion does not shift
            // the new row.
            const int at = FProvider ? FRows : std::clamp(FDataSet->RecNo() - 1, 0, FRows);
            beginInsertRows({}, at, at);
            // Set between begin and end, because rowCount counts the insertion row from this
            // moment and views expect the change inside that bracket.
            FInsertRow = at;
            endInsertRows();
        } else if (!inserting && FInsertRow >= 0) {
            // A posted insertion comes back with the re-read rows; a cancelled one just goes.
            const int at = FInsertRow;
            beginRemoveRows({}, at, at);
            FInsertRow = -1;
            endRemoveRows();
        } else if (FDataSet->State() == TDataSetState::Inactive) {
            Rebuild();
        }
        // Repainted because the row's values may now come from the other source, the live record
        // instead of the clone or the reverse.
        const int row = CurrentRow();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit StateChanged();
        emit CurrentRowChanged(CurrentRow());
        break;
    }
    }
}
