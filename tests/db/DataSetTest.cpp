/*
 * Exercises TDataSet on a small SQLite table: typed fields, navigation, event order, write-back,
 * searching, bookmarks, refresh, clones and server cursors. The fixture fills a fresh table before
 * each test; a test opens a data set on it, changes fields between Edit, Insert or Append and
 * Post, and compares the result with what the table holds. That second look goes through a data
 * set of its own, so it sees what was written and not what the first one keeps in memory.
 * Statements run directly on Conn play the part of changes made behind the data set's back.
 */
#include "DbTestSupport.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "util/Exceptions.h"

namespace {

// The three rows differ on purpose in their gaps: the first lacks only note, the second has no
// born, seen, at or salary, the third no seen, at or note. Tests count on ids 1 to 3, so the next
// id SQLite hands out is 4, and on the third name being in lower case.
class DataSetTest : public TDbTest {
protected:
    void SetUp() override
    {
        // The base class provides the open Conn that the next statements use, so it has to run
        // first.
        TDbTest::SetUp();
        Conn.Execute("create table people (id integer primary key, name text(30) not null, age smallint, "
                     "born date, seen datetime, at time, active bit, salary currency, note memo)");
        Conn.Execute("insert into people values (1,'Анна',30,'1994-05-01','2024-01-02 10:20:30','08:15:00',1,1234.5,null),"
                     "(2,'Борис',40,null,null,null,0,null,'x'),(3,'вера',25,'2000-12-31',null,null,1,10,null)");
    }

    // Opens whatever statement it is given, not just one on people. The default orders by id, so
    // that at first the record number equals the id. The caller owns the data set, which goes away
    // before the fixture's connection does.
    std::unique_ptr<TDataSet> OpenPeople(const QString& sql = QStringLiteral("select * from people order by id"))
    {
        auto ds = std::make_unique<TDataSet>(&Conn);
        ds->SetCommandText(sql);
        ds->Open();
        return ds;
    }

    // Returns the first column of the result as text, one entry per row, so expected numbers are
    // written as strings. NULL becomes an invalid QVariant and stays distinct from an empty
    // string.
    QVariantList Column(const QString& sql)
    {
        TDataSet ds(&Conn);
        ds.SetCommandText(sql);
        ds.Open();
        QVariantList values;
        for (; !ds.Eof(); ds.Next())
            values << (ds.Fields(0).IsNull() ? QVariant() : QVariant(ds.Fields(0).AsString()));
        return values;
    }

    // Records the events of a data set as names, in order.
    void Record(TDataSet& ds, QStringList& log)
    {
        // Each handler keeps a reference to the caller's log and the pointer to its name. The
        // names are literals and last for good, but the log has to outlive the last event that can
        // fire.
        auto add = [&log](const char* name) { return [&log, name](TDataSet&) { log << QString::fromLatin1(name); }; };
        ds.BeforeOpen = add("BeforeOpen");
        ds.AfterOpen = add("AfterOpen");
        ds.BeforeClose = add("BeforeClose");
        ds.AfterClose = add("AfterClose");
        ds.BeforeInsert = add("BeforeInsert");
        ds.AfterInsert = add("AfterInsert");
        ds.BeforeEdit = add("BeforeEdit");
        ds.AfterEdit = add("AfterEdit");
        ds.BeforePost = add("BeforePost");
        ds.AfterPost = add("AfterPost");
        ds.BeforeCancel = add("BeforeCancel");
        ds.AfterCancel = add("AfterCancel");
        ds.BeforeDelete = add("BeforeDelete");
        ds.AfterDelete = add("AfterDelete");
        ds.BeforeScroll = add("BeforeScroll");
        ds.AfterScroll = add("AfterScroll");
        ds.OnNewRecord = add("OnNewRecord");
        ds.BeforeRefresh = add("BeforeRefresh");
        ds.AfterRefresh = add("AfterRefresh");
    }
};

}  // namespace

TEST_F(DataSetTest, FieldsCarryKindsSizesAndTypedValues)
{
    auto ds = OpenPeople();
    ASSERT_EQ(ds->FieldCount(), 9);
    EXPECT_EQ(ds->FieldByName("NAME").Kind(), TFieldKind::String);
    EXPECT_EQ(ds->FieldByName("name").Size(), 30);
    EXPECT_EQ(ds->FieldByName("age").Kind(), TFieldKind::Smallint);
    EXPECT_EQ(ds->FieldByName("age").Value().Type(), TVarType::Smallint);
    EXPECT_EQ(ds->FieldByName("born").Value().Type(), TVarType::Date);
    EXPECT_EQ(DecodeDate(ds->FieldByName("born").AsDateTime()), QDate(1994, 5, 1));
    EXPECT_EQ(DecodeDateTime(ds->FieldByName("seen").AsDateTime()), QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30)));
    EXPECT_EQ(DecodeTime(ds->FieldByName("at").AsDateTime()), QTime(8, 15));
    EXPECT_EQ(ds->FieldByName("active").Value(), TVariant(true));
    EXPECT_EQ(ds->FieldByName("salary").Value().Type(), TVarType::Currency);
    // Currency is held as an integer scaled by 10000: 1234.5 * 10000 = 12345000.
    EXPECT_EQ(ds->FieldByName("salary").Value().CurrencyScaled(), 12345000);
    EXPECT_TRUE(ds->FieldByName("note").IsNull());
    // NULL reads as an empty string or 0 through the typed getters, so IsNull is what tells it
    // from a real value.
    EXPECT_EQ(ds->FieldByName("note").AsString(), QString());
    EXPECT_EQ(ds->FieldByName("note").AsInteger(), 0);
    EXPECT_TRUE(ds->FieldByName("name").Required());
    // An integer primary key may be left out of an insert because SQLite assigns it, so it is not
    // required. The name column is NOT NULL with nothing to fill it in.
    EXPECT_FALSE(ds->FieldByName("id").Required());
    EXPECT_EQ(ds->FieldByName("name").Origin(), "people.name");
    try {
        ds->FieldByName("nope");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Поле 'nope' не найдено"));
    }
    // FindField is the lookup for names that may be absent: it returns null where FieldByName
    // throws.
    EXPECT_EQ(ds->FindField("nope"), nullptr);
}

TEST_F(DataSetTest, ColumnDefinitionsWithoutFetching)
{
    TDataSet ds(&Conn);
    ds.SetCommandText("select id, name, count(*) as c from people group by id");
    // Reads the columns while the data set stays closed. The name keeps its declared size of 30,
    // whereas count(*) is an expression with no declared type and comes out as Variant.
    QVector<TFieldDef> defs = ds.ReadFieldDefs();
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs[1].Name, "name");
    EXPECT_EQ(defs[1].Size, 30);
    EXPECT_EQ(defs[2].Kind, TFieldKind::Variant);
    EXPECT_FALSE(ds.Active());
    // Fields created before Open are kept across closing and reopening, which is why the label set
    // here is still there after the second Open.
    ds.CreateFields();
    ds.FieldByName("name").SetDisplayLabel("Имя");
    ds.Open();
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.FieldByName("name").DisplayLabel(), "Имя");
}

TEST_F(DataSetTest, NavigationMarksAndRecordNumbers)
{
    auto ds = OpenPeople();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->Next();
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 2);
    ds->Last();
    // Last sets Eof at once, although the cursor stands on a record. Next onto the last record
    // does not, otherwise the usual loop until Eof would skip that record.
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), 3);
    ds->Next();
    EXPECT_EQ(ds->RecNo(), 3);
    // MoveBy returns the distance really moved: from record 3 it can go back only 2 of the 5 asked
    // for, and running into the start sets Bof.
    EXPECT_EQ(ds->MoveBy(-5), -2);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->MoveBy(1), 1);
    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName("name").AsString(), "вера");
    auto empty = OpenPeople("select * from people where id > 10");
    EXPECT_TRUE(empty->IsEmpty());
    // With no rows Bof and Eof are both true, the record number is 0, and fields read as NULL
    // instead of throwing.
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->Eof());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_TRUE(empty->FieldByName("name").IsNull());
}

TEST_F(DataSetTest, EventOrderOfEveryOperation)
{
    TDataSet ds(&Conn);
    QStringList log;
    Record(ds, log);
    ds.SetCommandText("select * from people order by id");
    // The steps share one data set and each starts where the one before left off, so their order
    // matters. For example, "delete" removes the row that "append and post" has just added. A
    // failed Locate gives BeforeScroll alone, because that event comes before the search and
    // AfterScroll only after a move.
    struct Step {
        const char* name;
        std::function<void()> run;
        QStringList expected;
    } steps[] = {
        {"open", [&] { ds.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"next", [&] { ds.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"edit", [&] { ds.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"post",
         [&] {
             ds.FieldByName("age").SetAsInteger(41);
             ds.Post();
         },
         {"BeforePost", "AfterPost"}},
        {"edit and move posts",
         [&] {
             // Leaving a changed record posts it first, so the post events precede the scroll
             // events. An insert in which nothing was changed is cancelled by a move instead, as a
             // later step shows.
             ds.Edit();
             ds.FieldByName("age").SetAsInteger(42);
             ds.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"cancel",
         [&] {
             ds.Edit();
             ds.Cancel();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
        {"insert", [&] { ds.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"unchanged insert cancels on move", [&] { ds.First(); }, {"BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        {"append and post",
         [&] {
             ds.Append();
             ds.FieldByName("name").SetAsString("Глеб");
             ds.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
        {"delete", [&] { ds.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"refresh", [&] { ds.Refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
        {"last", [&] { ds.Last(); }, {"BeforeScroll", "AfterScroll"}},
        {"prior", [&] { ds.Prior(); }, {"BeforeScroll", "AfterScroll"}},
        {"record number", [&] { ds.SetRecNo(1); }, {"BeforeScroll", "AfterScroll"}},
        {"locate found", [&] { ds.Locate("id", TVariant(3)); }, {"BeforeScroll", "AfterScroll"}},
        {"locate not found", [&] { ds.Locate("id", TVariant(99)); }, {"BeforeScroll"}},
        {"bookmark",
         [&] {
             TBookmark b = ds.Bookmark();
             ds.First();
             // Drops the events of the preparation, so that only those of GotoBookmark are
             // compared.
             log.clear();
             ds.GotoBookmark(b);
         },
         {"BeforeScroll", "AfterScroll"}},
        {"cancel insert",
         [&] {
             ds.Insert();
             log.clear();
             ds.Cancel();
         },
         {"BeforeCancel", "AfterCancel"}},
        {"delete while inserting cancels",
         [&] {
             ds.Insert();
             log.clear();
             // The row being inserted is not in the table yet, so Delete merely cancels it. No
             // delete event fires and no stored row is touched.
             ds.Delete();
         },
         {"BeforeCancel", "AfterCancel"}},
        {"close", [&] { ds.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    for (auto& step : steps) {
        log.clear();
        step.run();
        EXPECT_EQ(log, step.expected) << step.name;
    }
}

TEST_F(DataSetTest, AbortInABeforeEventRefusesTheOperationAndReachesTheCaller)
{
    auto ds = OpenPeople();
    ds->BeforeEdit = [](TDataSet&) { Abort(); };
    // Abort raises EAbort, which the explicit operations pass on to the caller. The refusal comes
    // before the state changes, so the data set is still browsing.
    EXPECT_THROW(ds->Edit(), EAbort);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    ds->BeforeEdit = nullptr;
    ds->Edit();
    ds->FieldByName("age").SetAsInteger(99);
    ds->BeforePost = [](TDataSet&) { throw EDatabaseError("refused"); };
    EXPECT_THROW(ds->Post(), EDatabaseError);
    // A refused Post keeps the Edit state and the values typed so far, so the caller can correct
    // them and post again or cancel.
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    ds->BeforePost = [](TDataSet&) { Abort(); };
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    // Here the abort raised by BeforePost does not reach the caller: a move that cannot post its
    // record just does not happen, whereas a direct Post throws.
    EXPECT_NO_THROW(ds->Next());  // the pending post is refused, so the cursor stays
    EXPECT_EQ(ds->RecNo(), 1);
    ds->BeforePost = nullptr;
    ds->Cancel();
    // The 99 never reached the table: both posts were refused and Cancel dropped the pending
    // value.
    EXPECT_EQ(Column("select age from people where id=1"), QVariantList{"30"});
    ds->BeforeDelete = [](TDataSet&) { Abort(); };
    EXPECT_THROW(ds->Delete(), EAbort);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->BeforeDelete = nullptr;
    ds->BeforeInsert = [](TDataSet&) { Abort(); };
    EXPECT_THROW(ds->Append(), EAbort);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->BeforeInsert = nullptr;
    // Scrolling is refused silently, as before.
    ds->BeforeScroll = [](TDataSet&) { Abort(); };
    ds->Next();
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST_F(DataSetTest, FailedNewRecordHandlerLeavesBrowseState)
{
    auto ds = OpenPeople();
    ds->SetRecNo(2);
    // The handler fails after it has already filled in a field. By then Insert has begun the new
    // record, so the half-made row has to be thrown away and the cursor put back on record 2.
    ds->OnNewRecord = [](TDataSet& d) {
        d.FieldByName("name").SetAsString("x");
        throw EDatabaseError("no identifier");
    };
    EXPECT_THROW(ds->Insert(), EDatabaseError);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ds->RecNo(), 2);
    ds->OnNewRecord = [](TDataSet& d) { d.FieldByName("name").SetAsString("По умолчанию"); };
    ds->Insert();
    EXPECT_FALSE(ds->Modified());  // values of the new-record handler are defaults, not changes
    // Post writes an insert even when Modified is false, unlike a move, which would cancel it. The
    // default name also satisfies the check for required fields.
    ds->Post();                    // ... but they are written
    EXPECT_EQ(Column("select count(*) from people where name = 'По умолчанию'"), QVariantList{"1"});
}

TEST_F(DataSetTest, UpdatesInsertsAndDeletesAreWrittenBack)
{
    auto ds = OpenPeople();
    ds->Edit();
    ds->FieldByName("name").SetAsString("Анна-Мария");
    ds->FieldByName("born").SetValue(TVariant::FromDateTime(EncodeDate(QDate(1990, 2, 3))));
    ds->FieldByName("seen").SetAsDateTime(EncodeDateTime(QDateTime(QDate(2025, 6, 7), QTime(1, 2, 3))));
    ds->FieldByName("active").SetAsBoolean(false);
    ds->Post();
    // Compares the stored text itself: a date without a time, a date and time down to whole
    // seconds, and a boolean as 0.
    EXPECT_EQ(Column("select name||'|'||born||'|'||seen||'|'||active from people where id=1"),
              QVariantList{"Анна-Мария|1990-02-03|2025-06-07 01:02:03|0"});
    EXPECT_EQ(ds->FieldByName("name").AsString(), "Анна-Мария");

    ds->Append();
    ds->FieldByName("name").SetAsString("Дина");
    // Text is converted to the type of the field on assignment.
    ds->FieldByName("age").SetAsString("22");
    ds->Post();
    // The id was never set. SQLite gave the row the next one after 3, and Post brought it back
    // into the record, which later edits need as the key.
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), 4);  // read back from the table
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(Column("select name||age from people where id=4"), QVariantList{"Дина22"});

    ds->SetRecNo(2);
    ds->Delete();
    // After a delete the cursor stands on the record that followed, here id 3.
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), 3);
    EXPECT_EQ(Column("select id from people order by id"), (QVariantList{"1", "3", "4"}));
}

TEST_F(DataSetTest, InsertReadsBackWhatTheTableFilledIn)
{
    // Three columns can fill themselves in: id by autoincrement, kind and made by their defaults.
    // Only n must come from the caller, although kind is NOT NULL too.
    Conn.Execute("create table stamps (id integer primary key autoincrement, kind text(10) not null default 'new', "
                 "made datetime default '2020-01-01 00:00:00', n int not null)");
    auto ds = OpenPeople("select * from stamps");
    EXPECT_EQ(ds->FieldByName("id").Kind(), TFieldKind::AutoInc);
    EXPECT_FALSE(ds->FieldByName("kind").Required());  // the table has a default
    EXPECT_TRUE(ds->FieldByName("n").Required());
    ds->Insert();
    ds->FieldByName("n").SetAsInteger(1);
    ds->Post();
    // These values come from the stored row, not from the fields, which were left empty apart from
    // n. The edit that follows depends on the id read here to find its row.
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName("kind").AsString(), "new");
    EXPECT_EQ(DecodeDate(ds->FieldByName("made").AsDateTime()), QDate(2020, 1, 1));
    ds->Edit();
    ds->FieldByName("kind").SetAsString("old");
    ds->Post();
    EXPECT_EQ(Column("select kind from stamps where id = 1"), QVariantList{"old"});
    // A row changed behind the data set's back cannot be found any more: a clear error.
    Conn.Execute("delete from stamps");
    ds->Edit();
    ds->FieldByName("kind").SetAsString("gone");
    EXPECT_THROW(ds->Post(), EDatabaseError);
    // The value typed is not lost: the data set remains in Edit, and the caller decides whether to
    // cancel.
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
}

TEST_F(DataSetTest, RowsOfATableWithoutIdAreFoundByRowid)
{
    // The table has no primary key and both titles are the same, so the rowid is what tells its
    // rows apart.
    Conn.Execute("create table notes (title text(20), body memo)");
    Conn.Execute("insert into notes values ('a','1'),('a','2')");
    auto ds = OpenPeople("select body from notes");
    EXPECT_EQ(ds->FieldCount(), 1);  // the key is kept out of the fields
    ds->Next();
    ds->Edit();
    ds->FieldByName("body").SetAsString("two");
    ds->Post();
    // Only the second row changed, so the update went by the rowid of the current record.
    EXPECT_EQ(Column("select body from notes order by rowid"), (QVariantList{"1", "two"}));
    ds->Insert();
    ds->FieldByName("body").SetAsString("three");
    ds->Post();
    // The cursor is on the row just inserted. Deleting it works only if Post also learned the new
    // row's rowid.
    ds->Delete();
    EXPECT_EQ(Column("select body from notes order by rowid"), (QVariantList{"1", "two"}));
}

TEST_F(DataSetTest, ResultsThatCannotBeWrittenBackAreReadOnly)
{
    // In these results a row does not stand for one row of a table: it is counted, grouped, made
    // distinct, computed without a table or merged by UNION. There is nothing definite to update.
    const char* statements[] = {
        "select count(*) as c from people",         "select name, count(*) from people group by name",
        "select distinct name from people",         "select 1 as x",
        "select name from people union select 'x'",
    };
    for (const char* sql : statements) {
        auto ds = OpenPeople(QString::fromUtf8(sql));
        EXPECT_FALSE(ds->CanModify()) << sql;
        try {
            ds->Edit();
            FAIL() << sql;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Невозможно изменить набор данных только для чтения")) << sql;
        }
        EXPECT_THROW(ds->Insert(), EDatabaseError) << sql;
        EXPECT_THROW(ds->Delete(), EDatabaseError) << sql;
    }
    // A join writes its first table; the columns of the other are read-only.
    Conn.Execute("create table pets (id integer primary key, owner int, nick text(10)); insert into pets values (7, 1, 'Рекс')");
    auto join = OpenPeople("select pets.*, people.name from pets join people on people.id = pets.owner");
    join->Edit();
    join->FieldByName("nick").SetAsString("Бим");
    // The refused assignment does not end the edit, so the Post below still writes the new nick.
    EXPECT_THROW(join->FieldByName("name").SetAsString("x"), EDatabaseError);
    join->Post();
    EXPECT_EQ(Column("select nick from pets"), QVariantList{"Бим"});
    // Grouping inside a sub-select leaves the rows of the statement apart.
    auto filtered = OpenPeople("select * from people where id in (select max(id) from people group by active)");
    EXPECT_TRUE(filtered->CanModify());
}

TEST_F(DataSetTest, EditingRulesAndMessages)
{
    auto ds = OpenPeople();
    try {
        ds->FieldByName("name").SetAsString("x");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Набор данных не находится в режиме редактирования или вставки"));
    }
    // Post is an error when no edit or insert is under way, not a silent no-op.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    ds->Insert();
    ds->FieldByName("age").SetAsInteger(5);
    try {
        // Required fields are checked on Post. The message uses the name of the field until a
        // display label is set, then the label.
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Поле 'name' должно иметь значение"));
    }
    // The insert is still pending after the failure, so the steps below go on with the same
    // record.
    EXPECT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName("name").SetDisplayLabel("Имя");
    try {
        ds->Post();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Поле 'Имя' должно иметь значение"));
    }
    EXPECT_THROW(ds->FieldByName("age").SetAsString("abc"), EConvertError);
    EXPECT_THROW(ds->FieldByName("born").SetAsString("32.13.2020"), EConvertError);
    EXPECT_THROW(ds->FieldByName("active").SetAsString("maybe"), EConvertError);
    // 70000 does not fit a smallint, which ends at 32767, so it is a range error. The texts above
    // fail earlier, in conversion.
    EXPECT_THROW(ds->FieldByName("age").SetAsInteger(70000), ERangeError);
    ds->FieldByName("age").SetMinValue(1);
    ds->FieldByName("age").SetMaxValue(120);
    EXPECT_THROW(ds->FieldByName("age").SetAsInteger(121), ERangeError);
    // An assignment that is refused leaves the previous value: age is still the 5 set before the
    // failures.
    EXPECT_EQ(ds->FieldByName("age").AsInteger(), 5);
    ds->FieldByName("name").SetReadOnly(true);
    EXPECT_THROW(ds->FieldByName("name").SetAsString("x"), EDatabaseError);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(DataSetTest, FieldNotificationsAndOldValues)
{
    auto ds = OpenPeople();
    QStringList log;
    TField& age = ds->FieldByName("age");
    // The handler sees the new value already in the field and rejects it by throwing. The field
    // then goes back to the value it had, 31, and OnChange is not called.
    age.OnValidate = [&](TField& f) {
        log << "validate " + f.AsString();
        if (f.AsInteger() < 0)
            throw EDatabaseError("negative");
    };
    age.OnChange = [&](TField& f) { log << "change " + f.AsString(); };
    // The text arrives already formatted and the handler may replace it. The flag is true for
    // DisplayText and false for Text, the form meant for editing.
    age.OnGetText = [](TField& f, QString& text, bool display) { text = (display ? "d" : "e") + text; };
    ds->Edit();
    age.SetAsInteger(31);
    EXPECT_THROW(age.SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(log, (QStringList{"validate 31", "change 31", "validate -1"}));
    EXPECT_EQ(age.AsInteger(), 31);
    // OldValue is the value from before the edit began. It keeps to 30 whatever is assigned in
    // between, and moves on to 31 with the Post.
    EXPECT_EQ(age.OldValue(), TVariant(30));
    EXPECT_EQ(age.DisplayText(), "d31");
    EXPECT_EQ(age.Text(), "e31");
    ds->Post();
    EXPECT_EQ(age.OldValue(), TVariant(31));
}

TEST_F(DataSetTest, DisplayFormats)
{
    auto ds = OpenPeople();
    // The settings are shared by the whole process, so they are reset first and the expected
    // separators do not depend on what ran before.
    FormatSettings() = TFormatSettings();
    TField& salary = ds->FieldByName("salary");
    // The salary is 1234.5. The format "0" rounds the half up to 1235, "#.###" leaves out decimals
    // that are not needed, and the thousands separator is a no-break space.
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"#,##0.00", "1\u00A0234,50"}, {"0.0", "1234,5"}, {"0", "1235"}, {"#.###", "1234,5"}, {"", "1234,5"},
    };
    for (const auto& c : cases) {
        salary.SetDisplayFormat(QString::fromUtf8(c.format));
        EXPECT_EQ(salary.DisplayText(), QString::fromUtf8(c.text)) << c.format;
    }
    // Up to three sections separated by ";" serve positive, negative and zero values. A negative
    // section brings its own sign, here the brackets, and an empty one falls back to the first. A
    // value that rounds to zero loses its minus: -0.001 gives "0,00".
    struct Number {
        const char* format;
        double value;
        const char* text;
    } numbers[] = {
        {"#,##0.00;(#,##0.00)", -1234.5, "(1\u00A0234,50)"},
        {"0.00", -1234.5, "-1234,50"},
        {"0.00", -0.001, "0,00"},
        {"0", 0, "0"},
        {"#", 0, ""},
        {"0.00;;'ноль'", 0, "ноль"},
        {"0.0 'руб.'", 5, "5,0 руб."},
        {"000", 7, "007"},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(n.format), n.value), QString::fromUtf8(n.text)) << n.format;
    TField& born = ds->FieldByName("born");
    EXPECT_EQ(born.DisplayText(), "01.05.1994");
    born.SetDisplayFormat("yyyy/mm/dd");
    // The "/" in a format stands for the date separator of the settings, which is a dot here.
    EXPECT_EQ(born.DisplayText(), "1994.05.01");
    // Minutes are written "nn", because "mm" is the month.
    ds->FieldByName("seen").SetDisplayFormat("dd.mm.yy hh:nn");
    EXPECT_EQ(ds->FieldByName("seen").DisplayText(), "02.01.24 10:20");
}

TEST_F(DataSetTest, DatesRoundTripThroughTheTable)
{
    // The stamps cover midnight, the last second of a leap day and a fraction of a second. The 250
    // milliseconds must survive being stored as well.
    const QDateTime stamps[] = {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
                                QDateTime(QDate(1999, 12, 31), QTime(12, 0, 0, 250))};
    for (const QDateTime& stamp : stamps) {
        auto ds = OpenPeople();
        ds->Edit();
        ds->FieldByName("seen").SetAsDateTime(EncodeDateTime(stamp));
        // A date column given a full stamp keeps only its date part.
        ds->FieldByName("born").SetAsDateTime(EncodeDateTime(stamp));
        ds->FieldByName("at").SetAsDateTime(EncodeTime(stamp.time()));
        ds->Post();
        // Reopening makes the values come from the table, not from the record that was just
        // edited.
        ds->Close();
        ds->Open();
        EXPECT_EQ(DecodeDateTime(ds->FieldByName("seen").AsDateTime()), stamp);
        EXPECT_EQ(DecodeDate(ds->FieldByName("born").AsDateTime()), stamp.date());
        EXPECT_EQ(DecodeTime(ds->FieldByName("at").AsDateTime()), stamp.time());
    }
}

TEST_F(DataSetTest, LocateOptions)
{
    auto ds = OpenPeople();
    // A recNo of 0 means that nothing is found. Matching is exact unless asked otherwise, partial
    // means the beginning of the text, and numbers match by value, so "3" and 3.0 both find id 3.
    // A null finds the first row where the field is NULL.
    struct Case {
        const char* fields;
        TVariantArray values;
        bool insensitive, partial;
        int recNo;
    } cases[] = {
        {"name", {"Борис"}, false, false, 2},
        {"name", {"борис"}, false, false, 0},
        {"name", {"борис"}, true, false, 2},
        {"NAME", {"Бо"}, false, true, 2},
        {"name", {"ВЕ"}, true, true, 3},
        {"name", {"Бо"}, false, false, 0},
        {"id", {"3"}, false, false, 3},
        {"id", {3.0}, false, false, 3},
        {"active;age", {false, 40}, false, false, 2},
        {"born", {TVariant::Null()}, false, false, 2},
        {"born", {TVariant::FromDateTime(EncodeDate(QDate(2000, 12, 31)))}, false, false, 3},
    };
    for (const auto& c : cases) {
        // Starting from record 1 each time shows that a failed search leaves the cursor where it
        // was.
        ds->First();
        bool found = ds->Locate(QString::fromUtf8(c.fields), c.values, {c.insensitive, c.partial});
        EXPECT_EQ(found, c.recNo > 0) << c.fields;
        EXPECT_EQ(ds->RecNo(), c.recNo > 0 ? c.recNo : 1) << c.fields;
    }
    // Two fields with a single value do not pair up, which is an error and not a search that finds
    // nothing.
    EXPECT_THROW(ds->Locate("name;age", TVariant("x")), EDatabaseError);
}

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletesAround)
{
    auto ds = OpenPeople();
    ds->SetRecNo(2);
    TBookmark b = ds->Bookmark();
    // Deleting the first row and inserting another shifts the record numbers around the marked
    // row, so the bookmark must follow the row and not its position.
    ds->First();
    ds->Delete();
    ds->Insert();
    ds->FieldByName("name").SetAsString("Ева");
    ds->Post();
    ds->Last();
    ASSERT_TRUE(ds->BookmarkValid(b));
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->FieldByName("name").AsString(), "Борис");
    // A refresh reads the rows anew; their bookmarks stay, by key.
    Conn.Execute("insert into people (id, name) values (0, 'Алла')");
    ds->Refresh();
    ds->First();
    ASSERT_TRUE(ds->BookmarkValid(b));
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->FieldByName("name").AsString(), "Борис");
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(b));
    // Once its row is deleted, the bookmark is refused and the cursor is not sent to a
    // neighbouring record.
    EXPECT_THROW(ds->GotoBookmark(b), EDatabaseError);
}

TEST_F(DataSetTest, RefreshRereadsInPlaceAndKeepsTheRecord)
{
    auto ds = OpenPeople("select * from people order by name");
    ds->Locate("id", TVariant(2));
    int recNo = ds->RecNo();
    Conn.Execute("insert into people (id, name) values (10, 'Аарон'); update people set age=77 where id=2");
    ds->Refresh();
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2);
    // "Аарон" sorts in front of the other names and pushes the record with id 2 from position 2 to
    // 3. Refresh follows the key, not the number.
    EXPECT_EQ(ds->RecNo(), recNo + 1);
    EXPECT_EQ(ds->FieldByName("age").AsInteger(), 77);
    EXPECT_EQ(ds->RecordCount(), 4);
    Conn.Execute("delete from people where id=2");
    ds->Refresh();
    EXPECT_EQ(ds->RecNo(), recNo + 1);  // the record is gone: the position stays
    // Refresh uses the parameter values the rows were read with.
    TDataSet p(&Conn);
    p.SetCommandText("select * from people where id > :id");
    // By now the ids are 1, 3 and 10, so "id > 1" gives two rows. The row with id 11 makes it
    // three after the refresh, with the same value still bound.
    p.Parameters()[0].SetValue(1);
    p.Open();
    EXPECT_EQ(p.RecordCount(), 2);
    Conn.Execute("insert into people (id, name) values (11, 'Зоя')");
    p.Refresh();
    EXPECT_EQ(p.RecordCount(), 3);
}

TEST_F(DataSetTest, ClonesShareTheRows)
{
    auto ds = OpenPeople();
    TDataSet clone;
    // The clone is a second cursor on the same rows, with a position and an edit state of its own.
    // A posted change shows in both at once.
    clone.Clone(*ds);
    EXPECT_EQ(clone.RecordCount(), 3);
    EXPECT_EQ(clone.FieldByName("name").AsString(), "Анна");
    ds->Edit();
    ds->FieldByName("name").SetAsString("Аня");
    ds->Post();
    EXPECT_EQ(clone.FieldByName("name").AsString(), "Аня");
    clone.Last();
    clone.Append();
    clone.FieldByName("name").SetAsString("Жанна");
    clone.Post();
    EXPECT_EQ(ds->RecordCount(), 4);
    // The row added through the clone does not move this cursor, which is still on the first
    // record.
    EXPECT_EQ(ds->FieldByName("name").AsString(), "Аня");
    ds->Delete();
    EXPECT_EQ(clone.RecordCount(), 3);
    // Deleting the first row lowers the clone's record number from 4 to 3, but it stays on the
    // same record.
    EXPECT_EQ(clone.FieldByName("name").AsString(), "Жанна");
    // A refresh through one cursor keeps the pending edit of the other on its record.
    clone.First();
    clone.Edit();
    clone.FieldByName("age").SetAsInteger(50);
    ds->Refresh();
    EXPECT_EQ(clone.State(), TDataSetState::Edit);
    clone.Post();
    EXPECT_EQ(Column("select age from people where id = 2"), QVariantList{"50"});
    clone.Last();
    // The clone does not depend on the data set it was made from: after this close it can still
    // count, refresh and read its rows.
    ds->Close();
    EXPECT_EQ(clone.RecordCount(), 3);  // the clone keeps its rows
    clone.Refresh();
    EXPECT_EQ(clone.RecordCount(), 3);
    EXPECT_EQ(clone.FieldByName("name").AsString(), "Жанна");
}

TEST_F(DataSetTest, ServerCursorFetchesInWindows)
{
    Conn.Execute("create table big (id integer primary key, v int)");
    Conn.Execute(
        "with recursive c(x) as (select 1 union all select x+1 from c where x < 1000) insert into big select x, x*2 from c");
    TDataSet ds(&Conn);
    ds.SetCursorLocation(TCursorLocation::Server);
    ds.SetCacheSize(50);
    ds.SetCommandText("select * from big order by id");
    ds.Open();
    // Open reads one window of 50 rows. The full count of 1000 below is found without bringing in
    // the others.
    EXPECT_EQ(ds.FetchedRecordCount(), 50);
    EXPECT_FALSE(ds.AllFetched());
    EXPECT_EQ(ds.RecordCount(), 1000);
    EXPECT_EQ(ds.FetchedRecordCount(), 50);  // counted, not fetched
    TVariantArray values;
    // Record numbers start at 1, so this is the row with id 120. Reaching it takes three windows,
    // 150 rows, and the cursor itself does not move.
    ASSERT_TRUE(ds.ReadRecord(120, values));
    EXPECT_EQ(values, (TVariantArray{120, 240}));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FetchedRecordCount(), 150);
    EXPECT_FALSE(ds.ReadRecord(1001, values));
    int rows = 0;
    for (; !ds.Eof(); ds.Next())
        EXPECT_EQ(ds.FieldByName("v").AsInteger(), 2 * ++rows);
    EXPECT_EQ(rows, 1000);
    ds.First();
    // From record 1 a move by 120 leads to record 121, well outside the first window, and editing
    // works there as well.
    ds.MoveBy(120);
    ds.Edit();
    ds.FieldByName("v").SetAsInteger(-1);
    ds.Post();
    EXPECT_EQ(Column("select v from big where id=121"), QVariantList{"-1"});
    TBookmark b = ds.Bookmark();
    ds.First();
    ds.Refresh();  // reads the first window again; the rest comes on demand
    // The refresh holds only the first 50 rows, so the bookmark of row 121 can be confirmed only
    // by reading on until its key turns up.
    ASSERT_TRUE(ds.BookmarkValid(b));
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 121);
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1000);
    ds.Insert();
    ds.FieldByName("v").SetAsInteger(5);
    ds.Post();
    // The new row counts at once, although most of the table has not been fetched yet. At the end
    // Last must arrive at 1001 as well, so the row may not show up twice when the fetching reaches
    // it.
    EXPECT_EQ(ds.RecordCount(), 1001);
    EXPECT_TRUE(ds.Locate("id", TVariant(999)));
    ds.Last();
    EXPECT_EQ(ds.RecNo(), 1001);
}

TEST_F(DataSetTest, ServerCursorKeepsFetchingAcrossTransactions)
{
    Conn.Execute("create table big (id integer primary key, v int)");
    Conn.Execute(
        "with recursive c(x) as (select 1 union all select x+1 from c where x < 500) insert into big select x, x from c");
    TDataSet ds(&Conn);
    ds.SetCursorLocation(TCursorLocation::Server);
    ds.SetCacheSize(10);
    ds.SetCommandText("select * from big");
    ds.Open();
    // At this point 10 of the 500 rows have been read, so the cursor still has rows to fetch while
    // the transactions begin and end.
    Conn.BeginTrans();
    ds.Edit();
    ds.FieldByName("v").SetAsInteger(-1);
    ds.Post();
    Conn.CommitTrans();
    Conn.BeginTrans();
    ds.Next();
    ds.Edit();
    ds.FieldByName("v").SetAsInteger(-2);
    ds.Post();
    // SQLite may abort a statement that is still running when its connection rolls back. The loop
    // below must get all 500 rows regardless.
    Conn.RollbackTrans();
    int rows = 0;
    try {
        for (ds.First(); !ds.Eof(); ds.Next())
            ++rows;
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
    EXPECT_EQ(rows, 500);
    // The -1 was committed and stays; the -2 was rolled back, so the table still holds the
    // original 2.
    EXPECT_EQ(Column("select v from big where id <= 2 order by id"), (QVariantList{"-1", "2"}));
}

TEST_F(DataSetTest, FieldIndexFindsRowsByValue)
{
    Conn.Execute("create table lines (id integer primary key, doc int, what text(10))");
    Conn.Execute("insert into lines values (1,1,'a'),(2,2,'b'),(3,1,'c'),(4,3,'d'),(5,1,'e')");
    auto ds = OpenPeople("select * from lines order by id");
    ds->SetIndexFieldNames("doc");
    // The result lists record numbers in ascending order, not ids; in this table the two happen to
    // be equal. The value may be text, as "2" is in the next check.
    EXPECT_EQ(ds->IndexedRecords({1}), (QVector<int>{1, 3, 5}));
    EXPECT_EQ(ds->IndexedRecords({"2"}), (QVector<int>{2}));
    EXPECT_TRUE(ds->IndexedRecords({9}).isEmpty());
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("doc").SetAsInteger(1);
    ds->Post();
    // Record 2 has moved from value 2 to value 1, so the index must take in posted changes without
    // being set again.
    EXPECT_EQ(ds->IndexedRecords({1}), (QVector<int>{1, 2, 3, 5}));
    EXPECT_TRUE(ds->Locate("doc", TVariant(3)));
    EXPECT_EQ(ds->RecNo(), 4);
}

TEST_F(DataSetTest, ParametersAndClosedDataSetMessages)
{
    TDataSet ds(&Conn);
    ds.SetCommandText("select * from people where name = :name");
    // Moving on a data set that is not open is an error, not a silent no-op.
    EXPECT_THROW(ds.First(), EDatabaseError);
    try {
        ds.Edit();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Невозможно выполнить эту операцию на закрытом наборе данных"));
    }
    ds.Parameters().ParamByName("name").SetValue("вера");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    TDataSet bad(&Conn);
    // An update returns no rows, so it cannot be opened as a data set, and the failed Open leaves
    // it closed.
    bad.SetCommandText("update people set age = 1");
    EXPECT_THROW(bad.Open(), EDatabaseError);
    EXPECT_FALSE(bad.Active());
}
