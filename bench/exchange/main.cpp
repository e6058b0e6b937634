// Exchange benchmark, on two installations made here:
//  - export of the changed rows of one table for a recipient, against the sqlite3 shell selecting
//    the same rows to /dev/null;
//  - import of that packet into an installation whose table already holds as many rows imported
//    earlier (half the packet updates them, half inserts new ones), against a prepared insert
//    loop of the same rows through the C API in one transaction.
// Ends with one "ratio" line per goal.
//
//   bench_exchange [rows=100000]

#include "meta/MetaSchemaDdl.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "exchange/Uexchange.h"
#include "startup/Generator.h"
#include "util/UserInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// An installation's guid appears twice: in its own tavro_object row and in the other side's list
// of recipients. The branch's guid also begins the packet's file name, so these must stay the same
// text throughout.
const QString kOffice = QStringLiteral("{0FF1CE00-0000-4000-8000-000000000001}");
const QString kBranch = QStringLiteral("{B8A4C400-0000-4000-8000-000000000002}");
const QString kGoodsGuid = QStringLiteral("{600D5000-0000-4000-8000-00000000000A}");

// Shared by both installations and by the prepared insert loop, so that the import and the loop it
// is compared with write to a table of the same shape.
const char kGoodsTable[] = "create table goods (id integer primary key, article text(20), name text(100), unit text(10), "
                           "price float, qty integer, received datetime, note memo, base_id integer, "
                           "sf_version integer, sf_guid char(38), sf_srcsysid integer, sf_srcrowid integer)";

// Ends the program with code 1. Being marked noreturn, it lets callers treat the code after it as
// the case of success.
[[noreturn]] void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

// One installation: its database, counters, exchange folders and log inside folder.
struct TInstallation {
    // Leaves an open connection with the schema, the installation's own guid and an empty goods
    // table registered for exchange. The folder is made first, because SQLite creates a missing
    // file but not a missing directory.
    TInstallation(const QString& folder, const QString& guid) : Folder(folder)
    {
        QDir().mkpath(folder);
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + folder + QStringLiteral("/gmd.db"));
        Conn.Open();
        // Set before BeginTrans, since SQLite does not change this setting within a transaction.
        Conn.Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        Command.SetConnection(&Conn);
        Conn.BeginTrans();
        for (const QString& statement : Meta::MetaSchemaStatements())
            Conn.Execute(statement);
        Conn.Execute(QStringLiteral("insert into tavro_objects (obj_name, table_name, caption, sf_version, sf_guid) "
                                    "values ('tavro_object', 'tavro_objects', 'Objects', 16908291, '%1')")
                         .arg(guid));
        Conn.Execute(QString::fromLatin1(kGoodsTable));
        // Both installations register the table under the same guid, while its id is left to each
        // database. That is why later statements find it by obj_name and not by a fixed id.
        Conn.Execute(QStringLiteral("insert into tavro_objects (obj_name, table_name, caption, sf_guid) "
                                    "values ('goods', 'goods', 'Товары', '%1')")
                         .arg(kGoodsGuid));
        // A link of every row to another row of the same table: the link pass has work to do.
        Conn.Execute(
            QStringLiteral("insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                           "select id, 'base_id', 1, 3, 'Основа', 'goods' from tavro_objects where obj_name='goods'"));
        Conn.CommitTrans();
    }
    // Makes the module on the first call and returns the same one afterwards. The environment
    // variable belongs to the whole process, so it is pointed at this installation's folder right
    // before its module is made.
    TDMExchange& Exchange()
    {
        if (!Module) {
            qputenv("XDG_DATA_HOME", QFile::encodeName(Folder + QStringLiteral("/data")));
            TExchangeContext context;
            context.Conn = &Conn;
            context.AppName = QStringLiteral("bench");
            context.LogFileName = Folder + QStringLiteral("/export.log");
            // The callback keeps a pointer to this installation, and the context one to its
            // connection, so the object must stay where it is for as long as the module lives.
            context.GenId = [this](const QString& table, int extra) { return qint64(Generator.GenTableId(table, extra)); };
            Module = std::make_unique<TDMExchange>(context);
        }
        return *Module;
    }
    // Returns the first column of the first row as an integer. It is meant for queries that give
    // exactly one row, such as the counts below.
    qint64 Scalar(const QString& sql)
    {
        TDataSet query(&Conn);
        query.SetCommandText(sql);
        query.Open();
        return query.Fields(0).AsInteger();
    }

    // The order of these members matters. Generator is built from references to Conn and Command,
    // so it has to follow them, and Module comes last so that it is destroyed before the
    // connection it uses.
    QString Folder;
    TConnection Conn;
    TCommand Command;
    TIdGenerator Generator{Conn, Command};
    std::unique_ptr<TDMExchange> Module;
};

// Office rows 1 .. 1.5 n at version 1; recipient 1 is the branch.
void FillOffice(TInstallation& office, int rows)
{
    // Recipient 1 is the number later passed to ExportFor, and the configuration row below links
    // it to the goods table.
    office.Conn.Execute(QStringLiteral("insert into tavro_exch_recipients (id, fld_sn) values (1, '%1')").arg(kBranch));
    office.Conn.Execute(QStringLiteral("insert into tavro_exch_config (fld_recipient, fld_object) "
                                       "select 1, id from tavro_objects where obj_name='goods'"));
    // Among the numbered markers arg replaces just the lowest, %1, so the printf formats %02d and
    // %08d survive. A second arg call would take %02 for its marker and damage the dates. Row i
    // links to row i - 1 and row 1 to nothing; every tenth row has a note. With 100000 rows asked
    // for, 150000 are made.
    office.Conn.Execute(
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into goods (id, article, name, unit, price, qty, received, note, base_id, sf_version, sf_guid) "
            "select i, printf('A%08d', i), printf('Изделие номер %d, партия %d', i, i % 977), 'шт', i * 0.37, i % 1000, "
            "printf('2024-%02d-%02d %02d:%02d:00', 1 + i % 12, 1 + i % 28, i % 24, i % 60), "
            "case when i % 10 = 0 then printf('Примечание к строке %d', i) end, "
            "case when i > 1 then i - 1 end, 1, printf('{%08X-0000-4000-8000-000000000000}', i) from n")
            .arg(rows + rows / 2));
}

// Plays the part of the transport: copies packet number from the office's outbox to the branch's
// inbox. The original stays in place, so the same packet can be carried again for each import run.
// The folder names are joined to the file name directly, so they have to end with a separator.
QString CarryPacket(TInstallation& office, TInstallation& branch, qint32 number)
{
    const QString name = kBranch + QStringLiteral(".%1.txp").arg(number);
    const QString target = branch.Exchange().InboxFolder() + name;
    // QFile::copy refuses to overwrite, so a packet left from an earlier run must go first.
    QFile::remove(target);
    if (!QFile::copy(office.Exchange().OutboxFolder() + name, target))
        Fail("carry", name);
    return target;
}

// The packet's rows as the C API would insert them: the same columns and values, read back from
// the office's table.
double PreparedInsertLoop(const QString& sourcePath, const QString& targetPath, int lastVersion)
{
    // The source rows are read into memory and the source is closed before the clock starts, so
    // the time returned covers the begin, the prepare, the inserts and the commit.
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    sqlite3_open(sourcePath.toUtf8().constData(), &source);
    sqlite3_open(targetPath.toUtf8().constData(), &target);
    sqlite3_exec(target, "pragma synchronous=off", nullptr, nullptr, nullptr);
    // The table must not exist yet, which is why main passes a new file name for each run.
    sqlite3_exec(target, kGoodsTable, nullptr, nullptr, nullptr);

    // Holds copies of the texts, because the pointers SQLite returns are good only until the next
    // step. The two flags keep a null apart from 0 or an empty string.
    struct TRow {
        sqlite3_int64 id, qty, base;
        bool hasBase;
        double price;
        std::string article, name, unit, received, note;
        bool hasNote;
    };
    std::vector<TRow> rows;
    sqlite3_stmt* read = nullptr;
    // With lastVersion 1 this picks the rows that main has raised to version 2, the same ones the
    // second packet is made for.
    sqlite3_prepare_v2(source,
                       "select id, article, name, unit, price, qty, received, note, base_id from goods where sf_version > ?1", -1,
                       &read, nullptr);
    sqlite3_bind_int(read, 1, lastVersion);
    // A null column becomes an empty string here; for the note, hasNote records the difference.
    auto text = [&](int column) {
        const unsigned char* t = sqlite3_column_text(read, column);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    // The initializer follows the order of the fields in TRow, not that of the columns: qty comes
    // from column 5 and base from column 8.
    while (sqlite3_step(read) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 5), sqlite3_column_int64(read, 8),
                        sqlite3_column_type(read, 8) != SQLITE_NULL, sqlite3_column_double(read, 4), text(1), text(2), text(3),
                        text(6), text(7), sqlite3_column_type(read, 7) != SQLITE_NULL});
    sqlite3_finalize(read);
    sqlite3_close(source);

    const auto start = TClock::now();
    sqlite3_exec(target, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(target,
                       "insert into goods (id, sf_srcsysid, sf_srcrowid, sf_version, article, name, unit, price, qty, "
                       "received, note, base_id) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                       -1, &insert, nullptr);
    // New ids count from 1, and the id from the source goes into sf_srcrowid.
    sqlite3_int64 id = 1;
    for (const TRow& row : rows) {
        sqlite3_bind_int64(insert, 1, id++);
        sqlite3_bind_int(insert, 2, 12345);
        sqlite3_bind_int64(insert, 3, row.id);
        sqlite3_bind_int(insert, 4, 2);
        // No copy is made: the strings belong to rows, which stays unchanged until the loop is
        // over. The length is passed in bytes.
        sqlite3_bind_text(insert, 5, row.article.c_str(), int(row.article.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, row.name.c_str(), int(row.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 7, row.unit.c_str(), int(row.unit.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 8, row.price);
        sqlite3_bind_int64(insert, 9, row.qty);
        sqlite3_bind_text(insert, 10, row.received.c_str(), int(row.received.size()), SQLITE_STATIC);
        // The bindings survive a reset, so the null has to be bound explicitly. Otherwise a row
        // without a note would get the note of an earlier row.
        if (row.hasNote)
            sqlite3_bind_text(insert, 11, row.note.c_str(), int(row.note.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 11);
        if (row.hasBase)
            sqlite3_bind_int64(insert, 12, row.base);
        else
            sqlite3_bind_null(insert, 12);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail("insert loop", QString::fromUtf8(sqlite3_errmsg(target)));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(target, "commit", nullptr, nullptr, nullptr);
    // Taken after the commit, so the writing of the transaction is counted, but before the file is
    // closed.
    const double seconds = Seconds(start);
    sqlite3_close(target);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 rows, so that halving the number still leaves rows both to update and to insert.
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    if (!dir.isValid())
        Fail("temporary folder", dir.errorString());
    TScopedDialogs dialogs;  // headless: an import that fails shows nothing, it is counted below

    TInstallation office(dir.filePath(QStringLiteral("office")), kOffice);
    TInstallation branch(dir.filePath(QStringLiteral("branch")), kBranch);
    FillOffice(office, rows);
    // Recipient numbers are local to an installation: the office knows the branch as 1, and the
    // branch knows the office as 5.
    branch.Conn.Execute(QStringLiteral("insert into tavro_exch_recipients (id, fld_sn) values (5, '%1')").arg(kOffice));

    // The earlier exchange: the first n rows reach the branch.
    office.Conn.Execute(QStringLiteral("update goods set sf_version=0 where id > %1").arg(rows));
    office.Exchange().ExportFor(1);
    CarryPacket(office, branch, 1);
    branch.Exchange().ImportAll();
    // A failed import shows up as a recorded dialog, so an empty list is the sign of success.
    // Later figures would mean nothing without these rows, hence the stop.
    if (!dialogs->Records().isEmpty())
        Fail("first import", dialogs->Texts().join(QLatin1Char('\n')));
    std::printf("branch holds %lld rows imported earlier\n",
                static_cast<long long>(branch.Scalar(QStringLiteral("select count(*) from goods"))));

    // n changed rows: the upper half of those sent, and as many new ones.
    office.Conn.Execute(QStringLiteral("update goods set sf_version=2, price=price+1 where id > %1").arg(rows / 2));
    // Ids above rows / 2 out of 1.5 times rows make exactly rows changed ones: 50001 to 150000 is
    // 100000. An odd number works too: for 11, ids 6 to 16 are 11 rows.
    const qint64 changed = office.Scalar(QStringLiteral("select count(*) from goods where sf_version > 1"));

    // Each side is measured three times and its best run taken: the machines are shared.
    constexpr int kRuns = 3;
    double shellTime = 1e9;
    bool shellRan = true;
    // Stops at the first failure, so a missing shell is reported once and not three times.
    for (int run = 0; run < kRuns && shellRan; ++run) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        const auto shellStart = TClock::now();
        shell.start(QStringLiteral("sqlite3"), {office.Folder + QStringLiteral("/gmd.db"),
                                                QStringLiteral("select * from goods where (sf_version>1) and (sf_version<=2)")});
        shellRan = shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
        shellTime = std::min(shellTime, Seconds(shellStart));
        if (!shellRan)
            std::printf("sqlite3 shell did not run: %s\n", qPrintable(shell.errorString()));
    }

    double exportTime = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // The same window every time: the configuration back at the first export.
        office.Conn.Execute(QStringLiteral("update tavro_exch_config set fld_lastversion=1"));
        // Setting the last packet number back makes each run produce packet 2 again, the one
        // measured and carried below.
        office.Conn.Execute(QStringLiteral("update tavro_exch_recipients set fld_lastpktnum=1"));
        const auto exportStart = TClock::now();
        office.Exchange().ExportFor(1);
        exportTime = std::min(exportTime, Seconds(exportStart));
    }
    const qint64 packetBytes = QFileInfo(office.Exchange().OutboxFolder() + kBranch + QStringLiteral(".2.txp")).size();
    std::printf("export of %lld changed rows: %.3f s (packet %lld bytes); sqlite3 shell selecting them: %.3f s\n",
                static_cast<long long>(changed), exportTime, static_cast<long long>(packetBytes), shellTime);

    // The branch as it stood before the import, to start every run from.
    const QString branchDb = branch.Folder + QStringLiteral("/gmd.db");
    const QString branchBefore = branch.Folder + QStringLiteral("/before.db");
    // Closed before the file is copied, so the copy is a complete database with no connection
    // still at work on it.
    branch.Conn.Close();
    QFile::copy(branchDb, branchBefore);
    double importTime = 1e9;
    qint64 branchRows = 0, relinked = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The first run finds the connection already closed above; later ones find it open from
        // the import before and must close it before the file is replaced.
        if (branch.Conn.Connected())
            branch.Conn.Close();
        QFile::remove(branchDb);
        QFile::copy(branchBefore, branchDb);
        branch.Conn.Open();
        // This setting belongs to the connection and is not stored in the file, so it has to be
        // repeated after each opening.
        branch.Conn.Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        // Carried anew for each run and outside the timed part, so the clock covers ImportAll
        // alone.
        CarryPacket(office, branch, 2);
        const auto importStart = TClock::now();
        branch.Exchange().ImportAll();
        importTime = std::min(importTime, Seconds(importStart));
        if (!dialogs->Records().isEmpty())
            Fail("second import", dialogs->Texts().join(QLatin1Char('\n')));
        branchRows = branch.Scalar(QStringLiteral("select count(*) from goods"));
        // In the source, row i links to row i - 1. A link counts as right when the local row it
        // points to came from the source row just before this one's. Row 1 has no link, so the
        // count can reach 149999 with the default size.
        relinked = branch.Scalar(QStringLiteral(
            "select count(*) from goods g join goods b on b.id = g.base_id where b.sf_srcrowid = g.sf_srcrowid - 1"));
    }
    if (branchRows != rows + rows / 2)
        std::printf("unexpected row count at the branch: %lld\n", static_cast<long long>(branchRows));
    double apiTime = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const QString target = dir.filePath(QStringLiteral("api%1.db").arg(run));
        apiTime = std::min(apiTime, PreparedInsertLoop(office.Folder + QStringLiteral("/gmd.db"), target, 1));
    }
    // Updates are the changed rows the branch already had, ids rows / 2 + 1 to rows; the rest are
    // inserts. For 100000 rows that is 50000 of each, for 11 it is 6 and 5.
    std::printf("import of %lld rows (%d updates, %lld inserts; %lld links to the local rows): %.3f s; "
                "prepared insert loop: %.3f s\n",
                static_cast<long long>(changed), rows - rows / 2, static_cast<long long>(changed - (rows - rows / 2)),
                static_cast<long long>(relinked), importTime, apiTime);

    // Printed as 0.00 when the shell did not run, because shellTime then has no meaning.
    std::printf("ratio export-vs-sqlite3-shell %.2f goal 1.50\n", shellRan ? exportTime / shellTime : 0.0);
    std::printf("ratio import-vs-prepared-insert %.2f goal 2.00\n", importTime / apiTime);
    return 0;
}
