/*
 * Finds one INI file, parses it into a map of upper-cased names and hands out typed values from
 * it. Load tries the locations in order and passes the first hit to FromFile, which keeps only the
 * entries of the GDII section. The accessors look names up through Value and check them at the
 * time of the call, so a bad number raises when it is asked for, not when the file is read.
 * Without a file the map is empty and the defaults apply.
 */
#include "startup/Settings.h"

#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// A settings file is a few lines; anything far larger is not one.
constexpr qint64 MaxSettingsFileSize = 1024 * 1024;

QString RunningExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Tools that run without an application object still find their own folder.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // The link must be resolved first: the folder of the unresolved path would be /proc/self.
    return QFileInfo(self.canonicalFilePath()).absolutePath();
}

[[noreturn]] void RaiseLineError(const QString& path, int line, const QString& what)
{
    throw ESettingsError(QStringLiteral("Ошибка в файле настроек \"%1\", строка %2: %3").arg(path).arg(line).arg(what));
}

QString Unquote(const QString& value)
{
    // The size test keeps a lone quote, which both starts and ends the text, from being taken as a
    // pair.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

TSettingsLocations TSettingsLocations::Standard()
{
    TSettingsLocations locations;
    locations.EnvironmentFile = qEnvironmentVariable(TSettings::EnvironmentVariable);
    locations.ExecutableFolder = RunningExecutableFolder();
    // From /opt/app/bin this gives /opt/app/etc/xdg/TAVRO/gmd.ini; with no folder the entry stays
    // empty and Load skips it.
    if (!locations.ExecutableFolder.isEmpty())
        locations.InstalledFile =
            QDir::cleanPath(QDir(locations.ExecutableFolder).filePath(QString::fromLatin1(TSettings::InstalledFilePath)));
    locations.SystemFile = QString::fromLatin1(TSettings::SystemFilePath);
    return locations;
}

TSettings TSettings::Load() { return Load(TSettingsLocations::Standard()); }

TSettings TSettings::Load(const TSettingsLocations& locations)
{
    // A file named on purpose must be there: falling back to another one would run the program
    // with settings the user did not choose.
    if (!locations.EnvironmentFile.isEmpty()) {
        if (!QFileInfo::exists(locations.EnvironmentFile))
            throw ESettingsError(QStringLiteral("Файл настроек \"%1\", заданный переменной окружения %2, не найден")
                                     .arg(locations.EnvironmentFile, QString::fromLatin1(EnvironmentVariable)));
        return FromFile(locations.EnvironmentFile);
    }
    if (!locations.ExecutableFolder.isEmpty()) {
        const QString beside = QDir(locations.ExecutableFolder).filePath(QString::fromLatin1(FileName));
        if (QFileInfo::exists(beside))
            return FromFile(beside);
    }
    if (!locations.InstalledFile.isEmpty() && QFileInfo::exists(locations.InstalledFile))
        return FromFile(locations.InstalledFile);
    if (!locations.SystemFile.isEmpty() && QFileInfo::exists(locations.SystemFile))
        return FromFile(locations.SystemFile);
    // The empty file path lets OpenDatabase tell the user that no settings file was found.
    return TSettings();
}

TSettings TSettings::FromFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw ESettingsError(QStringLiteral("Файл настроек \"%1\" не найден").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ESettingsError(QStringLiteral("Файл настроек \"%1\" не читается: %2").arg(path, file.errorString()));
    if (file.size() > MaxSettingsFileSize)
        throw ESettingsError(QStringLiteral("Файл настроек \"%1\" слишком велик").arg(path));
    // The read has its own bound in case the file grows after the size check.
    const QByteArray bytes = file.read(MaxSettingsFileSize + 1);

    // Stateless makes a sequence cut off at the end an error instead of being held back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw ESettingsError(QStringLiteral("Файл настроек \"%1\" не в кодировке UTF-8").arg(path));

    TSettings settings;
    settings.FFilePath = QFileInfo(path).absoluteFilePath();
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        // A byte order mark is no white space to trimmed and would hide a section header on the
        // first line.
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                RaiseLineError(path, i + 1, QStringLiteral("не закрыта скобка секции"));
            inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1StringView(Section), Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first sign splits the line, so a value may contain more of them; position 0 means an
        // empty name.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            RaiseLineError(path, i + 1, QStringLiteral("ожидается имя=значение"));
        // Comes after the syntax check, so a malformed line raises in a foreign section too.
        if (!inSection)
            continue;
        const QString name = line.left(equals).trimmed().toUpper();
        // A name given twice keeps its last value.
        settings.FValues.insert(name, Unquote(line.mid(equals + 1).trimmed()));
    }
    return settings;
}

std::optional<QString> TSettings::Value(const QString& name) const
{
    const auto it = FValues.constFind(name.toUpper());
    if (it == FValues.constEnd())
        return std::nullopt;
    return it.value();
}

int TSettings::IntegerValue(const char* name, int defaultValue, int minimum) const
{
    const std::optional<QString> text = Value(QString::fromLatin1(name));
    if (!text || text->isEmpty())
        return defaultValue;
    bool ok = false;
    // toInt also fails on overflow and on trailing text such as 100x. With a minimum of 1 a 0
    // raises, with a minimum of 0 it passes.
    const int value = text->toInt(&ok);
    if (!ok || value < minimum)
        throw ESettingsError(
            QStringLiteral("Значение \"%1\" в файле настроек \"%2\" должно быть целым числом не меньше %3: \"%4\"")
                .arg(QString::fromLatin1(name), FFilePath)
                .arg(minimum)
                .arg(*text));
    return value;
}

int TSettings::ADOCacheSize() const { return IntegerValue("ADOCashSize", DefaultADOCacheSize, 1); }

int TSettings::VeryLargeTableLimit() const { return IntegerValue("VeryLargeTable", DefaultVeryLargeTableLimit, 0); }

std::optional<QString> TSettings::DataFilePassPhrase() const
{
    // An empty phrase counts as not configured, so OpenDatabase reports it missing rather than
    // deriving a key from nothing.
    std::optional<QString> passPhrase = Value(QStringLiteral("DataFilePassPhrase"));
    if (passPhrase && passPhrase->isEmpty())
        return std::nullopt;
    return passPhrase;
}

QString TSettings::DatabaseFile() const
{
    const std::optional<QString> path = Value(QStringLiteral("DatabaseFile"));
    if (!path || path->isEmpty())
        return {};
    // With settings in /srv/app/gmd.ini, data/a.sqlite becomes /srv/app/data/a.sqlite; an absolute
    // path is returned unchanged.
    return QDir(QFileInfo(FFilePath).absolutePath()).absoluteFilePath(*path);
}

QString TSettings::DatabaseServer() const
{
    const std::optional<QString> uri = Value(QStringLiteral("DatabaseServer"));
    if (!uri || uri->trimmed().isEmpty())
        return {};
    if (!IsServerUri(*uri))
        throw ESettingsError(
            QStringLiteral("DatabaseServer in \"%1\" is not a postgresql:// URI: \"%2\"").arg(FFilePath, MaskedServerUri(*uri)));
    return uri->trimmed();
}

TSettings TSettings::WithValue(const QString& name, const QString& value) const
{
    TSettings copy = *this;
    // FFilePath stays, so a relative DatabaseFile set here still resolves against the settings
    // file's folder.
    copy.FValues.insert(name.toUpper(), value);
    return copy;
}
