// gmd-datafile: makes a data file from a database file and decodes one back, and copies a
// database between a data file or SQLite database and a PostgreSQL database.
//
//   gmd-datafile [--pass-phrase-file FILE] encode SRC DST
//   gmd-datafile [--pass-phrase-file FILE] decode SRC DST
//   gmd-datafile [--pass-phrase-file FILE] copy SRC DST
//
// The pass phrase is the first line of FILE (without its line end); it is never taken from the
// command line, where other users could read it.

#include "DatabaseCopy.h"
#include "PgLink.h"

#include "startup/Settings.h"
#include "util/Exceptions.h"
#include "util/dbfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {
const char* const kUsage = "usage: gmd-datafile [--pass-phrase-file FILE] encode SRC DST\n"
                           "       gmd-datafile [--pass-phrase-file FILE] decode SRC DST\n"
                           "       gmd-datafile [--pass-phrase-file FILE] copy SRC DST\n"
                           "copy: one side is a PostgreSQL database (postgresql://...), which must be empty when it is the\n"
                           "destination; the other a data file or SQLite database as the source, and as the destination a\n"
                           "new file: a data file when its name ends in .mdb, an SQLite database otherwise. The user and\n"
                           "password come from the URI, the PG* variables or ~/.pgpass.\n"
                           "Without --pass-phrase-file the pass phrase is the installation's DataFilePassPhrase\n"
                           "setting (the file named by GMD_SETTINGS, gmd.ini beside this program, or\n"
                           "/etc/xdg/TAVRO/gmd.ini).\n";

void PrintError(const QString& message) { std::fprintf(stderr, "gmd-datafile: %s\n", message.toLocal8Bit().constData()); }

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

bool IsSqliteDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

void PrintProgress(const TCopyProgress& p)
{
    std::fprintf(stderr, "gmd-datafile: %s (%d of %d): %lld of %lld rows\n", p.Table.toUtf8().constData(), p.TableNumber,
                 p.TableCount, static_cast<long long>(p.Rows), static_cast<long long>(p.TotalRows));
}

void PrintNote(const QString& text) { std::fprintf(stderr, "gmd-datafile: note: %s\n", text.toUtf8().constData()); }

// copy SRC DST. A data file on either side goes through a plain database in a private temporary
// folder (removed at the end), since the copy reads and writes SQLite databases.
void Copy(const QString& source, const QString& destination, const std::function<QByteArray()>& passPhrase)
{
    const bool fromServer = IsServerUri(source), toServer = IsServerUri(destination);
    if (fromServer == toServer)
        throw EConvertError(QStringLiteral("copy needs a PostgreSQL database (postgresql://...) on exactly one side; "
                                           "encode and decode turn files into one another"));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/gmd-datafile-XXXXXX"));
    if (!work.isValid())
        throw EFCreateError(QStringLiteral("Cannot create a temporary folder: %1").arg(work.errorString()));
    QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (toServer) {
        if (!QFileInfo::exists(source))
            throw EFOpenError(QStringLiteral("File \"%1\" not found").arg(source));
        QString database = source;
        if (!IsSqliteDatabase(source)) {
            database = work.filePath(QStringLiteral("source.sqlite"));
            DecodeDataFile(source, database, passPhrase(), TFileSync::Volatile);
        }
        CopySqliteToServer(database, destination, PrintProgress, PrintNote);
        return;
    }
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        throw EFCreateError(
            QStringLiteral("The file \"%1\" already exists; gmd-datafile copies into a new file only").arg(destination));
    if (!destination.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
        CopyServerToSqlite(source, destination, PrintProgress, PrintNote);
        return;
    }
    const QByteArray phrase = passPhrase();  // asked before the copy, not after it
    const QString database = work.filePath(QStringLiteral("copy.sqlite"));
    CopyServerToSqlite(source, database, PrintProgress, PrintNote);
    EncodeDataFile(database, destination, phrase);
}

int Usage(const QString& problem)
{
    PrintError(problem);
    std::fputs(kUsage, stderr);
    return 1;
}
}  // namespace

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
    if (positional.size() != 3
        || (positional[0] != QLatin1String("encode") && positional[0] != QLatin1String("decode")
            && positional[0] != QLatin1String("copy")))
        return Usage(QStringLiteral("expected encode, decode or copy with a source and a destination"));

    try {
        // The pass phrase is looked for only when a data file is read or written.
        auto needPassPhrase = [&]() -> QByteArray {
            std::optional<QByteArray> passPhrase = passPhraseFile ? ReadPassPhraseFile(*passPhraseFile) : ConfiguredPassPhrase();
            if (!passPhrase)
                throw EConvertError(QStringLiteral("No pass phrase is configured: give --pass-phrase-file FILE or set "
                                                   "DataFilePassPhrase in the settings file"));
            return *passPhrase;
        };
        if (positional[0] == QLatin1String("copy")) {
            Copy(positional[1], positional[2], needPassPhrase);
            return 0;
        }
        std::optional<QByteArray> passPhrase = needPassPhrase();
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
