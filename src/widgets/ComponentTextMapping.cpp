/*
 * Applies a component text to the settings of an editor and its grid column. ApplyComponentText
 * parses the text and takes the top-level properties in order: a class name may switch the editor
 * kind, names under "Properties." go through the table of setters, and the rest are column
 * settings. The Read... helpers check the form and, for integers, the range of a value before it
 * is stored, and throw EComponentTextError with its line. Order counts, because the kind in force
 * at a line decides which names are accepted there, and a later line for the same field wins.
 */
#include "widgets/ComponentTextMapping.h"

#include <QRegularExpression>

#include <functional>
#include <initializer_list>

namespace {

using TKind = TEditorKind;
using TValue = TComponentValue;

// Being noreturn, it may end the readers below without a return value after it.
[[noreturn]] void Fail(int line, const QString& what) { throw EComponentTextError(ComponentTextMessage(line, what)); }

// --- Values of the forms the properties take

bool ReadBoolean(const TValue& value, const QString& name)
{
    // The bare words alone count, in any case of letters; a quoted 'True' or the number 1 is
    // refused.
    if (value.Kind == TValue::TKind::Identifier) {
        if (value.Text.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (value.Text.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
    }
    Fail(value.Line, QStringLiteral("свойство %1 ожидает True или False").arg(name));
}

// Both limits are inclusive. Callers that cast the result to int pass limits that fit an int, so
// the cast loses nothing: with 1 to 100, 100 passes and 101 throws.
qint64 ReadInteger(const TValue& value, const QString& name, qint64 low = -2147483647LL - 1, qint64 high = 2147483647LL)
{
    if (value.Kind != TValue::TKind::Integer)
        Fail(value.Line, QStringLiteral("свойство %1 ожидает целое число").arg(name));
    if (value.Integer < low || value.Integer > high)
        Fail(value.Line, QStringLiteral("значение %1 свойства %2 вне допустимых границ").arg(value.Integer).arg(name));
    return value.Integer;
}

// Integers are welcome too, so "MinValue = 5" is read as 5.0 and needs no decimal point.
double ReadNumber(const TValue& value, const QString& name)
{
    if (!value.IsNumber())
        Fail(value.Line, QStringLiteral("свойство %1 ожидает число").arg(name));
    return value.Number();
}

QString ReadString(const TValue& value, const QString& name)
{
    if (value.Kind != TValue::TKind::String)
        Fail(value.Line, QStringLiteral("свойство %1 ожидает строку").arg(name));
    return value.Text;
}

// The value of a variant property: a string, a number or True/False.
TVariant ReadVariant(const TValue& value, const QString& name)
{
    switch (value.Kind) {
    case TValue::TKind::String: return TVariant(value.Text);
    case TValue::TKind::Integer: return TVariant(value.Integer);
    case TValue::TKind::Float: return TVariant(value.Float);
    // A bare word has to be True or False; any other one raises the error of ReadBoolean instead
    // of turning into text.
    case TValue::TKind::Identifier: return TVariant(ReadBoolean(value, name));
    default: Fail(value.Line, QStringLiteral("свойство %1 ожидает строку, число или True/False").arg(name));
    }
}

// Looks the word up in a short list of pairs, ignoring case. Some setters drop the result and call
// this just to have a wrong word refused.
template <typename T>
T ReadEnumeration(const TValue& value, const QString& name, std::initializer_list<std::pair<const char*, T>> names)
{
    if (value.Kind == TValue::TKind::Identifier)
        for (const auto& [text, result] : names)
            if (value.Text.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return result;
    // Reached both for an unknown word and for a value that is no identifier; either way the
    // message lists the accepted words in the order of the call.
    QStringList allowed;
    for (const auto& entry : names)
        allowed << QString::fromLatin1(entry.first);
    Fail(value.Line, QStringLiteral("свойство %1 ожидает одно из значений %2").arg(name, allowed.join(QStringLiteral(", "))));
}

// Accepts one string with line breaks or a bracketed list. The two treat empty entries
// differently: 'a'#10#10'b' gives two strings, whereas ('a' '' 'b') keeps all three.
QStringList ReadStrings(const TValue& value, const QString& name)
{
    if (value.Kind == TValue::TKind::String)
        return value.Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    if (value.Kind != TValue::TKind::List)
        Fail(value.Line, QStringLiteral("свойство %1 ожидает список строк ( ... )").arg(name));
    QStringList strings;
    for (const TValue& item : value.List)
        strings << ReadString(item, name);
    return strings;
}

// The words speak of the horizontal side alone, so vertical centring is added to each result;
// storing it replaces the whole former alignment.
Qt::Alignment ReadAlignment(const TValue& value, const QString& name)
{
    return ReadEnumeration<Qt::Alignment>(value, name,
                                          {
                                              {"taLeftJustify", Qt::AlignLeft | Qt::AlignVCenter},
                                              {"taRightJustify", Qt::AlignRight | Qt::AlignVCenter},
                                              {"taCenter", Qt::AlignHCenter | Qt::AlignVCenter},
                                          });
}

// The result refers into the parsed tree and is valid as long as the value it came from.
const QVector<TComponentItem>& ReadCollection(const TValue& value, const QString& name)
{
    if (value.Kind != TValue::TKind::Collection)
        Fail(value.Line, QStringLiteral("свойство %1 ожидает набор элементов < item ... end >").arg(name));
    return value.Items;
}

// --- The editor properties, by name and the kinds that have them

using TSetter = std::function<void(TEditProperties&, const TValue&, const QString& name)>;

// A name may appear in several entries with different kinds, as "Items" does. SetEditorProperty
// takes the first entry that fits both name and kind, so entries sharing a name should not share a
// kind.
struct TPropertyEntry {
    const char* Name;
    QVector<TKind> Kinds;  // empty: every kind
    TSetter Set;
};

// Adding a kind to one of these lists opens all the properties that use the list to it, so the
// setters concerned must make sense for the new kind.
const QVector<TKind> TextKinds = {TKind::Text, TKind::ComboBox, TKind::MRUEdit,      TKind::ButtonEdit,
                                  TKind::Memo, TKind::CalcEdit, TKind::CurrencyEdit, TKind::SpinEdit};
const QVector<TKind> NumberKinds = {TKind::SpinEdit, TKind::CalcEdit, TKind::CurrencyEdit};
const QVector<TKind> ListKinds = {TKind::ComboBox, TKind::MRUEdit, TKind::ImageComboBox, TKind::LookupComboBox};
// An empty list puts no limit on the kind: entries marked with it apply to every editor, despite
// the name.
const QVector<TKind> Nothing = {};

// Starts from the defaults of TEditButton and overwrites what the item gives, so an empty item is
// a button with default settings. A name given twice keeps its last value, and an unknown name
// throws with its own line.
TEditButton ReadButton(const TComponentItem& item)
{
    TEditButton button;
    for (const TComponentProperty& property : item.Properties) {
        const QString& name = property.Name;
        if (name.compare(u"Caption", Qt::CaseInsensitive) == 0)
            button.Caption = ReadString(property.Value, name);
        else if (name.compare(u"Hint", Qt::CaseInsensitive) == 0)
            button.Hint = ReadString(property.Value, name);
        else if (name.compare(u"Kind", Qt::CaseInsensitive) == 0)
            button.Kind = ReadEnumeration<TEditButtonKind>(property.Value, name,
                                                           {{"bkEllipsis", TEditButtonKind::Ellipsis},
                                                            {"bkDown", TEditButtonKind::Down},
                                                            {"bkGlyph", TEditButtonKind::Glyph},
                                                            {"bkText", TEditButtonKind::Text}});
        else if (name.compare(u"Default", Qt::CaseInsensitive) == 0)
            button.Default = ReadBoolean(property.Value, name);
        else if (name.compare(u"Visible", Qt::CaseInsensitive) == 0)
            button.Visible = ReadBoolean(property.Value, name);
        else if (name.compare(u"Enabled", Qt::CaseInsensitive) == 0)
            button.Enabled = ReadBoolean(property.Value, name);
        else if (name.compare(u"ImageIndex", Qt::CaseInsensitive) == 0)
            button.ImageIndex = int(ReadInteger(property.Value, name, -1, 1 << 20));
        else if (name.compare(u"Width", Qt::CaseInsensitive) == 0 || name.compare(u"LeftAlignment", Qt::CaseInsensitive) == 0)
            ;  // the layout of the buttons is the editor's own
        else
            Fail(property.Line, QStringLiteral("у кнопки редактора нет свойства %1").arg(name));
    }
    return button;
}

// Works like ReadButton, starting from a default item. Value may be a string, a number or a
// boolean; Tag is accepted in whatever form it has and dropped.
TImageComboItem ReadImageItem(const TComponentItem& item)
{
    TImageComboItem result;
    for (const TComponentProperty& property : item.Properties) {
        const QString& name = property.Name;
        if (name.compare(u"Description", Qt::CaseInsensitive) == 0)
            result.Description = ReadString(property.Value, name);
        else if (name.compare(u"ImageIndex", Qt::CaseInsensitive) == 0)
            result.ImageIndex = int(ReadInteger(property.Value, name, -1, 1 << 20));
        else if (name.compare(u"Value", Qt::CaseInsensitive) == 0)
            result.Value = ReadVariant(property.Value, name);
        else if (name.compare(u"Tag", Qt::CaseInsensitive) == 0)
            ;
        else
            Fail(property.Line, QStringLiteral("у элемента списка нет свойства %1").arg(name));
    }
    return result;
}

// Reduces the column collection to the form of ListFieldNames: columns with FieldName 'ID' and
// 'NAME' give "ID;NAME". Captions and widths are passed over unread, and a column without
// FieldName adds nothing.
QString ReadListColumns(const TValue& value, const QString& name)
{
    QStringList fields;
    for (const TComponentItem& item : ReadCollection(value, name)) {
        for (const TComponentProperty& property : item.Properties) {
            if (property.Name.compare(u"FieldName", Qt::CaseInsensitive) == 0)
                fields << ReadString(property.Value, property.Name);
            else if (property.Name.compare(u"Caption", Qt::CaseInsensitive) != 0
                     && property.Name.compare(u"Width", Qt::CaseInsensitive) != 0
                     && property.Name.compare(u"MinWidth", Qt::CaseInsensitive) != 0)
                Fail(property.Line, QStringLiteral("у колонки списка нет свойства %1").arg(property.Name));
        }
    }
    return fields.join(u';');
}

// The table is built at the first call and shared afterwards. In the setters p is the properties
// being changed, v the parsed value and n the full name for messages. A setter whose first
// parameter has no name changes nothing and just checks the form of the value.
const QVector<TPropertyEntry>& PropertyTable()
{
    static const QVector<TPropertyEntry> table = {
        {"ReadOnly", Nothing, [](auto& p, auto& v, auto& n) { p.ReadOnly = ReadBoolean(v, n); }},
        {"Alignment", Nothing, [](auto& p, auto& v, auto& n) { p.Alignment = ReadAlignment(v, n); }},
        {"Alignment.Horz", Nothing, [](auto& p, auto& v, auto& n) { p.Alignment = ReadAlignment(v, n); }},
        {"Alignment.Vert", Nothing,
         [](auto&, auto& v, auto& n) {
             // The result is dropped: a misspelt word is still reported, but the vertical
             // alignment stays as it was. The numbers serve as mere fillers for the pairs.
             ReadEnumeration<int>(v, n, {{"taTopJustify", 0}, {"taVCenter", 1}, {"taBottomJustify", 2}});
         }},
        {"ImmediatePost", Nothing, [](auto& p, auto& v, auto& n) { p.ImmediatePost = ReadBoolean(v, n); }},
        // Accepted for every editor; our editors behave so anyway.
        {"ImmediateDropDown", Nothing, [](auto&, auto& v, auto& n) { ReadBoolean(v, n); }},
        {"IncrementalSearch", Nothing, [](auto&, auto& v, auto& n) { ReadBoolean(v, n); }},
        {"HideSelection", Nothing, [](auto&, auto& v, auto& n) { ReadBoolean(v, n); }},
        {"AutoSelect", Nothing, [](auto&, auto& v, auto& n) { ReadBoolean(v, n); }},
        {"MaxLength", TextKinds, [](auto& p, auto& v, auto& n) { p.MaxLength = int(ReadInteger(v, n, 0, 1 << 24)); }},
        {"Items", {TKind::ComboBox, TKind::MRUEdit}, [](auto& p, auto& v, auto& n) { p.Items = ReadStrings(v, n); }},
        {"Items.Strings", {TKind::ComboBox, TKind::MRUEdit}, [](auto& p, auto& v, auto& n) { p.Items = ReadStrings(v, n); }},
        {"DropDownListStyle",
         {TKind::ComboBox},
         [](auto& p, auto& v, auto& n) {
             // Two of the three styles end in the same flag: both lsFixedList and lsEditFixedList
             // give true.
             p.DropDownListStyle =
                 ReadEnumeration<bool>(v, n, {{"lsEditList", false}, {"lsFixedList", true}, {"lsEditFixedList", true}});
         }},
        {"DropDownRows", ListKinds, [](auto& p, auto& v, auto& n) { p.DropDownRows = int(ReadInteger(v, n, 1, 100)); }},
        {"MaxItemCount", {TKind::MRUEdit}, [](auto& p, auto& v, auto& n) { p.MaxItemCount = int(ReadInteger(v, n, 0, 1000)); }},
        {"ShowEllipsis", {TKind::MRUEdit}, [](auto& p, auto& v, auto& n) { p.ShowEllipsis = ReadBoolean(v, n); }},
        {"Buttons",
         {TKind::ButtonEdit},
         [](auto& p, auto& v, auto& n) {
             // Cleared first, because the properties may start as a copy of the current ones; the
             // text replaces the buttons and does not add to them. If an item then throws, the
             // half-filled list goes away with the local result of ApplyComponentText.
             p.Buttons.clear();
             for (const TComponentItem& item : ReadCollection(v, n))
                 p.Buttons.append(ReadButton(item));
         }},
        {"MinValue", NumberKinds, [](auto& p, auto& v, auto& n) { p.MinValue = ReadNumber(v, n); }},
        {"MaxValue", NumberKinds, [](auto& p, auto& v, auto& n) { p.MaxValue = ReadNumber(v, n); }},
        {"Increment", {TKind::SpinEdit}, [](auto& p, auto& v, auto& n) { p.Increment = ReadNumber(v, n); }},
        {"LargeIncrement", {TKind::SpinEdit}, [](auto& p, auto& v, auto& n) { p.LargeIncrement = ReadNumber(v, n); }},
        {"ValueType",
         {TKind::SpinEdit},
         [](auto& p, auto& v, auto& n) {
             p.ValueType =
                 ReadEnumeration<TSpinValueType>(v, n, {{"vtInt", TSpinValueType::Integer}, {"vtFloat", TSpinValueType::Float}});
         }},
        {"DecimalPlaces", NumberKinds, [](auto& p, auto& v, auto& n) { p.DecimalPlaces = int(ReadInteger(v, n, 0, 10)); }},
        {"Precision", NumberKinds, [](auto& p, auto& v, auto& n) { p.DecimalPlaces = int(ReadInteger(v, n, 0, 10)); }},
        {"DisplayFormat",
         {TKind::SpinEdit, TKind::CalcEdit, TKind::CurrencyEdit, TKind::DateEdit},
         [](auto& p, auto& v, auto& n) { p.DisplayFormat = ReadString(v, n); }},
        {"EditFormat", NumberKinds, [](auto& p, auto& v, auto& n) { p.EditFormat = ReadString(v, n); }},
        {"ShowTime", {TKind::DateEdit}, [](auto& p, auto& v, auto& n) { p.ShowTime = ReadBoolean(v, n); }},
        {"Kind",
         {TKind::DateEdit},
         [](auto& p, auto& v, auto& n) {
             // Kind, ShowTime and SaveTime all write the one field ShowTime, so if a text gives
             // several of them the last one decides.
             p.ShowTime = ReadEnumeration<bool>(v, n, {{"ckDate", false}, {"ckDateTime", true}});
         }},
        {"SaveTime", {TKind::DateEdit}, [](auto& p, auto& v, auto& n) { p.ShowTime = ReadBoolean(v, n); }},
        {"ValueChecked", {TKind::CheckBox}, [](auto& p, auto& v, auto& n) { p.ValueChecked = ReadVariant(v, n); }},
        {"ValueUnchecked", {TKind::CheckBox}, [](auto& p, auto& v, auto& n) { p.ValueUnchecked = ReadVariant(v, n); }},
        {"ValueGrayed", {TKind::CheckBox}, [](auto&, auto& v, auto& n) { ReadVariant(v, n); }},
        {"DisplayChecked", {TKind::CheckBox}, [](auto& p, auto& v, auto& n) { p.DisplayChecked = ReadString(v, n); }},
        {"DisplayUnchecked", {TKind::CheckBox}, [](auto& p, auto& v, auto& n) { p.DisplayUnchecked = ReadString(v, n); }},
        {"AllowGrayed", {TKind::CheckBox}, [](auto& p, auto& v, auto& n) { p.AllowGrayed = ReadBoolean(v, n); }},
        {"NullStyle",
         {TKind::CheckBox},
         [](auto&, auto& v, auto& n) {
             // Checked and dropped, like the vertical alignment above.
             ReadEnumeration<int>(v, n, {{"nssUnchecked", 0}, {"nssGrayedChecked", 1}, {"nssInactive", 2}});
         }},
        {"GraphicClassName",
         {TKind::Image},
         [](auto& p, auto& v, auto& n) {
             // The class is recognised by a part of its name in any case of letters: 'TPngImage'
             // contains "png" and selects Png. Png is tested first, and a name with none of the
             // three parts is refused.
             const QString name = ReadString(v, n);
             if (name.contains(QLatin1String("png"), Qt::CaseInsensitive))
                 p.GraphicFormat = TPictureFormat::Png;
             else if (name.contains(QLatin1String("jpeg"), Qt::CaseInsensitive)
                      || name.contains(QLatin1String("jpg"), Qt::CaseInsensitive))
                 p.GraphicFormat = TPictureFormat::Jpeg;
             else
                 Fail(v.Line, QStringLiteral("изображения класса %1 не поддерживаются (только JPEG и PNG)").arg(name));
         }},
        {"Stretch", {TKind::Image}, [](auto& p, auto& v, auto& n) { p.Stretch = ReadBoolean(v, n); }},
        {"Proportional", {TKind::Image}, [](auto&, auto& v, auto& n) { ReadBoolean(v, n); }},
        {"Center", {TKind::Image}, [](auto&, auto& v, auto& n) { ReadBoolean(v, n); }},
        {"WordWrap", {TKind::Memo, TKind::BlobEdit}, [](auto& p, auto& v, auto& n) { p.WordWrap = ReadBoolean(v, n); }},
        {"VisibleLineCount",
         {TKind::Memo, TKind::BlobEdit},
         [](auto& p, auto& v, auto& n) { p.VisibleLineCount = int(ReadInteger(v, n, 1, 100)); }},
        {"ScrollBars",
         {TKind::Memo, TKind::BlobEdit},
         [](auto&, auto& v, auto& n) {
             // Checked and dropped; the scroll bars of the editor do not follow this value.
             ReadEnumeration<int>(v, n, {{"ssNone", 0}, {"ssHorizontal", 1}, {"ssVertical", 2}, {"ssBoth", 3}});
         }},
        {"BlobEditKind",
         {TKind::BlobEdit},
         [](auto&, auto& v, auto& n) {
             // Checked and dropped; whichever of the five words is given, the properties stay the
             // same.
             ReadEnumeration<int>(v, n, {{"bekAuto", 0}, {"bekMemo", 1}, {"bekPict", 2}, {"bekBlob", 3}, {"bekOle", 4}});
         }},
        {"Items",
         {TKind::ImageComboBox},
         [](auto& p, auto& v, auto& n) {
             // Second entry named "Items": an image combo box takes a collection < item ... end >,
             // where the entry for the plain combo box takes strings. As with Buttons, the former
             // items are replaced.
             p.ImageItems.clear();
             for (const TComponentItem& item : ReadCollection(v, n))
                 p.ImageItems.append(ReadImageItem(item));
         }},
        {"Images",
         {TKind::ImageComboBox, TKind::ButtonEdit},
         [](auto& p, auto& v, auto& n) {
             // Expects a bare name, so a quoted string is refused. What is stored is the name; the
             // Images field of the properties is left alone.
             if (v.Kind != TValue::TKind::Identifier)
                 Fail(v.Line, QStringLiteral("свойство %1 ожидает имя списка изображений").arg(n));
             p.ImagesName = v.Text;
         }},
        {"ShowDescriptions", {TKind::ImageComboBox}, [](auto& p, auto& v, auto& n) { p.ShowDescriptions = ReadBoolean(v, n); }},
        {"KeyFieldNames", {TKind::LookupComboBox}, [](auto& p, auto& v, auto& n) { p.KeyFieldNames = ReadString(v, n); }},
        {"ListFieldNames", {TKind::LookupComboBox}, [](auto& p, auto& v, auto& n) { p.ListFieldNames = ReadString(v, n); }},
        {"ListFieldIndex",
         {TKind::LookupComboBox},
         [](auto& p, auto& v, auto& n) { p.ListFieldIndex = int(ReadInteger(v, n, 0, 1000)); }},
        {"ListColumns", {TKind::LookupComboBox}, [](auto& p, auto& v, auto& n) { p.ListFieldNames = ReadListColumns(v, n); }},
        {"DropDownAutoSize", {TKind::LookupComboBox}, [](auto& p, auto& v, auto& n) { p.DropDownAutoSize = ReadBoolean(v, n); }},
        {"DropDownSizeable", {TKind::LookupComboBox}, [](auto& p, auto& v, auto& n) { p.DropDownSizeable = ReadBoolean(v, n); }},
        {"DropDownWidth",
         {TKind::LookupComboBox},
         [](auto& p, auto& v, auto& n) { p.DropDownWidth = int(ReadInteger(v, n, 0, 10000)); }},
        {"GridMode", {TKind::LookupComboBox}, [](auto& p, auto& v, auto& n) { p.GridMode = ReadBoolean(v, n); }},
    };
    return table;
}

// The name comes without the "Properties." prefix and serves for the lookup and the final message,
// while the setter gets the full name as written in the text.
void SetEditorProperty(TEditProperties& properties, const TComponentProperty& property, const QString& name)
{
    bool named = false;
    for (const TPropertyEntry& entry : PropertyTable()) {
        // A matching name of the wrong kind does not end the search: for an image combo box
        // "Items" passes the string entry and goes on to the collection entry.
        if (name.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) != 0)
            continue;
        named = true;
        // An entry without kinds fits at once, and the loop below then has nothing to go through.
        bool fits = entry.Kinds.isEmpty();
        for (TKind kind : entry.Kinds)
            fits = fits || kind == properties.Kind;
        if (fits) {
            entry.Set(properties, property.Value, property.Name);
            return;
        }
    }
    Q_UNUSED(named);
    // Raised both for an unknown name and for a name that belongs to other kinds. The message
    // names the class of the current kind, which helps when the class line is absent or stands too
    // late.
    Fail(property.Line, QStringLiteral("у редактора %1 нет свойства %2").arg(EditorKindClassName(properties.Kind), name));
}

// Handles names outside the "Properties." prefix. The lexer keeps dotted names whole, so
// "Options.Editing" arrives as one name and is compared as such. Values go through the same
// readers as those of the editor, with widths held to 0 to 10000.
void SetColumnProperty(TComponentColumnSettings& column, const TComponentProperty& property)
{
    const QString& name = property.Name;
    const TValue& value = property.Value;
    // Captures the name by reference and is used within this call alone, so nothing dangles.
    auto is = [&](const char* text) { return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    if (is("Caption"))
        column.Caption = ReadString(value, name);
    else if (is("Width"))
        column.Width = int(ReadInteger(value, name, 0, 10000));
    else if (is("MinWidth"))
        column.MinWidth = int(ReadInteger(value, name, 0, 10000));
    else if (is("Visible"))
        column.Visible = ReadBoolean(value, name);
    else if (is("Options.Editing"))
        column.Editing = ReadBoolean(value, name);
    else if (is("Options.Focusing"))
        column.Focusing = ReadBoolean(value, name);
    else if (is("Options.Sorting"))
        column.Sorting = ReadBoolean(value, name);
    else if (is("Options.Filtering"))
        column.Filtering = ReadBoolean(value, name);
    else if (is("Options.Grouping"))
        column.Grouping = ReadBoolean(value, name);
    else if (is("HeaderAlignmentHorz"))
        column.HeaderAlignment = ReadAlignment(value, name);
    else if (is("Tag") || is("DataBinding.FieldName") || is("BestFitMaxWidth") || is("HeaderAlignmentVert"))
        ;  // given by the generated column; the text does not change them
    else
        Fail(property.Line, QStringLiteral("у колонки нет свойства %1").arg(name));
}

}  // namespace

// Works on a copy of the current properties, so an exception leaves the caller's set as it was. An
// empty text returns that copy with default column settings. The keyword, name and class of the
// parsed object are not looked at.
TComponentTextResult ApplyComponentText(const QString& text, const TEditProperties& current)
{
    const TComponentObject object = ParseComponentText(text);
    // The message carries the line of the first nested object, not that of the frame around it.
    if (!object.Children.isEmpty())
        Fail(object.Children.first().Line, QStringLiteral("колонка не может содержать вложенных объектов"));
    TComponentTextResult result;
    result.Properties = current;
    // The dot is part of the prefix, so "PropertiesClassName" and a plain "Properties" do not
    // match it.
    static const QString prefix = QStringLiteral("Properties.");
    for (const TComponentProperty& property : object.Properties) {
        // Both spellings carry the class of the editor as a quoted string; a bare identifier is
        // refused by ReadString.
        if (property.Name.compare(u"PropertiesClassName", Qt::CaseInsensitive) == 0
            || property.Name.compare(u"Properties", Qt::CaseInsensitive) == 0) {
            const QString className = ReadString(property.Value, property.Name);
            TEditorKind kind;
            if (!EditorKindFromClassName(className, kind))
                Fail(property.Line, QStringLiteral("неизвестный класс редактора %1").arg(className));
            // Naming the kind already in force changes nothing, so the current settings survive
            // and the text adds to them. Another kind starts from defaults and keeps just Images.
            // Editor lines standing before such a switch are lost: a MaxLength of 10 set above it
            // is back at its default afterwards, so the class line belongs first.
            if (kind != result.Properties.Kind) {
                TEditProperties fresh;
                fresh.Kind = kind;
                fresh.Images = result.Properties.Images;
                result.Properties = fresh;
            }
        } else if (property.Name.startsWith(prefix, Qt::CaseInsensitive)) {
            // Cuts the 11 characters of the prefix, so "Properties.Items.Strings" is looked up as
            // "Items.Strings". The kind used is the one reached so far, possibly set by a line
            // just above.
            SetEditorProperty(result.Properties, property, property.Name.mid(prefix.size()));
        } else {
            // Column settings gather in a separate part of the result and are not reset when the
            // editor kind changes, so they may stand before or after the class line.
            SetColumnProperty(result.Column, property);
        }
    }
    return result;
}
