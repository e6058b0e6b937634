/*
 * Asks the user for one text, whole number, decimal number or date in a modal dialog. Each Input
 * function gets a fresh dialog from PrepareInputDialog, loads the caller's value into the matching
 * editor, runs the dialog and reads the value back. The dialog holds all four editors in panels of
 * their own, and Prepare shows just the one asked for. The caller's variable is written only after
 * a confirmation, so a cancel leaves it as it was and returns false.
 */
#include "ui/UinputDialog.h"

#include "widgets/Accessibility.h"
#include "widgets/EditorFactory.h"
#include "widgets/EditorKinds.h"
#include "scripting/ScriptDialogs.h"
#include "util/ErrorBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

constexpr int kSideMargin = 10;

// Only observes the dialog, which the Input function owns; it turns null by itself when the dialog
// is destroyed.
QPointer<TFInputDialog>& CurrentDialog()
{
    static QPointer<TFInputDialog> dialog;
    return dialog;
}

QWidget* MakeValuePanel(QWidget* owner, const char* name, int height, TEditorWidget* editor)
{
    auto* panel = new QWidget(owner);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(height);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(kSideMargin, 4, kSideMargin, 4);
    // The editor arrives from the factory and is handed to the panel, which owns it from here on.
    editor->setParent(panel);
    layout->addWidget(editor);
    // Panels start hidden; Prepare decides which one is seen.
    panel->hide();
    return panel;
}

// The cast is not checked at run time, so the kind set in the properties must be the one for which
// CreateEditor makes a TEditor.
template <class TEditor>
TEditor* MakeEditor(const TEditProperties& properties, const char* name)
{
    auto* editor = static_cast<TEditor*>(CreateEditor(properties));
    editor->setObjectName(QString::fromLatin1(name));
    return editor;
}

// PrepareInputDialog: the dialog of this question, the only one.
std::unique_ptr<TFInputDialog> PrepareInputDialog(QWidget* parent, const QString& prompt, TFInputDialog::TKind kind)
{
    // Removes a dialog that is still registered, so no two exist together; deleting null does
    // nothing.
    delete CurrentDialog().data();
    auto dialog = std::make_unique<TFInputDialog>(parent);
    CurrentDialog() = dialog.get();
    dialog->Prepare(prompt, kind);
    return dialog;
}

bool Confirmed(TFInputDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace

TFInputDialog::TFInputDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FInputDialog"));
    setWindowTitle(QStringLiteral("Ввод значения"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* spacer = new QWidget(this);
    spacer->setObjectName(QStringLiteral("Panel1"));
    spacer->setFixedHeight(TopSpacerHeight);
    layout->addWidget(spacer);

    FPrompt = new QLabel(this);
    FPrompt->setObjectName(QStringLiteral("cxLabel1"));
    FPrompt->setWordWrap(true);
    FPrompt->setTextFormat(Qt::PlainText);  // ampersands and angle brackets shown as typed
    FPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FPrompt->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    layout->addWidget(FPrompt);

    TEditProperties memo;
    memo.Kind = TEditorKind::Memo;
    FMemo = MakeEditor<TMemoEditor>(memo, "cxMemo1");
    TEditProperties spin;
    spin.Kind = TEditorKind::SpinEdit;
    spin.ValueType = TSpinValueType::Integer;
    FSpin = MakeEditor<TSpinEditor>(spin, "cxSpinEdit1");
    TEditProperties calc;
    calc.Kind = TEditorKind::CalcEdit;
    FCalc = MakeEditor<TCalcEditor>(calc, "cxCalcEdit1");
    TEditProperties date;
    date.Kind = TEditorKind::DateEdit;
    date.ShowTime = false;
    FDate = MakeEditor<TDateEditor>(date, "cxDateEdit1");
    // The panels are indexed by the value of TKind, which is how ValuePanel and Prepare find them
    // again.
    FPanels[int(TKind::Text)] = MakeValuePanel(this, "PanelString", TextPanelHeight, FMemo);
    FPanels[int(TKind::Integer)] = MakeValuePanel(this, "PanelInt", ValuePanelHeight, FSpin);
    FPanels[int(TKind::Float)] = MakeValuePanel(this, "PanelFloat", ValuePanelHeight, FCalc);
    FPanels[int(TKind::Date)] = MakeValuePanel(this, "PanelDate", ValuePanelHeight, FDate);
    // All panels go into the layout, but hidden ones take no room, so the visible one sits right
    // below the prompt.
    for (QWidget* panel : FPanels)
        layout->addWidget(panel);
    // Takes up the spare height, which keeps the buttons at the bottom edge.
    layout->addStretch(1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("PanelButtons"));
    buttons->setFixedHeight(ButtonPanelHeight);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(kSideMargin, 8, kSideMargin, 8);
    row->addStretch(1);
    FOkButton = new QPushButton(QStringLiteral("Ok"), buttons);
    FOkButton->setObjectName(QStringLiteral("cxButtonOk"));
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), buttons);
    FCancelButton->setObjectName(QStringLiteral("cxButtonCancel"));
    row->addWidget(FOkButton);
    row->addWidget(FCancelButton);
    layout->addWidget(buttons);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a one-line editor confirms, Escape cancels; the memo keeps Enter for new lines.
    for (TEditorWidget* editor : {static_cast<TEditorWidget*>(FSpin), static_cast<TEditorWidget*>(FCalc),
                                  static_cast<TEditorWidget*>(FDate), static_cast<TEditorWidget*>(FMemo)}) {
        // Goes through the button's click, so finishing an edit takes the same path as pressing
        // Ok.
        connect(editor, &TEditorWidget::EditingFinished, FOkButton, &QPushButton::click);
        connect(editor, &TEditorWidget::EditingCancelled, this, &QDialog::reject);
    }

    resize(ClientWidth, ClientHeight);
}

QWidget* TFInputDialog::ValuePanel(TKind kind) const { return FPanels[int(kind)]; }

void TFInputDialog::Prepare(const QString& prompt, TKind kind)
{
    FKind = kind;
    setWindowTitle(ApplicationTitle());
    FPrompt->setText(prompt);
    // Exactly one panel stays visible, the one whose index equals the kind.
    for (int i = 0; i < 4; ++i)
        FPanels[i]->setVisible(i == int(kind));
    // The order must follow the values of TKind, as the indexes of FPanels do; otherwise the
    // prompt would be tied to an editor other than the one shown.
    TEditorWidget* editors[] = {FMemo, FSpin, FCalc, FDate};
    // simplified() turns line breaks and runs of spaces into single spaces, giving the control a
    // one-line name.
    NameEditorControls(*editors[int(kind)], prompt.simplified());
    FPrompt->setBuddy(editors[int(kind)]);
    // The height: the wrapped prompt, its top, the value panel, the buttons and 100 pixels.
    const int promptHeight = FPrompt->heightForWidth(ClientWidth);
    const int panelHeight = FPanels[int(kind)]->height();
    // Only the height depends on the question: a longer prompt wraps into more lines and makes the
    // window taller, not wider.
    resize(ClientWidth, promptHeight + TopSpacerHeight + panelHeight + ButtonPanelHeight + ExtraHeight);
}

TFInputDialog* FInputDialog() { return CurrentDialog().data(); }

bool InputText(QWidget* parent, const QString& prompt, QString& text)
{
    std::unique_ptr<TFInputDialog> dialog = PrepareInputDialog(parent, prompt, TFInputDialog::TKind::Text);
    QString lines = text;
    // The pairs must be replaced first: "a\r\nb\rc" becomes "a\nb\nc", while the other order would
    // turn "\r\n" into two line breaks. The work is done on a copy, so a cancel leaves the
    // caller's line ends alone.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    dialog->Memo()->SetValue(TVariant(lines));
    dialog->Memo()->setFocus(Qt::OtherFocusReason);
    if (!Confirmed(*dialog))
        return false;
    // Reads the plain text of the inner edit control and passes it through MemoLinesText before it
    // reaches the caller.
    text = MemoLinesText(dialog->Memo()->TextEdit()->toPlainText());
    return true;
}

bool InputInteger(QWidget* parent, const QString& prompt, int& value)
{
    std::unique_ptr<TFInputDialog> dialog = PrepareInputDialog(parent, prompt, TFInputDialog::TKind::Integer);
    dialog->SpinEdit()->SetValue(TVariant(value));
    dialog->SpinEdit()->setFocus(Qt::OtherFocusReason);
    if (!Confirmed(*dialog))
        return false;
    const TVariant edited = dialog->SpinEdit()->Value();
    // An editor left empty counts as 0, not as a cancel, so the function still returns true.
    value = edited.IsEmptyOrNull() ? 0 : int(edited.AsInteger());
    return true;
}

bool InputFloat(QWidget* parent, const QString& prompt, float& value)
{
    std::unique_ptr<TFInputDialog> dialog = PrepareInputDialog(parent, prompt, TFInputDialog::TKind::Float);
    // Widened to double for the editor and narrowed again on return, so digits beyond float
    // precision are lost.
    dialog->CalcEdit()->SetValue(TVariant(double(value)));
    dialog->CalcEdit()->setFocus(Qt::OtherFocusReason);
    if (!Confirmed(*dialog))
        return false;
    const TVariant edited = dialog->CalcEdit()->Value();
    value = edited.IsEmptyOrNull() ? 0.0f : float(edited.AsFloat());
    return true;
}

bool InputDate(QWidget* parent, const QString& prompt, TDateTime& value)
{
    std::unique_ptr<TFInputDialog> dialog = PrepareInputDialog(parent, prompt, TFInputDialog::TKind::Date);
    // The whole part is the day and the fraction the time, so 45000.75 is offered as 45000.
    dialog->DateEdit()->SetValue(TVariant::FromDateTime(std::trunc(value)));
    dialog->DateEdit()->setFocus(Qt::OtherFocusReason);
    if (!Confirmed(*dialog))
        return false;
    const TVariant edited = dialog->DateEdit()->Value();
    // An emptied editor falls back to the caller's own date. The time is cut off in either case: a
    // confirmed 45000.75 comes back as 45000, while a cancel keeps the .75.
    value = std::trunc(edited.IsEmptyOrNull() ? value : edited.AsDateTime());
    return true;
}
