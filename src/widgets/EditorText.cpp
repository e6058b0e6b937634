// The text editors: one line, with buttons, and the memo; and the pop-up frame of the drop-downs.

#include "widgets/EditorKinds.h"
#include "widgets/ImageList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

TEditorDropDown::TEditorDropDown(QWidget* owner) : QFrame(owner, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
}

// Puts the frame below the anchor, above it when the bottom does not fit, and shifts it left at
// the right edge, but not past the left edge of the screen area. With an area from 0,0 to
// 1919,1039, an anchor 24 high at 1800,900 and a size of 300 by 200, below would end at 924 + 200
// = 1124, so y becomes 900 - 200 = 700, and x becomes 1919 - 300 = 1619.
void TEditorDropDown::ShowUnder(QWidget* anchor, QSize size)
{
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + size.height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - size.height());
        if (at.x() + size.width() > area.right())
            at.setX(qMax(area.left(), area.right() - size.width()));
    }
    resize(size);
    move(at);
    show();
    raise();
}

void TEditorDropDown::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Emitted from the hide event, so it covers hide() from the keys as well as Qt closing the
    // popup on a click outside.
    emit Closed();
}

void TEditorDropDown::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Up && event->modifiers() & Qt::AltModifier)) {
        hide();
        return;
    }
    // The popup receives the keyboard while it is open, so other keys are handed on as a signal
    // for its user to act on.
    emit KeyTyped(event->key(), event->text());
}

// --- TTextEditor

TTextEditor::TTextEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FEdit(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit);
    FEdit->setFrame(false);
    FEdit->setAlignment(properties.Alignment);
    // QLineEdit would take 0 as room for no text at all; here 0 means no limit of our own.
    if (properties.MaxLength > 0)
        FEdit->setMaxLength(properties.MaxLength);
    SetInputWidget(FEdit);
    // textEdited fires for the user's typing and not for setText, so showing a value is silent
    // even without the counter.
    connect(FEdit, &QLineEdit::textEdited, this, [this] { ReportEdit(); });
    SetReadOnly(properties.ReadOnly);
}

TVariant TTextEditor::Value() const { return FEdit->text().isEmpty() ? TVariant::Null() : TVariant(FEdit->text()); }

void TTextEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    FEdit->setText(value.IsEmptyOrNull() ? QString() : value.AsString());
    FEdit->setCursorPosition(0);  // a long text shows its beginning
}

void TTextEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FEdit->setReadOnly(readOnly);
}

// --- TButtonEditor

TButtonEditor::TButtonEditor(const TEditProperties& properties, QWidget* parent) : TTextEditor(properties, parent)
{
    QVector<TEditButton> buttons = properties.Buttons;
    if (buttons.isEmpty())
        buttons.append(TEditButton{});  // an ellipsis, as a new button edit has
    // The base constructor has just made this layout as a QHBoxLayout with the line in it; the
    // cast relies on that, and the buttons line up after the line.
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (int i = 0; i < buttons.size(); ++i) {
        const TEditButton& definition = buttons[i];
        auto* button = new QToolButton(this);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(definition.Hint);
        button->setEnabled(definition.Enabled);
        button->setVisible(definition.Visible);
        button->setAutoRaise(false);
        switch (definition.Kind) {
        case TEditButtonKind::Ellipsis: button->setText(QStringLiteral("…")); break;
        case TEditButtonKind::Down: button->setArrowType(Qt::DownArrow); break;
        case TEditButtonKind::Glyph:
            if (properties.Images && definition.ImageIndex >= 0)
                button->setIcon(properties.Images->Icon(definition.ImageIndex));
            else
                button->setText(definition.Caption.isEmpty() ? QStringLiteral("…") : definition.Caption);
            break;
        case TEditButtonKind::Text:
            button->setText(definition.Caption);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            break;
        }
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        row->addWidget(button);
        // Buttons are appended in the order of their definitions, so the captured index, the one
        // in ButtonClicked and the one given to OnButtonClick all mean the same definition.
        connect(button, &QToolButton::clicked, this, [this, i] { ClickButton(i); });
        FButtons.append(button);
    }
}

void TButtonEditor::ClickButton(int index)
{
    // An index out of range or a disabled button does nothing. FReadOnly is not consulted, so the
    // buttons also work in a read-only editor.
    if (index < 0 || index >= FButtons.size() || !FButtons[index]->isEnabled())
        return;
    emit ButtonClicked(index);
    if (FProperties.OnButtonClick)
        FProperties.OnButtonClick(index);
}

// --- TMemoEditor

TMemoEditor::TMemoEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FEdit(new QPlainTextEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEdit);
    FEdit->setFrameShape(QFrame::NoFrame);
    FEdit->setTabChangesFocus(true);
    FEdit->setLineWrapMode(properties.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    SetInputWidget(FEdit);
    connect(FEdit, &QPlainTextEdit::textChanged, this, [this] { ReportEdit(); });
    SetReadOnly(properties.ReadOnly);
}

TVariant TMemoEditor::Value() const
{
    const QString text = FEdit->toPlainText();
    return text.isEmpty() ? TVariant::Null() : TVariant(text);
}

void TMemoEditor::SetValue(const TVariant& value)
{
    // textChanged, unlike QLineEdit's textEdited, also fires for setPlainText; without this guard
    // a shown value would be reported as the user's edit.
    TShowingValue showing(*this);
    FEdit->setPlainText(value.IsEmptyOrNull() ? QString() : value.AsString());
}

void TMemoEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FEdit->setReadOnly(readOnly);
}
