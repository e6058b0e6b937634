// Business object benchmark: loading an object through GetBizObject (the object row, rights,
// 100 field entries each with an access row, columns, the large-table count, the rows) against
// opening the same statement as a plain data set in the same run. Ends with one "ratio" line.
//
//   bench_bizobject [rows=10000] [entries=100] [repeats=5]

#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"

#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// Builds everything the load reads: the schema, then the rows describing the object, its role and
// its fields, then the table itself. All of it goes in as one transaction, and the connection is
// closed at the end, so the session main opens later finds committed data.
void MakeDatabase(const QString& path, int rows, int entries)
{
    TConnection connection;
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
    connection.Open();
    // SQLite does not change the journal mode inside a transaction, so this runs before
    // BeginTrans. With the journal off there is no rollback to rely on, which suits a file made
    // afresh for each run.
    connection.Execute(QStringLiteral("pragma journal_mode=off"));
    connection.BeginTrans();
    for (const QString& statement : Meta::MetaSchemaStatements())
        connection.Execute(statement);
    connection.Execute(
        QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid) values "
                       "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, 0, '{ABCDEF01-2222-3333-4444-555555555555}')"));
    connection.Execute(QStringLiteral(
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (20, 'wide', 'wide', 'Широкая', 0)"));
    // Role 12 ties the next rows together: the user, the view of object 20 and the access row of
    // each field all name it. Change the number in one place and the others must follow.
    connection.Execute(QStringLiteral("insert into tavro_roles values (12, 'Операторы', 20)"));
    connection.Execute(QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (2, 'BENCH', 1, 12)"));
    connection.Execute(QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (31, 20, 12, 'Данные')"));

    QStringList columns{QStringLiteral("id integer primary key")};
    // The id column is entry 0, so the loop starts at 1 and 100 entries give id plus c1 to c99.
    // Odd columns are integers and even ones text; the field rows and the values below keep to the
    // same split.
    for (int c = 1; c < entries; ++c)
        columns << (c % 2 ? QStringLiteral("c%1 integer").arg(c) : QStringLiteral("c%1 text(40)").arg(c));
    connection.Execute(QStringLiteral("create table wide (%1)").arg(columns.join(u',')));
    for (int e = 0; e < entries; ++e) {
        const QString name = e == 0 ? QStringLiteral("id") : QStringLiteral("c%1").arg(e);
        // The condition groups as (e == 0 || e % 2), so id and the odd columns get 3 and the even
        // ones 1. This has to agree with the column types in the create statement.
        const int dataType = e == 0 || e % 2 ? 3 : 1;
        // A single arg call fills both places of a repeated marker. For e = 3 the row has id 4,
        // name c3, type 3, label "Колонка c3" and order 4.
        connection.Execute(
            QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, "
                           "displaywidth, v_order, precession) values (%1, 20, '%2', 0, %3, 'Колонка %2', 12, %1, 0)")
                .arg(e + 1)
                .arg(name)
                .arg(dataType));
        // Entries 0, 3, 6 and so on get 0 in the last column and the others 1; with 100 entries
        // that is 34 zeros and 66 ones.
        connection.Execute(
            QStringLiteral("insert into tavro_fields_access values (%1, %1, 12, 1, %2)").arg(e + 1).arg(e % 3 ? 1 : 0));
    }
    TCommand insert(&connection);
    QStringList placeholders{QStringLiteral(":id")};
    for (int c = 1; c < entries; ++c)
        placeholders << QStringLiteral(":c%1").arg(c);
    insert.SetCommandText(QStringLiteral("insert into wide values (%1)").arg(placeholders.join(u',')));
    for (int r = 1; r <= rows; ++r) {
        insert.Parameters()[0].SetValue(TVariant(r));
        // Parameters are addressed by position, which matches the columns because the placeholders
        // were listed in table order. Row 2 gets 6 in c3 and "строка 2 колонка 4" in c4.
        for (int c = 1; c < entries; ++c)
            insert.Parameters()[c].SetValue(c % 2 ? TVariant(r * c)
                                                  : TVariant(QStringLiteral("строка %1 колонка %2").arg(r).arg(c)));
        insert.Execute();
    }
    connection.CommitTrans();
    connection.Close();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 100;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;

    // Declared before the session object, so it is destroyed after it: the folder is removed once
    // the session no longer uses the database inside.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("bench.sqlite"));
    const QString settings = dir.filePath(QStringLiteral("gmd.ini"));
    MakeDatabase(database, rows, entries);
    {
        // The block ends the file's life, which flushes and closes it before the settings are read
        // back from the same path.
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // The whole table fits the normal (client cursor) mode, as a plain data set reads it.
        file.write(QStringLiteral("[GDII]\nDatabaseFile=%1\nVeryLargeTable=%2\n").arg(database).arg(rows * 2).toUtf8());
    }
    TScopedDialogs dialogs;
    TDM dm;
    dm.SetSettings(TSettings::FromFile(settings));
    dm.SetUserNameSource([] { return QStringLiteral("bench"); });
    dm.OpenSession();

    double plainBest = 1e9;
    double loadBest = 1e9;
    int loadedRows = 0;
    for (int i = 0; i < repeats; ++i) {
        {
            // The plain data set lives in its own block, so it is gone before the object is
            // loaded. The clock covers Open alone, without the setup or a walk over the rows.
            TDataSet plain(&dm.Conn());
            plain.SetCommandText(QStringLiteral("select * from wide"));
            const auto start = TClock::now();
            plain.Open();
            plainBest = std::min(plainBest, Seconds(start));
        }
        // Emptied before the clock starts, so that each pass times a full load and not a lookup of
        // the object loaded by the pass before.
        ClearObjectCache(dm);
        const auto start = TClock::now();
        TBizObject* object = GetBizObject(dm, QStringLiteral("wide"));
        loadBest = std::min(loadBest, Seconds(start));
        // Read after the timing and kept as a plain number, because the object is not used again
        // once the cache is cleared.
        loadedRows = object->DataSet().RecordCount();
    }
    ClearObjectCache(dm);
    std::printf("rows %d, entries %d with access rows, best of %d\n", loadedRows, entries, repeats);
    std::printf("plain data set open  %8.1f ms\n", plainBest * 1000);
    std::printf("GetBizObject load    %8.1f ms\n", loadBest * 1000);
    // Both figures are best times from the same run. A plain open of 50 ms and a load of 90 ms
    // would print 1.80.
    std::printf("ratio load-vs-plain-open %.2f goal 2.0\n", loadBest / plainBest);
    return 0;
}
