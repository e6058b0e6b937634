// The exchange log: the line format, lines kept across runs, and nothing lost on a file error.

#include "ExchangeTestSupport.h"

#include "exchange/ExchangeLog.h"
#include "util/Exceptions.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The hour has no leading zero while day, month, minutes and seconds keep theirs. Quotes inside a
// message are doubled and one pair is put around the whole, so an empty message still gives two
// quotes after the semicolon.
TEST(ExchangeLogLine, IsDateTimeSemicolonAndTheQuotedMessage)
{
    const TDateTime when = EncodeDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)));
    struct Case {
        QString message;
        QString line;
    } cases[] = {
        {QStringLiteral("Начало транзакции"), QStringLiteral("07.03.2026 9:05:04;'Начало транзакции'")},
        {QStringLiteral("it's 'quoted'"), QStringLiteral("07.03.2026 9:05:04;'it''s ''quoted'''")},
        {QString(), QStringLiteral("07.03.2026 9:05:04;''")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogLine(when, c.message), c.line);
    // Midnight keeps its time: every line carries both.
    EXPECT_EQ(FormatLogLine(EncodeDate(QDate(2026, 1, 1)), QStringLiteral("x")), QStringLiteral("01.01.2026 0:00:00;'x'"));
}

class ExchangeLogFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); }
    QString Path() const { return FTemp.filePath(QStringLiteral("export.log")); }
    // Splitting "a CR LF b CR LF" gives "a", "b" and an empty string. takeLast checks that empty
    // tail and drops it, so only real lines are returned.
    QStringList FileLines() const
    {
        QStringList lines = QString::fromUtf8(ReadWholeFile(Path())).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CR LF";
        return lines;
    }
    QTemporaryDir FTemp;
};

TEST_F(ExchangeLogFile, KeepsTheLinesOfEarlierRuns)
{
    {
        // The inner scope destroys the first log before another opens the same path, as two runs
        // of a program would.
        TExchangeLog first(Path());
        first.LogLine(QStringLiteral("first run"));
        first.LogLine(QStringLiteral("second line"));
        first.FlushLog();
        // Written lines leave the list, so the next flush has only new ones to write.
        EXPECT_TRUE(first.Lines().isEmpty());
    }
    TExchangeLog second(Path());
    second.LogLine(QStringLiteral("next run"));
    second.FlushLog();
    second.LogLine(QStringLiteral("same run, later"));
    second.FlushLog();

    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 4);
    const QStringList messages = {QStringLiteral("'first run'"), QStringLiteral("'second line'"), QStringLiteral("'next run'"),
                                  QStringLiteral("'same run, later'")};
    // Only the end of each line is compared, since the time before the semicolon depends on when
    // the test runs.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char(';') + messages[i])) << lines[i].toStdString();
}

TEST_F(ExchangeLogFile, AnEmptyListWritesNothing)
{
    TExchangeLog log(Path());
    log.FlushLog();
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(ExchangeLogFile, ARelativeNameIsTakenInTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before the check.
    // FileLines reads through FTemp's path and does not depend on it.
    ASSERT_TRUE(QDir::setCurrent(FTemp.path()));
    TExchangeLog log;
    EXPECT_EQ(log.FileName(), QStringLiteral("export.log"));
    log.LogLine(QStringLiteral("here"));
    log.FlushLog();
    QDir::setCurrent(previous);
    EXPECT_EQ(FileLines().size(), 1);
}

TEST_F(ExchangeLogFile, AFileErrorIsRaisedAndTheLinesStay)
{
    QDir(FTemp.path()).mkdir(QStringLiteral("export.log"));  // a folder where the file should be
    TExchangeLog log(Path());
    log.LogLine(QStringLiteral("kept"));
    EXPECT_THROW(log.FlushLog(), EFileStreamError);
    // The unwritten line is still in the list, so the failed flush has not lost it.
    EXPECT_EQ(log.Lines().size(), 1);
}

}  // namespace
