#pragma once
// ExchangeLog: the lines of the exchange, kept in memory and appended to "export.log" by
// FlushLog. A line is the event's date and time (short date, long time), ";", and the message
// in single quotes with its own single quotes doubled; lines end with CR LF.

#include "util/DateTime.h"

#include <QString>
#include <QStringList>

inline constexpr char kExchangeLogFileName[] = "export.log";

// One line of the log as it is written, without its line end.
QString FormatLogLine(TDateTime when, const QString& message);

class TExchangeLog {
public:
    // A relative file name is taken in the current folder of the process when the log is flushed.
    explicit TExchangeLog(QString fileName = QString::fromLatin1(kExchangeLogFileName)) : FFileName(std::move(fileName)) {}

    const QString& FileName() const { return FFileName; }
    const QStringList& Lines() const { return FLines; }

    // Appends a line stamped with the time of the call.
    void LogLine(const QString& message);
    // Appends the held lines to the file (created when missing) and empties the list; nothing
    // happens while the list is empty. On a file error (EFOpenError, EWriteError) the lines stay.
    void FlushLog();
    void Clear() { FLines.clear(); }

private:
    QString FFileName;
    QStringList FLines;
};
