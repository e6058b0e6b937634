/*
 * Exports one object's grid to a file by driving the real main window without showing it. The
 * command line is checked first, then settings are prepared that name the database, and the window
 * is built with a callback that hands them to its session. The object's view is opened by name and
 * its grid table goes to the export writer. Boxes and Qt errors end up as lines on standard error,
 * so nothing waits for an answer. Dialogs, environment variables and the message handler are
 * process-wide, which is why they are set before the window exists.
 */
#include "db/Connection.h"
#include "ExportCommand.h"

#include "export/ExportWriters.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"
#include "ui/GridPrintExport.h"
#include "ui/Umain.h"
#include "ui/Uogrid.h"
#include "util/Exceptions.h"
#include "util/Folders.h"
#include "util/TerminationSignals.h"
#include "util/UserInteraction.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

enum TExportExit { ExportDone = 0, ExportBadArguments = 1, ExportFailed = 2 };

void ExportError(const QString& text)
{
    std::fflush(stdout);
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Boxes of the window become lines on standard error; questions take their default answer.
class TExportConsole : public TUserInteraction {
public:
    // Yes answers only the two button sets that have it; any other set gets Ok. The call returns
    // at once, so an unattended run cannot hang on a box.
    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon, TMsgButtons buttons) override
    {
        ExportError(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
        return buttons == TMsgButtons::YesNo || buttons == TMsgButtons::YesNoCancel ? TMsgResult::Yes : TMsgResult::Ok;
    }
    // False means cancelled, and the caller's value is left untouched.
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
};

// Debug, info and warning messages are dropped, so standard error keeps to the run's own lines.
void ExportQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ExportError(message);
}

int ExportUsage()
{
    ExportError(QStringLiteral("usage: gmd-run [--database FILE] --export OBJECT FILE"));
    return ExportBadArguments;
}

// The arguments after the program name, the database option taken off.
int CommandStart(int argc, char** argv) { return argc > 2 && std::strcmp(argv[1], "--database") == 0 ? 3 : 1; }

}  // namespace

bool IsExportCommand(int argc, char** argv)
{
    // Works on the raw arguments because no application object exists yet. With "--database a.db
    // --export X f.csv" the start is 3; a lone "--database" gives 1, which does not match.
    const int start = CommandStart(argc, argv);
    return start < argc && std::strcmp(argv[start], "--export") == 0;
}

int RunExportCommand(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin while it is constructed. A
    // value set by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(ExportQtMessage);
    InstallTerminationHandlers(TTerminationStyle::Immediate);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(AppName());
    QStringList arguments = application.arguments().mid(1);

    QString database;
    // value() gives an empty string past the end of the list, so missing arguments need no
    // separate test here.
    if (arguments.value(0) == QLatin1StringView("--database")) {
        database = IsServerUri(arguments.value(1)) ? arguments.value(1) : QFileInfo(arguments.value(1)).absoluteFilePath();
        arguments = arguments.mid(2);
        if (!IsServerUri(database) && !QFileInfo::exists(database)) {
            ExportError(QStringLiteral("gmd-run: no database \"%1\"").arg(database));
            return ExportFailed;
        }
    }
    // Exactly "--export", OBJECT and FILE must remain; extra arguments are refused too.
    if (arguments.size() != 3 || arguments.first() != QLatin1StringView("--export"))
        return ExportUsage();
    const QString objectName = arguments.at(1);
    const QString path = QFileInfo(arguments.at(2)).absoluteFilePath();
    TExportFormat format = TExportFormat::Xls;
    // Checked before the session opens, so a wrong extension fails early.
    if (!ExportFormatOfPath(path, format)) {
        ExportError(QStringLiteral("gmd-run: unknown export format \"%1\" (the file name ends in .xls, .xlsx, .html or .csv)")
                        .arg(arguments.at(2)));
        return ExportBadArguments;
    }

    TExportConsole console;
    // The guard below is declared after the console and so is destroyed before it: each return
    // clears the global pointer while the object still exists.
    SetDialogs(&console);
    struct TRestoreDialogs {
        ~TRestoreDialogs() { SetDialogs(nullptr); }
    } restoreDialogs;

    // The session as the program opens it; a database in place through a settings file of the run.
    QTemporaryDir settingsFolder;
    TSettings settings;
    try {
        // Without --database these settings are used as loaded.
        settings = TSettings::Load();
        if (IsServerUri(database)) {
            // A server database is named in memory only: its URI may carry a password.
            settings = settings.WithValue(QStringLiteral("DatabaseServer"), database);
        } else if (!database.isEmpty()) {
            if (!settingsFolder.isValid())
                throw Exception(QStringLiteral("gmd-run: cannot create a temporary folder"));
            const QString settingsPath = settingsFolder.filePath(QString::fromLatin1(TSettings::FileName));
            QFile file(settingsPath);
            if (!file.open(QIODevice::WriteOnly))
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(settingsPath, file.errorString()));
            // The two limits are carried over from the loaded settings, because FromFile below
            // replaces the whole object.
            file.write(QStringLiteral("[GDII]\nADOCashSize=%1\nVeryLargeTable=%2\nDatabaseFile=\"%3\"\n")
                           .arg(settings.ADOCacheSize())
                           .arg(settings.VeryLargeTableLimit())
                           .arg(database)
                           .toUtf8());
            // Closing flushes the buffered text, which FromFile needs to find on disk.
            file.close();
            settings = TSettings::FromFile(settingsPath);
        }
    } catch (const Exception& e) {
        ExportError(e.Message());
        return ExportFailed;
    }

    // The window keeps its bars and placement in the user's files when it goes; a run that never
    // shows it leaves them alone by giving it a folder of its own.
    QTemporaryDir userFolder;
    if (!userFolder.isValid()) {
        ExportError(QStringLiteral("gmd-run: cannot create a temporary folder"));
        return ExportFailed;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(userFolder.path()));

    TFmain::TSetup setup;
    setup.CreateObjectViews = CreateObjectViews;
    // The lambda holds its own copy of the settings.
    setup.PrepareSession = [settings](TDM& dm) {
        dm.SetSettings(settings);
        dm.SetDataFilePath(ExecutableFolder() + QStringLiteral("gmd.mdb"));
    };
    try {
        // The window lives inside the try block, so it is gone before the temporary folders are
        // removed and the dialogs are reset.
        TFmain window(setup);
        if (window.TerminationRequested())
            return ExportFailed;
        window.OpenObjectView(objectName);
        // OpenObjectView's outcome is judged by what is active afterwards: the level must bear the
        // requested name, in any letter case, and have a grid view to export.
        if (window.ActiveLevelName().compare(objectName, Qt::CaseInsensitive) != 0 || !ActiveGridView(window)) {
            ExportError(QStringLiteral("gmd-run: no object \"%1\"").arg(objectName));
            return ExportFailed;
        }
        WriteExportFile(ActiveGridTable(window), path, format);
    } catch (const Exception& e) {
        ExportError(e.Message());
        return ExportFailed;
    }
    return ExportDone;
}
