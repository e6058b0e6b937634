#include "DbTestSupport.h"
#include "db/DataSet.h"

namespace {

class TLog : public TDataSetObserver {
public:
    QStringList Events;
    void DataSetEvent(TDataSet&, TDataEvent event, TField* field) override
    {
        static const char* const names[] = {"opened", "closed", "reread", "moved", "field", "state", "destroyed"};
        QString text = QString::fromLatin1(names[int(event)]);
        if (field)
            text += u' ' + field->FieldName();
        Events << text;
    }
};

using ObserverTest = TDbTest;

}  // namespace

TEST_F(ObserverTest, ViewsLearnOfOpenMovesEditsAndClose)
{
    Conn.Execute("create table t (id integer primary key, v int); insert into t values (1, 10), (2, 20)");
    TLog log;  // outlives the data set, which tells it when it goes
    TDataSet ds(&Conn);
    ds.AddObserver(&log);
    ds.SetCommandText("select * from t");
    struct Step {
        const char* name;
        std::function<void()> run;
        QStringList expected;
    } steps[] = {
        {"open", [&] { ds.Open(); }, {"opened"}},
        {"next", [&] { ds.Next(); }, {"moved"}},
        {"next at the end", [&] { ds.Next(); }, {}},
        {"edit", [&] { ds.Edit(); }, {"state"}},
        {"set", [&] { ds.FieldByName("v").SetAsInteger(5); }, {"field v"}},
        {"post", [&] { ds.Post(); }, {"state", "reread"}},
        {"refresh", [&] { ds.Refresh(); }, {"reread"}},
        {"close", [&] { ds.Close(); }, {"closed"}},
    };
    for (auto& step : steps) {
        log.Events.clear();
        step.run();
        EXPECT_EQ(log.Events, step.expected) << step.name;
    }
}

TEST_F(ObserverTest, DisabledControlsHearNothingThenOneReread)
{
    Conn.Execute("create table t (id integer primary key, v int); insert into t values (1, 10), (2, 20), (3, 30)");
    TLog log;
    TDataSet ds(&Conn);
    ds.SetCommandText("select * from t");
    ds.Open();
    ds.AddObserver(&log);
    ds.DisableControls();
    ds.DisableControls();
    for (; !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName("v").SetAsInteger(ds.FieldByName("v").AsInteger() + 1);
        ds.Post();
    }
    ds.EnableControls();
    EXPECT_TRUE(log.Events.isEmpty());
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
    EXPECT_EQ(log.Events, QStringList{"reread"});
    EXPECT_FALSE(ds.ControlsDisabled());
    // A clone's change reaches the views of the original.
    TDataSet clone;
    clone.Clone(ds);
    log.Events.clear();
    clone.Edit();
    clone.FieldByName("v").SetAsInteger(0);
    clone.Post();
    EXPECT_EQ(log.Events, QStringList{"reread"});
    ds.RemoveObserver(&log);
}

TEST_F(ObserverTest, ViewsAreToldWhenTheDataSetGoesEvenWithControlsDisabled)
{
    Conn.Execute("create table t (id integer primary key)");
    TLog log;
    {
        TDataSet ds(&Conn);
        ds.SetCommandText("select * from t");
        ds.Open();
        ds.AddObserver(&log);
        ds.DisableControls();
    }
    EXPECT_EQ(log.Events, QStringList{"destroyed"});
}
