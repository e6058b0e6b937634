/*
 * Turns a filter's tree of AND/OR groups and conditions into an SQL condition, a readable text and
 * a byte form, and reads the bytes back. Values pass through FilterValueOfKind, which brings them
 * to the kind of their field or raises; CheckFilterTree writes the converted values into the tree,
 * while FilterConditionText converts them again as it builds literals. Both texts come from one
 * recursive joiner, NodeText, which takes the wording of a single condition as a callable.
 * TCriteriaWriter and TCriteriaReader mirror each other field by field, so a change to one needs
 * the same change in the other. Loading checks only the form of the bytes, so a loaded tree has to
 * go through CheckFilterTree before its operators and values can be relied on to fit the fields.
 */
#include "widgets/FilterCriteria.h"

#include "widgets/EditorDisplay.h"
#include "widgets/FilterCriteriaFormat.h"

#include "util/DateTime.h"

#include <QLocale>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// In TFilterOperator order.
const TFilterOperatorInfo OperatorTable[FilterOperatorCount] = {
    {"=", "=", "равно", 1},
    {"<>", "<>", "не равно", 1},
    {"<", "<", "меньше", 1},
    {"<=", "<=", "меньше или равно", 1},
    {">", ">", "больше", 1},
    {">=", ">=", "больше или равно", 1},
    {"LIKE", "like", "похоже на", 1},
    {"NOT LIKE", "not like", "не похоже на", 1},
    {"BETWEEN", "between", "между", 2},
    {"NOT BETWEEN", "not between", "не между", 2},
    {"IS NULL", "is null", "пусто", 0},
    {"IS NOT NULL", "is not null", "не пусто", 0},
};

using Op = TFilterOperator;

bool IsNumberKind(TFieldKind kind) { return IsIntegerKind(kind) || kind == TFieldKind::Float || kind == TFieldKind::Currency; }

// Editors that offer a fixed set of values: only equality makes sense for them.
bool IsListEditor(const TEditProperties& properties)
{
    // A plain combo box counts only in its drop-down list style, because otherwise the user may
    // type a text that is not in the list. The answer decides both the operators offered and
    // whether the editor words the value in the readable text.
    switch (properties.Kind) {
    case TEditorKind::ImageComboBox:
    case TEditorKind::LookupComboBox:
    case TEditorKind::CheckBox: return true;
    case TEditorKind::ComboBox: return properties.DropDownListStyle;
    default: return false;
    }
}

// Declared noreturn so that converters returning a TVariant can end in a call to it without a
// return of their own. The field name stands in when the field has no caption.
[[noreturn]] void RaiseValue(const TFilterField& field, const QString& text, const QString& what)
{
    throw EConvertError(
        QStringLiteral("Условие «%1»: \"%2\" %3").arg(field.Caption.isEmpty() ? field.FieldName : field.Caption, text, what));
}

// Digits with blanks between groups, as the user may type or paste them.
QString WithoutBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace() && c != QChar(0xA0) && c != QChar(0x202F))
            result.append(c);
    return result;
}

// The comma becomes a point after blanks are dropped, so "1 234,5" is read as 1234.5. A text with
// both marks, such as "1,234.5", turns into "1.234.5" and is refused.
TVariant NumberOfText(const TFilterField& field, const QString& text)
{
    QString plain = WithoutBlanks(text);
    plain.replace(u',', u'.');
    bool ok = false;
    // Integer fields try a 64-bit integer first, since a double cannot hold every integer above
    // 2^53 exactly. A text such as "2.5" fails this attempt and goes on to the double below, so an
    // integer field can still yield a fractional value.
    if (IsIntegerKind(field.Kind)) {
        const qint64 integer = plain.toLongLong(&ok);
        if (ok)
            return TVariant(integer);
    }
    // The C locale keeps the result independent of the user's regional settings. The finite test
    // is needed because words such as "inf" and "nan" parse successfully.
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(number))
        RaiseValue(field, text, QStringLiteral("не является числом"));
    return TVariant(number);
}

// Compares trimmed, lower-cased words, so " Да " gives true. A word outside the two lists raises
// instead of counting as false.
TVariant BooleanOfText(const TFilterField& field, const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"1" || word == u"true" || word == u"да" || word == u"истина")
        return TVariant(true);
    if (word == u"0" || word == u"false" || word == u"нет" || word == u"ложь")
        return TVariant(false);
    RaiseValue(field, text, QStringLiteral("не является значением да/нет"));
}

// Tries the ISO form first, so such a text means the same date under any format settings; only
// then is the text read by StrToDateTime.
TVariant DateOfText(const TFilterField& field, const QString& text)
{
    TDateTime value = 0;
    if (IsoToDateTime(text.trimmed(), value))
        return TVariant::FromDateTime(value);
    try {
        return TVariant::FromDateTime(StrToDateTime(text.trimmed()));
    } catch (const Exception&) {
        // Replaces the parser's own exception with one that names the condition, so the user can
        // tell which row is wrong.
        RaiseValue(field, text, QStringLiteral("не является датой"));
    }
}

// Doubles each apostrophe so that the text cannot end its literal early: O'Neil becomes 'O''Neil'.
// Text, date and LIKE literals all rely on this step.
QString QuotedText(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// Writes a number with a decimal point whatever the locale, as SQL expects. Infinity and NaN have
// no SQL literal and raise.
QString NumberLiteral(const TVariant& value)
{
    if (value.IsOrdinal())
        return QString::number(value.AsInteger());
    const double number = value.AsFloat();
    if (!std::isfinite(number))
        throw EConvertError(QStringLiteral("Число %1 не может войти в условие").arg(number));
    // Whole values are written as integers, so 1500.0 gives 1500. The limit of 1e15 keeps the cast
    // within the range of qint64, outside which it would be undefined, and within the integers a
    // double holds exactly.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    // Seventeen significant digits are enough to get the same double back, at the price of a
    // longer text: 0.1 is written as 0.10000000000000001.
    return QString::number(number, 'g', 17);
}

QString DateTimeLiteral(TFieldKind kind, TDateTime value) { return QuotedText(StoredDateText(value, kind)); }

// A number as the readable text shows it when its editor does not format it: digits grouped by
// the thousand separator, the decimal separator of the format settings.
QString GroupedNumber(const TVariant& value)
{
    const TFormatSettings& settings = FormatSettings();
    // Fractions are fixed at six places, so this text is for reading only; the SQL literal keeps
    // full precision.
    QString text = value.IsOrdinal() ? QString::number(value.AsInteger()) : QString::number(value.AsFloat(), 'f', 6);
    // Ordinals skip the trimming because they have no decimal point to stop it: 100 would shrink
    // to 1. For a double, 100.000000 loses its zeros up to the point and then the point itself,
    // which leaves 100.
    if (!value.IsOrdinal()) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The sign is set aside while grouping; otherwise -123456 would get a separator right after
    // the minus.
    const bool negative = integer.startsWith(u'-');
    if (negative)
        integer.remove(0, 1);
    // Works from the right, so an insertion does not shift the places still to be handled: 1234567
    // gets separators at 4 and then at 1, giving 1 234 567 with a blank as separator.
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, settings.ThousandSeparator);
    return (negative ? QStringLiteral("-") : QString()) + integer
           + (fraction.isEmpty() ? QString() : settings.DecimalSeparator + fraction);
}

// Picks the wording in order of preference: the text the field's editor would show, then a grouped
// number, then a date, then the plain string. It does not validate the value.
QString DisplayValue(const TFilterField& field, const TVariant& value)
{
    const TEditorKind kind = field.Properties.Kind;
    if (IsListEditor(field.Properties) || kind == TEditorKind::SpinEdit || kind == TEditorKind::CalcEdit
        || kind == TEditorKind::CurrencyEdit || kind == TEditorKind::DateEdit) {
        const QString shown = EditorDisplayText(field.Properties, value);
        // An empty text from the editor falls through to the general forms, so the condition does
        // not read as if it had no value.
        if (!shown.isEmpty())
            return shown;
    }
    if (value.IsNumeric() && !value.IsString() && IsNumberKind(field.Kind))
        return GroupedNumber(value);
    if (value.IsDateTime())
        return IsDateTimeKind(field.Kind) && field.Kind == TFieldKind::Date ? DateToStr(value.AsDateTime())
                                                                            : DateTimeToStr(value.AsDateTime());
    return value.AsString();
}

// The reference points into the given field list, so it must not be kept beyond the life of that
// list or across changes to it.
const TFilterField& FieldOf(const TFilterNode& condition, const TFilterFields& fields)
{
    const TFilterField* field = fields.Find(condition.FieldName);
    if (!field)
        throw EFilterCriteriaError(QStringLiteral("Поле фильтра \"%1\" не найдено").arg(condition.FieldName));
    return *field;
}

// Walks depth first and converts values in place. When it raises, the nodes visited earlier
// already hold converted values, so a caller that needs the old tree must pass a copy.
void CheckNode(TFilterNode& node, const TFilterFields& fields, int depth)
{
    // The root is at depth 0 and conditions count as a level too, so a node at exactly MaxDepth
    // still passes.
    if (depth > FilterCriteriaFormat::MaxDepth)
        throw EFilterCriteriaError(QStringLiteral("Группы фильтра вложены глубже %1").arg(FilterCriteriaFormat::MaxDepth));
    if (node.IsGroup()) {
        for (TFilterNode& child : node.Children)
            CheckNode(child, fields, depth + 1);
        return;
    }
    const TFilterField& field = FieldOf(node, fields);
    if (!FilterOperatorsFor(field).contains(node.Operator))
        throw EFilterCriteriaError(QStringLiteral("Операция \"%1\" не подходит полю \"%2\"")
                                       .arg(QString::fromUtf8(FilterOperatorInfo(node.Operator).Caption), node.FieldName));
    const int count = FilterOperatorInfo(node.Operator).ValueCount;
    // Checked apart from the operator because the texts and SQL take the number of operands from
    // here: BETWEEN needs exactly two, IS NULL none.
    if (node.Values.size() != count)
        throw EFilterCriteriaError(QStringLiteral("Условию на поле \"%1\" нужно значений: %2, задано: %3")
                                       .arg(node.FieldName)
                                       .arg(count)
                                       .arg(node.Values.size()));
    // Storing the result back gives the tree typed values; the text "12" on an integer field
    // becomes the integer 12.
    for (TVariant& value : node.Values)
        value = FilterValueOfKind(field, value);
}

// Text of a node and how many parts it joined (a group of two or more goes in parentheses).
template <typename ConditionText>
QString NodeText(const TFilterNode& node, const ConditionText& conditionText, const char* andWord, const char* orWord, int* parts)
{
    if (!node.IsGroup()) {
        *parts = 1;
        return conditionText(node);
    }
    QStringList texts;
    for (const TFilterNode& child : node.Children) {
        int childParts = 0;
        const QString text = NodeText(child, conditionText, andWord, orWord, &childParts);
        // Groups without conditions leave no trace, which avoids "()" and an AND with nothing on
        // one side.
        if (text.isEmpty())
            continue;
        // An OR group of two inside an AND group gives A = 1 AND (B = 2 OR C = 3). A group that
        // joined a single part gets no parentheses of its own, so wrapping a group in another one
        // does not double them.
        texts.append(childParts > 1 ? u'(' + text + u')' : text);
    }
    *parts = int(texts.size());
    const QString joint = QLatin1Char(' ') + QString::fromUtf8(node.GroupOperator == TFilterGroupOperator::And ? andWord : orWord)
                          + QLatin1Char(' ');
    return texts.join(joint);
}

// ---- The saved form ------------------------------------------------------------------------------

class TCriteriaWriter {
public:
    void U8(quint8 value) { FOut.append(char(value)); }
    void U16(quint16 value) { Append(qToLittleEndian(value)); }
    void U32(quint32 value) { Append(qToLittleEndian(value)); }
    void I64(qint64 value) { Append(qToLittleEndian(value)); }
    // Goes through the bit pattern in an integer, so the byte order can be fixed and the value
    // comes back bit for bit.
    void Double(double value)
    {
        quint64 bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        Append(qToLittleEndian(bits));
    }
    // The length counts UTF-8 bytes, not characters: "да" is saved as the length 4 and four bytes.
    void Text(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        U32(quint32(utf8.size()));
        FOut.append(utf8);
    }
    // A group is its tag, operator, 32-bit child count and children; a condition is its tag, field
    // name, operator, one-byte value count and values. Operators are saved as their enum numbers,
    // so reordering an enum would change the meaning of states already saved.
    void Node(const TFilterNode& node)
    {
        using namespace FilterCriteriaFormat;
        if (node.IsGroup()) {
            U8(GroupNode);
            U8(quint8(node.GroupOperator));
            U32(quint32(node.Children.size()));
            for (const TFilterNode& child : node.Children)
                Node(child);
            return;
        }
        U8(ConditionNode);
        Text(node.FieldName);
        U8(quint8(node.Operator));
        U8(quint8(node.Values.size()));
        for (const TVariant& value : node.Values)
            Value(value);
    }
    // The first matching test picks the tag, so the order matters: Boolean comes before the
    // ordinal test and dates before the general numeric one, which keeps their types on loading. A
    // value that no test claims is saved as its text and comes back as text.
    void Value(const TVariant& value)
    {
        using namespace FilterCriteriaFormat;
        if (value.IsEmptyOrNull()) {
            U8(NullValue);
        } else if (value.Type() == TVarType::Boolean) {
            U8(BooleanValue);
            U8(value.AsBoolean() ? 1 : 0);
        } else if (value.IsOrdinal()) {
            U8(IntegerValue);
            I64(value.AsInteger());
        } else if (value.IsDateTime()) {
            U8(DateTimeValue);
            Double(value.AsDateTime());
        } else if (value.IsNumeric()) {
            U8(FloatValue);
            Double(value.AsFloat());
        } else {
            U8(TextValue);
            Text(value.AsString());
        }
    }
    const QByteArray& Bytes() const { return FOut; }

private:
    template <typename T>
    void Append(T littleEndian)
    {
        // Copies the bytes as they lie in memory, so callers must have converted the value to
        // little endian already.
        FOut.append(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
    }
    QByteArray FOut;
};

// Reads the saved form front to back; every length and count is checked against what is left.
class TCriteriaReader {
public:
    explicit TCriteriaReader(const QByteArray& bytes) : FBytes(bytes) {}

    qsizetype Remaining() const { return FBytes.size() - FPosition; }

    // Must precede each read of raw bytes. It does not move the position, so the message gives the
    // offset where the missing item should start.
    void Need(qsizetype size, const char* what)
    {
        if (Remaining() < size)
            Fail(QStringLiteral("%1: нужно %2 байт по смещению %3, осталось %4")
                     .arg(QString::fromUtf8(what))
                     .arg(size)
                     .arg(FPosition)
                     .arg(Remaining()));
    }
    quint8 U8(const char* what)
    {
        Need(1, what);
        return quint8(FBytes[FPosition++]);
    }
    // Reads an integer of the width of T, whatever the alignment of its bytes, and moves past it
    // only after the size check.
    template <typename T>
    T Fixed(const char* what)
    {
        Need(sizeof(T), what);
        const T value = qFromLittleEndian<T>(FBytes.constData() + FPosition);
        FPosition += sizeof(T);
        return value;
    }
    double Double(const char* what)
    {
        const quint64 bits = Fixed<quint64>(what);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // A non-finite number is refused on loading, for floats and dates alike. The position has
        // already moved past the eight bytes, hence the subtraction in the message.
        if (!std::isfinite(value))
            Fail(QStringLiteral("%1: не число по смещению %2").arg(QString::fromUtf8(what)).arg(FPosition - 8));
        return value;
    }
    QString Text(const char* what)
    {
        const quint32 length = Fixed<quint32>(what);
        // Compared in 64 bits before any decoding, so a length close to the 32-bit maximum is
        // refused and not used to read past the end.
        if (qint64(length) > Remaining())
            Fail(QStringLiteral("%1: длина %2 больше остатка данных (%3 байт по смещению %4)")
                     .arg(QString::fromUtf8(what))
                     .arg(length)
                     .arg(Remaining())
                     .arg(FPosition));
        // An initial byte order mark is a character of the text, not a mark to drop.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(QByteArrayView(FBytes.constData() + FPosition, length));
        if (decoder.hasError())
            Fail(QStringLiteral("%1: неверный UTF-8 по смещению %2").arg(QString::fromUtf8(what)).arg(FPosition));
        // The position moves only after the text decoded without error, so the message above names
        // where the text starts.
        FPosition += length;
        return text;
    }

    // Reads one node and, for a group, its children recursively. The depth limit is tested before
    // anything is read, so the data cannot drive the recursion arbitrarily deep.
    TFilterNode Node(int depth)
    {
        using namespace FilterCriteriaFormat;
        if (depth > MaxDepth)
            Fail(QStringLiteral("группы вложены глубже %1").arg(MaxDepth));
        const quint8 kind = U8("вид узла");
        if (kind == GroupNode) {
            const quint8 op = U8("операция группы");
            // The range is checked before the cast, so the enum does not receive a number it has
            // no name for.
            if (op > quint8(TFilterGroupOperator::Or))
                Fail(QStringLiteral("операция группы %1").arg(op));
            const quint32 count = Fixed<quint32>("число условий группы");
            // Each child takes at least MinimumNodeSize bytes, so a greater count cannot be
            // genuine. The test has to come before the reserve below, which would otherwise
            // allocate memory for whatever count the data states.
            if (qint64(count) > Remaining() / MinimumNodeSize)
                Fail(QStringLiteral("число условий группы %1 больше, чем помещается в %2 байт").arg(count).arg(Remaining()));
            TFilterNode group = TFilterNode::Group(TFilterGroupOperator(op));
            group.Children.reserve(count);
            for (quint32 i = 0; i < count; ++i)
                group.Children.push_back(Node(depth + 1));
            return group;
        }
        if (kind != ConditionNode)
            Fail(QStringLiteral("вид узла %1 по смещению %2").arg(kind).arg(FPosition - 1));
        // Equal is only a placeholder; the operator code follows the name in the data and replaces
        // it below.
        TFilterNode condition = TFilterNode::Condition(Text("имя поля"), Op::Equal);
        const quint8 code = U8("операция условия");
        if (!FilterOperatorFromCode(code, condition.Operator))
            Fail(QStringLiteral("операция условия %1").arg(code));
        const quint8 count = U8("число значений");
        // Limits the count only in general. Whether it suits the operator is left to
        // CheckFilterTree.
        if (count > MaxValues)
            Fail(QStringLiteral("число значений %1").arg(count));
        for (int i = 0; i < count; ++i)
            condition.Values.append(Value());
        return condition;
    }

    TVariant Value()
    {
        using namespace FilterCriteriaFormat;
        const quint8 tag = U8("вид значения");
        switch (tag) {
        case NullValue: return TVariant::Null();
        case IntegerValue: return TVariant(Fixed<qint64>("целое значение"));
        case FloatValue: return TVariant(Double("дробное значение"));
        case TextValue: return TVariant(Text("текст значения"));
        case DateTimeValue: return TVariant::FromDateTime(Double("дата значения"));
        case BooleanValue: {
            const quint8 flag = U8("значение да/нет");
            // Only 0 and 1 are accepted, the two values the writer produces.
            if (flag > 1)
                Fail(QStringLiteral("значение да/нет %1").arg(flag));
            return TVariant(flag == 1);
        }
        default: Fail(QStringLiteral("вид значения %1 по смещению %2").arg(tag).arg(FPosition - 1));
        }
    }

    [[noreturn]] void Fail(const QString& check) const
    {
        throw EFilterCriteriaError(QStringLiteral("Неверный формат условий фильтра: ") + check);
    }

private:
    // A reference, not a copy: the byte array must outlive the reader, so do not construct one
    // from a temporary.
    const QByteArray& FBytes;
    qsizetype FPosition = 0;
};

}  // namespace

// Indexes the table without a range check, so the operator must be a real one. Numbers from
// outside go through FilterOperatorFromCode first.
const TFilterOperatorInfo& FilterOperatorInfo(TFilterOperator op) { return OperatorTable[int(op)]; }

// Leaves op untouched when it returns false.
bool FilterOperatorFromCode(int code, TFilterOperator& op)
{
    if (code < 0 || code >= FilterOperatorCount)
        return false;
    op = TFilterOperator(code);
    return true;
}

TFilterNode TFilterNode::Group(TFilterGroupOperator op)
{
    TFilterNode node;
    node.Kind = TKind::Group;
    node.GroupOperator = op;
    return node;
}

// Does not compare the number of values with the operator, so a condition may be built incomplete
// and filled in later; CheckFilterTree finds the mismatch.
TFilterNode TFilterNode::Condition(const QString& fieldName, TFilterOperator op, QVector<TVariant> values)
{
    TFilterNode node;
    node.Kind = TKind::Condition;
    node.FieldName = fieldName;
    node.Operator = op;
    node.Values = std::move(values);
    return node;
}

// Looks through nested groups, so a tree of groups that are all empty still counts as having no
// condition. A condition counts even when its values are missing.
bool TFilterNode::HasNoCondition() const
{
    if (!IsGroup())
        return false;
    for (const TFilterNode& child : Children)
        if (!child.HasNoCondition())
            return false;
    return true;
}

// The same list serves as the choice and as the rule, since CheckNode refuses an operator that is
// not in it. The editor is tested before the kind, so a number field with a lookup gets equality
// and null tests but no ranges.
QVector<TFilterOperator> FilterOperatorsFor(const TFilterField& field)
{
    if (IsListEditor(field.Properties) || field.Kind == TFieldKind::Boolean)
        return {Op::Equal, Op::NotEqual, Op::IsNull, Op::IsNotNull};
    if (IsNumberKind(field.Kind) || IsDateTimeKind(field.Kind))
        return {Op::Equal,          Op::NotEqual, Op::Less,       Op::LessOrEqual, Op::Greater,
                Op::GreaterOrEqual, Op::Between,  Op::NotBetween, Op::IsNull,      Op::IsNotNull};
    // Texts and fields of the remaining kinds get LIKE in place of BETWEEN.
    return {Op::Equal,       Op::NotEqual, Op::Like,           Op::NotLike, Op::Less,
            Op::LessOrEqual, Op::Greater,  Op::GreaterOrEqual, Op::IsNull,  Op::IsNotNull};
}

// Returns the value in the type of the field's kind or raises EConvertError with the condition's
// caption. The branches run from number through Boolean and date to text, and each of the first
// three either returns or raises.
TVariant FilterValueOfKind(const TFilterField& field, const TVariant& value)
{
    const QString caption = field.Caption.isEmpty() ? field.FieldName : field.Caption;
    // A text of blanks counts as missing for every kind, text fields included.
    if (value.IsEmptyOrNull() || (value.IsString() && value.AsString().trimmed().isEmpty()))
        throw EConvertError(QStringLiteral("Условие «%1»: не задано значение").arg(caption));
    // Tested ahead of the kinds because the text branch at the end would otherwise take binary
    // data as a string.
    if (value.Type() == TVarType::Bytes)
        RaiseValue(field, QStringLiteral("(данные)"), QStringLiteral("не может войти в условие"));
    if (IsNumberKind(field.Kind)) {
        if (value.IsString())
            return NumberOfText(field, value.AsString());
        if (value.IsDateTime())
            RaiseValue(field, DateTimeToStr(value.AsDateTime()), QStringLiteral("не является числом"));
        if (value.IsOrdinal())
            return TVariant(value.AsInteger());
        const double number = value.AsFloat();
        if (!std::isfinite(number))
            RaiseValue(field, value.AsString(), QStringLiteral("не является числом"));
        return TVariant(number);
    }
    if (field.Kind == TFieldKind::Boolean) {
        if (value.IsString())
            return BooleanOfText(field, value.AsString());
        if (value.IsNumeric())
            return TVariant(value.AsBoolean());
        RaiseValue(field, value.AsString(), QStringLiteral("не является значением да/нет"));
    }
    if (IsDateTimeKind(field.Kind)) {
        // The value is passed on unchanged, so a time part stays in it even for a field that holds
        // dates only.
        if (value.IsDateTime()) {
            if (!std::isfinite(value.AsDateTime()))
                RaiseValue(field, value.AsString(), QStringLiteral("не является датой"));
            return value;
        }
        if (value.IsString())
            return DateOfText(field, value.AsString());
        RaiseValue(field, value.AsString(), QStringLiteral("не является датой"));
    }
    // Texts, and computed columns of no declared kind, which keep what was given.
    const QString text = value.AsString();
    // C interfaces take a zero character as the end of a string, which could cut the statement off
    // inside the literal. The message shows a blank in its place.
    if (text.contains(QChar(0)))
        RaiseValue(field, QString(text).replace(QChar(0), u' '), QStringLiteral("содержит нулевой символ"));
    // Repeated here because fields that reach this point did not go through the number and date
    // branches above.
    if (value.IsDateTime() && !std::isfinite(value.AsDateTime()))
        RaiseValue(field, text, QStringLiteral("не является датой"));
    if (value.IsNumeric() && !value.IsOrdinal() && !std::isfinite(value.AsFloat()))
        RaiseValue(field, text, QStringLiteral("не является числом"));
    // A number given for a text field becomes a string here, so 5 ends up as the quoted literal
    // '5'. Other fields keep the value's own type, which FilterSqlLiteral then goes by.
    if (IsTextKind(field.Kind))
        return TVariant(text);
    return value;
}

// Converts first, so the form of the literal follows the field and not the caller's type: the text
// "12" gives 12 on an integer field and '12' on a text field.
QString FilterSqlLiteral(const TFilterField& field, const TVariant& given)
{
    const TVariant value = FilterValueOfKind(field, given);
    if (IsNumberKind(field.Kind))
        return NumberLiteral(value);
    if (field.Kind == TFieldKind::Boolean)
        return value.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    if (IsDateTimeKind(field.Kind))
        return DateTimeLiteral(field.Kind, value.AsDateTime());
    // Without a declared kind the value's own type picks the form, and a date is written with the
    // DateTime kind.
    if (!IsTextKind(field.Kind)) {
        if (value.IsNumeric())
            return NumberLiteral(value);
        if (value.IsDateTime())
            return DateTimeLiteral(TFieldKind::DateTime, value.AsDateTime());
    }
    return QuotedText(value.AsString());
}

// Returns the name bare only if it consists of ASCII letters, digits and underscores and does not
// start with a digit. Others are quoted with inner quotes doubled, so Unit Price becomes "Unit
// Price".
QString FilterSqlIdentifier(const QString& fieldName)
{
    bool plain = !fieldName.isEmpty() && !fieldName.front().isDigit();
    for (QChar c : fieldName)
        plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    if (plain)
        return fieldName;
    QString quoted = fieldName;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Ignores case and returns the first match, so of two names that differ only in case the later one
// cannot be found. The result is null when nothing matches and otherwise points into the list.
const TFilterField* TFilterFields::Find(const QString& fieldName) const
{
    for (const TFilterField& field : FFields)
        if (field.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// Changes the tree it checks: on success its values have the types of their fields.
void CheckFilterTree(TFilterNode& root, const TFilterFields& fields)
{
    if (!root.IsGroup())
        throw EFilterCriteriaError(QStringLiteral("Условия фильтра начинаются не с группы"));
    CheckNode(root, fields, 0);
}

// Leaves the tree as it is and converts each value for its literal. Unknown fields, wrong value
// counts and unsuitable values raise, but whether the operator suits the field is not tested here.
// A tree without conditions gives an empty text.
QString FilterConditionText(const TFilterNode& root, const TFilterFields& fields)
{
    int parts = 0;
    return NodeText(
        root,
        [&](const TFilterNode& condition) {
            const TFilterField& field = FieldOf(condition, fields);
            const TFilterOperatorInfo& info = FilterOperatorInfo(condition.Operator);
            // Takes the spelling from the field list, because the condition's own name was matched
            // without regard to case.
            QString text = FilterSqlIdentifier(field.FieldName) + QLatin1Char(' ') + QString::fromUtf8(info.Sql);
            if (condition.Values.size() != info.ValueCount)
                throw EFilterCriteriaError(
                    QStringLiteral("Условию на поле \"%1\" нужно значений: %2").arg(field.FieldName).arg(info.ValueCount));
            // A LIKE operand is a pattern, so it is quoted as text whatever literal the field
            // would get. Wildcards stay as given and none are added.
            const bool pattern = condition.Operator == Op::Like || condition.Operator == Op::NotLike;
            for (int i = 0; i < condition.Values.size(); ++i) {
                // The second value is joined with AND, which gives Price BETWEEN 10 AND 20; an
                // operator without values skips the loop.
                text += i == 0 ? QStringLiteral(" ") : QStringLiteral(" AND ");
                text += pattern ? QuotedText(FilterValueOfKind(field, condition.Values[i]).AsString())
                                : FilterSqlLiteral(field, condition.Values[i]);
            }
            return text;
        },
        "AND", "OR", &parts);
}

// Does not check counts or kinds, so it shows whatever values the conditions hold; only an unknown
// field raises. Run CheckFilterTree first when the wording has to match the SQL.
QString FilterDisplayText(const TFilterNode& root, const TFilterFields& fields)
{
    int parts = 0;
    return NodeText(
        root,
        [&](const TFilterNode& condition) {
            const TFilterField& field = FieldOf(condition, fields);
            const TFilterOperatorInfo& info = FilterOperatorInfo(condition.Operator);
            QString text =
                (field.Caption.isEmpty() ? field.FieldName : field.Caption) + QLatin1Char(' ') + QString::fromUtf8(info.Display);
            for (int i = 0; i < condition.Values.size(); ++i)
                text += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" and ")) + DisplayValue(field, condition.Values[i]);
            return text;
        },
        "and", "or", &parts);
}

// Saves the tree without checking it. The root must be a group, as LoadFilterCriteria refuses
// anything else.
QByteArray SaveFilterCriteria(const TFilterNode& root)
{
    TCriteriaWriter writer;
    writer.U32(FilterCriteriaFormat::Magic);
    writer.U16(FilterCriteriaFormat::Version);
    writer.Node(root);
    return writer.Bytes();
}

// Accepts only a complete, exact match of the form: signature, version, one root group and nothing
// after it. A failure raises EFilterCriteriaError, so no partial tree is returned.
TFilterNode LoadFilterCriteria(const QByteArray& bytes)
{
    TCriteriaReader reader(bytes);
    const quint32 magic = reader.Fixed<quint32>("сигнатура");
    if (magic != FilterCriteriaFormat::Magic)
        reader.Fail(QStringLiteral("сигнатура %1").arg(magic, 8, 16, QLatin1Char('0')));
    const quint16 version = reader.Fixed<quint16>("версия");
    if (version != FilterCriteriaFormat::Version)
        reader.Fail(QStringLiteral("версия %1").arg(version));
    // Peeks at the root's tag without consuming it, as Node reads it again. The test for remaining
    // bytes keeps the index in range; when the data ends at the header, Node reports it.
    if (reader.Remaining() > 0 && quint8(bytes[FilterCriteriaFormat::HeaderSize]) != FilterCriteriaFormat::GroupNode)
        reader.Fail(QStringLiteral("условия начинаются не с группы"));
    TFilterNode root = reader.Node(0);
    // Leftover bytes mean that the counts inside do not agree with the data, so the whole state is
    // refused.
    if (reader.Remaining() != 0)
        reader.Fail(QStringLiteral("после условий осталось %1 байт").arg(reader.Remaining()));
    return root;
}
