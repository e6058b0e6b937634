/*
 * Builds a small database, a window and a store for each test, then lets the test act as a user
 * would and read the result back as text. Start must come first, because the helpers dereference
 * Run without a check. Typed or chosen names reach the store through the combo box, the store
 * changes the table view, and Describe and the box helpers turn the outcome into strings. Stop
 * writes the store file into folders that outlive the run, so a second Start in the same test
 * loads it.
 */
#pragma once
// One run of the program as far as the grid view store sees it: real SQLite tables and data
// sets, a grid with the levels the window builds (orders with two detail levels, clients), the
// view-name box, and the store bound, loaded and activated as the first object opening does.
// Runs made one after the other on the same folders stand for restarts of the program.

#include "widgets/GridTestSupport.h"

#include "widgets/Grid.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"
#include "layoutfile/LayoutHeader.h"
#include "viewstore/cxGridViewStore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

class TViewStoreTest : public TGridTest {
protected:
    void SetUp() override
    {
        // The base goes first because Conn and FDir are used right after it.
        TGridTest::SetUp();
        Conn.Execute(
            "create table orders (id integer primary key, client text(20), title text(20), amount float, note text(20))");
        Conn.Execute("insert into orders values (1,'Анна','стол',10,null),(2,'Борис','стул',20,'срочно'),"
                     "(3,'Анна','шкаф',30,null),(4,'Вера','полка',40,null)");
        Conn.Execute("create table items (id integer primary key, order_id int, name text(20))");
        Conn.Execute("insert into items values (1,1,'ножка'),(2,1,'крышка'),(3,2,'спинка')");
        Conn.Execute("create table payments (id integer primary key, order_id int, paid float)");
        Conn.Execute("insert into payments values (1,1,5),(2,2,7)");
        Conn.Execute("create table clients (id integer primary key, name text(20))");
        Conn.Execute("insert into clients values (1,'Анна'),(2,'Борис')");
        // The trailing slash is part of the folder, as StoreFile() appends the file name directly.
        Program = FDir.filePath(QStringLiteral("program")) + u'/';
        UserFolder = FDir.filePath(QStringLiteral("user")) + u'/';
        QDir().mkpath(Program);
        QDir().mkpath(UserFolder);
    }

    // Ends a run that the test did not end with Stop; after Stop the pointer is empty and this
    // does nothing.
    void TearDown() override { Run.reset(); }

    // Everything one program run owns. Members are destroyed in reverse order, so Window and the
    // views in it go before the data sets they show; keep Window declared after them. Grid, Box
    // and Store are plain pointers because Window owns them as their Qt parent.
    struct TRun {
        std::unique_ptr<TDataSet> Orders, Items, Payments, Clients;
        std::unique_ptr<QWidget> Window;
        TGrid* Grid = nullptr;
        QComboBox* Box = nullptr;
        TGridViewStore* Store = nullptr;
    };

    // The program started afresh; orderFields are the orders columns its objects generate.
    void Start(const QString& ordersSql = QStringLiteral("select * from orders order by id"),
               const QStringList& orderFields = {"id", "client", "title", "amount"})
    {
        // The old run is destroyed before the new one is built; assigning the new one directly
        // would have both alive for a moment.
        Run.reset();
        Run = std::make_unique<TRun>();
        Run->Orders = Open(ordersSql);
        Run->Items = Open("select * from items order by id");
        // The same field is named as the detail key in SetDetailKeys below.
        Run->Items->SetIndexFieldNames("order_id");
        Run->Payments = Open("select * from payments order by id");
        Run->Payments->SetIndexFieldNames("order_id");
        Run->Clients = Open("select * from clients order by id");
        Run->Window = std::make_unique<QWidget>();
        Run->Window->resize(900, 600);
        auto* layout = new QVBoxLayout(Run->Window.get());
        Run->Box = new QComboBox;
        Run->Box->setEditable(true);
        // Keeps Qt from adding typed text to the list by itself on Enter, so the items seen by the
        // tests are the ones the store put there.
        Run->Box->setInsertPolicy(QComboBox::NoInsert);
        layout->addWidget(Run->Box);
        Run->Grid = new TGrid;
        Run->Grid->setObjectName(QStringLiteral("ObjectsGridLevels"));
        layout->addWidget(Run->Grid, 1);

        TGridLevel* orders = Level("orders", Run->Orders.get(), orderFields);
        TGridLevel* items = orders->AddLevel("orders_xYxYx_ITEMS", "Позиции");
        // Column 0 is order_id, the link to the order: present in the view but not shown.
        Table(items, Run->Items.get(), {"order_id", "name"})->SetColumnVisible(0, false);
        items->SetDetailKeys("ID", "order_id");
        TGridLevel* payments = orders->AddLevel("orders_xYxYx_PAYMENTS", "Платежи");
        Table(payments, Run->Payments.get(), {"order_id", "paid"})->SetColumnVisible(0, false);
        payments->SetDetailKeys("ID", "order_id");
        Run->Grid->BindDetails(orders);
        Level("clients", Run->Clients.get(), {"id", "name"});
        // Set before the store is bound, so the store starts on the list for gv_orders.
        Run->Grid->SetActiveLevel(orders);
        Run->Window->show();

        // The order below matters: Load fails without a grid and needs the folders to find its
        // file. SetActive comes last, so a file that Load refuses leaves the store inactive.
        Run->Store = new TGridViewStore(Run->Window.get());
        Run->Store->SetFolder(Program);
        // The lambda captures its own copy of the path and so does not depend on the fixture.
        const QString user = UserFolder;
        Run->Store->SetPerUserFolder([user] { return user; });
        Run->Store->SetGrid(Run->Grid, QStringLiteral("ObjectsGrid"));
        Run->Store->SetNameBox(Run->Box);
        Run->Store->Load();
        Run->Store->SetActive(true);
    }

    // The program's end: the window (views and box) goes, then the store is written.
    void Stop()
    {
        // Without a parent the store is no longer deleted along with the window; the unique_ptr on
        // the next line takes it over.
        Run->Store->setParent(nullptr);
        std::unique_ptr<TGridViewStore> store(Run->Store);
        Run->Window.reset();
        // No view or box exists any more, so what is written is what the store itself holds by
        // now.
        store->Save();
        Run.reset();
    }

    // Adds a top-level grid level with its table view and a record count for group rows. Detail
    // levels are built with Table alone.
    TGridLevel* Level(const QString& name, TDataSet* dataSet, const QStringList& fields)
    {
        TGridLevel* level = Run->Grid->AddLevel(name, name);
        TGridTableView* view = Table(level, dataSet, fields);
        view->SetSummaries({{0, TGridSummaryKind::Count, TGridSummaryPosition::Group, QStringLiteral("0")}});
        return level;
    }

    TGridTableView* Table(TGridLevel* level, TDataSet* dataSet, const QStringList& fields)
    {
        TGridTableView* view = level->CreateTableView();
        // This name is the one under which the store keeps a view's layouts, such as "gv_orders".
        view->setObjectName(QStringLiteral("gv_") + level->Name());
        view->SetDataSet(dataSet);
        for (const QString& field : fields)
            view->AddColumn(field);
        return view;
    }

    // The level must exist: neither the lookup nor its view is checked for null.
    TGridTableView& View(const QString& level = QStringLiteral("orders")) { return *Run->Grid->FindLevel(level)->TableView(); }
    int Column(const QString& field, const QString& level = QStringLiteral("orders")) { return View(level).ColumnByField(field); }
    void Show(const QString& level) { Run->Grid->SetActiveLevel(Run->Grid->FindLevel(level)); }

    // Typing into the box and pressing Enter.
    void Type(const QString& text)
    {
        // Setting the text alone is not a user's confirmation; the Enter key is. sendEvent
        // delivers at once, so the store has reacted by the time Type returns.
        Run->Box->setEditText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Run->Box->lineEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Run->Box->lineEdit(), &release);
    }

    // Choosing an item of the box's list with the keyboard: the list opened, the item picked.
    void Choose(const QString& name)
    {
        // MatchFixedString alone ignores case; the added flag requires the exact spelling. If the
        // name is not in the box, the assertion leaves Choose but not the calling test.
        const int index = Run->Box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        Run->Box->showPopup();
        QAbstractItemView* list = Run->Box->view();
        // Moving to the item in the open list does not choose it yet; the Enter key sent to the
        // list does.
        list->setCurrentIndex(list->model()->index(index, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
    }

    QStringList BoxItems() const
    {
        QStringList items;
        for (int i = 0; i < Run->Box->count(); ++i)
            items << Run->Box->itemText(i);
        return items;
    }
    QString BoxText() const { return Run->Box->currentText(); }

    // The name comes from the second argument of SetGrid, "ObjectsGrid".
    QString StoreFile() const { return Program + QStringLiteral("ObjectsGrid.gvstore"); }

    // What a table view shows of its layout: grouping, sorting, visible columns in order.
    QString Describe(const QString& level = QStringLiteral("orders"))
    {
        // Gives a line such as "group client; sort title-; columns id,client", where minus means
        // descending and plus ascending. Widths and filters are not part of it, so tests about
        // those look at the view directly.
        TGridTableView& view = View(level);
        QStringList groups;
        for (int column : view.Grouping())
            groups << view.ColumnFieldName(column);
        QStringList sorts;
        for (const TGridSortColumn& sort : view.Sorting())
            sorts << view.ColumnFieldName(sort.Column) + (sort.Order == TGridSortOrder::Descending ? u'-' : u'+');
        QVector<std::pair<int, QString>> shown;
        // Each visible column is paired with its place on screen, and sorting the pairs puts them
        // in display order: amount moved to the front gives "amount,id,client,title" although its
        // column index is still 3.
        for (int column = 0; column < view.ColumnCount(); ++column)
            if (view.ColumnVisible(column))
                shown << std::pair{view.ColumnVisualIndex(column), view.ColumnFieldName(column)};
        std::sort(shown.begin(), shown.end());
        QStringList columns;
        for (const auto& [position, field] : shown)
            columns << field;
        return QStringLiteral("group %1; sort %2; columns %3%4")
            .arg(groups.join(u','), sorts.join(u','), columns.join(u','),
                 view.FooterVisible() ? QStringLiteral("; footer") : QString());
    }

    QString Program;
    QString UserFolder;
    std::unique_ptr<TRun> Run;
    // Records message boxes for the whole test, so a warning shown by the store can be checked and
    // does not wait for a user.
    TScopedDialogs Dialogs;
};
