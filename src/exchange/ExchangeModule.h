#pragma once
// The exchange module of the running session, for the script functions ExportFor and ImportAll:
//
//     ExchangeModule().ExportFor(recipientId);
//     ExchangeModule().ImportAll();
//
// The module is created on the first call, bound to the session's data module DM(): its
// connection, its identifier counters, the profile's AppName (exchange folders) and AppCaption
// (message boxes), and the session's progress holder. It belongs to that data module and goes
// with it, flushing its log; a later data module gets a module of its own.

class TDMExchange;
class TProgress;

// The exchange module of DM(), created on first use. Raises Exception when no data module
// exists, EInOutError when the exchange folders cannot be created (nothing is kept then, so the
// next call tries again).
TDMExchange& ExchangeModule();

// The progress holder of DM() that export and import report to; the main window attaches its
// status-bar display to it. Without a display (batch runs, tests) nothing is drawn.
TProgress& SessionProgress();
