/*
 * Checks that a Qt item model laid over a data set reads it, writes to it and follows it, mostly
 * on a table of three people. Each test opens a data set, attaches it to a model and then names
 * the fields that become the columns. Edits go through setData into the data set and stay pending
 * there until posted, so stored results are confirmed by a separate query. Model rows count from 0
 * while record numbers count from 1, so without a record provider row 1 stands for record 2.
 */
#include "GridTestSupport.h"
#include "widgets/DataSetModel.h"
#include "widgets/EditorValue.h"
#include "util/Exceptions.h"

namespace {

class GridDataSetModelTest : public TGridTest {
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        // Ids run 1 to 3, so under "order by id" a person's id is also the record number. The
        // second row has null in born and salary, which gives the tests empty cells to look at.
        Conn.Execute(
            "create table people (id integer primary key, name text(30), age smallint, born date, active bit, salary float)");
        Conn.Execute(
            "insert into people values (1,'Анна',30,'1994-05-01',1,1234.5),(2,'Борис',40,null,0,null),(3,'Вера',25,'2000-12-31',1,10)");
    }

    // Runs the query in a data set of its own and returns the first field of the first record as
    // text. An edit still pending in the tested data set does not show here, which is how the
    // tests tell a pending value from a posted one.
    QString Stored(const QString& sql)
    {
        auto ds = Open(sql);
        return ds->Fields(0).AsString();
    }
};

}  // namespace

TEST_F(GridDataSetModelTest, CellsShowDisplayAndEditTextsOfTheFields)
{
    auto ds = Open("select * from people order by id");
    ds->FieldByName("salary").SetDisplayFormat("0.00");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    // The last name matches no field of the query, yet it still takes a column, hence six columns
    // below.
    model.SetFieldNames({"name", "age", "born", "active", "salary", "missing"});
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 6);
    // Display and edit texts differ by the display format: 1234.5 under "0.00" is shown as
    // "1234,50" but offered for editing as "1234,5". Nulls show as empty text, the bit field
    // answers through its check state, and numbers align right while text aligns left.
    struct Case {
        int row, column, role;
        QVariant expected;
    } cases[] = {
        {0, 0, Qt::DisplayRole, "Анна"},
        {1, 1, Qt::DisplayRole, "40"},
        {0, 2, Qt::DisplayRole, "01.05.1994"},
        {1, 2, Qt::DisplayRole, ""},
        {0, 4, Qt::DisplayRole, "1234,50"},
        {0, 4, Qt::EditRole, "1234,5"},
        {1, 4, Qt::DisplayRole, ""},
        {0, 3, Qt::CheckStateRole, int(Qt::Checked)},
        {1, 3, Qt::CheckStateRole, int(Qt::Unchecked)},
        {2, 1, Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter)},
        {2, 0, Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter)},
        {2, 1, GridRole::Value, qlonglong(25)},
        {2, 0, GridRole::RecordNumber, 3},
        {2, 4, GridRole::FieldName, "salary"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.index(c.row, c.column).data(c.role), c.expected) << c.row << "," << c.column << " role " << c.role;
    // A bound name without a field keeps an empty column.
    EXPECT_FALSE(model.index(0, 5).data().isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "name");
    // Reading other rows never moved the data set.
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST_F(GridDataSetModelTest, WritesGoThroughTheFieldsAndPostWhenTheRecordMovesOn)
{
    auto ds = Open("select * from people order by id");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name", "age", "active"});
    // Writing to row 1 first moves the data set to record 2, then puts it into edit state. The new
    // age stays in the record buffer, so the model shows 41 while the table still holds 40.
    ASSERT_TRUE(model.setData(model.index(1, 1), "41"));
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(model.index(1, 1).data().toString(), "41");  // the pending value shows
    EXPECT_EQ(Stored("select age from people where id=2"), "40");
    // Another row: the first edit is posted on the way.
    ASSERT_TRUE(model.setData(model.index(2, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(Stored("select age from people where id=2"), "41");
    EXPECT_EQ(ds->RecNo(), 3);
    // No further move follows to post the second edit, so it is posted by hand before the query
    // looks for it.
    ds->Post();
    EXPECT_EQ(Stored("select active from people where id=3"), "False");
    // Immediate posting.
    model.SetImmediatePost(true);
    ASSERT_TRUE(model.setData(model.index(0, 0), "Алла"));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(Stored("select name from people where id=1"), "Алла");
    // An unchanged text is no edit at all.
    model.SetImmediatePost(false);
    // setData still answers true here: the text equals the stored name, so the request counts as
    // met without the data set leaving browse state.
    ASSERT_TRUE(model.setData(model.index(0, 0), "Алла"));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
}

// A refusal has to show in three places: the false result, one EditFailed message with some text
// in it, and an unchanged table. Editability is then taken away at column, field and model level
// in turn.
TEST_F(GridDataSetModelTest, RefusedWritesAreReportedAndReadOnlyColumnsAreNotEditable)
{
    auto ds = Open("select * from people order by id");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name", "age"});
    QStringList failed;
    QObject::connect(&model, &TDataSetModel::EditFailed, [&failed](const QString& m) { failed << m; });
    // The text is a word, which the smallint field cannot take as a number.
    EXPECT_FALSE(model.setData(model.index(0, 1), "сорок"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_FALSE(failed.first().isEmpty());
    EXPECT_EQ(Stored("select age from people where id=1"), "30");

    model.SetColumnReadOnly(0, true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "x"));
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    ds->FieldByName("age").SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    model.SetReadOnly(true);
    // Lifting the field's own lock first leaves the model-wide flag as the one reason why the cell
    // still cannot be edited.
    ds->FieldByName("age").SetReadOnly(false);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(GridDataSetModelTest, FollowsMovesInsertionsAndRereadsOfTheDataSet)
{
    auto ds = Open("select * from people order by id");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name"});
    QVector<int> moved;
    QObject::connect(&model, &TDataSetModel::CurrentRowChanged, [&moved](int row) { moved << row; });
    ds->Next();
    // The count is a lower bound because one move may be announced more than once; what matters is
    // the last row reported.
    ASSERT_GE(moved.size(), 1);
    EXPECT_EQ(moved.last(), 1);
    EXPECT_EQ(model.CurrentRow(), 1);

    // The pending record takes row 1 and pushes "Борис" down to row 2. Cancel takes the extra row
    // out again and brings him back to row 1.
    ds->Insert();  // before the current record
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.CurrentRow(), 1);
    ds->FieldByName("name").SetAsString("Глеб");
    EXPECT_EQ(model.index(1, 0).data().toString(), "Глеб");
    EXPECT_EQ(model.index(2, 0).data().toString(), "Борис");
    ds->Cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, 0).data().toString(), "Борис");

    ds->Append();
    ds->FieldByName("name").SetAsString("Дина");
    ds->Post();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(model.CurrentRow(), 0).data().toString(), "Дина");

    // This update bypasses the data set, so the model can show the new name only after Refresh has
    // read the records again.
    Conn.Execute("update people set name='Вероника' where id=3");
    ds->Refresh();
    EXPECT_EQ(model.index(2, 0).data().toString(), "Вероника");
    ds->Close();
    EXPECT_EQ(model.rowCount(), 0);
    // The model stays attached across Close and Open: it drops to no rows and then shows four, the
    // appended person included, without a second SetDataSet.
    ds->Open();
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(GridDataSetModelTest, AServerCursorIsFetchedOneWindowAtATime)
{
    MakeNumbers(5000);
    auto ds = Open("select * from nums order by id", TCursorLocation::Server);
    ds->SetCacheSize(50);
    TDataSetModel model;
    // The window is set before the data set is attached, so the very first row count is already
    // 200.
    model.SetFetchWindow(200);
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name", "amount"});
    EXPECT_EQ(model.rowCount(), 200);
    // The bound is loose on purpose: reading somewhat past the 200 rows is accepted, reading a
    // whole second window is not.
    EXPECT_LT(ds->FetchedRecordCount(), 400);
    // Painting a page reads nothing beyond it.
    for (int row = 0; row < 40; ++row)
        model.index(row, 0).data();
    EXPECT_LT(ds->FetchedRecordCount(), 400);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 400);
    // Row 399 is the last of the second window and holds the 400th record.
    EXPECT_EQ(model.index(399, 0).data().toString(), "n400");
    model.FetchAllRows();
    EXPECT_EQ(model.rowCount(), 5000);
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(GridDataSetModelTest, ARecordProviderShowsASubsetAndIsAskedAgainAfterChanges)
{
    auto ds = Open("select * from people order by id");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name"});
    // The provider returns record numbers, which become the rows in that order: records 1 and 3
    // are active, so row 1 is record 3 and record 2 has no row. It captures the data set pointer
    // by reference, so that variable must outlive the model; being declared first, it is destroyed
    // last.
    model.SetRecordProvider([&ds] {
        ds->SetIndexFieldNames("active");
        return ds->IndexedRecords({TVariant(true)});
    });
    EXPECT_EQ(TopTexts(model), (QStringList{"Анна", "Вера"}));
    EXPECT_EQ(model.RowOfRecord(2), -1);
    EXPECT_EQ(model.RecordOfRow(1), 3);
    ds->SetRecNo(2);
    // The current record is one the provider left out, so there is no row to report and the answer
    // is -1.
    EXPECT_EQ(model.CurrentRow(), -1);
    ds->Edit();
    ds->FieldByName("active").SetAsBoolean(true);
    // Posting makes the model ask the provider again. Record 2 is now active and lands between the
    // other two, so the current row turns from -1 into 1.
    ds->Post();
    EXPECT_EQ(TopTexts(model), (QStringList{"Анна", "Борис", "Вера"}));
    EXPECT_EQ(model.CurrentRow(), 1);
}

TEST_F(GridDataSetModelTest, ContentStyleColoursCellsByRecordAndColumn)
{
    auto ds = Open("select * from people order by id");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name", "age"});
    // Testing the column first keeps AsInteger away from the name texts. Ages 30 and 40 get the
    // colours, 30 being the lowest that does; for age 25 and for names the empty result leaves the
    // colour roles without a value.
    model.SetContentStyle([](const TGridStyleRequest& r) -> std::optional<TGridCellStyle> {
        if (r.Column == 1 && r.Value.AsInteger() >= 30)
            return TGridCellStyle{QColor(Qt::yellow), QColor(Qt::red), {}};
        return std::nullopt;
    });
    EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(model.index(2, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
}

TEST_F(GridDataSetModelTest, ValuesHandedOverByCellEditorsAreStoredAsTheyAre)
{
    auto ds = Open("select * from people order by id");
    TDataSetModel model;
    model.SetDataSet(ds.get());
    model.SetFieldNames({"name", "age", "born", "salary"});
    // With immediate posting each value reaches the table at once, so the query in the loop can
    // read it back.
    model.SetImmediatePost(true);
    // Values travel as typed variants, not as text. The null case reads back through coalesce, so
    // a stored null comes out as a visible word.
    const struct {
        int row, column;
        TVariant value;
        const char* sql;
        const char* stored;
    } cases[] = {
        {0, 1, TVariant(42), "select age from people where id=1", "42"},
        {0, 0, TVariant::Null(), "select coalesce(name, 'null') from people where id=1", "null"},
        {1, 2, TVariant::FromDateTime(EncodeDate(QDate(2001, 2, 3))), "select cast(born as text) from people where id=2",
         "2001-02-03"},
        {2, 3, TVariant(12.5), "select salary from people where id=3", "12.5"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(model.setData(model.index(c.row, c.column), ToQVariant(c.value))) << c.sql;
        // A decimal comma in the field's text is turned into a point, so "12,5" compares equal to
        // "12.5".
        EXPECT_EQ(Stored(QString::fromLatin1(c.sql)).replace(u',', u'.'), QString::fromLatin1(c.stored)) << c.sql;
    }
    // The same value again is no edit.
    ASSERT_TRUE(model.setData(model.index(0, 1), ToQVariant(TVariant(42))));
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
}
