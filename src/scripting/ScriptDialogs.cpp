/*
 * Connects the scripts' dialog functions to whichever TScriptDialogs is installed, and prepares
 * the data on the way in and out. InputBoxEx, GridSelectDialog and TreeSelectDialog check or
 * convert their arguments, then call ScriptDialogs(), which falls back to TNoUserInterfaceDialogs
 * when nothing is installed; that fallback throws where an answer from the user is needed.
 * TMultiFieldDialog checks row indexes before passing them to the virtual row methods. The free
 * functions at the top build rows and normalise their texts and values.
 */
#include "scripting/ScriptDialogs.h"

#include "db/DataSet.h"
#include "scripting/ScriptMessages.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

TNoUserInterfaceDialogs& NoUserInterfaceDialogs()
{
    static TNoUserInterfaceDialogs dialogs;
    return dialogs;
}

TScriptDialogs*& Installed()
{
    // A function-local static is ready at the first call, whatever order other static objects are
    // built in. Returning a reference to the pointer lets SetScriptDialogs assign through it.
    static TScriptDialogs* dialogs = nullptr;
    return dialogs;
}

// The editor template a value's type gets when AddRow names no editor.
TDialogRowEditor EditorOfType(TVarType type)
{
    switch (type) {
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Byte:
    case TVarType::Word:
    case TVarType::LongWord:
    case TVarType::Int64: return TDialogRowEditor::Integer;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: return TDialogRowEditor::Float;
    case TVarType::Date: return TDialogRowEditor::Date;
    case TVarType::Boolean: return TDialogRowEditor::CheckBox;
    default: return TDialogRowEditor::Text;
    }
}

// NUL is left out on purpose: the reader in CommaTextItems returns NUL past the end, and this is
// what stops its unbounded blank-skipping loops.
bool IsSeparatorBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= u' '; }

void CheckRowIndex(int index)
{
    // Only a negative index is an error here. For an index past the last row the callers decide:
    // reading gives an empty variant, setting and unfocusing do nothing.
    if (index < 0)
        throw EListError(ScriptText::RowIndexError());
}

}  // namespace

// Commas and blanks both separate items, so a b gives two. The text a, "b ""c""", gives three: a,
// then b "c" with its blank and single quotes kept, then an empty item for the closing comma.
QStringList CommaTextItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A NUL ends the text, as it ends the character buffer the rule was written for.
    auto at = [&](qsizetype k) { return k < n ? text.at(k) : QChar(); };
    while (IsSeparatorBlank(at(i)))
        ++i;
    while (i < n && !at(i).isNull()) {
        QString item;
        if (at(i) == u'"') {
            // Up to the closing quote; a doubled quote is one quote, no closing quote takes the rest.
            ++i;
            while (i < n && !at(i).isNull()) {
                if (at(i) == u'"') {
                    if (at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += at(i++);
            }
        } else {
            // An unquoted item ends at a blank, a comma or the end. Two commas in a row stop it at
            // once, so a,,b has an empty item in the middle.
            while (at(i).unicode() > u' ' && at(i) != u',')
                item += at(i++);
        }
        items << item;
        while (IsSeparatorBlank(at(i)))
            ++i;
        if (at(i) == u',') {
            // A comma as the very last character adds an empty item; a comma followed by blanks up
            // to the end does not.
            if (at(i + 1).isNull())
                items << QString();
            // The first step passes the comma itself, the further ones the blanks after it.
            do
                ++i;
            while (IsSeparatorBlank(at(i)));
        }
    }
    return items;
}

TDialogRow MakeDialogRow(const QString& caption, const TVariant& value, const QString& editor, const QString& editorParameters)
{
    TDialogRow row;
    row.Caption = caption;
    row.Value = value;
    row.ValueType = value.Type();
    row.TypeName = value.TypeName();
    // The value's type picks the editor only when none is named. Of the names only combobox, in
    // any case, is recognised; another name leaves the row's default editor.
    if (editor.isEmpty()) {
        row.Editor = EditorOfType(value.Type());
        if (row.Editor == TDialogRowEditor::Date)
            row.TypeName = QStringLiteral("DateTime");
    } else if (editor.toLower() == QLatin1StringView("combobox")) {
        row.Editor = TDialogRowEditor::ComboBox;
        row.Items = CommaTextItems(editorParameters);
    }
    return row;
}

TVariant ValueOfRowType(const TVariant& edited, TVarType type)
{
    // A cleared field stays empty instead of being converted, and a row that began without a type
    // takes the edited value as it is. Otherwise the text 12 in an Integer row becomes the number
    // 12.
    if (edited.IsEmptyOrNull() || edited.Type() == type || type == TVarType::Unassigned || type == TVarType::Null
        || type == TVarType::Bytes)
        return edited;
    try {
        return edited.ConvertedTo(type);
    } catch (const Exception&) {
        // A text that is no number stays the text the user typed.
        return edited;
    }
}

QString MemoLinesText(const QString& text)
{
    QString normal = text;
    // CR LF must be replaced first; otherwise its CR would become a second line break.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    // Splitting yields at least one element, so last() is valid even for an empty text, whose
    // result is empty. Only one trailing empty line is dropped: a followed by two line ends keeps
    // both.
    if (lines.last().isEmpty())
        lines.removeLast();
    QString result;
    for (const QString& line : lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

// ---- TMultiFieldDialog ---------------------------------------------------------------------------

void TMultiFieldDialog::AddRow(const QString& caption, const TVariant& value, const QString& editor,
                               const QString& editorParameters)
{
    AppendRow(MakeDialogRow(caption, value, editor, editorParameters));
}

TVariant TMultiFieldDialog::GetRowValue(int index) const
{
    CheckRowIndex(index);
    if (index >= RowCount())
        return TVariant();
    return RowValue(index);
}

void TMultiFieldDialog::SetRowValue(int index, const TVariant& value)
{
    CheckRowIndex(index);
    if (index < RowCount())
        SetRowValueAt(index, value);
}

void TMultiFieldDialog::FocusRow(int index)
{
    const int count = RowCount();
    // Must come before the clamp, whose upper bound would be -1 with no rows. With three rows,
    // index 7 focuses row 2 and index -1 row 0.
    if (count == 0)
        return;
    FocusRowAt(std::clamp(index, 0, count - 1));
}

void TMultiFieldDialog::UnfocusRow(int index)
{
    CheckRowIndex(index);
    if (index < RowCount())
        UnfocusRowAt(index);
}

// ---- Installation --------------------------------------------------------------------------------

TScriptDialogs& ScriptDialogs() { return Installed() ? *Installed() : NoUserInterfaceDialogs(); }
// The pointer is not owned: the caller keeps the object alive until another is set. Passing
// nullptr brings back the fallback.
void SetScriptDialogs(TScriptDialogs* dialogs) { Installed() = dialogs; }

std::shared_ptr<TMultiFieldDialog> TNoUserInterfaceDialogs::CreateMultiFieldDialog()
{
    // Creating the dialog succeeds; the exception comes only when the script shows it.
    class TRefusingDialog : public TMemoryMultiFieldDialog {
    public:
        int ShowModal() override { throw Exception(ScriptText::NoUserInterface(QStringLiteral("TexDialogBox.ShowModal"))); }
    };
    return std::make_shared<TRefusingDialog>();
}

bool TNoUserInterfaceDialogs::InputText(const QString&, QString&)
{
    // The message names the script function InputBoxEx, not this method, and the same holds for
    // the three input methods below.
    throw Exception(ScriptText::NoUserInterface(QStringLiteral("InputBoxEx")));
}
bool TNoUserInterfaceDialogs::InputInteger(const QString&, int&)
{
    throw Exception(ScriptText::NoUserInterface(QStringLiteral("InputBoxEx")));
}
bool TNoUserInterfaceDialogs::InputFloat(const QString&, float&)
{
    throw Exception(ScriptText::NoUserInterface(QStringLiteral("InputBoxEx")));
}
bool TNoUserInterfaceDialogs::InputDate(const QString&, TDateTime&)
{
    throw Exception(ScriptText::NoUserInterface(QStringLiteral("InputBoxEx")));
}
bool TNoUserInterfaceDialogs::GridSelect(TDataSet&, const QString&, bool)
{
    throw Exception(ScriptText::NoUserInterface(QStringLiteral("GridSelect")));
}
bool TNoUserInterfaceDialogs::TreeSelect(TDataSet&, const QString&, const QString&, const QString&, const TVariant&)
{
    throw Exception(ScriptText::NoUserInterface(QStringLiteral("TreeSelect")));
}

// ---- The functions of the units ------------------------------------------------------------------

bool InputBoxEx(const QString& prompt, TVariant& value, int valueType)
{
    TScriptDialogs& dialogs = ScriptDialogs();
    // Each case copies the value, lets the dialog edit the copy and writes it back only when the
    // dialog returns true, so a cancelled input leaves value as it was. A valueType outside the
    // four cases opens no dialog and returns false.
    switch (TInputValueType(valueType)) {
    case TInputValueType::Text: {
        QString text = value.AsString();
        if (!dialogs.InputText(prompt, text))
            return false;
        value = TVariant(text);
        return true;
    }
    case TInputValueType::Integer: {
        // Clamping before the cast keeps a large number from wrapping: 3000000000 starts as
        // 2147483647.
        int number = int(std::clamp<qint64>(value.AsInteger(), INT_MIN, INT_MAX));
        if (!dialogs.InputInteger(prompt, number))
            return false;
        value = TVariant(number);
        return true;
    }
    case TInputValueType::Float: {
        // The value passes through a single-precision number both ways.
        float number = float(value.AsFloat());
        if (!dialogs.InputFloat(prompt, number))
            return false;
        // The detour shows in the digits: an unchanged 0.1 comes back as about 0.10000000149.
        value = TVariant(double(number));
        return true;
    }
    case TInputValueType::DateTime: {
        TDateTime date = value.AsDateTime();
        if (!dialogs.InputDate(prompt, date))
            return false;
        // Drops the time of day, which is the fraction of the number: 45000.75 becomes 45000.
        value = TVariant::FromDateTime(std::trunc(date));
        return true;
    }
    }
    return false;
}

bool GridSelectDialog(TDataSet* dataSet, const QString& prompt, bool showHeader)
{
    if (!dataSet)
        throw Exception(ScriptText::NoDataSet());
    // Hides the field on the data set itself, so it is still hidden after the dialog closes.
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->Fields(i).FieldName().toUpper() == QLatin1StringView("ID"))
            dataSet->Fields(i).SetVisible(false);
    return ScriptDialogs().GridSelect(*dataSet, prompt, showHeader);
}

bool TreeSelectDialog(TDataSet* dataSet, const QString& parentField, const QString& prompt, const TVariant& rootValue)
{
    // Names are compared in upper case, but the dialog gets them as the data set spells them.
    const QString parentName = parentField.toUpper();
    if (!dataSet)
        throw Exception(ScriptText::NoDataSet());
    QString keyFieldName;
    QString parentFieldName;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField& field = dataSet->Fields(i);
        const QString name = field.FieldName().toUpper();
        if (name == QLatin1StringView("ID")) {
            field.SetVisible(false);
            keyFieldName = field.FieldName();
        }
        // A separate test, not an else, so that ID can serve as key and parent field at once.
        if (name == parentName) {
            field.SetVisible(false);
            parentFieldName = field.FieldName();
        }
    }
    // The key is checked first, so when both fields are absent the key is the one reported.
    if (keyFieldName.isEmpty())
        throw Exception(ScriptText::KeyFieldNotFound());
    if (parentFieldName.isEmpty())
        throw Exception(ScriptText::ParentFieldNotFound(parentName));
    return ScriptDialogs().TreeSelect(*dataSet, keyFieldName, parentFieldName, prompt, rootValue);
}

// The installed dialogs are looked up at each call, so showing and hiding reach whichever object
// is installed at that moment.
void ShowWaitWindow(const QString& message) { ScriptDialogs().ShowWaitWindow(message); }
void HideWaitWindow() { ScriptDialogs().HideWaitWindow(); }
