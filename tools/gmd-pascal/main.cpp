// gmd-pascal FILE [ARGS...]: compiles and runs a script file. ParamStr(1).. are the ARGS,
// Print/PrintLn write to standard output, includes resolve against the script's folder.
// Exit codes: 0 done, 1 compile errors (or unreadable file), 2 runtime error.

#include "pascal/PascalEngine.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {
// Printed to standard error with exit code 1 when no file is given, and to standard output with
// code 0 for --help.
constexpr const char* UsageText = "usage: gmd-pascal FILE [ARGS...]\n"
                                  "Compiles the script FILE and runs it; ParamStr(1).. are the ARGS, Print and PrintLn write to\n"
                                  "standard output, includes are looked up beside the script.\n"
                                  "Exit codes: 0 done, 1 compile errors or an unreadable file, 2 a runtime error.\n";
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(UsageText, stderr);
        return 1;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gmd-pascal: cannot read \"%s\"\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(file.readAll());

    Pascal::TPascalEngine engine;
    // The absolute folder of the script keeps include lookup independent of the working directory.
    engine.SetScriptPaths({QFileInfo(path).absolutePath()});
    // Output is written by byte count, so a zero character does not cut it short. It stays in the
    // stdout buffer until a flush.
    engine.SetOutput([](const QString& s) {
        QByteArray bytes = s.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    });
    auto program = engine.Compile(text, QString());
    // Flushes first, so that on a shared terminal the script's output stands before the messages.
    auto report = [&]() {
        std::fflush(stdout);
        for (const auto& m : program->Messages().Items())
            std::fprintf(stderr, "%s\n", m.AsInfo().toUtf8().constData());
    };
    if (program->Messages().HasErrors()) {
        report();
        return 1;
    }
    // Element 0 is the script itself, which puts the ARGS at 1 and up: for "gmd-pascal a.pas x y"
    // the list is a.pas, x, y.
    TVariantArray params{TVariant(path)};
    for (int i = 2; i < argc; ++i)
        params.append(TVariant(QString::fromLocal8Bit(argv[i])));
    bool ok = program->ExecuteWith(params, -1, 1);
    std::fflush(stdout);
    if (!ok) {
        report();
        return 2;
    }
    // Messages left after a successful run are still shown but do not change the exit code.
    if (program->Messages().Count() > 0)
        report();
    return 0;
}
