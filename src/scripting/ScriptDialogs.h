#pragma once
// The dialogs scripts show: the multi-field dialog behind TexDialogBox, the one-value input
// dialog behind InputBoxEx, the grid and tree selections behind GridSelect and TreeSelect, and
// the wait window behind ShowWait. The script units call the functions at the end of this
// header; the windows themselves come from an implementation of TScriptDialogs that the
// program installs: the main window's (src/ui) or the headless runner's, which asks on its
// terminal (ConsoleDialogs.h).
//
// With no implementation installed (tests, batch runs) every dialog that needs an answer fails
// with the "no user interface" error, and the wait window draws nothing. The progress bar of
// ShowProgress is not here: it is the session's TProgress (exchange/Progress.h), which draws
// only when a window attached its display.

#include "util/DateTime.h"
#include "util/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;

// ---- Rows of the multi-field dialog ------------------------------------------------------------

// The editor of a row, chosen by AddRow.
enum class TDialogRowEditor {
    Text,      // the grid's default text editor
    Integer,   // spin editor of whole numbers (template ers_int)
    Float,     // calculator editor (ers_float)
    Date,      // date editor without time (ers_date)
    CheckBox,  // ers_bit
    ComboBox,  // a list of the editor parameters' items, free text allowed
};

struct TDialogRow {
    QString Caption;
    TDialogRowEditor Editor = TDialogRowEditor::Text;
    QStringList Items;  // ComboBox
    // The type of the value AddRow was given; edited values come back in it where they convert.
    TVarType ValueType = TVarType::Unassigned;
    QString TypeName;  // the variant's type name; "DateTime" for dates
    TVariant Value;
};

// The row AddRow appends: with an empty editor text the editor follows the value's type; the
// editor text "combobox" (any case) gives a combo box of the parameters' comma text; any other
// editor text gives the default text editor.
TDialogRow MakeDialogRow(const QString& caption, const TVariant& value, const QString& editor, const QString& editorParameters);

// The items of a comma text as string lists read it: items are separated by commas or blanks
// (any character up to the space); an item in double quotes may hold both, "" standing for one
// quote; a comma with nothing after it ends the list with an empty item.
QStringList CommaTextItems(const QString& text);

// What an editor hands back, in the row's value type when it converts; otherwise as edited.
TVariant ValueOfRowType(const TVariant& edited, TVarType type);

// The multi-field dialog (TFMCD) as scripts and the version dialog use it. Rows are numbered
// from 0 in the order added. The index rules live here; an implementation only keeps the rows.
class TMultiFieldDialog {
public:
    virtual ~TMultiFieldDialog() = default;

    void AddRow(const QString& caption, const TVariant& value, const QString& editor = {}, const QString& editorParameters = {});
    // Beyond the last row: an empty value. Below 0: EListError "Index error".
    TVariant GetRowValue(int index) const;
    // Beyond the last row: nothing. Below 0: EListError "Index error".
    void SetRowValue(int index, const TVariant& value);
    // Without rows nothing; otherwise the index is clamped to the rows.
    void FocusRow(int index);
    // SetValue with ReadOnly: the row gives up the focus when it has it. Below 0: "Index error".
    void UnfocusRow(int index);

    virtual int RowCount() const = 0;
    virtual void SetInfoText(const QString& text) = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int height) = 0;
    // 1 for "Ok"; 2 for "Cancel" and for a window closed by its close box.
    virtual int ShowModal() = 0;

protected:
    virtual void AppendRow(const TDialogRow& row) = 0;
    virtual TVariant RowValue(int index) const = 0;
    virtual void SetRowValueAt(int index, const TVariant& value) = 0;
    virtual void FocusRowAt(int index) = 0;
    virtual void UnfocusRowAt(int index) = 0;
};

// Rows kept in memory: the multi-field dialog of the implementations without windows.
class TMemoryMultiFieldDialog : public TMultiFieldDialog {
public:
    int RowCount() const override { return int(FRows.size()); }
    void SetInfoText(const QString& text) override { FInfoText = text; }
    const QString& InfoText() const { return FInfoText; }
    int Width() const override { return FWidth; }
    void SetWidth(int width) override { FWidth = width; }
    int Height() const override { return FHeight; }
    void SetHeight(int height) override { FHeight = height; }
    const TDialogRow& Row(int index) const { return FRows.at(index); }
    int FocusedRow() const { return FFocusedRow; }  // -1: none

protected:
    void AppendRow(const TDialogRow& row) override { FRows.append(row); }
    TVariant RowValue(int index) const override { return FRows.at(index).Value; }
    void SetRowValueAt(int index, const TVariant& value) override { FRows[index].Value = value; }
    void FocusRowAt(int index) override { FFocusedRow = index; }
    void UnfocusRowAt(int index) override
    {
        if (FFocusedRow == index)
            FFocusedRow = -1;
    }

private:
    QVector<TDialogRow> FRows;
    QString FInfoText;
    int FWidth = 377;  // the window around the client area of 371 x 279
    int FHeight = 308;
    int FFocusedRow = -1;
};

// The text of a multi-line editor holding text: its lines, each followed by CR LF, where a last
// empty line (after a final line break) is no line. "" gives "", "a" gives "a\r\n".
QString MemoLinesText(const QString& text);

// ---- The implementation the program installs ---------------------------------------------------

class TScriptDialogs {
public:
    virtual ~TScriptDialogs() = default;

    // A new multi-field dialog; the caller holds it as long as it needs it.
    virtual std::shared_ptr<TMultiFieldDialog> CreateMultiFieldDialog() = 0;

    // The one-value input dialog, one kind each. True and the edited value when the user
    // confirmed; false with the value untouched otherwise. Text comes back as the memo's lines,
    // each followed by CR LF; a date without its time of day.
    virtual bool InputText(const QString& prompt, QString& text) = 0;
    virtual bool InputInteger(const QString& prompt, int& value) = 0;
    virtual bool InputFloat(const QString& prompt, float& value) = 0;
    virtual bool InputDate(const QString& prompt, TDateTime& value) = 0;

    // The selections show the data set's visible fields (GridSelectDialog and TreeSelectDialog
    // below hid the key and parent fields) and leave its cursor on the chosen record. True when
    // the user confirmed.
    virtual bool GridSelect(TDataSet& dataSet, const QString& prompt, bool showHeader) = 0;
    // keyField and parentField name the data set's fields; the records whose parent equals the
    // root value are the top nodes. A null root value is the tree's own -1, and everything is
    // loaded at once; another root value loads the children of a node when it is expanded.
    // Only a node without children can be confirmed.
    virtual bool TreeSelect(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
                            const TVariant& rootValue) = 0;

    // One wait window at most: showing it again only changes its text.
    virtual void ShowWaitWindow(const QString& message) = 0;
    virtual void HideWaitWindow() = 0;
};

// The installed implementation, or the one without a user interface.
TScriptDialogs& ScriptDialogs();
// Installs an implementation (not owned); nullptr restores the one without a user interface.
void SetScriptDialogs(TScriptDialogs* dialogs);

// The implementation without a user interface: rows in memory, every answer refused with
// NoUserInterface, no wait window.
class TNoUserInterfaceDialogs : public TScriptDialogs {
public:
    std::shared_ptr<TMultiFieldDialog> CreateMultiFieldDialog() override;
    bool InputText(const QString& prompt, QString& text) override;
    bool InputInteger(const QString& prompt, int& value) override;
    bool InputFloat(const QString& prompt, float& value) override;
    bool InputDate(const QString& prompt, TDateTime& value) override;
    bool GridSelect(TDataSet& dataSet, const QString& prompt, bool showHeader) override;
    bool TreeSelect(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
                    const TVariant& rootValue) override;
    void ShowWaitWindow(const QString&) override {}
    void HideWaitWindow() override {}
};

// ---- What the script units call ----------------------------------------------------------------

enum class TInputValueType { Text = 0, Integer = 1, Float = 2, DateTime = 3 };

// InputBoxEx: asks for one value of that type (a number outside the enumeration shows nothing
// and answers false). On confirmation value becomes the edited text, integer, number (passed
// through single precision) or date; otherwise it stays as it was. Raises the variant's
// conversion error when value does not convert to the type.
bool InputBoxEx(const QString& prompt, TVariant& value, int valueType);

// Raise "Данные не установлены!" without a data set. Every field named ID (any case) is hidden
// and stays hidden in the data set.
bool GridSelectDialog(TDataSet* dataSet, const QString& prompt, bool showHeader);
// Also hides the parent field; raises "Field ID not found" without an ID field and
// "ParentField "%s" not found" (the upper-cased name) without the parent field.
bool TreeSelectDialog(TDataSet* dataSet, const QString& parentField, const QString& prompt, const TVariant& rootValue);

void ShowWaitWindow(const QString& message);
void HideWaitWindow();
