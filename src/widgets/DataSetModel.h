#pragma once
// TDataSetModel: a Qt table model over a TDataSet. Rows are the data set's records (or a given
// subset of them, for a detail), columns are the bound fields. Cells are read through a second
// cursor over the same rows, so painting never moves the data set's own current record; the
// current record in edit or insert state is read from the data set itself, so its pending values
// show. Writes go through the field setters; the data set posts when the current record moves on
// (or at once with immediate posting). The model follows the data set's observers.
//
// With a server cursor the model shows the rows fetched so far and fetches a window more each
// time the view scrolls to the end (canFetchMore / fetchMore), so opening and painting a page
// cost the same over ten thousand and a million rows.

#include "db/DataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>

// Roles beyond Qt's own.
namespace GridRole {
enum : int {
    Value = Qt::UserRole + 1,  // the stored value as a QVariant (numbers, QDateTime, texts, bytes)
    RecordNumber,              // 1-based record number of the row in the data set
    RowKind,                   // TGridRowKind of the row (rows model)
    FieldName,                 // name of the column's data set field, for editors set per column
};
}

// Colours of one cell, given by the view's content style.
struct TGridCellStyle {
    QColor Background;  // invalid: the default
    QColor Foreground;
    std::optional<QFont> Font;
};

// What the content style is asked about: the record, the bound column and its value.
struct TGridStyleRequest {
    int RecNo = 0;
    int Column = 0;
    const TField* Field = nullptr;
    TVariant Value;
};
using TGridContentStyle = std::function<std::optional<TGridCellStyle>(const TGridStyleRequest&)>;

// The stored value of a data set field as a QVariant; the reverse of what GridRole::Value gives.
QVariant GridValueToQVariant(const TVariant& value, TFieldKind kind);

class TDataSetModel : public QAbstractTableModel, private TDataSetObserver {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    // The data set must outlive the model (or be unbound first).
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return FDataSet; }

    // Bound fields by name, one column each; empty: every visible field of the data set.
    void SetFieldNames(const QStringList& names);
    QStringList FieldNames() const { return FFieldNames; }
    TField* ColumnField(int column) const;
    int ColumnOfField(const QString& name) const;  // ignoring case; -1 when not bound

    // A detail shows only the records the provider gives (1-based numbers, in order); the
    // provider is asked again whenever the data set's rows change.
    using TRecordProvider = std::function<QVector<int>()>;
    void SetRecordProvider(TRecordProvider provider);
    bool HasRecordProvider() const { return bool(FProvider); }

    // Window of rows fetched at a time from a server cursor.
    void SetFetchWindow(int rows) { FFetchWindow = rows < 1 ? 1 : rows; }
    int FetchWindow() const { return FFetchWindow; }

    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetColumnReadOnly(int column, bool readOnly);
    void SetImmediatePost(bool immediate) { FImmediatePost = immediate; }
    void SetContentStyle(TGridContentStyle style) { FContentStyle = std::move(style); }

    int RecordOfRow(int row) const;    // 0 for no record
    int RowOfRecord(int recNo) const;  // -1 when the record is not a row of this model
    int CurrentRow() const;            // the data set's current record as a row, -1 for none
    // Moves the data set to the row's record (posting a pending edit first).
    void SetCurrentRow(int row);
    // The stored value and the display text of a cell, without moving the data set.
    TVariant RecordValue(int row, int column) const;
    QString RecordText(int row, int column) const;
    // Stored values of every bound column of a row; false past the end.
    bool RowValues(int row, TVariantArray& values) const;
    // The stored value of one bound column of a row, only that column read; false past the end.
    bool RowValue(int row, int column, TVariant& value) const;
    // Reads every row (a server cursor fetches to the end); sorting, grouping and filters need it.
    void FetchAllRows();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The flags of every cell of a column (they do not depend on the row); none past the last column.
    Qt::ItemFlags ColumnFlags(int column) const;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // True while the rows change because the data set did (an insertion posted or cancelled, a
    // re-read): a view's current row moving meanwhile is no move of the user's.
    bool LayingOutRows() const { return FLayingOutRows > 0; }

signals:
    void CurrentRowChanged(int row);
    void StateChanged();
    // A write was refused (conversion, range, validation): the message for the user.
    void EditFailed(const QString& message);

private:
    struct TLayingOut {
        explicit TLayingOut(int& depth) : FDepth(depth) { ++FDepth; }
        ~TLayingOut() { --FDepth; }
        int& FDepth;
    };
    int FLayingOutRows = 0;
    // Rows for the records a server cursor has fetched beyond the rows shown.
    void TakeFetchedRows();
    void DataSetEvent(TDataSet& dataSet, TDataEvent event, TField* field) override;
    void Rebuild();
    void BindFields();
    int BaseRowCount() const;
    // The cursor positioned on the row's record: the data set itself for its record being
    // edited or inserted, the painting clone otherwise; nullptr past the end.
    const TDataSet* CursorAt(int row) const;
    TField* CursorField(const TDataSet* cursor, int column) const;

    TDataSet* FDataSet = nullptr;
    QStringList FFieldNames;
    QVector<TField*> FFields;
    QVector<int> FFieldIndexes;  // of the bound fields among the data set's fields
    mutable TVariantArray FScratch;
    QVector<bool> FColumnReadOnly;
    mutable std::unique_ptr<TDataSet> FPaint;
    mutable QVector<TField*> FPaintFields;
    mutable bool FPaintStale = true;
    TRecordProvider FProvider;
    QVector<int> FRecords;  // the provider's records
    QHash<int, int> FRowOfRecord;
    int FRows = 0;        // rows shown (fetched so far for a server cursor), without the insert row
    int FInsertRow = -1;  // row of a record being inserted, -1 when none
    int FFetchWindow = 300;
    bool FReadOnly = false;
    bool FImmediatePost = false;
    TGridContentStyle FContentStyle;
};
