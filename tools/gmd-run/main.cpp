// gmd-run [--database FILE] SCRIPT [ARGS...]: runs a PASCAL script file on a session opened as the
// program opens it (settings, data file, user and role), with the units "GMD" and "Shell".
// ParamStr(1).. are the ARGS; Print/PrintLn write to standard output; includes come from the
// include table, then from files beside the script. Messages, message boxes included, go to
// standard error; questions take their default answer, input boxes are cancelled. The script
// dialogs (InputBoxEx, TexDialogBox, GridSelect, TreeSelect) ask on the terminal when standard
// input is one, and otherwise end the run with their "no user interface" error; the progress
// bar and the wait window draw nothing.
//
// Without --database the data file beside the program is decoded into a working copy, and
// changes end with the run, as in the program. With --database FILE the plain SQLite database
// FILE is opened in place and changes last; a postgresql:// URI instead of FILE opens that server
// database (as the setting DatabaseServer does).
//
// gmd-run --help prints the usage. gmd-run [--database FILE] --export OBJECT FILE writes the records of the object's grid to FILE
// (see ExportCommand.h).
//
// A termination signal while the script runs stops it as an abort (its pending edit cancelled).
//
// Exit codes: 0 done, 1 compile errors (or bad arguments), 2 runtime error, abort, stop or a
// session that could not open.

#include "db/Connection.h"
#include "ExportCommand.h"

#include "scripting/ConsoleDialogs.h"
#include "scripting/ScriptHost.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"
#include "util/Folders.h"
#include "util/TerminationSignals.h"
#include "util/UserInteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

enum TExitCode { ExitDone = 0, ExitCompileError = 1, ExitRuntimeError = 2 };

void WriteError(const QString& text)
{
    std::fflush(stdout);
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// Every message box becomes lines on standard error; nothing waits for a person.
class TConsoleInteraction : public TUserInteraction {
public:
    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon, TMsgButtons buttons) override
    {
        WriteError(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
        switch (buttons) {
        case TMsgButtons::Ok:
        case TMsgButtons::OkCancel: return TMsgResult::Ok;
        case TMsgButtons::YesNo:
        case TMsgButtons::YesNoCancel: return TMsgResult::Yes;
        }
        return TMsgResult::Ok;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
};

// While the script runs, a termination signal stops it (it ends as an aborted script does, its
// pending edits cancelled) and the runner ends as after an abort; a second signal, or a script
// stuck in a statement past the grace time, ends the process at once.
class TSignalStop : public TScriptStopControl {
public:
    void RunStarted(const QString&) override {}
    bool Poll() override { return TerminationSignal() != 0; }
    void RunEnded() override {}
};

// Standard error carries the run's own messages; Qt's notes about the platform are left out.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        WriteError(message);
}

const char UsageText[] = "usage: gmd-run [--database FILE] SCRIPT [ARGS...]\n"
                         "       gmd-run [--database FILE] --export OBJECT FILE\n"
                         "       gmd-run --help\n"
                         "\n"
                         "Runs the PASCAL script file SCRIPT on a session opened as the program opens it, with the\n"
                         "units GMD and Shell; ParamStr(1).. are the ARGS. Print and PrintLn write to standard output\n"
                         "line by line; messages go to standard error, naming the script file, line and column.\n"
                         "An interrupt (Ctrl+C) stops the script as an abort and cancels its pending edit.\n"
                         "\n"
                         "  --database FILE  open the SQLite database FILE in place (changes last); without it the\n"
                         "                   data file beside the program is used and changes end with the run;\n"
                         "                   a postgresql:// URI opens that server database\n"
                         "  --export         write the records of the object's grid to FILE\n"
                         "  --help           show this text\n"
                         "\n"
                         "Exit codes: 0 done, 1 compile errors or bad arguments, 2 runtime error, abort, stop or a\n"
                         "session that could not open.\n";

int Usage()
{
    WriteError(QString::fromUtf8(UsageText).section(u'\n', 0, 2));
    return ExitCompileError;
}

bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h")
            return true;
        if (!argument.startsWith('-'))
            return false;  // the script's own arguments start here
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(UsageText, stdout);
        return ExitDone;
    }
    if (IsExportCommand(argc, argv))
        return RunExportCommand(argc, argv);
    // Actions of the session are GUI objects; a runner needs no screen for them.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtMessage);
    // The script runs without a message loop: a termination signal removes the working copy and
    // the run's own files at once (a database in place keeps its journal, which rolls an open
    // transaction back at its next open).
    InstallTerminationHandlers(TTerminationStyle::Immediate);
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(AppName());
    QStringList arguments = application.arguments().mid(1);

    QString database;
    if (!arguments.isEmpty() && arguments.first() == QLatin1StringView("--database")) {
        if (arguments.size() < 2)
            return Usage();
        database = IsServerUri(arguments.at(1)) ? arguments.at(1) : QFileInfo(arguments.at(1)).absoluteFilePath();
        arguments = arguments.mid(2);
        if (!IsServerUri(database) && !QFileInfo::exists(database)) {
            WriteError(QStringLiteral("gmd-run: no database \"%1\"").arg(database));
            return ExitRuntimeError;
        }
    }
    if (arguments.isEmpty())
        return Usage();
    const QString scriptPath = arguments.takeFirst();
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly)) {
        WriteError(QStringLiteral("gmd-run: cannot read \"%1\"").arg(scriptPath));
        return ExitCompileError;
    }
    const QString text = QString::fromUtf8(scriptFile.readAll());

    TConsoleInteraction console;
    SetDialogs(&console);
    TConsoleDialogs scriptDialogs(StandardConsole());
    SetScriptDialogs(&scriptDialogs);
    struct TRestoreDialogs {
        ~TRestoreDialogs()
        {
            SetScriptDialogs(nullptr);
            SetDialogs(nullptr);
        }
    } restoreDialogs;

    TDM dm;
    TScriptSession host(dm);
    // The session's objects go while the host is there: a pending edit is saved at the end only
    // with the scripts that validate it.
    struct TObjectsBeforeHost {
        TDM& DM;
        ~TObjectsBeforeHost() { DM.ClearObjectCache(); }
    } objectsBeforeHost{dm};
    host.Engine().SetScriptPaths({QFileInfo(scriptPath).absolutePath()});
    host.Engine().SetOutput([](const QString& s) {
        const QByteArray bytes = s.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // Whole lines go out at once: a run ended by a signal has shown everything it printed.
        if (s.contains(u'\n'))
            std::fflush(stdout);
    });

    // The persistent mode: a settings file of the run's own that names the database in place.
    QTemporaryDir settingsFolder;
    TRemoveOnTermination settingsFolderGuard(settingsFolder.isValid() ? settingsFolder.path() : QString(),
                                             TRemovedEntry::EmptyFolder);
    TRemoveOnTermination settingsGuard;
    try {
        TSettings settings = TSettings::Load();
        if (IsServerUri(database)) {
            // A server database is named in memory only: its URI may carry a password.
            settings = settings.WithValue(QStringLiteral("DatabaseServer"), database);
        } else if (!database.isEmpty()) {
            if (!settingsFolder.isValid())
                throw Exception(QStringLiteral("gmd-run: cannot create a temporary folder"));
            const QString path = settingsFolder.filePath(QString::fromLatin1(TSettings::FileName));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
            file.write(QStringLiteral("[GDII]\nADOCashSize=%1\nVeryLargeTable=%2\nDatabaseFile=\"%3\"\n")
                           .arg(settings.ADOCacheSize())
                           .arg(settings.VeryLargeTableLimit())
                           .arg(database)
                           .toUtf8());
            file.close();
            settingsGuard.Reset(path);
            settings = TSettings::FromFile(path);
        }
        dm.SetSettings(settings);
        dm.SetDataFilePath(ExecutableFolder() + QStringLiteral("gmd.mdb"));
        dm.OpenSession();
    } catch (const Exception& e) {
        WriteError(e.Message());
        return ExitRuntimeError;
    }
    if (dm.TerminationRequested())
        return ExitRuntimeError;

    std::unique_ptr<Pascal::TPascalProgram> program = host.Engine().Compile(text, QString());
    // Every message names the script file; its text carries the line and column (and the
    // include it stands in, for a message from an include).
    auto report = [&]() {
        for (const Pascal::TMessage& m : program->Messages().Items())
            WriteError(scriptPath + QStringLiteral(": ") + m.AsInfo());
    };
    if (program->Messages().HasErrors()) {
        report();
        return ExitCompileError;
    }
    TVariantArray params{TVariant(scriptPath)};
    for (const QString& argument : arguments)
        params.append(TVariant(argument));
    bool ok = false;
    TSignalStop signalStop;
    host.SetStopControl(&signalStop);
    InstallTerminationHandlers(TTerminationStyle::ThroughEventLoop, [](int) {});
    try {
        ok = host.ExecuteProgram(*program, params);
    } catch (const Exception& e) {
        WriteError(scriptPath + QStringLiteral(": ") + e.Message());
    }
    InstallTerminationHandlers(TTerminationStyle::Immediate);
    host.SetStopControl(nullptr);
    std::fflush(stdout);
    if (!ok) {
        report();
        return ExitRuntimeError;
    }
    if (program->Messages().Count() > 0)
        report();
    return ExitDone;
}
