// The list editors: fixed list and MRU edit, image combo, lookup combo.

#include "widgets/EditorDisplay.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"
#include "widgets/ImageList.h"

#include "db/DataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Without margins and spacing the input takes the whole area of the editor. The layout belongs to
// owner.
QHBoxLayout* TightRow(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

// --- TComboBoxEditor

TComboBoxEditor::TComboBoxEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FCombo(new QComboBox(this))
{
    auto* layout = TightRow(this);
    layout->addWidget(FCombo);
    const bool mru = properties.Kind == TEditorKind::MRUEdit;
    // An MRU edit takes free text whatever DropDownListStyle says, as that flag is true by
    // default.
    FCombo->setEditable(mru || !properties.DropDownListStyle);
    // Qt would otherwise add typed text to the list on Enter; the MRU list is to change only in
    // CommitToHistory.
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    FCombo->setMaxVisibleItems(qMax(1, properties.DropDownRows));
    FCombo->setFrame(false);
    QStringList items = properties.Items;
    // The empty value adds nothing here; the call only cuts the list to MaxItemCount.
    if (mru)
        items = MruWithValue(items, QString(), properties.MaxItemCount);
    FCombo->addItems(items);
    // Qt selects the first item added to an empty combo box, which would look like a value before
    // SetValue is called.
    FCombo->setCurrentIndex(-1);
    // Only an editable combo box has a line edit; for a fixed list this is null.
    if (FCombo->lineEdit()) {
        FCombo->lineEdit()->setAlignment(properties.Alignment);
        if (properties.MaxLength > 0)
            FCombo->lineEdit()->setMaxLength(properties.MaxLength);
        FCombo->lineEdit()->installEventFilter(this);
        // textEdited comes only from the user's typing, so text set by SetValue or CommitToHistory
        // is not reported through it.
        connect(FCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { ReportEdit(); });
    }
    SetInputWidget(FCombo);
    // Likewise, activated is emitted for a choice by the user and not for setCurrentIndex.
    connect(FCombo, &QComboBox::activated, this, [this] { ReportEdit(); });
    if (mru) {
        connect(this, &TEditorWidget::EditingFinished, this, &TComboBoxEditor::CommitToHistory);
        if (properties.ShowEllipsis) {
            auto* button = new QToolButton(this);
            button->setText(QStringLiteral("…"));
            // A click leaves the keyboard focus in the text.
            button->setFocusPolicy(Qt::NoFocus);
            button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
            layout->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this] {
                // The ellipsis is the MRU edit's single button, hence index 0. Calling an empty
                // std::function would throw, so it is tested first.
                if (FProperties.OnButtonClick)
                    FProperties.OnButtonClick(0);
            });
        }
    }
    SetReadOnly(properties.ReadOnly);
}

// Empty text is given as Null, so an empty string set by SetValue comes back as Null.
TVariant TComboBoxEditor::Value() const
{
    const QString text = FCombo->isEditable()          ? FCombo->currentText()
                         : FCombo->currentIndex() >= 0 ? FCombo->itemText(FCombo->currentIndex())
                                                       : QString();
    return text.isEmpty() ? TVariant::Null() : TVariant(text);
}

void TComboBoxEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    const QString text = value.IsEmptyOrNull() ? QString() : value.AsString();
    const int index = FCombo->findText(text, Qt::MatchExactly);
    // A text missing from the list gives index -1: a fixed list then shows nothing and Value
    // answers Null. An editable combo box gets the text itself below, after the index, because
    // changing the index also changes the edit text.
    FCombo->setCurrentIndex(index);
    if (FCombo->isEditable())
        FCombo->setEditText(text);
}

void TComboBoxEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    if (FCombo->lineEdit())
        FCombo->lineEdit()->setReadOnly(readOnly);
    // A fixed list has no line edit to lock, so it is disabled instead. An editable one stays
    // enabled, which keeps its text selectable for copying.
    FCombo->setEnabled(!readOnly || FCombo->isEditable());
}

void TComboBoxEditor::DropDown()
{
    if (!FReadOnly)
        FCombo->showPopup();
}

QStringList TComboBoxEditor::Items() const
{
    QStringList items;
    for (int i = 0; i < FCombo->count(); ++i)
        items << FCombo->itemText(i);
    return items;
}

// Runs when editing of an MRU edit finishes. MruWithValue puts the current text on top; if the
// list comes out the same, as when the text was on top already, nothing is rebuilt and no signal
// is sent.
void TComboBoxEditor::CommitToHistory()
{
    if (Kind() != TEditorKind::MRUEdit)
        return;
    const QString text = FCombo->currentText();
    const QStringList before = Items();
    const QStringList after = MruWithValue(before, text, FProperties.MaxItemCount);
    if (after == before)
        return;
    TShowingValue showing(*this);
    // Clearing an editable combo box also empties its edit text, so the text was read beforehand
    // and is put back after the refill. With a MaxItemCount of 0 it is in no item, and setEditText
    // alone restores it.
    FCombo->clear();
    FCombo->addItems(after);
    FCombo->setCurrentIndex(FCombo->findText(text));
    FCombo->setEditText(text);
    FProperties.Items = after;
    // Sent last, when the combo box and FProperties.Items already hold the new list.
    emit ItemsChanged(after);
}

// --- TImageComboEditor

TImageComboEditor::TImageComboEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent), FCombo(new QComboBox(this))
{
    TightRow(this)->addWidget(FCombo);
    FCombo->setFrame(false);
    FCombo->setEditable(false);
    FCombo->setMaxVisibleItems(qMax(1, properties.DropDownRows));
    // One combo row per item in the same order: Value and SetValue use the combo index directly as
    // an index into ImageItems.
    for (const TImageComboItem& item : properties.ImageItems) {
        // Images is a guarded pointer, null when no list was set or the list has been destroyed;
        // the items then appear without icons.
        const QIcon icon = properties.Images ? properties.Images->Icon(item.ImageIndex) : QIcon();
        FCombo->addItem(icon, properties.ShowDescriptions ? item.Description : QString());
    }
    FCombo->setCurrentIndex(-1);
    SetInputWidget(FCombo);
    connect(FCombo, &QComboBox::activated, this, [this] { ReportEdit(); });
    SetReadOnly(properties.ReadOnly);
}

TVariant TImageComboEditor::Value() const
{
    const int index = FCombo->currentIndex();
    if (index < 0 || index >= FProperties.ImageItems.size())
        return TVariant::Null();
    return FProperties.ImageItems[index].Value;
}

// The first item with an equal value is shown. Null, or a value equal to no item, leaves the combo
// box blank, and Value then answers Null instead of the value given.
void TImageComboEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    int found = -1;
    if (!value.IsEmptyOrNull()) {
        for (int i = 0; i < FProperties.ImageItems.size() && found < 0; ++i) {
            // The try block is inside the loop, so one item that can't be compared doesn't keep
            // later items from matching.
            try {
                if (SameEditorValue(FProperties.ImageItems[i].Value, value))
                    found = i;
            } catch (const Exception&) {
                // a value of another type matches no item
            }
        }
    }
    FCombo->setCurrentIndex(found);
}

void TImageComboEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FCombo->setEnabled(!readOnly);
}

void TImageComboEditor::DropDown()
{
    if (!FReadOnly)
        FCombo->showPopup();
}

// --- TLookupComboEditor

TLookupComboEditor::TLookupComboEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent),
      FText(new QLineEdit(this)),
      FDropButton(new QToolButton(this)),
      FPopup(new TEditorDropDown(this)),
      FList(new QTableView(FPopup)),
      FModel(new QStandardItemModel(this))
{
    auto* layout = TightRow(this);
    layout->addWidget(FText);
    layout->addWidget(FDropButton);
    FText->setFrame(false);
    // The text is only a display of FKey and is never typed into; the key changes through the
    // list, the arrow keys or Delete.
    FText->setReadOnly(true);
    FDropButton->setArrowType(Qt::DownArrow);
    FDropButton->setFocusPolicy(Qt::NoFocus);
    FDropButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    SetInputWidget(FText);
    connect(FDropButton, &QToolButton::clicked, this, &TLookupComboEditor::DropDown);

    auto* popupLayout = new QVBoxLayout(FPopup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->setSpacing(0);
    popupLayout->addWidget(FList);
    FList->setModel(FModel);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->verticalHeader()->hide();
    FList->verticalHeader()->setDefaultSectionSize(FList->fontMetrics().height() + 6);
    FList->horizontalHeader()->setStretchLastSection(true);
    FList->setAlternatingRowColors(true);
    FList->setShowGrid(false);
    FList->installEventFilter(this);
    if (properties.DropDownSizeable) {
        auto* grip = new QSizeGrip(FPopup);
        popupLayout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    }
    connect(FList, &QTableView::clicked, this, [this](const QModelIndex& index) { ChooseRow(index.row()); });
    SetReadOnly(properties.ReadOnly);
}

// Reads the list data set afresh into the model at each call, so changed records show up. The
// model stays without rows when the source is absent or inactive, or the key field isn't found.
// Field names the source doesn't know are skipped.
void TLookupComboEditor::FillList()
{
    FModel->clear();
    TDataSet* source = FProperties.ListSource;
    if (!source || !source->Active())
        return;
    QStringList names = FProperties.ListFields();
    QVector<int> columns;
    QStringList captions;
    for (const QString& name : names) {
        if (TField* field = source->FindField(name)) {
            columns << field->Index();
            captions << field->DisplayLabel();
        }
    }
    TField* key = source->FindField(FProperties.KeyFieldNames);
    if (!key)
        return;
    // With no usable list field, the first visible field other than the key is shown alone.
    if (columns.isEmpty()) {
        for (int i = 0; i < source->FieldCount(); ++i)
            if (source->Fields(i).Visible() && &source->Fields(i) != key) {
                columns << i;
                captions << source->Fields(i).DisplayLabel();
                break;
            }
    }
    FModel->setHorizontalHeaderLabels(captions);
    TVariantArray values;
    // Record numbers start at 1, and the loop ends when ReadRecord answers false.
    for (int recNo = 1; source->ReadRecord(recNo, values); ++recNo) {
        QList<QStandardItem*> row;
        for (int column : columns) {
            auto* item = new QStandardItem(column < values.size() ? values[column].AsString() : QString());
            row << item;
        }
        // The key travels on the first item of the row whatever field that column shows; DropDown,
        // ChooseRow and the arrow keys read it back from column 0 under the same role.
        if (!row.isEmpty())
            row.first()->setData(ToQVariant(values.value(key->Index())), Qt::UserRole);
        FModel->appendRow(row);
    }
    FList->horizontalHeader()->setVisible(columns.size() > 1);
    // Must follow the filling, as the widths are measured from the cells; DropDown adds them up
    // for the popup's width.
    FList->resizeColumnsToContents();
}

TVariant TLookupComboEditor::Value() const { return FKey; }

void TLookupComboEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    // FKey holds Null for "no value", so Value never answers an unassigned variant.
    FKey = value.IsUnassigned() ? TVariant::Null() : value;
    ShowKey();
}

// The text is worked out from the properties and the key, not from FModel, so it can be shown
// before the list was ever filled.
void TLookupComboEditor::ShowKey() { FText->setText(LookupDisplayText(FProperties, FKey)); }

void TLookupComboEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FDropButton->setEnabled(!readOnly);
}

void TLookupComboEditor::DropDown()
{
    if (FReadOnly)
        return;
    // Comes first because the current row, the column widths and the row count below are all taken
    // from the filled model.
    FillList();
    int current = -1;
    for (int row = 0; row < FModel->rowCount() && current < 0; ++row)
        if (SameEditorValue(FromQVariant(FModel->item(row, 0)->data(Qt::UserRole)), FKey))
            current = row;
    // With DropDownRows at 8, 3 records give 3 rows, 50 give 8, and an empty list still gets the
    // height of one.
    const int rows = qBound(1, FModel->rowCount(), qMax(1, FProperties.DropDownRows));
    int width = FProperties.DropDownWidth > 0 ? FProperties.DropDownWidth : this->width();
    if (FProperties.DropDownAutoSize) {
        int contents = 4;
        for (int column = 0; column < FModel->columnCount(); ++column)
            contents += FList->columnWidth(column);
        // Automatic sizing only widens: columns of 80 and 90 pixels make 4 + 170 + 24 = 198, which
        // replaces a width of 120 but not one of 250.
        width = qMax(width, contents + 24);
    }
    const int header = FList->horizontalHeader()->isVisible() ? FList->horizontalHeader()->sizeHint().height() : 0;
    // Frames, the grip and the header style's own margins: about one row more than the rows themselves.
    const int frames = 2 * (FPopup->frameWidth() + FList->frameWidth()) + FList->verticalHeader()->defaultSectionSize();
    const int rowHeight = FModel->rowCount() > 0 ? FList->rowHeight(0) : FList->verticalHeader()->defaultSectionSize();
    const int height = rows * rowHeight + header + frames + (FProperties.DropDownSizeable ? 16 : 0);
    FPopup->ShowUnder(this, QSize(width, height));
    if (current >= 0)
        FList->selectRow(current);
    // The list needs the focus for Enter, Escape and F4 to reach eventFilter.
    FList->setFocus();
}

// Shared by a mouse click and Enter. Enter with no current row passes -1, which is ignored and
// leaves the list open.
void TLookupComboEditor::ChooseRow(int row)
{
    if (row < 0 || row >= FModel->rowCount())
        return;
    FKey = FromQVariant(FModel->item(row, 0)->data(Qt::UserRole));
    ShowKey();
    // The choice is written before the list closes: the focus coming back to the editor shows the
    // record's value again, which would otherwise still be the old one.
    ReportEdit();
    FPopup->hide();
}

bool TLookupComboEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ChooseRow(FList->currentIndex().row());
            return true;
        }
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F4) {
            // Closing this way leaves FKey as it was and reports no edit.
            FPopup->hide();
            return true;
        }
        // Other keys go on to the table, which moves its current row with them.
        return false;
    }
    if (watched == FText && event->type() == QEvent::KeyPress && !FReadOnly) {
        // Up and Down step through the list without opening it; Delete clears the key.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            FillList();
            int current = -1;
            for (int row = 0; row < FModel->rowCount() && current < 0; ++row)
                if (SameEditorValue(FromQVariant(FModel->item(row, 0)->data(Qt::UserRole)), FKey))
                    current = row;
            // A key that isn't in the list counts as row -1, so both Down and Up go to row 0. Up
            // on row 0 and Down on the last row change nothing and report no edit.
            const int next = key->key() == Qt::Key_Down ? current + 1 : qMax(0, current - 1);
            if (next != current && next < FModel->rowCount()) {
                FKey = FromQVariant(FModel->item(next, 0)->data(Qt::UserRole));
                ShowKey();
                ReportEdit();
            }
            // The key is consumed even when the row didn't change, so nothing else acts on it at
            // the ends of the list.
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            FKey = TVariant::Null();
            ShowKey();
            ReportEdit();
            return true;
        }
    }
    return TEditorWidget::eventFilter(watched, event);
}
