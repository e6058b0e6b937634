/*
 * Builds the settings of one grid column from the metadata of a field and later tells, value by
 * value, whether a cell meets the column's colour rule. ConfigureColumn is the centre: it reads
 * the field's properties, starts from the default editor of the field kind, and lets data type,
 * control flags and component text replace that editor. Lookup columns take their list from the
 * linked object instead. The read-only check comes last, so that no editor choice can undo it.
 * ColourRuleOf picks the rule while the column is configured; ColourRuleHolds then needs only that
 * rule, a value and the current time.
 */
#include "ui/ColumnConfig.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchema.h"

#include <cmath>
#include <memory>

namespace {

TVariant Property(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    return object.GetFieldProperty(field, QString(key));
}

// Property values come from the metadata; a value of the wrong kind reads as empty.
int IntegerProperty(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    const TVariant value = Property(object, field, key);
    if (value.IsEmptyOrNull())
        return 0;
    // A value that cannot be converted gives 0, the same as a missing one. For the control flags
    // this means that no option is set, so the column keeps its default editor.
    try {
        return int(value.AsInteger());
    } catch (const Exception&) {
        return 0;
    }
}

// Empty and null both become empty text, so callers need only test isEmpty(). Unlike the integer
// and boolean readers this one catches nothing: an error from AsString passes to the caller.
QString TextProperty(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    const TVariant value = Property(object, field, key);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

bool BooleanProperty(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    const TVariant value = Property(object, field, key);
    if (value.IsEmptyOrNull())
        return false;
    try {
        return value.AsBoolean();
    } catch (const Exception&) {
        return false;
    }
}

// Every bit of the mask must be set, which matters for masks of more than one bit: flags 16
// against mask 48 give 16, not 48, so the test fails, while flags 48 pass.
bool Bit(int flags, int bit) { return (flags & bit) == bit; }

// The red value style's column rule for a stored value that can be read as a date.
bool DateValue(const TVariant& value, TDateTime& date)
{
    if (value.IsEmptyOrNull())
        return false;
    try {
        date = value.AsDateTime();
        // An infinite value would otherwise count as later than today, and a NaN has no day to
        // compare.
        return std::isfinite(date);
    } catch (const Exception&) {
        return false;
    }
}

void AttachButtonScript(TColumnConfig& column, TBizObject& object, const QString& scriptField)
{
    // The lambda shares ownership of the handler, so the handler outlives this call, and copies of
    // the lambda run the same one. It is freed with the last copy.
    auto handler = std::make_shared<TEditButtonEvent>(scriptField, &object);
    column.Properties.OnButtonClick = [handler](int buttonIndex) { handler->ButtonClick(buttonIndex); };
}

void ConfigureLookup(TColumnConfig& column, TBizObject& object, const QString& fieldName)
{
    // Fresh properties drop what the field's default editor had set. The kind, the key field and
    // HasEditor are filled in before the try block, so the column stays a lookup combo even when
    // the linked object cannot be reached.
    column.Properties = TEditProperties();
    column.Properties.Kind = TEditorKind::LookupComboBox;
    column.Properties.DropDownAutoSize = true;
    column.Properties.DropDownSizeable = true;
    column.Properties.GridMode = true;
    column.Properties.ImmediatePost = true;
    column.Properties.KeyFieldNames = QStringLiteral("ID");
    column.HasEditor = true;
    // Errors while naming the key and list fields leave the combo without its list.
    try {
        const QString linkObject = TextProperty(object, fieldName, Meta::PropertyKey::LinkObject);
        if (linkObject.isEmpty())
            return;
        TBizObject* source = GetBizObject(object.DM(), linkObject);
        TDataSource* clone = source->CreateClone();
        // The list reads the clone's data set, not that of the source object. Without a clone the
        // list source is null, but the list field is still named.
        column.Properties.ListSource = clone ? clone->DataSet() : nullptr;
        column.Properties.ListFieldNames = TextProperty(object, fieldName, Meta::PropertyKey::LinkField);
    } catch (const Exception&) {
    }
}

}  // namespace

TColourRule ColourRuleOf(int dataType, int controlFlags)
{
    const bool number = dataType == int(Meta::TDataType::Number);
    const bool date = dataType == int(Meta::TDataType::Date);
    if (!number && !date)
        return TColourRule::None;
    // The two-bit mask has to be tested first, because flags that contain it also satisfy both
    // single-bit tests. For a number column flags 48 give NumberPositive, 16 NumberNegative and 32
    // NumberZeroOrEmpty; tested in another order, 48 would end in one of the latter two.
    if (Bit(controlFlags, Meta::ControlFlag::ColourHigh))
        return number ? TColourRule::NumberPositive : TColourRule::DateAfterToday;
    if (Bit(controlFlags, Meta::ControlFlag::ColourLow))
        return number ? TColourRule::NumberNegative : TColourRule::DateBeforeToday;
    if (Bit(controlFlags, Meta::ControlFlag::ColourZero))
        return number ? TColourRule::NumberZeroOrEmpty : TColourRule::DateToday;
    return TColourRule::None;
}

bool ColourRuleHolds(TColourRule rule, const TVariant& value, TDateTime today)
{
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes
    // 45000, the start of that day.
    const double midnight = std::floor(today);
    switch (rule) {
    case TColourRule::None: return false;
    case TColourRule::NumberPositive:
    case TColourRule::NumberNegative: {
        if (value.IsEmptyOrNull())
            return false;
        double number = 0;
        try {
            number = value.AsFloat();
        } catch (const Exception&) {
            return false;
        }
        return rule == TColourRule::NumberPositive ? number > 0 : number < 0;
    }
    case TColourRule::NumberZeroOrEmpty: {
        // Here a missing or unreadable value fulfils the rule, whereas the other rules do not hold
        // for one.
        if (value.IsEmptyOrNull())
            return true;
        try {
            return value.AsInteger() == 0;
        } catch (const Exception&) {
            return true;
        }
    }
    case TColourRule::DateAfterToday:
    case TColourRule::DateBeforeToday:
    case TColourRule::DateToday: {
        TDateTime date = 0;
        if (!DateValue(value, date))
            return false;
        // This compares the full value, not the day: with today at 45000, a value of 45000.5 is
        // already later, while exactly 45000 is not. The two rules below cut the time off first,
        // so 45000.5 also counts as today.
        if (rule == TColourRule::DateAfterToday)
            return date > midnight;
        const double day = std::floor(date);
        return rule == TColourRule::DateBeforeToday ? day < midnight : day == midnight;
    }
    }
    return false;
}

// Lines without "=" or without an integer before it are skipped without an error. From "1=Open",
// "x=Bad" and "5=Closed=yes" come two items: value 1 with image 0, and value 5 with image 1 and
// the description "Closed=yes", since only the first "=" separates.
QVector<TImageComboItem> ImageComboItems(const QString& text)
{
    QVector<TImageComboItem> items;
    for (const QString& line : HistoryItems(text)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        bool ok = false;
        const int value = line.left(equals).trimmed().toInt(&ok);
        if (!ok)
            continue;
        TImageComboItem item;
        item.Value = TVariant(value);
        item.Description = line.mid(equals + 1);
        // The index counts accepted items, not lines, so a skipped line leaves no gap in the image
        // numbers.
        item.ImageIndex = int(items.size());
        items.append(item);
    }
    return items;
}

void ApplyEditProperties(TColumnConfig& column, const QString& text)
{
    // The result is held apart until the whole text has been read; when the text raises, none of
    // the assignments below happen.
    const TComponentTextResult result = ApplyComponentText(text, column.Properties);
    column.Properties = result.Properties;
    column.HasEditor = true;
    column.Column = result.Column;
    if (result.Column.Caption)
        column.Caption = *result.Column.Caption;
    // The text can only take editing away. "Editing" set to true leaves Editable as it was.
    if (result.Column.Editing && !*result.Column.Editing)
        column.Editable = false;
}

TColumnConfig ConfigureColumn(TBizObject& object, const QString& fieldName, TFieldKind fieldKind)
{
    using namespace Meta;
    TColumnConfig column;
    column.FieldName = fieldName;
    // The first entry whose name matches, ignoring case, gives the index. Without a match
    // FieldIndex stays -1.
    for (int i = 0; i < object.GetFieldCount(); ++i)
        if (object.GetFieldName(i).compare(fieldName, Qt::CaseInsensitive) == 0) {
            column.FieldIndex = i;
            break;
        }
    column.FieldType = IntegerProperty(object, fieldName, PropertyKey::FieldType);
    column.DataType = IntegerProperty(object, fieldName, PropertyKey::DataType);
    column.ControlFlags = IntegerProperty(object, fieldName, PropertyKey::ControlFlags);
    column.Caption = TextProperty(object, fieldName, PropertyKey::DisplayLabel);
    // Branches below that choose no editor leave this default in place and HasEditor false.
    column.Properties = DefaultEditProperties(fieldKind);
    const int flags = column.ControlFlags;
    const QString editProperties = TextProperty(object, fieldName, PropertyKey::EditProperties);
    const QString properties = TextProperty(object, fieldName, PropertyKey::Properties);
    const QString histList = TextProperty(object, fieldName, PropertyKey::HistList);

    if (column.FieldType == int(TEntryKind::DataColumn)) {
        switch (TDataType(column.DataType)) {
        case TDataType::Text:
            // The order decides when several settings are present: a fixed list wins over an
            // editor text, and an editor text over the history list.
            if (Bit(flags, ControlFlag::FixedList)) {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::ComboBox;
                column.Properties.DropDownListStyle = true;
                column.Properties.Items = HistoryItems(histList);
                column.HasEditor = true;
            } else if (!editProperties.isEmpty()) {
                ApplyEditProperties(column, editProperties);
                // The kind is known only after the text has been applied. For a button editor
                // "properties" names the script entry; for an image combo further down the same
                // property holds the item lines.
                if (column.Properties.Kind == TEditorKind::ButtonEdit)
                    AttachButtonScript(column, object, properties);
            } else if (Bit(flags, ControlFlag::History)) {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::MRUEdit;
                column.Properties.ShowEllipsis = false;
                column.Properties.MaxItemCount = ControlFlag::HistoryLimit;
                QStringList items = HistoryItems(histList);
                // A longer list is cut to its first HistoryLimit entries, matching MaxItemCount
                // above.
                if (items.size() > ControlFlag::HistoryLimit)
                    items = items.mid(0, ControlFlag::HistoryLimit);
                column.Properties.Items = items;
                column.HasEditor = true;
            }
            break;
        case TDataType::Image:
            if (Bit(flags, ControlFlag::PictureEditor)) {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::Image;
                column.Properties.GraphicFormat = TPictureFormat::Jpeg;
                column.Properties.ImmediatePost = true;
                column.Properties.Stretch = true;
                column.HasEditor = true;
            } else if (!editProperties.isEmpty()) {
                ApplyEditProperties(column, editProperties);
            } else {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::BlobEdit;
                column.HasEditor = true;
            }
            break;
        case TDataType::Number: {
            // Codes other than these two keep the default editor, and an editor text is then not
            // applied; the image list ignores such a text as well.
            const int code = NumberEditorCode(flags);
            if (code == ControlFlag::SpinEditor) {
                if (!editProperties.isEmpty()) {
                    ApplyEditProperties(column, editProperties);
                } else {
                    column.Properties = TEditProperties();
                    column.Properties.Kind = TEditorKind::SpinEdit;
                    column.Properties.Alignment = Qt::AlignRight | Qt::AlignVCenter;
                    // Integer fields keep the value type that TEditProperties starts with.
                    if (IsIntegerKind(fieldKind) == false) {
                        column.Properties.ValueType = TSpinValueType::Float;
                    }
                    column.HasEditor = true;
                }
            } else if (code == ControlFlag::ImageList) {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::ImageComboBox;
                column.Properties.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
                column.Properties.ImageItems = ImageComboItems(properties);
                column.HasEditor = true;
            }
            break;
        }
        case TDataType::Date:
            if (Bit(flags, ControlFlag::PlainText)) {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::Text;
                column.HasEditor = true;
            } else {
                column.Properties = TEditProperties();
                column.Properties.Kind = TEditorKind::DateEdit;
                column.Properties.ShowTime = false;
                column.HasEditor = true;
            }
            // Unlike in the other data types, the text comes on top of the editor just chosen, so
            // it can also change a plain text or date editor.
            if (!editProperties.isEmpty())
                ApplyEditProperties(column, editProperties);
            break;
        default: break;
        }
        // Only data columns get a colour rule; lookup columns keep None.
        column.Colour = ColourRuleOf(column.DataType, flags);
    } else if (column.FieldType == int(TEntryKind::LinkColumn)) {
        ConfigureLookup(column, object, fieldName);
    }

    if (column.FieldType == int(TEntryKind::DataColumn) || column.FieldType == int(TEntryKind::LinkColumn)) {
        // Either the flag or the property is enough. The grey style is set only here, so a column
        // whose editor text turned editing off is not editable but keeps its normal text colour.
        if (Bit(flags, ControlFlag::ReadOnly) || BooleanProperty(object, fieldName, PropertyKey::ReadOnly)) {
            column.Editable = false;
            column.ReadOnlyStyle = true;
        }
    }
    return column;
}
