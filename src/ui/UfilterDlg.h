#pragma once
// TFFilterDlg: the server filter dialog of the object views, created once at start-up and reused:
// its builder's items are filled for each call and cleared afterwards, so nothing of one object
// reaches the next. The check box CBSaveToBase ("Сохранить в качестве фильтра по умолчанию") is
// hidden for non-administrators.
//
// EditServerFilter is the click of btnSetFilter: the active object's filter edited in the dialog,
// applied to its data set, shown in status panel 3 and, for an administrator who asks for it,
// stored as the object's default filter. The main window runs it and ShowCurrentFilter (the
// click on status panel 3); the object views follow filters applied elsewhere (scripts).

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TBizObject;
class TFilterBuilder;
class TFmain;
class TGridTableView;
class TObjectViews;

class TFFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFFilterDlg(QWidget* parent = nullptr);

    TFilterBuilder* FilterWin() const { return FFilterWin; }
    QLabel* cxLabel1() const { return FHintLabel; }
    QCheckBox* CBSaveToBase() const { return FSaveToBase; }
    QPushButton* btnClear() const { return FClear; }
    QPushButton* btnOk() const { return FOk; }
    QPushButton* cxButton2() const { return FCancel; }

    // The builder's texts as they were when OK was pressed.
    const QString& AcceptedFilterText() const { return FAcceptedText; }
    const QString& AcceptedCaption() const { return FAcceptedCaption; }
    const QByteArray& AcceptedCriteria() const { return FAcceptedCriteria; }

    // Shows the dialog modally, centred on the main window when there is one; true for OK.
    bool Execute();

private:
    // OK: the conditions must be complete and of their fields' kinds; a problem is shown and the
    // dialog stays open so nothing typed is lost.
    void btnOkClick();

    TFilterBuilder* FFilterWin;
    QLabel* FHintLabel;
    QCheckBox* FSaveToBase;
    QPushButton* FClear;
    QPushButton* FOk;
    QPushButton* FCancel;
    QString FAcceptedText;
    QString FAcceptedCaption;
    QByteArray FAcceptedCriteria;
};

// Fills the dialog's builder with the columns of the view: every column in its order except those
// bound to blob fields (memo and picture fields included), with the column's editor when it has
// one and the builder's default for its field's kind otherwise.
void FillFilterItems(TFFilterDlg& dialog, TObjectViews& views, TGridTableView& view, TBizObject& object);

// btnSetFilter: edits and applies the active object's server filter. Nothing happens without an
// active object. Cancelling leaves the filter, the button's hint and the grid as they were. Errors
// of applying the filter reach the caller after the data set's controls are enabled again.
void EditServerFilter(TFmain& window);

// The text status panel 3 shows on a click: the first non-empty of the filter's display text,
// its condition, the condition of the object's own statement, else "Фильтр пуст".
QString CurrentFilterText(const TBizObject& object);
// Status panel 3 clicked: the text above in a plain message, only while the panel is visible.
void ShowCurrentFilter(TFmain& window);

// The filter controls of the main window for its active object: status panel 3 visible exactly
// when the filter has a condition; btnSetFilter visible for an administrator, a large object or a
// filtered one, its hint the filter's display text ("Фильтр не установлен" without one).
void SyncFilterControls(TFmain& window);

// Writes the object's filter in its stored form into its row of tavro_objects. A missing row
// saves nothing and says nothing.
void SaveDefaultFilter(TBizObject& object);
