// The demo database is the program's default data and a fixture of other tests: these checks
// hold it to the metadata rules, so that the loader and the views can work on every object.

#include "meta/MetaSchema.h"
#include "meta/MetaSchemaDdl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

using namespace Meta;

namespace {

using TValue = std::optional<QString>;  // nullopt is a null
using TRow = std::vector<TValue>;

const QString DemoPath = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite");

// All tests read the demo through one connection that is opened once for the suite. It is
// read-only, so no test can change the data another one sees, and the order of the tests does not
// matter.
class DemoDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(QFileInfo::exists(DemoPath)) << "build the gmd_demo target first: " << DemoPath.toStdString();
        ASSERT_EQ(sqlite3_open_v2(DemoPath.toUtf8().constData(), &FDb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    // The pointer is reset so that nothing can use the closed connection. If opening never
    // happened, closing a null handle does nothing.
    static void TearDownTestSuite()
    {
        sqlite3_close(FDb);
        FDb = nullptr;
    }

    // Runs a statement and returns all rows with every value as text, which is why numbers are
    // compared as text or converted by the callers. A statement that does not prepare marks the
    // test as failed and gives no rows, so a caller that needs rows has to check for them.
    static std::vector<TRow> Rows(const QString& sql)
    {
        std::vector<TRow> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(FDb) << "\n" << sql.toStdString();
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            TRow row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The type is asked first because a null and an empty text must stay apart: a null
                // becomes nullopt, an empty text an empty string.
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    row.push_back(std::nullopt);
                else
                    row.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
            }
            // The row owns copies of its texts; SQLite's own buffers are only valid until the next
            // step.
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    // The first value of the first row as a number. No row or a null marks the test as failed and
    // gives -1, so queries that may find nothing wrap their value in coalesce or use count.
    static qint64 Int(const QString& sql)
    {
        const std::vector<TRow> rows = Rows(sql);
        if (rows.empty() || rows[0].empty() || !rows[0][0]) {
            ADD_FAILURE() << "no value: " << sql.toStdString();
            return -1;
        }
        return rows[0][0]->toLongLong();
    }

    // Only compiles the statement and never steps it. That is enough to find unknown tables,
    // unknown columns and syntax errors without reading any data.
    static bool Prepares(const QString& sql, std::string* error = nullptr)
    {
        sqlite3_stmt* stmt = nullptr;
        const bool ok = sqlite3_prepare_v2(FDb, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK;
        // The message is fetched right after the failed call, since a later call on the same
        // connection may replace it.
        if (!ok && error)
            *error = sqlite3_errmsg(FDb);
        sqlite3_finalize(stmt);
        return ok;
    }

    static QSet<QString> Columns(const QString& table)
    {
        QSet<QString> columns;
        for (const TRow& row : Rows(QStringLiteral("pragma table_info(\"%1\")").arg(table)))
            columns.insert(row[1]->toLower());
        return columns;
    }

    // An unknown object and one without a table name both give an empty string, which the link
    // checks treat as a broken reference.
    static QString TableOf(const QString& objectName)
    {
        const std::vector<TRow> rows =
            Rows(QStringLiteral("select table_name from tavro_objects where obj_name='%1'").arg(objectName));
        return rows.empty() || !rows[0][0] ? QString() : *rows[0][0];
    }

    // Splits stored multi-line text at either kind of line end and drops empty lines, so a
    // trailing line break does not add an empty item to a list.
    static QStringList Lines(const QString& text)
    {
        return text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    }

    // For places where a null may be read as empty. Followed by toInt, a null therefore becomes 0.
    static QString Text(const TValue& value) { return value.value_or(QString()); }

    // Belongs to the suite and not to a test object, because the static helpers and all tests
    // share it.
    static inline sqlite3* FDb = nullptr;
};

// One field entry with its object. It is filled by position from the query in
// FieldEntriesDescribeWhatExists, so a change to the members, the select list or the initializer
// has to be made in all three.
struct TEntry {
    QString Object, Table, FldName;
    int FldType, DataType, ControlFlags;
    QString LinkObject, LinkField, HistList, Properties, DisplayLabel;
};

}  // namespace

TEST_F(DemoDatabaseTest, MetadataTablesAreThoseOfTheProgram)
{
    // Columns are compared by position, so a changed order fails as well as a missing name. The
    // sizes are asserted first because the loop below indexes both lists together.
    for (const TTableDef& table : MetaTables()) {
        const std::vector<TRow> info = Rows(QStringLiteral("pragma table_info(%1)").arg(table.Name));
        ASSERT_EQ(info.size(), table.Columns.size()) << std::string(table.Name.data(), table.Name.size());
        for (size_t i = 0; i < info.size(); ++i)
            EXPECT_EQ(*info[i][1], QString(table.Columns[i].Name));
    }
}

// The declared widths are the program's limits; the demo stays within them.
TEST_F(DemoDatabaseTest, TextsFitTheirDeclaredWidths)
{
    // Only types with a width take part: "text(50)" captures 50, while a type such as "integer"
    // does not match and is skipped.
    const QRegularExpression sized(QStringLiteral("^(?:text|char)\\((\\d+)\\)$"));
    for (const TTableDef& table : MetaTables()) {
        for (const TColumnDef& column : table.Columns) {
            const QRegularExpressionMatch match = sized.match(QString(column.Type));
            if (!match.hasMatch())
                continue;
            // length counts characters and not bytes for text values, so Cyrillic letters count
            // once each. Without coalesce an empty table would give a null and Int would report a
            // failure. For text(50) a longest value of 50 passes and 51 does not.
            const qint64 longest =
                Int(QStringLiteral("select coalesce(max(length(%1)), 0) from %2").arg(column.Name, table.Name));
            EXPECT_LE(longest, match.captured(1).toInt()) << std::string(table.Name.data()) << "." << column.Name.data();
        }
    }
}

TEST_F(DemoDatabaseTest, RootRowCarriesVersionAndUnsetIdentity)
{
    const std::vector<TRow> root =
        Rows(QStringLiteral("select sf_guid, sf_version from tavro_objects where obj_name='tavro_object'"));
    // Exactly one such row may exist, and the indexing below relies on it.
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(Text(root[0][0]), QString(NullGuid));
    // Asserted before the value is used, because a null version has no text to convert.
    ASSERT_TRUE(root[0][1]);
    EXPECT_EQ(AppVersionText(root[0][1]->toInt()), QStringLiteral("1.00.1"));
}

TEST_F(DemoDatabaseTest, EveryObjectHasItsTableAndAStatementThatPrepares)
{
    const std::vector<TRow> objects =
        Rows(QStringLiteral("select obj_name, table_name, query, caption, flags from tavro_objects"));
    // Guards against a demo with few or no objects, for which the loop would pass without checking
    // much.
    ASSERT_GE(objects.size(), 10u);
    for (const TRow& object : objects) {
        const QString name = Text(object[0]);
        // Fatal, since the table name is used below both for the column lookup and for building
        // the statement.
        ASSERT_FALSE(Text(object[1]).isEmpty()) << name.toStdString();
        EXPECT_FALSE(Columns(Text(object[1])).isEmpty()) << "no table for " << name.toStdString();
        EXPECT_TRUE(object[3] && object[4]) << "null caption or flags: " << name.toStdString();
        EXPECT_FALSE(FlagsSet(object[4]->toInt(), ObjectFlag::AlwaysLargeTable | ObjectFlag::NeverLargeTable));

        // The statement the loader builds: the query or the table, with the object's clause.
        QString statement = Text(object[2]).isEmpty() ? QStringLiteral("select * from ") + Text(object[1]) : Text(object[2]);
        // Objects with a special clause need a %s in their statement to receive it. Without one
        // the replacement would change nothing and the statement would still prepare, so the lost
        // clause has to be checked for separately. An object without a query gets a plain "select
        // * from" its table, which has no %s, and so may not have a clause.
        const QString clause = SpecialObjectClause(name);
        if (!clause.isEmpty()) {
            EXPECT_TRUE(statement.contains(QStringLiteral("%s"))) << "the clause would not apply to " << name.toStdString();
        }
        // Done for an empty clause too: the marker then disappears, since a %s left in place would
        // not be valid SQL.
        statement.replace(QStringLiteral("%s"), clause);
        std::string error;
        EXPECT_TRUE(Prepares(statement, &error)) << name.toStdString() << ": " << error;
    }
}

TEST_F(DemoDatabaseTest, DataTablesCarryTheExchangeColumns)
{
    // The program's own tables, whose names begin with "tavro", are left out; the exchange columns
    // are asked only of the tables that hold data.
    for (const TRow& object : Rows(QStringLiteral("select table_name from tavro_objects where table_name not like 'tavro%'"))) {
        const QSet<QString> columns = Columns(*object[0]);
        for (QLatin1StringView column :
             {DataColumn::Id, DataColumn::SfVersion, DataColumn::SfGuid, DataColumn::SfSrcSysId, DataColumn::SfSrcRowId})
            EXPECT_TRUE(columns.contains(QString(column))) << object[0]->toStdString() << " lacks " << column.data();

        // Every row has a version and its own GUID in registry form.
        const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        const qint64 rows = Int(QStringLiteral("select count(*) from %1").arg(*object[0]));
        EXPECT_GT(rows, 0) << object[0]->toStdString();
        // count(distinct) skips nulls, so one comparison rules out both duplicates and missing
        // GUIDs: three rows with one null give 2, not 3.
        EXPECT_EQ(Int(QStringLiteral("select count(distinct sf_guid) from %1").arg(*object[0])), rows);
        EXPECT_EQ(Int(QStringLiteral("select count(*) from %1 where sf_version is null").arg(*object[0])), 0);
        // The form is checked on at most 50 rows of a table, while the counts above cover all of
        // them.
        for (const TRow& row : Rows(QStringLiteral("select sf_guid from %1 limit 50").arg(*object[0])))
            EXPECT_TRUE(guid.match(Text(row[0])).hasMatch()) << Text(row[0]).toStdString();
    }
}

TEST_F(DemoDatabaseTest, FieldEntriesDescribeWhatExists)
{
    // The inner join drops entries whose object does not exist, so those are counted by a query of
    // their own below.
    const std::vector<TRow> rows = Rows(QStringLiteral(
        "select o.obj_name, o.table_name, f.fld_name, f.fld_type, f.data_type, f.edit_control_flags, f.linkobject, "
        "f.linkfield, f.hist_list, f.fld_properties, f.displaylabel "
        "from tavro_objects_fields f join tavro_objects o on o.id = f.obj_id order by f.obj_id, f.v_order"));
    ASSERT_GT(rows.size(), 50u);
    EXPECT_EQ(Int(QStringLiteral("select count(*) from tavro_objects_fields where obj_id not in (select id from tavro_objects)")),
              0);
    // No two entries of an object may share a position. The slash keeps pairs apart that would
    // otherwise run together: object 1 at 12 and object 11 at 2 would both read 112. A null
    // position also fails, as the joined text becomes null and is not counted as distinct.
    EXPECT_EQ(Int(QStringLiteral("select count(*) - count(distinct obj_id || '/' || v_order) from tavro_objects_fields")), 0);

    for (const TRow& row : rows) {
        // The order follows the select list above. Null numbers become 0 and null texts become
        // empty.
        const TEntry e{Text(row[0]), Text(row[1]), Text(row[2]), Text(row[3]).toInt(), Text(row[4]).toInt(), Text(row[5]).toInt(),
                       Text(row[6]), Text(row[7]), Text(row[8]), Text(row[9]),         Text(row[10])};
        // Object and field name, added to the messages so that a failure in this long loop can be
        // traced to its entry.
        const std::string where = (e.Object + QLatin1Char('.') + e.FldName).toStdString();
        EXPECT_FALSE(e.DisplayLabel.isEmpty()) << where;
        // What the other columns of an entry mean depends on its kind, so each kind has its own
        // checks. The shared demand for a label stands above.
        switch (static_cast<TEntryKind>(e.FldType)) {
        case TEntryKind::DataColumn:
            EXPECT_TRUE(IsDataType(e.DataType)) << where;
            // Columns returns lower-case names, so the field name is lowered before the lookup;
            // its spelling in the metadata may differ in case.
            EXPECT_TRUE(Columns(e.Table).contains(e.FldName.toLower()))
                << where << " is not a column of " << e.Table.toStdString();
            if (e.DataType == int(TDataType::Text) && FlagsSet(e.ControlFlags, ControlFlag::FixedList)) {
                // A fixed list: every stored value is one of its lines.
                const QStringList items = Lines(e.HistList);
                EXPECT_FALSE(items.isEmpty()) << where;
                // Nulls are left out of the comparison: a field may be empty, but a value it holds
                // has to be in the list.
                for (const TRow& value :
                     Rows(QStringLiteral("select distinct %1 from %2 where %1 is not null").arg(e.FldName, e.Table)))
                    EXPECT_TRUE(items.contains(Text(value[0]))) << where << ": " << Text(value[0]).toStdString();
            }
            // Each line of the properties begins with a code followed by an equals sign, and only
            // the part before the first sign is kept. The codes are compared as text with the
            // stored numbers, so a line starting with "01" would not match a stored 1.
            if (e.DataType == int(TDataType::Number) && NumberEditorCode(e.ControlFlags) == ControlFlag::ImageList) {
                QStringList codes;
                for (const QString& line : Lines(e.Properties))
                    codes << line.section(QLatin1Char('='), 0, 0);
                EXPECT_FALSE(codes.isEmpty()) << where;
                for (const TRow& value :
                     Rows(QStringLiteral("select distinct %1 from %2 where %1 is not null").arg(e.FldName, e.Table)))
                    EXPECT_TRUE(codes.contains(Text(value[0]))) << where << ": " << Text(value[0]).toStdString();
            }
            break;
        case TEntryKind::LinkColumn: {
            EXPECT_TRUE(Columns(e.Table).contains(e.FldName.toLower())) << where;
            const QString target = TableOf(e.LinkObject);
            // Fatal because the statements below put the table name into their text; with an empty
            // one they would fail for a reason that hides the real one.
            ASSERT_FALSE(target.isEmpty()) << where << " links to an unknown object";
            EXPECT_TRUE(Columns(target).contains(e.LinkField.toLower())) << where;
            // Every stored link finds its row.
            EXPECT_EQ(Int(QStringLiteral("select count(*) from %1 where %2 is not null and %2 not in (select id from %3)")
                              .arg(e.Table, e.FldName, target)),
                      0)
                << where;
            break;
        }
        // The reverse of a link column: the link field lies in the detail object's table and
        // points back to the id of this entry's table. A detail row with a null there is not
        // counted, since "null not in" a list of ids is null and not true.
        case TEntryKind::Detail: {
            const QString child = TableOf(e.LinkObject);
            ASSERT_FALSE(child.isEmpty()) << where << " names an unknown detail object";
            EXPECT_TRUE(Columns(child).contains(e.LinkField.toLower())) << where;
            EXPECT_EQ(Int(QStringLiteral("select count(*) from %1 where %2 not in (select id from %3)")
                              .arg(child, e.LinkField, e.Table)),
                      0)
                << where;
            break;
        }
        case TEntryKind::EventScript:
        case TEntryKind::Code:
            // Scripts: a language and a text; a column's change script watches a column.
            EXPECT_FALSE(e.LinkObject.isEmpty()) << where;
            EXPECT_FALSE(e.Properties.isEmpty()) << where;
            // Only event scripts of types 10 and 11 name a column in their link field; for the
            // others that field is not checked.
            if (e.FldType == int(TEntryKind::EventScript) && (e.DataType == 10 || e.DataType == 11)) {
                EXPECT_TRUE(Columns(e.Table).contains(e.LinkField.toLower())) << where;
            }
            break;
        // An entry of any other kind fails on purpose, so that a new kind cannot enter the demo
        // before its checks are written here.
        default: ADD_FAILURE() << where << ": kind " << e.FldType << " has no place in the demo yet";
        }
    }
}

TEST_F(DemoDatabaseTest, OrdersHaveTableAndCardDetails)
{
    // The order by matters: the first detail must be the order lines and the second the payments,
    // and the checks below go by position.
    const std::vector<TRow> details = Rows(QStringLiteral(
        "select f.linkobject, f.edit_control_flags from tavro_objects_fields f join tavro_objects o on o.id = f.obj_id "
        "where o.obj_name = 'orders' and f.fld_type = 4 order by f.v_order"));
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(Text(details[0][0]), QStringLiteral("order_lines"));
    EXPECT_NE(Text(details[0][1]).toInt(), 1);  // a table
    EXPECT_EQ(Text(details[1][0]), QStringLiteral("payments"));
    EXPECT_EQ(Text(details[1][1]).toInt(), 1);  // cards
    // Counts the orders whose amount differs from the sum of their lines. The margin of 0.005
    // absorbs floating-point rounding but still catches a difference of 0.01, and coalesce lets an
    // order without lines count as 0.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from orders o where abs(o.amount - "
                                 "(select coalesce(sum(amount), 0) from order_lines l where l.order_id = o.id)) > 0.005")),
              0);
    // The length of service is a duration, not an image list.
    const qint64 flags =
        Int(QStringLiteral("select edit_control_flags from tavro_objects_fields where obj_id = "
                           "(select id from tavro_objects where obj_name='employees') and fld_name='experience'"));
    // Both tests read the same flags, because the duration and the image list are alternatives for
    // showing a number.
    EXPECT_TRUE(FlagsSet(int(flags), ControlFlag::Duration));
    EXPECT_NE(NumberEditorCode(int(flags)), ControlFlag::ImageList);
}

// Checks the one anonymous login closely, then follows every active user from the role to its
// views and its start object.
TEST_F(DemoDatabaseTest, AnonimousIsAnAdministratorWithViewsAndAStartObject)
{
    const std::vector<TRow> user =
        Rows(QStringLiteral("select ID, user_role, status from tavro_users where (status>0) and (login='ANONIMOUS')"));
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(Text(user[0][2]).toInt(), UserStatus::Administrator);
    // The role must be an ordinary one; the demands on groups and start view further down are
    // skipped for ids up to the reserved limit.
    EXPECT_GT(Text(user[0][1]).toInt(), ReservedRoleIdMax);

    // Every active user's role has views, all of whose names and captions are set.
    for (const TRow& active : Rows(QStringLiteral("select login, user_role from tavro_users where status > 0"))) {
        // The columns are read by position below, counted from the first column of tavro_views.
        // Adding a column to that table shifts obj_name and the ones after it.
        const std::vector<TRow> views = Rows(
            QStringLiteral(
                "SELECT tavro_views.*, tavro_objects.obj_name, tavro_objects.caption, tavro_objects.ImageIndex FROM tavro_views "
                "INNER JOIN tavro_objects ON tavro_views.obj_id = tavro_objects.id WHERE (tavro_views.role=%1)")
                .arg(*active[1]));
        EXPECT_FALSE(views.empty()) << active[0]->toStdString();
        // Collects the distinct values of column 3 over the role's views, so several views of one
        // group count once.
        QSet<QString> groups;
        for (const TRow& view : views) {
            EXPECT_TRUE(view[3] && view[7] && view[8]) << active[0]->toStdString();
            groups.insert(Text(view[3]));
        }
        // The inner join yields no row when the role's start object does not exist, so the size
        // check covers a missing role and a broken reference alike.
        const std::vector<TRow> start = Rows(
            QStringLiteral("select o.obj_name from tavro_roles r join tavro_objects o on o.id = r.startobject where r.id = %1")
                .arg(*active[1]));
        ASSERT_EQ(start.size(), 1u) << active[0]->toStdString();
        EXPECT_TRUE(start[0][0]);
        if (Text(active[1]).toInt() > ReservedRoleIdMax) {
            EXPECT_GE(groups.size(), 2) << active[0]->toStdString();
            EXPECT_LE(groups.size(), 3) << active[0]->toStdString();
            // Exactly one: 0 would mean that the role cannot see its own start object, 2 that the
            // same view is entered twice.
            EXPECT_EQ(Int(QStringLiteral("select count(*) from tavro_views v join tavro_roles r on r.startobject = v.obj_id "
                                         "where r.id = %1 and v.role = r.id")
                              .arg(*active[1])),
                      1)
                << "the start object is not among the role's views";
        }
    }
    // Exactly two ordinary roles, with ids above 10, and at least one with a lower id.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from tavro_roles where id > 10")), 2);
    EXPECT_GE(Int(QStringLiteral("select count(*) from tavro_roles where id <= 10")), 1);
    EXPECT_EQ(Int(QStringLiteral("select count(*) from tavro_users where status = 0")), 1);  // a login that never matches
}

TEST_F(DemoDatabaseTest, RightsReferToWhatExists)
{
    // Either broken reference is enough for a row to count. A null reference is not caught by
    // itself, because "null not in" a list of ids is null.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from tavro_views where obj_id not in (select id from tavro_objects) "
                                 "or role not in (select id from tavro_roles)")),
              0);
    EXPECT_EQ(
        Int(QStringLiteral("select count(*) from tavro_fields_access where field_id not in (select id from tavro_objects_fields) "
                           "or role_id not in (select id from tavro_roles)")),
        0);
    EXPECT_EQ(Int(QStringLiteral("select count(*) from tavro_users where user_role not in (select id from tavro_roles)")), 0);
}

TEST_F(DemoDatabaseTest, JournalIsTheOneLargeTable)
{
    // An exact number, so the demo holds one table far larger than the rest, which are limited to
    // 1000 rows below. That limit also applies to the program's own tables as far as they are
    // listed as objects.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from journal")), 50000);
    for (const TRow& object : Rows(QStringLiteral("select table_name from tavro_objects where table_name <> 'journal'")))
        EXPECT_LE(Int(QStringLiteral("select count(*) from %1").arg(*object[0])), 1000) << object[0]->toStdString();
}

TEST_F(DemoDatabaseTest, IncludesAndExchangeAreConfigured)
{
    EXPECT_GE(Int(QStringLiteral("select count(*) from tavro_inc where aname is not null and atext is not null")), 1);
    const std::vector<TRow> config =
        Rows(QStringLiteral("select o.table_name from tavro_exch_config c join tavro_exch_recipients r on r.id = c.fld_recipient "
                            "join tavro_objects o on o.id = c.fld_object"));
    // The joins drop each configuration row whose recipient or object is missing, so equal counts
    // mean that every reference was found.
    EXPECT_EQ(config.size(), size_t(Int(QStringLiteral("select count(*) from tavro_exch_config"))));
    // Needed because two empty results would also be equal in size, and the loop below would then
    // check nothing.
    ASSERT_FALSE(config.empty());
    for (const TRow& row : config) {
        // A table that is exchanged needs the version and both source columns, whatever
        // DataTablesCarryTheExchangeColumns has found for the data tables.
        const QSet<QString> columns = Columns(Text(row[0]));
        EXPECT_TRUE(columns.contains(QStringLiteral("sf_version")) && columns.contains(QStringLiteral("sf_srcsysid"))
                    && columns.contains(QStringLiteral("sf_srcrowid")))
            << Text(row[0]).toStdString();
    }
    for (const TRow& row : Rows(QStringLiteral("select fld_sn from tavro_exch_recipients")))
        EXPECT_EQ(Text(row[0]).size(), GuidLength);
}

// The field editor numbers new entries from "OBJECTS_FIELDS" and the loader's field set from
// "TAVRO_OBJECTS_FIELDS"; the entries of the demo were numbered by hand, so both counters must
// already stand above them, apart from each other.
TEST_F(DemoDatabaseTest, FieldEntryCountersStandAboveTheEntries)
{
    const qint64 highest = Int(QStringLiteral("select max(id) from tavro_objects_fields"));
    // A counter that is missing altogether is reported by Int and gives -1, which then fails the
    // comparisons below too.
    const qint64 editor = Int(QStringLiteral("select value from tavro_generator where GenName='OBJECTS_FIELDS'"));
    const qint64 loader = Int(QStringLiteral("select value from tavro_generator where GenName='TAVRO_OBJECTS_FIELDS'"));
    // Equality is enough, because a counter stores the last number given out: standing at the
    // highest id, it gives the next one after it.
    EXPECT_GE(editor, highest);
    // The distance leaves the editor room for 10000 new entries before its numbers reach those of
    // the loader.
    EXPECT_GE(loader, editor + 10000);
    // With a step of 1 the distance above is a number of entries; a larger step would use it up
    // faster.
    EXPECT_EQ(
        Int(QStringLiteral("select count(*) from tavro_generator where GenName in ('OBJECTS_FIELDS', 'TAVRO_OBJECTS_FIELDS') "
                           "and step <> 1")),
        0);
}
