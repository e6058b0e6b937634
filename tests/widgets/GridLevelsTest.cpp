/*
 * Checks a grid whose levels show master records with their details opened inside them, as tables,
 * cards or tabs. A test adds levels, gives each a view over its data set and links details by key
 * fields; BindDetails and SetActiveLevel then put the tree to work. Expanding a master record
 * yields a detail widget holding just the records with that master's key. The details share one
 * data set per table, so edits made in a detail view go through that same data set.
 */
#include "GridTestSupport.h"
#include "widgets/CardView.h"
#include "widgets/Grid.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Clients with orders and payments; orders with their lines.
class GridLevelsTest : public TGridTest {
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Conn.Execute("create table clients (id integer primary key, name text(20))");
        Conn.Execute("create table orders (id integer primary key, client_id int, title text(20), note text(20))");
        Conn.Execute("create table payments (id integer primary key, client_id int, amount float)");
        Conn.Execute("create table lines (id integer primary key, order_id int, item text(20))");
        Conn.Execute("insert into clients values (1,'Анна'),(2,'Борис'),(3,'Вера')");
        // The first client has two orders and one payment, the second one order, the third no
        // orders but one payment. That gives the tests a filled detail and an empty one.
        Conn.Execute("insert into orders values (10,1,'стол',null),(11,1,'стул','срочно'),(12,2,'шкаф',null)");
        Conn.Execute("insert into payments values (100,1,50),(101,3,70)");
        Conn.Execute("insert into lines values (1000,10,'ножка'),(1001,10,'крышка'),(1002,12,'дверца')");
        Clients = Open("select * from clients order by id");
        Orders = Open("select * from orders order by id");
        Payments = Open("select * from payments order by id");
        Lines = Open("select * from lines order by id");
        Grid = std::make_unique<TGrid>();
        Grid->resize(800, 600);
    }

    // Builds a table view for a level. When a link field is given it must also be among the listed
    // fields, because its column is looked up to be hidden; the level is then told that this field
    // holds the master's ID. Top levels leave the link out.
    TGridTableView* TableLevel(TGridLevel* level, TDataSet* ds, const QStringList& fields, const QString& linkField = {})
    {
        TGridTableView* view = level->CreateTableView();
        view->SetDataSet(ds);
        for (const QString& f : fields)
            view->AddColumn(f);
        if (!linkField.isEmpty()) {
            view->SetColumnVisible(view->ColumnByField(linkField), false);
            level->SetDetailKeys("ID", linkField);
        }
        return view;
    }

    // Collects the display texts of one column over the top-level rows, in the order in which the
    // view shows them.
    static QStringList Column(TGridTableView* view, int column)
    {
        QStringList texts;
        for (int r = 0; r < view->RowsModel()->rowCount(); ++r)
            texts << view->RowsModel()->index(r, column).data().toString();
        return texts;
    }

    std::unique_ptr<TDataSet> Clients, Orders, Payments, Lines;
    // Declared after the data sets, so the grid and its views are destroyed before the data they
    // show.
    std::unique_ptr<TGrid> Grid;
};

}  // namespace

TEST_F(GridLevelsTest, OneDetailLevelOpensInPlaceWithTheMastersRecords)
{
    TGridLevel* top = Grid->AddLevel("CLIENTS", "Клиенты");
    TGridTableView* master = TableLevel(top, Clients.get(), {"name"});
    TGridLevel* detail = top->AddLevel("CLIENTS_xYxYx_ORDERS", "Заказы");
    TableLevel(detail, Orders.get(), {"client_id", "title"}, "client_id");
    // Called once the levels have their views and keys, and before the level is made active.
    Grid->BindDetails(top);
    Grid->SetActiveLevel(top);
    Grid->show();
    EXPECT_FALSE(top->DetailTabsShown());
    // The row offers to expand before any detail has been opened.
    EXPECT_TRUE(master->RowsModel()->hasChildren(master->RowsModel()->index(0, 0)));

    master->ExpandRecord(1);
    auto* orders = qobject_cast<TGridTableView*>(master->DetailWidget(1));
    ASSERT_NE(orders, nullptr) << "a single detail opens without tabs";
    EXPECT_EQ(Column(orders, 1), (QStringList{"стол", "стул"}));
    EXPECT_TRUE(orders->TreeView()->isColumnHidden(0)) << "the link column stays hidden";
    // A client without orders still gets a detail view, just with no rows in it; a null widget
    // would mean that the record is not expanded.
    master->ExpandRecord(3);
    auto* none = qobject_cast<TGridTableView*>(master->DetailWidget(3));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->RowsModel()->rowCount(), 0);

    // A record inserted in a detail gets its master's key.
    orders->InsertRecord();
    // The new record is filled through the shared data set and no client is set here. The key 1
    // found by the query below therefore came from the master whose detail took the insertion.
    Orders->FieldByName("title").SetAsString("полка");
    Orders->Post();
    auto check = Open("select client_id from orders where title='полка'");
    EXPECT_EQ(check->Fields(0).AsInteger(), 1);
    // The widget is asked for again after the post, so the test does not rely on the earlier
    // pointer still being the detail in place.
    orders = qobject_cast<TGridTableView*>(master->DetailWidget(1));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(Column(orders, 1), (QStringList{"стол", "стул", "полка"}));

    // Collapsing also gives up the detail: the record no longer has a widget.
    master->ExpandRecord(1, false);
    EXPECT_FALSE(master->RecordExpanded(1));
    EXPECT_EQ(master->DetailWidget(1), nullptr);
}

TEST_F(GridLevelsTest, ExpandingEveryRecordAtOnceOpensEachDetail)
{
    TGridLevel* top = Grid->AddLevel("CLIENTS", "Клиенты");
    TGridTableView* master = TableLevel(top, Clients.get(), {"name"});
    TGridLevel* detail = top->AddLevel("CLIENTS_xYxYx_ORDERS", "Заказы");
    TableLevel(detail, Orders.get(), {"client_id", "title"}, "client_id");
    Grid->BindDetails(top);
    Grid->SetActiveLevel(top);
    Grid->show();
    // The tree opens all its rows in one pass (as "*" or expand-all does); the details are
    // placed once it is done, never while it walks its rows.
    master->TreeView()->expandAll();
    // Placing the details waits for the event loop, so without this call the checks below would
    // run before they exist.
    QApplication::processEvents();
    for (int recNo = 1; recNo <= Clients->RecordCount(); ++recNo) {
        SCOPED_TRACE(recNo);
        EXPECT_TRUE(master->RecordExpanded(recNo));
        EXPECT_NE(qobject_cast<TGridTableView*>(master->DetailWidget(recNo)), nullptr);
    }
    // A second round of closing and opening shows that details come back after they have been
    // taken away.
    master->TreeView()->collapseAll();
    QApplication::processEvents();
    master->TreeView()->expandAll();
    QApplication::processEvents();
    EXPECT_NE(master->DetailWidget(1), nullptr);
}

TEST_F(GridLevelsTest, SeveralDetailLevelsSitInTabsAndDetailsNestTwoLevelsDeep)
{
    TGridLevel* top = Grid->AddLevel("CLIENTS", "Клиенты");
    TGridTableView* master = TableLevel(top, Clients.get(), {"name"});
    TGridLevel* orders = top->AddLevel("CLIENTS_xYxYx_ORDERS", "Заказы");
    TableLevel(orders, Orders.get(), {"client_id", "title"}, "client_id");
    TGridLevel* payments = top->AddLevel("CLIENTS_xYxYx_PAYMENTS", "Платежи");
    TableLevel(payments, Payments.get(), {"client_id", "amount"}, "client_id");
    // Added under the orders level, not under the top one, which makes it a detail of a detail.
    TGridLevel* lines = orders->AddLevel("CLIENTS_xYxYx_ORDERS_xYxYx_LINES", "Строки");
    TableLevel(lines, Lines.get(), {"order_id", "item"}, "order_id");
    // One call on the top level is enough: the lines two levels down are linked by it as well.
    Grid->BindDetails(top);
    Grid->SetActiveLevel(top);
    Grid->show();
    EXPECT_TRUE(top->DetailTabsShown());

    master->ExpandRecord(1);
    // With two detail levels the widget is a tab control, its pages in the order in which the
    // levels were added; a single detail would have come back as the view itself.
    auto* tabs = qobject_cast<QTabWidget*>(master->DetailWidget(1));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Заказы");
    EXPECT_EQ(tabs->tabText(1), "Платежи");
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::North);
    auto* clientOrders = qobject_cast<TGridTableView*>(tabs->widget(0));
    auto* clientPayments = qobject_cast<TGridTableView*>(tabs->widget(1));
    ASSERT_TRUE(clientOrders && clientPayments);
    EXPECT_EQ(Column(clientPayments, 1), QStringList{"50"});

    // The second level: the lines of the first order.
    ASSERT_TRUE(clientOrders->HasDetails());
    clientOrders->ExpandRecord(1);  // order 10
    auto* orderLines = qobject_cast<TGridTableView*>(clientOrders->DetailWidget(1));
    ASSERT_NE(orderLines, nullptr);
    EXPECT_EQ(Column(orderLines, 1), (QStringList{"ножка", "крышка"}));
    // Focusing a detail view is told.
    QWidget* focused = nullptr;
    QObject::connect(Grid.get(), &TGrid::FocusedViewChanged, [&focused](QWidget* v) { focused = v; });
    // The event is sent straight to the inner tree, so the result does not depend on the window
    // system giving the window focus. The grid has to report the table view around that tree, not
    // the tree itself.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(orderLines->TreeView(), &focusIn);
    EXPECT_EQ(focused, orderLines);
    EXPECT_EQ(Grid->FocusedView(), orderLines);
}

TEST_F(GridLevelsTest, ACardDetailShowsCaptionAndValueRowsWithoutEmptyOnes)
{
    TGridLevel* top = Grid->AddLevel("CLIENTS", "Клиенты");
    TGridTableView* master = TableLevel(top, Clients.get(), {"name"});
    TGridLevel* detail = top->AddLevel("CLIENTS_xYxYx_ORDERS", "Заказы");
    TGridCardView* pattern = detail->CreateCardView();
    pattern->SetDataSet(Orders.get());
    // Rows are numbered in the order they are added, so client_id is 0, title 1 and note 2; the
    // calls below and CardRows use these numbers.
    for (const char* f : {"client_id", "title", "note"})
        pattern->AddRow(f);
    pattern->SetRowCaption(1, "Название");
    pattern->SetRowVisible(0, false);
    detail->SetDetailKeys("ID", "client_id");
    Grid->BindDetails(top);
    Grid->SetActiveLevel(top);
    Grid->show();

    master->ExpandRecord(1);
    auto* cards = qobject_cast<TGridCardView*>(master->DetailWidget(1));
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->DataModel()->rowCount(), 2);
    EXPECT_EQ(cards->RowCaption(1), "Название");
    // The first card drops row 0 because it is hidden and row 2 because its note is null. The
    // second card has a note, so it keeps rows 1 and 2.
    EXPECT_EQ(cards->CardRows(0), QVector<int>{1}) << "hidden and empty rows are left out";
    EXPECT_EQ(cards->CardRows(1), (QVector<int>{1, 2}));
    EXPECT_EQ(cards->DataModel()->RecordText(1, 2), "срочно");
    // A click on a card focuses its record in the data set.
    cards->SetFocusedRecord(cards->DataModel()->RecordOfRow(1));
    EXPECT_EQ(Orders->FieldByName("title").AsString(), "стул");
    // Its layout keeps the order and visibility of the rows.
    TGridLayout layout = cards->CaptureLayout();
    // Hidden rows stay in the layout with their flag off, so index 2 is still the note.
    EXPECT_FALSE(layout.Columns[0].Visible);
    EXPECT_EQ(layout.Columns[2].FieldName, "note");
}

TEST_F(GridLevelsTest, TopLevelsShowOneAtATimeAndSayWhenTheActiveOneChanges)
{
    TGridLevel* clients = Grid->AddLevel("CLIENTS", "Клиенты");
    TableLevel(clients, Clients.get(), {"name"});
    TGridLevel* orders = Grid->AddLevel("ORDERS", "Заказы");
    TableLevel(orders, Orders.get(), {"title"});
    TGridLevel* again = Grid->AddLevel("ORDERS", "Заказы 2");
    TableLevel(again, Orders.get(), {"title"});
    QList<TGridLevel*> changes;
    QObject::connect(Grid.get(), &TGrid::ActiveLevelChanged, [&changes](TGridLevel* l) { changes << l; });
    // Two levels carry this name, and the one added later is found.
    EXPECT_EQ(Grid->FindLevel("ORDERS"), again) << "the last match wins";
    EXPECT_EQ(Grid->FindLevel("orders"), nullptr) << "names compare exactly";
    Grid->SetActiveLevel(clients);
    // Repeating the active level is no change, so the list below holds two entries for three
    // calls.
    Grid->SetActiveLevel(clients);
    Grid->SetActiveLevel(orders);
    EXPECT_EQ(changes, (QList<TGridLevel*>{clients, orders}));
    Grid->show();
    // A Qt widget counts as visible only once its window is shown, so these checks have to follow
    // the show call.
    EXPECT_TRUE(orders->View()->isVisible());
    EXPECT_FALSE(clients->View()->isVisible());
    // Removing the active level leaves none active: no neighbour steps in, and the signal is sent
    // with a null level.
    Grid->RemoveLevel(orders);
    EXPECT_EQ(Grid->ActiveLevel(), nullptr);
    EXPECT_EQ(changes.last(), nullptr);
    EXPECT_EQ(Grid->Levels().size(), 2);
}
