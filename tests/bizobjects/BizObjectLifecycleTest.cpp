// The record life cycle of a business object on a real session: identifiers, stamps, defaults,
// validation, the read-only row guard, delete confirmation, event scripts in SQL, destruction.

#include "BizObjectTestSupport.h"

#include "bizobjects/DurationText.h"
#include "bizobjects/RunScript.h"
#include "util/DateTime.h"
#include "bizobjects/ServerFilter.h"

#include <QRegularExpression>

using namespace BizTest;

namespace {

// Every event kind with an SQL script that logs it; kinds 10 and 11 watch the column name.
QList<TEntrySpec> AllEventEntries()
{
    QList<TEntrySpec> entries;
    // The entry ids run from 101 to 111, clear of the small ids the tests give to Column entries,
    // so both sorts can stand in one list.
    for (int kind = 1; kind <= 11; ++kind) {
        TEntrySpec e = EventEntry(100 + kind, kind, QStringLiteral("k%1").arg(kind));
        if (kind >= 10)
            e.LinkField = QStringLiteral("name");
        entries << e;
    }
    return entries;
}

// Describes one column of the object. The label is a prefix plus the field name; tests that check
// a label set their own.
TEntrySpec Column(int id, const QString& name, int dataType = 1)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = name;
    e.DataType = dataType;
    e.DisplayLabel = QStringLiteral("Колонка ") + name;
    return e;
}

}  // namespace

// The tests call MakeDatabase before Open, so that entries and seed rows are in place when the
// session starts. A test that opens more than once resets DMod in between.
class BizObjectLifecycleTest : public TBizObjectFixture {};

TEST_F(BizObjectLifecycleTest, NewRowsTakeBlockIdentifiersVersionZeroAndFreshGuids)
{
    MakeDatabase(QList<TEntrySpec>{Column(1, QStringLiteral("name"))});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    // Read before the first Append, since the identifiers are expected to continue from this
    // value: a counter of 10 gives 11, 12 and 13.
    const int counterBefore = Scalar(QStringLiteral("select value from tavro_generator where GenName='CLIENTS'")).AsInteger();

    QList<int> ids;
    QStringList guids;
    for (int i = 0; i < 3; ++i) {
        d.Append();
        // Identifier, guid and version are read before Post, which shows that Append has already
        // filled them in.
        ids << int(d.FieldByName(QStringLiteral("id")).AsInteger());
        guids << d.FieldByName(QStringLiteral("sf_guid")).AsString();
        EXPECT_EQ(d.FieldByName(QStringLiteral("sf_version")).AsInteger(), 0);
        d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Клиент %1").arg(i));
        d.Post();
    }
    EXPECT_EQ(ids[0], counterBefore + 1);
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
    // Braces around upper-case hexadecimal groups of 8, 4, 4, 4 and 12 digits; lower case would
    // fail the match.
    const QRegularExpression guidForm(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    for (const QString& guid : guids)
        EXPECT_TRUE(guidForm.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(guids[0], guids[1]);
    // Posting keeps version 0; the stored rows are the ones handed out.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from clients where sf_version=0")).AsInteger(), 3);
    // No rows were seeded, so the smallest stored identifier must be the first one handed out.
    EXPECT_EQ(Scalar(QStringLiteral("select min(id) from clients")).AsInteger(), ids[0]);
}

// A null version asks for a new stamp, taken from the whole table and not from the row's old
// value. The versions are 7 and 3, so row 2 gets 7 + 1 = 8, and the next version is then 9.
TEST_F(BizObjectLifecycleTest, RowPostedWithNullVersionIsStampedAboveTheTableMaximum)
{
    MakeDatabase(QList<TEntrySpec>{Column(1, QStringLiteral("name"))},
                 {QStringLiteral("insert into clients (id, name, sf_version) values (1, 'a', 7)"),
                  QStringLiteral("insert into clients (id, name, sf_version) values (2, 'b', 3)")});
    Open();
    TDataSet& d = Clients().DataSet();
    ASSERT_TRUE(d.Locate(QStringLiteral("id"), TVariant(2)));
    d.Edit();
    // Clearing the field is what requests the stamp.
    d.FieldByName(QStringLiteral("sf_version")).Clear();
    d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("bb"));
    d.Post();
    EXPECT_EQ(Scalar(QStringLiteral("select sf_version from clients where id=2")).AsInteger(), 8);
    EXPECT_EQ(Clients().NextVersion(), 9);
}

TEST_F(BizObjectLifecycleTest, DefaultsOfNewRows)
{
    // A fixed list beats the default value: the first line, A, is taken and "ignored" is not used.
    TEntrySpec fixedTwo = Column(1, QStringLiteral("kind"));
    fixedTwo.ControlFlags = 1;
    fixedTwo.HistList = QStringLiteral("A\r\nB");
    fixedTwo.DefaultValue = QStringLiteral("ignored");
    TEntrySpec fixedOne = Column(2, QStringLiteral("note"));
    fixedOne.ControlFlags = 1;
    fixedOne.HistList = QStringLiteral("A");
    TEntrySpec byDefault = Column(3, QStringLiteral("qty"), 3);
    byDefault.DefaultValue = QStringLiteral("5");
    // A required date column without a default is expected to receive the current time.
    TEntrySpec born = Column(4, QStringLiteral("born"), 4);
    born.Requied = 1;
    TEntrySpec name = Column(5, QStringLiteral("name"));
    name.ControlFlags = 1;  // a fixed list without lines gives nothing
    MakeDatabase(QList<TEntrySpec>{fixedTwo, fixedOne, byDefault, born, name});
    Open();
    TDataSet& d = Clients().DataSet();
    const TDateTime before = Now();
    d.Insert();
    EXPECT_EQ(d.FieldByName(QStringLiteral("kind")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("qty")).AsInteger(), 5);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("name")).IsNull());
    // Date-times count in days, so 1.0 / 86400 is one second of tolerance on either side of the
    // insertion.
    EXPECT_GE(d.FieldByName(QStringLiteral("born")).AsDateTime(), before - 1.0 / 86400);
    EXPECT_LE(d.FieldByName(QStringLiteral("born")).AsDateTime(), Now() + 1.0 / 86400);
    d.Cancel();
}

// Two checks guard a required field, told apart by their messages. The first Post is made after a
// text assignment, the second after Clear, and both must leave the new row unposted.
TEST_F(BizObjectLifecycleTest, RequiredTextHoldingTheEmptyStringRefusesThePostWithItsLabel)
{
    TEntrySpec name = Column(1, QStringLiteral("name"));
    name.Requied = 1;
    name.DisplayLabel = QStringLiteral("Наименование");
    MakeDatabase(QList<TEntrySpec>{name});
    Open();
    TDataSet& d = Clients().DataSet();
    d.Append();
    d.FieldByName(QStringLiteral("name")).SetAsString(QString(""));
    try {
        d.Post();
        // FAIL returns from the test, so a Post that wrongly succeeds does not run on into the
        // checks below.
        FAIL() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Поле 'Наименование' не может быть пустым"));
    }
    // The refused row stays in insert state, which is what lets the second Post below try the same
    // row again.
    EXPECT_EQ(d.State(), TDataSetState::Insert);
    // Null is left to the data set's own required check, with its own message.
    d.FieldByName(QStringLiteral("name")).Clear();
    try {
        d.Post();
        FAIL() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Поле 'Наименование' должно иметь значение"));
    }
    d.Cancel();
}

// Takes one row through append, change, post, edit and delete, clearing the log between steps so
// that an expectation covers a single operation. The numbers after "k" are event kinds, and their
// order in the log is the order in which the scripts ran.
TEST_F(BizObjectLifecycleTest, EventKindsRunInTheirOrder)
{
    MakeDatabase(AllEventEntries() + QList<TEntrySpec>{Column(1, QStringLiteral("name"))},
                 {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    // Drops whatever opening the object may have logged.
    ClearEventLog();

    d.Append();
    EXPECT_EQ(EventLog(), (QStringList{"k3", "k9"}));
    ClearEventLog();
    d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("b"));
    // The change is made on the one column these two kinds watch; kind 11 comes before kind 10.
    EXPECT_EQ(EventLog(), (QStringList{"k11", "k10"}));
    ClearEventLog();
    d.Post();
    // Kinds 3 and 4 appear here because the row is new. The post of an existing row further down
    // logs just k5 and k2.
    EXPECT_EQ(EventLog(), (QStringList{"k3", "k5", "k4", "k2"}));
    ClearEventLog();

    d.Edit();
    EXPECT_EQ(EventLog(), (QStringList{"k7", "k8"}));
    ClearEventLog();
    // No field was changed since Edit, yet the post still runs its scripts.
    d.Post();
    EXPECT_EQ(EventLog(), (QStringList{"k5", "k2"}));
    ClearEventLog();

    d.Delete();
    EXPECT_EQ(EventLog(), (QStringList{"k1", "k6"}));
    // The deletion is the one step of this test that asks the user.
    EXPECT_EQ(Dialogs->Records().size(), 1);
}

// An insertion mark left behind by Cancel would make the later post of an existing row log k3 and
// k4 as well. Their absence from the log is the real check, next to Inserting().
TEST_F(BizObjectLifecycleTest, CancelledInsertionDoesNotMakeTheNextPostANewRow)
{
    MakeDatabase(AllEventEntries(), {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TDataSet& d = Clients().DataSet();
    d.Append();
    d.Cancel();
    EXPECT_FALSE(Clients().Inserting());
    ClearEventLog();
    d.Edit();
    // The field is "note" and not "name", so the column kinds 10 and 11 stay out of the log.
    d.FieldByName(QStringLiteral("note")).SetAsString(QStringLiteral("x"));
    d.Post();
    EXPECT_EQ(EventLog(), (QStringList{"k7", "k8", "k5", "k2"}));
}

TEST_F(BizObjectLifecycleTest, ScriptErrorFailsTheOperationAndAnUnknownEntryRunsNothing)
{
    TEntrySpec failing = EventEntry(100, 5, QStringLiteral("bad"));
    // Replaces the logging script with a statement that must fail in the database, since the table
    // does not exist.
    failing.FldProperties = QStringLiteral("insert into no_such_table values (1)");
    MakeDatabase(QList<TEntrySpec>{failing}, {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    d.Edit();
    d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("b"));
    EXPECT_THROW(d.Post(), EDatabaseError);
    // The script error stops the post before it completes, so the edit is still open and has to be
    // cancelled.
    EXPECT_EQ(d.State(), TDataSetState::Edit);
    d.Cancel();
    // No entry of that kind, no entry of that name, no name and no kind: nothing runs.
    EXPECT_NO_THROW(clients.RunScript({}, {TVariant(0)}, 6));
    EXPECT_NO_THROW(clients.RunScript({}, {TVariant(0)}, 0));
    // A name that is no entry has no language: it goes to the host, which is not there.
    clients.RunScript(QStringLiteral("nothing"), {TVariant(0)}, 0);
    // Exactly one message also proves that the two calls above showed none. ASSERT is used because
    // the next line indexes the list.
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, ScriptHostMissingText(QStringLiteral("nothing"), {}));
}

// Both logins run the same steps on a locked and an open row. The second value of the pair tells
// whether that login may edit the locked one.
TEST_F(BizObjectLifecycleTest, ReadOnlyRowsAreEditedByAdministratorsOnly)
{
    MakeDatabase(QList<TEntrySpec>{EventEntry(100, 7, QStringLiteral("k7"))},
                 {QStringLiteral("insert into clients (id, name, sf_ro) values (1, 'locked', 1)"),
                  QStringLiteral("insert into clients (id, name, sf_ro) values (2, 'open', 0)")});
    for (const auto& [login, editsLocked] :
         {std::pair{QStringLiteral("ivanova"), false}, std::pair{QStringLiteral("admin"), true}}) {
        SCOPED_TRACE(login.toStdString());
        Open(login);
        TDataSet& d = Clients().DataSet();
        ClearEventLog();
        ASSERT_TRUE(d.Locate(QStringLiteral("id"), TVariant(1)));
        // The refusal is an EAbort, and the checks below expect no dialog with it.
        if (editsLocked)
            d.Edit();
        else
            EXPECT_THROW(d.Edit(), EAbort);
        EXPECT_EQ(d.State() == TDataSetState::Edit, editsLocked);
        // For the refused login the log is empty, so the guard acts before the kind 7 script gets
        // to run.
        EXPECT_EQ(EventLog(), editsLocked ? QStringList{"k7"} : QStringList{});
        d.Cancel();
        ASSERT_TRUE(d.Locate(QStringLiteral("id"), TVariant(2)));
        d.Edit();
        EXPECT_EQ(d.State(), TDataSetState::Edit);
        d.Cancel();
        EXPECT_TRUE(Dialogs->Records().isEmpty());
        // Ends the session, so that the next pass can open the same database under the other
        // login.
        DMod.reset();
    }
}

// Covers both sides of the question: deletions in quick succession share one answer, and a later
// one asks again. The question's text comes from the description of the kind 1 entry.
TEST_F(BizObjectLifecycleTest, DeleteQuestionIsAskedOnceForRowsDeletedTogether)
{
    TEntrySpec question = EventEntry(100, 1, QStringLiteral("k1"));
    question.Description = QStringLiteral("Удалить клиента?");
    MakeDatabase(QList<TEntrySpec>{question},
                 {QStringLiteral("insert into clients (id) values (1)"), QStringLiteral("insert into clients (id) values (2)"),
                  QStringLiteral("insert into clients (id) values (3)"), QStringLiteral("insert into clients (id) values (4)"),
                  QStringLiteral("insert into clients (id) values (5)")});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    quint32 tick = 1000;
    // Replaces the clock with a variable that the test moves by hand, so the timing does not
    // depend on the machine's speed.
    SetBizObjectTickSource([&tick] { return tick; });

    // Three rows in one go: one question.
    for (int i = 0; i < 3; ++i) {
        // The deletions happen at 1000, 1050 and 1100, each 50 ms after the one before.
        d.Delete();
        tick += 50;
    }
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Удалить клиента?"));
    EXPECT_EQ(Dialogs->Records()[0].caption, QStringLiteral("Клиенты"));
    EXPECT_EQ(Dialogs->Records()[0].icon, TMsgIcon::Information);
    EXPECT_EQ(Dialogs->Records()[0].buttons, TMsgButtons::YesNo);
    EXPECT_EQ(d.RecordCount(), 2);

    // Later than 200 ms: asked again; "no" keeps the row without a message.
    tick += 201;
    // The last deletion was at 1100 and the clock now shows 1100 + 50 + 201 = 1351, a gap of 251
    // ms. The queued answer is for the question this brings up.
    Dialogs->QueueAnswer(TMsgResult::No);
    EXPECT_THROW(d.Delete(), EAbort);
    EXPECT_EQ(Dialogs->Records().size(), 2);
    EXPECT_EQ(d.RecordCount(), 2);
    // Three entries for four requests: the script runs for deletions that ask nothing, but not for
    // the one the user refused.
    EXPECT_EQ(EventLog(), (QStringList{"k1", "k1", "k1"}));
}

// With no kind 1 entry to supply a text, the built-in question is used, and DeleteQuestion reports
// the same text.
TEST_F(BizObjectLifecycleTest, DefaultDeleteQuestion)
{
    MakeDatabase(QStringList{QStringLiteral("insert into clients (id) values (1)")});
    Open();
    Clients().DataSet().Delete();
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Удалить выделенную запись?"));
    EXPECT_EQ(Clients().DeleteQuestion(), QStringLiteral("Удалить выделенную запись?"));
}

TEST_F(BizObjectLifecycleTest, ClearingTheCacheAsksToSavePendingEdits)
{
    MakeDatabase(QStringList{QStringLiteral("insert into clients (id, name) values (1, 'a')"),
                             QStringLiteral("insert into clients (id, name) values (2, 'b')")});
    // "Yes" must store the pending name and "No" must leave the old one in the table.
    for (const auto& [answer, expected] : {std::pair{TMsgResult::Yes, "saved"}, std::pair{TMsgResult::No, "a"}}) {
        Open();
        // Emptied on each pass, so the count of one below belongs to this pass alone.
        Dialogs->Clear();
        TDataSet& d = Clients().DataSet();
        ASSERT_TRUE(d.Locate(QStringLiteral("id"), TVariant(1)));
        d.Edit();
        d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("saved"));
        Dialogs->QueueAnswer(answer);
        ClearObjectCache(*DMod);
        ASSERT_EQ(Dialogs->Records().size(), 1);
        EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Данные в режиме изменения. Сохранить?"));
        EXPECT_EQ(Dialogs->Records()[0].caption, QStringLiteral("Клиенты"));
        // Read from the table and not from the data set, which was dropped along with the cached
        // object.
        EXPECT_EQ(Scalar(QStringLiteral("select name from clients where id=1")).AsString(), QString::fromUtf8(expected));
        // Puts the first pass's "saved" back to "a"; otherwise the "No" pass would find the wrong
        // name although nothing was stored.
        Exec(QStringLiteral("update clients set name='a' where id=1"));
        DMod.reset();
    }
    // A browsing object goes without a question.
    Open();
    Dialogs->Clear();
    Clients();
    ClearObjectCache(*DMod);
    EXPECT_TRUE(Dialogs->Records().isEmpty());
}

// A clone takes over the field's label and width when it is created, and shows rows posted through
// the original without being refreshed: one seeded row plus one posted gives 2.
TEST_F(BizObjectLifecycleTest, ClonesShareTheRowsAndFollowPosts)
{
    TEntrySpec name = Column(1, QStringLiteral("name"));
    name.DisplayLabel = QStringLiteral("Имя");
    name.DisplayWidth = 12;
    MakeDatabase(QList<TEntrySpec>{name}, {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TBizObject& clients = Clients();
    TDataSource* source = clients.CreateClone();
    // ASSERT and not EXPECT, because the pointer is dereferenced next.
    ASSERT_NE(source, nullptr);
    TDataSet& clone = *source->DataSet();
    EXPECT_EQ(clone.FieldByName(QStringLiteral("name")).DisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(clone.FieldByName(QStringLiteral("name")).DisplayWidth(), 12);
    TDataSet& d = clients.DataSet();
    d.Append();
    d.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("b"));
    d.Post();
    EXPECT_EQ(clone.RecordCount(), 2);
    EXPECT_EQ(clients.CloneCount(), 1);
}

TEST(BizObjectDurationTest, YearsMonthsAndDays)
{
    // Values are years: 2.25 is 2 years and 0.25 * 12 = 3 months. The word for years follows
    // Russian number rules, so 21 takes the singular, while 112 takes the form of 11 to 14 and not
    // that of 2.
    const struct {
        TVariant Value;
        bool Display;
        const char* Expected;
    } cases[] = {
        {TVariant(1.5), true, "1 год 6 мес. 0 дн."},
        {TVariant(2.25), true, "2 года 3 мес. 0 дн."},
        {TVariant(11.0), true, "11 лет 0 мес. 0 дн."},
        {TVariant(21.0), true, "21 год 0 мес. 0 дн."},
        {TVariant(112.0), true, "112 лет 0 мес. 0 дн."},
        {TVariant(5.0), true, "5 лет 0 мес. 0 дн."},
        {TVariant::Null(), true, ""},
        // Edited with the decimal comma of every other number, so the text reads back as the value.
        {TVariant(1.5), false, "1,500"},
        {TVariant(2.25), false, "2,250"},
        {TVariant::Null(), false, "0,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationText(c.Value, c.Display), QString::fromUtf8(c.Expected)) << c.Value.DebugText().toStdString();
        // Null is left out of the round trip, as its edit text "0,000" reads back as zero and not
        // as null.
        if (!c.Display && !c.Value.IsNull()) {
            EXPECT_EQ(TVariant(DurationText(c.Value, false)).AsFloat(), c.Value.AsFloat());
        }
    }
}

// Updates are counted, so controls come back with the last EndUpdate and not the first. The second
// half adds rows behind the object's back and checks that both forms of Refresh pick them up.
TEST_F(BizObjectLifecycleTest, UpdatesNestAndRefreshRereadsTheRows)
{
    MakeDatabase(QStringList{QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    clients.BeginUpdate();
    clients.BeginUpdate();
    EXPECT_TRUE(d.ControlsDisabled());
    clients.EndUpdate();
    EXPECT_TRUE(d.ControlsDisabled());
    clients.EndUpdate();
    EXPECT_FALSE(d.ControlsDisabled());

    Exec(QStringLiteral("insert into clients (id, name) values (2, 'b')"));
    // The row was inserted by a direct statement, so the open data set still shows the old count.
    EXPECT_EQ(d.RecordCount(), 1);
    clients.Refresh();
    EXPECT_EQ(d.RecordCount(), 2);
    Exec(QStringLiteral("insert into clients (id, name) values (3, 'c')"));
    // This form closes the data set and opens it again, hence the check that it ends up active.
    clients.Refresh(true);
    EXPECT_TRUE(d.Active());
    EXPECT_EQ(d.RecordCount(), 3);
}

TEST_F(BizObjectLifecycleTest, EditorButtonRunsTheNamedEntryWithTheButtonIndex)
{
    TEntrySpec script = EventEntry(100, 0, QStringLiteral("button"));
    script.FldType = 3;
    // Uses both ways of reaching the current row: qty as a bound parameter and the id written into
    // the text. The row holds 10, so the result is 11.
    script.FldProperties = QStringLiteral("update clients set qty=:qty+1 where id=<%=fld.id%>");
    MakeDatabase(QList<TEntrySpec>{script}, {QStringLiteral("insert into clients (id, qty) values (4, 10)")});
    Open();
    int hidden = 0;
    SetHideScriptProgressHook([&hidden] { ++hidden; });
    TEditButtonEvent button(QStringLiteral("button"), &Clients());
    button.ButtonClick(1);
    // The hook refers to a local variable, so it is removed before that variable goes out of
    // scope.
    SetHideScriptProgressHook(nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("select qty from clients where id=4")).AsInteger(), 11);
    EXPECT_EQ(hidden, 1);
}

namespace {

// Kinds 3 and 4 log for a new row, 5 and 2 for any post, so the log of a post tells how the row
// was treated. With no edit kinds in the list, Edit itself logs nothing.
QList<TEntrySpec> InsertAndPostEvents()
{
    return {EventEntry(103, 3, QStringLiteral("k3")), EventEntry(104, 4, QStringLiteral("k4")),
            EventEntry(105, 5, QStringLiteral("k5")), EventEntry(102, 2, QStringLiteral("k2"))};
}

}  // namespace

class LifecycleEdgesTest : public TBizObjectFixture {};

// Pins the limit from both sides: a gap of exactly 200 ms does not ask, 201 ms does.
TEST_F(LifecycleEdgesTest, DeleteQuestionIntervalIsStrictlyMoreThan200Milliseconds)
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
        quint32 Step;   // time since the previous delete request
        // The requests fall at 5000, 5200, 5400 and 5601. The third is 400 ms after the question
        // yet asks nothing, because the gap is measured from the previous request and not from the
        // last question.
        int Questions;  // questions asked so far
    } steps[] = {{0, 1}, {200, 1}, {200, 1}, {201, 2}};
    for (const auto& step : steps) {
        tick += step.Step;
        d.Delete();
        EXPECT_EQ(Dialogs->Records().size(), step.Questions) << "after " << step.Step << " ms";
    }
    EXPECT_EQ(d.RecordCount(), 0);
}

TEST_F(LifecycleEdgesTest, ReadOnlyRowGuardNeedsABeforeEditEntry)
{
    // Without a kind-7 entry nothing is bound before the edit, so the row is edited by anyone.
    MakeDatabase(QList<TEntrySpec>{EventEntry(100, 8, QStringLiteral("k8"))},
                 {QStringLiteral("insert into clients (id, name, sf_ro) values (1, 'locked', 1)")});
    // The same login is refused on a locked row when a kind 7 entry exists.
    Open(QStringLiteral("ivanova"));
    TDataSet& d = Clients().DataSet();
    d.Edit();
    EXPECT_EQ(d.State(), TDataSetState::Edit);
    EXPECT_EQ(EventLog(), QStringList{"k8"});
    d.Cancel();
}

// Cancel is not the only way to lose a new row. Both a server filter and a full refresh reload the
// data, and the insertion mark must go with the row.
TEST_F(LifecycleEdgesTest, InsertionDroppedByAReloadDoesNotMakeTheNextPostANewRow)
{
    MakeDatabase(InsertAndPostEvents(), {QStringLiteral("insert into clients (id, name) values (1, 'a')")});
    Open();
    TBizObject& clients = Clients();
    TDataSet& d = clients.DataSet();
    for (const char* how : {"filter", "refresh"}) {
        SCOPED_TRACE(how);
        d.Append();
        // Makes sure the mark was set, or its absence after the reload would prove nothing.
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
        // An insertion mark still in place would add k3 and k4 here.
        EXPECT_EQ(EventLog(), (QStringList{"k5", "k2"}));
    }
}

TEST_F(LifecycleEdgesTest, NewRowScriptSeesTheIdentifierAndDefaults)
{
    TEntrySpec note;
    note.Id = 1;
    note.FldName = QStringLiteral("note");
    note.DefaultValue = QStringLiteral("по умолчанию");
    TEntrySpec newRow = EventEntry(100, 9, QStringLiteral("k9"));
    // Joins the note, written into the text, with the bound identifier, so one log line shows both
    // values as the script saw them.
    newRow.FldProperties = QStringLiteral("insert into event_log (what) values ('<%=fld.note%>/' || :id)");
    MakeDatabase(QList<TEntrySpec>{note, newRow});
    Open();
    TDataSet& d = Clients().DataSet();
    d.Append();
    const qint64 id = d.FieldByName(QStringLiteral("id")).AsInteger();
    // Without this check a missing identifier could read as 0 on both sides and still match.
    ASSERT_GT(id, 0);
    EXPECT_EQ(EventLog(), QStringList{QStringLiteral("по умолчанию/%1").arg(id)});
    d.Cancel();
}

// With no table name there is no maximum to build on, so the version is 0 even though the stored
// row holds 7. With a table the same steps would give 8.
TEST_F(LifecycleEdgesTest, ObjectWithoutATableStampsVersionZero)
{
    MakeDatabase(
        QStringList{QStringLiteral("update tavro_objects set table_name=null, query='select * from clients' where id=20"),
                    QStringLiteral("insert into clients (id, name, sf_version) values (1, 'a', 7)")});
    Open();
    TBizObject& clients = Clients();
    EXPECT_EQ(clients.NextVersion(), 0);
    TDataSet& d = clients.DataSet();
    d.Edit();
    d.FieldByName(QStringLiteral("sf_version")).Clear();
    d.Post();
    // The row is still written through the query, and the cleared version arrives as 0 and not as
    // null.
    EXPECT_EQ(Scalar(QStringLiteral("select sf_version from clients where id=1")).AsInteger(), 0);
}
