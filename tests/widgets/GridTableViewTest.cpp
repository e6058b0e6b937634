/*
 * Drives a TGridTableView over a small SQLite table and checks what a user would see of it: row
 * order, group captions, footer texts, filters, focus, key and header actions, and a windowed mode
 * over a server cursor. Settings go in through the view, and results are read back from its rows
 * model, from the QTreeView inside it and from the data set. Movement is checked in both
 * directions: moving the data set must move the focused row, and moving in the grid must move the
 * data set. Two cases build their own view over 3000 generated rows; the others share the
 * fixture's view.
 */
#include "GridTestSupport.h"
#include "widgets/GridRowsModel.h"
#include "widgets/TableView.h"
#include "widgets/TableViewParts.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include "widgets/GridNavigator.h"
#include <QKeyEvent>
#include <QMimeData>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

// GoogleTest builds a new fixture object for each test, and with it a new database file, so a test
// may update, insert or delete records without disturbing the next one.
class GridTableViewTest : public TGridTest {
protected:
    void SetUp() override
    {
        // Has to come first: the base class opens Conn on its file, and the statements below need
        // that connection.
        TGridTest::SetUp();
        Conn.Execute("create table sales (id integer primary key, city text(20), name text(20), amount float, day date)");
        // Expected values below lean on these figures. Глеб has no amount and Вера has no day; the
        // other amounts, 10, -5, 30, 20 and 0, add up to 55. Омск has three records worth 60, Тула
        // two worth -5, Пермь one worth 0.
        Conn.Execute("insert into sales values "
                     "(1,'Омск','Анна',10,'2024-01-01'),(2,'Тула','Борис',-5,'2024-01-02'),(3,'Омск','Вера',30,null),"
                     "(4,'Тула','Глеб',null,'2024-01-04'),(5,'Омск','Дина',20,'2024-01-05'),(6,'Пермь','Егор',0,'2024-01-06')");
        // Ordering by id makes record numbers equal to ids, so SetRecNo(5) means Дина as long as
        // no record is added or removed.
        Sales = Open("select * from sales order by id");
        View = std::make_unique<TGridTableView>();
        View->SetDataSet(Sales.get());
        View->BeginUpdate();
        // The order given here fixes the column numbers used by the tests: 0 city, 1 name, 2
        // amount, 3 day. The id gets no column.
        for (const char* f : {"city", "name", "amount", "day"})
            View->AddColumn(f);
        View->EndUpdate();
        View->resize(600, 400);
    }

    // Names of the record rows in display order, walking groups.
    QStringList Names(const QModelIndex& parent = {}) const
    {
        // A group row adds no name of its own; the method calls itself on the group's children, so
        // nested groups of any depth come out flat and in display order. For a record it reads
        // model column 1, the name, which also works while column 0 or others are hidden.
        QStringList names;
        TGridRowsModel* rows = View->RowsModel();
        for (int r = 0; r < rows->rowCount(parent); ++r) {
            QModelIndex index = rows->index(r, 0, parent);
            if (rows->RowKind(index) == TGridRowKind::Group)
                names += Names(index);
            else
                names << index.siblingAtColumn(1).data().toString();
        }
        return names;
    }

    // Declared before View because members are destroyed in reverse order: the view holds a plain
    // pointer to this data set and has to go first. Both go before the base class's connection.
    std::unique_ptr<TDataSet> Sales;
    std::unique_ptr<TGridTableView> View;
};

}  // namespace

TEST_F(GridTableViewTest, SortsByOneOrSeveralColumns)
{
    using S = TGridSortColumn;
    constexpr auto Asc = TGridSortOrder::Ascending;
    constexpr auto Desc = TGridSortOrder::Descending;
    // A null ranks below every number and date, so Глеб leads when amounts ascend and comes last
    // when they descend, and Вера leads by date. With two sort columns the second decides among
    // equals of the first: city ascending, amount descending gives Омск as 30, 20, 10.
    struct Case {
        const char* name;
        QVector<S> sorting;
        QStringList expected;
    } cases[] = {
        {"none", {}, {"Анна", "Борис", "Вера", "Глеб", "Дина", "Егор"}},
        {"amount, nulls first", {S{2, Asc}}, {"Глеб", "Борис", "Егор", "Анна", "Дина", "Вера"}},
        {"amount descending", {S{2, Desc}}, {"Вера", "Дина", "Анна", "Егор", "Борис", "Глеб"}},
        {"city then amount descending", {S{0, Asc}, S{2, Desc}}, {"Вера", "Дина", "Анна", "Егор", "Борис", "Глеб"}},
        {"city descending then name", {S{0, Desc}, S{1, Asc}}, {"Борис", "Глеб", "Егор", "Анна", "Вера", "Дина"}},
        {"date", {S{3, Asc}}, {"Вера", "Анна", "Борис", "Глеб", "Дина", "Егор"}},
    };
    for (const Case& c : cases) {
        // Each call replaces the earlier sorting, so the cases do not build on one another.
        View->SetSorting(c.sorting);
        EXPECT_EQ(Names(), c.expected) << c.name;
        EXPECT_EQ(View->Sorting(), c.sorting) << c.name;
    }
    // The focused record follows the data set through the sorted rows.
    View->show();
    View->SetSorting({S{2, Desc}});
    // Record 5 is Дина with 20. Descending, only Вера's 30 stands above it, hence row 1 and not
    // row 4, its place in the data set.
    Sales->SetRecNo(5);
    EXPECT_EQ(View->TreeView()->currentIndex().siblingAtColumn(1).data().toString(), "Дина");
    EXPECT_EQ(View->TreeView()->currentIndex().row(), 1);
}

TEST_F(GridTableViewTest, HeaderClicksSortAndShiftClicksAddColumns)
{
    // Emitting the header's signal takes the place of a mouse click and needs no visible window.
    // The first click on a column sorts it ascending; a second one turns the order round instead
    // of adding another entry.
    QHeaderView* header = View->TreeView()->header();
    emit header->sectionClicked(0);
    EXPECT_EQ(View->Sorting(), (QVector<TGridSortColumn>{{0, TGridSortOrder::Ascending}}));
    emit header->sectionClicked(0);
    EXPECT_EQ(View->Sorting(), (QVector<TGridSortColumn>{{0, TGridSortOrder::Descending}}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(GridTableViewTest, GroupsCarryTheirCountsAndGroupSummaries)
{
    // Grouping by city yields one top-level row per distinct city, in ascending order, with the
    // record count in brackets. Inside a group the records keep the data set's order as no sorting
    // is set yet.
    View->SetGrouping({0});
    TGridRowsModel* rows = View->RowsModel();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(TopTexts(*rows), (QStringList{"city : Омск (3)", "city : Пермь (1)", "city : Тула (2)"}));
    EXPECT_EQ(Names(), (QStringList{"Анна", "Вера", "Дина", "Егор", "Борис", "Глеб"}));
    EXPECT_EQ(rows->GroupRecordCount(rows->index(2, 0)), 2);
    // The default group summary of the views: a count of the first field, format "0".
    View->SetSummaries({{0, TGridSummaryKind::Count, TGridSummaryPosition::Group, "0"},
                        {2, TGridSummaryKind::Sum, TGridSummaryPosition::Group, ""}});
    EXPECT_EQ(rows->index(0, 0).data().toString(), "city : Омск (3, Сумма=60)");
    // Борис gives -5 and Глеб's null adds nothing, so the sum stays -5 while the record count is
    // still 2.
    EXPECT_EQ(rows->index(2, 0).data().toString(), "city : Тула (2, Сумма=-5)");
    // Nested groups: every level counts its own records; sorting applies inside the groups.
    Conn.Execute("update sales set name='Анна' where id in (3, 5)");
    Sales->Refresh();
    View->SetSorting({{2, TGridSortOrder::Descending}});
    View->SetGrouping({0, 1});
    ASSERT_EQ(rows->rowCount(), 3);
    // Taken after the last change of sorting and grouping, because a plain QModelIndex must not be
    // kept across a change of the model.
    const QModelIndex omsk = rows->index(0, 0);
    ASSERT_EQ(rows->rowCount(omsk), 1);
    EXPECT_EQ(rows->index(0, 0, omsk).data().toString(), "name : Анна (3, Сумма=60)");
    // Levels count from 0, so a group of the second grouping column is at level 1.
    EXPECT_EQ(rows->GroupLevel(rows->index(0, 0, omsk)), 1);
    const QModelIndex anna = rows->index(0, 0, omsk);
    EXPECT_EQ(rows->index(0, 3, anna).data().toString(), "");  // amount 30 first, its day is empty
    EXPECT_EQ(rows->index(0, 2, anna).data().toString(), "30");
    // Grouped columns are hidden; ungrouping shows them again.
    EXPECT_TRUE(View->TreeView()->isColumnHidden(0));
    View->SetGrouping({});
    EXPECT_FALSE(View->TreeView()->isColumnHidden(0));
    EXPECT_EQ(rows->rowCount(), 6);
}

TEST_F(GridTableViewTest, FooterSummariesIgnoreNulls)
{
    // Nulls are left out of the count and of the divisor: five amounts total 55, so the average is
    // 55 / 5 = 11, not 55 / 6. A summary with a format shows the bare number; one without gets its
    // caption in front, as in "Мин=-5". The format's point comes out as a comma.
    struct Case {
        TGridSummaryKind kind;
        int column;
        QString format;
        QString expected;
    } cases[] = {
        {TGridSummaryKind::Count, 2, "0", "5"},        {TGridSummaryKind::Sum, 2, "0.00", "55,00"},
        {TGridSummaryKind::Min, 2, "", "Мин=-5"},      {TGridSummaryKind::Max, 2, "", "Макс=30"},
        {TGridSummaryKind::Average, 2, "0.0", "11,0"}, {TGridSummaryKind::Count, 3, "", "Количество=5"},
        {TGridSummaryKind::Max, 1, "", "Макс=Егор"},
    };
    for (const Case& c : cases) {
        View->SetSummaries({{c.column, c.kind, TGridSummaryPosition::Footer, c.format}});
        EXPECT_EQ(View->FooterText(c.column), c.expected) << int(c.kind) << " " << c.column;
    }
    // Without a format of their own, sums and averages read like the column's cells; counts stay
    // plain; several summaries of one column stand one per line.
    Sales->FieldByName("amount").SetDisplayFormat(QStringLiteral(",0.00"));
    View->SetSummaries({{2, TGridSummaryKind::Sum, TGridSummaryPosition::Footer, ""},
                        {2, TGridSummaryKind::Average, TGridSummaryPosition::Footer, ""},
                        {2, TGridSummaryKind::Count, TGridSummaryPosition::Footer, ""}});
    EXPECT_EQ(View->FooterText(2), u"Сумма=55,00\nСреднее=11,00\nКоличество=5");
    Sales->FieldByName("amount").SetDisplayFormat(QString());
    // Over the filtered records only.
    View->SetSummaries({{2, TGridSummaryKind::Sum, TGridSummaryPosition::Footer, "0"}});
    // The filter comes after the summary and must still change it: only Омск's 10, 30 and 20 are
    // left, which make 60.
    View->SetFilters({{0, {"Омск"}, {}}});
    EXPECT_EQ(View->FooterText(2), "60");
}

TEST_F(GridTableViewTest, ColumnFiltersByValuesAndPatterns)
{
    // A filter holds a column number, a list of accepted display texts and a pattern; an empty
    // list or pattern sets no limit. A list with one empty text is something else: it accepts
    // cells that display nothing, here Глеб's null amount. In a pattern % stands for any run of
    // characters and _ for exactly one. Filters on several columns must all match.
    struct Case {
        const char* name;
        QVector<TGridColumnFilter> filters;
        QStringList expected;
    } cases[] = {
        {"one value", {{0, {"Тула"}, {}}}, {"Борис", "Глеб"}},
        {"two values", {{0, {"Тула", "Пермь"}, {}}}, {"Борис", "Глеб", "Егор"}},
        {"pattern with %", {{1, {}, "%р%"}}, {"Борис", "Вера", "Егор"}},
        {"pattern with _ ignoring case", {{1, {}, "_НН_"}}, {"Анна"}},
        {"empty display text", {{2, {""}, {}}}, {"Глеб"}},
        {"two columns", {{0, {"Омск"}, {}}, {1, {}, "%а"}}, {"Анна", "Вера", "Дина"}},
        {"nothing matches", {{0, {"Москва"}, {}}}, {}},
    };
    for (const Case& c : cases) {
        View->SetFilters(c.filters);
        EXPECT_EQ(Names(), c.expected) << c.name;
    }
    View->SetFilters({{0, {"Тула"}, {}}});
    // Switching filtering off shows all six records but keeps the filter itself, so switching it
    // on again brings back the two Тула records without another SetFilters.
    View->SetFilterActive(false);
    EXPECT_EQ(Names().size(), 6);
    View->SetFilterActive(true);
    EXPECT_EQ(Names().size(), 2);
    // The list of a column's texts covers the hidden records too; otherwise a filter list could
    // offer only what is already chosen.
    EXPECT_EQ(View->RowsModel()->DistinctTexts(0), (QStringList{"Омск", "Пермь", "Тула"}));
}

TEST_F(GridTableViewTest, GridModeShowsWindowsOfAServerCursorAndKeepsTheAnalyticsSettings)
{
    MakeNumbers(3000);
    // Declared before the view that points to it, so that it outlives the view. The server cursor
    // fetches records as they are needed.
    auto nums = Open("select * from nums order by id", TCursorLocation::Server);
    TGridTableView view;
    view.SetDataSet(nums.get());
    view.AddColumn("grp");
    view.AddColumn("name");
    // Windows of 300 rows. The sorting, grouping and footer set next are stored but not applied
    // while this mode is on.
    view.SetGridMode(true, 300);
    view.SetSorting({{1, TGridSortOrder::Descending}});
    view.SetGrouping({0});
    view.SetFooterVisible(true);
    EXPECT_EQ(view.RowsModel()->rowCount(), 300);
    // The upper bound shows that filling a window of 300 did not pull in all 3000 records.
    EXPECT_LT(nums->FetchedRecordCount(), 700);
    // Descending by text, "n999" would be on top, so "n1" proves that the cursor's own order is
    // shown.
    EXPECT_EQ(view.RowsModel()->index(0, 1).data().toString(), "n1");  // no sorting, no groups
    EXPECT_EQ(view.RowsModel()->RowKind(view.RowsModel()->index(0, 0)), TGridRowKind::Record);
    // Settings made meanwhile are kept for the analytics mode.
    view.SetFilters({{0, {"g1"}, {}}});
    EXPECT_EQ(view.RowsModel()->rowCount(), 300);
    ASSERT_TRUE(view.RowsModel()->CanFetchRows());
    // Appends one more window: 300 + 300 = 600 rows.
    view.RowsModel()->FetchRows();
    EXPECT_EQ(view.RowsModel()->rowCount(), 600);

    view.SetGridMode(false);
    EXPECT_EQ(view.Grouping(), QVector<int>{0});
    EXPECT_EQ(view.Sorting(), (QVector<TGridSortColumn>{{1, TGridSortOrder::Descending}}));
    ASSERT_EQ(view.RowsModel()->rowCount(), 1);
    // MakeNumbers sets grp to "g" plus id modulo 7. The ids with remainder 1 are 1, 8, ... 2997,
    // that is 1 + 7 * 428, so 429 records pass the filter and form a single group.
    EXPECT_EQ(view.RowsModel()->index(0, 0).data().toString(), "grp : g1 (429)");
    view.SetGridMode(true);
    view.SetGridMode(false);
    EXPECT_EQ(view.RowsModel()->rowCount(), 1);
}

TEST_F(GridTableViewTest, ColumnsCarryCaptionsWidthsVisibilityEditingAndDelegates)
{
    View->SetColumnCaption(1, "Имя");
    EXPECT_EQ(View->ColumnCaption(1), "Имя");
    View->SetColumnMinWidth(0, 80);
    // The minimum wins over a smaller requested width: 20 is raised to 80, both in the column's
    // own setting and in the header section.
    View->SetColumnWidth(0, 20);
    EXPECT_EQ(View->ColumnWidth(0), 80);
    EXPECT_EQ(View->TreeView()->header()->sectionSize(0), 80);
    View->SetColumnVisible(3, false);
    EXPECT_TRUE(View->TreeView()->isColumnHidden(3));
    View->SetColumnEditable(1, false);
    EXPECT_FALSE(View->RowsModel()->flags(View->RowsModel()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(View->RowsModel()->flags(View->RowsModel()->index(0, 2)) & Qt::ItemIsEditable);
    // A local object, so the view may use it but must not own or delete it.
    QStyledItemDelegate delegate;
    View->SetColumnDelegate(2, &delegate);
    EXPECT_EQ(View->TreeView()->itemDelegateForColumn(2), &delegate);
    // Field names are matched without regard to case.
    EXPECT_EQ(View->ColumnByField("AMOUNT"), 2);
    // Moves only the place on screen. Column 3 keeps its number, so the calls below still mean the
    // name by 1 and the amount by 2.
    View->MoveColumn(3, 0);
    EXPECT_EQ(View->ColumnVisualIndex(3), 0);
    // Best fit measures the header and the first rows.
    View->SetColumnWidth(1, 300);
    View->BestFit(1);
    EXPECT_LT(View->ColumnWidth(1), 300);
    EXPECT_GE(View->ColumnWidth(1), View->TreeView()->fontMetrics().horizontalAdvance("Борис"));
    // Without editing in the options nothing is editable.
    TGridTableOptions options = View->Options();
    options.Editing = false;
    View->SetOptions(options);
    EXPECT_FALSE(View->RowsModel()->flags(View->RowsModel()->index(0, 2)) & Qt::ItemIsEditable);
}

TEST_F(GridTableViewTest, KeyboardMovesToTheNextCellOnEnterAndSearchesIncrementally)
{
    View->show();
    QTreeView* tree = View->TreeView();
    tree->setFocus();
    tree->setCurrentIndex(View->RowsModel()->index(0, 0));
    // Sends the press straight to the tree and returns once it is handled, so the checks can
    // follow at once. The text matters for searching: the key code names a Latin key while the
    // typed letter is Cyrillic.
    auto key = [tree](int k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(tree, &press);
    };
    key(Qt::Key_Return);
    EXPECT_EQ(tree->currentIndex().column(), 1);
    // At the last column Enter goes on to the next record's first column.
    tree->setCurrentIndex(View->RowsModel()->index(0, 3));
    key(Qt::Key_Return);
    EXPECT_EQ(tree->currentIndex().row(), 1);
    EXPECT_EQ(tree->currentIndex().column(), 0);
    EXPECT_EQ(Sales->RecNo(), 2);
    // Typing finds the next row whose text in the focused column starts with the letters.
    tree->setCurrentIndex(View->RowsModel()->index(0, 1));
    // The two letters follow each other within the input interval and are joined to "гл", which
    // only Глеб starts with.
    key(Qt::Key_G, "г");
    key(Qt::Key_L, "л");
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(1).data().toString(), "Глеб");
    const int interval = QApplication::keyboardInputInterval();
    // Without a new search the letter would extend "гл" to "гла", which no name starts with. From
    // Глеб on row 3 no later name begins with "а" either, so the search has to go on from the top.
    QApplication::setKeyboardInputInterval(0);  // the next letter starts a new search
    key(Qt::Key_A, "а");
    // The interval belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setKeyboardInputInterval(interval);
    EXPECT_EQ(tree->currentIndex().siblingAtColumn(1).data().toString(), "Анна") << "wraps round";
    // Escape cancels a pending edit.
    ASSERT_TRUE(View->RowsModel()->setData(tree->currentIndex(), "Ада"));
    EXPECT_EQ(Sales->State(), TDataSetState::Edit);
    key(Qt::Key_Escape);
    EXPECT_EQ(Sales->State(), TDataSetState::Browse);
    EXPECT_EQ(Sales->FieldByName("name").AsString(), "Анна");
}

TEST_F(GridTableViewTest, InsertingFocusesTheFirstEditableCellOfTheNewRecord)
{
    TGridTableOptions options = View->Options();
    options.NewItemRow = true;
    View->SetOptions(options);
    // With the city locked, the first editable cell of the new record is in column 1.
    View->SetColumnEditable(0, false);
    View->show();
    View->InsertRecord();
    EXPECT_EQ(Sales->State(), TDataSetState::Insert);
    // The six stored records plus the one being inserted.
    EXPECT_EQ(View->RowsModel()->rowCount(), 7);
    EXPECT_EQ(View->TreeView()->currentIndex().column(), 1);
    ASSERT_TRUE(View->RowsModel()->setData(View->TreeView()->currentIndex(), "Жанна"));
    Sales->Post();
    // A second query reads the table itself, so the check does not rest on what Sales holds in
    // memory.
    auto check = Open("select count(*) from sales where name='Жанна'");
    EXPECT_EQ(check->Fields(0).AsInteger(), 1);
    // Without inserting allowed nothing happens.
    options.Inserting = false;
    View->SetOptions(options);
    View->InsertRecord();
    EXPECT_EQ(Sales->State(), TDataSetState::Browse);
}

TEST_F(GridTableViewTest, LongTextsWrapUpToFourLinesAndShortOnesKeepOneLine)
{
    // Row 0 keeps the short "Анна", row 1 gets a text of twelve words and row 2 one of three, to
    // compare heights in a column 60 pixels wide.
    Conn.Execute(
        "update sales set name='одно два три четыре пять шесть семь восемь девять десять одиннадцать двенадцать' where id=2");
    Conn.Execute("update sales set name='одно два три' where id=3");
    Sales->Refresh();
    View->SetColumnWidth(1, 60);
    // Heights come from visualRect, which gives an empty rectangle for items that are not visible.
    View->show();
    QTreeView* tree = View->TreeView();
    const int one = tree->visualRect(View->RowsModel()->index(0, 1)).height();
    const int two = tree->visualRect(View->RowsModel()->index(2, 1)).height();
    const int many = tree->visualRect(View->RowsModel()->index(1, 1)).height();
    const int line = tree->fontMetrics().lineSpacing();
    EXPECT_GT(two, one);
    EXPECT_GT(many, two);
    // The 8 pixels leave room around the four lines of text.
    EXPECT_LE(many, 4 * line + 8) << "at most four lines";
    TGridTableOptions options = View->Options();
    options.CellAutoHeight = false;
    View->SetOptions(options);
    // Without automatic height even the longest text gets the same row height as "Анна".
    EXPECT_EQ(tree->visualRect(View->RowsModel()->index(1, 1)).height(), one);
}

TEST_F(GridTableViewTest, AHeaderDroppedOnTheGroupByBoxGroupsByItsColumn)
{
    TGridTableOptions options = View->Options();
    options.GroupByBox = true;
    View->SetOptions(options);
    View->show();
    auto* box = View->findChild<TGridGroupByBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // Plays a drag by hand: an enter event and then a drop, both carrying the column number as
    // text. The mime data lives until the end of the call, and sendEvent has finished with each
    // event by then.
    auto drop = [box](const QByteArray& column) {
        QMimeData mime;
        mime.setData(TGridGroupByBox::kColumnMime, column);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    };
    drop("0");
    EXPECT_EQ(View->Grouping(), QVector<int>{0});
    // Three drops that must change nothing: a column already grouped, a number beyond the four
    // columns 0 to 3, and a text that is no number.
    drop("0");
    drop("17");
    drop("x");
    EXPECT_EQ(View->Grouping(), QVector<int>{0}) << "a column once, and nothing for a bad one";
    drop("1");
    EXPECT_EQ(View->Grouping(), (QVector<int>{0, 1}));
    // A click on a grouping column's button in the box ungroups it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* button = box->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // The button found is the one for column 0, so column 1 stays as the only grouping column.
    button->click();
    EXPECT_EQ(View->Grouping(), QVector<int>{1});
}

TEST_F(GridTableViewTest, GridModeAlwaysShowsAndHighlightsTheCurrentRecord)
{
    MakeNumbers(3000);
    auto nums = Open("select * from nums order by id", TCursorLocation::Server);
    TGridTableView view;
    view.resize(400, 300);
    view.SetDataSet(nums.get());
    view.AddColumn("grp");
    view.AddColumn("name");
    view.SetGridMode(true, 300);
    view.show();
    QApplication::processEvents();
    // Looks up the tree's current index afresh on each call and turns it into a source row, since
    // both change with every move.
    auto current = [&] { return view.RowsModel()->SourceRow(view.TreeView()->currentIndex()); };
    // The last record (Ctrl+End, the navigator's "last"): the grid goes there too.
    nums->Last();
    // Lets queued events run, so that the grid has caught up with the data set before the checks.
    QApplication::processEvents();
    EXPECT_EQ(nums->RecNo(), 3000);
    // Only a window of 300 rows was known before; going to the last record must extend the row
    // count instead of leaving the grid behind.
    EXPECT_EQ(view.RowsModel()->rowCount(), 3000) << "the rows known so far span the whole cursor";
    EXPECT_EQ(current(), view.DataModel()->CurrentRow());
    EXPECT_EQ(view.DataModel()->RecordOfRow(current()), 3000);
    EXPECT_EQ(view.FocusedRecord(), 3000);
    auto* position = view.Navigator()->findChild<QLabel*>();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), u"Запись 3000 из 3000");
    // The next move goes on from there, not from where the grid was.
    nums->Prior();
    QApplication::processEvents();
    EXPECT_EQ(nums->RecNo(), 2999);
    EXPECT_EQ(view.DataModel()->RecordOfRow(current()), 2999);
    // Moving in the grid moves the data set.
    view.SetFocusedRecord(10);
    EXPECT_EQ(nums->RecNo(), 10);
    EXPECT_EQ(view.DataModel()->RecordOfRow(current()), 10);
}

TEST_F(GridTableViewTest, AColumnFilterIsFollowedByTheNavigatorAndTheCurrentRecord)
{
    auto* position = View->Navigator()->findChild<QLabel*>();
    ASSERT_NE(position, nullptr);
    Sales->SetRecNo(2);  // Борис, Тула
    View->SetFilters({{0, {"Омск"}, {}}});
    // The record the filter hid is left for the first one shown; the navigator counts the shown.
    EXPECT_EQ(Sales->FieldByName("city").AsString(), u"Омск");
    EXPECT_EQ(Sales->FieldByName("name").AsString(), u"Анна");
    EXPECT_EQ(position->text(), u"Запись 1 из 3");
    // SetRecNo still counts all records of the data set, whereas the navigator counts the shown
    // ones: ids 1, 3 and 5 pass, so record 5 is the third of 3.
    Sales->SetRecNo(5);  // Дина, the third Омск record
    EXPECT_EQ(position->text(), u"Запись 3 из 3");
    // A record the filter keeps stays current when the filter changes.
    View->SetFilters({{0, {"Омск", "Тула"}, {}}});
    EXPECT_EQ(Sales->FieldByName("name").AsString(), u"Дина");
    // With no filter left, shown and stored positions agree again, and Дина is number 5 of 6.
    View->SetFilters({});
    EXPECT_EQ(position->text(), u"Запись 5 из 6");
}

TEST_F(GridTableViewTest, FocusStaysOnTheRecordAfterAnInsertIsPostedOrCancelled)
{
    View->show();
    QApplication::processEvents();
    // Reads the name on the tree's current row, whatever column has the focus. It takes top-level
    // rows only, which is enough because nothing is grouped here.
    auto focusedName = [&] { return View->RowsModel()->index(View->TreeView()->currentIndex().row(), 1).data().toString(); };
    Sales->SetRecNo(3);  // Вера
    QApplication::processEvents();
    ASSERT_EQ(focusedName(), u"Вера");
    View->InsertRecord();
    Sales->FieldByName("name").SetValue(TVariant(QStringLiteral("Жанна")));
    Sales->FieldByName("city").SetValue(TVariant(QStringLiteral("Омск")));
    Sales->Post();
    QApplication::processEvents();
    EXPECT_EQ(Sales->FieldByName("name").AsString(), u"Жанна");
    EXPECT_EQ(focusedName(), u"Жанна") << "the posted record keeps the focus";
    // A move to another record in between makes sure the cancelled insert returns to Борис and not
    // to the record posted last.
    Sales->SetRecNo(2);  // Борис
    QApplication::processEvents();
    View->InsertRecord();
    Sales->Cancel();
    QApplication::processEvents();
    EXPECT_EQ(Sales->FieldByName("name").AsString(), u"Борис");
    EXPECT_EQ(focusedName(), u"Борис") << "a cancelled insert gives the focus back to the record before it";
}

TEST_F(GridTableViewTest, FooterFollowsEveryChangeOfTheValues)
{
    View->SetSummaries({{2, TGridSummaryKind::Sum, TGridSummaryPosition::Footer, "0"}});
    EXPECT_EQ(View->FooterText(2), "55");
    // An edited value, a posted insertion and a deletion each bring a new sum.
    Sales->SetRecNo(1);
    Sales->Edit();
    Sales->FieldByName("amount").SetValue(TVariant(15.0));
    // The sum follows the edit before it is posted: 55 - 10 + 15 = 60. Posting must not count the
    // change a second time.
    EXPECT_EQ(View->FooterText(2), "60");
    Sales->Post();
    EXPECT_EQ(View->FooterText(2), "60");
    Sales->Append();
    Sales->FieldByName("amount").SetValue(TVariant(40.0));
    Sales->Post();
    EXPECT_EQ(View->FooterText(2), "100");
    // The appended record is still current, so this removes its 40 and the sum falls from 100 to
    // 60.
    Sales->Delete();
    EXPECT_EQ(View->FooterText(2), "60");
}
