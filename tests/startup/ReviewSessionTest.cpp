// Session behaviours beyond the main road: what a session that failed to open leaves behind.

#include "SessionTestSupport.h"

#include "util/Exceptions.h"

using namespace SessionTest;

namespace {

class ReviewSessionTest : public TSessionFixture {};

// The catalogue is emptied before the connection opens: a session that cannot open leaves no
// tables of the previous one for ColumnExists to report.
TEST_F(ReviewSessionTest, FailedOpenLeavesNoCatalogueOfTheSessionBefore)
{
    MakeDataFile();
    auto dm = NewDM();
    dm->OpenSession();
    ASSERT_TRUE(dm->TableExists(QStringLiteral("tavro_users")));

    // The same database under another pass phrase: the pass phrase does not open it.
    EncodeDataFile(SourceDatabase, DataFile, PassPhraseBytes(QStringLiteral("another one")));
    EXPECT_THROW(dm->OpenSession(), EDataFilePassPhraseError);
    EXPECT_FALSE(dm->Conn().Connected());
    EXPECT_EQ(dm->TableCatalog().Count(), 0);
    EXPECT_FALSE(dm->ColumnExists(QStringLiteral("tavro_objects"), QStringLiteral("filter")));
    EXPECT_TRUE(TempEntries().isEmpty()) << TempEntries().join(u' ').toStdString();
}

// A refresh begins by emptying the catalogue: one that fails halfway reports nothing rather than
// the tables of an earlier state.
TEST_F(ReviewSessionTest, FailedRefreshLeavesTheCatalogueEmpty)
{
    MakeDataFile();
    auto dm = NewDM();
    dm->OpenSession();
    ASSERT_GT(dm->TableCatalog().Count(), 0);
    dm->Conn().Close();
    EXPECT_THROW(dm->RefreshTableCatalog(), Exception);
    EXPECT_EQ(dm->TableCatalog().Count(), 0);
    EXPECT_FALSE(dm->TableExists(QStringLiteral("tavro_users")));
}

}  // namespace

namespace {

// DM() names the most recently created data module that still exists, also after a later one
// has gone again (tests and the exchange between installations run several at once).
TEST(ReviewDataModuleTest, CurrentDataModuleIsTheLatestThatStillExists)
{
    auto first = std::make_unique<TDM>();
    EXPECT_EQ(DM(), first.get());
    auto second = std::make_unique<TDM>();
    auto third = std::make_unique<TDM>();
    EXPECT_EQ(DM(), third.get());
    second.reset();
    EXPECT_EQ(DM(), third.get());
    third.reset();
    EXPECT_EQ(DM(), first.get());
    first.reset();
    EXPECT_EQ(DM(), nullptr);
}

}  // namespace
