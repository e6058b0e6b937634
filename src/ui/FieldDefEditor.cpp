/*
 * Builds and drives the page where field definitions are edited. The constructor binds the field
 * list and the property grid to one data set, FieldDefs of the definitions object, so the record
 * chosen in the list is the one the grid edits. The definitions object calls back when fields
 * open, when the record scrolls and when the editing state changes; the handlers then work out
 * again which property rows show and which can take focus. The bar's buttons act on the same data
 * set and do nothing while it is closed.
 */
#include "ui/FieldDefEditor.h"

#include "bizobjects/FieldDefinitions.h"
#include "meta/MetaSchema.h"
#include "db/DataSet.h"
#include "startup/UDM.h"
#include "ui/Umain.h"
#include "widgets/DBTreeList.h"
#include "widgets/EditorDelegate.h"
#include "widgets/EditorKinds.h"
#include "widgets/ImageList.h"
#include "widgets/StatusPanels.h"
#include "widgets/TableView.h"
#include "widgets/ToolBarManager.h"
#include "widgets/VerticalGrid.h"
#include "viewstore/cxGridViewStore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace Column = Meta::FieldsColumn;

// Colours of the field list: fields that can be deleted, and system fields that cannot.
constexpr int EnableDelColor = 14483151;
constexpr int DisableDelColor = 14013951;
// A TColor like the two above, with red in the low byte: red FF, green FB, blue F0. These values
// go through ColorFromTColor before Qt uses them.
constexpr int CreamColor = 0xF0FBFF;

// These names are the keys for Row() and must equal the names in the table of CreatePropertyGrid,
// which uses the data type row and the fixed list row straight from the lookup.
const QString DataTypeRowName = QStringLiteral("cxDBVerticalGrid1edit_data_type");
const QString PrecessionRowName = QStringLiteral("cxDBVerticalGrid1precession");
const QString FixedListRowName = QStringLiteral("cxDBVerticalGrid1IsFixedList");
const QString TextDefaultRowName = QStringLiteral("cxDBVerticalGrid1default_value");

// One row of the property grid: its Tag is the data type it shows for (none: always shown).
struct TPropertyRow {
    const char* Name;
    // Compared with CurrentDataType by FilterRowsByDataType; a value of 0 or below exempts the row
    // from that filter.
    int Tag;
    // UTF-8 text, while Name is Latin-1; CreatePropertyGrid converts each with the matching
    // function.
    const char* Caption;
    QLatin1StringView FieldName;
    // The starting state. For a row with a positive Tag the filter soon overrides it; for the
    // others it lasts, so a row with Tag -1 and false stays hidden.
    bool Visible;
};

// The editor of the data type: the five types with their images of ILBar16.
TEditProperties DataTypeEditor(TImageList* images)
{
    TEditProperties properties;
    properties.Kind = TEditorKind::ImageComboBox;
    properties.Images = images;
    // The enum's number serves three times: as the stored value, as the key of the caption and as
    // the image index. The image list must therefore hold its pictures in the order of the type
    // numbers.
    for (Meta::TDataType type : {Meta::TDataType::Text, Meta::TDataType::Image, Meta::TDataType::Number, Meta::TDataType::Date,
                                 Meta::TDataType::Boolean})
        properties.ImageItems.append({TVariant(qint64(type)), Meta::DataTypeCaption(int(type)), int(type)});
    return properties;
}

// Stores the state as the integers 1 and 0, not as a boolean; FixedListChanged depends on this
// when it compares the field with 1.
TEditProperties CheckBoxOneZero()
{
    TEditProperties properties;
    properties.Kind = TEditorKind::CheckBox;
    properties.ValueChecked = TVariant(qint64(1));
    properties.ValueUnchecked = TVariant(qint64(0));
    return properties;
}

// Accepts integers from 0 to maxValue: 200 for the column width, 6 for the decimals.
TEditProperties SpinEditor(double maxValue)
{
    TEditProperties properties;
    properties.Kind = TEditorKind::SpinEdit;
    properties.MinValue = 0;
    properties.MaxValue = maxValue;
    properties.ValueType = TSpinValueType::Integer;
    return properties;
}

TEditProperties MemoEditor(bool wordWrap)
{
    TEditProperties properties;
    properties.Kind = TEditorKind::Memo;
    properties.WordWrap = wordWrap;
    return properties;
}

TEditProperties TextEditor(int maxLength)
{
    TEditProperties properties;
    properties.Kind = TEditorKind::Text;
    properties.MaxLength = maxLength;
    return properties;
}

// Sets no limits of its own, unlike SpinEditor, because it edits a default value, which need not
// lie between 0 and a fixed maximum.
TEditProperties IntegerSpinEditor()
{
    TEditProperties properties;
    properties.Kind = TEditorKind::SpinEdit;
    properties.ValueType = TSpinValueType::Integer;
    return properties;
}

// The data-type drop-down tells the page when it opens and closes.
class TDropDownWatch : public QObject {
public:
    // The owner becomes the QObject parent and deletes the watch, so the creator keeps no pointer
    // to it.
    TDropDownWatch(QObject* owner, std::function<void(bool)> changed) : QObject(owner), FChanged(std::move(changed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            FChanged(true);
        else if (event->type() == QEvent::Hide)
            FChanged(false);
        // The base class returns false, so the watched view still gets the event; the watch only
        // listens.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> FChanged;
};

}  // namespace

// The constructor makes the new page a child of PanelObjectsEdit. That is how the next call finds
// it again, and the panel deletes it, so nothing is stored here.
TFieldDefEditor& TFieldDefEditor::Of(TFmain& window)
{
    if (TFieldDefEditor* editor = Find(window))
        return *editor;
    return *new TFieldDefEditor(window);
}

// Searches the panel's direct children by type, with no name given; returns null when the window
// has no panel or the page was not made yet.
TFieldDefEditor* TFieldDefEditor::Find(TFmain& window)
{
    return window.PanelObjectsEdit()
               ? window.PanelObjectsEdit()->findChild<TFieldDefEditor*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void TFieldDefEditor::Open(TFmain& window)
{
    // The data module is tested first because the page's constructor dereferences it.
    if (!window.DM() || !window.DM()->UserIsAdmin())
        return;
    Of(window).OpenEditor();
}

// FDefinitions is created in the initialiser list because the list and the grid bind to its
// FieldDefs while the body builds them. The window must already have its data module.
TFieldDefEditor::TFieldDefEditor(TFmain& window)
    : QWidget(window.PanelObjectsEdit()), FWindow(window), FDefinitions(std::make_unique<TFieldDefinitions>(*window.DM()))
{
    setObjectName(QStringLiteral("FieldDefEditor"));
    // Must exist before CreateFieldList and CreatePropertyGrid, which both pass it to the data
    // type editor.
    FILBar16 = CreateBar16Images(this);
    FILBar16->setObjectName(QStringLiteral("ILBar16"));
    if (QLayout* page = window.PanelObjectsEdit()->layout())
        page->addWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("cxSplitter2"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    auto* left = new QSplitter(Qt::Vertical, splitter);
    left->setObjectName(QStringLiteral("PanelObjFields"));
    left->setMinimumWidth(160);
    left->setChildrenCollapsible(false);
    CreateObjectTree(left);
    CreateFieldList(left);
    left->setSizes({300, 300});

    auto* right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("Panel1"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    FDescription = new QLabel(right);
    FDescription->setObjectName(QStringLiteral("cxDBLObjDsc"));
    FDescription->setWordWrap(true);
    FDescription->setAutoFillBackground(true);
    FDescription->setMargin(4);
    QPalette cream = FDescription->palette();
    cream.setColor(QPalette::Window, ColorFromTColor(CreamColor));
    FDescription->setPalette(cream);
    rightLayout->addWidget(FDescription);
    // Sets FProperties, which the next line puts into the layout; the order cannot be swapped.
    CreatePropertyGrid(right);
    rightLayout->addWidget(FProperties, 1);
    // With stretch 0 on the left and 1 on the right, extra window width goes to the property side.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 600});

    // The callbacks are attached only now because they use the field list, the description label
    // and the property grid, which are null until the code above has run.
    FDefinitions->OnFieldsOpened = [this] { FieldsOpened(); };
    FDefinitions->OnFieldsScrolled = [this] { FieldsScrolled(); };
    FDefinitions->OnEditorStateChanged = [this] { ApplyEditorState(); };
    // Applies the present state by hand, since the callback was attached only a moment ago.
    ApplyEditorState();
}

// FDefinitions is destroyed after this body, but the child widgets live until the QWidget base
// destructor runs. Unbinding them here keeps them from reacting to a data set in between.
TFieldDefEditor::~TFieldDefEditor()
{
    // The widgets stop watching the data module's lists before the lists' events go.
    FTree->SetDataSet(nullptr);
    FFieldList->SetDataSet(nullptr);
    FProperties->SetDataSet(nullptr);
}

// The tree nests records by matching the parent field with the key field; a parent value equal to
// ObjectTreeRoot marks a top-level object. The data set is bound last, when the fields it is read
// by are already named. It belongs to the data module, not to this page.
void TFieldDefEditor::CreateObjectTree(QWidget* parent)
{
    FTree = new TDBTreeList(parent);
    FTree->setObjectName(QStringLiteral("cxDBTreeList1"));
    FTree->Tree()->setAccessibleName(QStringLiteral("Объекты"));
    FTree->SetKeyField(QString(Meta::ObjectsColumn::Id));
    FTree->SetParentField(QString(Meta::ObjectsColumn::Parent));
    FTree->SetRootValue(Meta::ObjectTreeRoot);
    FTree->SetCaptionField(QString(Meta::ObjectsColumn::Caption));
    FTree->SetColumnCaption(QStringLiteral("Объект"));
    FTree->Tree()->setAlternatingRowColors(false);
    if (FWindow.DM())
        FTree->SetDataSet(&FWindow.DM()->ADOQobjects());
}

void TFieldDefEditor::CreateFieldList(QWidget* parent)
{
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setMinimumHeight(100);
    auto* layout = new QVBoxLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    FFieldList = new TGridTableView(grid);
    FFieldList->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    FFieldList->TreeView()->setAccessibleName(QStringLiteral("Поля объекта"));
    layout->addWidget(FFieldList);

    // The options are read, changed and written back, so those not named here keep their values.
    // Editing is off in the list because the property grid is the place where a field is changed.
    TGridTableOptions options = FFieldList->Options();
    options.Editing = false;
    options.Inserting = false;
    options.Deleting = false;
    options.Appending = false;
    // Stops the user from sorting; the order is fixed by the SetSorting call below.
    options.Sorting = false;
    options.Grouping = false;
    options.Filtering = false;
    options.GroupByBox = false;
    options.RecordIndicator = true;
    options.CellAutoHeight = true;
    options.CellAutoHeightMaxLines = 5;
    options.HeaderAutoHeight = true;
    options.AlternatingRows = false;
    FFieldList->SetOptions(options);

    TDataSet& fields = FDefinitions->FieldDefs();
    // The bracket lets the view take the three columns as one change.
    FFieldList->BeginUpdate();
    const int label = FFieldList->AddColumn(QString(Column::DisplayLabel), QStringLiteral("Параметр"));
    FFieldList->SetColumnName(label, QStringLiteral("cxGrid1DBTableView1displaylabel"));
    FFieldList->SetColumnWidth(label, 150);
    const int type = FFieldList->AddColumn(QString(Column::DataType), QStringLiteral("Тип данных"));
    FFieldList->SetColumnName(type, QStringLiteral("cxGrid1DBTableView1data_type"));
    // The delegate turns the stored type number into its caption and image. The list is its parent
    // and deletes it; the next call keeps it for display only.
    FFieldList->SetColumnDelegate(type, new TEditorDelegate(DataTypeEditor(FILBar16), FFieldList));
    FFieldList->SetColumnEditable(type, false);
    // The hidden column goes last: the record indicator is drawn in the first column.
    const int flags = FFieldList->AddColumn(QString(Column::Flags), QStringLiteral("flags"));
    FFieldList->SetColumnName(flags, QStringLiteral("cxGrid1DBTableView1flags"));
    FFieldList->SetColumnVisible(flags, false);
    FFieldList->EndUpdate();
    FFieldList->SetDataSet(&fields);
    // System fields first: the hidden flags column sorted from the highest value.
    FFieldList->SetSorting({{flags, TGridSortOrder::Descending}});
    FFieldList->TreeView()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const int flagsIndex = flags;
    TGridTableView* view = FFieldList;
    // Colours a row by its own record, not by the current one. The lambda holds the view as a bare
    // pointer, which is sound because the view itself keeps and calls the lambda.
    FFieldList->SetContentStyle([view, flagsIndex](const TGridStyleRequest& request) -> std::optional<TGridCellStyle> {
        TGridCellStyle style;
        // The colour that stays when the data set is closed, the flags field is missing, the
        // record cannot be read or its flags are null.
        style.Background = ColorFromTColor(EnableDelColor);
        TDataSet* dataSet = view->DataSet();
        const TField* field = dataSet && dataSet->Active() ? dataSet->FindField(view->ColumnFieldName(flagsIndex)) : nullptr;
        TVariantArray values;
        // The limit is inclusive: flags equal to SystemFrom give the system colour, one less
        // leaves the other. ReadRecord fills values by field index, hence field->Index().
        if (field && dataSet->ReadRecord(request.RecNo, values) && !values[field->Index()].IsEmptyOrNull()
            && values[field->Index()].AsInteger() >= Meta::EntryFlag::SystemFrom)
            style.Background = ColorFromTColor(DisableDelColor);
        return style;
    });
}

// Builds the rows from two parallel arrays, then connects the editors whose changes affect other
// rows, and binds the data set last.
void TFieldDefEditor::CreatePropertyGrid(QWidget* parent)
{
    FProperties = new TVerticalGrid(parent);
    FProperties->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    FProperties->SetRowHeaderWidth(148);
    FProperties->SetInserting(false);
    FProperties->SetDeleting(false);

    TEditProperties defaultText = TextEditor(50);
    TEditProperties width = SpinEditor(200);
    TEditProperties decimals = SpinEditor(6);
    TEditProperties range = DefaultEditProperties(TFieldKind::Float);
    // DefaultValue appears twice, as a spin row for type 3 and a text row for type 1; their tags
    // differ, so the filter never shows both. The row tagged 128 stays hidden unless the current
    // type is 128.
    const TPropertyRow rows[] = {
        {"cxDBVerticalGrid1displaylabel", -1, "Имя поля", Column::DisplayLabel, true},
        {"cxDBVerticalGrid1edit_data_type", -1, "Тип данных", Column::DataType, true},
        {"cxDBVerticalGrid1IsFixedList", 1, "Фиксированный список", Column::EditControlFlags, true},
        {"cxDBVerticalGrid1FixListItems", 1, "Список значений", Column::HistList, true},
        {"cxDBVerticalGrid1displaywidth", -1, "Ширина колонки", Column::DisplayWidth, false},
        {"cxDBVerticalGrid1max_value", 3, "Максимальное значение", Column::MaxValue, true},
        {"cxDBVerticalGrid1min_value", 3, "Минимальное значение", Column::MinValue, true},
        {"cxDBVerticalGrid1defaultIntValue", 3, "Значение по умолчанию", Column::DefaultValue, true},
        {"cxDBVerticalGrid1default_value", 1, "Значение по умолчанию", Column::DefaultValue, true},
        {"cxDBVerticalGrid1requied", -1, "Обязательное", Column::Requied, true},
        {"cxDBVerticalGrid1precession", 3, "Знаков после запятой", Column::Precession, true},
        {"cxDBVerticalGrid1description", -1, "Описание", Column::Description, true},
        {"cxDBVerticalGrid1properties", 128, "Спец. параметры", Column::FldProperties, false},
    };
    // Entry i is the editor of rows[i], so a row added or moved above needs the same change here.
    const TEditProperties editors[] = {
        TextEditor(50),
        DataTypeEditor(FILBar16),
        CheckBoxOneZero(),
        MemoEditor(true),
        width,
        range,
        range,
        IntegerSpinEditor(),
        defaultText,
        CheckBoxOneZero(),
        decimals,
        TextEditor(200),
        MemoEditor(false),
    };
    // Catches a missing entry at compile time, but not two entries in the wrong order.
    static_assert(std::size(rows) == std::size(editors));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TPropertyRow& row = rows[i];
        TVerticalGridRow* gridRow = FProperties->AddEditorRow(QString::fromLatin1(row.Name), QString::fromUtf8(row.Caption),
                                                              QString(row.FieldName), editors[i], row.Tag);
        gridRow->SetVisible(row.Visible);
        // Only memos hold several lines: the list of values gets height 80, the row tagged 128
        // gets 120.
        if (editors[i].Kind == TEditorKind::Memo)
            gridRow->SetHeight(row.Tag == 128 ? 120 : 80);
    }

    // Found without a null test because the loop above has just added a row of this name.
    TVerticalGridRow* dataType = Row(DataTypeRowName);
    if (auto* combo = qobject_cast<TImageComboEditor*>(dataType->Editor())) {
        combo->ComboBox()->setPlaceholderText(QStringLiteral("Нет"));
        // Watches the popup's list. With type 3 current, opening it makes CurrentDataType return 0
        // and hides the rows tagged 3; closing it brings back the rows of whichever type is then
        // current.
        combo->ComboBox()->view()->installEventFilter(new TDropDownWatch(this, [this](bool open) {
            FDataTypeDroppedDown = open;
            FilterRowsByDataType();
        }));
        // The grid writes the chosen type into the field first, then the rows follow it.
        connect(combo, &TEditorWidget::ValueEdited, this, [this] { FilterRowsByDataType(); });
    }
    // Ticking the box must lock or free the text default at once, without waiting for the record
    // to scroll.
    if (TEditorWidget* fixedList = Row(FixedListRowName)->Editor())
        connect(fixedList, &TEditorWidget::ValueEdited, this, [this] { FixedListChanged(); });
    FProperties->SetDataSet(&FDefinitions->FieldDefs());
    FProperties->RowsChanged();
}

// Gives null for an unknown name; the handlers that run later test for it.
TVerticalGridRow* TFieldDefEditor::Row(const QString& name) const { return FProperties->FindRow(name); }

// ---- Opening --------------------------------------------------------------------------------------

void TFieldDefEditor::OpenEditor()
{
    TDM* dm = FWindow.DM();
    // Checked here as well as in Open, since this method is public and can be called directly.
    if (ObjectViewBusy() || !dm || !dm->UserIsAdmin())
        return;
    // Asked before anything changes, so a refusal leaves the views, the layout store and the bars
    // as they were.
    if (!FWindow.ConfirmPendingEdits())
        return;
    // The store lets go of the views before they close and reads the file again at the next
    // object opening, with the views built from the edited fields.
    if (TGridViewStore* store = FWindow.GridViewStore()) {
        // The layout is captured while the views still exist, and saved before Clear empties the
        // store.
        store->StoreCurrentLayout();
        store->Save();
        store->SetActive(false);
        store->Clear();
    }
    if (TToolBarManager* bars = FWindow.BarManager()) {
        if (TBar* bar = bars->FindBar(QStringLiteral("ShowObjects")))
            bar->SetVisible(false);
        if (TBar* bar = bars->FindBar(QStringLiteral("EditObjects")))
            bar->SetVisible(true);
    }
    FDefinitions->Open();
    // Views close before the cache is emptied, so that none is left showing an object the cache
    // has dropped.
    FWindow.CloseObjectViews();
    dm->ClearObjectCache();
    FWindow.ShowPage(FWindow.PanelObjectsEdit());
    // Forced, because the current type may equal the one last filtered and a plain call would then
    // return early.
    FilterRowsByDataType(true);
}

// ---- The bar ----------------------------------------------------------------------------------------

void TFieldDefEditor::NavigatorExecute(int button)
{
    TDataSet& fields = FDefinitions->FieldDefs();
    if (!fields.Active())
        return;
    // A refusal (EAbort: an answered "no", a system field, a column that cannot be made) ends the
    // button's operation quietly.
    try {
        // Only EAbort is swallowed below; other exceptions go on to the caller.
        RunNavigatorButton(button);
    } catch (const EAbort&) {
    }
    // The refusal of a new field's column is silent; the reason stands in the status bar.
    if (button == 3 && fields.State() == TDataSetState::Insert && !FDefinitions->LastFailure().isEmpty() && FWindow.SBar())
        FWindow.SBar()->SetHintText(FDefinitions->LastFailure());
}

// The numbers follow the order of the bar: 0 add, 1 delete, 2 edit, 3 save, 4 cancel. Other
// numbers do nothing.
void TFieldDefEditor::RunNavigatorButton(int button)
{
    TDataSet& fields = FDefinitions->FieldDefs();
    switch (button) {
    case 0:
        fields.Append();
        // Puts the focus on the field's name, the first row, ready for typing.
        FProperties->FocusFirstRow();
        break;
    case 1:
        // Deleting needs a record; one still being inserted is accepted by its state, even if the
        // data set counts as empty.
        if (!fields.IsEmpty() || fields.State() == TDataSetState::Insert)
            fields.Delete();
        break;
    case 2: fields.Edit(); break;
    case 3:
        // Moves the text of an open editor into the field before Post. When the grid refuses it,
        // nothing is posted and the record stays in its editing state.
        if (!FProperties->CommitEdits())
            return;
        // In the browse state there is nothing to post, so saving twice is harmless.
        if (fields.State() == TDataSetState::Edit || fields.State() == TDataSetState::Insert)
            fields.Post();
        break;
    case 4: fields.Cancel(); break;
    default: break;
    }
}

// ---- Following the field list ------------------------------------------------------------------------------

void TFieldDefEditor::FieldsOpened()
{
    TDataSet& fields = FDefinitions->FieldDefs();
    // The list's header shows the field's label: the column of the names is "Параметр".
    if (TField* label = fields.FindField(Column::DisplayLabel))
        label->SetDisplayLabel(QStringLiteral("Параметр"));
    RestoreFieldListColumns();
}

void TFieldDefEditor::RestoreFieldListColumns()
{
    // Binding again puts back the widths, the hidden flags column and the delegates that a new
    // set of fields reset.
    FFieldList->SetDataSet(&FDefinitions->FieldDefs());
}

void TFieldDefEditor::FieldsScrolled()
{
    // The text comes from the current object, not from the field; with no object open the label is
    // cleared.
    TDataSet& objects = FDefinitions->Objects();
    const TField* description =
        objects.Active() && !objects.IsEmpty() ? objects.FindField(Meta::ObjectsColumn::Description) : nullptr;
    FDescription->setText(description ? description->AsString() : QString());
    // The filter returns early when the new record has the same type. The fixed list flag is
    // worked out again each time, since two fields of one type can differ in it.
    FilterRowsByDataType();
    FixedListChanged();
}

// Gives the type of the focused field, or 0 when there is none, which hides the rows that belong
// to a type.
int TFieldDefEditor::CurrentDataType() const
{
    if (FDataTypeDroppedDown)
        return 0;
    try {
        TDataSet& fields = FDefinitions->FieldDefs();
        // An empty list still has a record to look at while its first field is being inserted.
        if (!fields.Active() || (fields.IsEmpty() && fields.State() != TDataSetState::Insert))
            return 0;
        // Outside editing the stored field is the source; during an edit or insert the row's
        // editor is, as it holds the type the user has chosen.
        if (fields.State() == TDataSetState::Browse) {
            const TField& type = fields.FieldByName(Column::DataType);
            return type.IsNull() ? 0 : int(type.AsInteger());
        }
        TEditorWidget* editor = Row(DataTypeRowName)->Editor();
        const TVariant value = editor ? editor->Value() : TVariant::Null();
        return value.IsEmptyOrNull() ? 0 : int(value.AsInteger());
    } catch (const Exception&) {
        // A type that cannot be read counts as no type, so that scrolling does not fail over it.
        return 0;
    }
}

// Shows the rows whose positive tag equals the type and hides the other positive ones. Going from
// 1 to 3 hides the fixed list, its values and the text default, and shows the limits, the numeric
// default and the decimals. Rows tagged -1 are left alone.
void TFieldDefEditor::FilterRowsByDataType(bool force)
{
    const int type = CurrentDataType();
    // FLastFilteredType starts at -1, which differs from the 0 of no type, so a first call on an
    // empty list still filters.
    if (!force && type == FLastFilteredType)
        return;
    FLastFilteredType = type;
    for (TVerticalGridRow* row : FProperties->FlatRows())
        if (!row->IsCategory() && row->Tag() > 0)
            row->SetVisible(row->Tag() == type);
}

// Keeps the text default from taking focus while the field has a fixed list. Only the exact value
// 1 counts; null, another number or no record leaves the row free.
void TFieldDefEditor::FixedListChanged()
{
    TDataSet& fields = FDefinitions->FieldDefs();
    bool fixed = false;
    if (fields.Active() && (!fields.IsEmpty() || fields.State() == TDataSetState::Insert)) {
        const TField* flags = fields.FindField(Column::EditControlFlags);
        fixed = flags && !flags->IsNull() && flags->AsInteger() == 1;
    }
    if (TVerticalGridRow* row = Row(TextDefaultRowName))
        row->SetCanFocus(!fixed);
}

// Locked rows lose only their focus and stay visible, so the type and the decimals can still be
// read.
void TFieldDefEditor::ApplyEditorState()
{
    const bool locked = FDefinitions->RowsLocked();
    for (const QString& name : {DataTypeRowName, PrecessionRowName})
        if (TVerticalGridRow* row = Row(name))
            row->SetCanFocus(!locked);
}
