#pragma once
// TGridCardView: the records of a data set as cards, one caption/value line per card row, laid
// out left to right and top to bottom. Only the cards in sight are painted; a server cursor
// fetches the next window when the view scrolls to the last cards. A click focuses a record, a
// double click on a value edits it in place, the keyboard moves from card to card.

#include "widgets/DataSetModel.h"
#include "widgets/EditProperties.h"
#include "widgets/GridLayoutStream.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QWidget>

#include <memory>

class QLineEdit;
class TGridNavigator;
class TGridCardArea;

struct TGridCardOptions {
    int CardWidth = 260;
    bool HideEmptyRows = true;
    bool Navigator = true;
    bool Editing = true;
    bool Inserting = true;
    bool Deleting = true;
    bool AlternatingCards = true;
    QColor EvenCardColor;
    QColor OddCardColor;
};

class TGridCardView : public QWidget {
    Q_OBJECT
public:
    explicit TGridCardView(QWidget* parent = nullptr);

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const;

    int AddRow(const QString& fieldName, const QString& caption = {});
    int RowCount() const { return int(FRows.size()); }
    int RowByField(const QString& fieldName) const;
    QString RowFieldName(int row) const;
    void SetRowName(int row, const QString& name);
    QString RowName(int row) const;
    void SetRowTag(int row, int tag);
    int RowTag(int row) const;
    void SetRowCaption(int row, const QString& caption);
    QString RowCaption(int row) const;
    void SetRowVisible(int row, bool visible);
    bool RowVisible(int row) const;
    void SetRowEditable(int row, bool editable);
    bool RowEditable(int row) const;
    // The row shows its values as an editor of these properties shows them (a lookup its name
    // for the key it holds); without, a row shows its field's display text.
    void SetRowDisplay(int row, const TEditProperties& properties);

    const TGridCardOptions& Options() const { return FOptions; }
    void SetOptions(const TGridCardOptions& options);
    void SetContentStyle(TGridContentStyle style);

    // Card rows as columns of the layout stream (order and visibility).
    TGridLayout CaptureLayout() const;
    void ApplyLayout(const TGridLayout& layout);
    QByteArray StoreLayout() const { return WriteGridLayout(CaptureLayout()); }
    void RestoreLayout(const QByteArray& bytes) { ApplyLayout(ReadGridLayout(bytes)); }

    void CopySettingsFrom(const TGridCardView& pattern);
    void SetRecordProvider(TDataSetModel::TRecordProvider provider);
    void SetInsertHandler(std::function<void()> handler);

    TDataSetModel* DataModel() const { return FData; }
    TGridNavigator* Navigator() const { return FNavigator; }
    QAbstractScrollArea* CardArea() const;
    int FocusedRecord() const;
    void SetFocusedRecord(int recNo);
    // The rows a card shows, in order (visible rows; without the empty ones when they are hidden).
    QVector<int> CardRows(int modelRow) const;
    // The text a card row shows for a model row (check rows paint a box instead).
    QString CardText(int modelRow, int row) const;
    // The card of a model row and the line of a card row inside the area's viewport.
    QRect CardRect(int modelRow) const;
    // Edits a card row of the focused card in place.
    bool EditRow(int row);

signals:
    void FocusedRecordChanged(int recNo);
    void ViewFocused(TGridCardView* view);

private:
    friend class TGridCardArea;
    void ApplyRows();
    void UpdateNavigator();
    void ReportError(const QString& message);

    struct TRow {
        QString FieldName;
        QString Name;
        QString Caption;
        int Tag = -1;
        bool Visible = true;
        bool Editable = true;
        std::shared_ptr<const TEditProperties> Display;
    };
    QVector<TRow> FRows;
    QVector<int> FOrder;  // display order of the rows
    TGridCardOptions FOptions;
    TDataSetModel* FData = nullptr;
    TGridCardArea* FArea = nullptr;
    TGridNavigator* FNavigator = nullptr;
    TGridContentStyle FContentStyle;
};
