// Views free their own cursors when they are told the rows changed; a data set that tells its
// clones must survive a clone going away in the middle of it.

#include "DbTestSupport.h"
#include "db/DataSet.h"
#include "db/DataSetObserver.h"

#include <functional>
#include <memory>

namespace {
// Runs an action on the first event it is told, once.
class TOnFirstEvent : public TDataSetObserver {
public:
    explicit TOnFirstEvent(std::function<void()> action) : FAction(std::move(action)) {}
    void DataSetEvent(TDataSet&, TDataEvent, TField*) override
    {
        if (FAction)
            std::exchange(FAction, nullptr)();
    }

private:
    std::function<void()> FAction;
};

class CursorLifetime : public TDbTest {
protected:
    void SetUp() override
    {
        TDbTest::SetUp();
        Conn.Execute(QStringLiteral("create table t (id integer primary key, name text(20))"));
        Conn.Execute(QStringLiteral("insert into t values (1, 'a'), (2, 'b'), (3, 'c')"));
        Master.SetConnection(&Conn);
        Master.SetCommandText(QStringLiteral("select * from t"));
        Master.Open();
    }

    TDataSet Master;
};
}  // namespace

TEST_F(CursorLifetime, ACloneFreedByAnotherClonesObserverIsNotToldAgain)
{
    // Each case frees the second clone while the first clone is being told of a change.
    const struct {
        const char* name;
        std::function<void(TDataSet&)> change;
    } cases[] = {
        {"refresh", [](TDataSet& ds) { ds.Refresh(); }},
        {"post of an edit",
         [](TDataSet& ds) {
             ds.Edit();
             ds.FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("z")));
             ds.Post();
         }},
        {"post of an insert",
         [](TDataSet& ds) {
             ds.Append();
             ds.FieldByName(QStringLiteral("id")).SetValue(TVariant(9));
             ds.Post();
         }},
        {"delete",
         [](TDataSet& ds) {
             ds.Last();
             ds.Delete();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<TDataSet>();
        auto second = std::make_unique<TDataSet>();
        first->Clone(Master);
        second->Clone(Master);
        TOnFirstEvent freeSecond([&second] { second.reset(); });
        first->AddObserver(&freeSecond);
        c.change(Master);
        EXPECT_EQ(second, nullptr);
        first->RemoveObserver(&freeSecond);
        EXPECT_EQ(first->RecordCount(), Master.RecordCount());
    }
}
