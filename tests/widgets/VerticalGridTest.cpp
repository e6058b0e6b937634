// The record editor's vertical grid over a real SQLite data set: showing and following the
// current record, editing and posting, read-only rows, the customisation form, the layout file
// with its round trip and damaged copies, bands, and the MRU history text.

#include "EditorTestKeys.h"
#include "WidgetsTestApp.h"

#include "widgets/EditorDisplay.h"
#include "widgets/EditorKinds.h"
#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridCustomizeForm.h"
#include "widgets/VerticalGridLayout.h"
#include "widgets/VerticalGridLayoutFormat.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "util/UserInteraction.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace Format = VerticalGridLayoutFormat;

// Each test gets its own folder, database file and open data set, with record 1, Иванов, as the
// current one. The grids are local to the tests, so they are destroyed before the data set they
// show.
class VerticalGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WidgetsTestApp();
        Conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Folder.filePath("grid.db"));
        Conn.Open();
        // Several statements go in one call. The second client has a negative amount, an unset
        // flag and no birth date, so moving to it changes every row of the grid.
        Conn.Execute("create table clients (id integer primary key, name text(40), amount float, active yesno, born date);"
                     "insert into clients values (1, 'Иванов', 10.5, 1, '1980-05-01');"
                     "insert into clients values (2, 'Петров', -3, 0, null);");
        Data.SetConnection(&Conn);
        Data.SetCommandText("select * from clients order by id");
        Data.Open();
    }

    // Adds the same four rows, in the same order, to any grid. The layout tests depend on this: a
    // saved layout finds its rows by name, so a second grid needs the same names to take it over.
    void Generate(TVerticalGrid& grid)
    {
        TEditProperties amount;
        amount.Kind = TEditorKind::CalcEdit;
        TEditProperties active;
        active.Kind = TEditorKind::CheckBox;
        // The flag is stored as the number 1 or 0, so the box is given integers for its two states
        // and its value compares equal to an integer variant.
        active.ValueChecked = TVariant(qint64(1));
        active.ValueUnchecked = TVariant(qint64(0));
        TEditProperties born;
        born.Kind = TEditorKind::DateEdit;
        grid.AddEditorRow("row_CLIENTSNAME", "Фамилия", "name", TEditProperties{}, 1);
        grid.AddEditorRow("row_CLIENTSAMOUNT", "Сумма", "amount", amount, 2);
        grid.AddEditorRow("row_CLIENTSACTIVE", "Активен", "active", active, 3);
        grid.AddEditorRow("row_CLIENTSBORN", "Дата рождения", "born", born, 4);
    }

    // Puts the arrangement of all rows into one string, so that two grids can be compared at once.
    // A row reads name/parent@index, then " hidden" or " folded" where it applies, then h and the
    // height, with * in front of a category: "row_CLIENTSAMOUNT/@1h44" is a visible top-level row,
    // second in place, 44 high. Captions are not part of it.
    static QString Describe(TVerticalGrid& grid)
    {
        QStringList parts;
        // Each arg call fills the lowest-numbered places still open, so the order of the calls has
        // to match the numbering in the pattern.
        for (TVerticalGridRow* row : grid.FlatRows())
            parts << QStringLiteral("%1%2/%3@%4%5%6h%7")
                         .arg(row->IsCategory() ? "*" : "", row->Name(), row->Parent() ? row->Parent()->Name() : "")
                         .arg(row->Index())
                         .arg(row->Visible() ? "" : " hidden", row->Expanded() ? "" : " folded")
                         .arg(row->Height());
        return parts.join(QStringLiteral("; "));
    }

    // The order matters on the way out: the data set is destroyed before the connection, and the
    // connection before the folder, which deletes its files.
    QTemporaryDir Folder;
    TConnection Conn;
    TDataSet Data;
    TScopedDialogs Dialogs;
};

TEST_F(VerticalGridTest, ShowsTheCurrentRecordAndFollowsTheDataSet)
{
    TVerticalGrid grid;
    Generate(grid);
    grid.SetDataSet(&Data);
    grid.resize(400, 300);
    grid.show();
    // The name is found without regard to case. The row is kept for the whole test, because its
    // editor has to follow the data set by itself.
    TVerticalGridRow* name = grid.FindRow("ROW_clientsname");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Editor()->Value(), TVariant("Иванов"));
    EXPECT_EQ(grid.FindRow("row_CLIENTSAMOUNT")->Editor()->Value(), TVariant(10.5));
    EXPECT_EQ(grid.FindRow("row_CLIENTSACTIVE")->Editor()->Value(), TVariant(qint64(1)));
    EXPECT_EQ(grid.FindRow("row_CLIENTSBORN")->Editor()->Value().AsDateTime(), EncodeDate(QDate(1980, 5, 1)));

    Data.Next();
    EXPECT_EQ(name->Editor()->Value(), TVariant("Петров"));
    EXPECT_TRUE(grid.FindRow("row_CLIENTSBORN")->Editor()->Value().IsNull());

    Data.Edit();
    // Set on the field, not in the editor: the row must show the unposted value, and the stored
    // one again after Cancel.
    Data.FieldByName("name").SetAsString("Сидоров");
    EXPECT_EQ(name->Editor()->Value(), TVariant("Сидоров"));
    Data.Cancel();
    EXPECT_EQ(name->Editor()->Value(), TVariant("Петров"));

    // A closed data set has no current record, so the rows fall back to null instead of keeping
    // the last name.
    Data.Close();
    EXPECT_TRUE(name->Editor()->Value().IsNull());
}

TEST_F(VerticalGridTest, EditingWritesTheFieldAndCtrlEnterPosts)
{
    TVerticalGrid grid;
    Generate(grid);
    grid.SetDataSet(&Data);
    grid.resize(400, 300);
    grid.show();
    auto* name = static_cast<TTextEditor*>(grid.FindRow("row_CLIENTSNAME")->Editor());
    // With the old text selected, the first key replaces it; otherwise "abc" would be added to
    // "Иванов".
    name->LineEdit()->selectAll();
    KeyClicks(name->LineEdit(), "abc");
    // Typing alone starts the edit and writes the field; neither Enter nor leaving the row is
    // needed.
    EXPECT_EQ(Data.State(), TDataSetState::Edit);
    EXPECT_EQ(Data.FieldByName("name").AsString(), u"abc");

    auto* active = static_cast<TCheckBoxEditor*>(grid.FindRow("row_CLIENTSACTIVE")->Editor());
    // Иванов's flag is 1, so one click turns it to 0. It joins the edit already begun by typing.
    active->CheckBox()->click();
    EXPECT_EQ(Data.FieldByName("active").AsInteger(), 0);

    KeyClick(name->LineEdit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Data.State(), TDataSetState::Browse);
    // A data set of its own reads the table again, which proves that both changes were posted and
    // not just held in Data.
    TDataSet check(&Conn);
    check.SetCommandText("select name, active from clients where id = 1");
    check.Open();
    EXPECT_EQ(check.FieldByName("name").AsString(), u"abc");
    EXPECT_EQ(check.FieldByName("active").AsInteger(), 0);
}

TEST_F(VerticalGridTest, EscapeCancelsAndABadValueIsRefusedWithAMessage)
{
    TVerticalGrid grid;
    grid.AddEditorRow("row_NAME", "Фамилия", "name", TEditProperties{});
    grid.AddEditorRow("row_AMOUNT", "Сумма", "amount", TEditProperties{});  // plain text over a number
    grid.SetDataSet(&Data);
    grid.show();
    auto* name = static_cast<TTextEditor*>(grid.FindRow("row_NAME")->Editor());
    KeyClicks(name->LineEdit(), "x");
    EXPECT_EQ(Data.State(), TDataSetState::Edit);
    // Escape drops the whole edit: the state returns to Browse and the editor shows the stored
    // name again.
    KeyClick(name->LineEdit(), Qt::Key_Escape);
    EXPECT_EQ(Data.State(), TDataSetState::Browse);
    EXPECT_EQ(name->Value(), TVariant("Иванов"));

    auto* amount = static_cast<TTextEditor*>(grid.FindRow("row_AMOUNT")->Editor());
    amount->LineEdit()->clear();
    KeyClicks(amount->LineEdit(), "a");  // not a number: held back while typing
    EXPECT_TRUE(Dialogs->Records().isEmpty());
    // Committing is the moment when the bad text is refused: the call returns false, exactly one
    // message is recorded, and the editor goes back from "a" to the field's 10.5, shown with a
    // comma.
    EXPECT_FALSE(grid.CommitEdits());
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(amount->Value().AsString(), u"10,5") << "the field's value is shown again";
}

TEST_F(VerticalGridTest, TypingIntoAnEmptyDataSetInsertsARecord)
{
    Conn.Execute("delete from clients");
    // Reopened because the records were deleted behind the data set's back, over the connection.
    Data.Close();
    Data.Open();
    TVerticalGrid grid;
    Generate(grid);
    // Makes the first row unable to take the focus, so that FocusFirstRow has to pass it over and
    // return the amount row.
    grid.FindRow("row_CLIENTSNAME")->SetCanFocus(false);
    grid.SetDataSet(&Data);
    grid.resize(400, 300);
    grid.show();
    EXPECT_EQ(grid.FocusFirstRow(), grid.FindRow("row_CLIENTSAMOUNT")) << "the first row that can take the focus";

    // First the refusal: with inserting off, a key typed into the empty data set must neither
    // start a record nor leave a value in the editor.
    grid.SetInserting(false);
    auto* amount = static_cast<TCalcEditor*>(grid.FindRow("row_CLIENTSAMOUNT")->Editor());
    KeyClicks(amount->LineEdit(), "7");
    EXPECT_EQ(Data.State(), TDataSetState::Browse) << "no inserting allowed";
    EXPECT_TRUE(amount->Value().IsNull());

    grid.SetInserting(true);
    // A leftover 7 from the refused attempt would show up in the stored number, which is expected
    // to be exactly 42.
    KeyClicks(amount->LineEdit(), "42");
    EXPECT_EQ(Data.State(), TDataSetState::Insert);
    // Key_Enter with the keypad modifier is the Enter key of the number pad; it has to post with
    // Ctrl just as Key_Return does.
    KeyClick(amount->LineEdit(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(Data.State(), TDataSetState::Browse);
    TDataSet check(&Conn);
    check.SetCommandText("select amount from clients");
    check.Open();
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.FieldByName("amount").AsFloat(), 42.0);
}

TEST_F(VerticalGridTest, LookupRowChoosesAKeyFromItsListSource)
{
    Conn.Execute("create table cities (id integer primary key, name text(20), region text(20));"
                 "insert into cities values (7, 'Томск', 'Сибирь'), (9, 'Казань', 'Поволжье');"
                 "alter table clients add column city integer; update clients set city = 7 where id = 1");
    // The table gained a column after the data set was opened, so it is opened again to get the
    // city field.
    Data.Close();
    Data.Open();
    // Declared before the grid, as the row's properties keep a pointer to it and it has to outlive
    // the editors.
    TDataSet cities(&Conn);
    cities.SetCommandText("select * from cities order by id");
    cities.Open();
    TEditProperties lookup;
    lookup.Kind = TEditorKind::LookupComboBox;
    lookup.ListSource = &cities;
    // Both fields become columns of the drop-down list, but only the first one, the name, is shown
    // as the row's text.
    lookup.ListFieldNames = "name;region";
    EXPECT_EQ(EditorDisplayText(lookup, TVariant(qint64(9))), u"Казань");
    // A key with no record in the list gives an empty text rather than the number itself.
    EXPECT_EQ(EditorDisplayText(lookup, TVariant(qint64(5))), u"");

    TVerticalGrid grid;
    TVerticalGridRow* row = grid.AddEditorRow("row_CITY", "Город", "city", lookup);
    grid.SetDataSet(&Data);
    grid.show();
    auto* editor = static_cast<TLookupComboEditor*>(row->Editor());
    EXPECT_EQ(editor->Value(), TVariant(qint64(7)));
    EXPECT_EQ(editor->InputWidget()->property("text").toString(), u"Томск");
    editor->DropDown();
    ASSERT_EQ(editor->List()->model()->rowCount(), 2);
    EXPECT_EQ(editor->List()->model()->columnCount(), 2);
    // Rows count from 0, so this is the second city, Казань. The field receives its key 9, not its
    // name.
    editor->ChooseRow(1);
    EXPECT_EQ(Data.State(), TDataSetState::Edit);
    EXPECT_EQ(Data.FieldByName("city").AsInteger(), 9);
    EXPECT_EQ(cities.RecNo(), 1) << "the list source's cursor stays where it was";
}

TEST_F(VerticalGridTest, ReadOnlyRowsAndGridsRefuseEditing)
{
    TVerticalGrid grid;
    Generate(grid);
    grid.SetDataSet(&Data);
    TVerticalGridRow* name = grid.FindRow("row_CLIENTSNAME");
    // Concerns one row only: its editor becomes read-only and leaves the focus chain while the
    // amount stays editable. SetEditing(false) further down then locks every row of the grid.
    name->SetCanFocus(false);
    name->SetReadOnlyStyle(true);
    EXPECT_TRUE(name->Editor()->ReadOnly());
    EXPECT_EQ(name->Editor()->InputWidget()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(grid.FindRow("row_CLIENTSAMOUNT")->Editor()->ReadOnly());
    grid.SetEditing(false);
    for (TVerticalGridRow* row : grid.FlatRows())
        EXPECT_TRUE(row->Editor()->ReadOnly()) << row->Name().toStdString();
}

TEST_F(VerticalGridTest, LayoutComesBackFromItsBytes)
{
    TVerticalGrid grid;
    Generate(grid);
    // Added without a name; saving has to give it one, since the layout refers to rows by name.
    TVerticalGridRow* personal = grid.AddCategoryRow(QString(), "Личное");
    TVerticalGridRow* taken = grid.AddCategoryRow("dvg_CLIENTSrow1", "Занято");
    // Both rows go to place 0, so the one moved last ends up first: the name, then the birth date.
    // The category itself is moved to the top level's place 0 at the end.
    grid.MoveRow(grid.FindRow("row_CLIENTSBORN"), personal, 0);
    grid.MoveRow(grid.FindRow("row_CLIENTSNAME"), personal, 0);
    grid.MoveRow(taken, personal, 2);
    grid.MoveRow(personal, nullptr, 0);
    grid.FindRow("row_CLIENTSACTIVE")->SetVisible(false);
    grid.FindRow("row_CLIENTSAMOUNT")->SetHeight(44);
    taken->SetExpanded(false);
    const QByteArray bytes = SaveVerticalGridLayout(grid, "dvg_CLIENTS");
    // Saving writes the new name into the grid too. It is the layout's name plus "row" and the
    // first free number; the other category holds 1, so this one gets 2.
    EXPECT_EQ(personal->Name(), u"dvg_CLIENTSrow2") << "row1 was taken";
    // The header, 4 bytes for the description's length, the 11 characters of "dvg_CLIENTS" and one
    // record for each of the six rows, four editors and two categories.
    EXPECT_EQ(bytes.size(), Format::HeaderSize + 4 + 11 + 6 * Format::RecordSize);

    TVerticalGrid restored;
    // Only the editor rows are made here. Both categories, with their captions, must come out of
    // the bytes.
    Generate(restored);
    LoadVerticalGridLayout(restored, bytes);
    EXPECT_EQ(Describe(restored), Describe(grid));
    EXPECT_EQ(restored.FindRow("dvg_CLIENTSrow2")->Caption(), u"Личное");
    // The written-out text guards against a fault that changes both grids alike and so escapes the
    // comparison above.
    EXPECT_EQ(Describe(restored).toStdString(),
              "*dvg_CLIENTSrow2/@0h0; row_CLIENTSNAME/dvg_CLIENTSrow2@0h0; row_CLIENTSBORN/dvg_CLIENTSrow2@1h0; "
              "*dvg_CLIENTSrow1/dvg_CLIENTSrow2@2 foldedh0; row_CLIENTSAMOUNT/@1h44; row_CLIENTSACTIVE/@2 hiddenh0");

    const QString path = Folder.filePath("dvg_CLIENTS.vgvstore");
    SaveVerticalGridLayoutFile(grid, "dvg_CLIENTS", path);
    TVerticalGrid fromFile;
    Generate(fromFile);
    // A good file is loaded and stays on the disk, unlike a damaged one, which is deleted on
    // loading.
    EXPECT_TRUE(LoadVerticalGridLayoutFile(fromFile, path));
    EXPECT_EQ(Describe(fromFile), Describe(grid));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(VerticalGridTest, LayoutOfRemovedAndNewFieldsAppliesToTheRest)
{
    TVerticalGrid grid;
    Generate(grid);
    grid.MoveRow(grid.FindRow("row_CLIENTSBORN"), nullptr, 0);
    grid.FindRow("row_CLIENTSAMOUNT")->SetVisible(false);
    // Saved order: birth date 0, name 1, amount 2 and hidden, active 3.
    const QByteArray bytes = SaveVerticalGridLayout(grid, "dvg_CLIENTS");

    // The field "name" was removed; "phone" is new.
    TVerticalGrid changed;
    changed.AddEditorRow("row_CLIENTSAMOUNT", "Сумма", "amount", TEditProperties{});
    changed.AddEditorRow("row_CLIENTSACTIVE", "Активен", "active", TEditProperties{});
    changed.AddEditorRow("row_CLIENTSBORN", "Дата", "born", TEditProperties{});
    changed.AddEditorRow("row_CLIENTSPHONE", "Телефон", "phone", TEditProperties{});
    // The saved name row is passed over as the grid has none, and the new phone row keeps its own
    // settings. The expected order is what results from putting each saved row at its saved index
    // in turn: birth date to 0, amount to 2, then active to 3, which pushes the amount back to 1
    // and the phone to 2.
    LoadVerticalGridLayout(changed, bytes);
    EXPECT_EQ(Describe(changed).toStdString(),
              "row_CLIENTSBORN/@0h0; row_CLIENTSAMOUNT/@1 hiddenh0; row_CLIENTSPHONE/@2h0; row_CLIENTSACTIVE/@3h0");
}

// Works on its own copy, so the good bytes can serve every case. As many bytes are overwritten as
// are put in, so the length and all later offsets stay the same.
QByteArray Damaged(QByteArray bytes, int offset, const QByteArray& with)
{
    bytes.replace(offset, with.size(), with);
    return bytes;
}

// Gives the four bytes of a number with the lowest first, whatever the machine's own order: 6
// becomes 06 00 00 00 and -1 becomes four times FF.
QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

TEST_F(VerticalGridTest, DamagedLayoutIsRejectedWholeAndItsFileDeleted)
{
    TVerticalGrid source;
    Generate(source);
    source.AddCategoryRow("cat", "Категория");
    const QByteArray good = SaveVerticalGridLayout(source, "dvg_X");
    // Where the first record starts: after the header, the 4 length bytes and the 5 characters of
    // "dvg_X".
    const int records = Format::HeaderSize + 4 + 5;
    // Each case breaks one thing and names a part of the message it must cause. The grid has five
    // rows, so an announced count of 6 runs past the end, and so does 5 with the last byte
    // missing. The bad name length sits in the second record, behind a valid first one, to show
    // that checking is finished before anything is applied. The block type needs an explicit size
    // because it contains a zero byte.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } table[] = {
        {"empty", QByteArray(), "READCOUNT"},
        {"short header", good.left(9), "READCOUNT"},
        {"signature", Damaged(good, 0, "\x03"), "SIGNATURE"},
        {"block type", Damaged(good, 4, QByteArray("\x10\x00", 2)), "BLOCK TYPE"},
        {"description cut", good.left(Format::HeaderSize + 4 + 2), "Description"},
        {"description huge", Damaged(good, 10, Int32(0x7FFFFFFF)), "Description"},
        {"count negative", Damaged(good, 6, Int32(-1)), "out of range"},
        {"count huge", Damaged(good, 6, Int32(0x7FFFFFFF)), "out of range"},
        {"count past the end", Damaged(good, 6, Int32(6)), "announced"},
        {"record cut", good.left(good.size() - 1), "announced"},
        {"name length", Damaged(good, records + Format::RecordSize + Format::NameOffset, "\xC8"), "name length"},
        {"parent length", Damaged(good, records + Format::ParentOffset, "\x81"), "name length"},
    };
    const QString before = Describe(source);
    for (const auto& row : table) {
        SCOPED_TRACE(row.Name);
        // Written out instead of using EXPECT_THROW, because the message has to be examined too.
        try {
            LoadVerticalGridLayout(source, row.Bytes);
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutStreamError& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(row.Message))) << error.what();
        }
        EXPECT_EQ(Describe(source), before) << "nothing applied";

        // The same bytes once more from a file: here the error is turned into a false result and
        // the file is removed. It is written anew for each case and closed first so that the data
        // is on the disk.
        const QString path = Folder.filePath("damaged.vgvstore");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.Bytes);
        file.close();
        EXPECT_FALSE(LoadVerticalGridLayoutFile(source, path));
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_FALSE(LoadVerticalGridLayoutFile(source, Folder.filePath("missing.vgvstore")));

    // Indexes out of range and odd heights are passed over, not refused.
    QByteArray odd = Damaged(good, records + Format::IndexOffset, Int32(999));
    odd = Damaged(odd, records + Format::HeightOffset, Int32(-5));
    EXPECT_NO_THROW(LoadVerticalGridLayout(source, odd));
    EXPECT_EQ(source.FlatRows().first()->Name(), u"row_CLIENTSNAME");
}

TEST_F(VerticalGridTest, CustomisationFormHidesMovesAndGroupsRows)
{
    TVerticalGrid grid;
    Generate(grid);
    grid.resize(400, 300);
    grid.show();
    // Counts changes of the form's visibility; showing and hiding it once must give exactly 2.
    TSignalCounter visibility(&grid, &TVerticalGrid::CustomizationVisibleChanged);
    grid.ShowCustomization();
    ASSERT_TRUE(grid.CustomizationVisible());
    TVerticalGridCustomizeForm* form = grid.CustomizeForm();
    EXPECT_EQ(form->Tree()->topLevelItemCount(), 4);

    form->SelectRow(grid.FindRow("row_CLIENTSBORN"));
    // One place up: the birth date goes from 3 to 2 and changes places with the active row.
    form->MoveSelected(-1);
    EXPECT_EQ(grid.FindRow("row_CLIENTSBORN")->Index(), 2);

    form->SelectRow(grid.FindRow("row_CLIENTSAMOUNT"));
    // The category takes the place of the selected amount row, index 1, and pushes it to 2. It has
    // no name yet; that comes with saving a layout.
    TVerticalGridRow* category = form->NewCategory("Деньги");
    EXPECT_EQ(category->Index(), 1);
    EXPECT_TRUE(category->Name().isEmpty());

    // Grouping as a drop does it: the tree's arrangement goes to the grid.
    QTreeWidgetItem* amount = form->Tree()->topLevelItem(2);
    ASSERT_EQ(amount->text(0), u"Сумма");
    // Taking the item out hands it to the caller, and addChild gives it back to the tree, so
    // nothing leaks. The category is at 1, above the removed item, so its position does not shift.
    // Only ApplyTree carries the new arrangement over to the grid.
    form->Tree()->takeTopLevelItem(2);
    form->Tree()->topLevelItem(1)->addChild(amount);
    form->ApplyTree();
    EXPECT_EQ(grid.FindRow("row_CLIENTSAMOUNT")->Parent(), category);

    form->Tree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(grid.FindRow("row_CLIENTSNAME")->Visible());

    form->SelectRow(category);
    // Deleting a category keeps its rows: the amount returns to the top level at the place the
    // category had.
    form->DeleteSelectedCategory();
    EXPECT_EQ(grid.FindRow("row_CLIENTSAMOUNT")->Parent(), nullptr);
    EXPECT_EQ(grid.FindRow("row_CLIENTSAMOUNT")->Index(), 1);

    grid.HideCustomization();
    EXPECT_EQ(visibility.count(), 2);
}

TEST_F(VerticalGridTest, BandsPlaceRowsSideBySide)
{
    TVerticalGrid grid;
    for (int i = 0; i < 12; ++i)
        grid.AddEditorRow(QStringLiteral("row_%1").arg(i), QStringLiteral("Поле %1").arg(i), "name", TEditProperties{});
    // So low that twelve rows do not fit below one another, which makes the band style open
    // further columns.
    grid.resize(700, 130);
    grid.show();
    grid.SetLayoutStyle(TVerticalGridLayoutStyle::Bands);
    QSet<int> columns;
    for (TVerticalGridRow* row : grid.FlatRows())
        columns.insert(row->Editor()->parentWidget()->x());
    EXPECT_GT(columns.size(), 1);
    grid.SetLayoutStyle(TVerticalGridLayoutStyle::SingleRecord);
    columns.clear();
    for (TVerticalGridRow* row : grid.FlatRows())
        columns.insert(row->Editor()->parentWidget()->x());
    EXPECT_EQ(columns.size(), 1);
}

// An item is written whole with "\r\n" behind it or not at all. Items that contain a line break
// are skipped, as they would be read back as two.
TEST(MruHistoryTest, TextKeepsWholeItemsWithinItsLimit)
{
    const QString fifty(48, u'x');  // 48 characters + "\r\n" = 50
    // The edge lies between two cases: four items of 50 and one of 47 + 2 make 249 and fit, while
    // 48 + 2 would make 250 and does not. Writing stops at the first item too long, so "z" is
    // dropped as well, although 200 + 3 would still fit.
    const struct {
        const char* Name;
        QStringList Items;
        QString Expected;
    } table[] = {
        {"plain", {"a", "b"}, "a\r\nb\r\n"},
        {"line breaks left out", {"a", "b\nc", "d\re", "f"}, "a\r\nf\r\n"},
        {"empty", {}, ""},
        {"fits exactly",
         {fifty, fifty, fifty, fifty, QString(47, u'y')},
         QString(fifty + "\r\n").repeated(4) + QString(47, u'y') + "\r\n"},
        {"last ones go", {fifty, fifty, fifty, fifty, QString(48, u'y'), "z"}, QString(fifty + "\r\n").repeated(4)},
        {"one too long", {QString(300, u'q')}, ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.Name);
        const QString text = MruHistoryText(row.Items);
        EXPECT_EQ(text, row.Expected);
        EXPECT_LE(text.size(), MaxMruHistoryText);
    }
    // Reading back accepts a bare "\n" as well as "\r\n", and the empty piece between two breaks
    // gives no item.
    EXPECT_EQ(HistoryItems("a\r\nb\n\r\nc"), (QStringList{"a", "b", "c"}));
}

}  // namespace
