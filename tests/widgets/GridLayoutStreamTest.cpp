/*
 * Checks that a table view's layout (columns, sorting, grouping, filters, summaries) survives
 * being written to bytes and read back, and that damaged bytes are refused without touching the
 * view. Views capture their settings into a layout structure, the stream functions turn that into
 * bytes and back, and applying it matches columns by field name. Tests build views over one shared
 * data set, so column indexes 0, 1 and 2 mean City, Name and Amount in each of them.
 */
#include "GridTestSupport.h"
#include "widgets/GridLayoutStream.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"
#include "util/Exceptions.h"

#include <QHeaderView>
#include <QTreeView>

namespace {

class GridLayoutStreamTest : public TGridTest {
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Conn.Execute("create table t (id integer primary key, City text(20), Name text(20), Amount float)");
        Conn.Execute("insert into t values (1,'Омск','Анна',10),(2,'Тула','Борис',5),(3,'Омск','Вера',7)");
        Data = Open("select * from t order by id");
    }

    // The views borrow the fixture's data set, so several can stand on it at once. They are locals
    // of the tests and are gone before the fixture frees it.
    std::unique_ptr<TGridTableView> MakeView()
    {
        auto view = std::make_unique<TGridTableView>();
        view->SetDataSet(Data.get());
        for (const char* f : {"City", "Name", "Amount"})
            view->AddColumn(f);
        return view;
    }

    // A layout that uses each section of the stream. Names are in upper case because the writer
    // stores them that way; with mixed case, the layout read back would not equal the one written.
    // Positions 2, 0 and 1 form a full order of the three columns.
    static TGridLayout Sample()
    {
        TGridLayout layout;
        layout.FooterVisible = true;
        layout.FilterActive = false;
        layout.Columns = {{"CITY", 2, 120, true}, {"NAME", 0, 90, false}, {"AMOUNT", 1, 60, true}};
        layout.Sorting = {{"AMOUNT", TGridSortOrder::Descending}, {"NAME", TGridSortOrder::Ascending}};
        layout.Grouping = {"CITY"};
        layout.Filters = {{"CITY", "О%", {"Омск", ""}}};
        layout.Summaries = {{"AMOUNT", TGridSummaryKind::Sum, TGridSummaryPosition::Footer, "0.00"},
                            {"CITY", TGridSummaryKind::Count, TGridSummaryPosition::Group, "0"}};
        return layout;
    }

    std::unique_ptr<TDataSet> Data;
};

// Overwrites two bytes in place, low byte first: 5000 is 0x1388, so 0x88 goes to the given offset
// and 0x13 after it. The array keeps its length, so the offset and the next one must lie inside
// it.
void PutU16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

}  // namespace

TEST_F(GridLayoutStreamTest, AViewsLayoutComesBackInAnotherView)
{
    auto view = MakeView();
    view->SetColumnWidth(0, 140);
    view->SetColumnVisible(1, false);
    view->MoveColumn(2, 0);
    // Sorting, grouping, filters and summaries go by the column index, which stays the same when a
    // column is moved: Amount is still 2 after MoveColumn put it in front.
    view->SetSorting({{2, TGridSortOrder::Descending}});
    view->SetGrouping({0});
    view->SetFilters({{0, {"Омск"}, {}}});
    view->SetSummaries({{2, TGridSummaryKind::Sum, TGridSummaryPosition::Footer, "0"}});
    view->SetFooterVisible(true);
    const QByteArray bytes = view->StoreLayout();
    // Field names are upper-cased inside, so a byte search finds them.
    EXPECT_TRUE(bytes.contains("AMOUNT"));
    EXPECT_FALSE(bytes.contains("Amount"));

    auto other = MakeView();
    other->RestoreLayout(bytes);
    TGridLayout restored = other->CaptureLayout();
    TGridLayout original = view->CaptureLayout();
    EXPECT_EQ(restored, original);
    EXPECT_EQ(other->ColumnWidth(0), 140);
    EXPECT_FALSE(other->ColumnVisible(1));
    EXPECT_EQ(other->ColumnVisualIndex(2), 0);
    // The filter keeps records 1 and 3, both in the same city, so grouping leaves one top row with
    // a count of 2, and the footer sums 10 and 7 to 17.
    EXPECT_EQ(other->RowsModel()->rowCount(), 1);
    EXPECT_EQ(other->RowsModel()->index(0, 0).data().toString(), "City : Омск (2)");
    EXPECT_EQ(other->FooterText(2), "17");
}

TEST_F(GridLayoutStreamTest, TheStreamRoundTripsAndSkipsColumnsTheViewNoLongerHas)
{
    const TGridLayout layout = Sample();
    const QByteArray bytes = WriteGridLayout(layout);
    EXPECT_EQ(ReadGridLayout(bytes), layout);
    TGridLayout lower = layout;
    // The writer upper-cases names, so this spelling gives exactly the same bytes.
    lower.Columns[0].FieldName = "city";
    EXPECT_EQ(WriteGridLayout(lower), bytes);

    TGridLayout gone = layout;
    gone.Columns << TGridLayoutColumn{"REMOVED", 3, 50, true};
    gone.Columns[0].Position = 0;
    gone.Sorting << TGridLayoutSort{"REMOVED", TGridSortOrder::Ascending};
    auto view = MakeView();
    view->ApplyLayout(gone);
    // The sort on the unknown column is dropped and the two on known columns stay, while the width
    // of the City column is still taken over.
    EXPECT_EQ(view->Sorting().size(), 2);
    EXPECT_EQ(view->ColumnWidth(0), 120);
}

TEST_F(GridLayoutStreamTest, DamagedStreamsAreRefusedWithTheCheckThatFailed)
{
    const QByteArray good = WriteGridLayout(Sample());
    // Every shortened stream fails cleanly.
    for (int size = 0; size < good.size(); ++size)
        EXPECT_THROW(ReadGridLayout(good.left(size)), EReadError) << size;

    // The damage below is aimed by offset. A column starts with a two-byte name length, then come
    // the name's bytes, so the position sits 6 bytes after the column's start. The name length
    // here must match the first column of the sample, or the later cases would hit other fields.
    const int firstColumn = GridLayoutFormat::kHeaderSize;  // name length of the first column
    const int nameLength = 4;                               // "CITY"
    const int position = firstColumn + 2 + nameLength;
    // Each case breaks one field, and the expected message tells which check caught it. Name
    // length 4000 is within the 4096 limit but runs past the end, while 5000 is refused for the
    // limit itself. Position 7 is out of range for three columns, nine sorts are more than the
    // columns can have, and the byte 0xFF cannot occur in UTF-8.
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        const char* message;
    } cases[] = {
        {"signature", [](QByteArray& b) { b[0] = 'X'; }, "bad signature"},
        {"version", [](QByteArray& b) { PutU16(b, 4, 2); }, "unknown version 2"},
        {"flags", [](QByteArray& b) { PutU16(b, 6, 0x80); }, "unknown flags"},
        {"column count", [](QByteArray& b) { PutU16(b, 8, 5000); }, "column count 5000"},
        {"more sorts than columns", [](QByteArray& b) { PutU16(b, 10, 9); }, "more sort"},
        {"summary count", [](QByteArray& b) { PutU16(b, 16, 300); }, "summary count 300"},
        {"empty name", [&](QByteArray& b) { PutU16(b, firstColumn, 0); }, "empty column name"},
        {"name past the end", [&](QByteArray& b) { PutU16(b, firstColumn, 4000); }, "stream ends inside column name"},
        {"name over the limit", [&](QByteArray& b) { PutU16(b, firstColumn, 5000); }, "longer than 4096"},
        {"not UTF-8", [&](QByteArray& b) { b[firstColumn + 2] = char(0xFF); }, "not UTF-8"},
        {"position", [&](QByteArray& b) { PutU16(b, position, 7); }, "column position 7"},
        {"width", [&](QByteArray& b) { b[position + 4] = 1; }, "column width"},
        {"visibility", [&](QByteArray& b) { b[position + 6] = 2; }, "visibility 2"},
        {"trailing byte", [](QByteArray& b) { b.append('\0'); }, "bytes after the end"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's damage never hides behind another's.
        QByteArray bytes = good;
        c.damage(bytes);
        try {
            ReadGridLayout(bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith("Grid layout: ")) << c.name;
        }
    }
    // Every single flipped byte either reads or fails with the layout's error, never worse.
    for (int at = 0; at < good.size(); ++at) {
        QByteArray bytes = good;
        // The XOR mask is not zero, so the byte is sure to change. An exception of another type is
        // not caught here and fails the test.
        bytes[at] = char(bytes[at] ^ 0x5A);
        try {
            ReadGridLayout(bytes);
        } catch (const EReadError&) {
        }
    }
    // A damaged stream leaves the view as it was.
    auto view = MakeView();
    view->SetSorting({{1, TGridSortOrder::Ascending}});
    QByteArray bad = good;
    // The cut is at the very end, so the stream has to be read to its last byte before anything is
    // applied; otherwise the new sorting or grouping would already show in the view.
    bad.chop(1);
    EXPECT_THROW(view->RestoreLayout(bad), EReadError);
    EXPECT_EQ(view->Sorting(), (QVector<TGridSortColumn>{{1, TGridSortOrder::Ascending}}));
    EXPECT_TRUE(view->Grouping().isEmpty());
}

TEST_F(GridLayoutStreamTest, TextsOverTheLimitAreNotWritten)
{
    TGridLayout layout;
    // The 5000-letter name is over the 4096 limit that the reader enforces, so the writer refuses
    // it instead of producing bytes that could not be read back.
    layout.Columns = {{QString(5000, u'x'), 0, 10, true}};
    EXPECT_THROW(WriteGridLayout(layout), EWriteError);
}

TEST_F(GridLayoutStreamTest, ALayoutAppliedAgainLaysTheRowsOutOnlyForWhatItChanges)
{
    auto view = MakeView();
    const TGridLayout layout = Sample();
    view->ApplyLayout(layout);
    const QString caption = view->RowsModel()->index(0, 0).data().toString();
    const TGridLayout applied = view->CaptureLayout();
    EXPECT_TRUE(caption.startsWith("City : Омск")) << caption.toStdString();
    // Counting starts after the first ApplyLayout, so the rows laid out by that call do not enter
    // the count.
    int rebuilt = 0;
    QObject::connect(view->RowsModel(), &TGridRowsModel::RowsRebuilt, [&rebuilt] { ++rebuilt; });
    // The same layout again (each opening of an object applies its layout): nothing to do, and
    // the grouped column stays hidden behind its group rows.
    view->ApplyLayout(layout);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(view->CaptureLayout(), applied);
    EXPECT_TRUE(view->TreeView()->isColumnHidden(0));
    EXPECT_EQ(view->RowsModel()->index(0, 0).data().toString(), caption);
    // Only the sorting changed: the rows are laid out once, the grouping kept.
    TGridLayout resorted = layout;
    resorted.Sorting = {{"NAME", TGridSortOrder::Descending}};
    view->ApplyLayout(resorted);
    // The counter was not reset: it was 0 after the repeated layout, so 1 means one rebuild for
    // the new sorting.
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(view->Grouping(), QVector<int>{0});
    EXPECT_TRUE(view->TreeView()->isColumnHidden(0));
    EXPECT_EQ(view->Sorting(), (QVector<TGridSortColumn>{{1, TGridSortOrder::Descending}}));
}
