// Two gmd-run sessions on one server database at the same time, both editing the same records
// and adding records of their own: every edit arrives (a post refused because the other session
// changed the record is done again on the fresh record), and no identifier or counter value is
// handed out twice.

#include "support/PgCluster.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString Program(const char* name) { return QStringLiteral(GMD_BINARY_DIR "/bin/") + QString::fromLatin1(name); }

TEST(ConcurrentEdits, TwoSessionsLoseNoEditAndDrawNoIdentifierTwice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPgCluster& cluster = TPgCluster::Shared();
    const QString uri = cluster.CreateDatabase(QStringLiteral("concurrent"));
    QProcess copy;
    copy.start(Program("gmd-datafile"), {QStringLiteral("copy"), QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite"), uri});
    ASSERT_TRUE(copy.waitForFinished(120000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();

    const QString settings = dir.filePath(QStringLiteral("gmd.ini"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[GDII]\nDatabaseServer=%1\n").arg(uri).toUtf8());
    }
    const QStringList before =
        TPgCluster::QueryRows(uri, QStringLiteral("select sum(stock), count(*) from products where id <= 10"));
    ASSERT_EQ(before.value(0).section(u'|', 1), QStringLiteral("10"));
    const qint64 stockBefore = before.value(0).section(u'|', 0, 0).toLongLong();
    const QStringList productsBefore = TPgCluster::QueryRows(uri, QStringLiteral("select count(*) from products"));

    constexpr int kSessions = 2, kEdits = 60;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GMD_SETTINGS"), settings);
    env.insert(QStringLiteral("TEMP"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<std::unique_ptr<QProcess>> sessions;
    for (int s = 1; s <= kSessions; ++s) {
        sessions.push_back(std::make_unique<QProcess>());
        sessions.back()->setProcessEnvironment(env);
        sessions.back()->start(Program("gmd-run"), {QStringLiteral(GMD_FIXTURES_DIR "/pg/concurrent-edits.pas"),
                                                    QString::number(kEdits), QString::number(s)});
    }
    for (auto& session : sessions) {
        ASSERT_TRUE(session->waitForFinished(300000));
        EXPECT_EQ(session->exitCode(), 0) << session->readAllStandardError().toStdString();
    }

    const QStringList after = TPgCluster::QueryRows(uri, QStringLiteral("select sum(stock) from products where id <= 10"));
    EXPECT_EQ(after.value(0).toLongLong() - stockBefore, kSessions * kEdits) << "an edit was lost";
    // Every new product has an identifier and an article of its own.
    EXPECT_EQ(TPgCluster::QueryRows(uri, QStringLiteral("select count(*), count(distinct id), count(distinct article) "
                                                        "from products where name like 'Session %'")),
              QStringList{QStringLiteral("%1|%1|%1").arg(kSessions * kEdits / 10)});
    EXPECT_EQ(TPgCluster::QueryRows(uri, QStringLiteral("select count(*) from products")),
              QStringList{QString::number(productsBefore.value(0).toInt() + kSessions * kEdits / 10)});
}

}  // namespace
