#pragma once
// TFMCD: the multi-field dialog of TexDialogBox and of the application-version dialog. An
// information line at the top, a vertical grid of value rows (caption at the left, an editor
// chosen by the row's value type at the right) and the buttons "Ok" and "Cancel". Rows keep the
// values given until the user edits them; the dialog can be shown several times and keeps its
// rows and values between showings.

#include "scripting/ScriptDialogs.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPushButton;
class QScrollArea;
class TEditorWidget;

class TFMCD : public QDialog, public TMultiFieldDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 371;
    static constexpr int ClientHeight = 279;
    static constexpr int RowHeaderWidth = 186;
    static constexpr int CaptionMaxLines = 5;

    // The caption is the application title.
    explicit TFMCD(QWidget* parent = nullptr);

    int RowCount() const override { return int(FRows.size()); }
    void SetInfoText(const QString& text) override;
    int Width() const override { return width(); }
    void SetWidth(int width) override { resize(width, height()); }
    int Height() const override { return height(); }
    void SetHeight(int height) override { resize(width(), height); }
    int ShowModal() override;

    // The parts, for the version dialog and the tests.
    QLabel* InfoLabel() const { return FInfoLabel; }  // cxLabel1
    QScrollArea* VG() const { return FGrid; }
    QPushButton* OkButton() const { return FOkButton; }          // cxButton1
    QPushButton* CancelButton() const { return FCancelButton; }  // cxButton2
    TEditorWidget* RowEditor(int index) const { return FRows.value(index).Editor; }
    QLabel* RowCaption(int index) const { return FRows.value(index).Caption; }
    const TDialogRow& RowData(int index) const { return FRows.at(index).Data; }
    // The row that has (or gets when the dialog shows) the focus; -1 for none.
    int FocusedRowIndex() const;

protected:
    void AppendRow(const TDialogRow& row) override;
    TVariant RowValue(int index) const override { return FRows.at(index).Data.Value; }
    void SetRowValueAt(int index, const TVariant& value) override;
    void FocusRowAt(int index) override;
    void UnfocusRowAt(int index) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TRow {
        TDialogRow Data;
        QLabel* Caption = nullptr;
        TEditorWidget* Editor = nullptr;
    };
    void RowEdited(int index);

    QLabel* FInfoLabel;
    QScrollArea* FGrid;
    QWidget* FGridContent;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
    QVector<TRow> FRows;
    int FFocusedRow = -1;
    bool FFocusGivenUp = false;  // a row was made to give the focus up: the dialog focuses none
};
