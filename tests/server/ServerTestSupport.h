#pragma once
// A fresh database of the run's throw-away PostgreSQL cluster per test, with a connection open
// on it; more connections on the same database stand for other users.

#include "db/Connection.h"
#include "support/PgCluster.h"

#include <gtest/gtest.h>

#include <memory>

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
