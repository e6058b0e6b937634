// gmd-datafile: makes a data file from a database file and decodes one back.
//
//   gmd-datafile [--pass-phrase-file FILE] encode SRC DST
//   gmd-datafile [--pass-phrase-file FILE] decode SRC DST
//
// The pass phrase is the first line of FILE (without its line end); it is never taken from the
// command line, where other users could read it.

#include "startup/Settings.h"
#include "util/Exceptions.h"
#include "util/dbfs.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {
const char* const kUsage =
    "usage: gmd-datafile [--pass-phrase-file FILE] encode SRC DST\n"
    "       gmd-datafile [--pass-phrase-file FILE] decode SRC DST\n"
    "Without --pass-phrase-file the pass phrase is the installation's DataFilePassPhrase\n"
    "setting (the file named by GMD_SETTINGS, gmd.ini beside this program, or\n"
    "/etc/xdg/TAVRO/gmd.ini).\n";

void PrintError(const QString& message)
{
    std::fprintf(stderr, "gmd-datafile: %s\n", message.toLocal8Bit().constData());
}

// The first line of the file, without its line end.
QByteArray ReadPassPhraseFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw EFOpenError(QStringLiteral("File \"%1\" not found").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // A pass phrase is one short line; reading more than this is a wrong file, not a pass phrase.
    QByteArray line = file.readLine(64 * 1024);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        throw EConvertError(QStringLiteral("The pass phrase file \"%1\" holds no pass phrase on its first line").arg(path));
    return line;
}

// The pass phrase used when none is named on the command line: the installation's setting.
std::optional<QByteArray> ConfiguredPassPhrase()
{
    std::optional<QString> passPhrase = TSettings::Load().DataFilePassPhrase();
    if (!passPhrase || passPhrase->isEmpty())
        return std::nullopt;
    return PassPhraseBytes(*passPhrase);
}

int Usage(const QString& problem)
{
    PrintError(problem);
    std::fputs(kUsage, stderr);
    return 1;
}
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    std::optional<QString> passPhraseFile;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--pass-phrase-file")) {
            if (i + 1 >= args.size())
                return Usage(QStringLiteral("--pass-phrase-file needs a file name"));
            passPhraseFile = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--pass-phrase-file="))) {
            passPhraseFile = arg.mid(int(sizeof("--pass-phrase-file=")) - 1);
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option %1").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 3 || (positional[0] != QLatin1String("encode") && positional[0] != QLatin1String("decode")))
        return Usage(QStringLiteral("expected encode or decode with a source and a destination"));

    try {
        std::optional<QByteArray> passPhrase = passPhraseFile ? ReadPassPhraseFile(*passPhraseFile) : ConfiguredPassPhrase();
        if (!passPhrase) {
            PrintError(QStringLiteral("No pass phrase is configured: give --pass-phrase-file FILE or set "
                                      "DataFilePassPhrase in the settings file"));
            return 1;
        }
        if (positional[0] == QLatin1String("encode"))
            EncodeDataFile(positional[1], positional[2], *passPhrase);
        else
            DecodeDataFile(positional[1], positional[2], *passPhrase);
    } catch (const Exception& e) {
        PrintError(e.Message());
        return 1;
    } catch (const std::exception& e) {
        PrintError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    return 0;
}
