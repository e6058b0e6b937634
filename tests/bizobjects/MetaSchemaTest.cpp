#include "bizobjects/MetaRecords.h"
#include "meta/MetaSchema.h"
#include "meta/MetaSchemaDdl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Meta;

namespace {

struct TSqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using TDb = std::unique_ptr<sqlite3, TSqliteCloser>;

TDb OpenMemory()
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    return TDb(db);
}

void Exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql.toStdString();
}

TDb OpenWithSchema(TUpgradeColumns upgradeColumns = TUpgradeColumns::Included)
{
    TDb db = OpenMemory();
    Exec(db.get(), MetaSchemaDdl(upgradeColumns));
    return db;
}

// Prepares a statement and returns the error text, empty when it prepared.
std::string PrepareError(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    std::string error = rc == SQLITE_OK ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return error;
}

qint64 QueryInt(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    qint64 value = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

struct TColumnInfo {
    std::string Name;
    std::string Type;
};

std::vector<TColumnInfo> TableColumns(sqlite3* db, QLatin1StringView table)
{
    std::vector<TColumnInfo> columns;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = "pragma table_info(" + QByteArray(table.data(), table.size()) + ")";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                           reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))});
    sqlite3_finalize(stmt);
    return columns;
}

std::string Str(QLatin1StringView text) { return std::string(text.data(), text.size()); }

}  // namespace

TEST(MetaSchemaClauses, SpecialObjectsGetTheirClauseWhateverTheCase)
{
    struct TCase {
        const char* Name;
        const char* Clause;
    };
    const TCase cases[] = {
        {"tavro_object", " where flags<32769 "},
        {"TAVRO_OBJECT", " where flags<32769 "},
        {"tavro_users", " where status<3 "},
        {"Tavro_Roles", " where id>10 "},
        {"tavro_views", "  where role>10 "},
        {"tavro_objects", ""},
        {"clients", ""},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SpecialObjectClause(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Clause)) << c.Name;
}

TEST(MetaSchemaVersion, VersionNumberReadsAsMajorTwoDigitMinorBuild)
{
    struct TCase {
        int Major, Minor, Build;
        const char* Text;
    };
    const TCase cases[] = {
        {1, 2, 3, "1.02.3"},          {1, 0, 1, "1.00.1"},
        {2, 15, 65535, "2.15.65535"}, {255, 255, 0, "255.255.0"},  // a negative 32-bit number
        {0, 0, 0, "0.00.0"},
    };
    for (const TCase& c : cases) {
        const int number = EncodeAppVersion(c.Major, c.Minor, c.Build);
        EXPECT_EQ(AppVersionText(number), QString::fromLatin1(c.Text));
        const TAppVersionParts parts = DecodeAppVersion(number);
        EXPECT_EQ(parts.Major, c.Major);
        EXPECT_EQ(parts.Minor, c.Minor);
        EXPECT_EQ(parts.Build, c.Build);
    }
    EXPECT_EQ(EncodeAppVersion(1, 0, 1), 0x01000001);
}

TEST(MetaSchemaFlags, MaskMustBeFullySet)
{
    EXPECT_TRUE(FlagsSet(5, ObjectFlag::AlwaysLargeTable));
    EXPECT_TRUE(FlagsSet(ObjectFlag::AlwaysLargeTable | ObjectFlag::NeverLargeTable, 12));
    EXPECT_FALSE(FlagsSet(4, 12));
    EXPECT_TRUE(FlagsSet(48, ControlFlag::ColourHigh));
    EXPECT_FALSE(FlagsSet(16, ControlFlag::ColourHigh));
    EXPECT_TRUE(FlagsSet(0, 0));
}

TEST(MetaSchemaFlags, NumberEditorIgnoresStylingBits)
{
    EXPECT_EQ(NumberEditorCode(1 + 16), ControlFlag::SpinEditor);
    EXPECT_EQ(NumberEditorCode(2 + 48), ControlFlag::ImageList);
    EXPECT_EQ(NumberEditorCode(8 + 64 + 128), 0);
    EXPECT_EQ(NumberEditorCode(3), 3);  // a duration with spin bit: neither editor code
}

TEST(MetaSchemaCodes, DataTypesAndEventKinds)
{
    EXPECT_EQ(DataTypeCaption(1), QStringLiteral("Текст"));
    EXPECT_EQ(DataTypeCaption(2), QStringLiteral("Изображение"));
    EXPECT_EQ(DataTypeCaption(3), QStringLiteral("Число"));
    EXPECT_EQ(DataTypeCaption(4), QStringLiteral("Дата"));
    EXPECT_EQ(DataTypeCaption(5), QStringLiteral("Логическое"));
    EXPECT_TRUE(DataTypeCaption(0).isEmpty());
    EXPECT_TRUE(DataTypeCaption(6).isEmpty());
    EXPECT_FALSE(IsEventKind(0));
    EXPECT_TRUE(IsEventKind(1));
    EXPECT_TRUE(IsEventKind(11));
    EXPECT_FALSE(IsEventKind(12));
}

TEST(MetaSchemaRecords, EntryIsNamedByIdentifierOrColumn)
{
    TFieldEntryRow entry;
    entry.FldName = QStringLiteral("city_id");
    EXPECT_EQ(entry.EntryName(), QStringLiteral("city_id"));
    entry.Identifier = QStringLiteral("Город");
    EXPECT_EQ(entry.EntryName(), QStringLiteral("Город"));

    TObjectRow root;
    root.ObjName = QStringLiteral("TAVRO_OBJECT");
    EXPECT_TRUE(root.IsRoot());
    TRoleRow role;
    role.Id = 10;
    EXPECT_TRUE(role.IsReserved());
    role.Id = 11;
    EXPECT_FALSE(role.IsReserved());
}

TEST(MetaSchemaDdl, CreatesEveryTableWithItsColumnsInOrder)
{
    TDb db = OpenWithSchema();
    for (const TTableDef& table : MetaTables()) {
        const std::vector<TColumnInfo> actual = TableColumns(db.get(), table.Name);
        ASSERT_EQ(actual.size(), table.Columns.size()) << Str(table.Name);
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].Name, Str(table.Columns[i].Name)) << Str(table.Name);
            EXPECT_EQ(QString::fromStdString(actual[i].Type).toLower(), QString(table.Columns[i].Type)) << Str(table.Name);
        }
    }
    ASSERT_NE(FindMetaTable(QLatin1StringView("TAVRO_GENERATOR")), nullptr);
    EXPECT_EQ(FindMetaTable(QLatin1StringView("TAVRO_GENERATOR"))->Columns[0].Name, GeneratorColumn::GenName);
    EXPECT_EQ(FindMetaTable(QLatin1StringView("clients")), nullptr);
}

TEST(MetaSchemaDdl, TextColumnsIgnoreCase)
{
    TDb db = OpenWithSchema();
    Exec(db.get(), QStringLiteral("insert into tavro_objects (obj_name, caption) values ('Clients', 'x')"));
    EXPECT_EQ(QueryInt(db.get(), QStringLiteral("select count(*) from tavro_objects where obj_name='CLIENTS'")), 1);
    Exec(db.get(), QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (1, 'anonimous', 2, 11)"));
    EXPECT_EQ(QueryInt(db.get(), QStringLiteral("select count(*) from tavro_users where login='ANONIMOUS'")), 1);
}

TEST(MetaSchemaDdl, ObjectIdsNumberThemselvesAndAreNotReused)
{
    TDb db = OpenWithSchema();
    Exec(db.get(),
         QStringLiteral("insert into tavro_objects (obj_name) values ('a'); insert into tavro_objects (obj_name) values ('b')"));
    EXPECT_EQ(QueryInt(db.get(), QStringLiteral("select id from tavro_objects where obj_name='b'")), 2);
    Exec(db.get(),
         QStringLiteral("delete from tavro_objects where obj_name='b'; insert into tavro_objects (obj_name) values ('c')"));
    EXPECT_EQ(QueryInt(db.get(), QStringLiteral("select id from tavro_objects where obj_name='c'")), 3);
}

TEST(MetaSchemaDdl, CounterRowsGoInWithoutAColumnList)
{
    TDb db = OpenWithSchema();
    Exec(db.get(), QStringLiteral("insert into tavro_generator  values ('CLIENTS',1,1)"));
    EXPECT_EQ(QueryInt(db.get(), QStringLiteral("select value + step from  tavro_generator where GenName='clients'")), 2);
    Exec(db.get(), QStringLiteral("update tavro_generator set value=5 where GenName='Clients'"));
    EXPECT_EQ(QueryInt(db.get(), QStringLiteral("select value from tavro_generator where GenName='CLIENTS'")), 5);
}

TEST(MetaSchemaDdl, OldDatabasesLackTheUpgradeColumnsUntilTheyAreAdded)
{
    TDb db = OpenWithSchema(TUpgradeColumns::Omitted);
    const auto names = [&] {
        std::vector<std::string> result;
        for (const TColumnInfo& column : TableColumns(db.get(), TableObjects))
            result.push_back(column.Name);
        return result;
    };
    const std::vector<std::string> before = names();
    EXPECT_EQ(std::count(before.begin(), before.end(), "filter"), 0);
    EXPECT_EQ(std::count(before.begin(), before.end(), "properties"), 0);
    EXPECT_EQ(before.size(), FindMetaTable(TableObjects)->Columns.size() - 2);

    Exec(db.get(), QStringLiteral("alter table tavro_objects add filter image"));
    Exec(db.get(), QStringLiteral("alter table tavro_objects add properties image"));
    const std::vector<std::string> after = names();
    EXPECT_EQ(std::count(after.begin(), after.end(), "filter"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "properties"), 1);
}

// The statements the session, the loader, the generator and the exchange issue against the
// metadata must find every table and column they name.
TEST(MetaSchemaDdl, StatementsOfTheProgramPrepare)
{
    TDb db = OpenWithSchema();
    const char* statements[] = {
        "select * from tavro_users where (status>0) and (login=:login)",
        "select sf_guid, sf_version from tavro_objects where obj_name='tavro_object'",
        "update tavro_objects set sf_guid='{00000000-0000-0000-0000-000000000001}' where  obj_name='tavro_object'",
        "SELECT tavro_views.*, tavro_objects.obj_name, tavro_objects.caption, tavro_objects.ImageIndex FROM tavro_views "
        "INNER JOIN tavro_objects ON tavro_views.obj_id = tavro_objects.id WHERE (tavro_views.role=:role)",
        "select startobject,caption from tavro_roles where id=:roleid",
        "select obj_name from tavro_objects where id=:objid",
        "select * from tavro_objects_fields where (obj_id=:idparam) and  (flags<128)",
        "select * from tavro_objects_fields where (obj_id=:idparam) and (fld_type=0) ",
        "select * from tavro_objects_fields where (fld_type=0) or (obj_id=:id) order by v_order",
        "select * from tavro_objects_fields where (obj_id=:id)  order by v_order",
        "select * from tavro_views where obj_id=:p1 and role=:p2",
        "select * from tavro_fields_access where field_id=:p1 and role_id=:p2",
        "select value, step from  tavro_generator where GenName='ORDER'",
        "select max(v_order) as MO from tavro_objects_fields",
        "select aname, atext from tavro_inc",
        "select * from tavro_objects where flags<100",
        "select * from tavro_objects where flags<32769 ",
        "select * from tavro_exch_recipients where id=1",
        "select * from tavro_exch_config where fld_recipient=1",
        "update tavro_exch_config set fld_lastversion=:lv, fld_lastdate=:ld, fld_sentpktnum=:pn "
        "where (fld_recipient=:rec) and (fld_object=:oid)",
        "update tavro_exch_recipients set fld_lastpktnum=:pn  where id=:rid",
        "update tavro_objects_fields set hist_list=:hl where id=1",
        "select filter, properties, description, parent, query, table_name from tavro_objects",
        "select identifier, data_type, displaylabel, displaywidth, description, linkobject, linkfield, precession, requied, "
        "hist_list, fld_properties, EditProperties, edit_control_flags, max_value, min_value, default_value, edit_data_type "
        "from tavro_objects_fields",
    };
    for (const char* sql : statements)
        EXPECT_EQ(PrepareError(db.get(), QString::fromUtf8(sql)), "") << sql;
}
