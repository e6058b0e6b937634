#pragma once
// The editors of grid cells and record editor rows as plain data: which kind of editor a column
// or row uses and the properties of that kind. A column's generated settings and its component
// text ("editproperties") both end up here; the record editor copies a column's TEditProperties.
// The widgets are made from it by CreateEditor (EditorFactory.h); cells are painted and edited
// through TEditorDelegate (EditorDelegate.h).

#include "db/FieldKind.h"
#include "util/Variant.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

#include <functional>

class TDataSet;
class TImageList;

enum class TEditorKind {
    Text,            // one-line text
    ComboBox,        // fixed list; with DropDownListStyle no free text
    MRUEdit,         // text with a history of the last MaxItemCount values entered
    ButtonEdit,      // text with buttons; a click reports the button's index
    SpinEdit,        // number with up/down steps
    CalcEdit,        // number with a drop-down calculator
    CurrencyEdit,    // money amount shown with a display format
    DateEdit,        // date without time, drop-down calendar
    CheckBox,        // checked and unchecked values
    Image,           // picture (JPEG or PNG) from the field's bytes
    BlobEdit,        // bytes of any kind, edited through a drop-down
    Memo,            // multi-line text
    ImageComboBox,   // value shown as an image and a description
    LookupComboBox,  // key value chosen from a list of another data set
};

// Every kind in declaration order, for tables over all kinds.
inline constexpr TEditorKind AllEditorKinds[] = {
    TEditorKind::Text,          TEditorKind::ComboBox,       TEditorKind::MRUEdit,      TEditorKind::ButtonEdit,
    TEditorKind::SpinEdit,      TEditorKind::CalcEdit,       TEditorKind::CurrencyEdit, TEditorKind::DateEdit,
    TEditorKind::CheckBox,      TEditorKind::Image,          TEditorKind::BlobEdit,     TEditorKind::Memo,
    TEditorKind::ImageComboBox, TEditorKind::LookupComboBox,
};

// The class name the component text uses for a kind ("TButtonEditProperties") and back; the
// reverse also accepts a two-letter lower-case library prefix after the "T" and ignores case.
// Answers false for a name of no kind.
QString EditorKindClassName(TEditorKind kind);
bool EditorKindFromClassName(const QString& className, TEditorKind& kind);

enum class TEditButtonKind { Ellipsis, Down, Glyph, Text };

struct TEditButton {
    TEditButtonKind Kind = TEditButtonKind::Ellipsis;
    QString Caption;  // shown for Text buttons
    QString Hint;
    int ImageIndex = -1;   // Glyph buttons: image of the properties' image list
    bool Default = false;  // the one a double click in the text presses
    bool Visible = true;
    bool Enabled = true;
};

struct TImageComboItem {
    TVariant Value;
    QString Description;
    int ImageIndex = -1;
};

enum class TSpinValueType { Integer, Float };
enum class TPictureFormat { Jpeg, Png };

struct TEditProperties {
    TEditorKind Kind = TEditorKind::Text;

    // Common.
    bool ReadOnly = false;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int MaxLength = 0;           // text kinds; 0 = no limit
    bool ImmediatePost = false;  // post the record as soon as the value changes (check box, picture)

    // ComboBox and MRUEdit: the list; the MRU edit keeps at most MaxItemCount entries.
    QStringList Items;
    bool DropDownListStyle = true;  // combo box: only values of the list
    int DropDownRows = 8;
    int MaxItemCount = 16;
    bool ShowEllipsis = true;  // MRU edit: its own ellipsis button

    // ButtonEdit (and the MRU edit's ellipsis): the buttons; OnButtonClick gets the index.
    QVector<TEditButton> Buttons;
    std::function<void(int buttonIndex)> OnButtonClick;

    // SpinEdit, CalcEdit, CurrencyEdit: range (both 0: none), steps, decimals, formats.
    double MinValue = 0;
    double MaxValue = 0;
    double Increment = 1;
    double LargeIncrement = 10;
    TSpinValueType ValueType = TSpinValueType::Integer;
    int DecimalPlaces = 2;
    QString DisplayFormat;  // "#,##0.00" kind; DateEdit: "dd.MM.yyyy" kind
    QString EditFormat;

    // DateEdit: the date only; with ShowTime the time of day is kept too.
    bool ShowTime = false;

    // CheckBox: the stored values of the two states; a value equal to neither is grayed.
    TVariant ValueChecked = TVariant(true);
    TVariant ValueUnchecked = TVariant(false);
    QString DisplayChecked = QStringLiteral("Да");
    QString DisplayUnchecked = QStringLiteral("Нет");
    bool AllowGrayed = false;

    // Image: the format pictures are stored in, stretched to the cell (aspect kept).
    TPictureFormat GraphicFormat = TPictureFormat::Jpeg;
    bool Stretch = true;
    int CellHeight = 0;  // rows showing the picture; 0 = the default

    // Memo and BlobEdit.
    bool WordWrap = true;
    int VisibleLineCount = 4;

    // ImageComboBox: items and the image list (owned elsewhere, usually the main window's).
    QVector<TImageComboItem> ImageItems;
    QPointer<TImageList> Images;
    QString ImagesName;  // the image list a component text names; the owner of the column resolves it
    bool ShowDescriptions = true;

    // LookupComboBox: the list data set (a clone registered with its object, which frees it),
    // its key field and the fields shown, ";"-separated; ListFieldIndex is the one shown in a
    // closed combo.
    TDataSet* ListSource = nullptr;
    QString KeyFieldNames = QStringLiteral("ID");
    QString ListFieldNames;
    int ListFieldIndex = 0;
    bool DropDownAutoSize = true;
    bool DropDownSizeable = true;
    int DropDownWidth = 0;
    bool GridMode = false;

    QStringList ListFields() const;
};

// The editor a field's kind gets when its column names no editor class, with the kind's alignment.
TEditProperties DefaultEditProperties(TFieldKind fieldKind);

// A kind's alignment (db/FieldKind.h) as Qt places text, vertically centred.
Qt::Alignment KindAlignment(TKindAlignment alignment);

// The texts of the list an MRU editor holds after entering value: moved (or put) on top,
// without duplicates (compared exactly), at most maxItems.
QStringList MruWithValue(const QStringList& items, const QString& value, int maxItems);

// The history of an MRU text field as its field definition keeps it: every item followed by
// "\r\n"; items holding a line break are left out, and the last items go while the text is
// longer than MaxMruHistoryText characters.
inline constexpr int MaxMruHistoryText = 249;
QString MruHistoryText(const QStringList& items);
// The items of a stored history or fixed list: its lines, empty ones left out.
QStringList HistoryItems(const QString& text);
