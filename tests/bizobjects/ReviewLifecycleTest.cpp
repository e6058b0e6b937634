// More of the record life cycle: the exact edge of the delete question's interval, the read-only
// row guard of objects without a before-edit script, insertions that a reload drops, what a
// new-row script sees, and stamps of objects over a statement without a table.

#include "BizObjectTestSupport.h"

#include "bizobjects/ServerFilter.h"

using namespace BizTest;

namespace {

QList<TEntrySpec> InsertAndPostEvents()
{
    return {EventEntry(103, 3, QStringLiteral("k3")), EventEntry(104, 4, QStringLiteral("k4")), EventEntry(105, 5, QStringLiteral("k5")),
            EventEntry(102, 2, QStringLiteral("k2"))};
}

}  // namespace

class ReviewLifecycleTest : public TBizObjectFixture {};

TEST_F(ReviewLifecycleTest, DeleteQuestionIntervalIsStrictlyMoreThan200Milliseconds)
{
    QStringList rows;
    for (int id = 1; id <= 4; ++id)
        rows << QStringLiteral("insert into clients (id) values (%1)").arg(id);
    MakeDatabase(rows);
    Open();
    TDataSet& d = Clients().DataSet();
    quint32 tick = 5000;
    SetBizObjectTickSource([&tick] { return tick; });
    const struct {
        quint32 Step;  // time since the previous delete request
        int Questions; // questions asked so far
    } steps[] = {{0, 1}, {200, 1}, {200, 1}, {201, 2}};
    for (const auto& step : steps) {
        tick += step.Step;
        d.Delete();
        EXPECT_EQ(Dialogs->Records().size(), step.Questions) << "after " << step.Step << " ms";
    }
    EXPECT_EQ(d.RecordCount(), 0);
}

TEST_F(ReviewLifecycleTest, ReadOnlyRowGuardNeedsABeforeEditEntry)
{
    // Without a kind-7 entry nothing is bound before the edit, so the row is edited by anyone.
    MakeDatabase(QList<TEntrySpec>{EventEntry(100, 8, QStringLiteral("k8"))},
                 {QStringLiteral("insert into clients (id, name, sf_ro) values (1, 'locked', 1)")});
    Open(QStringLiteral("ivanova"));
    TDataSet& d = Clients().DataSet();
    d.Edit();
    EXPECT_EQ(d.State(), TDataSetState::Edit);
    EXPECT_EQ(EventLog(), QStringList{"k8"});
    d.Cancel();
}

TEST_F(ReviewLifecycleTest, InsertionDroppedByAReloadDoesNotMakeTheNextPostANewRow)
{
    MakeDatabase(InsertAndPostEvents(), {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    for (const char* how : {"filter", "refresh"}) {
        SCOPED_TRACE(how);
        d.Append();
        ASSERT_TRUE(clients.Inserting());
        // Closing the data set drops the new row without posting it.
        if (QByteArrayView(how) == "filter")
            ApplyServerFilter(clients, QStringLiteral("id>0"));
        else
            clients.Refresh(true);
        EXPECT_FALSE(clients.Inserting());
        ClearEventLog();
        ASSERT_TRUE(d.Locate(QStringLiteral("id"), TVariant(1)));
        d.Edit();
        d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("b"));
        d.Post();
        EXPECT_EQ(EventLog(), (QStringList{"k5", "k2"}));
    }
}

TEST_F(ReviewLifecycleTest, NewRowScriptSeesTheIdentifierAndDefaults)
{
    TEntrySpec note;
    note.Id = 1;
    note.FldName = QStringLiteral("note");
    note.DefaultValue = QStringLiteral("по умолчанию");
    TEntrySpec newRow = EventEntry(100, 9, QStringLiteral("k9"));
    newRow.FldProperties = QStringLiteral("insert into event_log (what) values ('<%=fld.note%>/' || :id)");
    MakeDatabase(QList<TEntrySpec>{note, newRow});
    Open();
    TDataSet& d = Clients().DataSet();
    d.Append();
    const qint64 id = d.FieldByName(QStringLiteral("id")).AsInteger();
    ASSERT_GT(id, 0);
    EXPECT_EQ(EventLog(), QStringList{QStringLiteral("по умолчанию/%1").arg(id)});
    d.Cancel();
}

TEST_F(ReviewLifecycleTest, ObjectWithoutATableStampsVersionZero)
{
    MakeDatabase(QStringList{QStringLiteral("update tavro_objects set table_name=null, query='select * from clients' where id=20"),
                             QStringLiteral("insert into clients (id, name, sf_version) values (1, 'a', 7)")});
    Open();
    TBizObject& clients = Clients();
    EXPECT_EQ(clients.NextVersion(), 0);
    TDataSet& d = clients.DataSet();
    d.Edit();
    d.FieldByName(QStringLiteral("sf_version")).Clear();
    d.Post();
    EXPECT_EQ(Scalar(QStringLiteral("select sf_version from clients where id=1")).AsInteger(), 0);
}
