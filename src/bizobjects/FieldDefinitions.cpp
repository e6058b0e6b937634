/*
 * Keeps the columns of an object's table in step with its list of field definitions, through
 * handlers set on two data sets of the data module. The Before handlers open a transaction and
 * alter the table, the data set then writes or deletes its row, and the After handlers commit.
 * FChange remembers an open change, so the next event or the next turn of the event loop can undo
 * one that never reached its commit. FInsertMarker and FRowsLocked hold the editor's state, which
 * the callbacks announce. The statement builders only compose text and run nothing.
 */
#include "bizobjects/FieldDefinitions.h"

#include "meta/MetaSchema.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "startup/UDM.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QTimer>

namespace FieldDefinitionTexts {
QString Caption() { return QStringLiteral("Параметры"); }
QString SystemFieldRefused() { return QStringLiteral("Этот параметр удалять нельзя. Только редактировать!"); }
QString DeleteQuestion()
{
    return QStringLiteral("Удаление параметра приведет к удалению всех связанных с ним данных. Удалять?");
}
}  // namespace FieldDefinitionTexts

namespace {

namespace Column = Meta::FieldsColumn;

// Counters of the editor's new fields.
const QString FieldNamesCounter = QStringLiteral("FIELD_NAMES");
const QString FieldIdsCounter = QStringLiteral("OBJECTS_FIELDS");
const QString OrderCounter = QStringLiteral("ORDER");
constexpr int OrderBlockExtra = 3;

const QString DefaultValueParameter = QStringLiteral("DEFVALUE");

// The field kind a new column of each data type is made as, in the order of the codes (1 to 5).
// A number with decimals is the one type that depends on more than its code: it is a Float.
constexpr TFieldKind KindOfDataType[] = {
    TFieldKind::String,    // Text, 255 characters
    TFieldKind::Blob,      // Image
    TFieldKind::Integer,   // Number
    TFieldKind::DateTime,  // Date
    TFieldKind::Boolean,   // Boolean
};
// The code less that of Text is the index into the table, so the table needs as many entries as
// Boolean's code: code 4 reads index 3, DateTime.
static_assert(std::size(KindOfDataType) == std::size_t(Meta::TDataType::Boolean));
constexpr int NewTextColumnSize = 255;

// The captions of the field list's columns, which messages about its fields use.
struct TFieldLabel {
    QLatin1StringView Column;
    const char* Label;
};
const TFieldLabel FieldLabels[] = {
    {Column::FldName, "Имя поля в таблице"},
    {Column::FldType, "Тип поля"},
    {Column::DataType, "Тип данных"},
    {Column::Description, "Описание"},
    {Column::DisplayLabel, "Имя поля"},
    {Column::DisplayWidth, "Ширина колонки"},
    {Column::LinkObject, "Объект"},
    {Column::LinkField, "Поле"},
    {Column::MaxValue, "Максимальное значение"},
    {Column::MinValue, "Минимальное значение"},
    {Column::DefaultValue, "Значение по умолчанию"},
    {Column::Requied, "Обязательное"},
    {Column::Precession, "Знаков после запятой"},
};

// The labels sit on the field objects, which are new after each opening, so AfterOpen sets them
// again. Columns the list lacks are passed over.
void LabelFields(TDataSet& fields)
{
    for (const TFieldLabel& label : FieldLabels)
        if (TField* field = fields.FindField(label.Column))
            field->SetDisplayLabel(QString::fromUtf8(label.Label));
}

// A missing column, a null and a stored 0 all come back as 0, so callers cannot tell them apart;
// an unset number of decimals thus counts as none.
int IntegerOf(const TDataSet& fields, QLatin1StringView column)
{
    const TField* field = fields.FindField(column);
    return field && !field->IsNull() ? int(field->AsInteger()) : 0;
}

// As with IntegerOf, a missing column and a null give the same result, here an empty text.
QString TextOf(const TDataSet& fields, QLatin1StringView column)
{
    const TField* field = fields.FindField(column);
    return field && !field->IsNull() ? field->AsString() : QString();
}

// A required field left empty is reported by the data set's own check after BeforePost; the
// column must not be made for a row that cannot be written.
bool RequiredValueMissing(const TDataSet& fields)
{
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const TField& field = fields.Fields(i);
        // A read-only field does not hold the column back, even when it is required and null.
        if (field.Required() && !field.ReadOnly() && field.IsNull())
            return true;
    }
    return false;
}

}  // namespace

// ---- Statements ---------------------------------------------------------------------------------

QString QuotedIdentifier(const QString& name, const TSqlDialect& dialect) { return dialect.QuoteName(name); }

// Only a number looks at precession: with 2 decimals it becomes a float, with 0 it stays an
// integer. Other types ignore it.
QString ColumnTypeOfDataType(int dataType, int precession)
{
    if (!Meta::IsDataType(dataType))
        return {};
    // IsDataType has already turned away codes outside the table, so the index is in range here.
    TFieldKind kind = KindOfDataType[dataType - int(Meta::TDataType::Text)];
    if (dataType == int(Meta::TDataType::Number) && precession != 0)
        kind = TFieldKind::Float;
    // The leading space lets AddColumnStatement append the type directly after the quoted column
    // name.
    return u' ' + ColumnTypeOfKind(kind, NewTextColumnSize);
}

QString AddColumnStatement(const QString& tableName, const QString& fieldName, int dataType, int precession,
                           const TSqlDialect& dialect)
{
    return QStringLiteral("alter table ") + QuotedIdentifier(tableName, dialect) + QStringLiteral(" add ")
           + QuotedIdentifier(fieldName, dialect) + ColumnTypeOfDataType(dataType, precession);
}

// The value travels as a bound parameter, so apostrophes in it need no doubling; names cannot be
// bound and are quoted instead. There is no where clause: the statement fills every row of the
// table, which fits a column that was just added.
QString FillColumnStatement(const QString& tableName, const QString& fieldName, const TSqlDialect& dialect)
{
    return QStringLiteral("update ") + QuotedIdentifier(tableName, dialect) + QStringLiteral(" set ")
           + QuotedIdentifier(fieldName, dialect) + QStringLiteral("=:") + DefaultValueParameter;
}

QString DropColumnStatement(const QString& tableName, const QString& fieldName, const TSqlDialect& dialect)
{
    return QStringLiteral("alter table ") + QuotedIdentifier(tableName, dialect) + QStringLiteral(" drop column ")
           + QuotedIdentifier(fieldName, dialect);
}

QString TextBeforeFirstReturn(const QString& list)
{
    const qsizetype at = list.indexOf(QLatin1Char('\r'));
    return at < 0 ? QString() : list.left(at);
}

// Relies on the stored "\r\n" form of the list. For the list "Да\r\nНет" and the default "Нет",
// the fixed-list flag gives "Да" and its absence gives "Нет". With the flag set the default is not
// consulted, even when the list yields nothing.
QString MandatoryTextDefault(int controlFlags, const QString& histList, const QString& defaultValue)
{
    if (Meta::FlagsSet(controlFlags, Meta::ControlFlag::FixedList))
        return TextBeforeFirstReturn(histList);
    if (!defaultValue.isEmpty())
        return defaultValue;
    return TextBeforeFirstReturn(histList);
}

// A return is added only where a line feed lacks one, so "a\nb\r\nc" becomes "a\r\nb\r\nc" and a
// second pass changes nothing.
QString ListWithCarriageReturns(const QString& list)
{
    QString result;
    result.reserve(list.size() + 8);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        // The test for the first position comes before the look at the previous character, which
        // does not exist there.
        if (c == QLatin1Char('\n') && (i == 0 || list.at(i - 1) != QLatin1Char('\r')))
            result += QLatin1Char('\r');
        result += c;
    }
    return result;
}

// ---- TFieldDefinitions ----------------------------------------------------------------------------

TFieldDefinitions::TFieldDefinitions(TDM& dm, QObject* owner) : QObject(owner), FDM(&dm), FDMAlive(&dm) { InstallEvents(); }

TFieldDefinitions::~TFieldDefinitions()
{
    // The data sets are reached through the data module, so once it is gone there is nothing left
    // to undo or detach.
    if (!FDMAlive)
        return;
    // An exception leaving a destructor would end the program. It is swallowed here, and the
    // handlers are removed in either case because they hold this object's address.
    try {
        RollBackUnfinishedChange();
    } catch (...) {
    }
    RemoveEvents();
}

TDataSet& TFieldDefinitions::Objects() const { return FDM->ADOQobjects(); }
TDataSet& TFieldDefinitions::FieldDefs() const { return FDM->ADOTFieldDefs(); }

// Each handler captures this object, so whatever is set here must also be cleared in RemoveEvents;
// a handler added to one needs its counterpart in the other.
void TFieldDefinitions::InstallEvents()
{
    TDataSet& objects = Objects();
    TDataSet& fields = FieldDefs();
    // Another object's fields replace the list: a field being edited is saved first, as moving
    // to another field saves it. When it cannot be, the objects list stays where it is.
    objects.BeforeScroll = [this](TDataSet&) {
        if (FieldDefs().Active())
            FieldDefs().CheckBrowseMode();
    };
    objects.AfterScroll = [this](TDataSet& set) { ObjectsAfterScroll(set); };
    // The events that start something new first settle a change whose row was not written.
    fields.BeforeInsert = [this](TDataSet&) { RollBackUnfinishedChange(); };
    fields.BeforeEdit = [this](TDataSet&) { RollBackUnfinishedChange(); };
    fields.BeforeCancel = [this](TDataSet&) { RollBackUnfinishedChange(); };
    fields.BeforeClose = [this](TDataSet& set) {
        RollBackUnfinishedChange();
        // A new field left unposted goes with the rows it was entered in.
        if (set.State() == TDataSetState::Insert)
            SetEditorState(false, true);
    };
    fields.OnNewRecord = [this](TDataSet& set) { FieldDefsNewRecord(set); };
    fields.BeforePost = [this](TDataSet& set) { FieldDefsBeforePost(set); };
    fields.AfterPost = [this](TDataSet& set) { FieldDefsAfterPost(set); };
    fields.AfterCancel = [this](TDataSet& set) { FieldDefsAfterCancel(set); };
    fields.BeforeDelete = [this](TDataSet& set) { FieldDefsBeforeDelete(set); };
    fields.AfterDelete = [this](TDataSet& set) { FieldDefsAfterDelete(set); };
    fields.AfterOpen = [this](TDataSet& set) {
        // The loader reads the metadata afresh at its next load.
        FDM->ADSObjects().Close();
        FDM->ADSFieldDefs().Close();
        LabelFields(set);
        if (OnFieldsOpened)
            OnFieldsOpened();
        // Listeners hear of the new fields first and of the current record second, so a scroll
        // listener does not work with the fields of the previous opening.
        if (OnFieldsScrolled)
            OnFieldsScrolled();
    };
    fields.AfterScroll = [this](TDataSet&) {
        if (OnFieldsScrolled)
            OnFieldsScrolled();
    };
    // A new session starts with no field being entered.
    FDM->SetFieldEditorBrowseHook([this](TDM&) {
        FChange = TChange::None;
        SetEditorState(false, true);
    });
}

void TFieldDefinitions::RemoveEvents()
{
    TDataSet& objects = Objects();
    TDataSet& fields = FieldDefs();
    objects.BeforeScroll = nullptr;
    objects.AfterScroll = nullptr;
    for (TDataSet::TEvent* event : {&fields.BeforeInsert, &fields.BeforeEdit, &fields.BeforeCancel, &fields.BeforeClose,
                                    &fields.OnNewRecord, &fields.BeforePost, &fields.AfterPost, &fields.AfterCancel,
                                    &fields.BeforeDelete, &fields.AfterDelete, &fields.AfterOpen, &fields.AfterScroll})
        *event = nullptr;
    FDM->SetFieldEditorBrowseHook({});
}

void TFieldDefinitions::Open()
{
    if (!FDMAlive)
        return;
    TDataSet& objects = Objects();
    if (!objects.Active())
        objects.Open();  // its first scroll opens the field list
    // Covers an objects list that was open already: no scroll comes then to open the field list.
    if (!FieldDefs().Active())
        ReopenFieldDefs(objects);
}

int TFieldDefinitions::CurrentObjectId() const
{
    TDataSet& objects = Objects();
    if (!objects.Active() || objects.IsEmpty())
        return 0;
    return IntegerOf(objects, Meta::ObjectsColumn::Id);
}

QString TFieldDefinitions::CurrentTableName() const
{
    TDataSet& objects = Objects();
    if (!objects.Active() || objects.IsEmpty())
        return {};
    return TextOf(objects, Meta::ObjectsColumn::TableName);
}

// Both values are stored before the callback, so a listener reads a consistent pair. An unchanged
// state is not announced, which lets handlers call this without checking first.
void TFieldDefinitions::SetEditorState(bool insertMarker, bool rowsLocked)
{
    if (FInsertMarker == insertMarker && FRowsLocked == rowsLocked)
        return;
    FInsertMarker = insertMarker;
    FRowsLocked = rowsLocked;
    if (OnEditorStateChanged)
        OnEditorStateChanged();
}

// ---- Changes of the object's table ----------------------------------------------------------------

void TFieldDefinitions::BeginChange(TChange change)
{
    // The transaction comes before the mark: if it cannot be started, FChange stays None and
    // nothing tries to undo it later.
    FDM->Conn().BeginTrans();
    FChange = change;
    // A post or delete that fails after its statements ran throws past the handlers; the next
    // turn of the event loop undoes what it left, unless the row was written by then.
    QTimer::singleShot(0, this, [this] {
        // An exception must not leave a callback of Qt's event loop, so a failing rollback ends
        // here. With this object as the timer's context, the call is dropped once the object is
        // gone.
        try {
            RollBackUnfinishedChange();
        } catch (...) {
        }
    });
}

void TFieldDefinitions::CommitChange()
{
    if (FChange == TChange::None)
        return;
    // Cleared before the commit, so that a rollback called later does not take this change for an
    // open one, even when the commit throws.
    FChange = TChange::None;
    TConnection& conn = FDM->Conn();
    if (!conn.InTransaction())
        return;
    try {
        conn.CommitTrans();
    } catch (...) {
        // A failed commit may leave the transaction open, and it would then stand in the way of
        // the next BeginTrans. The error still goes on to the caller after the cleanup.
        if (conn.InTransaction())
            conn.RollbackTrans();
        FDM->RefreshTableCatalog();
        throw;
    }
    FDM->RefreshTableCatalog();
}

// Does nothing unless a change is open, which is why handlers can call it first as a matter of
// course. After a commit FChange is None, so the timer set in BeginChange finds nothing to undo.
void TFieldDefinitions::RollBackUnfinishedChange()
{
    if (!FDMAlive || FChange == TChange::None)
        return;
    FChange = TChange::None;
    TConnection& conn = FDM->Conn();
    if (conn.InTransaction())
        conn.RollbackTrans();
    FDM->RefreshTableCatalog();
}

// ---- Events ---------------------------------------------------------------------------------------

void TFieldDefinitions::ReopenFieldDefs(const TDataSet& objects)
{
    TDataSet& fields = FieldDefs();
    // Closing fires BeforeClose, which rolls back an unfinished change and drops the marker of an
    // unposted new row before the list turns to another object.
    fields.Close();
    // Without a current object the list is still opened, with the id 0, so its fields exist for
    // the views.
    const int id = objects.Active() && !objects.IsEmpty() ? IntegerOf(objects, Meta::ObjectsColumn::Id) : 0;
    fields.Parameters().ParamByName(QStringLiteral("idparam")).SetValue(TVariant(qint64(id)));
    fields.Open();
}

void TFieldDefinitions::ObjectsAfterScroll(TDataSet& objects) { ReopenFieldDefs(objects); }

void TFieldDefinitions::FieldDefsNewRecord(TDataSet& fields)
{
    // This name later becomes the column's name in the object's table: a counter value of 41 gives
    // "fld_41".
    fields.FieldByName(Column::FldName).SetAsString(QStringLiteral("fld_") + QString::number(FDM->GenId(FieldNamesCounter, 0)));
    fields.FieldByName(Column::Id).SetAsInteger(FDM->GenId(FieldIdsCounter, 0));
    fields.FieldByName(Column::DataType).SetAsInteger(int(Meta::TDataType::Text));
    fields.FieldByName(Column::FldType).SetAsInteger(int(Meta::TEntryKind::DataColumn));
    fields.FieldByName(Column::ObjId).SetAsInteger(CurrentObjectId());
    // Zero keeps the new field below the system flags, so FieldDefsBeforeDelete will let the user
    // remove it.
    fields.FieldByName(Column::Flags).SetAsInteger(0);
    fields.FieldByName(Column::Precession).SetAsInteger(0);
    fields.FieldByName(Column::MinValue).SetAsInteger(0);
    fields.FieldByName(Column::MaxValue).SetAsInteger(0);
    fields.FieldByName(Column::DisplayWidth).SetAsInteger(30);
    fields.FieldByName(Column::VOrder).SetAsInteger(FDM->GenId(OrderCounter, OrderBlockExtra));
    FLastFailure.clear();
    // The marker is what makes FieldDefsBeforePost create a column. The type and the decimals are
    // open for choice only now, because a later edit changes the row and not the column.
    SetEditorState(true, false);
}

void TFieldDefinitions::FieldDefsBeforePost(TDataSet& fields)
{
    // An earlier post may have added the column and then failed to write the row. Undoing it first
    // keeps a repeated post from adding the same column twice.
    RollBackUnfinishedChange();
    // A list typed here has bare line feeds; the stored form ends every line with "\r\n".
    if (TField* list = fields.FindField(Column::HistList); list && !list->IsNull()) {
        // Must precede the call of MandatoryTextDefault, which looks for a carriage return: a
        // typed "A\nB" would give it no first line, while "A\r\nB" gives "A".
        const QString stored = ListWithCarriageReturns(list->AsString());
        if (stored != list->AsString())
            list->SetAsString(stored);
    }
    // Editing an existing field changes only its row.
    if (!FInsertMarker || fields.State() != TDataSetState::Insert)
        return;
    if (RequiredValueMissing(fields))
        return;

    FLastFailure.clear();
    const QString tableName = CurrentTableName();
    const QString fieldName = TextOf(fields, Column::FldName);
    const int dataType = IntegerOf(fields, Column::DataType);
    try {
        BeginChange(TChange::AddColumn);
        TCommand& command = FDM->ADOEditDataCommand();
        command.SetCommandText(
            AddColumnStatement(tableName, fieldName, dataType, IntegerOf(fields, Column::Precession), FDM->Conn().Dialect()));
        // The row itself is not written yet; the data set does that after this handler returns,
        // inside the transaction opened above.
        command.Execute();
        // Set before the row is written, so the flag is stored by the same post.
        if (dataType == int(Meta::TDataType::Image))
            fields.FieldByName(Column::EditControlFlags).SetAsInteger(Meta::ControlFlag::PictureEditor);
        // Rows already in the table hold null in the new column. Only a mandatory text gets a
        // value for them; other types keep the null.
        if (dataType == int(Meta::TDataType::Text) && IntegerOf(fields, Column::Requied) == 1) {
            const QString value = MandatoryTextDefault(IntegerOf(fields, Column::EditControlFlags),
                                                       TextOf(fields, Column::HistList), TextOf(fields, Column::DefaultValue));
            if (!value.isEmpty()) {
                command.SetCommandText(FillColumnStatement(tableName, fieldName, FDM->Conn().Dialect()));
                command.Parameters().ParamByName(DefaultValueParameter).SetValue(TVariant(value));
                command.Execute();
            }
        }
    } catch (const Exception& error) {
        FLastFailure = error.Message();
        // The rollback takes the new column away before the post is aborted, so the table is as it
        // was when the user posts again.
        RollBackUnfinishedChange();
        // The post ends without a word; the row stays in insert state with its marker.
        Abort();
    }
}

void TFieldDefinitions::FieldDefsAfterPost(TDataSet& fields)
{
    // Read before CommitChange, which resets FChange. If the commit throws, the marker stays set
    // and the lines below are not reached.
    const bool added = FChange == TChange::AddColumn;
    CommitChange();
    if (added || FInsertMarker)
        SetEditorState(false, true);
    fields.Refresh();
}

void TFieldDefinitions::FieldDefsAfterCancel(TDataSet& fields)
{
    SetEditorState(false, true);
    // Reopening the list below can bring a cancel of its own; the flag stops that one from
    // reopening again, though it still resets the editor state.
    if (FReopening)
        return;
    // The list is read again and the record that was current is found again.
    FReopening = true;
    try {
        // The id has to be taken before the list is closed and its rows are gone. An empty list
        // has none, and then no search follows.
        const TVariant id = fields.IsEmpty() ? TVariant::Null() : fields.FieldByName(Column::Id).Value();
        ReopenFieldDefs(Objects());
        if (!id.IsEmptyOrNull())
            fields.Locate(QString(Column::Id), id);
    } catch (...) {
        // Left set, the flag would keep later cancels from reading the list again.
        FReopening = false;
        throw;
    }
    FReopening = false;
}

void TFieldDefinitions::FieldDefsBeforeDelete(TDataSet& fields)
{
    RollBackUnfinishedChange();
    // The flags are compared as a whole number: 127 goes on to the question, 128 and 129 are
    // refused before it is asked.
    if (IntegerOf(fields, Column::Flags) >= Meta::EntryFlag::SystemFrom) {
        Dialogs().MessageBox(FieldDefinitionTexts::SystemFieldRefused(), FieldDefinitionTexts::Caption(), TMsgIcon::Error,
                             TMsgButtons::Ok);
        Abort();
    }
    if (Dialogs().MessageBox(FieldDefinitionTexts::DeleteQuestion(), FieldDefinitionTexts::Caption(), TMsgIcon::Information,
                             TMsgButtons::YesNo)
        != TMsgResult::Yes)
        Abort();
    // Opened after both checks, so a refused delete leaves no transaction behind. It stands
    // outside the try: if no transaction can start the delete fails, whereas a failing drop below
    // does not stop it.
    BeginChange(TChange::DropColumn);
    try {
        TCommand& command = FDM->ADOEditDataCommand();
        command.SetCommandText(DropColumnStatement(CurrentTableName(), TextOf(fields, Column::FldName), FDM->Conn().Dialect()));
        command.Execute();
    } catch (const Exception&) {
        // A column that is gone already (or cannot go) does not keep its definition.
        if (!FDM->Conn().InTransaction())
            FChange = TChange::None;
    }
}

// The definition row is gone by now, so its removal is committed together with the dropped column.
void TFieldDefinitions::FieldDefsAfterDelete(TDataSet&) { CommitChange(); }
