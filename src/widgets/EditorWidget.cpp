/*
 * Carries what the editors share: the read-only flag, the silent showing of values and the keys. A
 * derived editor hands its input control to SetInputWidget, which makes it the focus proxy and
 * puts eventFilter in front of it, so keys are seen here before the control gets them. Edits go
 * out through ReportEdit, which stays quiet while a TShowingValue exists.
 */
#include "widgets/EditorWidget.h"

#include "util/ErrorBox.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QKeyEvent>

TEditorWidget::TEditorWidget(const TEditProperties& properties, QWidget* parent) : QWidget(parent), FProperties(properties)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

void TEditorWidget::SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

void TEditorWidget::SetInputWidget(QWidget* input)
{
    setFocusProxy(input);
    input->installEventFilter(this);
}

bool TEditorWidget::TryValue(TVariant& value) const
{
    try {
        // If Value() raises, the assignment does not happen and the caller's value stays as it
        // was.
        value = Value();
        return true;
    } catch (const Exception& error) {
        Dialogs().ShowError(error.Message(), ApplicationTitle());
        return false;
    }
}

void TEditorWidget::ReportEdit()
{
    // A counter and not a flag, so nested SetValue calls stay silent until the outermost one ends.
    if (FShowing == 0)
        emit ValueEdited();
}

bool TEditorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter and, on macOS, the arrow keys carry KeypadModifier, which would spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter belongs to the record editor around us; a memo keeps Enter for new lines.
        if (modifiers & Qt::ControlModifier)
            return false;
        // In a memo Enter and Shift+Enter go on to the text, and Alt+Enter finishes the edit.
        if (Kind() == TEditorKind::Memo && !(modifiers & Qt::AltModifier))
            return false;
        emit EditingFinished();
        return true;
    case Qt::Key_Escape: emit EditingCancelled(); return true;
    case Qt::Key_F4:
        if (HasDropDown() && modifiers == Qt::NoModifier) {
            DropDown();
            return true;
        }
        break;
    case Qt::Key_Down:
        if (HasDropDown() && modifiers == Qt::AltModifier) {
            DropDown();
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
