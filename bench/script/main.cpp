// Script benchmark: a PASCAL and a JavaScript user operation that walk the rows of a business
// object with First/Next/EOF/GetFieldValue and sum a column, run through RunScript (composition
// and compile included), against the same walk over the object's data set in C++, in turns in
// the same run until each figure rests on at least 0.3 s of measured time; each figure is the
// median of its runs. Ends with one "ratio" line per language.
//
//   bench_script [rows=10000] [minimum runs=5]

#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "scripting/ScriptHost.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"

#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// The object name and column must match what MakeDatabase creates. The total leaves the script as
// text through Print, which main collects in `printed` and compares with the JavaScript total.
const char* WalkScript = "var o: TBizObject; total: Float;\n"
                         "begin\n"
                         "  o := TBizObject.Create('goods');\n"
                         "  total := 0;\n"
                         "  o.First;\n"
                         "  while not o.EOF do\n"
                         "  begin\n"
                         "    total := total + o.GetFieldValue('price');\n"
                         "    o.Next;\n"
                         "  end;\n"
                         "  Print(FloatToStr(total));\n"
                         "end.";

// Same walk as WalkScript, but the total goes out through ShowMessage, so each run adds one entry
// to the dialog texts that main counts afterwards. The empty string in front turns the number into
// text.
const char* WalkJavaScript = "var o = GMD.BizObject('goods');\n"
                             "var total = 0;\n"
                             "for (o.First(); !o.EOF(); o.Next()) total += o.GetFieldValue('price');\n"
                             "GMD.ShowMessage('' + total);\n";

// Takes a copy, so sorting leaves the caller's run order alone. An even count yields the upper of
// the two middle values: with 6 runs index 3, the fourth smallest. The list must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void MakeDatabase(const QString& path, int rows)
{
    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
    connection.Open();
    // Without a rollback journal SQLite cannot undo a failed transaction, so a build that stops
    // midway leaves a file to throw away. That suits a database living in a temporary directory.
    connection.Execute(QStringLiteral("pragma journal_mode=off"));
    // One transaction spans the schema, the metadata and all rows; otherwise each insert would be
    // a commit of its own and building the table would take far longer.
    connection.BeginTrans();
    for (const QString& statement : Meta::MetaSchemaStatements())
        connection.Execute(statement);
    connection.Execute(
        QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid) values "
                       "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, 0, '{ABCDEF01-2222-3333-4444-555555555555}')"));
    // Id 20 ties the metadata together: the role, the view and both script fields below refer to
    // it.
    connection.Execute(QStringLiteral(
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (20, 'goods', 'goods', 'Товары', 0)"));
    connection.Execute(QStringLiteral("insert into tavro_roles values (12, 'Операторы', 20)"));
    connection.Execute(QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (2, 'BENCH', 1, 12)"));
    connection.Execute(QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (31, 20, 12, 'Данные')"));
    connection.Execute(QStringLiteral("create table goods (id integer primary key, name text(40), qty integer, price float)"));
    // The script text is pasted into an SQL literal, so its single quotes are doubled: 'goods'
    // becomes ''goods''. fromLatin1 means the script source has to stay plain ASCII or Latin-1.
    // The field name 'walk' is the name RunScript is later called with, and linkobject holds the
    // language.
    connection.Execute(
        QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, v_order, "
                       "linkobject, fld_properties) values (1, 20, 'walk', 3, 2, 'Обход', 1, 'PASCAL', '%1')")
            .arg(QString::fromLatin1(WalkScript).replace(u'\'', QStringLiteral("''"))));
    connection.Execute(
        QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, v_order, "
                       "linkobject, fld_properties) values (2, 20, 'walkjs', 3, 2, 'Обход JS', 2, 'JScript', '%1')")
            .arg(QString::fromLatin1(WalkJavaScript).replace(u'\'', QStringLiteral("''"))));
    // One command serves all rows; only its parameter values change. They are set by position, so
    // the indexes below must follow the order of the placeholders in the statement.
    TCommand insert(&connection);
    insert.SetCommandText(QStringLiteral("insert into goods (id, name, qty, price) values (:id, :name, :qty, :price)"));
    for (int row = 1; row <= rows; ++row) {
        insert.Parameters()[0].SetValue(TVariant(row));
        insert.Parameters()[1].SetValue(TVariant(QStringLiteral("Товар %1").arg(row)));
        insert.Parameters()[2].SetValue(TVariant(row % 17));
        // Prices are quarters from 0 to 249.75, which a double holds exactly, so the sums carry no
        // rounding error and can be compared as text. With 10000 rows each remainder occurs ten
        // times: 10 * 499500 / 4 = 1248750.
        insert.Parameters()[3].SetValue(TVariant(double(row % 1000) / 4.0));
        insert.Execute();
    }
    connection.CommitTrans();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    // atoi gives 0 for text that is no number, and max lifts that to 1, so there is at least one
    // row to walk and one run to take a median of.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("bench.sqlite"));
    const QString settings = dir.filePath(QStringLiteral("gmd.ini"));
    MakeDatabase(database, rows);
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The limit is ten times the row count, 100000 for the default 10000 rows, so the table stays
    // below it whatever size is asked for.
    file.write(QStringLiteral("[GDII]\nDatabaseFile=%1\nVeryLargeTable=%2\n").arg(database).arg(rows * 10).toUtf8());
    file.close();

    TScopedDialogs dialogs;
    TDM dm;
    // Settings and user name have to be in place before OpenSession, which needs the database path
    // and the login.
    dm.SetSettings(TSettings::FromFile(settings));
    dm.SetUserNameSource([] { return QStringLiteral("bench"); });
    TScriptSession host(dm);
    QString printed;
    // Each Print overwrites the last, so after the loop this holds the total of the latest Pascal
    // run only.
    host.Engine().SetOutput([&](const QString& text) { printed = text; });
    dm.OpenSession();
    TBizObject& goods = *GetBizObject(dm, QStringLiteral("goods"));

    TDataSet& dataSet = goods.DataSet();
    double nativeTotal = 0;
    // Looks the field up by name on every row, as the scripts do, so that cost is on both sides of
    // the ratio. The sum is handed out through nativeTotal for the final report.
    auto native = [&] {
        double total = 0;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            total += dataSet.FieldByName(QStringLiteral("price")).Value().AsFloat();
        nativeTotal = total;
    };
    auto pascal = [&] { goods.RunScript(QStringLiteral("walk"), {TVariant(0)}, 0); };
    auto javaScript = [&] { goods.RunScript(QStringLiteral("walkjs"), {TVariant(0)}, 0); };
    struct TFigure {
        std::vector<double> Times;
        double Total = 0;
    };
    TFigure nativeTimes, pascalTimes, jsTimes;
    // The std::function adds one indirect call per walk, not per row, so it hardly weighs on the
    // figure.
    auto timed = [](const std::function<void()>& walk, TFigure& figure) {
        const TClock::time_point start = TClock::now();
        walk();
        const double seconds = Seconds(start);
        figure.Times.push_back(seconds);
        figure.Total += seconds;
    };
    pascal();  // one unmeasured run of each warms the caches
    javaScript();
    native();
    // Every turn adds one run to each of the three lists, so checking the count of one is enough.
    // The fastest walk decides the number of turns: at 2 ms it takes about 150 to reach 0.3 s.
    // Taking turns spreads any drift in machine speed over all three.
    while (nativeTimes.Total < 0.3 || pascalTimes.Total < 0.3 || jsTimes.Total < 0.3 || int(nativeTimes.Times.size()) < repeats) {
        timed(pascal, pascalTimes);
        timed(native, nativeTimes);
        timed(javaScript, jsTimes);
    }
    QStringList shown = dialogs->Texts();
    // One text is expected per measured JavaScript run plus one for the warm-up: 151 texts after
    // 150 turns. A missing or additional message therefore counts as a failure. The size test
    // comes first, so constLast is not reached on an empty list.
    if (shown.size() != int(jsTimes.Times.size()) + 1 || shown.constLast() != printed) {
        std::fprintf(stderr, "script failed or summed otherwise: %s (Pascal %s)\n", shown.join(u'|').toUtf8().constData(),
                     printed.toUtf8().constData());
        return 1;
    }
    const double script = Median(pascalTimes.Times), js = Median(jsTimes.Times), walk = Median(nativeTimes.Times);
    std::printf("rows %d, %zu runs of each, sums Pascal %s JavaScript %s native %.2f\n", rows, nativeTimes.Times.size(),
                printed.toUtf8().constData(), shown.constLast().toUtf8().constData(), nativeTotal);
    std::printf("Pascal walk (RunScript, compile included)      %.3f ms\n", script * 1000);
    std::printf("JavaScript walk (RunScript, compile included)  %.3f ms\n", js * 1000);
    std::printf("data set walk in C++                           %.3f ms\n", walk * 1000);
    // Above 1 the script is slower than the C++ walk. The goal is only printed; missing it does
    // not change the exit code.
    std::printf("ratio script-walk-vs-native %.2f goal 2.50\n", script / walk);
    std::printf("ratio js-walk-vs-native %.2f goal 2.50\n", js / walk);
    return 0;
}
