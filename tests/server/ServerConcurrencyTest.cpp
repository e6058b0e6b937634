// Several users on one server database: a post or delete of a record another user changed or
// deleted since it was read is refused and loses nothing, and the identifier counters hand out
// every identifier once however many sessions take them at the same time.

#include "ServerTestSupport.h"

#include "db/Command.h"
#include "db/DataSet.h"
#include "meta/MetaSchemaDdl.h"
#include "startup/Generator.h"
#include "util/Exceptions.h"

#include <QSet>

#include <atomic>
#include <barrier>
#include <thread>

namespace {

// Sets sessions against each other on one database. The record tests read the same rows through
// two connections, let one side write first and expect the stale side's post or delete to throw,
// with the table read afresh to see what was kept. The counter tests let threads draw identifiers,
// each through a connection and into a result slot of its own, and look at the results after all
// threads are joined.
class ServerConcurrencyTest : public TServerTest {
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        Conn.Execute(
            QStringLiteral("create table clients (id integer primary key, name text(50), phone text(20)); "
                           "insert into clients values (1, 'Иванов', '111'), (2, 'Петров', '222'), (3, 'Сидоров', '333')"));
    }

    // Ordering by id puts record 1 first, so a test can edit it right after opening without a
    // Locate.
    static void OpenClients(TDataSet& clients)
    {
        clients.SetCommandText(QStringLiteral("select * from clients order by id"));
        clients.Open();
    }

    // Reads through a new data set, so the result is what the table holds and not what an editor
    // still buffers. A missing row gives a marker text, which tells it apart from an empty value.
    QString StoredValue(int id, const char* column)
    {
        TDataSet check(&Conn);
        check.SetCommandText(QStringLiteral("select %1 from clients where id = %2").arg(QLatin1String(column)).arg(id));
        check.Open();
        return check.IsEmpty() ? QStringLiteral("<none>") : check.Fields(0).AsString();
    }
};

TEST_F(ServerConcurrencyTest, APostOverAnotherUsersChangeIsRefusedAndKeepsBothChanges)
{
    // Declared before the data sets, so it is destroyed after the one that uses its raw pointer.
    auto otherConnection = OtherUser();
    TDataSet mine(&Conn), theirs(otherConnection.get());
    OpenClients(mine);
    OpenClients(theirs);

    theirs.Edit();
    theirs.FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("Иванов-Петров")));
    theirs.Post();

    // The edits touch different columns, name there and phone here, and the post must still be
    // refused: a conflict is judged by the record, not by the column.
    mine.Edit();
    mine.FieldByName(QStringLiteral("phone")).SetValue(TVariant(QStringLiteral("999")));
    try {
        mine.Post();
        FAIL() << "a post over another user's change went through";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("the record was changed by another user"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("clients id=1"))) << e.Message().toStdString();
    }
    // What the user typed stays in the editor; what the other user wrote stays in the table.
    EXPECT_EQ(mine.State(), TDataSetState::Edit);
    EXPECT_EQ(mine.FieldByName(QStringLiteral("phone")).AsString(), QStringLiteral("999"));
    EXPECT_EQ(StoredValue(1, "name"), QStringLiteral("Иванов-Петров"));
    EXPECT_EQ(StoredValue(1, "phone"), QStringLiteral("111"));

    // Read again, the record takes the edit.
    mine.Cancel();
    // Refresh fetches the other user's name, so the next post starts from the current row instead
    // of the stale one.
    mine.Refresh();
    mine.First();
    mine.Edit();
    mine.FieldByName(QStringLiteral("phone")).SetValue(TVariant(QStringLiteral("999")));
    mine.Post();
    EXPECT_EQ(StoredValue(1, "name"), QStringLiteral("Иванов-Петров"));
    EXPECT_EQ(StoredValue(1, "phone"), QStringLiteral("999"));

    // A user's own posts one after the other are no conflict.
    mine.Edit();
    mine.FieldByName(QStringLiteral("phone")).SetValue(TVariant(QStringLiteral("998")));
    // This passes only if the previous post made 999 the known phone; measured against the 111
    // read before it, the row would look changed.
    mine.Post();
    EXPECT_EQ(StoredValue(1, "phone"), QStringLiteral("998"));
}

TEST_F(ServerConcurrencyTest, ARecordAnotherUserDeletedCanNeitherBePostedNorDeleted)
{
    auto otherConnection = OtherUser();
    TDataSet mine(&Conn), theirs(otherConnection.get());
    OpenClients(mine);
    OpenClients(theirs);
    theirs.Locate(QStringLiteral("id"), TVariant(2));
    theirs.Delete();

    mine.Locate(QStringLiteral("id"), TVariant(2));
    mine.Edit();
    mine.FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("Новый")));
    EXPECT_THROW(mine.Post(), EDatabaseError);
    EXPECT_EQ(mine.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Новый"));
    // The refused post must not bring the deleted row back as a new one.
    EXPECT_EQ(StoredValue(2, "name"), QStringLiteral("<none>"));
    mine.Cancel();
    try {
        mine.Delete();
        FAIL() << "a delete of a deleted record went through";
    } catch (const EDatabaseError& e) {
        // A row that is gone is reported with the same message as a row that was changed.
        EXPECT_TRUE(e.Message().contains(QLatin1String("the record was changed by another user"))) << e.Message().toStdString();
    }

    // A record changed by the other user is not deleted over that change either.
    theirs.Locate(QStringLiteral("id"), TVariant(3));
    theirs.Edit();
    theirs.FieldByName(QStringLiteral("phone")).SetValue(TVariant(QStringLiteral("000")));
    theirs.Post();
    // The record in this data set still dates from the opening, with phone 333, while the table
    // now holds 000.
    mine.Locate(QStringLiteral("id"), TVariant(3));
    EXPECT_THROW(mine.Delete(), EDatabaseError);
    EXPECT_EQ(StoredValue(3, "phone"), QStringLiteral("000"));
}

TEST_F(ServerConcurrencyTest, CountersHandOutEveryIdentifierOnceAcrossSessions)
{
    Conn.Execute(Meta::MetaSchemaDdl());
    constexpr int kSessions = 4;
    constexpr int kTakes = 150;
    // Each thread appends only to its own inner vector and the outer one keeps its size, so no
    // lock is needed; the shared failure count is atomic.
    std::vector<std::vector<int>> taken(kSessions);
    std::atomic<int> failures{0};
    std::vector<std::thread> sessions;
    {
        // The counter exists before the sessions start, as it does after the start-up alignment.
        TCommand command(&Conn);
        TIdGenerator(Conn, command).GenId(QStringLiteral("clients"));
    }
    for (int s = 0; s < kSessions; ++s) {
        // The index is captured by value because the loop goes on changing it; the locals taken by
        // reference outlive the threads, which are joined below.
        sessions.emplace_back([&, s] {
            try {
                auto connection = OtherUser();
                TCommand command(connection.get());
                TIdGenerator generator(*connection, command);
                for (int i = 0; i < kTakes; ++i) {
                    // The draws cycle through blocks of 1, 2 and 3 identifiers: with extra 2 and
                    // first 10, the session owns 10, 11 and 12.
                    const int extra = i % 3;
                    const int first = generator.GenId(QStringLiteral("clients"), extra);
                    for (int id = first; id <= first + extra; ++id)
                        taken[size_t(s)].push_back(id);
                }
            } catch (...) {
                // An exception leaving a thread function would terminate the whole test program,
                // so it is counted here and checked after the join.
                ++failures;
            }
        });
    }
    for (std::thread& t : sessions)
        t.join();
    ASSERT_EQ(failures.load(), 0);
    QSet<int> all;
    int count = 0;
    for (const auto& ids : taken)
        for (int id : ids) {
            EXPECT_FALSE(all.contains(id)) << "identifier " << id << " handed out twice";
            all.insert(id);
            ++count;
        }
    // 4 sessions * 50 cycles * 6 identifiers = 1200. The formula holds only while kTakes is a
    // multiple of 3.
    EXPECT_EQ(count, kSessions * (kTakes / 3) * (1 + 2 + 3));
}

TEST_F(ServerConcurrencyTest, SessionsCreatingTheSameNewCounterAtOnceMakeOneCounter)
{
    Conn.Execute(Meta::MetaSchemaDdl());
    constexpr int kSessions = 4;
    constexpr int kCounters = 25;
    // Each session takes the first identifiers of each counter, all sessions at the same instant
    // (the barrier), so the first uses of a counter that does not exist yet meet.
    std::vector<std::vector<std::vector<int>>> taken(kSessions, std::vector<std::vector<int>>(kCounters));
    std::atomic<int> failures{0};
    std::barrier start(kSessions);
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            std::unique_ptr<TConnection> connection;
            try {
                connection = OtherUser();
            } catch (...) {
                // The thread goes on without a connection, because it must still arrive at the
                // barrier in each round; otherwise the other sessions would wait forever.
                ++failures;
            }
            for (int c = 0; c < kCounters; ++c) {
                start.arrive_and_wait();
                if (!connection)
                    continue;
                // Failures are caught inside the loop for the same reason: the session still
                // reaches the next round's barrier.
                try {
                    TCommand command(connection.get());
                    TIdGenerator generator(*connection, command);
                    const QString name = QStringLiteral("fresh%1").arg(c);
                    // One session draws inside a transaction of its own making (a savepoint).
                    const bool inTransaction = s == 0;
                    if (inTransaction)
                        connection->BeginTrans();
                    const int extra = s % 2;
                    const int first = generator.GenId(name, extra);
                    for (int id = first; id <= first + extra; ++id)
                        taken[size_t(s)][size_t(c)].push_back(id);
                    // By this second draw the counter exists, and session 0 makes it before its
                    // transaction is committed.
                    const int next = generator.GenId(name);
                    taken[size_t(s)][size_t(c)].push_back(next);
                    if (inTransaction)
                        connection->CommitTrans();
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : sessions)
        t.join();
    ASSERT_EQ(failures.load(), 0);
    for (int c = 0; c < kCounters; ++c) {
        // The sessions draw from "fresh0", but the row is looked up as "FRESH0".
        const QString name = QStringLiteral("FRESH%1").arg(c);
        TDataSet rows(&Conn);
        rows.SetCommandText(QStringLiteral("select count(*) from tavro_generator where GenName = '%1'").arg(name));
        rows.Open();
        // Two sessions that both found the counter missing and both inserted it would give 2 here.
        EXPECT_EQ(rows.Fields(0).AsInteger(), 1) << name.toStdString();
        // The set starts empty for each counter, since different counters may hand out equal
        // numbers.
        QSet<int> all;
        for (int s = 0; s < kSessions; ++s)
            for (int id : taken[size_t(s)][size_t(c)]) {
                EXPECT_FALSE(all.contains(id)) << name.toStdString() << ": identifier " << id << " handed out twice";
                all.insert(id);
            }
    }
}

}  // namespace
