/*
 * Lets the user edit the active object's filter, applies it to the object's data and keeps the
 * main window's filter controls in step. EditServerFilter fills the shared dialog's builder from
 * the grid's columns, loads the stored criteria, runs the dialog and copies the accepted results
 * into the object's filter before applying it. The filter has three parts that belong together:
 * criteria to edit again, a display text to read and a condition text. Whether an object counts as
 * filtered is decided by the condition text alone.
 */
#include "ui/UfilterDlg.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/ServerFilter.h"
#include "bizobjects/sqlexpression.h"
#include "startup/UDM.h"
#include "ui/ErrorHandler.h"
#include "ui/Umain.h"
#include "ui/Uogrid.h"
#include "widgets/FilterBuilder.h"
#include "widgets/StatusPanels.h"
#include "widgets/TableView.h"
#include "util/ErrorBox.h"
#include "util/UserInteraction.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString NoFilterHint = QStringLiteral("Фильтр не установлен");

// The data set's views stop following it while the filter is applied, and follow it again
// whatever happens.
class TDataSetControlsDisabled {
public:
    // A null data set is allowed and makes the guard do nothing.
    explicit TDataSetControlsDisabled(TDataSet* dataSet) : FDataSet(dataSet)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    ~TDataSetControlsDisabled()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }
    // A copy would enable the controls a second time, which would upset the pairing of the two
    // calls.
    TDataSetControlsDisabled(const TDataSetControlsDisabled&) = delete;
    TDataSetControlsDisabled& operator=(const TDataSetControlsDisabled&) = delete;

private:
    TDataSet* FDataSet;
};

// The builder's items go when the editing ends, however it ends.
class TItemsCleared {
public:
    // Holds a reference, so the builder must outlive the guard.
    explicit TItemsCleared(TFilterBuilder& builder) : FBuilder(builder) {}
    ~TItemsCleared() { FBuilder.ClearItems(); }
    TItemsCleared(const TItemsCleared&) = delete;
    TItemsCleared& operator=(const TItemsCleared&) = delete;

private:
    TFilterBuilder& FBuilder;
};

// The readable text; a condition set by a script has only its SQL to show.
void SetFilterButtonHint(TFmain& window, const TQueryFilter& filter)
{
    if (QPushButton* button = window.SetFilterButton()) {
        // The display text wins over the condition, and the fixed hint appears only when both are
        // empty.
        const QString hint = !filter.DisplayText().isEmpty()     ? filter.DisplayText()
                             : !filter.ConditionText().isEmpty() ? filter.ConditionText()
                                                                 : NoFilterHint;
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
}

}  // namespace

// ---- The dialog -----------------------------------------------------------------------------------

TFFilterDlg::TFFilterDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FFilterDlg"));
    setWindowTitle(QStringLiteral("Серверный фильтр"));
    setSizeGripEnabled(false);

    FFilterWin = new TFilterBuilder(this);
    FFilterWin->setObjectName(QStringLiteral("FilterWin"));
    FFilterWin->setMinimumSize(560, 260);

    FHintLabel = new QLabel(QStringLiteral("Используйте символ \"_\" для представления любого одиночного символа\n\r"
                                           "Используйте символ \"%\" для представления группы символов"),
                            this);
    FHintLabel->setObjectName(QStringLiteral("cxLabel1"));
    FFilterWin->setAccessibleDescription(FHintLabel->text().simplified());

    FSaveToBase = new QCheckBox(QStringLiteral("Сохранить в качестве фильтра по умолчанию"), this);
    FSaveToBase->setObjectName(QStringLiteral("CBSaveToBase"));
    FSaveToBase->setChecked(true);

    FClear = new QPushButton(QStringLiteral("Очистить"), this);
    FClear->setObjectName(QStringLiteral("btnClear"));
    // Without this the button would become the default one on taking the focus, and Enter would
    // clear the conditions instead of applying them.
    FClear->setAutoDefault(false);
    // Clear removes the conditions entered; the fields on offer are removed by ClearItems.
    connect(FClear, &QPushButton::clicked, FFilterWin, &TFilterBuilder::Clear);

    FOk = new QPushButton(QStringLiteral("Применить"), this);
    FOk->setObjectName(QStringLiteral("btnOk"));
    FOk->setDefault(true);
    connect(FOk, &QPushButton::clicked, this, &TFFilterDlg::btnOkClick);

    FCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FCancel->setObjectName(QStringLiteral("cxButton2"));
    FCancel->setAutoDefault(false);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Queued: the editor that reported the key is still inside its key handling.
    connect(FFilterWin, &TFilterBuilder::ValueEntered, FOk, &QPushButton::click, Qt::QueuedConnection);
    connect(FFilterWin, &TFilterBuilder::ValueEscaped, this, &QDialog::reject, Qt::QueuedConnection);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FClear);
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FFilterWin, 1);
    layout->addWidget(FHintLabel);
    layout->addWidget(FSaveToBase);
    layout->addLayout(buttons);
}

void TFFilterDlg::btnOkClick()
{
    // Reading the builder may throw on conditions it cannot accept. The dialog is accepted only
    // after all three reads succeed, so a caller that sees Accepted has a matching set.
    try {
        FAcceptedText = FFilterWin->FilterText();
        FAcceptedCaption = FFilterWin->FilterCaption();
        FAcceptedCriteria = FFilterWin->SaveToBytes();
    } catch (const Exception& error) {
        Dialogs().ShowError(error.Message(), ApplicationTitle());
        return;
    }
    accept();
}

bool TFFilterDlg::Execute()
{
    // The dialog is reused, so the results of an earlier run are dropped first; after a cancel the
    // accepted texts are empty or incomplete and must not be used.
    FAcceptedText.clear();
    FAcceptedCaption.clear();
    FAcceptedCriteria.clear();
    // The size has to be settled before the centring below, which works from rect().
    adjustSize();
    if (TFmain* window = Fmain()) {
        QRect frame = rect();
        frame.moveCenter(window->frameGeometry().center());
        move(frame.topLeft());
    }
    return exec() == QDialog::Accepted;
}

// ---- Editing the filter ---------------------------------------------------------------------------

void FillFilterItems(TFFilterDlg& dialog, TObjectViews& views, TGridTableView& view, TBizObject& object)
{
    TFilterBuilder& builder = *dialog.FilterWin();
    TDataSet* dataSet = object.GetDataSet();
    builder.ClearItems();
    builder.SetDataSet(dataSet);
    std::vector<int> columns(size_t(view.ColumnCount()));
    for (int column = 0; column < view.ColumnCount(); ++column)
        columns[size_t(column)] = column;
    // Sorts column indexes by their place on the screen, so the builder offers the fields in the
    // order the user sees. If columns 0, 1 and 2 stand at places 2, 0 and 1, the result is 1, 2,
    // 0. Being stable, the sort leaves columns with equal places in index order.
    std::stable_sort(columns.begin(), columns.end(),
                     [&](int a, int b) { return view.ColumnVisualIndex(a) < view.ColumnVisualIndex(b); });
    for (int column : columns) {
        const QString fieldName = view.ColumnFieldName(column);
        // A column without a matching field is not skipped: it goes on with the Unknown kind and
        // that kind's default editor.
        const TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
        if (field && field->IsBlob())
            continue;
        TFilterField item;
        item.FieldName = fieldName;
        item.Caption = view.ColumnCaption(column);
        item.Kind = field ? field->Kind() : TFieldKind::Unknown;
        item.Properties = DefaultEditProperties(item.Kind);
        const TColumnConfig* config = views.ColumnConfigOf(&view, column);
        // The default set above stays unless the column's configuration brings an editor of its
        // own.
        if (config && config->HasEditor) {
            try {
                item.Properties = config->Properties;
            } catch (...) {
                // The item keeps the builder's default editor.
            }
        }
        const TEditorKind kind = item.Properties.Kind;
        // The blob test above looks at the field, this one at the editor, so a column of another
        // kind that is configured with a memo or picture editor is left out too.
        if (kind == TEditorKind::Image || kind == TEditorKind::BlobEdit || kind == TEditorKind::Memo)
            continue;
        builder.AddItem(item);
    }
}

void EditServerFilter(TFmain& window)
{
    TObjectViews* views = TObjectViews::Find(window);
    TFFilterDlg* dialog = window.FilterDlg();
    TDM* dm = window.DM();
    if (!views || !dialog || !dm)
        return;
    TBizObject* object = views->ActiveBizObject();
    TGridTableView* view = views->ActiveTableView();
    if (!object || !view)
        return;

    TFilterBuilder& builder = *dialog->FilterWin();
    // Declared before the filling, so the items are removed on a cancel, on an exception and at
    // the normal end alike.
    TItemsCleared cleared(builder);
    FillFilterItems(*dialog, *views, *view, *object);
    dialog->setWindowTitle(QStringLiteral("Серверный фильтр для объекта \"") + object->GetCaption() + u'"');

    // A reference, so the changes below act on the object's own filter.
    TQueryFilter& filter = object->Filter();
    // The builder is shared by all objects; without this an object that has no criteria would open
    // with the conditions of the previous one.
    builder.Clear();
    if (!filter.Criteria().isEmpty()) {
        try {
            builder.LoadFromBytes(filter.Criteria());
        } catch (...) {
            // Criteria come from the metadata and from earlier versions: what cannot be read
            // again is dropped with the filter it belonged to.
            filter.Clear();
            builder.Clear();
        }
    }

    if (!dialog->Execute())
        return;

    // All three parts are stored before ApplyServerFilter, which is handed the object and not the
    // new condition.
    filter.SetCriteria(dialog->AcceptedCriteria());
    filter.SetDisplayText(dialog->AcceptedCaption());
    filter.SetConditionText(dialog->AcceptedFilterText());
    SetFilterButtonHint(window, filter);
    {
        TLongOperation operation(QStringLiteral("Установка фильтра:\"") + filter.DisplayText() + u'"');
        // Locals are destroyed in reverse order: the data set's controls are enabled first, then
        // the hint is cleared, then the operation ends. This holds as well when applying the
        // filter throws.
        struct THintCleared {
            TFmain& Window;
            ~THintCleared() { Window.SBar()->SetHintText(QString()); }
        } hintCleared{window};
        TDataSetControlsDisabled disabled(object->GetDataSet());
        // The count decides again, whatever the object's flags forced when it was loaded.
        object->SetLargeTableMode(TLargeTableMode::ByCount);
        ApplyServerFilter(*object, QString());
        // Still inside the block, so the view mode is settled before the views follow the data set
        // again.
        views->ApplyViewMode(*object, *view);
    }
    // Accepting the dialog without any condition leaves the condition text empty, which hides the
    // panel.
    if (TStatusPanels* bar = window.SBar())
        bar->SetFilterPanelVisible(!filter.ConditionText().isEmpty());

    // The check box is hidden for other users; the right is checked here all the same.
    if (dm->UserIsAdmin() && dialog->CBSaveToBase()->isChecked())
        SaveDefaultFilter(*object);
}

void SaveDefaultFilter(TBizObject& object)
{
    // Taken from the object's filter, not from the dialog, so the caller must have put the
    // accepted values there first.
    const QByteArray stored = object.Filter().SaveToBytes();
    std::unique_ptr<TDataSet> objects = object.DM().CreateDataSet();
    objects->SetCommandText(QStringLiteral("select * from tavro_objects"));
    objects->Open();
    TLocateOptions options;
    options.CaseInsensitive = true;
    // The object's name is matched without regard to case, so a row whose name differs only in
    // case is the one updated.
    if (objects->Locate(QStringLiteral("obj_name"), TVariant(object.GetObjectName()), options)) {
        objects->Edit();
        objects->FieldByName(QStringLiteral("filter")).SetAsBytes(stored);
        objects->Post();
    }
    objects->Close();
}

// ---- Showing the filter ---------------------------------------------------------------------------

QString CurrentFilterText(const TBizObject& object)
{
    const TQueryFilter& filter = object.Filter();
    if (!filter.DisplayText().isEmpty())
        return filter.DisplayText();
    if (!filter.ConditionText().isEmpty())
        return filter.ConditionText();
    // Reached only when the filter itself has no text; the expression may be null, hence the test
    // before its condition is read.
    if (const TSelectSqlExpression* expression = object.Expression(); expression && !expression->Where().isEmpty())
        return expression->Where();
    return QStringLiteral("Фильтр пуст");
}

void ShowCurrentFilter(TFmain& window)
{
    TObjectViews* views = TObjectViews::Find(window);
    TStatusPanels* bar = window.SBar();
    // The filter panel must be visible as well, so a click while it is hidden brings no message.
    if (!views || !views->ActiveBizObject() || !bar || !bar->FilterPanelVisible())
        return;
    Dialogs().ShowMessage(CurrentFilterText(*views->ActiveBizObject()));
}

void SyncFilterControls(TFmain& window)
{
    TObjectViews* views = TObjectViews::Find(window);
    TDM* dm = window.DM();
    if (!views || !dm)
        return;
    TBizObject* object = views->ActiveBizObject();
    if (!object)
        return;
    // Judged by the condition, not the display text, as EditServerFilter does after applying.
    const bool filtered = !object->Filter().ConditionText().isEmpty();
    if (TStatusPanels* bar = window.SBar())
        bar->SetFilterPanelVisible(filtered);
    // For a user who is not an administrator, a small object without a filter hides the button;
    // once a condition is set it appears, so the filter can be changed or removed.
    if (QPushButton* button = window.SetFilterButton())
        button->setVisible(dm->UserIsAdmin() || object->IsLargeTable() || filtered);
    // Refreshed even when the button is hidden, so the hint is right when it is shown again.
    SetFilterButtonHint(window, object->Filter());
}
