#pragma once
// TSettings: the installation's settings, read from one INI file that stands in for the registry
// key "Software\TAVRO\GDII". The values keep their registry names in the section [GDII]; names
// compare without regard to case, as registry value names do. The program never writes the file.
//
//   [GDII]
//   ADOCashSize=100
//   VeryLargeTable=1000
//   DataFilePassPhrase=...
//   DatabaseFile=/path/to/plain.sqlite
//   DatabaseServer=postgresql://dbhost/office
//
// Lines starting with ";" or "#" are comments; a value is the rest of its line with the blanks
// around it removed, or the text between double quotes when it is quoted. Keys outside [GDII]
// are not read.
//
// The first file that exists wins, whole: the file named by the environment variable GMD_SETTINGS,
// then gmd.ini beside the executable, then etc/xdg/TAVRO/gmd.ini of the prefix the program is
// installed under (the executable's folder/../etc), then /etc/xdg/TAVRO/gmd.ini. With none of
// them every value takes its default.

#include "util/Exceptions.h"

#include <QHash>
#include <QString>

#include <optional>

// A settings file that cannot be used: named but missing, unreadable, or holding a bad value.
GMD_DECLARE_EXCEPTION(ESettingsError, Exception)

// Where the settings file is looked for, in order; an empty entry is skipped.
struct TSettingsLocations {
    QString EnvironmentFile;   // the value of GMD_SETTINGS; must exist when set
    QString ExecutableFolder;  // gmd.ini there
    QString SystemFile;        // /etc/xdg/TAVRO/gmd.ini
    QString InstalledFile;     // <prefix>/etc/xdg/TAVRO/gmd.ini of an installed program, before SystemFile

    static TSettingsLocations Standard();
};

class TSettings {
public:
    static constexpr const char* EnvironmentVariable = "GMD_SETTINGS";
    static constexpr const char* FileName = "gmd.ini";
    static constexpr const char* SystemFilePath = "/etc/xdg/TAVRO/gmd.ini";
    // Relative to the executable's folder: where `cmake --install` puts the settings under any
    // prefix but /usr (whose settings go to /etc/xdg itself).
    static constexpr const char* InstalledFilePath = "../etc/xdg/TAVRO/gmd.ini";
    static constexpr const char* Section = "GDII";

    static constexpr int DefaultADOCacheSize = 100;
    static constexpr int DefaultVeryLargeTableLimit = 1000;

    // Reads the first settings file found in the standard locations.
    static TSettings Load();
    static TSettings Load(const TSettingsLocations& locations);
    // Reads one file; raises ESettingsError when it does not exist or cannot be read.
    static TSettings FromFile(const QString& path);

    // The file the values came from; empty when no file was found.
    const QString& FilePath() const { return FFilePath; }

    // "ADOCashSize": records per fetch of a business object's data set (at least 1).
    int ADOCacheSize() const;
    // "VeryLargeTable": record count from which an object works in large-table mode.
    int VeryLargeTableLimit() const;
    // "DataFilePassPhrase": the key of the data file; none when not configured.
    std::optional<QString> DataFilePassPhrase() const;
    // "DatabaseFile": a plain database opened in place instead of the data file's working copy.
    // A relative path is taken from the folder of the settings file. Empty when not set.
    QString DatabaseFile() const;
    // "DatabaseServer": a PostgreSQL connection URI ("postgresql://host/db") of a database shared
    // by several users, opened instead of the data file or DatabaseFile. The user and password
    // come from the URI, the PG* variables or ~/.pgpass. Empty when not set; ESettingsError for a
    // value that is no such URI (the message shows it with its password masked).
    QString DatabaseServer() const;

    // A copy with one value set in memory only: a run that names its database itself.
    TSettings WithValue(const QString& name, const QString& value) const;

    // Any value by its name, for values read elsewhere; none when absent.
    std::optional<QString> Value(const QString& name) const;

private:
    int IntegerValue(const char* name, int defaultValue, int minimum) const;

    QString FFilePath;
    QHash<QString, QString> FValues;  // upper-cased name -> value, section [GDII] only
};
