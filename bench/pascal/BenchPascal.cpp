// bench_pascal: runs the seven benchmark programs in gmd-pascal and their Lua twins in lua5.4,
// checks the output against the .expected files, and prints the time ratios (ours / Lua), their
// geometric mean, and the compile time of a 10,000-line script next to luac5.4 -p on a Lua file
// of the same length. Each run is timed whole, process start included, best of three.

#include "pascal/PascalEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {

struct TRun {
    double Seconds = 0;
    QString Output;
    bool Ok = false;
};

TRun RunOnce(const QString& program, const QStringList& args)
{
    TRun r;
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    p.waitForFinished(600000);
    r.Seconds = double(t.nsecsElapsed()) / 1e9;
    r.Output = QString::fromUtf8(p.readAllStandardOutput());
    r.Ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.Ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return r;
}

TRun Best(const QString& program, const QStringList& args, int times)
{
    TRun best;
    for (int i = 0; i < times; ++i) {
        TRun r = RunOnce(program, args);
        if (!r.Ok)
            return r;
        if (i == 0 || r.Seconds < best.Seconds)
            best = r;
    }
    return best;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

// Two sources of the same length in lines and of the same kind of code.
QString PascalSource(int lines)
{
    QString s;
    int n = 0;
    for (int i = 0; n + 8 <= lines; ++i, n += 8)
        s += QStringLiteral("function F%1(a, b: Integer): Integer;\nvar x: Integer;\nbegin\n  x := a * 2 + b;\n"
                            "  if x > 10 then x := x - 1 else x := x + 1;\n  Result := x + Length('s%1');\nend;\n\n")
                 .arg(i);
    while (n++ < lines)
        s += "PrintLn('done');\n";
    return s;
}

QString LuaSource(int lines)
{
    QString s;
    int n = 0;
    for (int i = 0; n + 8 <= lines; ++i, n += 8)
        s += QStringLiteral("function f%1(a, b)\n  local x\n  x = a * 2 + b\n  if x > 10 then x = x - 1\n  else x = x + 1 end\n"
                            "  return x + #'s%1'\nend\n\n")
                 .arg(i);
    while (n++ < lines)
        s += "print('done')\n";
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--compile-only") {
        // for a profiler: only the compiles of the 10,000-line script, the given number of times
        const QString source = PascalSource(10000);
        Pascal::TPascalEngine engine;
        double best = 1e9;
        for (int i = 0, n = QByteArray(argv[2]).toInt(); i < n; ++i) {
            QElapsedTimer t;
            t.start();
            auto program = engine.Compile(source);
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("best compile %.2f ms\n", best);
        return 0;
    }
    const QString runner = QCoreApplication::applicationDirPath() + "/gmd-pascal";
    const QString dir = QStringLiteral(GMD_BENCH_PROGRAMS);
    const QStringList names{"fib", "intloop", "strcat", "sort", "methods", "floatloop", "stringlist"};
    double logSum = 0;
    int counted = 0;
    bool allOk = true;
    std::vector<std::pair<QString, double>> ratios;
    for (const QString& name : names) {
        TRun ours = Best(runner, {dir + "/" + name + ".dws"}, 3);
        TRun lua = Best("lua5.4", {dir + "/" + name + ".lua"}, 3);
        QString expected = ReadText(dir + "/" + name + ".expected").trimmed();
        bool correct = ours.Ok && ours.Output.trimmed() == expected;
        if (!correct) {
            std::printf("%-10s WRONG OUTPUT: \"%s\" expected \"%s\"\n", qPrintable(name), qPrintable(ours.Output.trimmed()),
                        qPrintable(expected));
            allOk = false;
            continue;
        }
        if (!lua.Ok) {
            std::printf("%-10s lua5.4 failed\n", qPrintable(name));
            allOk = false;
            continue;
        }
        double ratio = ours.Seconds / lua.Seconds;
        std::printf("%-10s gmd-pascal %7.3f s   lua5.4 %7.3f s   ratio %.2f\n", qPrintable(name), ours.Seconds, lua.Seconds,
                    ratio);
        ratios.push_back({name, ratio});
        logSum += std::log(ratio);
        ++counted;
    }

    // Compile time of a 10,000-line script; best of 15 on both sides, since the start-up of luac
    // is taken off its time and a loaded machine scatters both.
    QTemporaryDir tmp;
    const int lines = 10000;
    QString pascal = PascalSource(lines), lua = LuaSource(lines);
    WriteText(tmp.filePath("big.lua"), lua);
    WriteText(tmp.filePath("empty.lua"), "");
    Pascal::TPascalEngine engine;
    double compileBest = 1e9;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        auto program = engine.Compile(pascal);
        double s = double(t.nsecsElapsed()) / 1e9;
        if (program->Messages().HasErrors()) {
            std::printf("compile of the generated script failed: %s\n", qPrintable(program->Messages().AsInfo()));
            allOk = false;
            break;
        }
        compileBest = std::min(compileBest, s);
    }
    TRun luac = Best("luac5.4", {"-p", tmp.filePath("big.lua")}, 15);
    TRun luacEmpty = Best("luac5.4", {"-p", tmp.filePath("empty.lua")}, 15);
    double luacNet = std::max(1e-6, luac.Seconds - luacEmpty.Seconds);
    std::printf("compile %d lines: gmd %.3f s in process; luac5.4 -p %.3f s (%.3f s without its start-up)\n", lines, compileBest,
                luac.Seconds, luacNet);

    // the string list against Lua's tables doing the same has its own goal
    for (const auto& [name, ratio] : ratios)
        std::printf("ratio %s %.2f goal %.1f\n", qPrintable(name), ratio, name == "stringlist" ? 1.5 : 2.0);
    if (luac.Ok)
        std::printf("ratio compile-vs-luac %.2f goal 2.0\n", compileBest / luacNet);
    if (counted > 0)
        std::printf("ratio geomean %.2f goal 1.0\n", std::exp(logSum / counted));
    return allOk ? 0 : 1;
}
