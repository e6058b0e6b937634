#include "ui/AppStartup.h"

#include "util/ErrorBox.h"
#include "util/TerminationSignals.h"

#include "startup/AppProfile.h"
#include "startup/DecodeAhead.h"
#include "startup/WorkingCopy.h"
#include "startup/StartupTimes.h"
#include "ui/ErrorHandler.h"
#include "ui/GmdApplication.h"
#include "ui/QtInteraction.h"
#include "ui/UAbout.h"
#include "ui/UILView.h"
#include "ui/Uogrid.h"
#include "widgets/ImageList.h"
#include "util/UserInteraction.h"

#include <QAbstractEventDispatcher>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <optional>

TApplicationWindows::~TApplicationWindows()
{
    // The image-list window reads the main window's image lists: it goes first.
    ImageListView.reset();
    MainWindow.reset();
}

namespace {

// The splash steps aside for any other window (an error box of the start-up), which it would
// otherwise hide behind itself.
class TSplashGuard : public QObject {
public:
    explicit TSplashGuard(QWidget* splash) : FSplash(splash) { qApp->installEventFilter(this); }
    ~TSplashGuard() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !FSplash || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        // A box owned by the splash stands above it already; hiding its owner would close it.
        for (QWidget* owner = window; owner; owner = owner->parentWidget())
            if (owner == FSplash)
                return false;
        FSplash->hide();
        return false;
    }

private:
    QPointer<QWidget> FSplash;
};

}  // namespace

std::unique_ptr<TApplicationWindows> CreateApplicationWindows(const TStartupOptions& options)
{
    auto windows = std::make_unique<TApplicationWindows>();
    std::unique_ptr<TFAbout> splash;
    if (options.ShowSplash) {
        splash = std::make_unique<TFAbout>(TFAbout::TMode::Splash);
        splash->ShowSplash();
        StartupMark("splash shown");
    }
    std::unique_ptr<TSplashGuard> guard = splash ? std::make_unique<TSplashGuard>(splash.get()) : nullptr;
    try {
        windows->MainWindow = std::make_unique<TFmain>(options.Setup);
        windows->Terminated = windows->MainWindow->TerminationRequested();
        windows->ImageListView =
            std::make_unique<TFImageListView>(windows->MainWindow->ILBar24(), windows->MainWindow->ActionsImages());
    } catch (...) {
        const TExceptionInfo info = DescribeException(std::current_exception());
        guard.reset();
        splash.reset();
        Dialogs().ShowMessage(info.ClassName + QStringLiteral("\r\n") + info.Message);
        windows->Terminated = true;
    }
    guard.reset();
    splash.reset();
    if (windows->MainWindow && windows->ImageListView) {
        windows->ImageListView->setObjectName(QStringLiteral("FImageListView"));
        windows->MainWindow->SetImageListWindow(windows->ImageListView.get());
    }
    return windows;
}

namespace {

// Runs once the main window is shown and the loop has nothing left to do.
void WhenIdle(QObject* context, std::function<void()> action)
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto done = std::make_shared<bool>(false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, [=] {
        if (*done)
            return;
        *done = true;
        QObject::disconnect(*connection);
        // One more turn of the loop, so the first paint of every widget has happened.
        QTimer::singleShot(0, context, action);
    });
}

}  // namespace

namespace {

constexpr const char* UsageText = "usage: gmd [--quit-when-idle] [--screenshot FILE [--zoom]]\n"
                                  "       gmd --help | --version\n"
                                  "Opens the installation's database (the data file gmd.mdb beside the program, or in\n"
                                  "share/gmd/ of an installed program, or the DatabaseFile setting) in the main window.\n"
                                  "Settings: the file named by GMD_SETTINGS, gmd.ini beside the program,\n"
                                  "<prefix>/etc/xdg/TAVRO/gmd.ini, then /etc/xdg/TAVRO/gmd.ini.\n"
                                  "  --quit-when-idle     end once the first screen is shown and idle\n"
                                  "  --screenshot FILE    save a picture of the first screen to FILE (with --zoom: its corner)\n";

// --help and --version answer before any window exists, so they work without a display.
std::optional<int> AnswerInformationOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("gmd %s\n", GMD_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

// The interface speaks Russian, so the standard buttons and dialogs of Qt do too, whatever the
// locale of the session.
QTranslator* LoadQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

int RunApplication(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerInformationOptions(argc, argv))
        return *answered;
    StartupMark("main");
    // A termination signal during the start-up removes what the session made and ends at once;
    // once the message loop runs it ends the program as closing the window does.
    InstallTerminationHandlers(TTerminationStyle::Immediate);
    // 1., 2.
    TGmdApplication app(argc, argv);
    StartupMark("application");
    // The data file decodes on another thread while the windows are built; the session takes
    // the copy when it opens.
    DecodeAhead::Begin(StandardDataFilePath());
    // And the main window's image strips while the splash is made.
    ReadProgramImagesAhead();
    LoadQtTranslations();
    SetApplicationTitle(QStringLiteral("TAVRO"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    InstallQtInteraction();

    const QStringList args = QCoreApplication::arguments();
    const qsizetype shotIndex = args.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = shotIndex > 0 && shotIndex + 1 < args.size() ? args[shotIndex + 1] : QString();
    const bool quitWhenIdle = args.contains(QStringLiteral("--quit-when-idle"));
    const bool zoom = args.contains(QStringLiteral("--zoom"));

    // 3.-6.
    TStartupOptions options;
    options.Setup.CreateObjectViews = CreateObjectViews;
    options.Setup.ScriptServices = true;
    std::unique_ptr<TApplicationWindows> windows = CreateApplicationWindows(options);
    if (windows->Terminated) {
        windows.reset();
        DecodeAhead::Discard();
        return 1;
    }
    TFmain* main = windows->MainWindow.get();
    StartupMark("windows created");
    main->show();
    StartupMark("main window shown");

    if (!screenshot.isEmpty() || quitWhenIdle) {
        WhenIdle(main, [main, screenshot, zoom, quitWhenIdle] {
            if (!screenshot.isEmpty()) {
                QPixmap picture = main->grab();
                if (zoom)  // the top left corner at twice the size, for looking at details
                    picture = picture.copy(0, 0, 460, 330).scaled(920, 660, Qt::KeepAspectRatio, Qt::FastTransformation);
                picture.save(screenshot);
            }
            if (quitWhenIdle) {
                StartupMark("idle");
                // The moment the start-up timing waits for.
                std::fputs("idle\n", stdout);
                std::fflush(stdout);
            }
            QCoreApplication::quit();
        });
    }
    InstallTerminationHandlers(TTerminationStyle::ThroughEventLoop, [](int signal) { QCoreApplication::exit(128 + signal); });
    StartupMark("message loop");
    const int code = app.exec();
    InstallTerminationHandlers(TTerminationStyle::Immediate);
    windows.reset();
    DecodeAhead::Discard();
    return code;
}
