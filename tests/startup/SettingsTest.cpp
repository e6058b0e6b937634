/*
 * Checks how settings are located, parsed and refused, using real files written into a temporary
 * folder that lasts for one test. A test writes raw bytes through the fixture, loads them either
 * by explicit path or through a set of candidate locations, and compares the typed getters with
 * what was written. Errors surface at two moments: a malformed file fails while it is being
 * loaded, a bad number only when its getter is called. One test goes through the process
 * environment and restores the variable afterwards.
 */
#include "startup/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Creates missing parent folders, so nested names work. The bytes go out unchanged, which lets
    // CRLF, a byte order mark and invalid UTF-8 reach the parser, and the local QFile closes on
    // return, so the content is on disk before the caller loads it.
    QString Write(const QString& relativePath, const QByteArray& content)
    {
        const QString path = FDir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Reuses one file name, so each call replaces the content of the previous one.
    TSettings Read(const QByteArray& content) { return TSettings::FromFile(Write(QStringLiteral("s.ini"), content)); }

    QString Path(const QString& relativePath) const { return FDir.filePath(relativePath); }

    QTemporaryDir FDir;
};

}  // namespace

TEST_F(SettingsTest, NoFileAnywhereGivesTheDefaults)
{
    // The first entry, the environment's file, has to be empty here: a path given there that does
    // not exist throws instead of giving defaults. In the other places a missing path is simply
    // passed over.
    const TSettings settings =
        TSettings::Load({QString(), Path(QStringLiteral("nothing")), Path(QStringLiteral("none.ini")), QString()});
    EXPECT_TRUE(settings.FilePath().isEmpty());
    EXPECT_EQ(settings.ADOCacheSize(), 100);
    EXPECT_EQ(settings.VeryLargeTableLimit(), 1000);
    EXPECT_FALSE(settings.DataFilePassPhrase().has_value());
    EXPECT_TRUE(settings.DatabaseFile().isEmpty());
}

TEST_F(SettingsTest, FirstExistingFileWinsWhole)
{
    struct TCase {
        bool Environment, Beside, System;
        // Each file stores its own number as VeryLargeTable, so the limit read back identifies the
        // winner; 1000 is the default.
        int ExpectedLimit;  // 1 environment, 2 beside the executable, 3 system, 4 installed, 1000 none
        bool Installed = false;
    };
    // The numbers are labels, not ranks. In the seventh row both the system and the installed file
    // exist and 4 is expected, so the installed file comes before the system one; the eighth row
    // shows the file beside the executable beating both.
    const TCase cases[] = {
        {true, true, true, 1},         {false, true, true, 2},       {false, false, true, 3},
        {false, false, false, 1000},   {true, false, true, 1},       {false, true, false, 2},
        {false, false, true, 4, true}, {false, true, true, 2, true}, {false, false, false, 4, true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        // A folder per case keeps files of earlier cases from being found.
        const QString folder = QStringLiteral("case%1/").arg(n++);
        TSettingsLocations locations;
        locations.ExecutableFolder = Path(folder + QStringLiteral("bin"));
        locations.SystemFile = Path(folder + QStringLiteral("etc/gmd.ini"));
        locations.InstalledFile = Path(folder + QStringLiteral("prefix/etc/xdg/TAVRO/gmd.ini"));
        // The folders exist even in cases that put no file in them, so the absence of the file
        // itself is what gets tested.
        QDir().mkpath(locations.ExecutableFolder);
        QDir().mkpath(Path(folder + QStringLiteral("prefix/etc/xdg/TAVRO")));
        if (c.Installed)
            Write(folder + QStringLiteral("prefix/etc/xdg/TAVRO/gmd.ini"), "[GDII]\nVeryLargeTable=4\n");
        if (c.Environment)
            locations.EnvironmentFile = Write(folder + QStringLiteral("own.ini"), "[GDII]\nVeryLargeTable=1\n");
        // The extra ADOCashSize exposes merging: in the first case the environment's file wins
        // without that key, and the cache size must be the default 100, not 7.
        if (c.Beside)
            Write(folder + QStringLiteral("bin/gmd.ini"), "[GDII]\nVeryLargeTable=2\nADOCashSize=7\n");
        if (c.System)
            Write(folder + QStringLiteral("etc/gmd.ini"), "[GDII]\nVeryLargeTable=3\nDataFilePassPhrase=x\n");
        const TSettings settings = TSettings::Load(locations);
        EXPECT_EQ(settings.VeryLargeTableLimit(), c.ExpectedLimit) << "case " << n - 1;
        // Values of a file further down the list never leak into the one that won.
        if (c.ExpectedLimit == 1) {
            EXPECT_EQ(settings.ADOCacheSize(), 100);
        }
        // Only the system file holds a pass phrase, so any other winner must report none.
        if (c.ExpectedLimit != 3) {
            EXPECT_FALSE(settings.DataFilePassPhrase().has_value());
        }
    }
}

TEST_F(SettingsTest, FileNamedByTheEnvironmentMustExist)
{
    // A usable file beside the executable shows that the error is raised rather than falling back
    // to it.
    Write(QStringLiteral("bin/gmd.ini"), "[GDII]\nVeryLargeTable=2\n");
    TSettingsLocations locations{Path(QStringLiteral("missing.ini")), Path(QStringLiteral("bin")), QString(), QString()};
    try {
        TSettings::Load(locations);
        FAIL() << "a missing file named by GMD_SETTINGS was accepted";
    } catch (const ESettingsError& e) {
        EXPECT_TRUE(e.Message().contains(Path(QStringLiteral("missing.ini")))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("GMD_SETTINGS"))) << e.what();
    }
}

TEST_F(SettingsTest, StandardLocationsFollowTheEnvironmentVariable)
{
    const QString path = Write(QStringLiteral("env.ini"), "[GDII]\nADOCashSize=42\n");
    const QByteArray saved = qgetenv(TSettings::EnvironmentVariable);
    // qgetenv returns an empty array for both an unset and an empty variable, so this flag decides
    // between restoring and unsetting.
    const bool wasSet = qEnvironmentVariableIsSet(TSettings::EnvironmentVariable);
    qputenv(TSettings::EnvironmentVariable, path.toLocal8Bit());
    const TSettings settings = TSettings::Load();
    if (wasSet)
        qputenv(TSettings::EnvironmentVariable, saved);
    else
        qunsetenv(TSettings::EnvironmentVariable);
    EXPECT_EQ(settings.FilePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(settings.ADOCacheSize(), 42);
    EXPECT_EQ(TSettingsLocations::Standard().SystemFile, QStringLiteral("/etc/xdg/TAVRO/gmd.ini"));
}

TEST_F(SettingsTest, NamesAndSectionIgnoreCaseAndOtherSectionsAreNotRead)
{
    // ADOCashSize=1 stands before any section and must be ignored, and the second [Other] must end
    // [gdii], or its pass phrase would be picked up.
    const TSettings settings = Read("\xEF\xBB\xBF; settings of this installation\r\n"
                                    "ADOCashSize=1\r\n"
                                    "[Other]\r\n"
                                    "VeryLargeTable=5\r\n"
                                    "[gdii]\r\n"
                                    "  adocashsize = 250  \r\n"
                                    "# comment\r\n"
                                    "VERYLARGETABLE=5000\r\n"
                                    "[Other]\r\n"
                                    "DataFilePassPhrase=wrong\r\n");
    EXPECT_EQ(settings.ADOCacheSize(), 250);
    EXPECT_EQ(settings.VeryLargeTableLimit(), 5000);
    EXPECT_FALSE(settings.DataFilePassPhrase().has_value());
    EXPECT_EQ(settings.Value(QStringLiteral("AdoCashSize")).value_or(QString()), QStringLiteral("250"));
}

TEST_F(SettingsTest, PassPhraseIsTakenAsWritten)
{
    struct TCase {
        const char* Line;
        std::optional<QString> Expected;
    };
    // Unquoted values lose outer spaces but keep ; # , and further = signs; quotes are dropped and
    // protect the spaces inside. An empty value counts as no pass phrase.
    const TCase cases[] = {
        {"DataFilePassPhrase=HollowCrane", QStringLiteral("HollowCrane")},
        {"DataFilePassPhrase = a;b#c,d=e ", QStringLiteral("a;b#c,d=e")},
        {"DataFilePassPhrase=\"  spaced out  \"", QStringLiteral("  spaced out  ")},
        {"DataFilePassPhrase=Журавль", QStringLiteral("Журавль")},
        {"DataFilePassPhrase=", std::nullopt},
        {"Other=1", std::nullopt},
    };
    for (const TCase& c : cases) {
        const TSettings settings = Read(QByteArray("[GDII]\n") + c.Line + "\n");
        EXPECT_EQ(settings.DataFilePassPhrase(), c.Expected) << c.Line;
    }
}

TEST_F(SettingsTest, BadNumbersAreReportedWithTheirName)
{
    struct TCase {
        const char* Line;
        const char* Name;
    };
    const TCase cases[] = {
        {"ADOCashSize=abc", "ADOCashSize"},
        {"ADOCashSize=0", "ADOCashSize"},
        {"ADOCashSize=12.5", "ADOCashSize"},
        {"VeryLargeTable=-1", "VeryLargeTable"},
        {"VeryLargeTable=99999999999", "VeryLargeTable"},
    };
    for (const TCase& c : cases) {
        // Loading stays outside the try block because it must succeed even with a bad number.
        const TSettings settings = Read(QByteArray("[GDII]\n") + c.Line + "\n");
        try {
            // Both getters run because either key may be the bad one; the absent key yields its
            // default and does not throw.
            settings.ADOCacheSize();
            settings.VeryLargeTableLimit();
            ADD_FAILURE() << "accepted " << c.Line;
        } catch (const ESettingsError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Name))) << e.what();
            EXPECT_TRUE(e.Message().contains(settings.FilePath())) << e.what();
        }
    }
    // An empty value means the default, and zero is valid for VeryLargeTable though refused for
    // ADOCashSize.
    EXPECT_EQ(Read("[GDII]\nADOCashSize=\nVeryLargeTable=0\n").ADOCacheSize(), 100);
    EXPECT_EQ(Read("[GDII]\nVeryLargeTable=0\n").VeryLargeTableLimit(), 0);
}

TEST_F(SettingsTest, MalformedFilesAreRefusedWithTheLine)
{
    struct TCase {
        QByteArray Content;
        const char* Expected;
    };
    // Line numbers count from 1 and include the section header. The last entry is one byte over 1
    // MiB and consists of semicolons, which start a comment, so only its size can be refused.
    const TCase cases[] = {
        {"[GDII]\nADOCashSize=1\njust words\n", "строка 3"},
        {"[GDII\n", "строка 1"},
        {"[GDII]\n=value\n", "строка 2"},
        {"[GDII]\nDataFilePassPhrase=\xFF\xFE\n", "UTF-8"},
        {QByteArray(1024 * 1024 + 1, ';'), "велик"},
    };
    for (const TCase& c : cases) {
        try {
            Read(c.Content);
            ADD_FAILURE() << "accepted " << c.Expected;
        } catch (const ESettingsError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Expected))) << e.what();
        }
    }
    EXPECT_THROW(TSettings::FromFile(Path(QStringLiteral("absent.ini"))), ESettingsError);
    EXPECT_THROW(TSettings::FromFile(FDir.path()), ESettingsError);
}

TEST_F(SettingsTest, DatabaseFileIsTakenFromTheSettingsFolder)
{
    // A relative path resolves against the settings file's folder, not the current directory:
    // data/shop.sqlite in conf/gmd.ini gives conf/data/shop.sqlite. The database need not exist.
    const QString path = Write(QStringLiteral("conf/gmd.ini"), "[GDII]\nDatabaseFile=data/shop.sqlite\n");
    EXPECT_EQ(TSettings::FromFile(path).DatabaseFile(), Path(QStringLiteral("conf/data/shop.sqlite")));
    const QString absolute = Write(QStringLiteral("abs.ini"), "[GDII]\nDatabaseFile=/var/lib/gmd/shop.sqlite\n");
    EXPECT_EQ(TSettings::FromFile(absolute).DatabaseFile(), QStringLiteral("/var/lib/gmd/shop.sqlite"));
    // An empty value must stay empty and not turn into the settings folder itself.
    EXPECT_TRUE(Read("[GDII]\nDatabaseFile=\n").DatabaseFile().isEmpty());
}
