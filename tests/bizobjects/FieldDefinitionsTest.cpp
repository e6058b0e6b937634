// The parameter editor's work on a real installation: new fields with their generated names and
// defaults, the column each data type gets, the filling of a mandatory text field, a field and its
// column stored or refused together, and the delete rules.

#include "BizObjectTestSupport.h"

#include "bizobjects/FieldDefinitions.h"
#include "meta/MetaSchema.h"

#include <QCoreApplication>

using namespace BizTest;

namespace {

namespace Column = Meta::FieldsColumn;

// Runs the editor over the shared installation, with helpers that read the real table and the
// stored definitions through the session's own connection.
class FieldDefinitionsTest : public TBizObjectFixture {
protected:
    // An administrator's session on the installation with three clients and the given entries;
    // the editor's lists open on the object "clients".
    void OpenEditor(const QList<TEntrySpec>& entries = {}, const QStringList& statements = {})
    {
        // The clients exist before a field is added, so a mandatory field has rows to fill. Just
        // id and name are set, which leaves note and kind null.
        MakeDatabase(entries, QStringList{QStringLiteral("insert into clients (id, name) values (1, 'Ромашка'), (2, 'Лютик'), "
                                                         "(3, 'Василёк')")}
                                  + statements);
        Open(QStringLiteral("admin"));
        Editor = std::make_unique<TFieldDefinitions>(*DMod);
        Editor->Open();
        // Object 1 has flags 32769 and the editor's list leaves out flags of 100 and more, so
        // "clients" is the first row. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(Editor->CurrentObjectId(), 20);
    }

    void TearDown() override
    {
        // The editor was built on *DMod, so it has to go before the base class destroys the
        // module.
        Editor.reset();
        TBizObjectFixture::TearDown();
    }

    TDataSet& Fields() { return Editor->FieldDefs(); }
    TField& Field(QLatin1StringView name) { return Fields().FieldByName(name); }

    // "Добавить" with what the user enters in the property grid, then "Сохранить".
    void AddField(const QString& label, int dataType, int precession = 0)
    {
        // The record stays in the insert state, so a test can read the generated name or change
        // more values before it posts.
        Fields().Append();
        Field(Column::DisplayLabel).SetAsString(label);
        Field(Column::DataType).SetAsInteger(dataType);
        Field(Column::Precession).SetAsInteger(precession);
    }

    // Declared type of a column of clients; null when the table has no such column.
    TVariant ColumnType(const QString& column)
    {
        // A column declared without a type gives an empty string, while a missing column gives no
        // row and hence null. The name is compared case-sensitively, so pass it as the table
        // spells it.
        return Scalar(QStringLiteral("select type from pragma_table_info('clients') where name = '%1'").arg(column));
    }

    int DefinitionCount(const QString& fieldName)
    {
        // Counts by column name over all objects, so it fits names that belong to a single object
        // in the test.
        return int(
            Scalar(QStringLiteral("select count(*) from tavro_objects_fields where fld_name = '%1'").arg(fieldName)).AsInteger());
    }

    std::unique_ptr<TFieldDefinitions> Editor;
};

// Describes a plain data field (field type 0) and creates no column. The name must match one that
// "clients" already has, unless the test wants an entry without its column.
TEntrySpec DataEntry(int id, const QString& name)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = name;
    e.DisplayLabel = QStringLiteral("Поле ") + name;
    return e;
}

}  // namespace

TEST_F(FieldDefinitionsTest, NewFieldTakesGeneratedNameIdOrderAndDefaults)
{
    // The counters hold the last value used: 41 makes the next name fld_42, and 700 makes the next
    // id 701.
    OpenEditor({}, {QStringLiteral("insert into tavro_generator values ('FIELD_NAMES', 41, 1)"),
                    QStringLiteral("insert into tavro_generator values ('OBJECTS_FIELDS', 700, 1)"),
                    QStringLiteral("insert into tavro_generator values ('ORDER', 5000, 1)")});
    // Marker and lock change places with the insert state: rows are locked and unmarked while
    // browsing, marked and unlocked once a record is appended.
    EXPECT_FALSE(Editor->InsertMarker());
    EXPECT_TRUE(Editor->RowsLocked());
    Fields().Append();
    EXPECT_EQ(Field(Column::FldName).AsString(), u"fld_42");
    EXPECT_EQ(Field(Column::Id).AsInteger(), 701);
    const qint64 order = Field(Column::VOrder).AsInteger();
    EXPECT_GT(order, 5000);
    EXPECT_EQ(Field(Column::DataType).AsInteger(), 1);
    EXPECT_EQ(Field(Column::FldType).AsInteger(), 0);
    EXPECT_EQ(Field(Column::ObjId).AsInteger(), 20);
    EXPECT_EQ(Field(Column::Flags).AsInteger(), 0);
    EXPECT_EQ(Field(Column::Precession).AsInteger(), 0);
    EXPECT_EQ(Field(Column::MinValue).AsFloat(), 0.0);
    EXPECT_EQ(Field(Column::MaxValue).AsFloat(), 0.0);
    EXPECT_EQ(Field(Column::DisplayWidth).AsInteger(), 30);
    EXPECT_TRUE(Editor->InsertMarker());
    EXPECT_FALSE(Editor->RowsLocked());
    // The order counter reserved a block of four.
    EXPECT_EQ(DMod->GenId(QStringLiteral("ORDER"), 0), order + 4);
}

TEST_F(FieldDefinitionsTest, NewFieldsColumnTypeFollowsItsDataTypeAndDecimals)
{
    struct TCase {
        int DataType;
        int Precession;
        const char* ColumnType;
    };
    // Decimals matter to type 3 alone: with 0 it gives an integer column, with 2 or 6 a float one,
    // while type 1 stays varchar(255) with 2 decimals.
    const TCase cases[] = {
        {1, 0, "varchar(255)"}, {1, 2, "varchar(255)"}, {2, 0, "image"}, {3, 0, "integer"}, {3, 2, "float"},
        {3, 6, "float"},        {4, 0, "datetime"},     {5, 0, "bit"},   {7, 0, ""},  // no data type: a column without a type
                                                                                      // word
    };
    OpenEditor();
    // All cases share one editor and one table, so each post must leave the editor ready for the
    // next append, and the generated names must differ.
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("data type %1, decimals %2").arg(c.DataType).arg(c.Precession).toStdString());
        AddField(QStringLiteral("Новое"), c.DataType, c.Precession);
        const QString name = Field(Column::FldName).AsString();
        Fields().Post();
        EXPECT_EQ(Fields().State(), TDataSetState::Browse);
        // Compared in lower case because the table reports the type word as the statement spelled
        // it. For type 7 the column exists with an empty type.
        EXPECT_EQ(ColumnType(name).AsString().toLower().toStdString(), c.ColumnType);
        EXPECT_EQ(DefinitionCount(name), 1);
        EXPECT_TRUE(DMod->ColumnExists(QStringLiteral("clients"), name)) << "the catalogue knows the new column";
        EXPECT_FALSE(Editor->InsertMarker());
        EXPECT_TRUE(Editor->RowsLocked());
    }
    // Both names are quoted and inner quotes doubled, so my "t" becomes "my ""t""" and remains one
    // identifier.
    EXPECT_EQ(AddColumnStatement(QStringLiteral("my \"t\""), QStringLiteral("fld_1"), 3, 2),
              u"alter table \"my \"\"t\"\"\" add \"fld_1\" float");
}

TEST_F(FieldDefinitionsTest, ImageFieldIsStoredWithThePictureEditorWhateverWasChosen)
{
    OpenEditor();
    AddField(QStringLiteral("Фото"), 2);
    // The 2 chosen here must give way: the stored row is expected to hold 1.
    Field(Column::EditControlFlags).SetAsInteger(2);
    const int id = int(Field(Column::Id).AsInteger());
    Fields().Post();
    EXPECT_EQ(Scalar(QStringLiteral("select edit_control_flags from tavro_objects_fields where id = %1").arg(id)).AsInteger(), 1);
}

TEST_F(FieldDefinitionsTest, MandatoryTextFieldFillsTheExistingRows)
{
    struct TCase {
        const char* Trace;
        int Requied;
        int ControlFlags;
        const char* HistList;
        const char* DefaultValue;
        const char* Filled;  // nullptr: no row is filled
    };
    // With control flag 1 the list's first line is used, and an empty list does not fall back to
    // the default "D". Without that flag the default comes first, then the first line of the list,
    // which counts only if a line break ends it. The first three cases end up stored as the same
    // list text with flag 1 and requied 1, which gives the count of 3 after the loop; the last
    // case is optional and drops out.
    const TCase cases[] = {
        {"fixed list: its first line", 1, 1, "A\r\nB\r\n", "", "A"},
        {"fixed list wins over the default", 1, 1, "A\r\nB\r\n", "D", "A"},
        {"fixed list typed with line feeds", 1, 1, "A\nB\n", "", "A"},
        {"the default without a fixed list", 1, 0, "A\r\n", "D", "D"},
        {"the list's first line without a default", 1, 2, "A\r\nB", "", "A"},
        {"a single word without a line break", 1, 0, "X", "", nullptr},
        {"an empty fixed list", 1, 1, "", "D", nullptr},
        {"an optional field", 0, 1, "A\r\nB\r\n", "D", nullptr},
    };
    OpenEditor();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        AddField(QStringLiteral("Вид"), 1);
        const QString name = Field(Column::FldName).AsString();
        Field(Column::Requied).SetAsInteger(c.Requied);
        Field(Column::EditControlFlags).SetAsInteger(c.ControlFlags);
        // An empty text in the table means the field is left untouched, as when the user enters
        // nothing.
        if (*c.HistList)
            Field(Column::HistList).SetAsString(QString::fromUtf8(c.HistList));
        if (*c.DefaultValue)
            Field(Column::DefaultValue).SetAsString(QString::fromUtf8(c.DefaultValue));
        Fields().Post();
        ASSERT_EQ(Fields().State(), TDataSetState::Browse);
        // An unfilled column must hold null in the existing rows, not an empty string.
        const TVariant expected = c.Filled ? TVariant(QString::fromUtf8(c.Filled)) : TVariant::Null();
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(Scalar(QStringLiteral("select %1 from clients where id = %2").arg(name).arg(id)), expected);
    }
    // The list is stored with "\r\n" after every line, as the rest of the program reads it.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tavro_objects_fields where hist_list = 'A' || char(13, 10) || 'B' || "
                                    "char(13, 10) and edit_control_flags = 1 and requied = 1"))
                  .AsInteger(),
              3);
}

// The column is added, and the rows are filled, as one unit with the definition. Whichever step is
// refused, table and definitions must look as before, and the record must stay open for
// correction.
TEST_F(FieldDefinitionsTest, FailedColumnLeavesNeitherColumnNorDefinitionAndKeepsTheMarker)
{
    struct TCase {
        const char* Trace;
        const char* FieldName;  // empty: the generated one
        const char* Statement;  // run before the post, undone after it
        const char* Undo;
    };
    // SQLite compares column names without regard to case, so "NAME" collides with the existing
    // "name" and the column cannot be added. In the second case adding it works and the trigger
    // stops the update that fills the rows, so the added column has to be undone.
    const TCase cases[] = {
        {"the table has a column of that name", "NAME", "", ""},
        {"the fill of the existing rows is refused", "",
         "create trigger refuse_fill before update on clients begin select raise(abort, 'refused'); end",
         "drop trigger refuse_fill"},
    };
    OpenEditor();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        if (*c.Statement)
            Exec(QString::fromUtf8(c.Statement));
        AddField(QStringLiteral("Вид"), 1);
        // Mandatory plus a default forces the update of existing rows, without which the trigger
        // would not fire.
        Field(Column::Requied).SetAsInteger(1);
        Field(Column::DefaultValue).SetAsString(QStringLiteral("частное лицо"));
        if (*c.FieldName)
            Field(Column::FldName).SetAsString(QString::fromUtf8(c.FieldName));
        const QString name = Field(Column::FldName).AsString();
        const int id = int(Field(Column::Id).AsInteger());
        // Counted rather than looked up by name, because in the first case a column of that name
        // is there from the start.
        const int columnsBefore = int(Scalar(QStringLiteral("select count(*) from pragma_table_info('clients')")).AsInteger());
        // EAbort carries no message box; the reason is kept in LastFailure, which the checks below
        // rely on.
        EXPECT_THROW(Fields().Post(), EAbort) << "the refusal is silent";
        EXPECT_TRUE(Dialogs->Records().isEmpty());
        EXPECT_FALSE(Editor->LastFailure().isEmpty());
        EXPECT_EQ(Fields().State(), TDataSetState::Insert);
        EXPECT_TRUE(Editor->InsertMarker());
        EXPECT_FALSE(Editor->RowsLocked());
        // A transaction left open would catch the statements of the next post and make its outcome
        // depend on them.
        EXPECT_FALSE(DMod->Conn().InTransaction());
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tavro_objects_fields where id = %1").arg(id)).AsInteger(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pragma_table_info('clients')")).AsInteger(), columnsBefore);
        if (!*c.FieldName) {
            EXPECT_TRUE(ColumnType(name).IsNull());
        }

        // Mended, the same record is posted again and gets its column this time.
        if (*c.Undo)
            Exec(QString::fromUtf8(c.Undo));
        // The id makes the name new in both rounds, as the two cases work on the same table.
        Field(Column::FldName).SetAsString(QStringLiteral("kind_%1").arg(id));
        Fields().Post();
        EXPECT_EQ(Fields().State(), TDataSetState::Browse);
        EXPECT_EQ(ColumnType(QStringLiteral("kind_%1").arg(id)), TVariant(QStringLiteral("varchar(255)")));
        // The second post must do the whole work again, including the fill that was refused
        // before.
        EXPECT_EQ(Scalar(QStringLiteral("select kind_%1 from clients where id = 2").arg(id)),
                  TVariant(QStringLiteral("частное лицо")));
        EXPECT_FALSE(Editor->InsertMarker());
    }
}

TEST_F(FieldDefinitionsTest, RowThatCannotBeWrittenTakesItsColumnBack)
{
    OpenEditor({DataEntry(100, QStringLiteral("note"))});
    AddField(QStringLiteral("Сумма"), 3, 2);
    const QString name = Field(Column::FldName).AsString();
    Field(Column::Id).SetAsInteger(100);  // the id of the existing entry: the row cannot be written
    // The column is accepted and the row is not, so the database's own error comes through here
    // instead of the silent EAbort.
    EXPECT_THROW(Fields().Post(), EDatabaseError);
    // The failed post left its statements to the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(DMod->Conn().InTransaction());
    EXPECT_TRUE(ColumnType(name).IsNull());
    EXPECT_EQ(DefinitionCount(name), 0);
    EXPECT_TRUE(Editor->InsertMarker());

    // Posting again without the event loop between: the post itself settles the failed one first.
    EXPECT_THROW(Fields().Post(), EDatabaseError);
    // With a free id the post succeeds at once, without a turn of the event loop. Had the failed
    // post's column remained, adding the same name again would be refused.
    Field(Column::Id).SetAsInteger(101);
    Fields().Post();
    EXPECT_EQ(ColumnType(name), TVariant(QStringLiteral("float")));
    EXPECT_EQ(DefinitionCount(name), 1);
}

TEST_F(FieldDefinitionsTest, EditingAnExistingFieldChangesOnlyItsRow)
{
    OpenEditor({DataEntry(100, QStringLiteral("note"))});
    const int columnsBefore = int(Scalar(QStringLiteral("select count(*) from pragma_table_info('clients')")).AsInteger());
    ASSERT_TRUE(Fields().Locate(QStringLiteral("id"), TVariant(qint64(100))));
    Fields().Edit();
    Field(Column::DisplayLabel).SetAsString(QStringLiteral("Примечание"));
    // The new type goes into the definition alone; the column that "note" already has is not
    // rebuilt.
    Field(Column::DataType).SetAsInteger(3);
    Field(Column::Requied).SetAsInteger(1);
    Field(Column::DefaultValue).SetAsString(QStringLiteral("x"));
    Fields().Post();
    EXPECT_EQ(Scalar(QStringLiteral("select displaylabel from tavro_objects_fields where id = 100")),
              TVariant(QStringLiteral("Примечание")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pragma_table_info('clients')")).AsInteger(), columnsBefore);
    // Mandatory with a default would fill the rows of a new field. For an existing one the nulls
    // stay as they are.
    EXPECT_TRUE(Scalar(QStringLiteral("select note from clients where id = 1")).IsNull());
}

TEST_F(FieldDefinitionsTest, DeleteRulesAskThenDropTheColumnWithItsDefinition)
{
    struct TCase {
        const char* Trace;
        int Id;
        const char* Column;
        TMsgResult Answer;
        QStringList Texts;  // the boxes shown
        bool Deleted;
        bool ColumnKept;
    };
    const QString refused = FieldDefinitionTexts::SystemFieldRefused();
    const QString question = FieldDefinitionTexts::DeleteQuestion();
    // The two cases on id 101 depend on their order: "no" must leave everything in place for "yes"
    // to delete. "gone" is not a column of the table, and its definition must still be deletable.
    // The system field gets a queued "yes" to show that an answer does not get past the refusal.
    const TCase cases[] = {
        {"a system field", 100, "note", TMsgResult::Yes, {refused}, false, true},
        {"the answer no", 101, "kind", TMsgResult::No, {question}, false, true},
        {"the answer yes", 101, "kind", TMsgResult::Yes, {question}, true, false},
        {"a column that is gone already", 102, "gone", TMsgResult::Yes, {question}, true, false},
    };
    // The update runs after the entries are inserted; flags 128 is what makes entry 100 a system
    // field.
    OpenEditor(
        {DataEntry(100, QStringLiteral("note")), DataEntry(101, QStringLiteral("kind")), DataEntry(102, QStringLiteral("gone"))},
        {QStringLiteral("update tavro_objects_fields set flags = 128 where id = 100")});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        Dialogs->Clear();
        Dialogs->QueueAnswer(c.Answer);
        // Delete works on the current record, and the previous round may have removed or moved it,
        // so the record is found again each time.
        ASSERT_TRUE(Fields().Locate(QStringLiteral("id"), TVariant(qint64(c.Id))));
        if (c.Deleted)
            Fields().Delete();
        else
            EXPECT_THROW(Fields().Delete(), EAbort) << "the refusal is silent";
        EXPECT_EQ(Dialogs->Texts(), c.Texts);
        ASSERT_FALSE(Dialogs->Records().isEmpty());
        EXPECT_EQ(Dialogs->Records().first().caption, u"Параметры");
        // The refusal is shown as an error and the question as information; the first text tells
        // which of them to expect.
        EXPECT_EQ(Dialogs->Records().first().icon, c.Texts.first() == refused ? TMsgIcon::Error : TMsgIcon::Information);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tavro_objects_fields where id = %1").arg(c.Id)).AsInteger(),
                  c.Deleted ? 0 : 1);
        EXPECT_EQ(!ColumnType(QString::fromLatin1(c.Column)).IsNull(), c.ColumnKept);
        EXPECT_FALSE(DMod->Conn().InTransaction());
    }
    // The session's catalogue must forget the dropped column too, not just the table.
    EXPECT_FALSE(DMod->ColumnExists(QStringLiteral("clients"), QStringLiteral("kind")));
}

TEST_F(FieldDefinitionsTest, CancelClearsTheMarkerLocksTheRowsAndFindsTheRecordAgain)
{
    OpenEditor({DataEntry(100, QStringLiteral("note")), DataEntry(101, QStringLiteral("kind"))});
    ASSERT_TRUE(Fields().Locate(QStringLiteral("id"), TVariant(qint64(101))));
    Fields().Append();
    EXPECT_TRUE(Editor->InsertMarker());
    Fields().Cancel();
    EXPECT_FALSE(Editor->InsertMarker());
    EXPECT_TRUE(Editor->RowsLocked());
    EXPECT_EQ(Fields().State(), TDataSetState::Browse);
    // The record that was current before the append comes back, not the first one, which would be
    // 100.
    EXPECT_EQ(Field(Column::Id).AsInteger(), 101);
    EXPECT_EQ(Fields().RecordCount(), 2);
}

TEST_F(FieldDefinitionsTest, FieldListFollowsTheCurrentObjectAndShowsItsDataFields)
{
    // The script belongs to the current object but has field type 2, while the other entry has the
    // right type and another object. Together they test both conditions of the list.
    TEntrySpec script = DataEntry(103, QStringLiteral("OnPost"));
    script.FldType = 2;
    TEntrySpec other = DataEntry(200, QStringLiteral("title"));
    other.ObjId = 21;
    OpenEditor({DataEntry(100, QStringLiteral("note")), script, other},
               {QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags) values "
                               "(21, 'goods', 'goods', 'Товары', 0)"),
                QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags) values "
                               "(22, 'hidden', 'goods', 'Скрытый', 100)")});
    // Objects 20 and 21 remain. Object 22 sits exactly on the limit with flags 100, and object 1
    // is far above it with 32769.
    EXPECT_EQ(Editor->Objects().RecordCount(), 2) << "objects with flags of 100 and more are not edited here";
    EXPECT_EQ(Fields().RecordCount(), 1) << "data fields only";
    EXPECT_EQ(Field(Column::Id).AsInteger(), 100);
    // Moving in the object list is enough to change the field list; nothing is reopened by hand.
    ASSERT_TRUE(Editor->Objects().Locate(QStringLiteral("id"), TVariant(qint64(21))));
    EXPECT_EQ(Fields().RecordCount(), 1);
    EXPECT_EQ(Field(Column::Id).AsInteger(), 200);
    EXPECT_EQ(Editor->CurrentTableName(), u"goods");
    Fields().Append();
    // The new record takes the object that is current now, not the one the editor opened with.
    EXPECT_EQ(Field(Column::ObjId).AsInteger(), 21);
}

TEST_F(FieldDefinitionsTest, FieldBeingEditedIsSavedBeforeAnotherObjectsFieldsShow)
{
    OpenEditor({DataEntry(100, QStringLiteral("note"))},
               {QStringLiteral("insert into tavro_objects (id, obj_name, table_name, caption, flags) values "
                               "(21, 'goods', 'goods', 'Товары', 0)")});
    Fields().Edit();
    Field(Column::DisplayLabel).SetAsString(QStringLiteral("Примечание"));
    // No Post is called: leaving the object has to store the pending edit by itself.
    ASSERT_TRUE(Editor->Objects().Locate(QStringLiteral("id"), TVariant(qint64(21))));
    EXPECT_EQ(Scalar(QStringLiteral("select displaylabel from tavro_objects_fields where id = 100")),
              TVariant(QStringLiteral("Примечание")));

    // A new field whose column is refused keeps its object current.
    ASSERT_TRUE(Editor->Objects().Locate(QStringLiteral("id"), TVariant(qint64(20))));
    AddField(QStringLiteral("Имя"), 1);
    // "clients" already has this column, so the post that the move sets off must fail.
    Field(Column::FldName).SetAsString(QStringLiteral("name"));
    // The failed post shows up as a Locate that returns false, not as an exception, and the
    // unsaved field stays open under its object.
    EXPECT_FALSE(Editor->Objects().Locate(QStringLiteral("id"), TVariant(qint64(21))));
    EXPECT_EQ(Editor->CurrentObjectId(), 20);
    EXPECT_EQ(Fields().State(), TDataSetState::Insert);
}
