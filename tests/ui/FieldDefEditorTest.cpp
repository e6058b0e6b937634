// The parameter editor page in the window: opened from "Управление" by administrators only,
// closing the object views and the cache; the tree, the field list with system fields first, the
// property grid's rows by data type and its locked rows; new fields entered through the grid and
// the bar "Свойства" reaching the object's table and views; deleting through the bar.

#include "ObjectViewTestSupport.h"

#include "bizobjects/FieldDefinitions.h"
#include "ui/FieldDefEditor.h"
#include "widgets/DBTreeList.h"
#include "widgets/EditorKinds.h"
#include "widgets/GridRowsModel.h"
#include "widgets/NavBar.h"
#include "widgets/StatusPanels.h"
#include "widgets/ToolBarManager.h"
#include "viewstore/cxGridViewStore.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

using namespace ObjectViewTest;

namespace {

namespace Column = Meta::FieldsColumn;

constexpr int ClientsId = 54;  // "clientsx", captioned "Клиенты", over the table clients

// The tests act as a user would, through actions, the tree's current node and the editors of the
// grid, and read the outcome from the datasets, the widgets and the database. A window has to be
// started first; OpenClients, Enter and Press rely on it.
class FieldDefEditorTest : public TObjectViewFixture {
protected:
    // An administrator's window on the installation with a system field of the clients and two
    // more rows in their table.
    TFmain& StartEditorWindow(const QString& login = QStringLiteral("ANONIMOUS"))
    {
        // The clients table already has one row, so these two make three, the number a later test
        // expects when a mandatory field is filled. The description is set because the stock row's
        // text would not show that the editor reads this column.
        return StartWindow({QStringLiteral("insert into clients values (2, 'Лютик'), (3, 'Василёк')"),
                            QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, "
                                           "displaylabel, flags, v_order) values (542, 54, 'id', 0, 3, 'Код', 128, 542)"),
                            QStringLiteral("update tavro_objects set description = 'Покупатели' where id = 54")},
                           login);
    }

    // "Управление" → "Редактор параметров", then the clients in the tree.
    TFieldDefEditor& OpenClients()
    {
        // The checks here are EXPECT and not ASSERT because an ASSERT needs a function returning
        // void, and this one returns a reference.
        TNavBarGroup* admin = Window().NavBar()->FindGroup(QStringLiteral("NBGAdmin"));
        EXPECT_NE(admin, nullptr);
        admin->Item(0)->Action()->trigger();
        TFieldDefEditor* editor = TFieldDefEditor::Find(Window());
        EXPECT_NE(editor, nullptr);
        QTreeWidgetItem* node = editor->ObjectTree()->NodeOfKey(ClientsId);
        EXPECT_NE(node, nullptr);
        // Making the node current is what selects the object: the definitions follow the tree, and
        // the field list then holds the fields of the clients.
        editor->ObjectTree()->Tree()->setCurrentItem(node);
        return *editor;
    }

    // What a user enters in a row of the property grid.
    void Enter(TFieldDefEditor& editor, const char* rowName, const TVariant& value)
    {
        TVerticalGridRow* row = editor.Row(QString::fromLatin1(rowName));
        ASSERT_NE(row, nullptr) << rowName;
        ASSERT_NE(row->Editor(), nullptr) << rowName;
        // The value is set first and the signal emitted after it, since the signal announces an
        // edit whose value must already be in the editor. The assertions above leave only this
        // helper, so a missing row does not stop the calling test.
        row->Editor()->SetValue(value);
        emit row->Editor()->ValueEdited();
    }

    // A button of the bar "Свойства": 0 Добавить, 1 Удалить, 2 Редактировать, 3 Сохранить, 4 Отмена.
    void Press(int button)
    {
        // The number is a position in the bar: the link at that place gives an item name, and the
        // item gives the action. Reordering the bar's links would change what each Press in these
        // tests does.
        TBar* bar = Window().BarManager()->FindBar(QStringLiteral("EditObjects"));
        Window().BarManager()->FindItem(bar->Link(button).ItemName)->Action()->trigger();
    }

    // Rows with a positive tag are the ones tied to a data type. The common prefix is cut, so
    // "cxDBVerticalGrid1max_value" is returned as "max_value", and the names keep the order of the
    // grid, which the expected lists must match.
    QStringList ShownTypedRows(TFieldDefEditor& editor)
    {
        QStringList shown;
        for (TVerticalGridRow* row : editor.PropertyGrid()->FlatRows())
            if (row->Tag() > 0 && row->Visible())
                shown << row->Name().mid(QStringLiteral("cxDBVerticalGrid1").size());
        return shown;
    }

    TVariant ColumnType(const QString& column)
    {
        return Scalar(QStringLiteral("select type from pragma_table_info('clients') where name = '%1'").arg(column));
    }
};

}  // namespace

TEST_F(FieldDefEditorTest, OpensFromTheAdministrationGroupClosingEveryViewAndTheCache)
{
    StartEditorWindow();
    Open(QStringLiteral("orders"));
    // The view, the cache and the store must be in use beforehand, or finding them empty
    // afterwards would prove nothing.
    ASSERT_FALSE(Views().Grid()->Levels().isEmpty());
    ASSERT_GT(Window().DM()->ObjectCache().Count(), 0);
    TGridViewStore* store = Window().GridViewStore();
    ASSERT_TRUE(store->Active());
    // The count is taken before the editor opens, so the check below demands exactly one save: the
    // layouts are stored once, and then the store lets go of its grid.
    const int saves = store->SaveCount();
    TFieldDefEditor& editor = OpenClients();
    EXPECT_EQ(store->SaveCount(), saves + 1);
    EXPECT_FALSE(store->Active());
    EXPECT_EQ(store->Grid(), nullptr);

    EXPECT_FALSE(Window().PanelObjectsEdit()->isHidden());
    EXPECT_TRUE(Window().PanelObjectLists()->isHidden());
    EXPECT_TRUE(Window().BarManager()->FindBar(QStringLiteral("EditObjects"))->Visible());
    EXPECT_FALSE(Window().BarManager()->FindBar(QStringLiteral("ShowObjects"))->Visible());
    EXPECT_TRUE(Views().Grid()->Levels().isEmpty());
    EXPECT_EQ(Window().DM()->ObjectCache().Count(), 0);
    EXPECT_TRUE(Window().ActiveLevelName().isEmpty());

    // The tree holds the editable objects (the root row's flags keep it out), by caption.
    QTreeWidget* tree = editor.ObjectTree()->Tree();
    EXPECT_EQ(tree->headerItem()->text(0), u"Объект");
    EXPECT_EQ(editor.ObjectTree()->NodeOfKey(1), nullptr);
    EXPECT_EQ(editor.ObjectTree()->NodeOfKey(ClientsId)->text(0), u"Клиенты");
    EXPECT_EQ(editor.Definitions().CurrentObjectId(), ClientsId);
    EXPECT_EQ(editor.ObjectDescription()->text(), u"Покупатели");

    // The list: the clients' data fields, the system field first in the colour of fields that
    // cannot be deleted.
    TGridTableView* list = editor.FieldList();
    // The two rows are the field 541 and the system field 542 added at the start. The system field
    // comes first although its id is the higher one.
    ASSERT_EQ(list->RowsModel()->rowCount(), 2);
    const int label = list->ColumnByField(QStringLiteral("displaylabel"));
    EXPECT_EQ(list->ColumnCaption(label), u"Параметр");
    EXPECT_FALSE(list->ColumnVisible(list->ColumnByField(QStringLiteral("flags"))));
    const QModelIndex first = list->RowsModel()->index(0, label);
    const QModelIndex second = list->RowsModel()->index(1, label);
    EXPECT_EQ(first.data().toString(), u"Код");
    EXPECT_EQ(second.data().toString(), u"Имя");
    EXPECT_EQ(first.data(Qt::BackgroundRole).value<QColor>(), ColorFromTColor(14013951));
    EXPECT_EQ(second.data(Qt::BackgroundRole).value<QColor>(), ColorFromTColor(14483151));
    EXPECT_FALSE(list->Options().Editing);
    EXPECT_EQ(list->TreeView()->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The list keeps its columns over the re-openings that follow the tree.
    for (qint64 object : {qint64(50), qint64(ClientsId)}) {
        editor.ObjectTree()->Tree()->setCurrentItem(editor.ObjectTree()->NodeOfKey(object));
        EXPECT_EQ(editor.Definitions().CurrentObjectId(), object);
        EXPECT_TRUE(list->TreeView()->isColumnHidden(list->ColumnByField(QStringLiteral("flags"))));
        EXPECT_EQ(list->TreeView()->model()->headerData(label, Qt::Horizontal).toString(), u"Параметр");
        EXPECT_NE(list->TreeView()->itemDelegateForColumn(list->ColumnByField(QStringLiteral("data_type"))), nullptr);
    }
    EXPECT_EQ(list->RowsModel()->rowCount(), 2);
}

TEST_F(FieldDefEditorTest, TreeHangsObjectsUnderTheirParentsAndFindsTypedCaptions)
{
    // The parents are changed before the window starts, so the tree meets all these shapes when it
    // is first filled: a plain child, a loop of two, a parent that does not exist and the root
    // value.
    StartWindow({QStringLiteral("update tavro_objects set parent = 54 where id = 55"),
                 QStringLiteral("update tavro_objects set parent = 51 where id = 50"),
                 QStringLiteral("update tavro_objects set parent = 50 where id = 51"),
                 QStringLiteral("update tavro_objects set parent = 999 where id = 52"),
                 QStringLiteral("update tavro_objects set parent = -2 where id = 53")});
    Window().Action(QStringLiteral("ActionEditObjects"))->trigger();
    TFieldDefEditor& editor = *TFieldDefEditor::Find(Window());
    TDBTreeList& tree = *editor.ObjectTree();
    struct TCase {
        qint64 Object;
        qint64 Parent;  // 0: a top node
    };
    // Objects 50 and 51 name each other, so taken literally neither could be reached from a top
    // node. The tree breaks the loop at 51, which becomes a top node, and 50 keeps its place under
    // it.
    const TCase cases[] = {
        {55, 54},  // under its parent
        {53, 0},   // the root value
        {52, 0},   // a parent that is no object
        {50, 51},  // two that name each other: the later one is a top node
        {51, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Object);
        QTreeWidgetItem* node = tree.NodeOfKey(c.Object);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent() ? tree.KeyOfNode(node->parent()) : 0, c.Parent);
    }
    // Typing a caption's beginning makes that object current, and its fields follow.
    tree.Tree()->setFocus();
    // This is the call a Qt item view makes for typed characters. Only the beginning of the
    // caption is given, and object 52 must become current in the definitions too, not just in the
    // tree.
    tree.Tree()->keyboardSearch(QStringLiteral("Плат"));
    EXPECT_EQ(editor.Definitions().CurrentObjectId(), 52);
    EXPECT_EQ(editor.Definitions().FieldDefs().RecordCount(), 2);
    // A move of the objects list moves the tree.
    ASSERT_TRUE(editor.Definitions().Objects().Locate(QStringLiteral("id"), TVariant(qint64(55))));
    EXPECT_EQ(tree.KeyOfNode(tree.Tree()->currentItem()), 55);
}

TEST_F(FieldDefEditorTest, OnlyAnAdministratorWithNoPendingEditOpensIt)
{
    StartEditorWindow(QStringLiteral("IVANOVA"));
    EXPECT_EQ(Window().NavBar()->FindGroup(QStringLiteral("NBGAdmin")), nullptr);
    // The group is missing for this user, but the action can still be triggered directly. It must
    // refuse by itself, before the editor is created or the field definitions are opened.
    Window().Action(QStringLiteral("ActionEditObjects"))->trigger();
    EXPECT_TRUE(Window().PanelObjectsEdit()->isHidden());
    EXPECT_EQ(TFieldDefEditor::Find(Window()), nullptr);
    EXPECT_FALSE(Window().DM()->ADOTFieldDefs().Active());
    // The first session has to end before the same fixture starts a window for another user.
    Stop();

    StartEditorWindow();
    TDataSet* orders = Open(QStringLiteral("orders")).DataSet();
    orders->Edit();
    orders->FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("правка"));
    // The answer is queued before the trigger because the question is asked while the action runs.
    // Cancel must keep the order in its edit state and leave the editor closed.
    Dialogs->QueueAnswer(TMsgResult::Cancel);
    Window().Action(QStringLiteral("ActionEditObjects"))->trigger();
    EXPECT_TRUE(Window().PanelObjectsEdit()->isHidden()) << "the pending edit was kept";
    EXPECT_EQ(orders->State(), TDataSetState::Edit);
}

TEST_F(FieldDefEditorTest, RowsOfTheFocusedFieldsDataTypeAreShown)
{
    struct TCase {
        int DataType;
        QStringList Rows;
    };
    // The names are compared in order. Types 2, 4 and 5 have no rows of their own, so for them the
    // grid must hide whatever the type before them showed.
    const TCase cases[] = {
        {1, {"IsFixedList", "FixListItems", "default_value"}},
        {2, {}},
        {3, {"max_value", "min_value", "defaultIntValue", "precession"}},
        {4, {}},
        {5, {}},
    };
    StartEditorWindow();
    TFieldDefEditor& editor = OpenClients();
    TDataSet& fields = editor.Definitions().FieldDefs();
    ASSERT_TRUE(fields.Locate(QStringLiteral("id"), TVariant(qint64(541))));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DataType);
        // The type is changed through the dataset because the grid's row for it cannot take the
        // focus on an existing field.
        fields.Edit();
        fields.FieldByName(Column::DataType).SetAsInteger(c.DataType);
        fields.Post();
        // Locating the field again keeps the checks on 541, wherever posting leaves the current
        // record.
        ASSERT_TRUE(fields.Locate(QStringLiteral("id"), TVariant(qint64(541))));
        editor.FilterRowsByDataType();
        EXPECT_EQ(ShownTypedRows(editor), c.Rows);
        // These two rows stay hidden for every type in the table.
        EXPECT_FALSE(editor.Row(QStringLiteral("cxDBVerticalGrid1displaywidth"))->Visible());
        EXPECT_FALSE(editor.Row(QStringLiteral("cxDBVerticalGrid1properties"))->Visible());
    }
    // While the data type's drop-down is open no typed row shows.
    auto* combo = qobject_cast<TImageComboEditor*>(editor.Row(QStringLiteral("cxDBVerticalGrid1edit_data_type"))->Editor());
    ASSERT_NE(combo, nullptr);
    // The window is shown first because the drop-down is opened for real, not simulated.
    Window().show();
    combo->ComboBox()->showPopup();
    // While the list is open the type counts as 0, which matches no typed row. Closing it brings
    // back 5, the type left by the last case of the loop.
    EXPECT_EQ(editor.DataTypeShown(), 0);
    EXPECT_TRUE(ShownTypedRows(editor).isEmpty());
    combo->ComboBox()->hidePopup();
    EXPECT_EQ(editor.DataTypeShown(), 5);
}

TEST_F(FieldDefEditorTest, TypeAndDecimalsTakeTheFocusOnlyWhileANewFieldIsEntered)
{
    StartEditorWindow();
    TFieldDefEditor& editor = OpenClients();
    TVerticalGridRow* type = editor.Row(QStringLiteral("cxDBVerticalGrid1edit_data_type"));
    TVerticalGridRow* decimals = editor.Row(QStringLiteral("cxDBVerticalGrid1precession"));
    TVerticalGridRow* textDefault = editor.Row(QStringLiteral("cxDBVerticalGrid1default_value"));
    EXPECT_FALSE(type->CanFocus());
    EXPECT_FALSE(decimals->CanFocus());
    // Adding puts the dataset into insert state, and that unlocks the two rows. For a saved field
    // they stay locked, since its column already exists with that type.
    Press(0);
    EXPECT_TRUE(type->CanFocus());
    EXPECT_TRUE(decimals->CanFocus());
    // A fixed list gives the default from its first line: the free default cannot be focused.
    EXPECT_TRUE(textDefault->CanFocus());
    // The lock follows the value as it is entered, without a save: 1 closes the free default at
    // once and 0 opens it again.
    Enter(editor, "cxDBVerticalGrid1IsFixedList", TVariant(qint64(1)));
    EXPECT_FALSE(textDefault->CanFocus());
    Enter(editor, "cxDBVerticalGrid1IsFixedList", TVariant(qint64(0)));
    EXPECT_TRUE(textDefault->CanFocus());
    // Cancelling drops the record being entered, so the rows lock again and the list is back to
    // its two fields.
    Press(4);
    EXPECT_FALSE(type->CanFocus());
    EXPECT_FALSE(decimals->CanFocus());
    EXPECT_EQ(editor.Definitions().FieldDefs().RecordCount(), 2);
}

TEST_F(FieldDefEditorTest, FieldsAddedToClientsShowInTheirObjectAndDeletingTakesTheColumnAlong)
{
    StartEditorWindow();
    TFieldDefEditor& editor = OpenClients();
    TDataSet& fields = editor.Definitions().FieldDefs();

    // A number with two decimals.
    Press(0);
    // The new record has its column name as soon as it is added. It is read now because the later
    // checks look for the column, the view's field and the definition row by this name.
    const QString amount = fields.FieldByName(Column::FldName).AsString();
    Enter(editor, "cxDBVerticalGrid1displaylabel", TVariant(QStringLiteral("Скидка")));
    // The type goes in before the decimals: a new field starts as type 1, and the decimals row
    // belongs to type 3.
    Enter(editor, "cxDBVerticalGrid1edit_data_type", TVariant(qint64(3)));
    EXPECT_EQ(editor.DataTypeShown(), 3);
    Enter(editor, "cxDBVerticalGrid1precession", TVariant(qint64(2)));
    Press(3);
    // Browse state means the save went through; a refused save would leave the record in insert
    // state, and the steps that follow would work on the wrong record.
    ASSERT_EQ(fields.State(), TDataSetState::Browse);
    EXPECT_EQ(ColumnType(amount).AsString().toLower(), u"float");

    // A mandatory text with a fixed list.
    Press(0);
    const QString kind = fields.FieldByName(Column::FldName).AsString();
    Enter(editor, "cxDBVerticalGrid1displaylabel", TVariant(QStringLiteral("Вид")));
    EXPECT_EQ(editor.DataTypeShown(), 1);
    Enter(editor, "cxDBVerticalGrid1IsFixedList", TVariant(qint64(1)));
    // Each line is one item. The newline at the end adds no empty third item, as the view's list
    // of two shows further down.
    Enter(editor, "cxDBVerticalGrid1FixListItems", TVariant(QStringLiteral("организация\nчастное лицо\n")));
    Enter(editor, "cxDBVerticalGrid1requied", TVariant(qint64(1)));
    Press(3);
    ASSERT_EQ(fields.State(), TDataSetState::Browse);
    EXPECT_EQ(ColumnType(kind).AsString().toLower(), u"varchar(255)");
    // The field is mandatory, so the rows already in the table need a value and get the first item
    // of the list: all three clients, the original one and the two added at the start.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from clients where %1 = 'организация'").arg(kind)).AsInteger(), 3);
    EXPECT_EQ(fields.RecordCount(), 4);

    // The object is built from the new definitions when it is opened next.
    TGridTableView& view = Open(QStringLiteral("clientsx"));
    EXPECT_TRUE(Window().PanelObjectsEdit()->isHidden());
    EXPECT_TRUE(Window().GridViewStore()->Active()) << "the named layouts come back with the object";
    EXPECT_FALSE(Window().BarManager()->FindBar(QStringLiteral("EditObjects"))->Visible());
    const int amountColumn = Column(view, amount);
    const int kindColumn = Column(view, kind);
    EXPECT_EQ(view.ColumnCaption(amountColumn), u"Скидка");
    EXPECT_EQ(view.ColumnCaption(kindColumn), u"Вид");
    EXPECT_EQ(Config(view, kind).Properties.Items, (QStringList{"организация", "частное лицо"}));
    EXPECT_TRUE(Config(view, kind).Properties.DropDownListStyle);

    // Back in the editor: deleting the number field asks, then drops the column with its row.
    OpenClients();
    ASSERT_TRUE(fields.Locate(QString(Column::FldName), TVariant(amount)));
    Dialogs->Clear();
    // The answer must be waiting before the button is pressed. The dialogs were cleared just
    // before, so the list of texts holds this one question and nothing from earlier steps.
    Dialogs->QueueAnswer(TMsgResult::Yes);
    Press(1);
    EXPECT_EQ(Dialogs->Texts(), QStringList{FieldDefinitionTexts::DeleteQuestion()}) << "only the field's own question";
    // Both halves have to go: the column from the table and its row from the definitions. One
    // without the other would leave a field with no data or data with no field.
    EXPECT_TRUE(ColumnType(amount).IsNull());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tavro_objects_fields where fld_name = '%1'").arg(amount)).AsInteger(),
              0);

    // The system field stays, with its message.
    ASSERT_TRUE(fields.Locate(QStringLiteral("id"), TVariant(qint64(542))));
    Dialogs->Clear();
    // No answer is queued, as the refusal is a message and not a question. Of the four fields only
    // the deleted number is gone, which leaves three.
    Press(1);
    EXPECT_EQ(Dialogs->Texts(), QStringList{FieldDefinitionTexts::SystemFieldRefused()});
    EXPECT_EQ(fields.RecordCount(), 3);
}

TEST_F(FieldDefEditorTest, RefusedColumnLeavesTheRecordBeingEnteredAndSaysWhyInTheStatusBar)
{
    StartEditorWindow();
    TFieldDefEditor& editor = OpenClients();
    TDataSet& fields = editor.Definitions().FieldDefs();
    Press(0);
    // The generated name is replaced with one the table already uses, so adding the column fails
    // in the database after the record itself was filled in properly.
    fields.FieldByName(Column::FldName).SetAsString(QStringLiteral("name"));  // the table has it
    Enter(editor, "cxDBVerticalGrid1displaylabel", TVariant(QStringLiteral("Имя ещё раз")));
    Press(3);
    // The user's entry survives the failure and can be corrected. No box opens; the reason goes to
    // the status bar, and no definition row may remain for the column that was not made.
    EXPECT_EQ(fields.State(), TDataSetState::Insert);
    EXPECT_TRUE(Dialogs->Records().isEmpty());
    EXPECT_FALSE(Window().SBar()->HintText().isEmpty());
    EXPECT_TRUE(editor.Row(QStringLiteral("cxDBVerticalGrid1edit_data_type"))->CanFocus()) << "still a new field";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tavro_objects_fields where displaylabel = 'Имя ещё раз'")).AsInteger(),
              0);
}

namespace {

// It derives from the plain window fixture because it runs on the built demo data and not on the
// small installation the other tests set up.
class DemoFieldDefEditorTest : public UiTest::TWindowFixture {};

}  // namespace

TEST_F(DemoFieldDefEditorTest, AdministratorAddsAndDeletesFieldsOfTheDemoClients)
{
    const QString bin = QStringLiteral(GMD_BINARY_DIR "/bin/");
    ASSERT_TRUE(QFile::exists(bin + QStringLiteral("gmd.mdb")));
    // The paths and the view factory must be set before Start, which reads them when it builds the
    // window.
    DataFile = bin + QStringLiteral("gmd.mdb");
    SettingsFile = bin + QStringLiteral("gmd.ini");
    ObjectViews = CreateObjectViews;
    TFmain* window = Start(QStringLiteral("admin"));
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    TDM& dm = *window->DM();
    // Each query gets a dataset of its own, so reading the database does not move the records the
    // editor is working on. No row gives null.
    auto scalar = [&](const QString& sql) {
        std::unique_ptr<TDataSet> work = dm.CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        return work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
    };
    // The number of demo clients is measured and not assumed. It has to be above zero, or the
    // comparisons with it further down would hold for an empty table as well.
    const qint64 clients = scalar(QStringLiteral("select count(*) from clients")).AsInteger();
    ASSERT_GT(clients, 0);

    window->Action(QStringLiteral("ActionEditObjects"))->trigger();
    TFieldDefEditor* editor = TFieldDefEditor::Find(*window);
    ASSERT_NE(editor, nullptr);
    // The id is looked up by the object's name, so the test does not depend on the numbering in
    // the demo data.
    const qint64 clientsId = scalar(QStringLiteral("select id from tavro_objects where obj_name = 'clients'")).AsInteger();
    editor->ObjectTree()->Tree()->setCurrentItem(editor->ObjectTree()->NodeOfKey(clientsId));
    ASSERT_EQ(editor->Definitions().CurrentTableName(), u"clients");
    TDataSet& fields = editor->Definitions().FieldDefs();
    auto enter = [&](const char* row, const TVariant& value) {
        TEditorWidget* input = editor->Row(QString::fromLatin1(row))->Editor();
        input->SetValue(value);
        emit input->ValueEdited();
    };

    // The numbers are those of the bar's buttons: 0 adds, 3 saves and 1 deletes.
    editor->NavigatorExecute(0);
    const QString bonus = fields.FieldByName(QStringLiteral("fld_name")).AsString();
    enter("cxDBVerticalGrid1displaylabel", TVariant(QStringLiteral("Бонус")));
    enter("cxDBVerticalGrid1edit_data_type", TVariant(qint64(3)));
    enter("cxDBVerticalGrid1precession", TVariant(qint64(2)));
    editor->NavigatorExecute(3);
    ASSERT_EQ(fields.State(), TDataSetState::Browse) << window->SBar()->HintText().toStdString();

    editor->NavigatorExecute(0);
    const QString segment = fields.FieldByName(QStringLiteral("fld_name")).AsString();
    enter("cxDBVerticalGrid1displaylabel", TVariant(QStringLiteral("Сегмент")));
    enter("cxDBVerticalGrid1IsFixedList", TVariant(qint64(1)));
    enter("cxDBVerticalGrid1FixListItems", TVariant(QStringLiteral("розница\nопт\n")));
    enter("cxDBVerticalGrid1requied", TVariant(qint64(1)));
    editor->NavigatorExecute(3);
    ASSERT_EQ(fields.State(), TDataSetState::Browse) << window->SBar()->HintText().toStdString();
    // The two fields differ in what existing rows get: the mandatory one is filled with its first
    // item in every client, while the optional number stays null in every client.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from clients where %1 = 'розница'").arg(segment)).AsInteger(), clients);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from clients where %1 is null").arg(bonus)).AsInteger(), clients);

    window->OpenObjectView(QStringLiteral("clients"));
    TGridTableView* view = TObjectViews::Of(*window).ActiveTableView();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->ColumnByField(bonus), 0);
    EXPECT_GE(view->ColumnByField(segment), 0);

    window->Action(QStringLiteral("ActionEditObjects"))->trigger();
    ASSERT_TRUE(fields.Locate(QStringLiteral("fld_name"), TVariant(bonus)));
    Dialogs->QueueAnswer(TMsgResult::Yes);
    editor->NavigatorExecute(1);
    EXPECT_TRUE(scalar(QStringLiteral("select type from pragma_table_info('clients') where name = '%1'").arg(bonus)).IsNull());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tavro_objects_fields where fld_name = '%1'").arg(bonus)).AsInteger(),
              0);
    // The session has to end before the check, because the working copy is in use as long as the
    // window is open.
    Stop();
    EXPECT_TRUE(TempEntries().isEmpty()) << "the working copy goes, the demo data file is left as it was";
}
