/*
 * Checks two decisions made before a query runs: whether a table counts as large, and what text is
 * sent to learn a statement's columns. The count comes in as a callback, so the tests can return
 * odd values, throw, or prove that it was not called. The column text depends on the provider
 * named in the connection string.
 */
#include "bizobjects/ServerFilter.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LargeTableDecision, CountAboveTheLimitIsLarge)
{
    // The limit itself is still not large: 1000 gives false, 1001 gives true. Numeric text is
    // compared as a number, and a null or unassigned count gives false.
    const qint64 limit = 1000;
    const struct {
        TVariant Count;
        bool Large;
    } cases[] = {
        {TVariant(1000), false},
        {TVariant(1001), true},
        {TVariant(0), false},
        {TVariant(qint64(5000000000)), true},
        {TVariant(QStringLiteral("1001")), true},
        {TVariant::Null(), false},
        {TVariant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideLargeTable(
                      TLargeTableMode::ByCount, [&] { return c.Count; }, limit),
                  c.Large)
            << c.Count.DebugText().toStdString();
}

// A count that throws and a count that is not a number both lead to the large answer, so neither
// error reaches the caller.
TEST(LargeTableDecision, FailedCountMeansLarge)
{
    EXPECT_TRUE(DecideLargeTable(
        TLargeTableMode::ByCount, []() -> TVariant { throw EDatabaseError(QStringLiteral("timeout")); }, 1000));
    EXPECT_TRUE(DecideLargeTable(
        TLargeTableMode::ByCount, [] { return TVariant(QStringLiteral("many")); }, 1000));
}

TEST(LargeTableDecision, FixedModesDoNotCount)
{
    int counted = 0;
    auto count = [&] {
        ++counted;
        return TVariant(5);
    };
    EXPECT_TRUE(DecideLargeTable(TLargeTableMode::Always, count, 1000));
    // With a limit of 0 a count of 5 would be large, so false can only come from the mode.
    EXPECT_FALSE(DecideLargeTable(TLargeTableMode::Never, count, 0));
    EXPECT_EQ(counted, 0);
}

TEST(ColumnDefinitions, ServerStatementsReadOnlyTheFormat)
{
    const QString sql = QStringLiteral("select * from t");
    EXPECT_EQ(ColumnDefinitionsCommandText(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/x.mdb"), sql)
                  .toStdString(),
              "select * from t");
    // The SQL Server provider gets the statement between FMTONLY switches, which return column
    // descriptions without rows; the Jet and PostgreSQL strings get it unchanged.
    EXPECT_EQ(ColumnDefinitionsCommandText(QStringLiteral("Provider=SQLOLEDB;Data Source=srv"), sql).toStdString(),
              "SET FMTONLY ON select * from t SET FMTONLY OFF");
    EXPECT_EQ(
        ColumnDefinitionsCommandText(QStringLiteral("Provider=PostgreSQL;Data Source=postgresql://db/office"), sql).toStdString(),
        "select * from t");
}

}  // namespace
