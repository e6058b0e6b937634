#pragma once
// A fresh SQLite file per test, with a connection open on it.

#include "db/Connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class TDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        Path = FDir.filePath(QStringLiteral("test.db"));
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Path);
        Conn.Open();
    }

    QTemporaryDir FDir;
    QString Path;
    TConnection Conn;
};
