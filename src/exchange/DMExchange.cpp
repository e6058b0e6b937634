/*
 * Sets up the exchange object, gives it its identity and writes its log when it ends. Construction
 * refuses a context without a connection and creates the inbox and outbox folders, so either
 * failure leaves no object behind. The installation's identity is read from the database on first
 * request and kept for later calls.
 */
#include "exchange/Uexchange.h"

#include "meta/MetaSchema.h"
#include "db/DataSet.h"
#include "exchange/PacketFile.h"
#include "exchange/PacketHeader.h"

namespace {
TExchangeContext CheckedContext(TExchangeContext context)
{
    if (context.Conn == nullptr)
        throw EDatabaseError(QStringLiteral("The exchange needs a connection"));
    return context;
}
}  // namespace

// Progress goes to the holder given in the context, or to the object's own when none is given, so
// FProgress is not null.
TDMExchange::TDMExchange(TExchangeContext context)
    : FContext(CheckedContext(std::move(context))),
      FFolders(CreateExchangeFolders(FContext.AppName)),
      FLog(FContext.LogFileName),
      FProgress(FContext.Progress ? FContext.Progress : &FOwnProgress)
{}

TDMExchange::~TDMExchange()
{
    try {
        FLog.FlushLog();
    } catch (const Exception&) {
        // Nothing is left to report the log's own failure to at program end.
    }
}

const QString& TDMExchange::SystemGuid()
{
    // The flag is set only after a successful read, so a missing row raises again on the next
    // call.
    if (!FSystemGuidRead) {
        TDataSet query(FContext.Conn);
        query.SetCommandText(QStringLiteral("select sf_guid from tavro_objects where obj_name='tavro_object'"));
        query.Open();
        if (query.IsEmpty())
            throw EDatabaseError(QStringLiteral("The metadata root row '%1' is missing: this installation has no identity")
                                     .arg(Meta::RootObjectName));
        FSystemGuid = query.Fields(0).AsString();
        FSystemGuidRead = true;
    }
    return FSystemGuid;
}

qint32 TDMExchange::SourceSystemId(const QString& systemGuid) { return SourceSystemIdOf(HeaderText(systemGuid)); }
