// The application exception handler: exceptions that escape event handlers of the running window
// are logged one line each, light the red indicator and keep the last error's text; database
// errors are shown, others only signalled; the end-of-data error and the silent abort leave no trace.

#include "UiTestSupport.h"

#include "ui/ErrorHandler.h"
#include "widgets/StatusPanels.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

using namespace UiTest;

namespace {

// Raises the exception from inside event dispatch, the way a click handler would.
template <typename TError>
void RaiseInEventHandler(TError error)
{
    // Set before the throw, so a true value proves the lambda was entered even though it never
    // returns normally.
    bool ran = false;
    // The zero timer runs the lambda from the event loop, so the exception leaves through Qt's
    // dispatch and not through the test body. The error is captured by value and thrown with its
    // own static type, which lets the handler log the exact class.
    QTimer::singleShot(0, qApp, [&ran, error] {
        ran = true;
        throw error;
    });
    // The loop stops at the pass in which the lambda ran. The limit of 20 turns a timer that does
    // not fire into a failed assertion below and not a hang.
    for (int i = 0; i < 20 && !ran; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(ran);
}

// A file that is missing or cannot be opened gives an empty list, the same as no entries. Empty
// parts are skipped, so the newline that ends an entry adds no line, but a message with a line
// break would count as two.
QStringList LogLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ErrorLogLine, QuotesDateAndMessageAndDoublesInnerQuotes)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    const QString line =
        TErrorLog::FormatLine(when, QStringLiteral("EConvertError"), QStringLiteral("'1,5\" x' is not a valid date"));
    // The class name stands without quotes between two quoted fields. Inside the message a quote
    // is doubled, so 1,5" x must arrive as 1,5"" x; the stamp is whatever stands between the first
    // pair of quotes.
    const QRegularExpression shape(QStringLiteral("^\"([^\"]+)\";EConvertError;\"'1,5\"\" x' is not a valid date\"$"));
    const QRegularExpressionMatch match = shape.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const QString stamp = match.captured(1);
    // The layout of the stamp is left open: only the two-digit hour, minute and second have to
    // occur in it.
    EXPECT_TRUE(stamp.contains(QStringLiteral("14")) && stamp.contains(QStringLiteral("05"))
                && stamp.contains(QStringLiteral("09")))
        << stamp.toStdString();
    EXPECT_FALSE(stamp.contains(QStringLiteral("UTC")));
}

TEST(ErrorLogLine, MessageWithLineBreaksContinuesOnTheNextLines)
{
    const QString line =
        TErrorLog::FormatLine(QDateTime::currentDateTime(), QStringLiteral("Exception"), QStringLiteral("first\nsecond"));
    EXPECT_TRUE(line.endsWith(QStringLiteral(";Exception;\"first\nsecond\""))) << line.toStdString();
}

TEST(ErrorLogFile, FallsBackWhenTheFirstFolderCannotBeWritten)
{
    QTemporaryDir dir;
    const QString fallback = dir.filePath(QStringLiteral("user/gmd.errorlog"));
    QDir().mkpath(dir.filePath(QStringLiteral("user")));
    // Only "user" was created. The first path's folder does not exist, so the entry has to go to
    // the second path, and LastPath must name the file really written.
    TErrorLog log(dir.filePath(QStringLiteral("missing-folder/gmd.errorlog")), fallback);
    ASSERT_TRUE(log.Append(QDateTime::currentDateTime(), QStringLiteral("EInOutError"), QStringLiteral("disk")));
    EXPECT_EQ(log.LastPath(), fallback);
    EXPECT_EQ(LogLines(fallback).size(), 1);
    // Appended, never rewritten.
    ASSERT_TRUE(log.Append(QDateTime::currentDateTime(), QStringLiteral("EInOutError"), QStringLiteral("again")));
    EXPECT_EQ(LogLines(fallback).size(), 2);

    // Neither "a" nor "b" exists. A false result shows that Append reports the failure and does
    // not create folders to get round it.
    TErrorLog nowhere(dir.filePath(QStringLiteral("a/x.errorlog")), dir.filePath(QStringLiteral("b/x.errorlog")));
    EXPECT_FALSE(nowhere.Append(QDateTime::currentDateTime(), QStringLiteral("E"), QStringLiteral("m")));
}

class ErrorHandlerTest : public TWindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the data file must exist before Start opens it. A fatal
        // failure here makes the test framework skip the test body, so the tests use Window
        // without checking it.
        TWindowFixture::SetUp();
        MakeDataFile();
        Window = Start(QStringLiteral("ivanova"));
        ASSERT_FALSE(Windows->Terminated);
        Window->show();
    }
    TFmain* Window = nullptr;
};

// Raise wraps the throw so that each row can raise a different type. Message is the raw UTF-8
// text, before its quotes are doubled for the log; Shown tells whether a message box is expected.
struct THandledCase {
    const char* Name;
    std::function<void()> Raise;
    const char* ClassName;
    const char* Message;
    bool Shown;
};

TEST_F(ErrorHandlerTest, ErrorsAreLoggedSignalledAndDatabaseErrorsShown)
{
    const THandledCase cases[] = {
        {"script error", [] { RaiseInEventHandler(Exception(QStringLiteral("Ошибка скрипта: строка 3"))); }, "Exception",
         "Ошибка скрипта: строка 3", false},
        {"conversion", [] { RaiseInEventHandler(EConvertError(QStringLiteral("'a\"b' is not a valid integer value"))); },
         "EConvertError", "'a\"b' is not a valid integer value", false},
        {"database", [] { RaiseInEventHandler(EDatabaseError(QStringLiteral("no such table: orders"))); }, "EDatabaseError",
         "no such table: orders", true},
        {"standard", [] { RaiseInEventHandler(std::runtime_error("out of range")); }, "std::runtime_error", "out of range",
         false},
    };
    // The log is not cleared between cases, so the first case expects one line and the fourth
    // expects four. This count holds because no message here contains a line break.
    int lines = 0;
    for (const THandledCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both are reset for each case; otherwise a box or a lit indicator left by the case before
        // could satisfy the checks.
        Dialogs->Clear();
        Window->SBar()->SetErrorIndicatorVisible(false);
        c.Raise();
        const QStringList log = LogLines(ErrorLog);
        ASSERT_EQ(log.size(), ++lines);
        QString message = QString::fromUtf8(c.Message);
        // Only the log doubles quotes: 'a"b' becomes 'a""b' there, while the last error's text and
        // the box are compared with the raw message.
        message.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        EXPECT_TRUE(log.last().endsWith(QLatin1Char(';') + QString::fromLatin1(c.ClassName) + QStringLiteral(";\"") + message
                                        + QLatin1Char('"')))
            << log.last().toStdString();
        EXPECT_TRUE(Window->SBar()->ErrorIndicatorVisible());
        EXPECT_EQ(Window->LastErrorText(), QStringLiteral("Последняя ошибка: \r") + QString::fromUtf8(c.Message));
        if (c.Shown) {
            ASSERT_EQ(Dialogs->Records().size(), 1);
            EXPECT_EQ(Dialogs->Records()[0].text, QString::fromUtf8(c.Message));
            EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Error);
        } else {
            EXPECT_TRUE(Dialogs->Records().isEmpty());
        }
    }
}

TEST_F(ErrorHandlerTest, EndOfDataErrorAndSilentAbortLeaveNoTrace)
{
    // The same class is shown and logged in the test above, so here it is the text that decides,
    // even with a prefix in front of it.
    RaiseInEventHandler(EDatabaseError(QStringLiteral("Ошибка: Either BOF or EOF is True, or the record was deleted")));
    RaiseInEventHandler(EAbort());
    EXPECT_FALSE(QFile::exists(ErrorLog));
    EXPECT_FALSE(Window->SBar()->ErrorIndicatorVisible());
    EXPECT_TRUE(Window->LastErrorText().isEmpty());
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

TEST_F(ErrorHandlerTest, IndicatorClickShowsOnlyTheLastErrorAndHides)
{
    RaiseInEventHandler(Exception(QStringLiteral("первая")));
    RaiseInEventHandler(Exception(QStringLiteral("вторая")));
    ASSERT_TRUE(Window->SBar()->ErrorIndicatorVisible());
    emit Window->SBar()->ErrorIndicatorClicked();
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Последняя ошибка: \rвторая"));
    EXPECT_FALSE(Window->SBar()->ErrorIndicatorVisible());
    // A second click on the hidden panel shows nothing.
    emit Window->SBar()->ErrorIndicatorClicked();
    EXPECT_EQ(Dialogs->Records().size(), 1);
}

TEST_F(ErrorHandlerTest, LogThatCannotBeOpenedEndsTheProgramAfterItsBox)
{
    // The folder does not exist, so the entry cannot be written. A plain Exception normally opens
    // no box; the single box expected here reports the failed log and quotes the original message.
    Window->SetErrorLogPath(Dir.filePath(QStringLiteral("no/such/folder/gmd.errorlog")));
    RaiseInEventHandler(Exception(QStringLiteral("сбой")));
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text,
              QStringLiteral("Ошибка: \"сбой\"\rНевозможно открыть файл журнала ошибок.\rАварийное завершение."));
    EXPECT_TRUE(Window->TerminationRequested());
}

}  // namespace
