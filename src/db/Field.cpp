/*
 * Presents one column of a data set's current record as typed values and text, while the value
 * itself stays in the data set and is fetched by column on each read. User text goes from SetText
 * through SetAsString and SetValue to the data set's SetColumnValue. Converted brings a value to
 * the field's kind and checks its range; CheckLength takes the result. DisplayText and Text go the
 * other way, formatting with FormatFloat, FormatDateTime or AsString before OnGetText may change
 * the text.
 */
#include "db/Field.h"
#include "db/DataSet.h"
#include "db/DbMessages.h"
#include "db/RowSet.h"
#include "util/Exceptions.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

int DefaultDisplayWidth(TFieldKind kind, int size)
{
    if (kind == TFieldKind::String)
        return size > 0 ? size : 20;
    return FieldKindTraits(kind).DisplayWidth;
}

void CheckRange(const TField& field, double value, double low, double high)
{
    if (value < low || value > high)
        throw ERangeError(
            DbMessages::FieldValueOutOfRange().arg(FloatToStr(value), field.DisplayLabel(), FloatToStr(low), FloatToStr(high)));
}

}  // namespace

TField::TField(TDataSet& dataSet, int column, const TColumnInfo& info)
    : FDataSet(dataSet),
      FColumn(column),
      FName(info.Name),
      FKind(info.Kind),
      FSize(info.Size),
      FOrigin(info.BaseTable.isEmpty() ? QString() : info.BaseTable + u'.' + info.BaseColumn),
      FWritable(info.Writable),
      FDisplayWidth(DefaultDisplayWidth(info.Kind, info.Size)),
      FRequired(info.Required)
{
    // The limit comes from the declared type, not from FSize: "varchar(20)" gives 20, while plain
    // "text" gives 0 and so no limit, although ColumnTypeFromDeclaredType reports 255 for it.
    if (info.Kind == TFieldKind::String)
        FMaxLength = DeclaredTextLength(info.DeclaredType);
}

int TField::Index() const
{
    // Searches by address at each call, so the result follows the present field order and may
    // differ from FColumn. A field not in the list gives -1.
    for (int i = 0; i < FDataSet.FieldCount(); ++i)
        if (&FDataSet.Fields(i) == this)
            return i;
    return -1;
}

QString TField::Origin() const { return FOrigin; }

bool TField::CanModify() const { return FWritable && FDataSet.CanModify(); }

bool TField::IsNull() const { return FDataSet.ColumnIsNull(FColumn); }

TVariant TField::Value() const { return FDataSet.ColumnValue(FColumn); }

void TField::SetValue(const TVariant& value) { FDataSet.SetColumnValue(*this, value); }

TVariant TField::OldValue() const { return FDataSet.ColumnOldValue(FColumn); }

void TField::CheckLength(const TVariant& converted) const
{
    // Expects the result of Converted. Values that are not strings pass; with a limit of 20, a
    // text of 20 UTF-16 units passes and 21 raises.
    if (FMaxLength > 0 && converted.IsString() && converted.AsString().size() > FMaxLength)
        throw ERangeError(DbMessages::TextTooLong().arg(DisplayLabel()).arg(converted.AsString().size()).arg(FMaxLength));
}

TVariant TField::Converted(const TVariant& value) const
{
    if (value.IsEmptyOrNull())
        return TVariant::Null();
    try {
        switch (FKind) {
        case TFieldKind::String:
        case TFieldKind::Memo: return value.IsString() ? value : TVariant(value.AsString());
        case TFieldKind::Smallint:
        case TFieldKind::Integer:
        case TFieldKind::Word:
        case TFieldKind::LargeInt:
        case TFieldKind::AutoInc: {
            // Blank text counts as no value and becomes null before the integer conversion sees
            // it.
            if (value.IsString() && value.AsString().trimmed().isEmpty())
                return TVariant::Null();
            qint64 v = value.AsInteger();
            // The kind's own limits come first: 40000 is refused for Smallint but fits Word.
            // LargeInt needs no check, as v is already 64 bits wide.
            if (FKind == TFieldKind::Smallint)
                CheckRange(*this, double(v), -32768, 32767);
            else if (FKind == TFieldKind::Word)
                CheckRange(*this, double(v), 0, 65535);
            else if (FKind != TFieldKind::LargeInt)
                CheckRange(*this, double(v), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            // The field's range applies on top of the kind's limits and is active once either
            // bound differs from 0. Set both: with minimum 1 and maximum left at 0, 5 is refused
            // because it exceeds 0.
            if (FMinValue != 0 || FMaxValue != 0)
                CheckRange(*this, double(v), FMinValue, FMaxValue);
            return RecordCodec::ValueForKind(FKind, TVariant(v));
        }
        case TFieldKind::Float:
        case TFieldKind::Currency: {
            if (value.IsString() && value.AsString().trimmed().isEmpty())
                return TVariant::Null();
            double v = value.AsFloat();
            if (FMinValue != 0 || FMaxValue != 0)
                CheckRange(*this, v, FMinValue, FMaxValue);
            // A value that is already currency is returned unchanged, so it makes no round trip
            // through double.
            if (FKind == TFieldKind::Currency)
                return value.Type() == TVarType::Currency ? value : TVariant::FromCurrency(v);
            return TVariant(v);
        }
        case TFieldKind::Boolean: {
            // Text is trimmed first. "true" and "false" match in any case, the two Russian words
            // only as written here. Blank text gives null, and other text such as "2" raises.
            if (value.IsString()) {
                QString t = value.AsString().trimmed();
                if (t.isEmpty())
                    return TVariant::Null();
                if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
                    || t == QStringLiteral("Да"))
                    return TVariant(true);
                if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")
                    || t == QStringLiteral("Нет"))
                    return TVariant(false);
                throw EConvertError(DbMessages::InvalidFieldValue().arg(t, DisplayLabel()));
            }
            return TVariant(value.AsBoolean());
        }
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime:
            if (value.IsString() && value.AsString().trimmed().isEmpty())
                return TVariant::Null();
            return TVariant::FromDateTime(value.AsDateTime());
        case TFieldKind::Blob: return TVariant(value.AsBytes());
        default: return value;
        }
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

QString TField::AsString() const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    if (v.IsEmptyOrNull())
        return QString();
    switch (FKind) {
    case TFieldKind::Date: return DateToStr(v.AsDateTime());
    case TFieldKind::Time: return TimeToStr(v.AsDateTime());
    // Latin-1 maps each byte to one character, so SetAsString, which encodes the same way, yields
    // the same bytes again.
    case TFieldKind::Blob: return QString::fromLatin1(v.AsBytes());
    default: return v.AsString();
    }
}

void TField::SetAsString(const QString& text)
{
    // Text kinds and Variant pass the text on as typed, so "" stays an empty text. For the other
    // kinds blank text ends in the null below: two spaces clear an Integer field.
    if ((IsTextKind(FKind) || FKind == TFieldKind::Variant) || !text.trimmed().isEmpty()) {
        if (IsDateTimeKind(FKind)) {
            SetValue(TVariant::FromDateTime(StrToDateTime(text)));
            return;
        }
        if (FKind == TFieldKind::Blob) {
            SetValue(TVariant(text.toLatin1()));
            return;
        }
        SetValue(TVariant(text));
        return;
    }
    SetValue(TVariant::Null());
}

qint64 TField::AsInteger() const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    // Null reads as 0, just like a stored 0; ask IsNull where the difference matters.
    if (v.IsEmptyOrNull())
        return 0;
    try {
        return v.AsInteger();
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

double TField::AsFloat() const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    if (v.IsEmptyOrNull())
        return 0;
    try {
        return v.AsFloat();
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

bool TField::AsBoolean() const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    if (v.IsEmptyOrNull())
        return false;
    try {
        return v.AsBoolean();
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

TDateTime TField::AsDateTime() const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    if (v.IsEmptyOrNull())
        return 0;
    try {
        return v.AsDateTime();
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

QByteArray TField::AsBytes() const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    if (v.IsEmptyOrNull())
        return QByteArray();
    // Strings become UTF-8 here, unlike the Latin-1 that AsString and SetAsString use for Blob
    // fields: "é" gives two bytes here and one there.
    if (v.IsString())
        return v.AsString().toUtf8();
    try {
        return v.AsBytes();
    } catch (const EVariantError& e) {
        throw EConvertError(e.Message());
    }
}

QString TField::FormattedText(const QString& format) const
{
    const TVariant& v = FDataSet.ColumnValue(FColumn);
    if (v.IsEmptyOrNull())
        return QString();
    if (!format.isEmpty()) {
        if (IsDateTimeKind(FKind))
            return FormatDateTime(format, v.AsDateTime());
        // Tests the value and not just the kind, so a Variant field holding a number is formatted
        // too. Booleans and texts ignore the format.
        if (v.IsNumeric() && FKind != TFieldKind::Boolean)
            return FormatFloat(format, v.AsFloat());
    }
    return AsString();
}

QString TField::DisplayText() const
{
    QString text = FormattedText(FDisplayFormat);
    // Runs for null as well, with an empty text. The cast is needed because the handler takes a
    // non-const field while this method is const.
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), text, true);
    return text;
}

QString TField::Text() const
{
    QString text = FormattedText(FEditFormat);
    if (OnGetText)
        OnGetText(const_cast<TField&>(*this), text, false);
    return text;
}

void TField::SetText(const QString& text)
{
    // The handler replaces the default entirely: unless it sets the field, nothing is stored.
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

QString FormatFloat(const QString& format, double value)
{
    QStringList sections = format.split(u';');
    QString section = sections[0];
    bool negative = value < 0;
    // A negative section supplies its own sign marks, so the value is made positive: -5 in "0;(0)"
    // gives "(5)". A missing or empty section leaves the first one in use.
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        value = -value;
        negative = false;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    // Split the section into prefix literal, digit pattern and suffix literal.
    QString prefix, pattern, suffix;
    // State 0 collects the prefix, 1 the digit pattern, 2 the suffix. Once the pattern has ended,
    // further digit marks are plain text: "0 #" has the pattern "0" and the suffix " #".
    int state = 0;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            int end = section.indexOf(c, i + 1);
            QString literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            (state == 0 ? prefix : suffix) += literal;
            if (state == 1)
                state = 2;
            i = end < 0 ? section.size() : end;
            continue;
        }
        bool digitChar = c == u'0' || c == u'#' || c == u'.' || c == u',';
        if (digitChar && state < 2) {
            state = 1;
            pattern += c;
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    // Without digit marks only the literals are printed: 0 in "0;0;none" gives "none".
    if (pattern.isEmpty())
        return prefix + suffix;
    int point = pattern.indexOf(u'.');
    QString intPart = point < 0 ? pattern : pattern.left(point);
    QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    bool thousands = intPart.contains(u',');
    int minInt = int(intPart.count(u'0'));
    int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));
    // Zeros before the first # are the places kept at any value. "0.0##" gives maxFrac 3 and
    // minFrac 1, so 2.5 becomes 2.500 and is cut back to 2.5.
    int minFrac = 0;
    for (QChar c : fracPart) {
        if (c == u'0')
            ++minFrac;
        else if (c == u'#')
            break;
    }
    // Rounds to maxFrac places and writes '.' whatever the settings say, which the split below
    // relies on. The sign is added at the end.
    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString whole = digits, fraction;
    int dot = digits.indexOf(u'.');
    if (dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    while (fraction.size() > minFrac && fraction.endsWith(u'0'))
        fraction.chop(1);
    // With no 0 before the point a lone zero disappears: 0.5 in "#.##" leaves only the separator
    // and the 5.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    if (thousands) {
        // Goes from right to left so that inserting does not shift the positions still to come:
        // 1234567 is split at 4, then at 1.
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, FormatSettings().ThousandSeparator);
    }
    QString number = whole;
    if (!fraction.isEmpty())
        number += FormatSettings().DecimalSeparator + fraction;
    // Judges the rounded digits, so -0.004 in "0.00" comes out as zero without a minus.
    bool isZero = true;
    for (QChar c : number)
        if (c.isDigit() && c != u'0')
            isZero = false;
    return (negative && !isZero ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

QString FormatDateTime(const QString& format, TDateTime value)
{
    // Delphi-style letters to Qt's: m after h is minutes, n is minutes, / and : the separators.
    QString qt;
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        QChar c = format[i].toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        QString token;
        switch (c.unicode()) {
        case 'y': token = run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'm':
            // After an hour, as in "hh:mm", one or two m are minutes; in "dd.mm" they are the
            // month. Three or more are a month name even after an hour. Clearing the flag makes
            // the next m a month again.
            token = afterHour && run <= 2 ? QString(run, u'm') : QString(std::min(run, 4), u'M');
            afterHour = false;
            break;
        case 'd': token = QString(std::min(run, 4), u'd'); break;
        case 'h':
            token = QString(std::min(run, 2), u'H');
            afterHour = true;
            break;
        case 'n': token = QString(std::min(run, 2), u'm'); break;
        case 's': token = QString(std::min(run, 2), u's'); break;
        case 'z': token = QStringLiteral("zzz"); break;
        case '/': token = QString(run, FormatSettings().DateSeparator); break;
        case ':': token = QString(run, FormatSettings().TimeSeparator); break;
        case '"':
        case '\'': {
            int end = format.indexOf(format[i], i + 1);
            QString literal = format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            // Qt ends a literal at an apostrophe and reads a doubled one as the character itself,
            // hence the doubling.
            qt += u'\'' + literal.replace(u'\'', QStringLiteral("''")) + u'\'';
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        default:
            token = format.mid(i, run);
            // Other letters are quoted, since Qt would read some as codes of its own, such as a
            // for AM or PM.
            if (token.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                token = u'\'' + token + u'\'';
            break;
        }
        qt += token;
        i += run;
    }
    return DecodeDateTime(value).toString(qt);
}
