// The throw-away cluster the PostgreSQL tests run against: it answers on its private socket only,
// hands each test a database of its own, and psql (the benchmarks' peer) reaches it by the URI.

#include "support/PgCluster.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

namespace {
// The single value of a one-row, one-column query.
std::string QueryValue(const QString& uri, const char* sql)
{
    // A connection object normally comes back even when connecting fails, so the status has to be
    // asked. EXPECT is used because a function that returns a value cannot use ASSERT.
    PGconn* connection = PQconnectdb(uri.toUtf8().constData());
    EXPECT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    PGresult* result = PQexec(connection, sql);
    std::string value;
    // libpq reads a null result as a fatal error, so a failed query lands in the else branch and
    // the caller gets an empty string.
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
        value = PQgetvalue(result, 0, 0);
    else
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
    // The value is already copied, as the text from PQgetvalue dies with its result.
    PQclear(result);
    PQfinish(connection);
    return value;
}

TEST(PgCluster, AnswersOnItsPrivateSocketOnly)
{
    TPgCluster& cluster = TPgCluster::Shared();
    const QString uri = cluster.CreateDatabase();
    EXPECT_EQ(QueryValue(uri, "select 1 + 1"), "2");
    // An empty listen_addresses means no TCP/IP at all. A failed query would give the same empty
    // text, but QueryValue records a failure of its own.
    EXPECT_EQ(QueryValue(uri, "show listen_addresses"), "");
    EXPECT_EQ(QueryValue(uri, "show unix_socket_directories"), cluster.SocketFolder().toStdString());
    EXPECT_EQ(QueryValue(uri, "show server_encoding"), "UTF8");
    // Upper and lower case are known beyond ASCII, as a like that ignores case needs.
    EXPECT_EQ(QueryValue(uri, "select upper('ёлка')"), "ЁЛКА");

    QFileInfo folder(cluster.Folder());
    EXPECT_TRUE(folder.isDir());
    // Mode 0700 leaves nothing under this mask, while 0750 leaves the group's read and execute
    // bits and fails.
    EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup), 0)
        << "the folder holding a socket that trusts every connection is private";
    if (::geteuid() == 0) {
        EXPECT_EQ(folder.owner(), QStringLiteral("postgres")) << "the server never runs as root";
    }
}

TEST(PgCluster, EachDatabaseStartsEmptyAndApart)
{
    TPgCluster& cluster = TPgCluster::Shared();
    const QString first = cluster.CreateDatabase(QStringLiteral("apart"));
    const QString second = cluster.CreateDatabase(QStringLiteral("apart"));
    // The same name asked for twice must give two databases. The table counts below mean nothing
    // if both URIs lead to one, hence the ASSERT.
    ASSERT_NE(first, second);
    cluster.Execute(first, QStringLiteral("create table \"Orders\" (id integer primary key)"));
    EXPECT_EQ(QueryValue(first, "select count(*) from information_schema.tables where table_schema = 'public'"), "1");
    EXPECT_EQ(QueryValue(second, "select count(*) from information_schema.tables where table_schema = 'public'"), "0");
    // A double quote would end a quoted SQL identifier early.
    EXPECT_THROW(cluster.CreateDatabase(QStringLiteral("bad\"name")), std::runtime_error);
}

TEST(PgCluster, PsqlReachesItByTheUri)
{
    TPgCluster& cluster = TPgCluster::Shared();
    const QString uri = cluster.CreateDatabase();
    QProcess psql;
    // -X skips the user's psqlrc, while -A and -t drop padding, headings and the row count, so the
    // output is the bare number and a line end.
    psql.start(TPgCluster::ServerBinFolder() + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-c"),
                QStringLiteral("select count(*) from generate_series(1, 1000)"), uri});
    // Also false when psql could not be started.
    ASSERT_TRUE(psql.waitForFinished(60000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    EXPECT_EQ(psql.readAllStandardOutput().trimmed(), "1000");
}
}  // namespace
