// The symbol list "dwslist.htm": every unit's symbols once, the internal ones left out.

#include "ScriptTestSupport.h"

#include <QRegularExpression>
#include <QSet>

using namespace ScriptTest;

// Writes the symbol list of an opened script session into the fixture's temporary directory and
// checks the page as plain text: chosen names are present, no name comes twice, and the closing
// total equals the names counted here.
class SymbolListTest : public TScriptFixture {};

TEST_F(SymbolListTest, ListsEveryNameOnceAndSkipsInternalOnes)
{
    MakeDatabase();
    Open();
    Host->ActionCreateFuncListExecute(Dir.path());
    QFile file(Dir.filePath(QStringLiteral("dwslist.htm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<P>")));
    EXPECT_FALSE(text.contains(QStringLiteral("internal_")));
    for (const char* name :
         {"TBizObject", "TSQL", "TSQLCommand", "Gen_ID", "SumToStrRUB", "StatusText", "Run", "SelectFolder", "mrOk"})
        EXPECT_TRUE(text.contains(QStringLiteral("<B>%1</B> ").arg(QString::fromLatin1(name)))) << name;

    static const QRegularExpression bold(QStringLiteral("<B>([^<]*)</B>"));
    QSet<QString> names;
    int count = 0;
    for (auto it = bold.globalMatch(text); it.hasNext();) {
        // Names are folded to upper case, so two spellings that differ only in case, such as Run
        // and RUN, fail as a duplicate.
        const QString name = it.next().captured(1).toUpper();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        ++count;
    }
    // The total is compared with the bold entries, so bold text that is no symbol would break the
    // match.
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("<HR>Simbols count:") + QString::number(count)))
        << text.right(80).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("  ")));
}
