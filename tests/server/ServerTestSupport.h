#pragma once
// A fresh database of the run's throw-away PostgreSQL cluster per test, with a connection open
// on it; more connections on the same database stand for other users.

#include "db/Connection.h"
#include "support/PgCluster.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

// Copies the demo database the build made onto the server database uri, as an office moves its
// database to a server (gmd-datafile copy).
inline void CopyDemoTo(const QString& uri)
{
    const QString demo = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite");
    ASSERT_TRUE(QFileInfo::exists(demo)) << "build the gmd_demo target first";
    QProcess copy;
    copy.start(QStringLiteral(GMD_BINARY_DIR "/bin/gmd-datafile"), {QStringLiteral("copy"), demo, uri});
    ASSERT_TRUE(copy.waitForFinished(120000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
}

class TServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Uri = TPgCluster::Shared().CreateDatabase(QStringLiteral("srv"));
        Conn.SetDatabaseServer(Uri);
        Conn.Open();
    }

    // Another session on the same database.
    std::unique_ptr<TConnection> OtherUser() const
    {
        auto other = std::make_unique<TConnection>();
        other->SetDatabaseServer(Uri);
        other->Open();
        return other;
    }

    QString Uri;
    TConnection Conn;
};
