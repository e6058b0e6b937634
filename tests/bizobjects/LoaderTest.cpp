// Loading business objects from the metadata: the cache, the steps of the load with their errors,
// rights, field entries and their properties, access rows, shared definitions, user operations,
// the special objects and the stored filter.

#include "BizObjectTestSupport.h"

#include "bizobjects/QueryFilter.h"
#include "startup/UserFuncAction.h"

using namespace BizTest;

namespace {

// A data entry whose label is derived from the column name, so a test can tell from the label
// which entry was applied.
TEntrySpec Column(int id, const QString& name, int dataType = 1, int objId = 20)
{
    TEntrySpec e;
    e.Id = id;
    e.ObjId = objId;
    e.FldName = name;
    e.DataType = dataType;
    e.DisplayLabel = QStringLiteral("Колонка ") + name;
    return e;
}

// Field type 3 makes the entry a user operation. Its script goes into fld_properties, and fld_name
// is just a filler made from the id, so the identifier is what names the operation.
TEntrySpec UserOperation(int id, const QString& identifier, const QString& script)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = QStringLiteral("fld_%1").arg(id);
    e.Identifier = identifier;
    e.FldType = 3;
    e.DataType = 2;
    e.DisplayLabel = QStringLiteral("Операция ") + identifier;
    e.Description = QStringLiteral("Подсказка ") + identifier;
    e.LinkObject = QStringLiteral("SQL");
    e.FldProperties = script;
    return e;
}

// An empty table or query is written as null, not as '', so the object really has none.
QString InsertObject(int id, const QString& name, const QString& table, int flags, const QString& query = {})
{
    // The query is put in last, so its own percent signs are not scanned by a later arg() call.
    return QStringLiteral(
               "insert into tavro_objects (id, obj_name, table_name, caption, flags, query) values (%1, %2, %3, %4, %5, %6)")
        .arg(id)
        .arg(Quoted(name), table.isEmpty() ? QStringLiteral("null") : Quoted(table), Quoted(QStringLiteral("Объект ") + name))
        .arg(flags)
        .arg(query.isEmpty() ? QStringLiteral("null") : Quoted(query));
}

}  // namespace

class LoaderTest : public TBizObjectFixture {};

TEST_F(LoaderTest, OneObjectPerNameWhateverItsCase)
{
    MakeDatabase();
    Open();
    TBizObject* lower = GetBizObject(*DMod, QStringLiteral("clients"));
    TBizObject* upper = GetBizObject(*DMod, QStringLiteral("CLIENTS"));
    EXPECT_EQ(lower, upper);
    // Names are kept in upper case, which is how two spellings lead to one cache entry.
    EXPECT_EQ(lower->GetObjectName(), QStringLiteral("CLIENTS"));
    EXPECT_EQ(lower->GetCaption(), QStringLiteral("Клиенты"));
    EXPECT_EQ(lower->ObjectId(), 20);
    EXPECT_EQ(lower->GetTableName(), QStringLiteral("clients"));
    EXPECT_TRUE(lower->DataSet().Active());
    EXPECT_EQ(DMod->ObjectCache().Count(), 1);
    EXPECT_EQ(GetBizObject(QStringLiteral("Clients")), lower);  // the running data module

    // The pointers obtained above are not used after this; the object is asked for again by name.
    ClearObjectCache(*DMod);
    EXPECT_EQ(DMod->ObjectCache().Count(), 0);
    TBizObject* again = GetBizObject(*DMod, QStringLiteral("clients"));
    EXPECT_TRUE(again->DataSet().Active());
}

// Each object in the table fails at a different step of the load. Apart from the message, the
// outcome must be the same: one error box, one termination request and nothing in the cache.
TEST_F(LoaderTest, LoadFailuresAndTheirMessages)
{
    // "nothing" has neither table nor query, "modes" combines flags 8 and 4, "broken" selects from
    // a table that does not exist, "update" is no select, and "nocaption" leaves the caption null.
    MakeDatabase(QStringList{
        InsertObject(40, QStringLiteral("nothing"), {}, 0),
        InsertObject(41, QStringLiteral("modes"), QStringLiteral("clients"), 12),
        InsertObject(42, QStringLiteral("broken"), {}, 0, QStringLiteral("select * from no_such_table")),
        InsertObject(43, QStringLiteral("update"), {}, 0, QStringLiteral("update clients set name=1")),
        QStringLiteral("insert into tavro_objects (id, obj_name, table_name, flags) values (44, 'nocaption', 'clients', 0)")});
    Open();
    const QString structure = QStringLiteral("Ошибка структуры данных.Данные объекта \"%1\" не найдены.\n\r");
    const struct {
        const char* Name;
        QString Message;  // the message raised; the box adds the frame around it
        // Set where further text follows the fixed part, so just the beginning is compared.
        bool StartsWith;
    } cases[] = {
        {"missing", QStringLiteral("Объект с именем \"MISSING\" не найден!"), false},
        {"nothing", structure.arg(QStringLiteral("NOTHING")), true},
        {"modes", QStringLiteral("В флаге объекта установлены несовместимые режимы!"), false},
        {"broken", structure.arg(QStringLiteral("BROKEN")), true},
        {"update", QStringLiteral("SQL is not \"select\""), false},
        {"nocaption", QStringLiteral("Could not convert variant of type (Null) into type"), true},
    };
    int boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromLatin1(c.Name);
        // Stays empty if nothing is raised, and then neither comparison below can succeed.
        QString message;
        try {
            GetBizObject(*DMod, name);
        } catch (const Exception& e) {
            message = e.Message();
        }
        if (c.StartsWith)
            EXPECT_TRUE(message.startsWith(c.Message)) << message.toStdString();
        else
            EXPECT_EQ(message, c.Message);
        // Boxes and termination requests add up over the loop, so one count serves both checks and
        // an extra box in any round would show.
        ++boxes;
        ASSERT_EQ(Dialogs->Records().size(), boxes);
        EXPECT_EQ(Dialogs->Records().last().text,
                  QStringLiteral("Ошибка инициализации объекта \"") + name.toUpper() + QStringLiteral("\"\r") + message
                      + QStringLiteral("\rАварийное завершение.\rОбратитесь в службу поддержки."));
        EXPECT_EQ(Dialogs->Records().last().icon, TMsgIcon::Error);
        EXPECT_EQ(TerminationRequests, boxes);
        // Because a failed object is not cached, asking for it again repeats the load, which the
        // second request for "broken" below depends on.
        EXPECT_FALSE(DMod->ObjectCache().Contains(name));
    }
    // The statement's own error follows the structure text.
    try {
        GetBizObject(*DMod, QStringLiteral("broken"));
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no_such_table"))) << e.Message().toStdString();
    }
    // An unnamed request is refused without the box and without ending the program.
    Dialogs->Clear();
    // Cleared so that the unnamed request is measured from zero.
    TerminationRequests = 0;
    try {
        GetBizObject(*DMod, QString());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Попытка доступа к неименованному объекту"));
    }
    EXPECT_TRUE(Dialogs->Records().isEmpty());
    EXPECT_EQ(TerminationRequests, 0);
}

TEST_F(LoaderTest, EntriesAndTheirProperties)
{
    // This entry fills every field of the spec that has an unset or empty default, while the
    // second one relies on the defaults. The table below compares the two property by property.
    TEntrySpec full = Column(1, QStringLiteral("amount"), 3);
    full.Identifier = QStringLiteral("Сумма");
    full.DisplayWidth = 14;
    full.Precession = 2;
    full.Requied = 1;
    full.LinkObject = QStringLiteral("lo");
    full.LinkField = QStringLiteral("lf");
    full.HistList = QStringLiteral("x\r\ny");
    full.FldProperties = QStringLiteral("props");
    full.ControlFlags = 16;
    full.MaxValue = 1000;
    full.MinValue = -5;
    full.DefaultValue = QStringLiteral("12");
    TEntrySpec bare = Column(2, QStringLiteral("name"));
    // EditProperties has no member in the spec, so a statement sets it after the insert.
    MakeDatabase(QList<TEntrySpec>{full, bare},
                 {QStringLiteral("update tavro_objects_fields set EditProperties='edit' where id=1")});
    Open();
    TBizObject& o = Clients();
    ASSERT_EQ(o.GetFieldCount(), 2);
    // The identifier names the entry when there is one, otherwise the column name does; both come
    // back in upper case.
    EXPECT_EQ(o.GetFieldName(0), QStringLiteral("СУММА"));
    EXPECT_EQ(o.GetFieldName(1), QStringLiteral("NAME"));
    EXPECT_TRUE(o.HasField(QStringLiteral("сумма")));

    // In the bare column, missing texts read as empty strings and missing numbers as 0, but the
    // width becomes 30 and a missing default stays unassigned, so "no default" differs from an
    // empty one.
    const struct {
        const char* Key;
        TVariant Full;
        TVariant Bare;
    } cases[] = {
        {"dbfieldname", TVariant(QStringLiteral("amount")), TVariant(QStringLiteral("name"))},
        {"hidden", TVariant(false), TVariant(false)},
        {"readonly", TVariant(false), TVariant(false)},
        {"id", TVariant(1), TVariant(2)},
        {"fieldtype", TVariant(0), TVariant(0)},
        {"datatype", TVariant(3), TVariant(1)},
        {"displaylabel", TVariant(QStringLiteral("Колонка amount")), TVariant(QStringLiteral("Колонка name"))},
        {"displaywidth", TVariant(14), TVariant(30)},
        {"linkobject", TVariant(QStringLiteral("lo")), TVariant(QString())},
        {"linkfield", TVariant(QStringLiteral("lf")), TVariant(QString())},
        {"precession", TVariant(2), TVariant(0)},
        {"required", TVariant(1), TVariant(0)},
        {"histlist", TVariant(QStringLiteral("x\r\ny")), TVariant(QString())},
        {"properties", TVariant(QStringLiteral("props")), TVariant(QString())},
        {"editproperties", TVariant(QStringLiteral("edit")), TVariant(QString())},
        {"controlflags", TVariant(16), TVariant(0)},
        {"maxvalue", TVariant(1000.0), TVariant(0.0)},
        {"minvalue", TVariant(-5.0), TVariant(0.0)},
        {"defaultvalue", TVariant(QStringLiteral("12")), TVariant()},
        {"no such key", TVariant(), TVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // One entry is asked with upper-case keys and the other with lower-case ones, so the table
        // also shows that the case of a key does not matter.
        const TVariant full = o.GetFieldProperty(QStringLiteral("Сумма"), QString::fromLatin1(c.Key).toUpper());
        const TVariant bare = o.GetFieldProperty(QStringLiteral("name"), QString::fromLatin1(c.Key));
        // The type is compared separately, so the result does not hang on how TVariant's equality
        // treats an unassigned value.
        EXPECT_EQ(full.Type() == TVarType::Unassigned, c.Full.IsUnassigned());
        EXPECT_EQ(full, c.Full) << full.DebugText().toStdString();
        EXPECT_EQ(bare.Type() == TVarType::Unassigned, c.Bare.IsUnassigned());
        EXPECT_EQ(bare, c.Bare) << bare.DebugText().toStdString();
    }
    EXPECT_TRUE(o.GetFieldProperty(QStringLiteral("nobody"), QStringLiteral("id")).IsUnassigned());
    // The answer is the column's own spelling, not the identifier "Сумма". The column qty exists
    // but has no entry, so its answer is empty.
    EXPECT_EQ(o.FieldNameByDbName(QStringLiteral("AMOUNT")), QStringLiteral("amount"));
    EXPECT_EQ(o.FieldNameByDbName(QStringLiteral("name")), QStringLiteral("name"));
    EXPECT_EQ(o.FieldNameByDbName(QStringLiteral("qty")), QString());

    // What the entries did to the fields.
    TDataSet& d = o.DataSet();
    TField& amount = d.FieldByName(QStringLiteral("amount"));
    EXPECT_TRUE(amount.Visible());
    EXPECT_TRUE(amount.Required());
    EXPECT_EQ(amount.DisplayLabel(), QStringLiteral("Колонка amount"));
    EXPECT_EQ(amount.DisplayWidth(), 14);
    // Two decimals from Precession give two zeros after the point; the leading comma asks for
    // thousands separators.
    EXPECT_EQ(amount.DisplayFormat(), QStringLiteral(",0.00"));
    EXPECT_EQ(amount.MaxValue(), 1000);
    EXPECT_EQ(amount.MinValue(), -5);
    EXPECT_EQ(o.FieldComponentName(amount), QStringLiteral("fld_CLIENTSamount"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("name")).DisplayWidth(), 30);
    // A column without an entry is hidden, yet not read-only, since the object itself is not
    // read-only.
    EXPECT_FALSE(d.FieldByName(QStringLiteral("qty")).Visible());
    EXPECT_FALSE(d.FieldByName(QStringLiteral("qty")).ReadOnly());
    // Without an entry the width is 30 as well, although note is declared with 50 characters and
    // sf_guid with 38.
    EXPECT_EQ(d.FieldByName(QStringLiteral("note")).DisplayWidth(), 30);
    EXPECT_EQ(d.FieldByName(QStringLiteral("sf_guid")).DisplayWidth(), 30);
}

TEST_F(LoaderTest, PropertyStoreRefusesEmptyNamesAndKeepsTheFirstOrder)
{
    MakeDatabase();
    Open();
    TBizObject& o = Clients();
    // Either part being empty is enough for a refusal, both when reading and when writing.
    for (const auto& [entry, key] : {std::pair{QString(), QStringLiteral("k")}, std::pair{QStringLiteral("e"), QString()}}) {
        try {
            o.GetFieldProperty(entry, key);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Попытка обращения к пустым параметрам"));
        }
        EXPECT_THROW(o.SetFieldProperty(entry, key, TVariant(1)), Exception);
    }
    o.SetFieldProperty(QStringLiteral("b"), QStringLiteral("x"), TVariant(1));
    o.SetFieldProperty(QStringLiteral("a"), QStringLiteral("x"), TVariant(2));
    // The same entry and key in other case: the value 1 is replaced by 3 and the entry keeps its
    // first place, so the count stays 2.
    o.SetFieldProperty(QStringLiteral("B"), QStringLiteral("X"), TVariant(3));
    ASSERT_EQ(o.GetFieldCount(), 2);
    EXPECT_EQ(o.GetFieldName(0), QStringLiteral("B"));
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("b"), QStringLiteral("x")), TVariant(3));
}

TEST_F(LoaderTest, ColumnOutsideTheStatementAndEntriesSharingAName)
{
    // An entry without a column in the statement must not stop the load; its properties are stored
    // with no field to apply them to.
    TEntrySpec ghost = Column(1, QStringLiteral("not_a_column"));
    TEntrySpec first = Column(2, QStringLiteral("name"));
    TEntrySpec second = Column(3, QStringLiteral("name"));
    second.DisplayLabel = QStringLiteral("Второе");
    TEntrySpec question1 = EventEntry(4, 1, QStringLiteral("d1"));
    question1.Description = QStringLiteral("Первый вопрос?");
    TEntrySpec question2 = EventEntry(5, 1, QStringLiteral("d2"));
    question2.Description = QStringLiteral("Второй вопрос?");
    MakeDatabase(QList<TEntrySpec>{ghost, first, second, question1, question2});
    Open();
    TBizObject& o = Clients();
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("not_a_column"), QStringLiteral("displaylabel")),
              TVariant(QStringLiteral("Колонка not_a_column")));
    // Five entries make four names, because the two for "name" share one; the events count under
    // their own names d1 and d2.
    EXPECT_EQ(o.GetFieldCount(), 4);
    // Entries are applied in order, so the later label overwrites the earlier one. The delete
    // question below follows the same rule.
    EXPECT_EQ(o.DataSet().FieldByName(QStringLiteral("name")).DisplayLabel(), QStringLiteral("Второе"));
    EXPECT_EQ(o.DeleteQuestion(), QStringLiteral("Второй вопрос?"));
}

TEST_F(LoaderTest, RightsOfTheRoleFromItsViewRow)
{
    const struct {
        const char* Update;  // the role's view row of the object
        bool Add, Edit, Delete;
    } cases[] = {
        {"update tavro_views set ac_add=null, ac_edit=null, ac_delete=null where id=31", true, true, true},
        {"update tavro_views set ac_add=0, ac_edit=1, ac_delete=null where id=31", false, true, true},
        {"update tavro_views set ac_add=1, ac_edit=0, ac_delete=0 where id=31", true, false, false},
        // Another role's row does not count.
        {"update tavro_views set ac_add=0, ac_edit=0, ac_delete=0 where id=30", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Update);
        MakeDatabase(QStringList{QString::fromLatin1(c.Update)});
        Open();
        TBizObject& o = Clients();
        EXPECT_EQ(o.CanAdd(), c.Add);
        EXPECT_EQ(o.CanEdit(), c.Edit);
        EXPECT_EQ(o.CanDelete(), c.Delete);
        // The session has to release the database before the next round removes and rebuilds the
        // file.
        DMod.reset();
    }
}

TEST_F(LoaderTest, FieldAccessRowsHideEntriesAndMakeThemReadOnly)
{
    // The access rows hold id, entry, role, the right to see and the right to edit. A 0 withdraws
    // a right and null leaves it alone: entry 1 is hidden but not read-only, entry 2 read-only but
    // visible. Row 3 belongs to role 11 and does not touch this session.
    MakeDatabase(QList<TEntrySpec>{Column(1, QStringLiteral("name")), Column(2, QStringLiteral("note")),
                                   Column(3, QStringLiteral("kind")),
                                   UserOperation(4, QStringLiteral("secret"), QStringLiteral("delete from clients")),
                                   UserOperation(5, QStringLiteral("open"), QStringLiteral("delete from clients"))},
                 {QStringLiteral("insert into tavro_fields_access values (1, 1, 12, 0, null)"),
                  QStringLiteral("insert into tavro_fields_access values (2, 2, 12, null, 0)"),
                  QStringLiteral("insert into tavro_fields_access values (3, 3, 11, 0, 0)"),  // another role
                  QStringLiteral("insert into tavro_fields_access values (4, 4, 12, 0, 1)"),
                  // A second row of the same entry and role: the first one counts.
                  QStringLiteral("insert into tavro_fields_access values (5, 1, 12, 1, 1)")});
    Open();
    TBizObject& o = Clients();
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("name"), QStringLiteral("hidden")), TVariant(true));
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("name"), QStringLiteral("readonly")), TVariant(false));
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("note"), QStringLiteral("hidden")), TVariant(false));
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("note"), QStringLiteral("readonly")), TVariant(true));
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("kind"), QStringLiteral("hidden")), TVariant(false));
    EXPECT_TRUE(o.DataSet().FieldByName(QStringLiteral("note")).ReadOnly());
    EXPECT_FALSE(o.DataSet().FieldByName(QStringLiteral("kind")).ReadOnly());
    // A hidden user operation gets no action.
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 1);
    EXPECT_EQ(DMod->ALUserFinctions().Action(0)->GroupName(), QStringLiteral("open"));
    // The action name is recorded when an action is made, so its absence shows that none was.
    EXPECT_TRUE(o.GetFieldProperty(QStringLiteral("secret"), QStringLiteral("action_name")).IsUnassigned());
}

TEST_F(LoaderTest, UserOperationsBecomeActions)
{
    // The script takes the row's id in two ways, as text put in by the template and as the
    // parameter :id, so both must come from the current row.
    TEntrySpec withKey = UserOperation(1, QStringLiteral("Отметка"),
                                       QStringLiteral("update clients set note='отмечен ' || <%=fld.id%> where id=:id"));
    // For a user operation the link field carries the shortcut and the control flags carry the
    // image index; without flags the index is -1.
    withKey.LinkField = QStringLiteral("Ctrl+F5");
    withKey.ControlFlags = 7;
    TEntrySpec plain = UserOperation(2, QStringLiteral("clear"), QStringLiteral("update clients set note=null"));
    MakeDatabase(QList<TEntrySpec>{withKey, plain}, {QStringLiteral("insert into clients (id, note) values (5, 'x')")});
    Open();
    TBizObject& o = Clients();
    ASSERT_EQ(DMod->ALUserFinctions().Count(), 2);
    TBOUserFuncAction* mark = DMod->ALUserFinctions().Action(0);
    // The name joins a prefix, the object and the identifier written in Latin letters. It has to
    // be a valid component name, whereas the group name keeps the identifier as entered.
    EXPECT_EQ(mark->Name(), QStringLiteral("useraction_CLIENTS_Otmetka"));
    EXPECT_EQ(mark->ObjectName(), QStringLiteral("CLIENTS"));
    EXPECT_EQ(mark->GroupName(), QStringLiteral("Отметка"));
    EXPECT_EQ(mark->ActionKind(), TBOUserFuncAction::UserOperation);
    EXPECT_EQ(mark->text(), QStringLiteral("Операция Отметка"));
    EXPECT_EQ(mark->toolTip(), QStringLiteral("Подсказка Отметка"));
    EXPECT_EQ(mark->ShortCutText(), QStringLiteral("Ctrl+F5"));
    EXPECT_EQ(mark->ImageIndex(), 7);
    // As a child of the module the action is deleted with it by Qt.
    EXPECT_EQ(mark->parent(), DMod.get());
    // The property lets code that knows the entry find its action by name.
    EXPECT_EQ(o.GetFieldProperty(QStringLiteral("Отметка"), QStringLiteral("action_name")), TVariant(mark->Name()));
    TBOUserFuncAction* clear = DMod->ALUserFinctions().Action(1);
    EXPECT_EQ(clear->ImageIndex(), -1);
    EXPECT_TRUE(clear->ShortCutText().isEmpty());

    // Executing the action runs the entry's script on the current row.
    mark->trigger();
    EXPECT_EQ(Scalar(QStringLiteral("select note from clients where id=5")), TVariant(QStringLiteral("отмечен 5")));
    clear->trigger();
    EXPECT_TRUE(Scalar(QStringLiteral("select note from clients where id=5")).IsNull());

    // The actions of a reloaded object replace those of its earlier load.
    ClearObjectCache(*DMod);
    Clients();
    // Had the old actions survived the reload, there would be four.
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 2);
}

// The key texts go to the actions as the metadata writes them; the window reads them into key
// sequences (tests/ui/UserFuncActionsTest.cpp).
TEST_F(LoaderTest, ShortcutTexts)
{
    const struct {
        const char* Text;
    } cases[] = {
        {"Ctrl+F5"}, {"Shift+Ctrl+F12"}, {"Alt+X"}, {"F2"}, {"nonsense+"},
    };
    QList<TEntrySpec> entries;
    int id = 1;
    for (const auto& c : cases) {
        // The identifiers op1, op2 and so on keep the action names distinct; a repeated one would
        // fail the load.
        TEntrySpec e = UserOperation(id, QStringLiteral("op%1").arg(id), QStringLiteral("select 1"));
        e.LinkField = QString::fromLatin1(c.Text);
        entries << e;
        ++id;
    }
    MakeDatabase(entries);
    Open();
    Clients();
    // An ASSERT, because the loop below indexes the list by position.
    ASSERT_EQ(DMod->ALUserFinctions().Count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(DMod->ALUserFinctions().Action(i)->ShortCutText(), QString::fromLatin1(cases[i].Text));
}

// Flag 128 on the object lets it use data entries of other objects. The same data is loaded with
// and without the flag, so the difference comes from the flag alone.
TEST_F(LoaderTest, SharedDefinitionsTakeDataEntriesOfOtherObjectsForOwnColumns)
{
    // Belongs to object 50, yet describes a column that the statement of "clients" also returns,
    // so it is the one entry that can be shared.
    TEntrySpec foreignName = Column(1, QStringLiteral("name"), 1, 50);
    foreignName.DisplayLabel = QStringLiteral("Имя из другого объекта");
    // Has no matching column, and the event entry after it is not a data entry; both must stay out
    // even with the flag set.
    TEntrySpec foreignMissing = Column(2, QStringLiteral("not_here"), 1, 50);
    TEntrySpec foreignScript = EventEntry(3, 2, QStringLiteral("other_event"));
    foreignScript.ObjId = 50;
    TEntrySpec own = Column(4, QStringLiteral("note"));
    const QStringList statements{InsertObject(50, QStringLiteral("other"), QStringLiteral("clients"), 0)};
    for (const int flags : {128, 0}) {
        SCOPED_TRACE(flags);
        MakeDatabase(QList<TEntrySpec>{foreignName, foreignMissing, foreignScript, own},
                     statements + QStringList{QStringLiteral("update tavro_objects set flags=%1 where id=20").arg(flags)});
        Open();
        TBizObject& o = Clients();
        EXPECT_EQ(o.HasField(QStringLiteral("name")), flags == 128);
        EXPECT_FALSE(o.HasField(QStringLiteral("not_here")));
        EXPECT_FALSE(o.HasField(QStringLiteral("other_event")));
        EXPECT_TRUE(o.HasField(QStringLiteral("note")));
        // Visibility follows the entry: without the shared definition the column is undescribed
        // and therefore hidden.
        EXPECT_EQ(o.DataSet().FieldByName(QStringLiteral("name")).Visible(), flags == 128);
        DMod.reset();
    }
}

TEST_F(LoaderTest, ReadOnlyObjectMakesUndescribedColumnsReadOnly)
{
    TEntrySpec editable = Column(1, QStringLiteral("name"));
    // Flag 1 makes the object read-only. The column with an entry of its own keeps its own
    // setting, and the columns without one turn read-only.
    MakeDatabase(QList<TEntrySpec>{editable}, {QStringLiteral("update tavro_objects set flags=1 where id=20")});
    Open();
    TDataSet& d = Clients().DataSet();
    EXPECT_FALSE(d.FieldByName(QStringLiteral("name")).ReadOnly());
    EXPECT_TRUE(d.FieldByName(QStringLiteral("note")).ReadOnly());
    EXPECT_TRUE(d.FieldByName(QStringLiteral("id")).ReadOnly());
    // The object still stamps its new rows.
    d.Append();
    // The id field is read-only for the user, but the object must still be able to write the new
    // key into it.
    EXPECT_GT(d.FieldByName(QStringLiteral("id")).AsInteger(), 0);
    d.Cancel();
}

TEST_F(LoaderTest, SpecialObjectsRestrictTheirRowsForEveryUser)
{
    // The place of the restriction is marked by %s: tavro_roles has a space before it, tavro_views
    // has none and goes on with an order clause, so the inserted text must fit both.
    MakeDatabase(QStringList{
        InsertObject(60, QStringLiteral("tavro_roles"), {}, 0, QStringLiteral("select * from tavro_roles %s")),
        InsertObject(61, QStringLiteral("tavro_views"), {}, 0, QStringLiteral("select * from tavro_views%s order by id")),
        InsertObject(62, QStringLiteral("percent"), {}, 0, QStringLiteral("select * from clients where name like 'a%%'%s")),
        // Inside a literal "%S" is part of the pattern, not the place of the clause.
        InsertObject(63, QStringLiteral("pattern"), {}, 0, QStringLiteral("select * from clients where name like '%Smith%'")),
        QStringLiteral("insert into tavro_roles values (5, 'Служебная', 20)"),
        QStringLiteral("insert into tavro_views (id, obj_id, role, GroupName) values (33, 20, 5, 'Служебные')"),
        QStringLiteral("insert into clients (id, name) values (1, 'abc')"),
        QStringLiteral("insert into clients (id, name) values (2, 'bcd')"),
        QStringLiteral("insert into clients (id, name) values (3, 'John Smith')"),
    });
    // An administrator gets the same restriction as an ordinary user, which is why both logins run
    // the same checks.
    for (const QString& login : {QStringLiteral("ivanova"), QStringLiteral("admin")}) {
        SCOPED_TRACE(login.toStdString());
        Open(login);
        TBizObject* roles = GetBizObject(*DMod, QStringLiteral("TAVRO_ROLES"));
        EXPECT_EQ(roles->DataSet().CommandText(), QStringLiteral("select * from tavro_roles where (id>10)"));
        // Role 5 falls under the limit, so roles 11 and 12 remain. View 33 belongs to role 5 and
        // drops out the same way, leaving views 30 and 31.
        EXPECT_EQ(roles->DataSet().RecordCount(), 2);
        TBizObject* views = GetBizObject(*DMod, QStringLiteral("tavro_views"));
        EXPECT_EQ(views->DataSet().RecordCount(), 2);
        EXPECT_EQ(views->Expression()->Where(), QStringLiteral("role>10"));
        TBizObject* percent = GetBizObject(*DMod, QStringLiteral("percent"));
        // "abc" alone starts with an a. With no restriction for this object, the %s after the
        // literal must vanish without leaving a broken statement.
        EXPECT_EQ(percent->DataSet().RecordCount(), 1);
        TBizObject* pattern = GetBizObject(*DMod, QStringLiteral("pattern"));
        ASSERT_EQ(pattern->DataSet().RecordCount(), 1);
        EXPECT_EQ(pattern->DataSet().FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("John Smith"));
        DMod.reset();
    }
}

TEST_F(LoaderTest, StoredFilterIsAppliedAndADamagedOneIsReportedAndIgnored)
{
    TQueryFilter filter;
    filter.SetConditionText(QStringLiteral("name='B'"));
    filter.SetDisplayText(QStringLiteral("Имя равно B"));
    // The filter class writes the sound blob itself, and the damaged ones are copies with a few
    // bytes changed, so the test follows the real layout.
    const QByteArray good = filter.SaveToBytes();
    QByteArray damaged = good;
    // Zeroes the first byte, which spoils the mark the blob starts with.
    damaged[0] = 0;
    QByteArray overlong = good;
    overlong[4] = char(0x7f);  // the condition's length runs past the blob
    QByteArray negative = good;
    // Four bytes of 0xff read as -1 in a signed 32-bit integer; a check for "too long" alone would
    // let that pass.
    for (int i = 4; i < 8; ++i)
        negative[i] = char(0xff);  // a length of -1
    const QStringList rows{QStringLiteral("insert into clients (id, name) values (1, 'a')"),
                           QStringLiteral("insert into clients (id, name) values (2, 'B')")};
    const struct {
        const char* Name;
        QByteArray Blob;
        int Rows;
        bool Reported;
    } cases[] = {{"good", good, 1, false},
                 {"magic", damaged, 2, true},
                 {"length", overlong, 2, true},
                 {"negative", negative, 2, true},
                 {"empty", QByteArray(), 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeDatabase(rows);
        {
            // A connection of its own, in its own block, because no session is open yet. The blob
            // goes in as a hex literal, and the empty case therefore stores a blob of length zero,
            // not null.
            TConnection connection;
            connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + Database);
            connection.Open();
            connection.Execute(
                QStringLiteral("update tavro_objects set filter=x'%1' where id=20").arg(QString::fromLatin1(c.Blob.toHex())));
        }
        Open();
        // Drops whatever opening the session may have shown, so the count below belongs to the
        // load of the object.
        Dialogs->Clear();
        TBizObject& o = Clients();
        // The sound filter leaves client "B" alone. A damaged one must not restrict anything, so
        // both rows appear.
        EXPECT_EQ(o.DataSet().RecordCount(), c.Rows);
        if (c.Reported) {
            ASSERT_EQ(Dialogs->Records().size(), 1);
            EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("Клиенты: невозможно загрузить фильтр"));
            // Nothing of a half-read filter may remain, or it could restrict a later opening.
            EXPECT_TRUE(o.Filter().ConditionText().isEmpty());
        } else {
            EXPECT_TRUE(Dialogs->Records().isEmpty());
        }
        // The view compares characters; comparing the plain pointers would not be reliable.
        if (QByteArrayView(c.Name) == "good") {
            EXPECT_EQ(o.Filter().DisplayText(), QStringLiteral("Имя равно B"));
            // The condition's literal keeps its case in the statement the data set runs.
            EXPECT_EQ(o.DataSet().CommandText(), QStringLiteral("select * from clients where name='B'"));
        }
        DMod.reset();
    }
}

TEST_F(LoaderTest, NumberColumnsTakeTheirFormatsAndDurations)
{
    // Bit 2 with a spin editor (3, as the demo's "Общий стаж"): a duration.
    TEntrySpec duration = Column(1, QStringLiteral("duration"), 3);
    // 1 + 2 gives the editor code 3, and 16 is a further flag that must not disturb its
    // recognition.
    duration.ControlFlags = 1 + 2 + 16;
    TEntrySpec qty = Column(2, QStringLiteral("qty"), 3);
    qty.MaxValue = 10;
    TEntrySpec amount = Column(3, QStringLiteral("amount"), 3);
    amount.Precession = 2;
    // Editor code 2 alone is an image list, whose value is no duration.
    TEntrySpec kind = Column(4, QStringLiteral("kind"), 3);
    // Has the 2 but not the 1, so the editor code is 2 whatever the higher bits (48) say.
    kind.ControlFlags = 2 + 48;
    MakeDatabase(QList<TEntrySpec>{duration, qty, amount, kind},
                 {QStringLiteral("insert into clients (id, duration, qty, amount, kind) values (1, 2.25, 3, 1234.5, 1)")});
    Open();
    TDataSet& d = Clients().DataSet();
    // 2.25 years are 2 whole years, and the remaining 0.25 times 12 gives 3 months with no days
    // left. The edit text below still shows the plain number, with three decimals.
    EXPECT_EQ(d.FieldByName(QStringLiteral("duration")).DisplayText(), QStringLiteral("2 года 3 мес. 0 дн."));
    EXPECT_EQ(d.FieldByName(QStringLiteral("duration")).Text(), QStringLiteral("2,250"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("kind")).DisplayText(), QStringLiteral("1"));
    // Thousands separated, two decimals, in the format settings' separators.
    EXPECT_EQ(d.FieldByName(QStringLiteral("amount")).DisplayFormat(), QStringLiteral(",0.00"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("amount")).DisplayText(), QStringLiteral("1\u00A0234,50"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("qty")).MaxValue(), 10);
    d.Edit();
    // The maximum of 10 from the entry is enforced as soon as the value is set, before any post.
    EXPECT_THROW(d.FieldByName(QStringLiteral("qty")).SetAsInteger(11), Exception);
    d.Cancel();
}

TEST_F(LoaderTest, UserOperationWhoseNameIsNoIdentifierFailsTheLoad)
{
    // Ь transliterates to an apostrophe, which no component name may hold.
    MakeDatabase(QList<TEntrySpec>{UserOperation(1, QStringLiteral("Пометить"), QStringLiteral("select 1"))});
    Open();
    // FAIL returns from the test without throwing, so it is not caught below. An exception of a
    // type other than EComponentError leaves the try block and fails the test.
    try {
        GetBizObject(*DMod, QStringLiteral("clients"));
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("useraction_CLIENTS_Pometit'"))) << e.Message().toStdString();
    }
    // A bad name counts as a failed load like any other, so termination is requested once.
    EXPECT_EQ(TerminationRequests, 1);
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 0);
}

namespace {

// The short form for tests that care about action names alone: no label or hint, and a harmless
// script. It overloads the three-argument helper above.
TEntrySpec UserOperation(int id, const QString& identifier)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = QStringLiteral("fld_%1").arg(id);
    e.Identifier = identifier;
    e.FldType = 3;
    e.DataType = 2;
    e.LinkObject = QStringLiteral("SQL");
    e.FldProperties = QStringLiteral("select 1");
    return e;
}

}  // namespace

// Covers loads that fail because of, or in spite of, their user operations; the list of actions
// must end up empty.
class LoaderEdgesTest : public TBizObjectFixture {};

TEST_F(LoaderEdgesTest, UserOperationsWhoseActionNamesCollideFailTheLoad)
{
    // "a b" and "a_b" are two entries whose actions would carry one component name: the second
    // must not silently take the place of the first.
    MakeDatabase(QList<TEntrySpec>{UserOperation(1, QStringLiteral("a b")), UserOperation(2, QStringLiteral("a_b"))});
    Open();
    try {
        GetBizObject(*DMod, QStringLiteral("clients"));
        FAIL() << "loaded";
    } catch (const EComponentError& e) {
        // The space turns into an underscore in a component name, so "a b" arrives at the same
        // name as "a_b".
        EXPECT_EQ(e.Message(), QStringLiteral("A component named useraction_CLIENTS_a_b already exists"));
    }
    EXPECT_EQ(TerminationRequests, 1);
    // A failed load leaves no actions of its own behind.
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 0);
}

TEST_F(LoaderEdgesTest, FailedLoadLeavesNoUserOperations)
{
    TEntrySpec op = UserOperation(1, QStringLiteral("print"));
    // Flags 12 combine the same incompatible modes 4 and 8 as above, so the load is refused
    // although the operation itself is fine.
    MakeDatabase(QList<TEntrySpec>{op}, {QStringLiteral("update tavro_objects set flags=12 where id=20")});
    Open();
    EXPECT_THROW(GetBizObject(*DMod, QStringLiteral("clients")), Exception);
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 0);
}
