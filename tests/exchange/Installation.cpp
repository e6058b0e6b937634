/*
 * Sets up a temporary exchange site for a test and gives it SQL helpers. The constructor opens the
 * database, creates the metadata tables and then inserts the root row, which needs those tables.
 * The other methods add rows over the same connection, and the exchange module is built on first
 * use, so a test can fill in its objects, recipients and configuration before asking for it.
 */
#include "Installation.h"

#include "meta/MetaSchemaDdl.h"
#include "db/DataSet.h"

TInstallation::TInstallation(const QString& systemGuid, const QString& appName) : Guid(systemGuid), AppName(appName)
{
    Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Folder() + QStringLiteral("gmd.db"));
    Conn.Open();
    EditCommand.SetConnection(&Conn);
    // SQLite then does not wait for the disk to sync; the database lives in a temporary folder and
    // need not survive a crash.
    Conn.Execute(QStringLiteral("PRAGMA synchronous=OFF"));
    for (const QString& statement : Meta::MetaSchemaStatements())
        Conn.Execute(statement);
    Exec(QStringLiteral("insert into tavro_objects (obj_name, table_name, caption, sf_version, sf_guid) "
                        "values ('tavro_object', 'tavro_objects', 'Objects', 16908291, '%1')")
             .arg(systemGuid));
}

TVariant TInstallation::Scalar(const QString& sql)
{
    TDataSet query(&Conn);
    query.SetCommandText(sql);
    query.Open();
    return query.IsEmpty() ? TVariant() : query.Fields(0).Value();
}

int TInstallation::AddGoodsObject(const QString& objName, const QString& tableName, const QString& objectGuid)
{
    Exec(QStringLiteral("create table %1 (id integer primary key, name text(50), price float, "
                        "received datetime, photo image, sf_version integer, sf_guid char(38), "
                        "sf_srcsysid integer, sf_srcrowid integer)")
             .arg(tableName));
    // The three-argument arg() fills every place in one pass, so %1 serves twice: the name goods
    // also gives the caption 'Caption of goods'.
    Exec(QStringLiteral(
             "insert into tavro_objects (obj_name, table_name, caption, sf_guid) values ('%1', '%2', 'Caption of %1', '%3')")
             .arg(objName, tableName, objectGuid));
    // The database assigns the id, so it is read back by name; a name already in use could return
    // another row's id.
    return int(Scalar(QStringLiteral("select id from tavro_objects where obj_name='%1'").arg(objName)).AsInteger());
}

int TInstallation::AddRecipient(int id, const QString& sn)
{
    Exec(QStringLiteral("insert into tavro_exch_recipients (id, fld_sn) values (%1, '%2')").arg(id).arg(sn));
    return id;
}

void TInstallation::Configure(int recipientId, int objectId)
{
    Exec(QStringLiteral("insert into tavro_exch_config (fld_recipient, fld_object) values (%1, %2)")
             .arg(recipientId)
             .arg(objectId));
}

TDMExchange& TInstallation::Exchange(TProgress* progress)
{
    // The progress argument counts only when the module is built; later calls return the same
    // module until DropExchange().
    if (!FExchange) {
        TExchangeContext context;
        context.Conn = &Conn;
        context.AppName = AppName;
        context.Progress = progress;
        context.LogFileName = LogPath();
        context.AppCaption = QStringLiteral("Marrowgate");
        context.GenId = [this](const QString& table, int extra) { return Generator.GenTableId(table, extra); };
        // Must stand before the construction below: the variable is in place while the constructor
        // runs and goes at the end of this block.
        TScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(DataHome()));
        FExchange = std::make_unique<TDMExchange>(context);
    }
    return *FExchange;
}

TVariant TInstallation::Counter(const QString& name)
{
    return Scalar(QStringLiteral("select value from tavro_generator where GenName='%1'").arg(TIdGenerator::CounterKey(name)));
}
