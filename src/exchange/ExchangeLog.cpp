/*
 * Collects log lines in memory, each stamped when it is added, and appends them to the file in one
 * write. The list is cleared only after the write and flush succeed.
 */
#include "exchange/ExchangeLog.h"

#include "util/Exceptions.h"

#include <QFile>

QString FormatLogLine(TDateTime when, const QString& message)
{
    QString quoted = message;
    // Doubling keeps the closing quote recognizable: the message can't is written as 'can''t'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return DateToStr(when) + QLatin1Char(' ') + TimeToStr(when) + QStringLiteral(";'") + quoted + QLatin1Char('\'');
}

void TExchangeLog::LogLine(const QString& message) { FLines.append(FormatLogLine(Now(), message)); }

void TExchangeLog::FlushLog()
{
    if (FLines.isEmpty())
        return;
    QByteArray text;
    for (const QString& line : std::as_const(FLines))
        text += line.toUtf8() + "\r\n";
    QFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, file.errorString()));
    if (file.write(text) != text.size() || !file.flush())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, file.errorString()));
    FLines.clear();
}
