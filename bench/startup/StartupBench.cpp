// Start-up time of gmd on the demo data file (data file decode and session included) against an
// empty Qt Widgets program showing one window, both measured here in the same run, offscreen,
// from process start until the window is shown and the event loop idle (each program reports
// that moment with a line "idle" on its standard output).
//   bench_startup [RUNS]          default 9 runs of each, the median compared
//   bench_startup --empty-window  the empty program itself

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int EmptyWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(800, 600);
    window.show();
    bool done = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
        if (done)
            return;
        done = true;
        // One more turn of the loop, as gmd does, so the first paint has happened.
        QTimer::singleShot(0, &app, [] {
            std::fputs("idle\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    return app.exec();
}

// Milliseconds from the start of the process until it reports "idle" on its standard output;
// negative when the program failed.
double TimeRun(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double idle = -1;
    QByteArray output;
    while (idle < 0 && process.waitForReadyRead(60000)) {
        output += process.readAllStandardOutput();
        if (output.contains("idle\n"))
            idle = double(timer.nsecsElapsed()) / 1e6;
    }
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return idle;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--empty-window")
        return EmptyWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString gmd = folder + QStringLiteral("/gmd");
    if (!QFileInfo(gmd).isExecutable() || !QFileInfo::exists(folder + QStringLiteral("/gmd.mdb"))) {
        std::fprintf(stderr, "bench_startup: needs gmd and the demo data file gmd.mdb in %s\n", qPrintable(folder));
        return 2;
    }
    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("TEMP"), scratch.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());

    // One unmeasured run of each warms the file cache and the dynamic loader.
    TimeRun(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, environment);
    TimeRun(gmd, {QStringLiteral("--quit-when-idle")}, environment);

    std::vector<double> empty, program;
    for (int i = 0; i < runs; ++i) {
        const double e = TimeRun(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, environment);
        const double p = TimeRun(gmd, {QStringLiteral("--quit-when-idle")}, environment);
        if (e < 0 || p < 0) {
            std::fprintf(stderr, "bench_startup: a run failed (empty %.1f, gmd %.1f)\n", e, p);
            return 1;
        }
        empty.push_back(e);
        program.push_back(p);
    }
    const double e = Median(empty);
    const double p = Median(program);
    std::printf("empty Qt Widgets window  median %8.1f ms over %d runs\n", e, runs);
    std::printf("gmd on the demo data     median %8.1f ms over %d runs\n", p, runs);
    std::printf("ratio startup-vs-empty-window %.2f goal 1.50\n", p / e);
    return 0;
}
