// The inbox and outbox of a profile under the user's application-data folder.

#include "ExchangeTestSupport.h"

#include "exchange/ExchangeFolders.h"
#include "util/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ExchangeFolders, AreCreatedUnderTheDataHomeWithTheirParents)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The base does not exist yet, so creating the folders has to make every level above them, and
    // the space in its name must come through unharmed.
    const QString base = temp.path() + QStringLiteral("/data home");
    TScopedEnv env("XDG_DATA_HOME", QFile::encodeName(base));

    const TExchangeFolders expected{base + QStringLiteral("/TAVRO/GDII/marrowgate/exchange/inbox/"),
                                    base + QStringLiteral("/TAVRO/GDII/marrowgate/exchange/outbox/")};
    const TExchangeFolders named = ExchangeFoldersOf(QStringLiteral("marrowgate"));
    EXPECT_EQ(named.Inbox, expected.Inbox);
    EXPECT_EQ(named.Outbox, expected.Outbox);
    // This has to stand before the call that creates the folders, which makes the base as well.
    EXPECT_FALSE(QFileInfo::exists(base)) << "naming the folders creates nothing";

    const TExchangeFolders created = CreateExchangeFolders(QStringLiteral("marrowgate"));
    EXPECT_EQ(created.Inbox, expected.Inbox);
    EXPECT_EQ(created.Outbox, expected.Outbox);
    EXPECT_TRUE(QFileInfo(expected.Inbox).isDir());
    EXPECT_TRUE(QFileInfo(expected.Outbox).isDir());

    // Existing folders and their files are left as they are.
    WriteWholeFile(expected.Inbox + QStringLiteral("packet.1.txp"), "x");
    // The second call must neither fail on folders that exist nor empty them; the packet written
    // above shows it.
    CreateExchangeFolders(QStringLiteral("marrowgate"));
    EXPECT_TRUE(QFile::exists(expected.Inbox + QStringLiteral("packet.1.txp")));
}

TEST(ExchangeFolders, AFolderThatCannotBeCreatedIsAFileError)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TScopedEnv env("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    QDir(temp.path()).mkpath(QStringLiteral("TAVRO/GDII/blocked"));
    // A plain file takes the place of the folder "exchange", so creation fails even for a user
    // whom permissions would not stop.
    WriteWholeFile(temp.path() + QStringLiteral("/TAVRO/GDII/blocked/exchange"), "a file, not a folder");
    try {
        CreateExchangeFolders(QStringLiteral("blocked"));
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // and fails the test too.
        ADD_FAILURE() << "created";
    } catch (const EInOutError& e) {
        // The message must name the full path of the inbox, not just the blocked level above it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/TAVRO/GDII/blocked/exchange/inbox/"))) << e.what();
    }
}

}  // namespace
