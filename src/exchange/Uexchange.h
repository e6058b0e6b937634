#pragma once
// TDMExchange: the exchange between installations. It exports, for one configured recipient,
// the rows changed since the last export to it into a packet file in the outbox, and imports
// the packets of the inbox, remembering for every row which installation and row it came from.
// The packet format, the folders and the exchange log are described in PacketHeaderFormat.h,
// ExchangeFolders.h and ExchangeLog.h.
//
// The module works through the session's connection; it is created on first use and lives
// until the program ends. The session's module is ExchangeModule() (ExchangeModule.h); this
// class is constructed directly only by tests and tools with a connection of their own.

#include "exchange/ExchangeFolders.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Progress.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TConnection;
struct TPacketItem;

// Reserves extra + 1 consecutive identifiers for new rows of the named table and returns the
// first; none of them may exist in the table or be held by a block of its business objects
// (the session binds TIdGenerator::GenTableId).
using TGenIdFunction = std::function<qint64(const QString& tableName, int extra)>;

// What the module takes from the session.
struct TExchangeContext {
    TConnection* Conn = nullptr;    // open; not owned
    QString AppName;                // names the profile's exchange folders
    TProgress* Progress = nullptr;  // the session's progress holder; nullptr: one of the module's own
    QString LogFileName = QString::fromLatin1(kExchangeLogFileName);
    TGenIdFunction GenId;  // the session's identifier generator; import needs it
    QString AppCaption;    // caption of the message boxes import shows
};

class TDMExchange {
public:
    // Creates the inbox and outbox (EInOutError when that fails), with an empty log.
    explicit TDMExchange(TExchangeContext context);
    // Flushes the log; a log that cannot be written then is given up.
    ~TDMExchange();
    TDMExchange(const TDMExchange&) = delete;
    TDMExchange& operator=(const TDMExchange&) = delete;

    const QString& InboxFolder() const { return FFolders.Inbox; }
    const QString& OutboxFolder() const { return FFolders.Outbox; }
    TConnection& Conn() const { return *FContext.Conn; }
    TProgress& Progress() { return *FProgress; }

    // This installation's identity: sf_guid of the metadata root row, read on the first need and
    // kept. EDatabaseError when the root row is missing.
    const QString& SystemGuid();
    // The number that stands for an installation in sf_srcsysid: the exchange CRC-32 of its
    // GUID as the packet header holds it, as a signed 32-bit integer.
    static qint32 SourceSystemId(const QString& systemGuid);

    TExchangeLog& ExchangeLog() { return FLog; }
    void LogLine(const QString& message) { FLog.LogLine(message); }
    void FlushLog() { FLog.FlushLog(); }

    // Writes one packet for the recipient with every configured object's rows changed since the
    // last export to it, and advances the configuration, all in one transaction. An object
    // without changes is left out; with nothing to send no packet is written and the export ends
    // silently (EAbort). Any error is rolled back, logged and raised again.
    void ExportFor(int recipientId);

    // The rows of one object whose sf_version lies above lastVersion, saved into body; returns
    // their number. With a positive count, lastVersion holds the highest version exported and
    // objectGuid the object's sf_guid.
    int ExportOneObject(int objectId, qint64& lastVersion, QString& objectGuid, QByteArray& body);

    // Applies every packet of the inbox, the lowest packet number first, each in a transaction
    // of its own that is committed before its file is deleted. A refused or failed packet is shown
    // (unless it ended silently), logged and rolled back, and stays in the inbox; the others go
    // on. A file of the inbox that cannot be opened ends the import before any packet.
    void ImportAll();
    // Applies one packet inside the open transaction; raises when it is refused or fails.
    void ImportPacket(const TPacketItem& item);

private:
    enum class TObjectOutcome { Exported, NoVersionedRows, Unchanged };
    TObjectOutcome ExportObject(int objectId, qint64& lastVersion, QString& objectGuid, QByteArray& body, int& count);

    TExchangeContext FContext;
    TExchangeFolders FFolders;
    TExchangeLog FLog;
    TProgress FOwnProgress;
    TProgress* FProgress;
    QString FSystemGuid;
    bool FSystemGuidRead = false;
};
