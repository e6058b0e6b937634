/*
 * Checks small helpers for text, flags, folders, environment, shell opening and error boxes
 * against fixed expected results. Several of them depend on state of the whole process:
 * environment variables, the application name and the installed shell opener. A test that changes
 * such state undoes it before it ends, through TScopedEnv for variables and by hand for the rest,
 * so that the tests do not depend on their order. File tests work in temporary directories of
 * their own.
 */
#include "util/Environment.h"
#include "util/ErrorBox.h"
#include "util/Flags.h"
#include "util/Folders.h"
#include "util/Names.h"
#include "util/Shell.h"
#include "util/UserInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {
// Sets an environment variable for the lifetime of the guard and restores it afterwards.
class TScopedEnv {
public:
    // The old state is read in the initialisers, before the body changes the variable. The name is
    // kept as a pointer and must outlive the guard, as the string literals used here do.
    TScopedEnv(const char* name, const QByteArray& value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        // A null array removes the variable, while an empty but non-null one sets it to an empty
        // value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~TScopedEnv()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    // Keeps a variable that was set but empty apart from one that was not set, which FOld alone
    // does not show reliably.
    bool FHad;
    QByteArray FOld;
};

// A size of 0 creates an empty file. As in any helper, a failed assertion does not stop the
// calling test.
void WriteFile(const QString& path, qsizetype size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}
}  // namespace

// The mapping cannot be reversed: Е, Ё and Э all give E, Ш and Щ both give Sh, and the hard and
// soft signs both give an apostrophe. Where a capital becomes two letters, just the first is upper
// case, as in Ch and Ia.
TEST(Transliterate, EveryLetterOfTheTable)
{
    const QString upper = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    const QString lower = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    EXPECT_EQ(Transliterate(upper), QStringLiteral("ABVGDEEJZIIKLMNOPRSTUFHCChShSh'Y'EUIa"));
    EXPECT_EQ(Transliterate(lower), QStringLiteral("abvgdeejziiklmnoprstufhcchshsh'y'euia"));
    EXPECT_EQ(Transliterate(QString()), QString());
    // Latin letters, digits, punctuation and other scripts stay as they are.
    EXPECT_EQ(Transliterate(QStringLiteral("Abc 12.-_ ÄΩ і")), QStringLiteral("Abc 12.-_ ÄΩ і"));
}

// The text is transliterated, then each dot or blank becomes an underscore of its own, without
// trimming or merging: " Щука. " ends in two. Apostrophes, brackets and hyphens stay, so the
// result need not be a valid identifier.
TEST(MakeComponentName, ReplacesDotsAndBlanksOnly)
{
    const struct {
        QString text, name;
    } cases[] = {
        {QStringLiteral("Сумма.итого всего"), QStringLiteral("Summa_itogo_vsego")},
        {QStringLiteral("Область"), QStringLiteral("Oblast'")},
        {QStringLiteral("Объём (м3)"), QStringLiteral("Ob'em_(m3)")},
        {QStringLiteral(" Щука. "), QStringLiteral("_Shuka__")},
        {QStringLiteral("Юлия-Ян"), QStringLiteral("Uliia-Ian")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeComponentName(c.text), c.name) << c.text.toStdString();
}

// The last two digits decide first: 11 to 14 take the many form. Otherwise a last digit of 1 takes
// one, 2 to 4 take few and the rest many.
TEST(PluralForm, RussianCountRules)
{
    const QString one = QStringLiteral("год"), few = QStringLiteral("года"), many = QStringLiteral("лет");
    for (long long n : {1, 21, 31, 101, 121, 1001})
        EXPECT_EQ(PluralForm(n, one, few, many), one) << n;
    for (long long n : {2, 3, 4, 22, 104, 1002})
        EXPECT_EQ(PluralForm(n, one, few, many), few) << n;
    // 11, 12, 14 and 111 end in digits that would otherwise select one or few; 121 above does not
    // fall under the exception.
    for (long long n : {0, 5, 11, 12, 14, 19, 20, 111, 115, 1000})
        EXPECT_EQ(PluralForm(n, one, few, many), many) << n;
    // The sign must be dropped before the digits are taken, since -21 % 10 is -1 in C++.
    EXPECT_EQ(PluralForm(-21, one, few, many), one);
}

// HasFlags needs every bit of the mask: 1001 and 0011 share one bit, which is not enough. An empty
// mask therefore counts as set in any value, and clearing a bit that is not set changes nothing.
TEST(Flags, MasksMustBeFullySet)
{
    EXPECT_TRUE(HasFlags(0b1011, 0b0011));
    EXPECT_FALSE(HasFlags(0b1001, 0b0011));
    EXPECT_TRUE(HasFlags(5, 0));
    EXPECT_EQ(SetFlags(0b1000, 0b0011), 0b1011);
    EXPECT_EQ(ClearFlags(0b1011, 0b0010), 0b1001);
    EXPECT_EQ(ClearFlags(0b1011, 0b0100), 0b1011);
}

// The separator is a forward slash despite the name. An empty path becomes "/", the root folder,
// so callers for whom empty means "none" must test for it first.
TEST(Folders, TrailingSeparatorAddedOnce)
{
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    EXPECT_EQ(WithTrailingBackslash(QString()), QStringLiteral("/"));
}

TEST(Folders, ExecutableFolderHoldsTheTestProgram)
{
    const QString folder = ExecutableFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    // Ties the test to the name of its executable: renaming the test_util target breaks it.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("test_util"))) << folder.toStdString();
}

TEST(Folders, AppDataPathFollowsXdgDataHomeAndCreatesEveryLevel)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Not created here, so the creating call below has to make this level as well.
    const QString base = temp.path() + QStringLiteral("/data");
    TScopedEnv env("XDG_DATA_HOME", QFile::encodeName(base));

    EXPECT_EQ(ShellFolderPath(TShellFolder::AppData), base);
    const QString expected = base + QStringLiteral("/tavro/Demo/exchange/");
    EXPECT_EQ(AppDataPath(QStringLiteral("tavro/Demo/exchange")), expected);
    // Must come before the creating call, as it shows that asking for a path does not create it by
    // default.
    EXPECT_FALSE(QDir(expected).exists());
    // Backslashes are turned into slashes, and the trailing one does not lead to a second
    // separator.
    EXPECT_EQ(AppDataPath(QStringLiteral("tavro\\Demo\\exchange\\"), TCreateFolder::Yes), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(AppDataPath(QString()), base + QLatin1Char('/'));
}

TEST(Folders, AppDataDefaultsToLocalShareUnderHome)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    // The null array unsets XDG_DATA_HOME; a relative value is ignored, as the XDG rules demand
    // absolute paths.
    for (const QByteArray& unusable : {QByteArray(), QByteArray("relative/path")}) {
        TScopedEnv env("XDG_DATA_HOME", unusable);
        EXPECT_EQ(ShellFolderPath(TShellFolder::AppData), home.path() + QStringLiteral("/.local/share"));
    }
}

TEST(Folders, MatchingFilesSizeSumsEveryMatchingEntry)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path();
    WriteFile(dir + QStringLiteral("/a.log"), 100);
    WriteFile(dir + QStringLiteral("/b.log"), 23);
    WriteFile(dir + QStringLiteral("/.hidden.log"), 7);
    WriteFile(dir + QStringLiteral("/c.txt"), 1000);
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.log")));

    // 100 + 23 + 7: the hidden file counts, and the matching directory folder.log adds nothing.
    EXPECT_EQ(MatchingFilesSize(dir + QStringLiteral("/*.log")), 130);
    EXPECT_EQ(MatchingFilesSize(dir + QStringLiteral("/c.txt")), 1000);
    EXPECT_EQ(MatchingFilesSize(dir + QStringLiteral("/*")), 1130);
    // -1 means that nothing matched, which differs from the 0 given further down once an empty
    // file matches.
    EXPECT_EQ(MatchingFilesSize(dir + QStringLiteral("/*.dat")), -1);
    EXPECT_EQ(MatchingFilesSize(dir + QStringLiteral("/missing/*.log")), -1);
    EXPECT_EQ(MatchingFilesSize(QString()), -1);
    WriteFile(dir + QStringLiteral("/empty.dat"), 0);
    EXPECT_EQ(MatchingFilesSize(dir + QStringLiteral("/*.dat")), 0);
}

TEST(Environment, ValuesAndMissingValues)
{
    TScopedEnv set("GMD_TEST_VALUE", QByteArray("Значение 1"));
    TScopedEnv unset("GMD_TEST_UNSET", QByteArray());
    EXPECT_EQ(EnvironmentValue(QStringLiteral("GMD_TEST_VALUE")), QStringLiteral("Значение 1"));
    // An empty and a null QString compare equal, so these checks do not tell which of the two is
    // returned.
    EXPECT_EQ(EnvironmentValue(QStringLiteral("GMD_TEST_UNSET")), QString());
    EXPECT_EQ(EnvironmentValue(QString()), QString());
}

TEST(Environment, CurrentUserNameIsTheEffectiveLogin)
{
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because getpwuid returns static storage that a later lookup may overwrite.
    const QString login = QString::fromLocal8Bit(entry->pw_name);
    // A login of 39 characters is still returned; from 40 on the result is empty, not cut short.
    EXPECT_EQ(CurrentUserName(), login.size() < 40 ? login : QString());
}

TEST(Environment, NewGuidStringsAreBracedUpperCaseAndNew)
{
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = NewGuidString();
        // 32 hexadecimal digits, 4 hyphens and 2 braces.
        EXPECT_EQ(guid.size(), 38);
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100);
}

TEST(Shell, EmptyFileIsRefusedAndOthersGoToTheOpener)
{
    QStringList calls;
    SetShellOpener([&](const QString& file, const QString& parameters, TShowMode) {
        calls << file + QLatin1Char('|') + parameters;
        return file.endsWith(QLatin1String(".pdf"));
    });
    EXPECT_FALSE(OpenWithShell(QString()));
    EXPECT_TRUE(OpenWithShell(QStringLiteral("/tmp/отчёт; rm -rf x.pdf"), QStringLiteral("-p 2")));
    EXPECT_FALSE(OpenWithShell(QStringLiteral("/tmp/a.unknown")));
    // The lambda refers to the local list calls, so it must be replaced before the test returns.
    SetShellOpener({});
    // Two entries for three calls: the empty name never reached the opener. Blanks and the
    // semicolon arrive unchanged within one file name.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("/tmp/отчёт; rm -rf x.pdf|-p 2"), QStringLiteral("/tmp/a.unknown|")}));
}

TEST(ErrorBox, ShowsTheMessageWithTheApplicationTitleAndErrorIcon)
{
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Marrowgate Demo"));
    // Has to exist before the box is shown, as the records are read from it afterwards.
    TScopedDialogs dialogs;
    ShowErrorBox(QStringLiteral("Нет связи"));
    // Restored ahead of the assertion, which would leave the test early and keep the demo name for
    // later tests.
    QCoreApplication::setApplicationName(oldName);
    // Asserted because first() on an empty list is undefined.
    ASSERT_EQ(dialogs->Records().size(), 1);
    const auto& record = dialogs->Records().first();
    EXPECT_EQ(record.text, QStringLiteral("Нет связи"));
    EXPECT_EQ(record.caption, QStringLiteral("Marrowgate Demo"));
    EXPECT_EQ(record.icon, TMsgIcon::Error);
    EXPECT_EQ(record.buttons, TMsgButtons::Ok);
}
