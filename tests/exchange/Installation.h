#pragma once
// An installation made by a test: its own SQLite database with the metadata tables, a root row
// with its GUID, business tables, recipients and configuration, and its own data-home folder,
// so that exchange folders and the log stay inside a temporary folder.

#include "ExchangeTestSupport.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "startup/Generator.h"
#include "exchange/Uexchange.h"
#include "util/Variant.h"

#include <QHash>
#include <QTemporaryDir>

#include <memory>

class TInstallation {
    QTemporaryDir FDir;  // first made, last gone: the database lives inside it

public:
    explicit TInstallation(const QString& systemGuid, const QString& appName = QStringLiteral("marrowgate"));

    TConnection Conn;
    QString Guid;
    QString AppName;

    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    QString LogPath() const { return Folder() + QStringLiteral("export.log"); }
    QString DataHome() const { return Folder() + QStringLiteral("data"); }

    void Exec(const QString& sql) { Conn.Execute(sql); }
    // The first column of the first row; Unassigned when there is no row.
    TVariant Scalar(const QString& sql);

    // A business table "name" with id, name, price, sf_version and the import columns, and its
    // tavro_objects row; returns the object's id.
    int AddGoodsObject(const QString& objName, const QString& tableName, const QString& objectGuid);
    int AddRecipient(int id, const QString& sn);
    void Configure(int recipientId, int objectId);

    // The installation's own identifier counters, as the session's module uses them.
    TCommand EditCommand;
    TIdGenerator Generator{Conn, EditCommand};
    // The value of a counter row of tavro_generator; Unassigned when it does not exist.
    TVariant Counter(const QString& name);

    // The module as a session would create it, with XDG_DATA_HOME pointed at DataHome().
    TDMExchange& Exchange(TProgress* progress = nullptr);
    void DropExchange() { FExchange.reset(); }

private:
    std::unique_ptr<TDMExchange> FExchange;
};
