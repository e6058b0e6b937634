// A window with the grid over a demo SQLite file: clients with their orders (a table) and
// payments (cards) as details, and a journal in grid mode over a server cursor.
//
//   gmd-grid-demo [--shot FILE] [--level clients|journal] [--group] [--expand] [--measure]

#include "db/Connection.h"
#include "db/DataSet.h"
#include "widgets/CardView.h"
#include "widgets/Grid.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"
#include "util/DateTime.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// The row builders pick from these lists by row number modulo the list length, so the texts repeat
// in a fixed cycle. Rows count from 1, so the first client gets the second name.
const char* const kCities[] = {"Омск", "Тула", "Пермь", "Казань", "Самара", "Томск"};
const char* const kNames[] = {"Анна", "Борис", "Вера", "Глеб", "Дина", "Егор", "Жанна", "Зоя", "Игорь", "Кира"};
const char* const kGoods[] = {"Стол письменный", "Стул офисный", "Шкаф для документов с замком и полками", "Полка",
                              "Лампа настольная"};

// Inserts rows 1 to rows in batches of up to 1000 per statement, all in one transaction, which
// spares a commit for each batch. For 1200 rows the batches are 1 to 1000 and 1001 to 1200; for
// zero rows no insert is run. The row callback returns the values as raw SQL, so it must do its
// own quoting.
void Fill(TConnection& conn, const QString& table, int rows, const std::function<QString(int)>& row)
{
    conn.BeginTrans();
    for (int i = 1; i <= rows; i += 1000) {
        QString sql = QStringLiteral("insert into %1 values ").arg(table);
        for (int j = i; j < i + 1000 && j <= rows; ++j)
            sql += u'(' + row(j) + QStringLiteral("),");
        // Drops the comma after the last row. The outer loop condition ensures that each batch has
        // at least one row, so there is always a comma to drop.
        sql.chop(1);
        conn.Execute(sql);
    }
    conn.CommitTrans();
}

// Creates and fills the four tables. The connection must point to a database without them, since
// the create statements would fail on existing tables; each caller uses a new file in a temporary
// folder. Dates are counted from today, so the highlighting of today's dates has something to show
// on whatever day the demo runs.
void MakeDemo(TConnection& conn, int journalRows)
{
    conn.Execute(
        "create table clients (id integer primary key, name text(40), city text(20), balance float, since date, vip bit)");
    conn.Execute("create table orders (id integer primary key, client_id int, title text(60), amount float, due date)");
    conn.Execute("create table payments (id integer primary key, client_id int, amount float, paid date, note text(40))");
    conn.Execute("create table journal (id integer primary key, at datetime, kind text(20), text text(80), amount float)");
    const QDate today = QDate::currentDate();
    Fill(conn, "clients", 300, [&](int i) {
        // The city is written with a blank after its opening quote, which the final replace
        // removes. Row 1 becomes 1,'Борис Б','Тула',-113, then the date 13 days ago and 0.
        // Balances lie between -150 and 349, so some are negative and turn red.
        return QStringLiteral("%1,'%2 %3',' %4',%5,'%6',%7")
            .arg(i)
            .arg(QString::fromUtf8(kNames[i % 10]))
            .arg(QChar(u'А' + i % 28))
            .arg(QString::fromUtf8(kCities[i % 6]))
            .arg((i * 37) % 500 - 150)
            .arg(today.addDays(-(i * 13) % 900).toString(Qt::ISODate))
            .arg(i % 5 == 0 ? 1 : 0)
            .replace(QStringLiteral("' "), QStringLiteral("'"));
    });
    // Spreads the orders evenly over the 300 clients, four for each: order 1 belongs to client 2
    // and order 300 to client 1. Due dates run from four days ago to four days ahead, and amounts
    // are positive, so only the rows due today are highlighted.
    Fill(conn, "orders", 1200, [&](int i) {
        return QStringLiteral("%1,%2,'%3',%4,'%5'")
            .arg(i)
            .arg((i % 300) + 1)
            .arg(QString::fromUtf8(kGoods[i % 5]))
            .arg((i * 53) % 900 + 10)
            .arg(today.addDays(i % 9 - 4).toString(Qt::ISODate));
    });
    // Gives each client two payments. The note brings its own quotes, because null has to reach
    // the SQL as a bare word.
    Fill(conn, "payments", 600, [&](int i) {
        return QStringLiteral("%1,%2,%3,'%4',%5")
            .arg(i)
            .arg((i % 300) + 1)
            .arg((i * 29) % 400 + 5)
            .arg(today.addDays(-(i % 40)).toString(Qt::ISODate))
            .arg(i % 3 == 0 ? QStringLiteral("'наличными'") : QStringLiteral("null"));
    });
    // The first arg fills both places marked %1, the key and the event text. Times step back seven
    // seconds per row from today's midnight, so row 1 is 23:59:53 of yesterday. Amounts run from
    // -10 to 39.
    Fill(conn, "journal", journalRows, [&](int i) {
        return QStringLiteral("%1,'%2','%3','Событие номер %1',%4")
            .arg(i)
            .arg(QDateTime(today, QTime(0, 0)).addSecs(-i * 7).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(i % 3 ? QStringLiteral("изменение") : QStringLiteral("вход"))
            .arg(i % 50 - 10);
    });
}

// Red for negative numbers and for dates of today, as the colouring rules of the views do.
TGridContentStyle RedValues()
{
    // Returning no style leaves the cell as the view would draw it. The lambda captures nothing,
    // so the same rule can serve several views.
    return [](const TGridStyleRequest& r) -> std::optional<TGridCellStyle> {
        if (!r.Field || r.Value.IsEmptyOrNull())
            return std::nullopt;
        bool red = false;
        // The kind of the field is tested first, so a date is compared by its day and is never
        // judged as a number.
        if (IsDateTimeKind(r.Field->Kind()))
            red = DecodeDate(r.Value.AsDateTime()) == QDate::currentDate();
        else if (r.Value.IsNumeric())
            red = r.Value.AsFloat() < 0;
        if (!red)
            return std::nullopt;
        QFont bold;
        bold.setBold(true);
        return TGridCellStyle{ColorFromTColor(15527167), QColor(Qt::red), bold};
    };
}

// Wall-clock time with its fraction kept, which matters for steps shorter than a millisecond.
double Milliseconds(const std::function<void()>& run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Opening a journal view over a server cursor at two sizes, and grouping a client data set.
int Measure()
{
    // Declared before the connections, so the folder is removed only after they are closed.
    QTemporaryDir dir;
    QTextStream out(stdout);
    // Builds a database of the given size and returns the best of five openings. Filling the
    // tables is outside the timed part. The row count is in the file name, so the two sizes do not
    // share a file.
    auto timeOpen = [&](int rows) {
        TConnection conn;
        conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                 + dir.filePath(QStringLiteral("j%1.db").arg(rows)));
        conn.Open();
        MakeDemo(conn, rows);
        // Starts above any expected time, so the first round replaces it. Taking the minimum
        // filters out rounds slowed by other work on the machine.
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            best = std::min(best, Milliseconds([&] {
                                // The data set is declared before the view that points to it, so
                                // the view is destroyed first. Both destructors run inside the
                                // timed lambda and count too.
                                TDataSet ds(&conn);
                                ds.SetCommandText("select * from journal order by id");
                                ds.SetCursorLocation(TCursorLocation::Server);
                                ds.Open();
                                TGridTableView view;
                                view.SetDataSet(&ds);
                                view.BeginUpdate();
                                for (const char* f : {"at", "kind", "text", "amount"})
                                    view.AddColumn(f);
                                view.EndUpdate();
                                view.SetGridMode(true, 300);
                                view.resize(1000, 700);
                                view.show();
                                // show() alone may leave painting to the event loop; processing
                                // events and grabbing the picture bring the drawing into the
                                // measured time.
                                QApplication::processEvents();
                                view.grab();
                            }));
        }
        return best;
    };
    const double small = timeOpen(10000);
    const double large = timeOpen(1000000);
    out << "open view, server cursor, 10000 rows: " << small << " ms\n";
    out << "open view, server cursor, 1000000 rows: " << large << " ms\n";

    TConnection conn;
    conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("g.db")));
    conn.Open();
    MakeDemo(conn, 100000);
    double load = 1e9, grouped = 1e9;
    for (int round = 0; round < 3; ++round) {
        // The baseline for grouping: the same query on the same table, opened without a view.
        load = std::min(load, Milliseconds([&] {
                            TDataSet ds(&conn);
                            ds.SetCommandText("select * from journal order by id");
                            ds.Open();
                        }));
        // Phases are printed for each round, while grouped keeps the best total of the three. The
        // total also includes destroying the view and data set, so the phases add up to slightly
        // less than their round.
        double phases[4] = {};
        grouped = std::min(grouped, Milliseconds([&] {
                               TDataSet ds(&conn);
                               ds.SetCommandText("select * from journal order by id");
                               phases[0] = Milliseconds([&] { ds.Open(); });
                               TGridTableView view;
                               phases[1] = Milliseconds([&] {
                                   view.SetDataSet(&ds);
                                   view.BeginUpdate();
                                   for (const char* f : {"at", "kind", "text", "amount"})
                                       view.AddColumn(f);
                                   view.EndUpdate();
                                   // Column numbers follow the order of AddColumn: 3 is amount,
                                   // and the grouping below uses 1, kind, which has two different
                                   // values and so gives two groups.
                                   view.SetSummaries({{3, TGridSummaryKind::Count, TGridSummaryPosition::Group, "0"}});
                               });
                               phases[2] = Milliseconds([&] { view.SetGrouping({1}); });
                               phases[3] = Milliseconds([&] {
                                   view.resize(1000, 700);
                                   view.show();
                                   QApplication::processEvents();
                               });
                           }));
        out << "  phases: open " << phases[0] << ", view " << phases[1] << ", group " << phases[2] << ", show " << phases[3]
            << " ms\n";
    }
    out << "load 100000 rows: " << load << " ms; load, open a view and group by one column: " << grouped << " ms\n";
    // Ratios depend less on the speed of the machine than milliseconds do. Opening in 10 ms and 12
    // ms gives 1.2: a value near 1 means that a hundred times more rows hardly slow the opening.
    // The goals are only printed; the return value does not depend on them.
    out << "ratio open-1m-vs-10k " << large / small << " goal 1.2\n";
    out << "ratio group-100k-vs-load " << grouped / load << " goal 2.0\n";
    return 0;
}

}  // namespace

// Parses the options, then either measures or builds the demo database, opens one data set per
// table and hangs the views over them. The objects are declared in the order they depend on each
// other: folder, connection, data sets, window. They are destroyed in reverse, so no view outlives
// its data and no connection outlives its file's folder.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("gmd-grid-demo"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("Save a picture of the window to FILE and quit."),
                            QStringLiteral("FILE"));
    QCommandLineOption level(QStringLiteral("level"), QStringLiteral("Level shown first: clients or journal."),
                             QStringLiteral("NAME"), QStringLiteral("clients"));
    QCommandLineOption group(QStringLiteral("group"), QStringLiteral("Group the clients by city."));
    QCommandLineOption expand(QStringLiteral("expand"), QStringLiteral("Expand the first client."));
    QCommandLineOption cards(QStringLiteral("cards"),
                             QStringLiteral("Expand the first client and show its payments, which are cards."));
    QCommandLineOption measure(QStringLiteral("measure"), QStringLiteral("Print the opening and grouping times."));
    parser.addOptions({shot, level, group, expand, cards, measure});
    parser.process(app);
    // Measuring builds its own databases, so it branches off before the demo data is made. It
    // still needs the application object, because it creates widgets.
    if (parser.isSet(measure))
        return Measure();

    QTemporaryDir dir;
    TConnection conn;
    conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("demo.db")));
    conn.Open();
    MakeDemo(conn, 200000);
    // The caller owns the returned data set; the views below get only a plain pointer to it. The
    // cursor is on the client unless the call asks otherwise, as the large journal does.
    auto open = [&](const char* sql, TCursorLocation location = TCursorLocation::Client) {
        auto ds = std::make_unique<TDataSet>(&conn);
        ds->SetCommandText(QString::fromUtf8(sql));
        ds->SetCursorLocation(location);
        ds->Open();
        return ds;
    };
    auto clients = open("select * from clients order by id");
    auto orders = open("select * from orders order by id");
    auto payments = open("select * from payments order by id");
    auto journal = open("select * from journal order by id", TCursorLocation::Server);
    const QStringList captions = {"Клиент", "Город", "Баланс", "Клиент с", "VIP"};
    // Runs parallel to the captions above, and the loop counts to 5: a new field needs a change in
    // all three places. The same list later sets the column order of the clients view.
    const char* const clientFields[] = {"name", "city", "balance", "since", "vip"};
    for (int i = 0; i < 5; ++i)
        clients->FieldByName(QString::fromUtf8(clientFields[i])).SetDisplayLabel(captions[i]);
    clients->FieldByName("balance").SetDisplayFormat(",0.00");
    orders->FieldByName("title").SetDisplayLabel("Товар");
    orders->FieldByName("amount").SetDisplayLabel("Сумма");
    orders->FieldByName("amount").SetDisplayFormat(",0.00");
    orders->FieldByName("due").SetDisplayLabel("Срок");
    payments->FieldByName("amount").SetDisplayLabel("Сумма");
    payments->FieldByName("paid").SetDisplayLabel("Оплачено");
    payments->FieldByName("note").SetDisplayLabel("Примечание");
    journal->FieldByName("at").SetDisplayLabel("Время");
    journal->FieldByName("kind").SetDisplayLabel("Вид");
    journal->FieldByName("text").SetDisplayLabel("Текст");
    journal->FieldByName("amount").SetDisplayLabel("Сумма");

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Грид"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(central);
    QFont big = label->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    label->setFont(big);
    auto* grid = new TGrid(central);
    layout->addWidget(label);
    // The stretch factor gives the grid all spare height, while the label keeps its own.
    layout->addWidget(grid, 1);
    window.setCentralWidget(central);
    window.statusBar()->showMessage(
        QStringLiteral("Щелчок по заголовку сортирует, Shift+щелчок добавляет столбец; меню заголовка группирует и фильтрует"));

    TGridTableOptions options;
    options.Navigator = true;
    options.NewItemRow = true;
    // The group box appears only together with the grouping that --group sets below.
    options.GroupByBox = parser.isSet(group);
    TGridLevel* top = grid->AddLevel("CLIENTS", "Клиенты");
    TGridTableView* master = top->CreateTableView();
    master->setObjectName("gv_CLIENTS");
    master->SetDataSet(clients.get());
    master->BeginUpdate();
    for (const char* f : clientFields)
        master->AddColumn(QString::fromUtf8(f));
    master->EndUpdate();
    master->SetOptions(options);
    master->SetContentStyle(RedValues());
    master->SetColumnWidth(0, 160);
    // Columns are numbered by clientFields: 0 is name and 2 is balance. Groups show their number
    // of clients; the footer shows the sum of the balances and the number of clients.
    master->SetSummaries({{0, TGridSummaryKind::Count, TGridSummaryPosition::Group, "0"},
                          {2, TGridSummaryKind::Sum, TGridSummaryPosition::Footer, ",0.00"},
                          {0, TGridSummaryKind::Count, TGridSummaryPosition::Footer, "0"}});
    master->SetFooterVisible(true);
    if (parser.isSet(group))
        master->SetGrouping({1});

    TGridTableOptions detailOptions;
    detailOptions.Navigator = true;
    TGridLevel* ordersLevel = top->AddLevel("CLIENTS_xYxYx_ORDERS", "Заказы");
    TGridTableView* ordersView = ordersLevel->CreateTableView();
    ordersView->SetDataSet(orders.get());
    for (const char* f : {"client_id", "title", "amount", "due"})
        ordersView->AddColumn(QString::fromUtf8(f));
    // The client key is added as column 0 and then hidden, since it would repeat the same value in
    // each detail row of a client. The other columns keep their numbers, so the title is 1.
    ordersView->SetColumnVisible(0, false);
    ordersView->SetColumnWidth(1, 200);
    ordersView->SetOptions(detailOptions);
    ordersView->SetContentStyle(RedValues());
    // Pairs the client's key with the column of the orders that refers to it. Client 2, for
    // example, has the orders 1, 301, 601 and 901.
    ordersLevel->SetDetailKeys("ID", "client_id");
    TGridLevel* paymentsLevel = top->AddLevel("CLIENTS_xYxYx_PAYMENTS", "Платежи");
    TGridCardView* paymentsView = paymentsLevel->CreateCardView();
    paymentsView->SetDataSet(payments.get());
    for (const char* f : {"client_id", "amount", "paid", "note"})
        paymentsView->AddRow(QString::fromUtf8(f));
    paymentsView->SetRowVisible(0, false);
    paymentsView->SetContentStyle(RedValues());
    paymentsLevel->SetDetailKeys("ID", "client_id");
    // Called once both detail levels have their views, data sets and keys.
    grid->BindDetails(top);

    TGridLevel* journalLevel = grid->AddLevel("JOURNAL", "Журнал (режим оператора)");
    TGridTableView* journalView = journalLevel->CreateTableView();
    journalView->SetDataSet(journal.get());
    for (const char* f : {"at", "kind", "text", "amount"})
        journalView->AddColumn(QString::fromUtf8(f));
    TGridTableOptions journalOptions;
    journalOptions.Navigator = true;
    journalView->SetOptions(journalOptions);
    // Uses the same mode and number as Measure, so the window shows the case that is timed there.
    journalView->SetGridMode(true, 300);
    journalView->SetColumnWidth(0, 150);
    journalView->SetColumnWidth(2, 260);
    journalView->SetContentStyle(RedValues());

    // Connected before the first level is activated below, so that this change can already fill
    // the label. A null level clears it.
    QObject::connect(grid, &TGrid::ActiveLevelChanged, label,
                     [label](TGridLevel* l) { label->setText(l ? u' ' + l->Caption() : QString()); });
    // Any value other than "journal" falls back to the clients.
    grid->SetActiveLevel(parser.value(level) == "journal" ? journalLevel : top);
    window.resize(1280, 720);
    window.show();
    if (parser.isSet(expand) || parser.isSet(cards)) {
        clients->SetRecNo(2);
        master->ExpandRecord(1);
        // The cast gives null when the detail is not a tab widget, and the tab choice is then
        // skipped. Tab 1 is the payments, the second detail level added.
        if (auto* tabs = qobject_cast<QTabWidget*>(master->DetailWidget(1)); tabs && parser.isSet(cards))
            tabs->setCurrentIndex(1);
    }
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        // The delay lets the event loop lay out and paint the window before the picture is taken,
        // and quit() needs a running loop to end. The file name is copied because the lambda
        // outlives this block; the window and the application stay alive until exec returns.
        QTimer::singleShot(300, &window, [&window, file, &app] {
            if (!window.grab().save(file))
                std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
            app.quit();
        });
    }
    return app.exec();
}
