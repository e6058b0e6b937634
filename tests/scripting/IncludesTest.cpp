// Includes: the cache of tavro_inc loaded when the session opens, names found in any case, files
// for names the table does not have, the message without the table, and the switch to files.

#include "ScriptTestSupport.h"

using namespace ScriptTest;

namespace {

// Line ends are mixed on purpose, CR LF and a bare LF, with none after the last line, so the tests
// can see how the cache evens them out.
const QString CommonRow = QStringLiteral(
    "insert into tavro_inc (id, aname, atext) values (1, 'COMMON', "
    "'function Twice(X: Integer): Integer;' || char(13,10) || 'begin' || char(10) || '  Result := X * 2;' || char(13,10) || 'end;')");

}  // namespace

class IncludesTest : public TScriptFixture {};

TEST_F(IncludesTest, TheCacheAnswersNamesInAnyCaseWithCrLfAfterEveryLine)
{
    // The second row differs from 'COMMON' by case alone, so both rows compete for one cache
    // entry: the count is 1 and the first row's text is the one kept.
    MakeDatabase(
        {}, {CommonRow,
             QStringLiteral("insert into tavro_inc (id, aname, atext) values (2, 'common', 'second row of the same name')")});
    Open();
    ASSERT_NE(Host->IncludeCache(), nullptr);
    EXPECT_EQ(Host->IncludeCache()->Count(), 1);
    EXPECT_EQ(Host->DWSInclude(QStringLiteral("Common")),
              QStringLiteral("function Twice(X: Integer): Integer;\r\nbegin\r\n  Result := X * 2;\r\nend;\r\n"));
    // An unknown name gives an empty string and not an error.
    EXPECT_EQ(Host->DWSInclude(QStringLiteral("absent")), QString());

    // Two more spellings of the name reach the same text: 21 * 2 = 42 and 2 * 2 = 4. Output
    // gathers both runs.
    RunText(QStringLiteral("{$INCLUDE 'Common'}\nbegin PrintLn(Twice(21)); end."));
    RunText(QStringLiteral("{$I 'cOMMON'}\nbegin PrintLn(Twice(2)); end."));
    EXPECT_EQ(Output, QStringLiteral("42\n4\n")) << Boxes();
}

TEST_F(IncludesTest, ANameTheTableLacksIsReadFromAFile)
{
    MakeDatabase({}, {CommonRow});
    Open();
    const QString file = Dir.filePath(QStringLiteral("extra.inc"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("const Extra = 7;\n");
    // Closing flushes the buffered text, without which the script could read an empty file.
    out.close();
    // The directive carries the full path, so the file is found wherever the test's working
    // directory is.
    RunText(QStringLiteral("{$I '") + file + QStringLiteral("'}\nbegin PrintLn(Extra); end."));
    EXPECT_EQ(Output, QStringLiteral("7\n")) << Boxes();

    RunText(QStringLiteral("{$I 'nowhere'}\nbegin end."));
    // A failed compilation leaves two records; the first already names the file that was looked
    // for.
    ASSERT_EQ(Dialogs->Records().size(), 2) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("Couldn't find file \"nowhere\" on input paths"))) << Boxes();
}

TEST_F(IncludesTest, WithoutTheTableAnIncludeFailsToCompileWithItsMessage)
{
    // The last argument leaves tavro_inc out of the database, so opening the session creates no
    // cache.
    MakeDatabase({}, {}, false);
    Open();
    EXPECT_EQ(Host->IncludeCache(), nullptr);
    RunText(QStringLiteral("{$I 'Common'}\nbegin end."));
    ASSERT_EQ(Dialogs->Records().size(), 2) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.startsWith(QStringLiteral("Ошибка компиляции скрипта:\r"))) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("Нет таблицы \"tavro_inc\""))) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[1].text.contains(QStringLiteral("Нет таблицы \"tavro_inc\""))) << Boxes();
}

TEST_F(IncludesTest, AfterTheSwitchToFilesTheTableIsNotAsked)
{
    MakeDatabase({}, {CommonRow});
    Open();
    // The row for 'COMMON' is still in the table, so a failure to find the name shows that only
    // files are searched now.
    Host->ActionIncFromFileExecute();
    EXPECT_TRUE(Host->IncludesFromFiles());
    RunText(QStringLiteral("{$I 'Common'}\nbegin PrintLn(Twice(1)); end."));
    EXPECT_TRUE(Output.isEmpty());
    ASSERT_EQ(Dialogs->Records().size(), 2) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[1].text.contains(QStringLiteral("Couldn't find file \"Common\" on input paths"))) << Boxes();
}

TEST_F(IncludesTest, ChangesToTheTableAreSeenAfterTheNextLoad)
{
    MakeDatabase({}, {CommonRow});
    Open();
    // The update goes straight to the database, past the cache, so the old text is still served
    // until LoadIncludes reads the table again.
    DMod->Conn().Execute(QStringLiteral("update tavro_inc set atext = 'const Changed = 1;'"));
    EXPECT_TRUE(Host->DWSInclude(QStringLiteral("common")).startsWith(QStringLiteral("function Twice")));
    Host->LoadIncludes();
    // The stored text has no line end; the CR LF is added on loading.
    EXPECT_EQ(Host->DWSInclude(QStringLiteral("common")), QStringLiteral("const Changed = 1;\r\n"));
}
