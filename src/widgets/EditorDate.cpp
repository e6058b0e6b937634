// The date editor (date only unless ShowTime) and the check box.

#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"

#include "util/Exceptions.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

// A format of day, month, year, hour, minute and second fields of fixed width ("dd.MM.yyyy",
// "dd.MM.yyyy HH:mm") is typed through an input mask of its digits, so that what is typed
// overwrites the text position by position and nothing is carried over from the old value.
// Other formats (month names, one-letter fields) are typed as free text.
QString MaskOfFormat(const QString& format)
{
    // Returns a mask such as "99.99.9999;_" for "dd.MM.yyyy", or an empty string when the format
    // has to be typed as free text. An empty string given to setInputMask means no mask at all.
    QString mask;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        const bool field = QStringView(u"dMyHhms").contains(c);
        if (field) {
            // A year needs two or four letters and the other fields exactly two. "d.MM.yyyy" fails
            // here because a one-letter day may take one or two digits, and a mask position cannot
            // stand for both.
            const bool fixed = (c == u'y' && (run == 2 || run == 4)) || (c != u'y' && run == 2);
            if (!fixed)
                return {};
            mask += QString(run, u'9');
        } else if (c.isLetterOrNumber() || c == u'\'') {
            // Letters outside the field set and quoted literals end the attempt, since they would
            // be read as text and not as digits.
            return {};
        } else {
            for (qsizetype k = 0; k < run; ++k) {
                // Characters that mean something in a mask are written escaped.
                if (QStringView(u"AaNnXx90Dd#HhBb><![]{};\\").contains(c))
                    mask += u'\\';
                mask += c;
            }
        }
        i += run;
    }
    // The part after the semicolon makes the underscore the placeholder of positions not yet
    // typed. QLineEdit::text() leaves placeholders out, while displayText() keeps them.
    return mask + QStringLiteral(";_");
}

}  // namespace

TDateEditor::TDateEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);
    FEdit->setFrame(false);
    // The format and its mask must be ready before SetValue below, which uses both. A
    // DisplayFormat is taken as it is: ShowTime adds hours and minutes to the default format only.
    FFormat = properties.DisplayFormat;
    if (FFormat.isEmpty())
        FFormat = FormatSettings().ShortDateFormat + (properties.ShowTime ? QStringLiteral(" HH:mm") : QString());
    FMask = MaskOfFormat(FFormat);
    FButton->setArrowType(Qt::DownArrow);
    FButton->setAutoRaise(true);
    // Without focus of its own the button leaves the focus in the text when clicked, so the click
    // itself does not run the FocusOut branch of eventFilter.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setToolTip(QStringLiteral("Календарь (F4)"));
    FButton->setAccessibleName(QStringLiteral("Календарь"));
    connect(FButton, &QToolButton::clicked, this, [this] { DropDown(); });
    FEdit->installEventFilter(this);
    SetInputWidget(FEdit);
    // textEdited fires for typing but not for setText or clear, so code that changes the text on
    // the user's behalf calls ReportEdit itself.
    connect(FEdit, &QLineEdit::textEdited, this, [this] { ReportEdit(); });
    SetValue(TVariant::Null());
    SetReadOnly(properties.ReadOnly);
}

bool TDateEditor::TextIsEmpty() const
{
    // Under a mask the separators stay in the text even when nothing is typed: "99.99.9999" then
    // gives "..". Only a digit or a letter therefore counts as content.
    for (QChar c : FEdit->text())
        if (c.isDigit() || c.isLetter())
            return false;
    return true;
}

TVariant TDateEditor::Value() const
{
    // An empty field is a valid Null, whereas a text that is incomplete or names an impossible
    // date, such as 31.02.2024, throws EConvertError further down. Callers have to expect both.
    if (TextIsEmpty())
        return TVariant::Null();
    const QString text = FEdit->text();
    // A text that does not parse as a date with time gets a second try as a plain date, which then
    // counts from midnight.
    QDateTime value = QDateTime::fromString(text, FFormat);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, FFormat);
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    if (!value.isValid())
        throw EConvertError(QStringLiteral("«%1» — такой даты нет").arg(FEdit->displayText()));
    // Without ShowTime the time is dropped here, even if the display format contains hours.
    if (FProperties.ShowTime)
        return TVariant::FromDateTime(EncodeDateTime(value));
    return TVariant::FromDateTime(EncodeDate(value.date()));
}

void TDateEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    QString text;
    if (!value.IsEmptyOrNull()) {
        // A value that cannot be converted to a date leaves the text empty and does not throw to
        // the caller.
        try {
            const QDateTime decoded = DecodeDateTime(value.AsDateTime());
            if (decoded.isValid())
                text = (FProperties.ShowTime ? decoded : QDateTime(decoded.date(), QTime(0, 0))).toString(FFormat);
        } catch (const Exception&) {
        }
    }
    // An empty date shows an empty text; the mask's placeholders appear only while it is typed.
    FEdit->setInputMask(text.isEmpty() && !FEdit->hasFocus() ? QString() : FMask);
    // The text goes in after the mask so that it is laid out through the mask's positions.
    FEdit->setText(text);
}

void TDateEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FEdit->setReadOnly(readOnly);
    FButton->setVisible(!readOnly);
}

void TDateEditor::DropDown()
{
    if (FReadOnly)
        return;
    // Each opening creates a new calendar, which deletes itself on closing.
    auto* popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGridVisible(true);
    popup->setFirstDayOfWeek(Qt::Monday);
    QDate current = QDate::currentDate();
    // The calendar starts at the typed date, or at today when the field is empty or its text is no
    // date.
    try {
        const TVariant shown = Value();
        if (!shown.IsEmptyOrNull())
            current = DecodeDateTime(shown.AsDateTime()).date();
    } catch (const Exception&) {
    }
    popup->setSelectedDate(current);
    // activated comes with a double click or Enter; a single click only moves the selection. The
    // picked day keeps the typed time: 12.03.2024 14:30 with the 15th picked becomes 15.03.2024
    // 14:30.
    connect(popup, &QCalendarWidget::activated, this, [this, popup](QDate date) {
        QTime time(0, 0);
        if (FProperties.ShowTime && !TextIsEmpty()) {
            const QDateTime typed = QDateTime::fromString(FEdit->text(), FFormat);
            if (typed.isValid())
                time = typed.time();
        }
        FEdit->setText(QDateTime(date, time).toString(FFormat));
        popup->close();
        // The focus returns after the text is set: if the mask was taken off while the field was
        // empty, FocusIn puts it back and lays the new text through it.
        FEdit->setFocus();
        ReportEdit();
    });
    popup->adjustSize();
    // The calendar opens under the editor, moved up or left as far as the screen needs.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = popup->sizeHint();
        // With a right edge of 1919 and a calendar 300 wide, a start at 1700 moves to 1619. The
        // left edge wins if the calendar is wider than the screen.
        if (at.x() + size.width() > area.right())
            at.setX(qMax(area.left(), area.right() - size.width()));
        // A calendar that does not fit below goes above the editor, its bottom at the editor's
        // top, but not beyond the top of the screen.
        if (at.y() + size.height() > area.bottom())
            at.setY(qMax(area.top(), mapToGlobal(QPoint(0, 0)).y() - size.height()));
    }
    popup->move(at);
    popup->show();
    popup->setFocus();
}

bool TDateEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit && event->type() == QEvent::KeyPress && !FReadOnly) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete or Backspace over the whole text, or Ctrl+Delete anywhere, empties the date.
        const bool wholeText = FEdit->hasSelectedText() && FEdit->selectedText().size() >= FEdit->text().size();
        // The key is consumed after clearing, so the line edit does not apply it a second time.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            && (wholeText || key->modifiers() & Qt::ControlModifier)) {
            FEdit->clear();
            FEdit->setCursorPosition(0);
            ReportEdit();
            return true;
        }
        // A digit typed over the whole text starts the date afresh from its first position.
        if (!key->text().isEmpty() && key->text()[0].isDigit()) {
            // The mask can be missing while the field has the focus, for instance when it was
            // entered read-only and became editable later. The digit itself is inserted by the
            // line edit once this filter lets the event through.
            if (FEdit->inputMask().isEmpty() && !FMask.isEmpty()) {
                FEdit->setInputMask(FMask);
                FEdit->clear();
            } else if (wholeText) {
                FEdit->clear();
            }
            // In an empty mask the cursor may stand anywhere, for instance in the year after a
            // click. Moving it to the start makes the digit the first one of the date.
            if (wholeText || TextIsEmpty())
                FEdit->setCursorPosition(0);
        }
    }
    // The selection is put off to the next turn of the event loop because a mouse click that gives
    // the focus also places the cursor, which would drop a selection made at once.
    if (watched == FEdit && event->type() == QEvent::FocusIn && !FReadOnly) {
        if (FEdit->inputMask().isEmpty() && !FMask.isEmpty()) {
            const QString text = FEdit->text();
            FEdit->setInputMask(FMask);
            FEdit->setText(text);
        }
        // Entering the editor selects its text, so typing replaces the date as a whole.
        QTimer::singleShot(0, FEdit, [edit = FEdit] { edit->selectAll(); });
    }
    // Leaving an empty field takes the mask off, so no placeholders or separators remain visible.
    if (watched == FEdit && event->type() == QEvent::FocusOut && TextIsEmpty())
        FEdit->setInputMask(QString());
    return TEditorWidget::eventFilter(watched, event);
}

// --- TCheckBoxEditor

TCheckBoxEditor::TCheckBoxEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FCheck(new QCheckBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(FCheck, 0, (properties.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    FCheck->setTristate(properties.AllowGrayed);
    SetInputWidget(FCheck);
    // Unlike textEdited, stateChanged also fires when code changes the state, so setCheckState in
    // SetValue reaches this handler too.
    connect(FCheck, &QCheckBox::stateChanged, this, [this] { ReportEdit(); });
    SetReadOnly(properties.ReadOnly);
}

TVariant TCheckBoxEditor::Value() const
{
    // The grayed state reads back as Null, whatever unmatched value had caused it.
    switch (FCheck->checkState()) {
    case Qt::Checked: return FProperties.ValueChecked;
    case Qt::Unchecked: return FProperties.ValueUnchecked;
    default: return TVariant::Null();
    }
}

void TCheckBoxEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    // Grayed is the state of a value matching neither setting: with 1 for checked and 0 for
    // unchecked, a 5 shows grayed. Null counts as unchecked unless AllowGrayed is set.
    Qt::CheckState state = Qt::PartiallyChecked;
    if (SameEditorValue(value, FProperties.ValueChecked))
        state = Qt::Checked;
    else if (SameEditorValue(value, FProperties.ValueUnchecked) || (value.IsEmptyOrNull() && !FProperties.AllowGrayed))
        state = Qt::Unchecked;
    if (state == Qt::PartiallyChecked && !FCheck->isTristate())
        FCheck->setTristate(true);
    FCheck->setCheckState(state);
    // A third state switched on just to show an unmatched value is withdrawn once a definite value
    // is shown, so clicks cannot lead back to it.
    if (state != Qt::PartiallyChecked && !FProperties.AllowGrayed)
        FCheck->setTristate(false);
}

void TCheckBoxEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    // QCheckBox has no read-only mode. Ignoring the mouse and refusing the focus stops clicks and
    // the Space key, while the box keeps its enabled look.
    FCheck->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    FCheck->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}
