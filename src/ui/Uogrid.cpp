/*
 * Builds and runs the grid that shows business objects. OpenObjectView finds or builds one top
 * level per object: a table view made from the object's field properties, nested detail levels for
 * its child objects and a hidden record editor. SyncActiveLevel then makes the label, the editor,
 * the navigator, the operations and the filter controls follow the active level. The pieces share
 * the column configurations kept per view in FConfigs, which the record editor and the stored
 * histories also use. FActiveObject and FActiveTableView are set when a level is opened and
 * cleared by CloseObjectViews, which must run while the objects behind the views still exist.
 */
#include "ui/Uogrid.h"

#include "ui/UfilterDlg.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchema.h"
#include "startup/UDM.h"
#include "ui/ObjectViewDelegate.h"
#include "ui/RecordEditor.h"
#include "ui/UfilterDlg.h"
#include "ui/Umain.h"
#include "ui/UserFuncActions.h"
#include "widgets/CardView.h"
#include "widgets/EditorDelegate.h"
#include "widgets/Grid.h"
#include "widgets/ImageList.h"
#include "widgets/GridNavigator.h"
#include "widgets/NavBar.h"
#include "widgets/StatusPanels.h"
#include "widgets/TableView.h"
#include "widgets/ToolBarManager.h"
#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridCustomizeForm.h"
#include "util/ErrorBox.h"
#include "util/Names.h"
#include "util/UserInteraction.h"
#include "viewstore/cxGridViewStore.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>

#include <memory>

namespace {

using namespace Meta;

// The buffer size ApplyViewMode hands to SetGridMode in operator mode; analytics mode passes 0
// instead.
const int GridModeBuffer = 300;

TVariant Property(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    return object.GetFieldProperty(field, QString(key));
}

// An unset property and one that cannot be read as a number both give 0. For the field type this
// matters: a field without a type reads as type 0, which Shown accepts as a column.
int IntegerProperty(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    const TVariant value = Property(object, field, key);
    try {
        return value.IsEmptyOrNull() ? 0 : int(value.AsInteger());
    } catch (const Exception&) {
        return 0;
    }
}

QString TextProperty(const TBizObject& object, const QString& field, QLatin1StringView key)
{
    const TVariant value = Property(object, field, key);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

// A value that cannot be read as a boolean counts as not hidden, so a badly entered property
// leaves the field on show instead of stopping the build of the view.
bool Hidden(const TBizObject& object, const QString& field)
{
    const TVariant value = Property(object, field, PropertyKey::Hidden);
    try {
        return !value.IsEmptyOrNull() && value.AsBoolean();
    } catch (const Exception&) {
        return false;
    }
}

// Field types 0 and 1 that are not hidden become columns and record editor rows.
bool Shown(const TBizObject& object, const QString& field)
{
    const int type = IntegerProperty(object, field, PropertyKey::FieldType);
    return (type == int(TEntryKind::DataColumn) || type == int(TEntryKind::LinkColumn)) && !Hidden(object, field);
}

// Falls back to String when the object has no data set or the data set lacks the field, so a
// column can still be configured.
TFieldKind KindOfField(const TBizObject& object, const QString& dbFieldName)
{
    if (const TDataSet* dataSet = object.GetDataSet())
        if (const TField* field = dataSet->FindField(dbFieldName))
            return field->Kind();
    return TFieldKind::String;
}

// The red value style and the grey text of read-only columns.
TGridContentStyle ColumnStyles(std::shared_ptr<const QVector<TColumnConfig>> columns)
{
    // The style function holds its own share of the list, so the list lives as long as the view
    // can ask for styles. A request is matched by position: entry n of the list must describe
    // column n.
    return [columns](const TGridStyleRequest& request) -> std::optional<TGridCellStyle> {
        if (request.RecNo <= 0 || request.Column < 0 || request.Column >= columns->size())
            return std::nullopt;
        const TColumnConfig& column = (*columns)[request.Column];
        // The colour rule is tested before the read-only style, so a read-only cell whose rule
        // holds is red, not grey. The time is taken at each request, which lets the result of a
        // time-based rule change without rebuilding the view.
        if (column.Colour != TColourRule::None && ColourRuleHolds(column.Colour, request.Value, Now())) {
            QFont font(QStringLiteral("MS Sans Serif"));
            font.setPixelSize(11);
            font.setBold(true);
            return TGridCellStyle{ColorFromTColor(15527167), QColor(Qt::red), font};
        }
        if (column.ReadOnlyStyle)
            return TGridCellStyle{QColor(), QColor(Qt::gray), std::nullopt};
        return std::nullopt;
    };
}

// The settings of the generated table views.
TGridTableOptions TableTemplate()
{
    // The starting point before any restriction. BuildTableView withdraws editing for objects
    // flagged read-only, OpenObjectView withdraws what the object's rights forbid, and
    // ApplyViewMode settles filtering, grouping and sorting.
    TGridTableOptions options;
    options.CellHints = true;
    options.FocusFirstCellOnNewRecord = true;
    options.EnterToNextCell = true;
    options.IncrementalSearch = true;
    options.BestFitMaxRecords = 20;
    options.ColumnHiding = true;
    options.QuickCustomization = true;
    options.Appending = true;
    options.Navigator = true;
    options.NavigatorOffset = 20;
    options.CellAutoHeight = true;
    options.CellAutoHeightMaxLines = 4;
    options.GroupByBox = false;
    options.RecordIndicator = true;
    options.NewItemRow = true;
    options.AlternatingRows = true;
    options.EvenRowColor = ColorFromTColor(15727098);
    options.OddRowColor = ColorFromTColor(14284031);
    return options;
}

// The card counterpart of TableTemplate, used for details that BuildTableView shows as cards;
// BuildCardView takes the editing options away for read-only objects.
TGridCardOptions CardTemplate()
{
    TGridCardOptions options;
    options.Navigator = true;
    options.HideEmptyRows = true;
    options.AlternatingCards = true;
    options.EvenCardColor = ColorFromTColor(15727098);
    options.OddCardColor = ColorFromTColor(14284031);
    return options;
}

// The data set's views stop following it while a level is built.
class TControlsDisabled {
public:
    // A null data set is accepted and does nothing. The destructor gives the matching
    // EnableControls, so early returns and exceptions in the callers keep the two calls paired.
    explicit TControlsDisabled(TDataSet* dataSet) : FDataSet(dataSet)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    ~TControlsDisabled()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }

private:
    TDataSet* FDataSet;
};

// Returns nullptr when the window has no bars or the bars lack this item; callers then skip their
// menu work.
QMenu* OperationsMenu(TFmain& window)
{
    if (TToolBarManager* bars = window.BarManager())
        if (TBarItem* item = bars->FindItem(QStringLiteral("dxBarUserFunctions")))
            return item->Menu();
    return nullptr;
}

}  // namespace

TObjectViews::TObjectViews(TFmain& window) : QObject(&window), FWindow(window)
{
    setObjectName(QStringLiteral("ObjectViews"));
    FGrid = new TGrid(window.ObjectsGrid());
    FGrid->setObjectName(QStringLiteral("ObjectsGridLevels"));
    FGrid->SetLevelTabsVisible(false);
    if (QLayout* layout = window.ObjectsGrid()->layout())
        layout->addWidget(FGrid);
    // Also covers a change of level that does not come through OpenObjectView, such as one made by
    // the grid itself.
    connect(FGrid, &TGrid::ActiveLevelChanged, this, [this](TGridLevel*) { SyncActiveLevel(); });
    CreateNavigator();
    // A filter applied elsewhere (a script's SetFilter) shows in the window when it is the
    // active object's.
    SetServerFilterAppliedHook([this](TBizObject& object) {
        if (FActiveObject == &object)
            SyncFilterControls(FWindow);
    });
}

// The hook captures this object, so it has to be removed before the object goes; a filter applied
// later would otherwise call into freed memory.
TObjectViews::~TObjectViews() { SetServerFilterAppliedHook(nullptr); }

// Makes the views if they do not exist yet and throws when the window was set up without them.
// Find is the counterpart that creates nothing and may return nullptr.
TObjectViews& TObjectViews::Of(TFmain& window)
{
    TObjectViews* views = dynamic_cast<TObjectViews*>(window.MakeObjectViews());
    if (!views)
        throw Exception(QStringLiteral("The window was made without object views"));
    return *views;
}

TObjectViews* TObjectViews::Find(const TFmain& window) { return dynamic_cast<TObjectViews*>(window.ObjectViews()); }

// The views are a QObject child of the window and are also held by the returned pointer. Deleting
// them through the pointer takes them off the window's child list, so the pointer must be released
// before the window deletes its children.
std::unique_ptr<TObjectViewsPage> CreateObjectViews(TFmain& window) { return std::make_unique<TObjectViews>(window); }

// Creates an empty list for a view not seen before and connects its clean-up just that once. The
// slot uses the view's address only as a key, because the view is already being destroyed when it
// runs.
QVector<TColumnConfig>& TObjectViews::ConfigsOf(QObject* view)
{
    if (!FConfigs.contains(view))
        connect(view, &QObject::destroyed, this, [this, view] { FConfigs.remove(view); });
    return FConfigs[view];
}

// Unlike ConfigsOf this adds no entry for an unknown view. The result points into the stored list,
// so it must not be kept past a rebuild or the end of the view.
const TColumnConfig* TObjectViews::ColumnConfigOf(const QObject* view, int column) const
{
    const auto found = FConfigs.constFind(view);
    if (found == FConfigs.constEnd() || column < 0 || column >= found->size())
        return nullptr;
    return &(*found)[column];
}

TVerticalGrid* TObjectViews::RecordEditor(const QString& objectName) const
{
    // The editor is found by its object name at any depth below the panel, so it does not matter
    // whether CreateRecordEditor placed it in the inner host or in the panel itself.
    return FWindow.PanelDetailVGrids()->findChild<TVerticalGrid*>(RecordEditorName(objectName));
}

// ---- Opening ------------------------------------------------------------------------------------

void TObjectViews::OpenObjectView(const QString& name, const QString& extraCaption)
{
    TDM* dm = FWindow.DM();
    if (!dm)
        return;
    // A record half entered in the new-item row goes before another level takes over.
    if (FActiveTableView && FActiveTableView->TreeView())
        FActiveTableView->TreeView()->clearSelection();
    // The object is fetched before the page and bars change, so an exception here leaves them as
    // they were. Its controls then stay disabled until the method ends, through the building and
    // the synchronising.
    TBizObject* object = GetBizObject(*dm, name);
    TControlsDisabled disabled(object->GetDataSet());

    FWindow.ShowPage(FWindow.PanelObjectLists());
    if (TToolBarManager* bars = FWindow.BarManager()) {
        if (TBar* bar = bars->FindBar(QStringLiteral("EditObjects")))
            bar->SetVisible(false);
        if (TBar* bar = bars->FindBar(QStringLiteral("ShowObjects")))
            bar->SetVisible(true);
    }

    // An object opened before reuses its level, so the block below runs only on the first opening
    // or after the level was closed. A choice of analytics mode therefore survives reopening the
    // object.
    TGridLevel* level = FGrid->FindLevel(name);
    if (!level) {
        level = FGrid->AddLevel(name, object->GetCaption());
        TGridTableView* view = nullptr;
        try {
            view = BuildTableView(level, name, QString());
        } catch (...) {
            // A half-built level must not stay behind: the next opening would find it by name and
            // take it for a finished one.
            FGrid->RemoveLevel(level);
            throw;
        }
        TLongOperation::KeepPainting();
        AddUserOperations(*object);
        // Large tables start in operator mode. BuildTableView has already applied the mode the
        // object had before this line, which is why the two modes are compared again further down.
        if (object->IsLargeTable())
            object->SetUseGridMode(true);
        // Starts from the view's present options and only switches things off, so restrictions set
        // for a read-only object in BuildTableView are kept.
        TGridTableOptions options = view->Options();
        if (!object->CanEdit())
            options.Editing = false;
        if (!object->CanAdd()) {
            options.Inserting = false;
            options.Appending = false;
            options.NewItemRow = false;
        }
        if (!object->CanDelete())
            options.Deleting = false;
        // This flag stops typing in the grid but leaves Inserting and Deleting as the rights set
        // them; the record editor is still created.
        if (FlagsSet(object->Flags(), ObjectFlag::NoGridEditing)) {
            options.Editing = false;
            options.ImmediateEditor = false;
            options.NewItemRow = false;
        }
        // SetOptions lays the rows out again, so it is called only when one of the six options
        // touched above really differs.
        const TGridTableOptions& present = view->Options();
        if (options.Editing != present.Editing || options.Inserting != present.Inserting || options.Appending != present.Appending
            || options.NewItemRow != present.NewItemRow || options.Deleting != present.Deleting
            || options.ImmediateEditor != present.ImmediateEditor)
            view->SetOptions(options);
        if (view->GridMode() != object->UseGridMode())
            ApplyViewMode(*object, *view);
        // Comes after the view is complete, because the editor is made from the view and its
        // stored column configurations.
        CreateRecordEditor(level, *object, name);
    }

    FGrid->SetActiveLevel(level);
    FActiveTableView = level->TableView();
    FActiveObject = object;
    FWindow.SetActiveLevelName(name);
    if (QAction* mode = FWindow.Action(QStringLiteral("ActionLargeTableMode")))
        mode->setVisible(object->IsLargeTable());
    // SetActiveLevel can trigger a synchronisation while FActiveObject still names the previous
    // object. This call repeats it with the new object, so the filter panel and button show the
    // right state.
    SyncActiveLevel();
    // The named layouts come with the first object shown; a store that failed to load tries again
    // at the next opening.
    if (TGridViewStore* store = FWindow.GridViewStore(); store && !store->Active()) {
        store->SetGrid(FGrid, FWindow.ObjectsGrid()->objectName());
        store->SetNameBox(FWindow.ViewNameBox());
        store->Load();
        store->SetActive(true);
    }
    // Must follow SyncActiveLevel, which rewrites the label from the level's caption. With caption
    // "Orders" and extra "2 new" the label ends as " Orders: 2 new"; the next synchronisation
    // drops the addition.
    if (!extraCaption.isEmpty())
        FWindow.LabelCurrentLevel()->setText(FWindow.LabelCurrentLevel()->text() + QStringLiteral(": ") + extraCaption);
}

// Operations are the object's visible fields of the code type. Each is matched by its action name
// to the session's list, and an action already in the menu is not added twice. Whether an
// operation is visible is decided later, by SyncActiveLevel.
void TObjectViews::AddUserOperations(TBizObject& object)
{
    QMenu* menu = OperationsMenu(FWindow);
    TDM* dm = FWindow.DM();
    if (!menu || !dm)
        return;
    for (int i = 0; i < object.GetFieldCount(); ++i) {
        const QString field = object.GetFieldName(i);
        if (IntegerProperty(object, field, PropertyKey::FieldType) != int(TEntryKind::Code) || Hidden(object, field))
            continue;
        const QString actionName = TextProperty(object, field, PropertyKey::ActionName);
        if (actionName.isEmpty())
            continue;
        for (TBOUserFuncAction* action : dm->ALUserFinctions())
            if (action->Name() == actionName && !menu->actions().contains(&WindowAction(*action)))
                menu->addAction(&WindowAction(*action));
    }
}

// Starts a top level with an empty chain; the recursive overload fills it with the objects on the
// path down to the current level.
TGridTableView* TObjectViews::BuildTableView(TGridLevel* level, const QString& objectName, const QString& skippedField)
{
    QSet<QString> chain;
    return BuildTableView(level, objectName, skippedField, chain);
}

TGridTableView* TObjectViews::BuildTableView(TGridLevel* level, const QString& objectName, const QString& skippedField,
                                             QSet<QString>& chain)
{
    TGridTableView* view = level->CreateTableView();
    view->BeginUpdate();
    view->setObjectName(QStringLiteral("gv_") + MakeComponentName(level->Name()));
    TBizObject* object = GetBizObject(*FWindow.DM(), objectName);
    // Names go into the chain in upper case, so that a child is recognised as its own ancestor
    // whatever the case used in its link.
    chain.insert(object->GetObjectName().toUpper());
    view->TreeView()->setAccessibleName(object->GetCaption());  // the grid says whose records it lists

    TGridTableOptions options = TableTemplate();
    if (FlagsSet(object->Flags(), ObjectFlag::ReadOnly)) {
        options.Appending = false;
        options.Deleting = false;
        options.Editing = false;
        options.Inserting = false;
        options.ImmediateEditor = false;
        options.NewItemRow = false;
    }
    view->SetOptions(options);
    view->SetDataSet(object->GetDataSet());

    auto configs = std::make_shared<QVector<TColumnConfig>>();
    for (int i = 0; i < object->GetFieldCount(); ++i) {
        const QString field = object->GetFieldName(i);
        if (field.compare(skippedField, Qt::CaseInsensitive) == 0 || !Shown(*object, field))
            continue;
        const QString dbField = TextProperty(*object, field, PropertyKey::DbFieldName);
        const int column = view->AddColumn(dbField.isEmpty() ? field : dbField);
        view->SetColumnName(column, MakeComponentName(QStringLiteral("col_") + objectName + field));
        // The tag keeps the field's index, because skipped fields make column numbers and field
        // indexes drift apart. With fields 0, 1 and 2 and field 1 hidden, columns 0 and 1 carry
        // tags 0 and 2, and the next loop finds each field through them.
        view->SetColumnTag(column, i);
    }
    for (int column = 0; column < view->ColumnCount(); ++column) {
        const QString field = object->GetFieldName(view->ColumnTag(column));
        TColumnConfig config = ConfigureColumn(*object, field, KindOfField(*object, view->ColumnFieldName(column)));
        view->SetColumnCaption(column, config.Caption);
        view->SetColumnMinWidth(column, 30);
        const int width = IntegerProperty(*object, field, PropertyKey::DisplayWidth);
        // A display width in characters becomes pixels with a floor of 30: 10 gives 82, while 2
        // gives 26 and is raised to 30. A width in the column's own configuration is applied
        // afterwards and wins.
        if (width > 0)
            view->SetColumnWidth(column, qMax(30, width * 7 + 12));
        if (config.Column.Width)
            view->SetColumnWidth(column, *config.Column.Width);
        if (config.Column.MinWidth)
            view->SetColumnMinWidth(column, *config.Column.MinWidth);
        if (config.Column.Visible)
            view->SetColumnVisible(column, *config.Column.Visible);
        view->SetColumnEditable(column, config.Editable);
        if (config.HasEditor) {
            auto* delegate = new TObjectViewDelegate(config.Properties, view);
            view->SetColumnDelegate(column, delegate);
        }
        // Appended for each column without exception, so the position in the list equals the
        // column number that ColumnStyles and ColumnConfigOf rely on.
        configs->append(config);
    }
    // The stored list is a copy. Later changes made through ConfigsOf do not reach the list the
    // style function reads.
    ConfigsOf(view) = *configs;
    view->SetContentStyle(ColumnStyles(configs));

    // Details: each child object under its own level; a child already on the way up is cut off.
    int details = 0;
    for (int i = 0; i < object->GetFieldCount(); ++i) {
        const QString field = object->GetFieldName(i);
        if (Hidden(*object, field) || IntegerProperty(*object, field, PropertyKey::FieldType) != int(TEntryKind::Detail))
            continue;
        const QString childName = TextProperty(*object, field, PropertyKey::LinkObject);
        const QString linkField = TextProperty(*object, field, PropertyKey::LinkField);
        // Stops endless recursion: if A has detail B and B has detail A, the second A is left out.
        // A detail without a linked object is left out too.
        if (childName.isEmpty() || chain.contains(childName.toUpper()))
            continue;
        TBizObject* child = GetBizObject(*FWindow.DM(), childName);
        TGridLevel* childLevel =
            level->AddLevel(level->Name() + QStringLiteral("_xYxYx_") + child->GetObjectName().toUpper(), child->GetCaption());
        // A detail with control flags 1 becomes cards. BuildCardView does not go into the child's
        // own details, so the branch ends there.
        if (IntegerProperty(*object, field, PropertyKey::ControlFlags) == 1) {
            BuildCardView(childLevel, childName, linkField);
        } else {
            TGridTableView* childView = BuildTableView(childLevel, childName, linkField, chain);
            TGridTableOptions childOptions = childView->Options();
            childOptions.HeaderAutoHeight = false;
            childOptions.Navigator = true;
            childView->SetOptions(childOptions);
            // The recursive call skips a field by its metadata name. This loop also hides a column
            // whose metadata name differs but whose database field is the link field, since it
            // would repeat the parent's key on every row.
            for (int column = 0; column < childView->ColumnCount(); ++column)
                if (childView->ColumnFieldName(column).compare(linkField, Qt::CaseInsensitive) == 0)
                    childView->SetColumnVisible(column, false);
        }
        // The parent side of the link is the field ID: a parent with ID 7 is matched with child
        // records whose link field holds 7.
        childLevel->SetDetailKeys(QStringLiteral("ID"), linkField);
        if (TDataSet* childData = child->GetDataSet())
            childData->SetIndexFieldNames(linkField);
        ++details;
    }
    // Taken out again on the way back, so the chain holds ancestors only and the same object may
    // still appear in another branch.
    chain.remove(object->GetObjectName().toUpper());
    if (details > 0)
        FGrid->BindDetails(level);

    // Each level takes the mode of its own object, so a parent and its detail can differ. The
    // update bracket inside nests in the one opened at the start of this method.
    ApplyViewMode(*object, *view);
    // The count is attached to column 0, so a view without columns gets no summary.
    if (view->ColumnCount() > 0)
        view->SetSummaries({{0, TGridSummaryKind::Count, TGridSummaryPosition::Group, QStringLiteral("0")}});
    view->EndUpdate();
    return view;
}

// Follows BuildTableView for the fields of one record: skipped and hidden fields are left out, the
// tag keeps the field index, and the configurations stay in row order for the style function.
TGridCardView* TObjectViews::BuildCardView(TGridLevel* level, const QString& objectName, const QString& skippedField)
{
    TGridCardView* view = level->CreateCardView();
    view->setObjectName(QStringLiteral("cv_") + MakeComponentName(level->Name()));
    TBizObject* object = GetBizObject(*FWindow.DM(), objectName);
    TGridCardOptions options = CardTemplate();
    if (FlagsSet(object->Flags(), ObjectFlag::ReadOnly)) {
        options.Editing = false;
        options.Inserting = false;
        options.Deleting = false;
    }
    view->SetOptions(options);
    view->SetDataSet(object->GetDataSet());
    auto configs = std::make_shared<QVector<TColumnConfig>>();
    for (int i = 0; i < object->GetFieldCount(); ++i) {
        const QString field = object->GetFieldName(i);
        if (field.compare(skippedField, Qt::CaseInsensitive) == 0 || !Shown(*object, field))
            continue;
        const QString dbField = TextProperty(*object, field, PropertyKey::DbFieldName);
        const int row = view->AddRow(dbField.isEmpty() ? field : dbField);
        view->SetRowName(row, MakeComponentName(QStringLiteral("cardcol_") + objectName + field));
        view->SetRowTag(row, i);
        TColumnConfig config = ConfigureColumn(*object, field, KindOfField(*object, view->RowFieldName(row)));
        view->SetRowCaption(row, config.Caption);
        view->SetRowEditable(row, config.Editable);
        if (config.Properties.Kind == TEditorKind::LookupComboBox)
            view->SetRowDisplay(row, config.Properties);  // the name, not the key it holds
        if (config.Column.Visible)
            view->SetRowVisible(row, *config.Column.Visible);
        configs->append(config);
    }
    ConfigsOf(view) = *configs;
    view->SetContentStyle(ColumnStyles(configs));
    return view;
}

// Brings the view in line with the object's UseGridMode flag, so callers change the flag first.
// Operator mode allows no filtering, grouping or sorting in the view; analytics mode allows all
// three.
void TObjectViews::ApplyViewMode(TBizObject& object, TGridTableView& view)
{
    view.BeginUpdate();
    TGridTableOptions options = view.Options();
    const bool operatorMode = object.UseGridMode();
    // Every change of the options lays the rows out again: only real changes are made.
    if (options.Filtering == operatorMode || options.Grouping == operatorMode || options.Sorting == operatorMode) {
        options.Filtering = !operatorMode;
        options.Grouping = !operatorMode;
        options.Sorting = !operatorMode;
        view.SetOptions(options);
    }
    if (view.GridMode() != operatorMode)
        view.SetGridMode(operatorMode, operatorMode ? GridModeBuffer : 0);
    if (operatorMode)
        view.SetFooterVisible(false);
    view.EndUpdate();
}

// Asks before switching either way; Cancel returns before the object's flag is touched, and the
// guards above still restore the controls and the cursor.
void TObjectViews::SwitchLargeTableMode()
{
    TBizObject* object = FActiveObject;
    TGridTableView* view = FActiveTableView;
    if (!object || !view)
        return;
    TControlsDisabled disabled(object->GetDataSet());
    TLongOperation operation;
    if (object->UseGridMode()) {
        if (Dialogs().MessageBox(QStringLiteral("Вы переключаетесь в режим аналитики больших данных. Скорость работы "
                                                "может быть существенно замедленна."),
                                 ApplicationTitle(), TMsgIcon::Warning, TMsgButtons::OkCancel)
            != TMsgResult::Ok)
            return;
        object->SetUseGridMode(false);
    } else {
        if (Dialogs().MessageBox(QStringLiteral("Вы переключаетесь в режим \"Оператор\". Это повышает скорость работы, "
                                                "но сделает недоступными некоторые аналитические и агрегатные функции."),
                                 ApplicationTitle(), TMsgIcon::Warning, TMsgButtons::OkCancel)
            != TMsgResult::Ok)
            return;
        object->SetUseGridMode(true);
    }
    ApplyViewMode(*object, *view);
}

// ---- The active level -------------------------------------------------------------------------------

void TObjectViews::SyncActiveLevel()
{
    TGridLevel* level = FGrid->ActiveLevel();
    if (!level)
        return;
    FWindow.LabelCurrentLevel()->setText(QLatin1Char(' ') + level->Caption());
    const QString editorName = RecordEditorName(level->Name());
    // Reset first, so that a level without a record editor leaves no editor current and
    // UpdateNavigator disables every button.
    FCurrentEditor = nullptr;
    for (TVerticalGrid* editor : FWindow.PanelDetailVGrids()->findChildren<TVerticalGrid*>()) {
        const bool current = editor->objectName() == editorName;
        editor->setVisible(current);
        if (current) {
            // The layout follows the record editor's position: a single record when it stands
            // right of the grid, bands when it is above or below.
            editor->SetLayoutStyle(FWindow.VGPosition() == 0 ? TVerticalGridLayoutStyle::SingleRecord
                                                             : TVerticalGridLayoutStyle::Bands);
            FCurrentEditor = editor;
        }
    }
    UpdateNavigator();
    if (TDM* dm = FWindow.DM()) {
        // Operations of other objects remain in the menu but are hidden, so returning to an open
        // level only has to show its own again.
        for (TBOUserFuncAction* action : dm->ALUserFinctions())
            WindowAction(*action).setVisible(action->ObjectName().compare(level->Name(), Qt::CaseInsensitive) == 0);
        if (FActiveObject) {
            const bool filtered = !FActiveObject->Filter().ConditionText().isEmpty();
            if (TStatusPanels* bar = FWindow.SBar())
                bar->SetFilterPanelVisible(filtered);
            // The filter button is offered to administrators, on large tables, and whenever a
            // filter is in force, so that any user can reach a filter already applied.
            if (FWindow.SetFilterButton())
                FWindow.SetFilterButton()->setVisible(dm->UserIsAdmin() || FActiveObject->IsLargeTable() || filtered);
        }
    }
}

void TObjectViews::CreateRecordEditor(TGridLevel* level, TBizObject& object, const QString& objectName)
{
    QWidget* host = FWindow.PanelDetailVGrids()->findChild<QWidget*>(QStringLiteral("RecordEditors"));
    if (!host)
        host = FWindow.PanelDetailVGrids();
    TGridTableView* view = level->TableView();
    // The leading :: calls the free function; without it the name would resolve to this member.
    TVerticalGrid* editor = ::CreateRecordEditor(host, object, objectName, *view, ConfigsOf(view));
    if (host->layout())
        host->layout()->addWidget(editor);
    // Stays hidden until SyncActiveLevel finds that its name belongs to the active level.
    editor->hide();
    const QString path = RecordEditorLayoutPath(editor->objectName());
    QPointer<TVerticalGrid> guarded(editor);
    // The navigator's "Сохранить" and "Отмена" follow the state of the record being edited,
    // wherever the edit began (a cell of the grid, a row of the editor, a script).
    connect(editor, &TVerticalGrid::DataSetStateChanged, this, [this, guarded] {
        // Editors of other levels stay connected to their data sets, so a change of state there
        // must not touch the buttons of the editor on show.
        if (guarded && guarded == FCurrentEditor)
            UpdateNavigator();
    });
    connect(editor, &TVerticalGrid::CustomizationVisibleChanged, this, [guarded, path](bool visible) {
        if (!visible && guarded)
            SaveRecordEditorLayout(*guarded, path);
    });
    // Leaving the editor while its customisation form is open closes the form (which saves).
    connect(qApp, &QApplication::focusChanged, editor, [guarded](QWidget* old, QWidget* now) {
        if (!guarded || !guarded->CustomizationVisible() || !old || !guarded->isAncestorOf(old))
            return;
        // Moving within the editor or into the form is not leaving. The form is compared
        // separately because isAncestorOf is false for the widget itself. A null target, which Qt
        // reports when the application loses focus, counts as leaving and closes the form.
        if (now
            && (guarded->isAncestorOf(now) || (guarded->CustomizeForm() && guarded->CustomizeForm()->isAncestorOf(now))
                || now == static_cast<QWidget*>(guarded->CustomizeForm())))
            return;
        guarded->HideCustomization();
    });
}

// ---- The record navigator -------------------------------------------------------------------------

void TObjectViews::CreateNavigator()
{
    FNavigatorBar = FWindow.PanelDetailVGrids()->findChild<QToolBar*>(QStringLiteral("VGDBNav"));
    if (!FNavigatorBar)
        return;
    // Only inserting, editing, posting and cancelling are the navigator's; moving is the grid's.
    for (QAction* step : FNavigatorBar->actions())
        step->setVisible(false);
    struct TButton {
        const char* Caption;
        int Image;
    };
    // The order is fixed: the index goes to NavigatorExecute as its case number and is the one
    // UpdateNavigator uses to enable the action.
    const TButton buttons[] = {
        {"Новая запись", ActionImage::Add},
        {"Редактировать", ActionImage::Edit},
        {"Сохранить", ActionImage::Save},
        {"Отмена", ActionImage::Cancel},
    };
    TImageList* images = FWindow.ActionsImages();
    for (int i = 0; i < 4; ++i) {
        auto* action =
            new QAction(images ? images->Icon(buttons[i].Image) : QIcon(), QString::fromUtf8(buttons[i].Caption), FNavigatorBar);
        action->setToolTip(action->text());
        action->setObjectName(QStringLiteral("VGDBNavButton%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { NavigatorExecute(i); });
        FNavigatorBar->addAction(action);
        FNavigatorActions.append(action);
    }
    UpdateNavigator();
}

// Without a toolbar the action list is empty and nothing happens. A missing data set counts as
// browsing, so the save and cancel buttons test for the data set separately. Append and edit need
// the browse state, save and cancel need any other.
void TObjectViews::UpdateNavigator()
{
    if (FNavigatorActions.size() < 4)
        return;
    TVerticalGrid* editor = FCurrentEditor;
    TDataSet* dataSet = editor ? editor->DataSet() : nullptr;
    const bool browsing = !dataSet || dataSet->State() == TDataSetState::Browse;
    FNavigatorActions[0]->setEnabled(editor && editor->Inserting() && browsing);
    FNavigatorActions[1]->setEnabled(editor && editor->Editing() && browsing && dataSet && !dataSet->IsEmpty());
    FNavigatorActions[2]->setEnabled(dataSet && !browsing);
    FNavigatorActions[3]->setEnabled(dataSet && !browsing);
}

void TObjectViews::NavigatorExecute(int button)
{
    TVerticalGrid* editor = FCurrentEditor;
    TDataSet* dataSet = editor ? editor->DataSet() : nullptr;
    if (!dataSet)
        return;
    // A refused operation (EAbort: an event script, the read-only row) ends quietly.
    try {
        switch (button) {
        case 0:
            if (!editor->Inserting())
                return;
            editor->FocusFirstRow();
            dataSet->Append();
            break;
        case 1:
            if (!editor->Editing())
                return;
            dataSet->Edit();
            break;
        case 2:
            // CommitEdits comes first so that the value still in an open cell is part of the
            // record. If it fails, nothing is posted and the record stays in editing; the state is
            // read only after it.
            if (editor->CommitEdits() && dataSet->State() != TDataSetState::Browse)
                dataSet->Post();
            break;
        case 3:
            if (dataSet->State() != TDataSetState::Browse)
                dataSet->Cancel();
            break;
        default: break;
        }
    } catch (const EAbort&) {
    }
    UpdateNavigator();
}

// ---- Closing --------------------------------------------------------------------------------------------

void TObjectViews::CloseObjectViews(const QString& objectName)
{
    // Focus leaves the grid and the editor before they are destroyed. If the customisation form
    // was open and focus was in the editor, this also closes the form and so saves its layout.
    if (FWindow.NavBar())
        FWindow.NavBar()->setFocus();
    QMenu* menu = OperationsMenu(FWindow);
    TDM* dm = FWindow.DM();
    // Works on a copy of the list, since RemoveLevel changes the grid's own. An empty objectName
    // matches every level.
    const QList<TGridLevel*> levels = FGrid->Levels();
    for (int i = int(levels.size()) - 1; i >= 0; --i) {
        TGridLevel* level = levels[i];
        if (!objectName.isEmpty() && level->Name() != objectName)
            continue;
        if (menu && dm)
            for (QAction* action : menu->actions())
                if (const TBOUserFuncAction* operation = UserFuncActionOf(action);
                    operation && (objectName.isEmpty() || operation->ObjectName() == objectName))
                    menu->removeAction(action);
        // Histories are written while the view and its column configurations still exist; removing
        // the level comes last.
        if (TGridTableView* view = level->TableView(); view && dm) {
            try {
                PersistMruHistories(*dm, *GetBizObject(*dm, level->Name()), *view, ConfigsOf(view));
            } catch (const Exception&) {
                // A history that cannot be written is not worth keeping the view open for.
            }
        }
        if (TVerticalGrid* editor = RecordEditor(level->Name())) {
            if (FCurrentEditor == editor)
                FCurrentEditor = nullptr;
            // The editor lets go of its data set before it is deleted, and FCurrentEditor has been
            // cleared by then, so UpdateNavigator cannot reach a deleted editor.
            editor->SetDataSet(nullptr);
            delete editor;
        }
        FGrid->RemoveLevel(level);
    }
    // The object cache may be cleared once this method returns, so no pointer to an object or a
    // removed view is kept. Until the next opening SwitchLargeTableMode does nothing.
    FActiveTableView = nullptr;
    FActiveObject = nullptr;
    UpdateNavigator();
}
