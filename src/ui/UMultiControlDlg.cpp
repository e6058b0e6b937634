/*
 * Builds a dialog of caption and editor rows and keeps each row's value in FRows beside its
 * editor. SetRowValueAt writes to both places, while a user's edit arrives by signal in RowEdited,
 * which converts and stores it; RowValue reads the stored copy, not the editor. Focus requests are
 * remembered in FFocusedRow and FFocusGivenUp, so they can be made before the dialog is visible
 * and take effect in showEvent. Rows are only ever appended, which keeps their indexes valid.
 */
#include "ui/UMultiControlDlg.h"

#include "widgets/Accessibility.h"
#include "widgets/EditorFactory.h"
#include "widgets/EditorWidget.h"
#include "util/ErrorBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The editor templates of the rows (ers_int, ers_float, ers_date, ers_bit) and the two others.
TEditProperties PropertiesOf(const TDialogRow& row)
{
    TEditProperties properties;
    switch (row.Editor) {
    case TDialogRowEditor::Text: properties.Kind = TEditorKind::Text; break;
    case TDialogRowEditor::Integer:
        properties.Kind = TEditorKind::SpinEdit;
        properties.ValueType = TSpinValueType::Integer;
        break;
    case TDialogRowEditor::Float: properties.Kind = TEditorKind::CalcEdit; break;
    case TDialogRowEditor::Date:
        properties.Kind = TEditorKind::DateEdit;
        properties.ShowTime = false;
        break;
    case TDialogRowEditor::CheckBox: properties.Kind = TEditorKind::CheckBox; break;
    case TDialogRowEditor::ComboBox:
        properties.Kind = TEditorKind::ComboBox;
        properties.Items = row.Items;
        properties.DropDownListStyle = false;
        break;
    }
    return properties;
}

}  // namespace

TFMCD::TFMCD(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FMCD"));
    setWindowTitle(ApplicationTitle());
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FInfoLabel = new QLabel(this);
    FInfoLabel->setObjectName(QStringLiteral("cxLabel1"));
    FInfoLabel->setWordWrap(true);
    FInfoLabel->setTextFormat(Qt::PlainText);
    FInfoLabel->setContentsMargins(6, 4, 6, 4);
    FInfoLabel->hide();  // an empty line takes no room
    layout->addWidget(FInfoLabel);

    FGrid = new QScrollArea(this);
    FGrid->setObjectName(QStringLiteral("VG"));
    FGrid->setFrameShape(QFrame::NoFrame);
    FGrid->setWidgetResizable(true);
    // The grid takes the focus a row gives up, but Tab goes from field to field, not to it.
    FGrid->setFocusPolicy(Qt::ClickFocus);
    FGridContent = new QWidget(FGrid);
    auto* rows = new QGridLayout(FGridContent);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(1);
    rows->setVerticalSpacing(1);
    rows->setColumnMinimumWidth(0, RowHeaderWidth);
    rows->setColumnStretch(1, 1);
    rows->setRowStretch(0, 1);  // moved down as rows come, so the rows stay at the top
    // QScrollArea needs the content's layout to be in place before this call, and it takes
    // ownership of the widget.
    FGrid->setWidget(FGridContent);
    layout->addWidget(FGrid, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch(1);
    FOkButton = new QPushButton(QStringLiteral("Ok"), panel);
    FOkButton->setObjectName(QStringLiteral("cxButton1"));
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), panel);
    FCancelButton->setObjectName(QStringLiteral("cxButton2"));
    buttons->addWidget(FOkButton);
    buttons->addWidget(FCancelButton);
    layout->addWidget(panel);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    resize(ClientWidth, ClientHeight);
}

void TFMCD::SetInfoText(const QString& text)
{
    FInfoLabel->setText(text);
    FInfoLabel->setVisible(!text.isEmpty());
}

// Blocks until the dialog is closed. Closing only hides it, so the rows can still be read
// afterwards, as ActionSetAppVersionExecute does.
int TFMCD::ShowModal()
{
    // Only the Ok button accepts; Cancel, Escape and the close box reject.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TFMCD::AppendRow(const TDialogRow& row)
{
    // The new row's position, used for its grid line, its object names and its edit handler.
    const int index = int(FRows.size());
    auto* grid = static_cast<QGridLayout*>(FGridContent->layout());
    TRow entry;
    entry.Data = row;
    entry.Caption = new QLabel(row.Caption, FGridContent);
    entry.Caption->setObjectName(QStringLiteral("row_%1").arg(index));
    entry.Caption->setTextFormat(Qt::PlainText);
    entry.Caption->setWordWrap(true);
    entry.Caption->setFixedWidth(RowHeaderWidth);
    entry.Caption->setContentsMargins(4, 2, 4, 2);
    // Cell auto height, up to five lines of text.
    entry.Caption->setMaximumHeight(QFontMetrics(entry.Caption->font()).lineSpacing() * CaptionMaxLines + 4);
    entry.Editor = CreateEditor(PropertiesOf(row), FGridContent);
    entry.Editor->setObjectName(QStringLiteral("editor_%1").arg(index));
    NameEditorControls(*entry.Editor, row.Caption);
    entry.Caption->setBuddy(entry.Editor);
    // The value is set before ValueEdited is connected, so filling the editor cannot run RowEdited
    // and convert the value the caller gave.
    entry.Editor->SetValue(row.Value);
    grid->setRowStretch(index, 0);
    grid->addWidget(entry.Caption, index, 0, Qt::AlignTop);
    grid->addWidget(entry.Editor, index, 1);
    grid->setRowStretch(index + 1, 1);
    // Tab: the fields from the top, then the buttons.
    if (index > 0)
        setTabOrder(FRows.last().Editor, entry.Editor);
    // Each new row is linked in ahead of the buttons again, so after two rows the chain is first
    // editor, second editor, Ok, Cancel.
    setTabOrder(entry.Editor, FOkButton);
    setTabOrder(FOkButton, FCancelButton);
    // The handler captures the index, not a reference to the row, because FRows may move its
    // elements when it grows.
    connect(entry.Editor, &TEditorWidget::ValueEdited, this, [this, index] { RowEdited(index); });
    // Enter confirms the dialog and Escape cancels it, as they do outside the editors.
    connect(entry.Editor, &TEditorWidget::EditingFinished, FOkButton, &QPushButton::click);
    connect(entry.Editor, &TEditorWidget::EditingCancelled, this, &QDialog::reject);
    // The append comes last because the code above relies on FRows.last() still being the previous
    // row.
    FRows.append(entry);
}

void TFMCD::RowEdited(int index)
{
    TRow& row = FRows[index];
    // The editor's value is converted to the row's declared type, so readers get that type
    // whatever the editor returns.
    row.Data.Value = ValueOfRowType(row.Editor->Value(), row.Data.ValueType);
}

void TFMCD::SetRowValueAt(int index, const TVariant& value)
{
    // The index is not checked here, so it must lie between 0 and RowCount() - 1.
    TRow& row = FRows[index];
    row.Data.Value = value;
    row.Editor->SetValue(value);
}

int TFMCD::FocusedRowIndex() const
{
    // An editor may hold the focus in an inner control, so the loop also accepts any descendant of
    // the editor.
    QWidget* focus = focusWidget();
    for (int i = 0; i < FRows.size(); ++i)
        if (focus && (focus == FRows[i].Editor || FRows[i].Editor->isAncestorOf(focus)))
            return i;
    // Before the dialog is shown, the remembered request stands in for the real focus. Once it is
    // visible, focus on a button, say, means that no row has it.
    return isVisible() ? -1 : FFocusedRow;
}

void TFMCD::FocusRowAt(int index)
{
    // Remembered as well as applied, so that showEvent can repeat the request when the dialog
    // opens. It also cancels an earlier UnfocusRowAt.
    FFocusedRow = index;
    FFocusGivenUp = false;
    FRows[index].Editor->setFocus(Qt::OtherFocusReason);
}

void TFMCD::UnfocusRowAt(int index)
{
    // A row that does not have the focus has none to give up, so the call changes nothing.
    if (FocusedRowIndex() != index)
        return;
    FFocusedRow = -1;
    // An FFocusedRow of -1 alone also means that no row was ever requested, in which case
    // showEvent picks the first. This flag tells the two cases apart.
    FFocusGivenUp = true;
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TFMCD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A requested row comes first, then the first row unless the focus was given up; otherwise the
    // focus is left alone. Clicking or tabbing does not update FFocusedRow, so a later showing
    // goes by the last request, not by where the user was.
    if (FFocusedRow >= 0 && FFocusedRow < FRows.size())
        FRows[FFocusedRow].Editor->setFocus(Qt::OtherFocusReason);
    else if (!FFocusGivenUp && !FRows.isEmpty())
        FRows.first().Editor->setFocus(Qt::OtherFocusReason);  // a dialog opens on its first field
}
