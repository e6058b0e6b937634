// Object view benchmark: OpenObjectView of a journal object in operator mode (a large table:
// server cursor, grid mode) over two sizes, and in analytics mode (every row loaded) followed by
// grouping on one column, against loading the same statement as a plain data set. Each figure
// is the median of its repeats (at least `repeats`, and at least 0.3 s of measured time), every
// repeat in a main window of its own.
//
//   bench_views [small=10000] [large=1000000] [analytics=100000] [repeats=3]

#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "startup/UDM.h"
#include "ui/AppStartup.h"
#include "ui/Uogrid.h"
#include "widgets/Grid.h"
#include "widgets/TableView.h"
#include "util/UserInteraction.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Fractional milliseconds, so the 300 that main compares its totals with is 0.3 s.
double Milliseconds(TClock::time_point start) { return std::chrono::duration<double, std::milli>(TClock::now() - start).count(); }

// flags 4: always a large table (operator mode); 8: never (analytics mode).
void MakeDatabase(const QString& path, int rows, int objectFlags)
{
    // A file left at this path would be opened as it is, and the create table statements would
    // then fail on tables already there.
    QFile::remove(path);
    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
    connection.Open();
    // No rollback journal is kept, which saves writes over a million rows; a build that fails
    // midway cannot be undone and its file is of no further use.
    connection.Execute(QStringLiteral("pragma journal_mode=off"));
    connection.BeginTrans();
    for (const QString& statement : Meta::MetaSchemaStatements())
        connection.Execute(statement);
    // The statements run in list order. The role row refers to object 21, the empty table `start`,
    // and not to the journal (20), which the timed functions open themselves. The two lines of
    // hist_list, separated by CR LF, are the same two kinds that the generated rows use.
    const QStringList rowsOfInstallation{
        "insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid) values "
        "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, 0, '{ABCDEF01-2222-3333-4444-555555555555}')",
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (20, 'journal', 'journal', 'Журнал', %1)")
            .arg(objectFlags),
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (21, 'start', 'start', 'Начало', 0)",
        "create table start (id integer primary key, name text(20))",
        "insert into tavro_roles values (12, 'Операторы', 21)",
        "insert into tavro_users (ID, login, status, user_role) values (2, 'BENCH', 1, 12)",
        "insert into tavro_views (id, obj_id, role, GroupName) values (31, 20, 12, 'Данные')",
        "insert into tavro_views (id, obj_id, role, GroupName) values (32, 21, 12, 'Данные')",
        "create table journal (id integer primary key, at datetime, kind text(20), text text(80), amount float)",
        "insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, displaywidth, edit_control_flags, "
        "hist_list, v_order) values "
        "(1, 20, 'at', 0, 4, 'Время', 18, 2, null, 1), "
        "(2, 20, 'kind', 0, 1, 'Вид', 12, 1, 'вход' || char(13,10) || 'изменение' || char(13,10), 2), "
        "(3, 20, 'text', 0, 1, 'Текст', 40, 0, null, 3), "
        "(4, 20, 'amount', 0, 3, 'Сумма', 10, 16, null, 4)",
    };
    for (const QString& statement : rowsOfInstallation)
        connection.Execute(statement);
    // Rows go in as multi-row inserts of up to 1000, which saves parsing a statement per row. For
    // 2500 rows i takes 1, 1001 and 2001, and the last batch holds 500; for 0 rows nothing is
    // inserted.
    for (int i = 1; i <= rows; i += 1000) {
        QString sql = QStringLiteral("insert into journal values ");
        // Row 30 gets day 30 % 28 + 1 = 3, written 03, the kind 'вход' because 30 divides by 3,
        // and the amount 30 % 50 - 10 = 20. Days stay within 1 to 28, so each date is valid, and
        // amounts run from -10 to 39.
        for (int j = i; j < i + 1000 && j <= rows; ++j)
            sql += QStringLiteral("(%1,'2024-01-%2 10:00:00','%3','Событие номер %1',%4),")
                       .arg(j)
                       .arg(j % 28 + 1, 2, 10, QLatin1Char('0'))
                       .arg(j % 3 ? QStringLiteral("изменение") : QStringLiteral("вход"))
                       .arg(j % 50 - 10);
        // Drops the comma after the last row. A batch has at least one row, since i never exceeds
        // rows here, so there is always a comma to drop.
        sql.chop(1);
        connection.Execute(sql);
    }
    connection.CommitTrans();
    connection.Close();
}

// The two paths of one prepared database. The window runs get at it through the settings file,
// which names the database; TimeLoad opens the database directly.
struct TBench {
    QString Settings;
    QString Database;
};

// Starts a complete main window on the given settings, outside any measured time. The caller owns
// the result and must hold it for as long as it uses the window.
std::unique_ptr<TApplicationWindows> StartWindow(const TBench& bench)
{
    TStartupOptions options;
    options.ShowSplash = false;
    options.Setup.CreateObjectViews = CreateObjectViews;
    const QString settings = bench.Settings;
    // Captures the path by value, so the callback does not depend on the lifetime of `bench`.
    options.Setup.PrepareSession = [settings](TDM& dm) {
        dm.SetSettings(TSettings::FromFile(settings));
        dm.SetUserNameSource([] { return QStringLiteral("BENCH"); });
    };
    auto windows = CreateApplicationWindows(options);
    // Ends the whole program: without a window there is no figure to report, and a made-up time
    // would spoil the median.
    if (!windows->MainWindow) {
        std::fprintf(stderr, "the main window did not start\n");
        std::exit(1);
    }
    windows->MainWindow->resize(1280, 800);
    windows->MainWindow->show();
    // Works off the events queued by showing the window, so they are not charged to the caller's
    // clock, which starts later.
    QApplication::processEvents();
    return windows;
}

// Opening the journal until its first page is painted; with group, grouped by its kind as well.
double TimeOpen(const TBench& bench, bool group)
{
    // Held in a local until the function returns. The elapsed time is computed before locals are
    // destroyed, so closing the window is not measured.
    auto windows = StartWindow(bench);
    TFmain& window = *windows->MainWindow;
    const TClock::time_point start = TClock::now();
    window.OpenObjectView(QStringLiteral("journal"));
    TGridTableView* view = TObjectViews::Of(window).ActiveTableView();
    if (!view) {
        std::fprintf(stderr, "the journal did not open\n");
        std::exit(1);
    }
    // Column indexes count from 0, so 1 is `kind`, the second field by v_order.
    if (group)
        view->SetGrouping({1});
    QApplication::processEvents();
    // Grabbing renders the viewport at once into a pixmap, so the painting of the first page falls
    // inside the measured time even on the offscreen platform.
    view->TreeView()->viewport()->grab();
    return Milliseconds(start);
}

// The journal of a large table opened in operator mode, then switched to analytics mode until its
// first page is painted again: only the switch is measured.
double TimeSwitchToAnalytics(const TBench& bench)
{
    auto windows = StartWindow(bench);
    TFmain& window = *windows->MainWindow;
    window.OpenObjectView(QStringLiteral("journal"));
    TObjectViews& views = TObjectViews::Of(window);
    if (!views.ActiveTableView()) {
        std::fprintf(stderr, "the journal did not open\n");
        std::exit(1);
    }
    // Finishes what opening the journal left in the event queue; otherwise the switch would be
    // billed for it.
    QApplication::processEvents();
    const TClock::time_point start = TClock::now();
    views.SwitchLargeTableMode();
    QApplication::processEvents();
    // The view is asked for again after the switch instead of reusing one obtained before it.
    if (TGridTableView* view = views.ActiveTableView())
        view->TreeView()->viewport()->grab();
    return Milliseconds(start);
}

// The baseline for the analytics figures: all journal rows read with no grid or window involved.
// Connecting is left out of the time. The data set is declared after the connection it points to,
// so it is destroyed first.
double TimeLoad(const TBench& bench)
{
    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + bench.Database);
    connection.Open();
    const TClock::time_point start = TClock::now();
    TDataSet dataSet(&connection);
    dataSet.SetCommandText(QStringLiteral("select * from journal"));
    dataSet.Open();
    return Milliseconds(start);
}

// Builds one database and the settings file that points to it, both named after `name`, so each
// call needs a different name. The files last only as long as `dir`.
TBench Prepare(QTemporaryDir& dir, const QString& name, int rows, int flags)
{
    TBench bench;
    bench.Database = dir.filePath(name + QStringLiteral(".sqlite"));
    bench.Settings = dir.filePath(name + QStringLiteral(".ini"));
    MakeDatabase(bench.Database, rows, flags);
    QFile settings(bench.Settings);
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    settings.write(
        QStringLiteral("[GDII]\nDatabaseFile=%1\nVeryLargeTable=1000\nADOCashSize=100\n").arg(bench.Database).toUtf8());
    return bench;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, as that is when Qt picks its platform plugin.
    // A platform already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("bench_views"));
    // Only the repeat count is raised to at least 1. A size that is not a number becomes 0 and
    // gives an empty journal.
    const int small = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int analytics = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int repeats = std::max(1, argc > 4 ? std::atoi(argv[4]) : 3);
    TScopedDialogs dialogs;
    QTemporaryDir dir;
    // Points the per-user data directory into the temporary one before the first window starts, so
    // runs neither read nor change the user's own files there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("userdata"))));

    // Each figure: at least `repeats` runs and at least 0.3 s of measured time, the median.
    auto best = [&](const std::function<double()>& run) {
        std::vector<double> times;
        double total = 0;
        // Only the time returned by run() counts, not the window start before it. Runs of 40 ms
        // are repeated 8 times to pass 300 ms, while runs of 2 s stop at `repeats`.
        while (int(times.size()) < repeats || total < 300) {
            times.push_back(run());
            total += times.back();
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    // Small and large differ in row count alone, so their ratio shows how opening depends on table
    // size. The third uses flag 8 to have all its rows loaded.
    const TBench smallBench = Prepare(dir, QStringLiteral("small"), small, 4);
    const TBench largeBench = Prepare(dir, QStringLiteral("large"), large, 4);
    const TBench analyticsBench = Prepare(dir, QStringLiteral("analytics"), analytics, 8);

    const double openSmall = best([&] { return TimeOpen(smallBench, false); });
    const double openLarge = best([&] { return TimeOpen(largeBench, false); });
    const double load = best([&] { return TimeLoad(analyticsBench); });
    const double grouped = best([&] { return TimeOpen(analyticsBench, true); });
    // Measured on the same database as the switch below, so both sides of that ratio read the same
    // rows.
    const double loadLarge = best([&] { return TimeLoad(largeBench); });
    const double switched = best([&] { return TimeSwitchToAnalytics(largeBench); });

    std::printf("operator mode, open %d rows: %.1f ms\n", small, openSmall);
    std::printf("operator mode, open %d rows: %.1f ms\n", large, openLarge);
    std::printf("analytics mode, load %d rows as a data set: %.1f ms; open and group by one column: %.1f ms\n", analytics, load,
                grouped);
    std::printf("switch of %d rows to analytics mode: %.1f ms; loading them as a data set: %.1f ms\n", large, switched,
                loadLarge);
    // With the default sizes the large table has 100 times the rows, so a value near 1 means
    // opening hardly depends on the row count. The goals are only printed, and the program returns
    // 0 whether or not they are met.
    std::printf("ratio open-operator-large-vs-small %.2f goal 1.20\n", openLarge / openSmall);
    std::printf("ratio analytics-switch-vs-load %.2f goal 2.00\n", switched / loadLarge);
    std::printf("ratio analytics-grouped-vs-load %.2f goal 1.50\n", grouped / load);
    return 0;
}
