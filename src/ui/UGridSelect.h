#pragma once
// TFGridSelect: the grid selection of GridSelect. The prompt at the top, a read-only grid of the
// data set's visible fields (incremental search, columns fitted to the width, no column header
// unless asked) and the buttons "Ok" and "Cancel". The grid moves the data set's cursor, so on
// return the data set stands on the record the user chose. Double-click and Enter on a row
// confirm as "Ok" does.

#include <QDialog>

class QLabel;
class QPushButton;
class TDataSet;
class TGridTableView;

class TFGridSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 531;
    static constexpr int WindowHeight = 384;

    explicit TFGridSelect(QWidget* parent = nullptr);

    // The data set must outlive the window. Columns are made from its visible fields in order.
    void Bind(TDataSet& dataSet, const QString& prompt, bool showHeader);

    QLabel* PromptLabel() const { return FPrompt; }  // cxLabel1
    TGridTableView* sGrid() const { return FGrid; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

private:
    QLabel* FPrompt;
    TGridTableView* FGrid;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
};
