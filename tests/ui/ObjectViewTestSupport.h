/*
 * Builds a small database from lists of SQL statements and starts the main window on it.
 * OrderEntries describes the fields as TEntry values, EntryRow turns each into an insert, and
 * ObjectRows adds them to the objects, tables and data. MakeDatabase runs these after the schema
 * and the base rows and writes the settings that point to the file; StartWindow does this first
 * and then creates the window. Window, Views, Object, Open, Config and Scalar work on that window,
 * so a test calls StartWindow before them.
 */
#pragma once
// Fixtures of the object view tests: an installation of our own in a plain SQLite file opened in
// place (DatabaseFile), with an orders object whose field entries cover the column kinds, its
// details (items as a table, payments as cards), a lookup object and a journal that is always a
// large table; the main window made on it with its object views.

#include "UiTestSupport.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "ui/Uogrid.h"
#include "widgets/Grid.h"
#include "widgets/TableView.h"
#include "widgets/VerticalGrid.h"
#include "util/DateTime.h"

#include <QDate>

namespace ObjectViewTest {

// One row of tavro_objects_fields with the columns the views read.
struct TEntry {
    // Also written to v_order, so the ids decide the order of the entries within an object.
    int Id;
    int ObjId;
    QString Name;
    // What the entry stands for: 0 a plain column, 1 a lookup, 2 a script, 3 a user operation, 4 a
    // detail.
    int FldType = 0;
    // For columns: 1 text, 2 image, 3 number, 4 date.
    int DataType = 1;
    QString Label;
    // Meaning depends on the kind of entry. Columns take editor bits and, for numbers and dates, a
    // red rule of 16, 32 or 48; a detail takes 0 for a table and 1 for cards.
    int ControlFlags = 0;
    // The choices offered by a text column, one per line.
    QString HistList;
    // The value and description pairs of a number column, the name of the script behind a button,
    // or the SQL text of a script or operation.
    QString Properties;  // fld_properties
    QString EditProps;   // editproperties
    // The object a lookup or detail leads to; scripts and operations have "SQL" here.
    QString LinkObject;
    // For a lookup the field to display, for a detail the column that points to the master.
    QString LinkField;
    int Flags = 0;  // hidden and read-only bits of the entry, as the loader reads them
};

// Makes an SQL text literal. Inner quotes are doubled, so note='готово' is stored as written
// instead of ending the literal early. The replacement works on a copy, since replace changes the
// string it is called on.
inline QString Q(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

inline QString EntryRow(const TEntry& e)
{
    // The marker %1 stands twice, so the first arg fills both id and v_order. The later calls
    // search the text already filled in, so values must not contain a percent sign followed by a
    // digit. Empty optional texts are written as null, while name and label are always quoted.
    return QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, "
                          "edit_control_flags, hist_list, fld_properties, editproperties, linkobject, linkfield, v_order) "
                          "values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %1)")
        .arg(e.Id)
        .arg(e.ObjId)
        .arg(Q(e.Name))
        .arg(e.FldType)
        .arg(e.DataType)
        .arg(Q(e.Label))
        .arg(e.ControlFlags)
        .arg(e.HistList.isEmpty() ? QStringLiteral("null") : Q(e.HistList))
        .arg(e.Properties.isEmpty() ? QStringLiteral("null") : Q(e.Properties))
        .arg(e.EditProps.isEmpty() ? QStringLiteral("null") : Q(e.EditProps))
        .arg(e.LinkObject.isEmpty() ? QStringLiteral("null") : Q(e.LinkObject))
        .arg(e.LinkField.isEmpty() ? QStringLiteral("null") : Q(e.LinkField));
}

// Describes a column with a single ellipsis button. It contains quotes, so it relies on Q when it
// is put into a statement.
inline const QString ButtonText = QStringLiteral("object col_X: TGridColumn\n"
                                                 "  PropertiesClassName = 'TButtonEditProperties'\n"
                                                 "  Properties.Buttons = <\n"
                                                 "    item\n"
                                                 "      Default = True\n"
                                                 "      Kind = bkEllipsis\n"
                                                 "    end>\n"
                                                 "end");

// The orders object: every column kind the views generate.
inline QList<TEntry> OrderEntries()
{
    // Members left out at the end of a row keep their defaults, and {} skips a text in the middle.
    // The second number is the object: 50 orders, 51 items, 52 payments, 53 journal, 54 clientsx,
    // 55 buyers. Entry 523 leads from items back to orders on purpose, to give the views a cycle
    // to cut.
    return {
        {501, 50, "title", 0, 1, "Товар", 1 + 2, "Стол\r\nСтул\r\n"},
        {502, 50, "note", 0, 1, "Примечание", 2, "первый\r\nвторой\r\n"},
        {503, 50, "amount", 0, 3, "Сумма", 1 + 16},
        {504, 50, "status", 0, 3, "Состояние", 2 + 48, {}, "1=Новый\r\n2=Готов\r\n"},
        {505, 50, "due", 0, 4, "Срок", 32},
        {506, 50, "code", 0, 1, "Код", 0, {}, "PressCode", ButtonText},
        {507, 50, "client_id", 1, 1, "Клиент", 0, {}, {}, {}, "clientsx", "name"},
        {508, 50, "photo", 0, 2, "Фото", 1},
        {509, 50, "locked", 0, 1, "Закрыто", 8},
        {510, 50, "qty", 0, 3, "Количество"},
        {511, 50, "items", 4, 0, "Позиции", 0, {}, {}, {}, "items", "order_id"},
        {512, 50, "payments", 4, 0, "Платежи", 1, {}, {}, {}, "payments", "order_id"},
        {513, 50, "PressCode", 2, 0, "Скрипт", 0, {}, "update orders set note='нажата' where id=1", {}, "SQL"},
        {514, 50, "MarkDone", 3, 2, "Отметить выполненным", 0, {}, "update orders set note='готово' where id=1", {}, "SQL"},
        {521, 51, "order_id", 0, 3, "Заказ"},
        {522, 51, "name", 0, 1, "Позиция"},
        {523, 51, "back", 4, 0, "Назад", 0, {}, {}, {}, "orders", "id"},
        {531, 52, "order_id", 0, 3, "Заказ"},
        {532, 52, "paid", 0, 3, "Оплачено"},
        {541, 54, "name", 0, 1, "Имя"},
        {551, 53, "text", 0, 1, "Текст"},
        {561, 55, "name", 0, 1, "Имя"},
        {562, 55, "orders", 4, 0, "Заказы", 0, {}, {}, {}, "orders", "client_id"},
    };
}

inline QStringList ObjectRows()
{
    // The due dates are made from the current day, order 1 today and order 2 yesterday, so the
    // rule "red today" gives the same result whenever the test runs.
    const QDate today = QDate::currentDate();
    // The statements run in this order, so a table is created before its rows. Objects 54 and 55
    // both use the table clients, which is not created here and must exist by then. The last row
    // gives role 11 the orders object, and the rights tests change it by its id 60.
    QStringList rows{
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (50, 'orders', 'orders', 'Заказы', 0)",
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (51, 'items', 'items', 'Позиции', 0)",
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (52, 'payments', 'payments', 'Платежи', 0)",
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (53, 'journal', 'journal', 'Журнал', 4)",
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (54, 'clientsx', 'clients', 'Клиенты', 0)",
        "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (55, 'buyers', 'clients', 'Покупатели', 0)",
        "create table orders (id integer primary key, title text(40), note text(40), amount float, status integer, "
        "due datetime, code text(20), client_id integer, photo blob, locked text(10), qty integer)",
        "create table items (id integer primary key, order_id integer, name text(40))",
        "create table payments (id integer primary key, order_id integer, paid float)",
        "create table journal (id integer primary key, text text(40))",
        QStringLiteral("insert into orders values (1, 'Стол', 'первый', -5, 1, '%1', 'A', 1, null, 'да', 3)")
            .arg(today.toString(Qt::ISODate)),
        QStringLiteral("insert into orders values (2, 'Стул', null, 7, 2, '%1', 'B', 1, null, null, 0)")
            .arg(today.addDays(-1).toString(Qt::ISODate)),
        "insert into items values (1, 1, 'ножка'), (2, 1, 'столешница'), (3, 2, 'спинка')",
        "insert into payments values (1, 1, 100), (2, 2, 50)",
        "insert into journal values (1, 'вход'), (2, 'выход')",
        "insert into tavro_views (id, obj_id, role, GroupName) values (60, 50, 11, 'Продажи')",
    };
    for (const TEntry& entry : OrderEntries())
        rows << EntryRow(entry);
    return rows;
}

// Adds a database file of its own to the window fixture, along with short ways to reach the parts
// of the running window.
class TObjectViewFixture : public UiTest::TWindowFixture {
protected:
    void SetUp() override
    {
        // Comes first, because the paths below are built from folders of the base fixture.
        UiTest::TWindowFixture::SetUp();
        Database = Dir.filePath(QStringLiteral("views.sqlite"));
        // The layout files go to the per-user folder of the fixture.
        QDir().mkpath(PerUserFolderPath());
    }

    void TearDown() override { UiTest::TWindowFixture::TearDown(); }

    QString PerUserFolderPath() const { return UserData + QStringLiteral("/tavro/marrowgate/"); }

    // The database in place: the schema, the installation, the objects and the test's own rows.
    void MakeDatabase(const QStringList& more = {})
    {
        // A test may start several windows in turn; each has to begin with an empty file and not
        // with the rows of the previous round.
        QFile::remove(Database);
        TConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
        connection.Open();
        // One transaction around the whole build; otherwise SQLite would commit every insert
        // separately, which is much slower.
        connection.BeginTrans();
        // The schema comes first, as the statements after it fill its tables.
        for (const QString& statement : Meta::MetaSchemaStatements())
            connection.Execute(statement);
        for (const QString& statement : UiTest::BaseRows())
            connection.Execute(statement);
        for (const UiTest::TView& view : UiTest::StandardViews())
            connection.Execute(UiTest::ViewRow(view));
        // The test's own statements come last, so they can update or extend what has been written
        // before them.
        for (const QString& statement : ObjectRows() + more)
            connection.Execute(statement);
        connection.CommitTrans();
        // Closed before the window is created, which opens the same file for itself.
        connection.Close();
        WriteSettings(QStringLiteral("DatabaseFile=") + Database);
    }

    // The window of an administrator with its object views.
    TFmain& StartWindow(const QStringList& more = {}, const QString& login = QStringLiteral("ANONIMOUS"))
    {
        // The database and the settings file must be complete before the session below reads them.
        MakeDatabase(more);
        TStartupOptions options;
        options.ShowSplash = false;
        // A local copy lets the callback capture the path by value instead of holding on to the
        // fixture.
        const QString settings = SettingsFile;
        // Runs while the session is being prepared: it loads the settings and supplies the login,
        // so no user has to be asked for a name.
        options.Setup.PrepareSession = WithOwnStoreFolder([settings, login](TDM& dm) {
            dm.SetSettings(TSettings::FromFile(settings));
            dm.SetUserNameSource([login] { return login; });
        });
        // Uses the real object views, as these tests are about what they build.
        options.Setup.CreateObjectViews = CreateObjectViews;
        Windows = CreateApplicationWindows(options);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(Windows->MainWindow) << "the window did not start";
        Windows->MainWindow->SetErrorLogPath(ErrorLog);
        return *Windows->MainWindow;
    }

    // Valid after StartWindow, and until a test resets Windows.
    TFmain& Window() { return *Windows->MainWindow; }
    TObjectViews& Views() { return TObjectViews::Of(Window()); }
    TBizObject& Object(const QString& name) { return *GetBizObject(*Window().DM(), name); }

    // Opens an object and returns its table view. Meant for objects shown as a table at the top
    // level, since the result is taken from TableView; calling it again for an open object
    // activates its level.
    TGridTableView& Open(const QString& name)
    {
        Window().OpenObjectView(name);
        TGridLevel* level = Views().Grid()->FindLevel(name);
        EXPECT_NE(level, nullptr) << name.toStdString();
        return *level->TableView();
    }

    int Column(TGridTableView& view, const QString& field)
    {
        // A missing column is reported as a failure with the field's name, but the test goes on
        // with -1.
        const int column = view.ColumnByField(field);
        EXPECT_GE(column, 0) << field.toStdString();
        return column;
    }

    const TColumnConfig& Config(TGridTableView& view, const QString& field)
    {
        const TColumnConfig* config = Views().ColumnConfigOf(&view, Column(view, field));
        EXPECT_NE(config, nullptr);
        // Gives the reference something to point to when no settings are found, so the test
        // continues after the failure noted above.
        static TColumnConfig none;
        return config ? *config : none;
    }

    TVariant Scalar(const QString& sql)
    {
        // A data set of its own, so the query does not move or change the one behind the open
        // view. It reads through the window's session and sees what the window has posted.
        std::unique_ptr<TDataSet> work = Window().DM()->CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        // No row and a stored null both come back as Null, so a test cannot tell them apart by
        // this result.
        return work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
    }

    // Full path of the file; set in SetUp, used again at each MakeDatabase.
    QString Database;
};

}  // namespace ObjectViewTest
