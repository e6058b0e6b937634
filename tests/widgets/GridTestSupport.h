#pragma once
// A fresh SQLite file per grid test with a connection on it, the application object, and small
// helpers to open data sets and read what a view shows.

#include "WidgetsTestApp.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "util/UserInteraction.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class TGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WidgetsTestApp();
        ASSERT_TRUE(FDir.isValid());
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + FDir.filePath(QStringLiteral("grid.db")));
        Conn.Open();
    }

    std::unique_ptr<TDataSet> Open(const QString& sql, TCursorLocation location = TCursorLocation::Client)
    {
        auto ds = std::make_unique<TDataSet>(&Conn);
        ds->SetCommandText(sql);
        ds->SetCursorLocation(location);
        ds->Open();
        return ds;
    }

    // A table of n rows (id, grp, name, amount) written in one transaction.
    void MakeNumbers(int rows)
    {
        Conn.Execute("create table nums (id integer primary key, grp text(10), name text(20), amount float)");
        Conn.BeginTrans();
        for (int i = 1; i <= rows; i += 500) {
            QString sql = QStringLiteral("insert into nums values ");
            for (int j = i; j < i + 500 && j <= rows; ++j)
                sql += QStringLiteral("(%1,'g%2','n%3',%4),").arg(j).arg(j % 7).arg(j).arg(j % 100);
            sql.chop(1);
            Conn.Execute(sql);
        }
        Conn.CommitTrans();
    }

    // Column 0 texts of the top-level rows of a model.
    static QStringList TopTexts(const QAbstractItemModel& model, int column = 0)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, column).data().toString();
        return texts;
    }

    QTemporaryDir FDir;
    TConnection Conn;
};
