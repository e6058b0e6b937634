// The grid view store on real views: naming, choosing and deleting layouts in the view-name box,
// following the active level, and layouts coming back after a restart.

#include "ViewStoreSupport.h"

#include <QFile>
#include <QTabWidget>

#include <sys/stat.h>

namespace {

// The entry for the layout generated from the object's fields. The leading space belongs to the
// name, and this entry stands first in the box.
const QString Plain = QStringLiteral(" Простой список");
// What Describe returns for the default fields of Start before anything is changed.
const char* Generated = "group ; sort ; columns id,client,title,amount";

class ViewStore : public TViewStoreTest {
protected:
    // The orders grouped by client, sorted by title descending, the footer on.
    void Arrange()
    {
        // Sets exactly what Arranged spells out; needs a started run with the orders' default
        // columns.
        TGridTableView& view = View();
        view.SetGrouping({Column("client")});
        view.SetSorting({{Column("title"), TGridSortOrder::Descending}});
        view.SetFooterVisible(true);
    }
    static constexpr const char* Arranged = "group client; sort title-; columns id,client,title,amount; footer";
};

TEST_F(ViewStore, ANewNameKeepsThePresentLayoutAndChoosingBringsEitherBack)
{
    Start();
    // A run without a store file offers the plain entry and nothing else.
    EXPECT_EQ(BoxItems(), QStringList{Plain});
    EXPECT_EQ(BoxText(), Plain);
    EXPECT_EQ(Describe().toStdString(), Generated);

    Arrange();
    Type("По клиентам");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "По клиентам"}));
    EXPECT_EQ(BoxText(), u"По клиентам");
    EXPECT_EQ(Describe().toStdString(), Arranged) << "naming does not change what is shown";

    Choose(Plain);
    EXPECT_EQ(Describe().toStdString(), Generated);
    EXPECT_EQ(BoxText(), Plain);
    Choose("По клиентам");
    EXPECT_EQ(Describe().toStdString(), Arranged);

    // Changes to a named layout are kept when it is left.
    View().SetColumnVisible(Column("amount"), false);
    Choose(Plain);
    Choose("По клиентам");
    EXPECT_EQ(Describe().toStdString(), "group client; sort title-; columns id,client,title; footer");
    // Naming and switching layouts asks the user nothing.
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

TEST_F(ViewStore, ThePlainListBringsBackTheGeneratedWidthsOfColumnsALayoutWidenedAndHid)
{
    Start();
    // Kept as raw layout bytes, since Describe says nothing about widths.
    const QByteArray generated = View().StoreLayout();
    const int client = Column("client");
    const int width = View().ColumnWidth(client);
    View().SetColumnWidth(client, width + 700);
    // The column is hidden after being widened, so its width can no longer be seen on screen when
    // the layout is taken.
    View().SetColumnVisible(client, false);
    Type("Без клиента");
    Choose(Plain);
    EXPECT_EQ(View().ColumnWidth(client), width);
    // Byte equality covers the whole stored layout and not just the one width.
    EXPECT_EQ(View().StoreLayout(), generated);
    Choose("Без клиента");
    View().SetColumnVisible(client, true);
    EXPECT_EQ(View().ColumnWidth(client), width + 700) << "a column shown again keeps the width it had";
}

TEST_F(ViewStore, EmptyingTheBoxDeletesTheCurrentLayout)
{
    Start();
    Arrange();
    Type("Первый");
    View().SetGrouping({});  // captured into "Первый" when it is left
    // A new name leaves "Первый", which stores the removed grouping there, and starts from what is
    // shown. The new entry goes into the box in name order, before "Первый".
    Type("Второй");
    ASSERT_EQ(BoxItems(), (QStringList{Plain, "Второй", "Первый"}));

    // Confirming an empty text deletes the layout shown, here "Второй", and goes back to the plain
    // list.
    Type("");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Первый"}));
    EXPECT_EQ(BoxText(), Plain);
    EXPECT_EQ(Describe().toStdString(), Generated);
    EXPECT_EQ(Run->Store->CurrentList()->Find("Второй"), nullptr);

    // With " Простой список" shown, an empty box deletes nothing.
    Type("");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Первый"}));
    Choose("Первый");
    // No grouping, but still the sorting and the footer: the state at the moment "Первый" was
    // left, not the one it was named with.
    EXPECT_EQ(Describe().toStdString(), "group ; sort title-; columns id,client,title,amount; footer");
}

TEST_F(ViewStore, NamesThatDifferInCaseAreOneLayout)
{
    Start();
    Arrange();
    Type("Мой вид");
    Choose(Plain);
    // The plain list is on screen at this point, so treating the text as a new name would have
    // stored that layout and Describe would not give Arranged.
    Type("МОЙ ВИД");
    EXPECT_EQ(Describe().toStdString(), Arranged) << "the stored layout is shown, not a new one made";
    // The spelling first given is kept in the list and shown in the box.
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Мой вид"}));
    EXPECT_EQ(BoxText(), u"Мой вид");
    // The plain entry is found regardless of case too, and no layout of that name is added.
    Type(" простой СПИСОК");
    EXPECT_EQ(Describe().toStdString(), Generated);
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Мой вид"}));
}

TEST_F(ViewStore, EachGridViewHasItsOwnListAndLeavingOneCapturesItsLayout)
{
    Start();
    Arrange();
    Type("A");
    View().SetSorting({});  // changed after naming: kept when the level is left

    // Changing the active level takes the layout of the view being left and fills the box from the
    // list of the new one.
    Show("clients");
    EXPECT_EQ(Run->Store->CurrentGridView(), u"gv_clients");
    EXPECT_EQ(BoxItems(), QStringList{Plain});
    View("clients").SetSorting({{Column("name", "clients"), TGridSortOrder::Descending}});
    Type("Клиенты по имени");

    Show("orders");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "A"}));
    EXPECT_EQ(BoxText(), u"A");
    // The sorting is gone although "A" was named with it, which shows that leaving the level
    // stored the change.
    EXPECT_EQ(Describe().toStdString(), "group client; sort ; columns id,client,title,amount; footer");
    Show("clients");
    EXPECT_EQ(BoxText(), u"Клиенты по имени");
    // The clients' layout was stored in the same way when the orders were shown again.
    EXPECT_EQ(Describe("clients").toStdString(), "group ; sort name-; columns id,name");
}

TEST_F(ViewStore, LayoutsComeBackAfterARestart)
{
    Start();
    Arrange();
    Type("По клиентам");
    Choose(Plain);
    // Made from the plain list, so this layout differs from the generated one in the missing id
    // column alone.
    View().SetColumnVisible(Column("id"), false);
    Type("Без кода");
    Show("clients");  // leaving the orders captures "Без кода"
    Stop();
    ASSERT_TRUE(QFile::exists(StoreFile()));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(StoreFile()).constData(), &status), 0);
    // The store file must be readable and writable by its owner and closed to everyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    Start();
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Без кода", "По клиентам"}));
    EXPECT_EQ(BoxText(), u"Без кода") << "the layout shown at the end is shown again";
    // The layout is applied during Start, with nothing chosen in the box.
    EXPECT_EQ(Describe().toStdString(), "group ; sort ; columns client,title,amount");
    Choose("По клиентам");
    EXPECT_EQ(Describe().toStdString(), Arranged);
    Choose(Plain);
    // The plain list is the layout generated in this run, although a stored one was applied first.
    EXPECT_EQ(Describe().toStdString(), Generated);
    Show("clients");
    // The clients never had a named layout, so nothing about them was written.
    EXPECT_EQ(BoxItems(), QStringList{Plain});
}

TEST_F(ViewStore, WithoutNamedLayoutsNoFileIsKept)
{
    {
        // The inner block closes the file before the store reads it.
        QFile old(StoreFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray());  // an empty file: an empty store
    }
    Start();
    Stop();
    EXPECT_FALSE(QFile::exists(StoreFile())) << "the old file is deleted";

    Start();
    // A layout named and then deleted leaves the list with no names, which counts as nothing to
    // store.
    Type("Ненадолго");
    Type("");
    Stop();
    EXPECT_FALSE(QFile::exists(StoreFile()));
    EXPECT_TRUE(QDir(Program).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file left";
}

TEST_F(ViewStore, AFieldAddedAfterTheLayoutWasStoredIsHiddenWhenItIsApplied)
{
    Start();
    // A moved column makes it visible later that the stored layout was really applied.
    View().MoveColumn(Column("amount"), 0);
    Type("Сумма первой");
    Stop();

    // The objects now generate the note column too.
    Start("select * from orders order by id", {"id", "client", "title", "amount", "note"});
    EXPECT_EQ(BoxText(), u"Сумма первой");
    // The note column is new to the stored layout and is hidden, not appended where the user did
    // not put it.
    EXPECT_EQ(Describe().toStdString(), "group ; sort ; columns amount,id,client,title");
    Choose(Plain);
    // The plain list comes from the fields of this run and therefore shows the new column.
    EXPECT_EQ(Describe().toStdString(), "group ; sort ; columns id,client,title,amount,note");
    // Once applied, the layout knows the column: shown by the user, it stays.
    Choose("Сумма первой");
    // Leaving the layout stores it again, now with note in it, so the column counts as known when
    // the layout is next applied.
    View().SetColumnVisible(Column("note"), true);
    Choose(Plain);
    Choose("Сумма первой");
    EXPECT_EQ(Describe().toStdString(), "group ; sort ; columns amount,id,client,title,note");
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

TEST_F(ViewStore, ARemovedFieldIsDroppedAndAnActiveFilterSwitchedOffWithOneWarning)
{
    const QString warning = QStringLiteral("Состав полей изменился. Фильтр отключен.");
    Start();
    // The filter is on client, a field that stays; losing a different field is enough to switch it
    // off.
    View().SetFilters({{Column("client"), {"Анна"}, {}}});
    Type("Анна");
    Choose(Plain);
    Type("Без фильтра");
    // Makes the filtered layout the current one, so the next Start applies it without any choice
    // by the user.
    Choose("Анна");
    Show("clients");
    Stop();

    // The amount field is gone from the object and its data set.
    Start("select id, client, title, note from orders order by id", {"id", "client", "title"});
    EXPECT_EQ(BoxText(), u"Анна");
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, warning);
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Warning);
    EXPECT_FALSE(View().FilterActive());
    // All four orders are listed, where the filter would have left the two of "Анна".
    EXPECT_EQ(View().RowsModel()->rowCount(), 4) << "the filter is off";

    // The layout was taken again without the field: no second warning.
    Choose(Plain);
    Choose("Анна");
    // This layout also names the lost field, but it has no filter to switch off and so gives no
    // warning.
    Choose("Без фильтра");
    EXPECT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Describe().toStdString(), "group ; sort ; columns id,client,title");
}

TEST_F(ViewStore, DetailTabsDoNotSwitchTheLayoutList)
{
    Start();
    Arrange();
    Type("A");
    TGridTableView& view = View();
    // Opens the details under an order. With two detail levels they come as tabs, which the cast
    // below relies on.
    view.ExpandRecord(1);
    auto* tabs = qobject_cast<QTabWidget*>(view.DetailWidget(1));
    ASSERT_NE(tabs, nullptr);
    // Goes to the payments and back, so that a store reacting to detail views would have had the
    // chance to switch lists.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    if (auto* payments = qobject_cast<TGridTableView*>(tabs->widget(1)))
        payments->setFocus();
    EXPECT_EQ(Run->Store->CurrentGridView(), u"gv_orders");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "A"}));
    EXPECT_EQ(BoxText(), u"A");
    // The orders' list is the only one; neither detail view nor the clients, which were not shown,
    // has got one.
    EXPECT_EQ(Run->Store->StoreList()->Count(), 1) << "no list for a detail view";
}

TEST_F(ViewStore, AStoredLayoutThatCannotBeReadIsDroppedAndThePlainListShown)
{
    Start();
    Arrange();
    Type("Испорчен");
    // Named last, so it is the current layout at the end and the next Start does not touch the
    // damaged one.
    Type("Цел");
    Show("clients");
    Stop();
    // The layout stream of "Испорчен" damaged in the file; its name and size stay right.
    QFile file(StoreFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The first match belongs to "Испорчен", because layouts are written in name order and it
    // comes before "Цел".
    const int at = bytes.indexOf("GMDL");
    ASSERT_GT(at, 0);
    // One byte is changed in place, so the headers and sizes around it still fit and the file
    // itself loads.
    bytes[at] = 'X';
    file.seek(0);
    file.write(bytes);
    file.close();

    Start();
    // The damage shows when the layout is applied: it is removed from the list and the plain list
    // takes its place, without an exception.
    Choose("Испорчен");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Цел"}));
    EXPECT_EQ(BoxText(), Plain);
    EXPECT_EQ(Describe().toStdString(), Generated);
    Choose("Цел");
    // The other layout in the same list is unaffected.
    EXPECT_EQ(Describe().toStdString(), Arranged);
}

TEST_F(ViewStore, ALayoutThatCannotBeStoredIsDroppedAndThePlainListShown)
{
    Start();
    Arrange();
    Type("Цел");
    // A filter value longer than the layout stream holds.
    View().SetFilters({{Column("title"), {QString(5000, u'ы')}, {}}});
    Type("Слишком длинный");
    EXPECT_EQ(BoxItems(), (QStringList{Plain, "Цел"}));
    EXPECT_EQ(BoxText(), Plain);
    EXPECT_EQ(Describe().toStdString(), Generated);
    // Describe does not report filters, so their removal is checked separately.
    EXPECT_TRUE(View().Filters().isEmpty());
    Choose("Цел");
    EXPECT_EQ(Describe().toStdString(), Arranged) << "the layout left before keeps what it had";
}

TEST_F(ViewStore, LoadRefusesADamagedFileAndNeedsAGrid)
{
    // No SetGrid call has been made, and Load checks for the grid before anything else can matter.
    TGridViewStore unbound;
    try {
        unbound.Load();
        ADD_FAILURE() << "loaded without a grid";
    } catch (const EAssertionFailed& error) {
        EXPECT_EQ(error.Message(), u"Грид не установлен!");
    }

    {
        QFile file(StoreFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Eleven bytes cover the signature, type and count (10 bytes), so the signature check
        // refuses the file and not the check for its length.
        file.write("not a store");
    }
    try {
        Start();
        ADD_FAILURE() << "a damaged file loaded";
    } catch (const ELayoutStreamError& error) {
        EXPECT_EQ(error.Message(), u"STREAM SIGNATURE ERROR");
    }
    // Load threw inside Start before SetActive was reached. Run was assigned at the beginning of
    // Start and can still be examined here.
    EXPECT_FALSE(Run->Store->Active());
}

TEST_F(ViewStore, TheFileLivesInTheProgramFolderOnlyWhenThatTakesFiles)
{
    // An ordinary file whose path is then given as a folder, a case that a plain check for
    // existence would let through.
    QFile plainFile(FDir.filePath("a-file"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const struct {
        const char* Name;
        QString Folder;
        QString Expected;
    } table[] = {
        {"the program folder", Program, Program},
        {"a folder that does not exist", FDir.filePath("gone") + u'/', UserFolder},
        {"a file where the folder should be", FDir.filePath("a-file") + u'/', UserFolder},
        {"no folder given", QString(), UserFolder},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.Name);
        // Choosing the folder needs no grid and no loaded file.
        TGridViewStore store;
        store.SetFolder(row.Folder);
        const QString user = UserFolder;
        store.SetPerUserFolder([user] { return user; });
        EXPECT_EQ(store.StoreFolder(), row.Expected);
        // Falling back to the user's folder changes where the file goes but not the folder that
        // was set.
        EXPECT_EQ(store.Folder(), row.Folder);
    }
}

}  // namespace
