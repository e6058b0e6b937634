#pragma once
// Fixtures of the script host tests: a plain SQLite database made from the program's metadata
// schema with a small installation and a data table "goods", opened in place by a real data
// module session with the script host installed. Tests add script entries, includes and rows.

#include "support/CoreApplication.h"
#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchemaDdl.h"
#include "db/Connection.h"
#include "scripting/ScriptHost.h"
#include "startup/UDM.h"
#include "util/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace ScriptTest {

inline QString Quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// One script entry of object 20 ("goods"): field type, data type, language, text.
struct TScriptEntry {
    int Id = 0;
    QString Name;
    int FieldType = 3;
    int DataType = 2;
    QString Language = QStringLiteral("PASCAL");
    QString Text;
    QString LinkField;
};

inline QString EntryInsert(const TScriptEntry& e)
{
    return QStringLiteral("insert into tavro_objects_fields (id, obj_id, fld_name, fld_type, data_type, displaylabel, v_order, "
                          "linkobject, linkfield, fld_properties) values (%1, 20, %2, %3, %4, %5, %1, %6, %7, %8)")
        .arg(QString::number(e.Id), Quoted(e.Name), QString::number(e.FieldType), QString::number(e.DataType), Quoted(e.Name),
             Quoted(e.Language), e.LinkField.isEmpty() ? QStringLiteral("null") : Quoted(e.LinkField), Quoted(e.Text));
}

inline QStringList InstallationRows()
{
    return {
        QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags, sf_version, sf_guid) values "
                       "(1, 'tavro_object', 'tavro_objects', 'Объекты', 32769, 0, '{ABCDEF01-2222-3333-4444-555555555555}')"),
        QStringLiteral(
            "insert into tavro_objects (id, obj_name, table_name, caption, flags) values (20, 'goods', 'goods', 'Товары', 0)"),
        QStringLiteral("create table goods (id integer primary key, name text(50), note text(50), born datetime, "
                       "price float, qty integer, sf_version integer, sf_guid char(38))"),
        QStringLiteral("create table script_log (seq integer primary key autoincrement, what text(100))"),
        QStringLiteral("insert into tavro_roles values (11, 'Администраторы', 20)"),
        QStringLiteral("insert into tavro_users (ID, login, status, user_role) values (7, 'ADMIN', 2, 11)"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (30, 20, 11, 'Справочники')"),
    };
}

class TScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(Dir.isValid());
        Database = Dir.filePath(QStringLiteral("meta.sqlite"));
        SettingsFile = Dir.filePath(QStringLiteral("gmd.ini"));
        QFile settings(SettingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral("[GDII]\nDatabaseFile=%1\n").arg(Database).toUtf8());
    }

    void TearDown() override
    {
        Host.reset();
        DMod.reset();
    }

    // The database: the schema, the installation, the entries and the test's own statements.
    void MakeDatabase(const QList<TScriptEntry>& entries = {}, const QStringList& statements = {}, bool withIncludeTable = true)
    {
        QFile::remove(Database);
        TConnection connection;
        connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
        connection.Open();
        connection.BeginTrans();
        for (const QString& statement : Meta::MetaSchemaStatements())
            connection.Execute(statement);
        if (!withIncludeTable)
            connection.Execute(QStringLiteral("drop table tavro_inc"));
        for (const QString& statement : InstallationRows())
            connection.Execute(statement);
        for (const TScriptEntry& entry : entries)
            connection.Execute(EntryInsert(entry));
        for (const QString& statement : statements)
            connection.Execute(statement);
        connection.CommitTrans();
        connection.Close();
    }

    // A session as ADMIN with the script host installed before it opens (the includes load then).
    TDM& Open()
    {
        DMod = std::make_unique<TDM>();
        DMod->SetSettings(TSettings::FromFile(SettingsFile));
        DMod->SetUserNameSource([] { return QStringLiteral("admin"); });
        Host = std::make_unique<TScriptSession>(*DMod);
        Host->Engine().SetOutput([this](const QString& text) { Output += text; });
        DMod->OpenSession();
        return *DMod;
    }

    TBizObject& Goods() { return *GetBizObject(*DMod, QStringLiteral("goods")); }

    // Runs an entry of goods as a user operation would.
    void RunEntry(const QString& name) { Goods().RunScript(name, {TVariant(0)}, 0); }

    // Runs a text as the script of an entry "probe" of goods (made on the first call).
    void RunText(const QString& text, const QString& language = QStringLiteral("PASCAL"))
    {
        TBizObject& goods = Goods();
        goods.SetFieldProperty(QStringLiteral("probe"), QStringLiteral("linkobject"), TVariant(language));
        goods.SetFieldProperty(QStringLiteral("probe"), QStringLiteral("properties"), TVariant(text));
        goods.RunScript(QStringLiteral("probe"), {TVariant(0)}, 0);
    }

    // The texts of the boxes shown so far, joined, for failure messages.
    std::string Boxes() { return Dialogs->Texts().join(QStringLiteral(" | ")).toStdString(); }

    TVariant Scalar(const QString& sql)
    {
        std::unique_ptr<TDataSet> work = DMod->CreateDataSet();
        work->SetCommandText(sql);
        work->Open();
        return work->IsEmpty() ? TVariant::Null() : work->Fields(0).Value();
    }

    QStringList Log()
    {
        QStringList log;
        std::unique_ptr<TDataSet> work = DMod->CreateDataSet();
        work->SetCommandText(QStringLiteral("select what from script_log order by seq"));
        work->Open();
        for (; !work->Eof(); work->Next())
            log << work->Fields(0).AsString();
        return log;
    }

    QTemporaryDir Dir;
    QString Database;
    QString SettingsFile;
    TScopedDialogs Dialogs;
    std::unique_ptr<TDM> DMod;
    std::unique_ptr<TScriptSession> Host;
    QString Output;
};

}  // namespace ScriptTest
