// The date editor (date only unless ShowTime) and the check box.

#include "ui/widgets/EditorKinds.h"
#include "ui/widgets/EditorValue.h"

#include "util/Exceptions.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The lowest date of the editor stands for "no value" and shows as an empty text.
const QDate NoDate(1753, 1, 1);

}  // namespace

TDateEditor::TDateEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FEdit(new QDateTimeEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEdit);
    FEdit->setFrame(false);
    FEdit->setCalendarPopup(true);
    // QDateTimeEdit shows its special value text exactly when it stands at the minimum, so the
    // minimum date and the text below together make the empty display.
    FEdit->setMinimumDate(NoDate);
    // The text is one blank because an empty string would switch the special value off and show
    // 1753 as a date.
    FEdit->setSpecialValueText(QStringLiteral(" "));
    QString format = properties.DisplayFormat;
    if (format.isEmpty())
        format = FormatSettings().ShortDateFormat + (properties.ShowTime ? QStringLiteral(" HH:mm") : QString());
    FEdit->setDisplayFormat(format);
    if (QCalendarWidget* calendar = FEdit->calendarWidget()) {
        calendar->setGridVisible(true);
        calendar->setFirstDayOfWeek(Qt::Monday);
    }
    FEdit->installEventFilter(this);
    SetInputWidget(FEdit);
    connect(FEdit, &QDateTimeEdit::dateTimeChanged, this, [this] { ReportEdit(); });
    // The editor starts out empty; without this it would show QDateTimeEdit's own default date.
    SetValue(TVariant::Null());
    SetReadOnly(properties.ReadOnly);
}

// Only the date part decides whether there is a value, so 1 January 1753 at 10:00 is still Null.
// Without ShowTime the time is dropped: 14 March 2024 15:30 yields 14 March 2024.
TVariant TDateEditor::Value() const
{
    const QDateTime value = FEdit->dateTime();
    if (value.date() <= NoDate)
        return TVariant::Null();
    if (FProperties.ShowTime)
        return TVariant::FromDateTime(EncodeDateTime(value));
    return TVariant::FromDateTime(EncodeDate(value.date()));
}

void TDateEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    // This stays the shown value for Null, for a value that cannot be converted or decoded, and
    // for dates up to and including 1 January 1753.
    QDateTime shown(NoDate, QTime(0, 0));
    if (!value.IsEmptyOrNull()) {
        try {
            const QDateTime decoded = DecodeDateTime(value.AsDateTime());
            if (decoded.isValid() && decoded.date() > NoDate)
                shown = FProperties.ShowTime ? decoded : QDateTime(decoded.date(), QTime(0, 0));
        } catch (const Exception&) {
        }
    }
    FEdit->setDateTime(shown);
}

void TDateEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FEdit->setReadOnly(readOnly);
    FEdit->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

void TDateEditor::DropDown()
{
    if (FReadOnly)
        return;
    // The date edit opens its calendar on its own key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    // The filter is off during the synthetic key so that F4 goes straight to the date edit and not
    // through eventFilter. sendEvent() returns only after delivery, so the filter can be put back
    // right after it.
    FEdit->removeEventFilter(this);
    QCoreApplication::sendEvent(FEdit, &press);
    FEdit->installEventFilter(this);
}

// Sees the keys before the date edit does. Returning true swallows a key; whatever is not
// swallowed here goes on to the base class, as do all keys of a read-only editor.
bool TDateEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit && event->type() == QEvent::KeyPress && !FReadOnly) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete or Backspace over the whole text, or Ctrl+Delete anywhere, empties the date.
        const bool wholeText = FEdit->findChild<QLineEdit*>()
                               && FEdit->findChild<QLineEdit*>()->selectedText() == FEdit->text();
        // The modifier test binds tighter than the "or", so Ctrl+Backspace empties the date as
        // well, whatever is selected.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            && (wholeText || key->modifiers() & Qt::ControlModifier)) {
            FEdit->setDateTime(QDateTime(NoDate, QTime(0, 0)));
            // dateTimeChanged is emitted only on a real change, so this call reports the key even
            // when the date was already empty.
            ReportEdit();
            return true;
        }
        // A digit typed into an empty date starts from today.
        if (FEdit->date() <= NoDate && !key->text().isEmpty() && key->text()[0].isDigit()) {
            // Filling in today runs under the same guard as SetValue. The guard ends with this
            // block, before the digit itself is passed on; with the day section selected, a typed
            // 5 is meant for the day.
            TShowingValue showing(*this);
            FEdit->setDate(QDate::currentDate());
            FEdit->setSelectedSection(QDateTimeEdit::DaySection);
        }
    }
    return TEditorWidget::eventFilter(watched, event);
}

// --- TCheckBoxEditor

TCheckBoxEditor::TCheckBoxEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FCheck(new QCheckBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    // Only the horizontal part of the configured alignment is used; vertically the box is always
    // centred.
    layout->addWidget(FCheck, 0, (properties.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    FCheck->setTristate(properties.AllowGrayed);
    SetInputWidget(FCheck);
    connect(FCheck, &QCheckBox::stateChanged, this, [this] { ReportEdit(); });
    SetReadOnly(properties.ReadOnly);
}

// The grayed state has no value of its own and reads as Null.
TVariant TCheckBoxEditor::Value() const
{
    switch (FCheck->checkState()) {
    case Qt::Checked:
        return FProperties.ValueChecked;
    case Qt::Unchecked:
        return FProperties.ValueUnchecked;
    default:
        return TVariant::Null();
    }
}

// A value equal to neither configured value shows as grayed, even without AllowGrayed: with 1 for
// checked and 0 for unchecked, 7 is grayed. Null that matches neither is grayed only with
// AllowGrayed, otherwise unchecked.
void TCheckBoxEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    Qt::CheckState state = Qt::PartiallyChecked;
    if (SameEditorValue(value, FProperties.ValueChecked))
        state = Qt::Checked;
    else if (SameEditorValue(value, FProperties.ValueUnchecked) || (value.IsEmptyOrNull() && !FProperties.AllowGrayed))
        state = Qt::Unchecked;
    if (state == Qt::PartiallyChecked && !FCheck->isTristate())
        FCheck->setTristate(true);
    FCheck->setCheckState(state);
    // Once a definite value is shown, the third state is taken away again so that clicking cannot
    // lead back to it.
    if (state != Qt::PartiallyChecked && !FProperties.AllowGrayed)
        FCheck->setTristate(false);
}

void TCheckBoxEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    // QCheckBox has no read-only mode. Letting mouse events pass through and refusing focus blocks
    // clicks and keys without the disabled look.
    FCheck->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    FCheck->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}
