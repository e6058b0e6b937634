#pragma once
// TFInputDialog: the one-value input dialog of InputBoxEx. The prompt at the top, one value
// panel (multi-line text, integer spin editor, calculator editor or date editor) and the buttons
// "Ok" and "Cancel". One dialog exists at a time: it is made for each question and released
// afterwards; FInputDialog() is the one being asked, nullptr between questions.

#include <QDialog>

#include "util/DateTime.h"

class QLabel;
class QPushButton;
class TCalcEditor;
class TDateEditor;
class TMemoEditor;
class TSpinEditor;

class TFInputDialog : public QDialog {
    Q_OBJECT
public:
    enum class TKind { Text = 0, Integer = 1, Float = 2, Date = 3 };

    static constexpr int ClientWidth = 293;
    static constexpr int ClientHeight = 354;
    static constexpr int TopSpacerHeight = 13;
    static constexpr int ButtonPanelHeight = 46;
    static constexpr int TextPanelHeight = 50;
    static constexpr int ValuePanelHeight = 40;
    static constexpr int ExtraHeight = 100;

    explicit TFInputDialog(QWidget* parent = nullptr);

    // The caption becomes the application title, the prompt the label's text; the kind's panel
    // is the one shown, and the height fits the wrapped prompt.
    void Prepare(const QString& prompt, TKind kind);
    TKind Kind() const { return FKind; }

    QLabel* PromptLabel() const { return FPrompt; }  // cxLabel1
    QWidget* ValuePanel(TKind kind) const;           // PanelString, PanelInt, PanelFloat, PanelDate
    TMemoEditor* Memo() const { return FMemo; }      // cxMemo1
    TSpinEditor* SpinEdit() const { return FSpin; }  // cxSpinEdit1
    TCalcEditor* CalcEdit() const { return FCalc; }  // cxCalcEdit1
    TDateEditor* DateEdit() const { return FDate; }  // cxDateEdit1
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

private:
    TKind FKind = TKind::Text;
    QLabel* FPrompt;
    QWidget* FPanels[4];
    TMemoEditor* FMemo;
    TSpinEditor* FSpin;
    TCalcEditor* FCalc;
    TDateEditor* FDate;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
};

// The dialog of the question being asked; nullptr when none is.
TFInputDialog* FInputDialog();

// The questions: true with the edited value when the user confirmed, false with the value
// untouched otherwise. Text comes back as the memo's lines, each followed by CR LF; a number
// through single precision; a date without its time of day (an emptied date editor keeps the
// date it was given).
bool InputText(QWidget* parent, const QString& prompt, QString& text);
bool InputInteger(QWidget* parent, const QString& prompt, int& value);
bool InputFloat(QWidget* parent, const QString& prompt, float& value);
bool InputDate(QWidget* parent, const QString& prompt, TDateTime& value);
