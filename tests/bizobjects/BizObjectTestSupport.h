/*
 * Builds a throwaway installation and opens it through a real session. Entry specs become insert
 * statements, which run after the schema and the installation rows on a connection that is closed
 * before the session starts. SetUp prepares paths, the settings file and the termination hook but
 * no database, so a test calls MakeDatabase first, then Open, and then the helpers that read
 * through DMod. TearDown drops the session before it removes the hooks.
 */
#pragma once
// Fixtures of the business object tests: a plain SQLite database made from the metadata schema
// with a small installation (users, roles, views) and a data table "clients", opened in place by
// a real data module session. Tests add field entries and rows, then ask for the object.

#include "support/CoreApplication.h"
#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace BizTest {

// One row of tavro_objects_fields; only what a test sets goes into the insert.
struct TEntrySpec {
    int Id = 0;
    int ObjId = 20;
    QString FldName;
    QString Identifier;
    int FldType = 0;
    int DataType = 1;
    QString DisplayLabel = QStringLiteral("Поле");
    // An unset optional leaves its column out of the insert, so a test can tell "not given" from
    // an explicit 0.
    std::optional<int> DisplayWidth;
    QString Description;
    QString LinkObject;
    QString LinkField;
    std::optional<int> Precession;
    std::optional<int> Requied;
    QString HistList;
    QString FldProperties;
    std::optional<int> ControlFlags;
    std::optional<double> MaxValue;
    std::optional<double> MinValue;
    // Unlike the plain texts, an empty string set here still reaches the insert.
    std::optional<QString> DefaultValue;
    // Zero stands for "order by id": an entry with Id 7 and no order of its own gets v_order 7.
    int VOrder = 0;
};

// Doubles apostrophes, so O'Neil becomes 'O''Neil'. The inner QString copy is needed because
// replace() changes the string it is called on.
inline QString Quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Names and values grow in two parallel lists, so whatever adds a column must add its value in the
// same step.
inline QString EntryInsert(const TEntrySpec& e)
{
    QStringList columns{QStringLiteral("id"),       QStringLiteral("obj_id"),    QStringLiteral("fld_name"),
                        QStringLiteral("fld_type"), QStringLiteral("data_type"), QStringLiteral("displaylabel"),
                        QStringLiteral("v_order")};
    QStringList values{QString::number(e.Id),
                       QString::number(e.ObjId),
                       Quoted(e.FldName),
                       QString::number(e.FldType),
                       QString::number(e.DataType),
                       Quoted(e.DisplayLabel),
                       QString::number(e.VOrder ? e.VOrder : e.Id)};
    // An empty text adds neither column nor value, so an empty string cannot be stored through
    // this helper.
    auto text = [&](const char* column, const QString& value) {
        if (!value.isEmpty()) {
            columns << QString::fromLatin1(column);
            values << Quoted(value);
        }
    };
    // QString::number writes a double with up to six significant digits, so 1000 and -5 arrive as
    // they are, and so do the small integers converted below.
    auto number = [&](const char* column, std::optional<double> value) {
        if (value) {
            columns << QString::fromLatin1(column);
            values << QString::number(*value);
        }
    };
    text("identifier", e.Identifier);
    text("description", e.Description);
    text("linkobject", e.LinkObject);
    text("linkfield", e.LinkField);
    text("hist_list", e.HistList);
    text("fld_properties", e.FldProperties);
    number("displaywidth", e.DisplayWidth ? std::optional<double>(*e.DisplayWidth) : std::nullopt);
    number("precession", e.Precession ? std::optional<double>(*e.Precession) : std::nullopt);
    number("requied", e.Requied ? std::optional<double>(*e.Requied) : std::nullopt);
    number("edit_control_flags", e.ControlFlags ? std::optional<double>(*e.ControlFlags) : std::nullopt);
    number("max_value", e.MaxValue);
    number("min_value", e.MinValue);
    // Tested for presence rather than for content, which is why this one does not go through
    // text().
    if (e.DefaultValue) {
        columns << QStringLiteral("default_value");
        values << Quoted(*e.DefaultValue);
    }
    // The two-argument arg() replaces both markers in one pass, so a percent sequence inside a
    // script or label is not taken for a marker.
    return QStringLiteral("insert into tavro_objects_fields (%1) values (%2)").arg(columns.join(u','), values.join(u','));
}

// An SQL event script entry that writes its name into the log table.
inline TEntrySpec EventEntry(int id, int kind, const QString& name)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = name;
    e.FldType = 2;
    // For an event entry the data_type column holds the kind of event, not a type of data.
    e.DataType = kind;
    e.LinkObject = QStringLiteral("SQL");
    // The name goes into the script as it is, so it must hold no apostrophe. EntryInsert then
    // doubles the script's own quotes, and the database gets it back as written here.
    e.FldProperties = QStringLiteral("insert into event_log (what) values ('%1')").arg(name);
    return e;
}

// View row 30 belongs to role 11 (ADMIN) and row 31 to role 12 (IVANOVA); tests change rights
// through these ids. The object "clients" has id 20, the default ObjId of an entry.
inline QStringList InstallationRows()
{
    return {
        QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid) values "
                       "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, 0, '{ABCDEF01-2222-3333-4444-555555555555}')"),
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (20, 'clients', 'clients', 'Клиенты', 0)"),
        QStringLiteral(
            "create table clients (id integer primary key, name text(50), note text(50), kind text(50), born datetime, "
            "sf_version integer, sf_guid char(38), sf_ro bit, amount float, qty integer, duration float)"),
        QStringLiteral("create table event_log (seq integer primary key autoincrement, what text(50))"),
        QStringLiteral("insert into tavro_roles values (11, 'Администраторы', 20)"),
        QStringLiteral("insert into tavro_roles values (12, 'Операторы', 20)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (1, 'ADMIN', 2, 11)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (2, 'IVANOVA', 1, 12)"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (30, 20, 11, 'Справочники')"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (31, 20, 12, 'Справочники')"),
    };
}

class TBizObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(Dir.isValid());
        Database = Dir.filePath(QStringLiteral("meta.sqlite"));
        SettingsFile = Dir.filePath(QStringLiteral("gmd.ini"));
        WriteSettings();
        // Counts requests instead of letting a failed load end the test process. The lambda holds
        // this, so it must not outlive the fixture.
        SetTerminationRequestHook([this] { ++TerminationRequests; });
    }

    void TearDown() override
    {
        // The session goes first, while the hook is still in place for anything its shutdown may
        // request.
        DMod.reset();
        SetTerminationRequestHook(nullptr);
        SetBizObjectTickSource(nullptr);
    }

    // The settings file: the database in place, and more lines of the section.
    void WriteSettings(const QString& extraLines = {})
    {
        // Truncating lets a test write the settings again with more lines; this has to happen
        // before Open, which reads the file.
        QFile settings(SettingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral("[GDII]\nDatabaseFile=%1\n%2\n").arg(Database, extraLines).toUtf8());
    }

    // The database: the schema, the installation and the test's own statements.
    void MakeDatabase(const QStringList& statements = {})
    {
        // A second call in one test starts from nothing. The earlier session must be gone by then,
        // so looping tests reset DMod at the end of a round.
        QFile::remove(Database);
        TConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
        connection.Open();
        // One transaction: the fixture is written with one sync instead of one per statement.
        connection.BeginTrans();
        for (const QString& statement : Meta::MetaSchemaStatements())
            connection.Execute(statement);
        for (const QString& statement : InstallationRows())
            connection.Execute(statement);
        // The test's statements come last, so they can update the installation's rows.
        for (const QString& statement : statements)
            connection.Execute(statement);
        connection.CommitTrans();
        connection.Close();
    }

    void MakeDatabase(const QList<TEntrySpec>& entries, const QStringList& statements = {})
    {
        QStringList all;
        for (const TEntrySpec& entry : entries)
            all << EntryInsert(entry);
        // Entries precede the statements, which may therefore update an entry, for example to set
        // a column the spec does not have.
        MakeDatabase(all + statements);
    }

    // A session as the login (IVANOVA: an ordinary user of role 12; ADMIN: an administrator).
    TDM& Open(const QString& login = QStringLiteral("ivanova"))
    {
        // The new module is built before the assignment frees an old one; tests that reopen reset
        // DMod themselves beforehand.
        DMod = std::make_unique<TDM>();
        DMod->SetSettings(TSettings::FromFile(SettingsFile));
        // The login is captured by value because the source outlives this call's parameter.
        DMod->SetUserNameSource([login] { return login; });
        DMod->OpenSession();
        return *DMod;
    }

    TBizObject& Clients() { return *GetBizObject(*DMod, QStringLiteral("clients")); }

    TVariant Scalar(const QString& sql)
    {
        std::unique_ptr<TDataSet> work = DMod->CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        // No row and a null value both come back as null; a test that must tell them apart counts
        // rows instead.
        TVariant value = work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
        return value;
    }

    void Exec(const QString& sql) { DMod->Conn().Execute(sql); }

    // What the event scripts wrote, in order.
    QStringList EventLog()
    {
        QStringList log;
        std::unique_ptr<TDataSet> work = DMod->CreateDataSet();
        work->SetCommandText(QStringLiteral("select what from event_log order by seq"));
        work->Open();
        for (; !work->Eof(); work->Next())
            log << work->Fields(0).AsString();
        return log;
    }

    // An autoincrement counter is not reset by a delete, so later entries still sort in the order
    // they were written.
    void ClearEventLog() { Exec(QStringLiteral("delete from event_log")); }

    QTemporaryDir Dir;
    QString Database;
    QString SettingsFile;
    TScopedDialogs Dialogs;
    // Declared after Dir, so even plain destruction would close the session before the directory
    // is removed.
    std::unique_ptr<TDM> DMod;
    int TerminationRequests = 0;
};

}  // namespace BizTest
