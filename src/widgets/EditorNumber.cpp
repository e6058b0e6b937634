// The number editors: spin, calculator, currency. An empty text is Null in each of them.

#include "widgets/EditorKinds.h"

#include "db/Field.h"
#include "util/Exceptions.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Passing owner to the constructor installs the layout on it, so this may be called just once per
// widget.
QHBoxLayout* TightRow(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Digits, one decimal separator (either '.' or the settings' one) and a leading minus.
QValidator* NumberValidator(QObject* owner)
{
    // The pattern also matches an empty text and a lone "-" or ",", because the user passes
    // through them while typing. A text that passes here can therefore still fail in ParseNumber.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9 \\x{00A0}]*([.,][0-9]*)?")), owner);
}

// Returns false for an empty text, leaving value untouched, and for anything that is not a finite
// number. Spaces and no-break spaces count as digit grouping: "1 234,5" becomes "1234.5" and gives
// 1234.5, while "1,234.5" becomes "1.234.5" and fails.
bool ParseNumber(QString text, double& value)
{
    text.remove(u' ').remove(QChar(0xA0));
    if (text.isEmpty())
        return false;
    text.replace(u',', u'.');
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Fixed notation without trailing zeros: 12.5 with 4 decimals goes from "12.5000" to "12.5", and 3
// goes from "3.0000" to "3". The zeros are cut only when there is a point, otherwise 100 with 0
// decimals would shrink to "1".
QString PlainNumberText(double value, int decimals)
{
    QString text = QString::number(value, 'f', qBound(0, decimals, 10));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // The separator is exchanged last, since the trimming above looks for '.'.
    return text.replace(u'.', FormatSettings().DecimalSeparator);
}

}  // namespace

// A spin box whose lowest value, one step below the range, stands for "no value" and reads as
// an empty text; typing an empty text gives it too.
class TNullableSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // The arrows stay inside the allowed range; a typed number outside it is kept, so that the
    // editor can say what is wrong with it instead of dropping it.
    double AllowedLow = -1e12;
    double AllowedHigh = 1e12;
    void stepBy(int steps) override
    {
        const bool empty = value() <= minimum() || text().trimmed().isEmpty();
        // From an empty box the step is taken off first, so that adding it back lands on the
        // allowed number nearest to 0. With a range of 5 to 10 and step 1, up gives 4 + 1 = 5 and
        // down gives 6 - 1 = 5.
        const double from = empty ? qBound(AllowedLow, 0.0, AllowedHigh) - steps * singleStep() : value();
        // A typed number outside the range comes back into it here: 50 with a range of 1 to 10
        // steps down to 49 and is cut to 10.
        setValue(qBound(AllowedLow, from + steps * singleStep(), AllowedHigh));
        selectAll();
    }
    StepEnabled stepEnabled() const override
    {
        if (isReadOnly())
            return StepNone;
        StepEnabled enabled = StepNone;
        // The empty value lies below AllowedLow, so it is tested separately to keep both arrows
        // usable.
        const bool empty = value() <= minimum();
        if (empty || value() < AllowedHigh)
            enabled |= StepUpEnabled;
        if (empty || value() > AllowedLow)
            enabled |= StepDownEnabled;
        return enabled;
    }
    QValidator::State validate(QString& text, int& position) const override
    {
        if (text.trimmed().isEmpty())
            return QValidator::Acceptable;
        // Only a copy gets the point that the base class expects under the C locale; the user's
        // comma stays in the box.
        QString normal = text;
        normal.replace(u',', u'.');
        return QDoubleSpinBox::validate(normal, position);
    }
    double valueFromText(const QString& text) const override
    {
        // The minimum is the marker that TSpinEditor::Value() turns into Null.
        if (text.trimmed().isEmpty())
            return minimum();
        QString normal = text;
        normal.replace(u',', u'.').remove(QChar(0xA0)).remove(u' ');
        return normal.toDouble();
    }
    QString textFromValue(double value) const override { return PlainNumberText(value, decimals()); }
};

namespace {}  // namespace

// --- TSpinEditor

TSpinEditor::TSpinEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FSpin(new TNullableSpinBox(this))
{
    TightRow(this)->addWidget(FSpin);
    FSpin->setFrame(false);
    FSpin->setAlignment(properties.Alignment);
    // The C locale makes '.' the decimal point of the base class, which is what validate() hands
    // to it. The separator the user sees comes from textFromValue().
    FSpin->setLocale(QLocale::c());
    const bool isFloat = properties.ValueType == TSpinValueType::Float;
    // The decimals are set before the range and the value, because the spin box rounds both to
    // this number of places.
    FSpin->setDecimals(isFloat ? qBound(0, properties.DecimalPlaces, 10) : 0);
    const double step = properties.Increment > 0 ? properties.Increment : 1;
    FSpin->setSingleStep(step);
    constexpr double Widest = 1e12;
    // Two zeros mean that no limits were given, and the defaults of ±1e12 stay. AllowedHigh is
    // never put below AllowedLow, as qBound needs them in order.
    if (properties.MinValue != 0 || properties.MaxValue != 0) {
        FSpin->AllowedLow = properties.MinValue;
        FSpin->AllowedHigh = qMax(properties.MinValue, properties.MaxValue);
    }
    // The lowest value stands for "no value"; everything above it can be typed.
    FSpin->setRange(-Widest - step, Widest);
    // Qt shows this text at the minimum. It has to be a space, since an empty string would switch
    // the feature off; the readers trim it.
    FSpin->setSpecialValueText(QStringLiteral(" "));
    FSpin->setAccelerated(true);
    SetInputWidget(FSpin);
    connect(FSpin, &QDoubleSpinBox::valueChanged, this, [this] { ReportEdit(); });
    // A new spin box stands at 0, so the empty state has to be set explicitly.
    SetValue(TVariant::Null());
    SetReadOnly(properties.ReadOnly);
}

QDoubleSpinBox* TSpinEditor::SpinBox() const { return FSpin; }

// Raises ERangeError for a number outside the allowed range, so callers must be ready for an
// exception. With a range of 1 to 10, a typed 50 stays visible and raises here. Integer properties
// give a rounded qint64, others a double.
TVariant TSpinEditor::Value() const
{
    if (FSpin->value() <= FSpin->minimum() || FSpin->text().trimmed().isEmpty())
        return TVariant::Null();
    if (FSpin->value() < FSpin->AllowedLow || FSpin->value() > FSpin->AllowedHigh)
        throw ERangeError(QStringLiteral("%1 не является допустимым значением. Допустимый диапазон: от %2 до %3")
                              .arg(FloatToStr(FSpin->value()), FloatToStr(FSpin->AllowedLow), FloatToStr(FSpin->AllowedHigh)));
    if (FProperties.ValueType == TSpinValueType::Integer)
        return TVariant(qint64(std::llround(FSpin->value())));
    return TVariant(FSpin->value());
}

void TSpinEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    double number = FSpin->minimum();
    if (!value.IsEmptyOrNull()) {
        try {
            // Clamped to ±1e12 and not to the allowed range, so a stored value outside that range
            // is shown as it is. The lower bound lies above minimum(), which keeps a huge negative
            // number from reading as empty.
            number = qBound(-1e12, value.AsFloat(), FSpin->maximum());
        } catch (const Exception&) {
            number = FSpin->minimum();
        }
    }
    FSpin->setValue(number);
}

void TSpinEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FSpin->setReadOnly(readOnly);
    FSpin->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

// --- TCalcEditor

TCalcEditor::TCalcEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent),
      FEdit(new QLineEdit(this)),
      FDropButton(new QToolButton(this)),
      FPopup(new TEditorDropDown(this)),
      FDisplay(new QLabel(FPopup))
{
    // FDisplay is created with FPopup as its parent, so FPopup must stay declared before FDisplay
    // in the class: members are initialised in the order of declaration.
    auto* row = TightRow(this);
    row->addWidget(FEdit);
    row->addWidget(FDropButton);
    FEdit->setFrame(false);
    FEdit->setAlignment(properties.Alignment);
    FEdit->setValidator(NumberValidator(FEdit));
    FDropButton->setArrowType(Qt::DownArrow);
    FDropButton->setFocusPolicy(Qt::NoFocus);
    FDropButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    SetInputWidget(FEdit);
    // textEdited fires for typing but not for setText(), which is why PressCalculatorKey() reports
    // its own changes.
    connect(FEdit, &QLineEdit::textEdited, this, [this] { ReportEdit(); });
    connect(FDropButton, &QToolButton::clicked, this, &TCalcEditor::DropDown);

    auto* column = new QVBoxLayout(FPopup);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    FDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FDisplay->setFrameShape(QFrame::StyledPanel);
    FDisplay->setMinimumHeight(26);
    QFont big = FDisplay->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    FDisplay->setFont(big);
    column->addWidget(FDisplay);
    auto* keys = new QGridLayout;
    keys->setSpacing(3);
    static const char* const layout[4][5] = {
        {"7", "8", "9", "/", "C"},
        {"4", "5", "6", "*", "<"},
        {"1", "2", "3", "-", "="},
        {"0", ",", "±", "+", "OK"},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            const QString key = QString::fromUtf8(layout[r][c]);
            // Only the caption becomes an arrow; the key passed on is still "<".
            auto* button = new QPushButton(key == u"<" ? QStringLiteral("←") : key, FPopup);
            // A click must not move the keyboard focus to the button.
            button->setFocusPolicy(Qt::NoFocus);
            button->setFixedSize(34, 28);
            keys->addWidget(button, r, c);
            connect(button, &QPushButton::clicked, this, [this, key] {
                if (key == u"OK") {
                    PressCalculatorKey(QStringLiteral("="));
                    FPopup->hide();
                    FEdit->setFocus();
                } else {
                    PressCalculatorKey(key);
                }
            });
        }
    }
    column->addLayout(keys);
    // Typed keys are translated to the same key names as the buttons, so both ways run through
    // PressCalculatorKey().
    connect(FPopup, &TEditorDropDown::KeyTyped, this, [this](int key, const QString& text) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PressCalculatorKey(QStringLiteral("="));
            FPopup->hide();
            FEdit->setFocus();
        } else if (key == Qt::Key_Backspace) {
            PressCalculatorKey(QStringLiteral("<"));
        } else if (key == Qt::Key_Delete) {
            PressCalculatorKey(QStringLiteral("C"));
        } else if (text.size() == 1 && QStringLiteral("0123456789,.+-*/=").contains(text)) {
            PressCalculatorKey(text);
        }
    });
    SetReadOnly(properties.ReadOnly);
}

TVariant TCalcEditor::Value() const
{
    double number = 0;
    if (!ParseNumber(FEdit->text(), number))
        return TVariant::Null();
    return TVariant(number);
}

void TCalcEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    QString text;
    if (!value.IsEmptyOrNull()) {
        try {
            text = PlainNumberText(value.AsFloat(), 10);
        } catch (const Exception&) {
        }
    }
    FEdit->setText(text);
    // The next calculator digit replaces the value instead of being appended to it.
    FStartNew = true;
}

void TCalcEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FEdit->setReadOnly(readOnly);
    FDropButton->setEnabled(!readOnly);
}

void TCalcEditor::DropDown()
{
    if (FReadOnly)
        return;
    // Each opening starts a new calculation, with the editor's text as first operand: with 12 in
    // the editor, "+" takes the 12, while a digit replaces it.
    FAccumulator = 0;
    FPendingOperator.clear();
    FStartNew = true;
    FDisplay->setText(FEdit->text().isEmpty() ? QStringLiteral("0") : FEdit->text());
    FPopup->adjustSize();
    FPopup->ShowUnder(this, FPopup->sizeHint());
}

// Works strictly from left to right, without precedence. For 2 + 3 * 4 =, "+" stores 2, "*"
// finishes 2 + 3 and stores 5, and "=" gives 20. FStartNew marks that the text is a finished
// operand or result, so the next digit begins a new number.
void TCalcEditor::PressCalculatorKey(const QString& key)
{
    if (FReadOnly)
        return;
    double shown = 0;
    ParseNumber(FEdit->text(), shown);
    QString text = FEdit->text();
    if (key.size() == 1 && key[0].isDigit()) {
        // A lone 0 is replaced, so 0 followed by 5 reads "5" and not "05".
        text = FStartNew ? key : (text == u"0" ? key : text + key);
        FStartNew = false;
    } else if (key == u"," || key == u".") {
        if (FStartNew)
            text = QStringLiteral("0");
        if (!text.contains(FormatSettings().DecimalSeparator))
            text += FormatSettings().DecimalSeparator;
        FStartNew = false;
    } else if (key == u"<") {
        text.chop(1);
    } else if (key == u"C") {
        // The editor becomes empty, hence Null, although the display shows 0.
        text.clear();
        FAccumulator = 0;
        FPendingOperator.clear();
        FStartNew = true;
    } else if (key == u"±") {
        text = PlainNumberText(-shown, 10);
    } else {
        // An operator or "=": finish the pending operation with the number shown.
        double result = shown;
        if (FPendingOperator == u"+")
            result = FAccumulator + shown;
        else if (FPendingOperator == u"-")
            result = FAccumulator - shown;
        else if (FPendingOperator == u"*")
            result = FAccumulator * shown;
        else if (FPendingOperator == u"/")
            result = shown == 0 ? FAccumulator : FAccumulator / shown;
        // An overflow would otherwise be written into the editor as a text that is no number.
        if (!std::isfinite(result))
            result = 0;
        // The accumulator keeps full precision while the text is cut to 10 decimals. So 1 / 3 * 3
        // = gives 1, but with "=" pressed after 1 / 3 the next operation starts from the shown
        // 0.3333333333.
        FAccumulator = result;
        FPendingOperator = key == u"=" ? QString() : key;
        text = PlainNumberText(result, 10);
        FStartNew = true;
    }
    FEdit->setText(text);
    FDisplay->setText(text.isEmpty() ? QStringLiteral("0") : text);
    ReportEdit();
}

// --- TCurrencyEditor

TCurrencyEditor::TCurrencyEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FEdit(new QLineEdit(this))
{
    TightRow(this)->addWidget(FEdit);
    FEdit->setFrame(false);
    // Exactly left with vertical centring is turned into right alignment; other settings are kept.
    FEdit->setAlignment(properties.Alignment == (Qt::AlignLeft | Qt::AlignVCenter) ? Qt::AlignRight | Qt::AlignVCenter
                                                                                   : properties.Alignment);
    FEdit->installEventFilter(this);
    SetInputWidget(FEdit);
    // Value() returns FValue and never reads the text, so each keystroke has to update it. A text
    // that does not parse, such as a lone "-", makes it Null.
    connect(FEdit, &QLineEdit::textEdited, this, [this] {
        double number = 0;
        FValue = ParseNumber(FEdit->text(), number) ? TVariant::FromCurrency(number) : TVariant::Null();
        ReportEdit();
    });
    SetReadOnly(properties.ReadOnly);
}

TVariant TCurrencyEditor::Value() const { return FValue; }

void TCurrencyEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    // Cleared first, so that a value that cannot be converted leaves Null and not the previous
    // amount.
    FValue = TVariant::Null();
    if (!value.IsEmptyOrNull()) {
        try {
            FValue = TVariant::FromCurrency(value.AsFloat());
        } catch (const Exception&) {
        }
    }
    // While the user is in the field the plain number is shown, otherwise the formatted one.
    ShowFormatted(!FEdit->hasFocus());
}

void TCurrencyEditor::ShowFormatted(bool formatted)
{
    TShowingValue showing(*this);
    if (FValue.IsEmptyOrNull()) {
        FEdit->clear();
        return;
    }
    const double number = FValue.AsFloat();
    const QString format = FProperties.DisplayFormat.isEmpty() ? QStringLiteral(",0.00") : FProperties.DisplayFormat;
    if (formatted) {
        // The validator goes before the formatted text is set, as a display format may add
        // characters it does not allow. In the other branch the plain text is set before the
        // validator returns.
        FEdit->setValidator(nullptr);
        FEdit->setText(FormatFloat(format, number));
    } else {
        FEdit->setText(PlainNumberText(number, 4));
        FEdit->setValidator(NumberValidator(FEdit));
    }
}

void TCurrencyEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FEdit->setReadOnly(readOnly);
}

// Switches between the two texts as the focus comes and goes. The filter runs before FEdit handles
// the event, so the plain text is already there when the line edit selects its content on Tab. The
// event is then passed on to the base class.
bool TCurrencyEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit) {
        if (event->type() == QEvent::FocusIn)
            ShowFormatted(false);
        else if (event->type() == QEvent::FocusOut)
            ShowFormatted(true);
    }
    return TEditorWidget::eventFilter(watched, event);
}
