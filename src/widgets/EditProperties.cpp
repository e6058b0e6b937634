/*
 * Translates editor settings to and from text and fills in defaults, without keeping any state
 * between calls. Class names and editor kinds are matched through one table, searched in both
 * directions. For MRU lists, MruWithValue builds the new list, MruHistoryText writes a list as
 * text and HistoryItems reads it back. DefaultEditProperties starts from the traits of a field
 * kind and takes the alignment from KindAlignment.
 */
#include "widgets/EditProperties.h"

namespace {

struct TKindName {
    TEditorKind Kind;
    const char* ClassName;
};

// Both directions search this table, so a kind without a row here has an empty class name and
// can't be read back from text.
const TKindName KindNames[] = {
    {TEditorKind::Text, "TTextEditProperties"},
    {TEditorKind::ComboBox, "TComboBoxProperties"},
    {TEditorKind::MRUEdit, "TMRUEditProperties"},
    {TEditorKind::ButtonEdit, "TButtonEditProperties"},
    {TEditorKind::SpinEdit, "TSpinEditProperties"},
    {TEditorKind::CalcEdit, "TCalcEditProperties"},
    {TEditorKind::CurrencyEdit, "TCurrencyEditProperties"},
    {TEditorKind::DateEdit, "TDateEditProperties"},
    {TEditorKind::CheckBox, "TCheckBoxProperties"},
    {TEditorKind::Image, "TImageProperties"},
    {TEditorKind::BlobEdit, "TBlobEditProperties"},
    {TEditorKind::Memo, "TMemoProperties"},
    {TEditorKind::ImageComboBox, "TImageComboBoxProperties"},
    {TEditorKind::LookupComboBox, "TLookupComboBoxProperties"},
};

}  // namespace

QString EditorKindClassName(TEditorKind kind)
{
    for (const TKindName& entry : KindNames)
        if (entry.Kind == kind)
            return QString::fromLatin1(entry.ClassName);
    return {};
}

// On failure kind keeps the value the caller passed in.
bool EditorKindFromClassName(const QString& className, TEditorKind& kind)
{
    // Texts written by older tools name the classes with a short library prefix ("TxyMemoProperties").
    QString name = className.trimmed();
    for (int pass = 0; pass < 2; ++pass) {
        for (const TKindName& entry : KindNames) {
            if (name.compare(QLatin1String(entry.ClassName), Qt::CaseInsensitive) == 0) {
                kind = entry.Kind;
                return true;
            }
        }
        // The full name is tried first and the prefix cut only after a miss: "TxyMemoProperties"
        // becomes "TMemoProperties" and matches on the second pass. "TMemoProperties" itself has
        // an upper-case second letter and would never be cut.
        if (name.size() > 3 && name[0].toUpper() == u'T' && name[1].isLower() && name[2].isLower())
            name = u'T' + name.mid(3);
        else
            break;
    }
    return false;
}

QStringList TEditProperties::ListFields() const
{
    QStringList fields;
    // Blank entries are dropped, so " ID ; ;Name" gives "ID" and "Name".
    for (const QString& name : ListFieldNames.split(u';', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            fields << name.trimmed();
    return fields;
}

TEditProperties DefaultEditProperties(TFieldKind fieldKind)
{
    const TFieldKindTraits& traits = FieldKindTraits(fieldKind);
    TEditProperties properties;
    switch (traits.Editor) {
    case TKindEditor::Text: properties.Kind = TEditorKind::Text; break;
    case TKindEditor::CheckBox: properties.Kind = TEditorKind::CheckBox; break;
    case TKindEditor::Date: properties.Kind = TEditorKind::DateEdit; break;
    case TKindEditor::DateTime:
        properties.Kind = TEditorKind::DateEdit;
        properties.ShowTime = true;
        break;
    case TKindEditor::Memo: properties.Kind = TEditorKind::Memo; break;
    case TKindEditor::Blob: properties.Kind = TEditorKind::BlobEdit; break;
    }
    properties.Alignment = KindAlignment(traits.Alignment);
    return properties;
}

Qt::Alignment KindAlignment(TKindAlignment alignment)
{
    switch (alignment) {
    case TKindAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TKindAlignment::Center: return Qt::AlignCenter;
    case TKindAlignment::Left: break;
    }
    // Left comes here, as would a value outside the enumeration.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// An empty value only trims the list; a negative maxItems means no limit. Entering "c" into a, b,
// c with a limit of 2 gives c, a, b and then c, a.
QStringList MruWithValue(const QStringList& items, const QString& value, int maxItems)
{
    QStringList result = items;
    if (!value.isEmpty()) {
        result.removeAll(value);
        result.prepend(value);
    }
    while (maxItems >= 0 && result.size() > maxItems)
        result.removeLast();
    return result;
}

QString MruHistoryText(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items)
        if (!item.contains(u'\r') && !item.contains(u'\n'))
            kept << item;
    auto form = [](const QStringList& list) {
        QString text;
        for (const QString& item : list)
            text += item + QStringLiteral("\r\n");
        return text;
    };
    QString text = form(kept);
    // Each item costs its length plus 2: twenty items of 10 characters take 240 and fit, a
    // twenty-first makes 252 and is dropped. A first item over 247 characters leaves the text
    // empty.
    while (text.size() > MaxMruHistoryText && !kept.isEmpty()) {
        kept.removeLast();
        text = form(kept);
    }
    return text;
}

QStringList HistoryItems(const QString& text)
{
    QStringList items;
    // Splitting at the line feed and cutting one carriage return accepts both "\r\n" and "\n"
    // endings.
    for (const QString& line : text.split(u'\n')) {
        QString item = line;
        if (item.endsWith(u'\r'))
            item.chop(1);
        if (!item.isEmpty())
            items << item;
    }
    return items;
}
