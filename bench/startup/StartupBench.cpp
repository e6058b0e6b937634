// Start-up time of gmd on the demo data file (data file decode and session included) against its
// two floors measured in the same run: decoding the data file alone (gmd-datafile decode) plus an
// empty Qt Widgets program showing one window; and against a peer, DB Browser for SQLite opening
// the same decoded database, when it is installed. All offscreen, in turns, from process start
// until the window is shown and the event loop idle (gmd and the empty program report that moment
// with a line "idle" on their standard output; the peer is taken at the first flush of its main
// window that Qt's painting log reports; decoding alone until the tool ends).
//   bench_startup [RUNS]          at least 9 runs of each (and 0.3 s of each), the medians compared
//   bench_startup --empty-window  the empty program itself

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

// Milliseconds from the start of the process until it ends; negative when it failed.
double TimeToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds from the start of the peer until Qt flushes its main window for the first time;
// the peer is then ended. Negative when that never came.
double TimePeer(const QString& program, const QString& database, const QProcessEnvironment& base)
{
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {database});
    double shown = -1;
    QByteArray output;
    while (shown < 0 && process.waitForReadyRead(30000)) {
        output += process.readAll();
        for (qsizetype end = output.indexOf('\n'); end >= 0; end = output.indexOf('\n')) {
            const QByteArray line = output.left(end);
            output.remove(0, end + 1);
            if (line.startsWith("Flushing") && line.contains("MainWindow")) {
                shown = double(timer.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    process.kill();
    process.waitForFinished(10000);
    return shown;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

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

    const QString tool = folder + QStringLiteral("/gmd-datafile");
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("sqlitebrowser"));
    // The peer keeps its settings and recent files in a home of its own.
    QProcessEnvironment peerEnvironment = environment;
    peerEnvironment.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
    peerEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    int decodes = 0;
    auto decode = [&] {
        const QString target = scratch.filePath(QStringLiteral("decoded-%1.sqlite").arg(++decodes));
        const double ms = TimeToEnd(tool, {QStringLiteral("decode"), folder + QStringLiteral("/gmd.mdb"), target}, environment);
        QFile::remove(target);
        return ms;
    };
    const QString decoded = scratch.filePath(QStringLiteral("peer.sqlite"));
    const bool haveDecoded =
        TimeToEnd(tool, {QStringLiteral("decode"), folder + QStringLiteral("/gmd.mdb"), decoded}, environment) >= 0;
    const bool withPeer = !peer.isEmpty() && haveDecoded;

    // One unmeasured run of each warms the file cache and the dynamic loader.
    TimeRun(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, environment);
    TimeRun(gmd, {QStringLiteral("--quit-when-idle")}, environment);
    decode();
    if (withPeer)
        TimePeer(peer, decoded, peerEnvironment);

    // In turns, at least `runs` of each and until each figure rests on 0.3 s of measured time.
    std::vector<double> empty, program, alone, peerTimes;
    double emptyTotal = 0, programTotal = 0, aloneTotal = 0, peerTotal = 0;
    auto enough = [&] {
        return int(empty.size()) >= runs && emptyTotal >= 300 && programTotal >= 300 && aloneTotal >= 300
               && (!withPeer || peerTotal >= 300);
    };
    while (!enough()) {
        const double e = TimeRun(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, environment);
        const double p = TimeRun(gmd, {QStringLiteral("--quit-when-idle")}, environment);
        const double d = decode();
        const double b = withPeer ? TimePeer(peer, decoded, peerEnvironment) : 0;
        if (e < 0 || p < 0 || d < 0 || b < 0) {
            std::fprintf(stderr, "bench_startup: a run failed (empty %.1f, gmd %.1f, decode %.1f, peer %.1f)\n", e, p, d, b);
            return 1;
        }
        empty.push_back(e);
        program.push_back(p);
        alone.push_back(d);
        peerTimes.push_back(b);
        emptyTotal += e;
        programTotal += p;
        aloneTotal += d;
        peerTotal += b;
    }
    const int counted = int(empty.size());
    const double e = Median(empty);
    const double p = Median(program);
    const double d = Median(alone);
    std::printf("empty Qt Widgets window  median %8.1f ms over %d runs\n", e, counted);
    std::printf("data file decode alone   median %8.1f ms over %d runs\n", d, counted);
    std::printf("gmd on the demo data     median %8.1f ms over %d runs\n", p, counted);
    if (withPeer)
        std::printf("DB Browser for SQLite    median %8.1f ms over %d runs (first flush of its main window)\n", Median(peerTimes),
                    counted);
    else
        std::printf("DB Browser for SQLite    not installed (Debian package sqlitebrowser): no peer line\n");
    std::printf("ratio startup-vs-empty-window %.2f goal 1.50\n", p / e);
    std::printf("ratio startup-vs-decode-plus-empty-window %.2f goal 0.90\n", p / (d + e));
    if (withPeer)
        std::printf("ratio startup-vs-sqlitebrowser %.2f goal 1.00\n", p / Median(peerTimes));
    return 0;
}
