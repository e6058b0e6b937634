// The object views: columns and editors generated from the field entries, colours, rights and
// flags, details and cards, the large-table mode switch, editing through the business object.

#include "ObjectViewTestSupport.h"

#include "ui/UserFuncActions.h"
#include "widgets/CardView.h"
#include "widgets/ComponentText.h"
#include "widgets/EditorDelegate.h"
#include "widgets/EditorWidget.h"
#include "widgets/GridRowsModel.h"

#include <QAction>
#include <QMenu>

#include "widgets/ToolBarManager.h"
#include <QLabel>
#include <QTreeView>

using namespace ObjectViewTest;

namespace {

// Opens objects in a real main window over a freshly built SQLite file and checks what the grid,
// the record editor and the menus make of the stored entries. StartWindow comes first in the
// window tests, as the other helpers reach through the window it creates; its optional statements
// change the rows before the window reads them. Open then gives the table view, Column and Config
// lead to a column and its editor settings, and Scalar reads the database to prove that an action
// got there. The colour rules are tested without a window, as a plain function of type, flags,
// value and time.
class ObjectViews : public TObjectViewFixture {};

// Expected editor of one column. With HasEditor false the column uses the field's default, and
// Kind is not compared.
struct TEditorCase {
    const char* Field;
    TEditorKind Kind;
    bool HasEditor;
};

// The flags named in the table are the ControlFlags of OrderEntries. For numbers the low bits
// choose the editor and the higher ones the red rule: amount has 1 + 16, so bit 1 gives the spin
// editor and 16 the colour.
TEST_F(ObjectViews, EachFieldEntryGetsTheEditorOfItsDataTypeAndFlags)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("orders"));
    const TEditorCase cases[] = {
        {"title", TEditorKind::ComboBox, true},        // text, bits 1 + 2: the fixed list wins
        {"note", TEditorKind::MRUEdit, true},          // text, bit 2
        {"code", TEditorKind::ButtonEdit, true},       // text with a component text
        {"locked", TEditorKind::Text, false},          // text, no editor flag: the field's default
        {"photo", TEditorKind::Image, true},           // image, bit 1
        {"amount", TEditorKind::SpinEdit, true},       // number, 1 + 16
        {"status", TEditorKind::ImageComboBox, true},  // number, 2 + 48
        {"qty", TEditorKind::SpinEdit, false},         // number, no flags: the default (an integer field)
        {"due", TEditorKind::DateEdit, true},          // date
        {"client_id", TEditorKind::LookupComboBox, true},
    };
    for (const TEditorCase& c : cases) {
        SCOPED_TRACE(c.Field);
        const TColumnConfig& config = Config(view, QString::fromLatin1(c.Field));
        EXPECT_EQ(config.HasEditor, c.HasEditor);
        if (c.HasEditor) {
            EXPECT_EQ(config.Properties.Kind, c.Kind);
        }
        // The cast gives null for a column without an editor of its own, so the delegate must be
        // present exactly when HasEditor is set.
        auto* delegate = qobject_cast<TEditorDelegate*>(view.ColumnDelegate(Column(view, QString::fromLatin1(c.Field))));
        EXPECT_EQ(delegate != nullptr, c.HasEditor);
    }
    const TColumnConfig& title = Config(view, QStringLiteral("title"));
    EXPECT_TRUE(title.Properties.DropDownListStyle);
    // The stored list is "Стол", "Стул" with a line break after each; the last break must not
    // produce an empty third item.
    EXPECT_EQ(title.Properties.Items, (QStringList{"Стол", "Стул"}));
    const TColumnConfig& note = Config(view, QStringLiteral("note"));
    EXPECT_FALSE(note.Properties.ShowEllipsis);
    EXPECT_EQ(note.Properties.MaxItemCount, 16);
    EXPECT_EQ(note.Properties.Items, (QStringList{"первый", "второй"}));
    const TColumnConfig& status = Config(view, QStringLiteral("status"));
    // Asserted, not expected, since the next two lines read element 1.
    ASSERT_EQ(status.Properties.ImageItems.size(), 2);
    // The entry stores the lines "1=Новый" and "2=Готов". The part before the equals sign becomes
    // the value, here the number 2, and the rest becomes the description.
    EXPECT_EQ(status.Properties.ImageItems[1].Value.AsInteger(), 2);
    EXPECT_EQ(status.Properties.ImageItems[1].Description, u"Готов");
    const TColumnConfig& client = Config(view, QStringLiteral("client_id"));
    // The entry names the object clientsx and the field name: the column stores the key ID and
    // displays that field.
    EXPECT_EQ(client.Properties.KeyFieldNames, u"ID");
    EXPECT_EQ(client.Properties.ListFieldNames, u"name");
    ASSERT_NE(client.Properties.ListSource, nullptr);
    EXPECT_NE(client.Properties.ListSource, Object(QStringLiteral("clientsx")).GetDataSet()) << "a clone, not the object's own";
    EXPECT_FALSE(Config(view, QStringLiteral("due")).Properties.ShowTime);
}

// Names are joined from a prefix, the object name and the field name in capitals: "col_" with
// "orders" and "TITLE" gives col_ordersTITLE. Renaming any part changes what is found by these
// names.
TEST_F(ObjectViews, ColumnsAreNamedTaggedAndCaptionedFromTheirEntries)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("orders"));
    EXPECT_EQ(view.objectName(), u"gv_orders");
    const int title = Column(view, QStringLiteral("title"));
    EXPECT_EQ(view.ColumnName(title), u"col_ordersTITLE");
    EXPECT_EQ(view.ColumnCaption(title), u"Товар");
    // The tag leads from a column back to its field in the business object, without going through
    // the column name.
    EXPECT_EQ(Object(QStringLiteral("orders")).GetFieldName(view.ColumnTag(title)), u"TITLE");
    EXPECT_EQ(view.ColumnMinWidth(title), 30);
    // Details, events and code make no columns.
    EXPECT_EQ(view.ColumnByField(QStringLiteral("items")), -1);
    EXPECT_EQ(view.ColumnByField(QStringLiteral("PressCode")), -1);
    // The read-only flag: no editing, grey text.
    const int locked = Column(view, QStringLiteral("locked"));
    EXPECT_FALSE(view.ColumnEditable(locked));
    EXPECT_TRUE(Config(view, QStringLiteral("locked")).ReadOnlyStyle);
    // Row 0 is enough: the grey colour comes from the column, not from the cell's value.
    const QModelIndex cell = view.DataModel()->index(0, locked);
    EXPECT_EQ(view.DataModel()->data(cell, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(Window().LabelCurrentLevel()->text(), u" Заказы");
}

// One probe of a rule: the entry's data type and flags, the cell value, and whether the text must
// turn red.
struct TColourCase {
    int DataType;
    int Flags;
    TVariant Value;
    bool Red;
};

// For numbers (type 3) 16 means below zero, 32 zero and 48 above zero; for dates (type 4) 16 means
// before today, 32 today and 48 after today's midnight. 48 is a rule of its own and not 16 and 32
// together, since a zero under it stays plain. Low editor bits do not disturb the rule, and text
// (type 1) has none.
TEST(ColumnColours, RulesHoldAtTheirBoundaries)
{
    const QDate today = QDate::currentDate();
    // A fixed hour makes the result independent of when the test runs. At 15:00 the value midnight
    // already lies in the past, yet under flag 16 it must not be red: the limit is the start of
    // the day, not the present moment.
    const TDateTime now = EncodeDateTime(QDateTime(today, QTime(15, 0)));
    const TDateTime midnight = EncodeDate(today);
    // Null and unreadable text count as zero for numbers, so flag 32 turns them red; for dates
    // they match no rule tested here. Dates are counted in days: midnight - 0.0001 is about nine
    // seconds before today and red under 16, while midnight + 0.0001 is red under 48 although it
    // is still today.
    const TColourCase cases[] = {
        {3, 16, TVariant(-0.01), true},
        {3, 16, TVariant(0), false},
        {3, 16, TVariant::Null(), false},
        {3, 1 + 16, TVariant(-3), true},
        {3, 32, TVariant(0), true},
        {3, 32, TVariant::Null(), true},
        {3, 32, TVariant(1), false},
        {3, 32, TVariant(QStringLiteral("abc")), true},
        {3, 48, TVariant(0.01), true},
        {3, 48, TVariant(0), false},
        {3, 2 + 48, TVariant(-1), false},
        {3, 0, TVariant(-1), false},
        {4, 16, TVariant::FromDateTime(midnight - 0.0001), true},
        {4, 16, TVariant::FromDateTime(midnight), false},
        {4, 32, TVariant::FromDateTime(midnight), true},
        {4, 32, TVariant::FromDateTime(midnight + 0.99), true},
        {4, 32, TVariant::FromDateTime(midnight + 1), false},
        {4, 32, TVariant::FromDateTime(midnight - 0.01), false},
        {4, 48, TVariant::FromDateTime(midnight), false},
        {4, 48, TVariant::FromDateTime(midnight + 0.0001), true},
        {4, 48, TVariant::FromDateTime(midnight + 5), true},
        {4, 48, TVariant::Null(), false},
        {4, 32, TVariant(QStringLiteral("не дата")), false},
        {1, 48, TVariant(5), false},
    };
    for (const TColourCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 flags %2 value %3")
                         .arg(c.DataType)
                         .arg(c.Flags)
                         .arg(c.Value.IsNull() ? "null" : c.Value.AsString())
                         .toStdString());
        EXPECT_EQ(ColourRuleHolds(ColourRuleOf(c.DataType, c.Flags), c.Value, now), c.Red);
    }
}

// Order 1 has amount -5 and is due today, so both its cells are red. Order 2 has 7 and yesterday,
// which miss both rules.
TEST_F(ObjectViews, RedCellsFollowTheColumnRulesAndGroupRowsStayPlain)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("orders"));
    TDataSetModel* model = view.DataModel();
    const int amount = Column(view, QStringLiteral("amount"));  // red below 0
    const int due = Column(view, QStringLiteral("due"));        // red today
    const int row1 = model->RowOfRecord(1);                     // -5, today
    const int row2 = model->RowOfRecord(2);                     // 7, yesterday
    // Looks at the text colour the model reports for a cell, so nothing has to be painted.
    auto red = [&](int row, int column) {
        return model->data(model->index(row, column), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
    };
    EXPECT_TRUE(red(row1, amount));
    EXPECT_FALSE(red(row2, amount));
    EXPECT_TRUE(red(row1, due));
    EXPECT_FALSE(red(row2, due));
    EXPECT_EQ(model->data(model->index(row1, amount), Qt::BackgroundRole).value<QColor>(), ColorFromTColor(15527167));

    // Grouping puts a group row at the top of the rows model, in front of the records.
    view.SetGrouping({Column(view, QStringLiteral("title"))});
    TGridRowsModel* rows = view.RowsModel();
    ASSERT_GT(rows->rowCount(), 0);
    // Asks the group row in the very column that has a red rule; the rule belongs to record cells
    // and must not spread to it.
    const QModelIndex group = rows->index(0, amount);
    EXPECT_EQ(rows->data(group, GridRole::RowKind).toInt(), int(TGridRowKind::Group));
    EXPECT_NE(rows->data(group, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

// Four orders now point to clients 1, 1, 2 and 3. Sorted by key they would read 1, 1, 2, 3, but by
// name client 1, Ромашка, comes last, so the two orders cannot be confused.
TEST_F(ObjectViews, LookupColumnsSortAndGroupByTheNamesTheyShow)
{
    StartWindow({"insert into clients values (2, 'Астра'), (3, 'Берёза')",
                 "insert into orders (id, title, client_id) values (3, 'Стол', 2), (4, 'Стул', 3)"});
    TGridTableView& view = Open(QStringLiteral("orders"));
    const int client = Column(view, QStringLiteral("client_id"));
    TGridRowsModel* rows = view.RowsModel();
    auto keys = [&] {
        QList<qint64> order;
        // Goes from the displayed row back to its source row and reads the stored key, not the
        // name on display.
        for (int row = 0; row < rows->rowCount(); ++row)
            order << view.DataModel()->RecordValue(rows->SourceRow(rows->index(row, 0)), client).AsInteger();
        return order;
    };
    view.SetSorting({{client, TGridSortOrder::Ascending}});
    EXPECT_EQ(keys(), (QList<qint64>{2, 3, 1, 1})) << "Астра, Берёза, Ромашка, Ромашка; not the keys in their own order";
    // Clears the sorting first, so that the order of the groups below is the work of the grouping
    // alone.
    view.SetSorting({});
    view.SetGrouping({client});
    // Four records in three groups give three rows, because the groups start collapsed.
    ASSERT_EQ(rows->rowCount(), 3);
    QStringList captions;
    for (int row = 0; row < rows->rowCount(); ++row)
        captions << rows->index(row, 0).data().toString();
    // A group caption joins the column's label, the displayed name and the number of records in
    // the group.
    EXPECT_EQ(captions, (QStringList{"Клиент : Астра (1)", "Клиент : Берёза (1)", "Клиент : Ромашка (2)"}));
    // The values a column filter offers are the names too.
    EXPECT_EQ(rows->DistinctTexts(client), (QStringList{"Астра", "Берёза", "Ромашка"}));
}

// The orders entries items and payments each become a level below orders. A level name is the
// parent's name, the separator _xYxYx_ and the field name in capitals.
TEST_F(ObjectViews, DetailsOpenUnderTheMasterAsTableAndCardsWithTheLinkColumnHidden)
{
    StartWindow();
    Open(QStringLiteral("orders"));
    TGridLevel* level = Views().Grid()->FindLevel(QStringLiteral("orders"));
    ASSERT_EQ(level->Levels().size(), 2);
    EXPECT_TRUE(level->DetailTabsShown());
    // Levels follow the order of the entries: items has id 511 and payments 512, and the id also
    // serves as v_order.
    TGridLevel* items = level->Levels()[0];
    TGridLevel* payments = level->Levels()[1];
    EXPECT_EQ(items->Name(), u"orders_xYxYx_ITEMS");
    EXPECT_EQ(items->Caption(), u"Позиции");
    // The link comes from the entry's linkfield on the detail side and from the key ID on the
    // master side.
    EXPECT_EQ(items->DetailKeyField(), u"order_id");
    EXPECT_EQ(items->MasterKeyField(), u"ID");
    // controlflags 0: a table; its link column is skipped, and any column bound to it hidden.
    ASSERT_NE(items->TableView(), nullptr);
    EXPECT_EQ(items->TableView()->ColumnByField(QStringLiteral("order_id")), -1);
    EXPECT_TRUE(items->TableView()->Options().Navigator);
    EXPECT_FALSE(items->TableView()->Options().HeaderAutoHeight);
    // The detail leading back to orders is cut off.
    EXPECT_TRUE(items->Levels().isEmpty());
    // controlflags 1: cards.
    ASSERT_NE(payments->CardView(), nullptr);
    EXPECT_EQ(payments->CardView()->objectName(), u"cv_orders_xYxYx_PAYMENTS");
    EXPECT_EQ(payments->CardView()->RowByField(QStringLiteral("order_id")), -1);
    // The first card row is paid, because order_id, the entry before it, is the link column and is
    // left out.
    EXPECT_EQ(payments->CardView()->RowName(0), u"cardcol_paymentsPAID");
    // The detail data is indexed by the link field, the one that ties its rows to the master
    // record.
    EXPECT_EQ(Object(QStringLiteral("items")).GetDataSet()->IndexFieldNames(), u"order_id");

    // Expanding the first order shows its two items.
    TGridTableView* master = level->TableView();
    // Record 1 is order 1, which owns two of the three rows in items; the third belongs to order 2
    // and must not appear.
    master->ExpandRecord(1);
    QWidget* details = master->DetailWidget(1);
    ASSERT_NE(details, nullptr);
    auto* itemsView = details->findChild<TGridTableView*>();
    ASSERT_NE(itemsView, nullptr);
    EXPECT_EQ(itemsView->DataModel()->rowCount(), 2);
}

// Follows the path buyers, orders, items. No object repeats on it before the "back" entry of
// items, so the orders level keeps both its details here.
TEST_F(ObjectViews, TwoLevelsOfDetailsAndOneDetailWithoutTabs)
{
    StartWindow();
    Window().OpenObjectView(QStringLiteral("buyers"));
    TGridLevel* level = Views().Grid()->FindLevel(QStringLiteral("buyers"));
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Levels().size(), 1);
    // A single detail needs no tabs to choose from; orders, with two, shows them.
    EXPECT_FALSE(level->DetailTabsShown());
    TGridLevel* orders = level->Levels()[0];
    EXPECT_EQ(orders->Name(), u"buyers_xYxYx_ORDERS");
    // The orders' own details come along, one level further down.
    ASSERT_EQ(orders->Levels().size(), 2);
    EXPECT_EQ(orders->Levels()[0]->Name(), u"buyers_xYxYx_ORDERS_xYxYx_ITEMS");
    // Opened on its own, orders shows client_id as a lookup column. Under buyers the same field is
    // the link to the master and is left out.
    EXPECT_EQ(orders->TableView()->ColumnByField(QStringLiteral("client_id")), -1);
}

TEST_F(ObjectViews, ReopeningActivatesTheLevelAndClosingRemovesIt)
{
    StartWindow();
    // The window opens the start object by itself, so the later count is measured from here and
    // not from zero.
    const qsizetype startLevels = Views().Grid()->Levels().size();  // the role's start object
    Open(QStringLiteral("orders"));
    Open(QStringLiteral("journal"));
    EXPECT_EQ(Views().Grid()->ActiveLevel()->Name(), u"journal");
    // Opens orders a second time with an extra text, which must end up in the label after the
    // caption.
    Window().OpenObjectView(QStringLiteral("orders"), QStringLiteral("за неделю"));
    // Two levels more, not three: the second opening of orders uses the level that exists.
    EXPECT_EQ(Views().Grid()->Levels().size(), startLevels + 2);
    EXPECT_EQ(Views().Grid()->ActiveLevel()->Name(), u"orders");
    EXPECT_EQ(Window().LabelCurrentLevel()->text(), u" Заказы: за неделю");
    // isVisibleTo asks about the editor relative to its panel, so the answer does not depend on
    // the window being on screen.
    EXPECT_TRUE(Views().RecordEditor(QStringLiteral("orders"))->isVisibleTo(Window().PanelDetailVGrids()));
    EXPECT_FALSE(Views().RecordEditor(QStringLiteral("journal"))->isVisibleTo(Window().PanelDetailVGrids()));

    // Closes the start object's level too, which is why the list must be empty rather than back at
    // its starting size.
    Window().CloseObjectViews();
    EXPECT_TRUE(Views().Grid()->Levels().isEmpty());
    EXPECT_EQ(Views().RecordEditor(QStringLiteral("orders")), nullptr);
    EXPECT_EQ(Views().ActiveTableView(), nullptr);
}

// One set of rights and what it must allow. The statements run last in MakeDatabase, so they can
// change rows already written: id 60 is the operation that gives role 11 the orders, and id 50 is
// the orders object.
struct TRightsCase {
    const char* Name;
    QStringList Statements;
    bool Editing, Inserting, Deleting, NewItemRow;
};

// The new item row follows ac_add, not ac_edit: without ac_edit it stays. Object flag 1 bars every
// change in both places, while flag 2 takes editing and the new item row from the grid and leaves
// the record editor free.
TEST_F(ObjectViews, RightsAndObjectFlagsLimitTheGridAndTheRecordEditor)
{
    const TRightsCase cases[] = {
        {"all rights", {}, true, true, true, true},
        {"no ac_edit", {"update tavro_views set ac_edit=0 where id=60"}, false, true, true, true},
        {"no ac_add", {"update tavro_views set ac_add=0 where id=60"}, true, false, true, false},
        {"no ac_delete", {"update tavro_views set ac_delete=0 where id=60"}, true, true, false, true},
        {"read-only object", {"update tavro_objects set flags=1 where id=50"}, false, false, false, false},
        {"no grid editing", {"update tavro_objects set flags=2 where id=50"}, false, true, true, false},
    };
    for (const TRightsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartWindow(c.Statements);
        TGridTableView& view = Open(QStringLiteral("orders"));
        EXPECT_EQ(view.Options().Editing, c.Editing);
        EXPECT_EQ(view.Options().NewItemRow, c.NewItemRow);
        EXPECT_EQ(view.Options().Deleting, c.Deleting);
        TVerticalGrid* editor = Views().RecordEditor(QStringLiteral("orders"));
        ASSERT_NE(editor, nullptr);
        // The case is recognised by its name, so the text here and the one in the table must stay
        // the same.
        const bool objectFlag2 = QString::fromLatin1(c.Name) == u"no grid editing";
        // The record editor keeps editing when only the grid is barred from it.
        EXPECT_EQ(editor->Editing(), c.Editing || objectFlag2);
        EXPECT_EQ(editor->Inserting(), c.Inserting);
        EXPECT_EQ(editor->Deleting(), c.Deleting);
        if (objectFlag2) {
            EXPECT_FALSE(view.Options().ImmediateEditor);
        }
        // Ends this window before the next round, where MakeDatabase removes the file and builds
        // it anew under the same path.
        Windows.reset();
    }
}

// The journal object carries flag 4, which makes it a large table, and so it opens in grid mode.
// Each switch asks first, and the object and its view must change together or not at all.
TEST_F(ObjectViews, LargeTableModeAsksBothWaysAndCancelChangesNothing)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("journal"));
    TBizObject& journal = Object(QStringLiteral("journal"));
    QAction* mode = Window().Action(QStringLiteral("ActionLargeTableMode"));
    ASSERT_TRUE(journal.IsLargeTable());
    EXPECT_TRUE(mode->isVisible());
    EXPECT_TRUE(journal.UseGridMode());
    EXPECT_TRUE(view.GridMode());
    EXPECT_FALSE(view.Options().Sorting);

    // Answers are queued before the trigger, because the question is asked and answered while the
    // action runs.
    Dialogs->QueueAnswer(TMsgResult::Cancel);
    mode->trigger();
    // Asserted, as the next lines read record 0.
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, u"Вы переключаетесь в режим аналитики больших данных. Скорость работы может "
                                          "быть существенно замедленна.");
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Warning);
    EXPECT_EQ(Dialogs->Records()[0].buttons, TMsgButtons::OkCancel);
    EXPECT_TRUE(journal.UseGridMode());
    EXPECT_TRUE(view.GridMode());

    Dialogs->QueueAnswer(TMsgResult::Ok);
    mode->trigger();
    EXPECT_FALSE(journal.UseGridMode());
    EXPECT_FALSE(view.GridMode());
    // Sorting was off in grid mode and returns with the full data.
    EXPECT_TRUE(view.Options().Sorting);
    EXPECT_TRUE(view.Options().Grouping);
    // Groups by the first column now, so that the end of the test can see whether this choice
    // survives a switch there and back.
    view.SetGrouping({0});

    Dialogs->QueueAnswer(TMsgResult::Ok);
    mode->trigger();
    EXPECT_EQ(Dialogs->Records().last().text, u"Вы переключаетесь в режим \"Оператор\". Это повышает скорость работы, но "
                                              "сделает недоступными некоторые аналитические и агрегатные функции.");
    EXPECT_TRUE(journal.UseGridMode());
    EXPECT_TRUE(view.GridMode());
    EXPECT_FALSE(view.FooterVisible());

    // Back to analytics: the grouping made before comes back.
    Dialogs->QueueAnswer(TMsgResult::Ok);
    mode->trigger();
    EXPECT_EQ(view.Grouping(), QVector<int>{0});

    // The orders object is not a large table, so the action has nothing to switch and disappears.
    Open(QStringLiteral("orders"));
    EXPECT_FALSE(mode->isVisible());
}

// The link runs over two entries: code holds the name PressCode in its properties, and the entry
// PressCode holds an SQL update that sets the note of order 1 to "нажата".
TEST_F(ObjectViews, ButtonOfAButtonEditorRunsTheScriptNamedByTheEntry)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("orders"));
    const TColumnConfig& code = Config(view, QStringLiteral("code"));
    ASSERT_EQ(code.Properties.Kind, TEditorKind::ButtonEdit);
    // Calling an empty std::function throws, so the handler is checked before it is used.
    ASSERT_TRUE(bool(code.Properties.OnButtonClick));
    code.Properties.OnButtonClick(0);
    // Reads the table itself, which proves that the script ran and not merely that a handler was
    // called.
    EXPECT_EQ(Scalar(QStringLiteral("select note from orders where id=1")).AsString(), u"нажата");
    // The record editor's row clicks through the same handler.
    TVerticalGridRow* row = Views().RecordEditor(QStringLiteral("orders"))->FindRow(QStringLiteral("row_ordersCODE"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(bool(row->Properties().OnButtonClick));
}

// The last two values of each inserted row are the rights to see and to edit: 0, 1 hides field
// 510, qty, and 1, 0 leaves field 501, title, visible but locked. Both rights must hold in the
// grid and in the record editor.
TEST_F(ObjectViews, FieldRightsHideAColumnOrMakeItGrey)
{
    // Role 11: quantity not visible, title not editable.
    StartWindow({"insert into tavro_fields_access values (1, 510, 11, 0, 1)",
                 "insert into tavro_fields_access values (2, 501, 11, 1, 0)"});
    TGridTableView& view = Open(QStringLiteral("orders"));
    EXPECT_EQ(view.ColumnByField(QStringLiteral("qty")), -1);
    TVerticalGrid* editor = Views().RecordEditor(QStringLiteral("orders"));
    EXPECT_EQ(editor->FindRow(QStringLiteral("row_ordersQTY")), nullptr);
    const int title = Column(view, QStringLiteral("title"));
    EXPECT_FALSE(view.ColumnEditable(title));
    EXPECT_TRUE(Config(view, QStringLiteral("title")).ReadOnlyStyle);
    EXPECT_FALSE(editor->FindRow(QStringLiteral("row_ordersTITLE"))->CanFocus());
    // The fixed list stays the column's editor; only editing is barred.
    EXPECT_EQ(Config(view, QStringLiteral("title")).Properties.Kind, TEditorKind::ComboBox);
}

// The operation comes from the entry MarkDone of the orders object. It enters the menu when orders
// is opened, is hidden while another object is active, and leaves the menu when the views are
// closed.
TEST_F(ObjectViews, UserOperationsSitInTheOperationsMenuAndShowForTheirLevelOnly)
{
    StartWindow();
    Open(QStringLiteral("orders"));
    // Found by its text, which is the entry's label.
    TBOUserFuncAction* markDone = nullptr;
    for (TBOUserFuncAction* action : Window().DM()->ALUserFinctions())
        if (action->text() == u"Отметить выполненным")
            markDone = action;
    ASSERT_NE(markDone, nullptr);
    QMenu* menu = Window().BarManager()->FindItem(QStringLiteral("dxBarUserFunctions"))->Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(&WindowAction(*markDone)));
    EXPECT_TRUE(WindowAction(*markDone).isVisible());
    // Changing the level hides the action but does not remove it; the journal has no such entry.
    Open(QStringLiteral("journal"));
    EXPECT_FALSE(WindowAction(*markDone).isVisible());
    Open(QStringLiteral("orders"));
    EXPECT_TRUE(WindowAction(*markDone).isVisible());
    // Counts the action instead of asking whether it is there, since contains would also accept a
    // duplicate.
    EXPECT_EQ(menu->actions().count(&WindowAction(*markDone)), 1) << "re-opening adds no second button";
    WindowAction(*markDone).trigger();
    EXPECT_EQ(Scalar(QStringLiteral("select note from orders where id=1")).AsString(), u"готово");
    // Hiding is not enough at this point: the action must leave the menu together with the level.
    Window().CloseObjectViews();
    EXPECT_FALSE(menu->actions().contains(&WindowAction(*markDone)));
}

// Writes amount through the delegate and qty straight through the model. Both changes gather in
// one edit of order 2 and reach the table with a single Post.
TEST_F(ObjectViews, EditingInTheGridPostsThroughTheBusinessObject)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("orders"));
    TDataSetModel* model = view.DataModel();
    const int qty = Column(view, QStringLiteral("qty"));
    const int row = model->RowOfRecord(2);
    // The way the grid writes a cell: the column's delegate, its editor and the model.
    auto* delegate = qobject_cast<TEditorDelegate*>(view.ColumnDelegate(Column(view, QStringLiteral("amount"))));
    ASSERT_NE(delegate, nullptr);
    const QModelIndex amount = model->index(row, Column(view, QStringLiteral("amount")));
    // Takes the place of the grid as the parent of the cell editor.
    QWidget parent;
    QWidget* editor = delegate->createEditor(&parent, QStyleOptionViewItem(), amount);
    ASSERT_NE(editor, nullptr);
    delegate->setEditorData(editor, amount);
    // Sets a typed value in the editor, as a user's input would, after setEditorData has loaded
    // the old amount of 7.
    qobject_cast<TEditorWidget*>(editor)->SetValue(TVariant(12.5));
    delegate->setModelData(editor, model, amount);
    ASSERT_TRUE(model->setData(model->index(row, qty), QVariant(42), Qt::EditRole));
    TDataSet* dataSet = Object(QStringLiteral("orders")).GetDataSet();
    // The writes put the data set into the edit state and must not post by themselves; until Post
    // the table keeps the old values.
    EXPECT_EQ(dataSet->State(), TDataSetState::Edit);
    dataSet->Post();
    // Still two orders: the record was updated and no new one inserted.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from orders")).AsInteger(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select qty from orders where id=2")).AsInteger(), 42);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select amount from orders where id=2")).AsFloat(), 12.5);
}

// Replaces the component text of the code column with one that sets an unknown property. The error
// must reach the caller, and nothing of the started opening may remain.
TEST_F(ObjectViews, BadComponentTextAbortsTheOpeningAndLeavesNoLevel)
{
    StartWindow({"update tavro_objects_fields set editproperties='object col_X: TGridColumn\r\n  Nonsense = 1\r\nend' "
                 "where id=506"});
    EXPECT_THROW(Window().OpenObjectView(QStringLiteral("orders")), EComponentTextError);
    EXPECT_EQ(Views().Grid()->FindLevel(QStringLiteral("orders")), nullptr);
    // The busy mark has to be cleared on the way out of the exception as well, otherwise later
    // openings would be ignored.
    EXPECT_FALSE(ObjectViewBusy());
    // The next opening is not refused.
    Open(QStringLiteral("journal"));
}

}  // namespace
