#pragma once
// TFieldDefinitions: the work behind the parameter editor, without its widgets. It drives the
// data module's objects list (ADOQobjects) and field list (ADOTFieldDefs): the field list follows
// the current object, a new field gets its generated name, id, order and defaults, posting a new
// field creates its column in the object's table (and fills it for a mandatory text field),
// deleting a field drops its column after the two checks of the delete rules.
//
// A field definition and its column are one change: the statements on the object's table and
// the write of the tavro_objects_fields row run in one transaction, committed after the row is
// written. When either fails nothing of the two remains, and a new field keeps its insert marker
// so that posting it again tries the column again.

#include "db/SqlDialect.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;
class TDM;

namespace FieldDefinitionTexts {
QString Caption();             // "Параметры", the caption of the delete boxes
QString SystemFieldRefused();  // a field with flags 128 or more cannot be deleted
QString DeleteQuestion();      // the question before a field and its data go
}  // namespace FieldDefinitionTexts

// The name in double quotes with inner double quotes doubled: how a table or column name of the
// metadata reaches a DDL statement, whatever characters it holds; on the server a plain name is
// folded to lower case first, so that statements naming it unquoted find the column.
QString QuotedIdentifier(const QString& name, const TSqlDialect& dialect = TSqlDialect::Sqlite());

// The type a new column of that data type is created with (" varchar(255)", " image",
// " float" for a number with decimals, else " integer", " datetime", " bit"); empty for a code
// that is no data type.
QString ColumnTypeOfDataType(int dataType, int precession);

// "alter table T add F<type>", "update T set F=:DEFVALUE" and "alter table T drop column F",
// with T and F quoted for the engine of dialect.
QString AddColumnStatement(const QString& tableName, const QString& fieldName, int dataType, int precession,
                           const TSqlDialect& dialect = TSqlDialect::Sqlite());
QString FillColumnStatement(const QString& tableName, const QString& fieldName,
                            const TSqlDialect& dialect = TSqlDialect::Sqlite());
QString DropColumnStatement(const QString& tableName, const QString& fieldName,
                            const TSqlDialect& dialect = TSqlDialect::Sqlite());

// The text of a list before its first carriage return; empty when it holds none.
QString TextBeforeFirstReturn(const QString& list);
// What the existing rows of a new mandatory text field are filled with: with a fixed list (bit 1
// of the control flags) its first line, else the default value, else the list's first line.
// Empty: no row is filled.
QString MandatoryTextDefault(int controlFlags, const QString& histList, const QString& defaultValue);
// A list typed with bare line feeds, in the stored form of one line per "\r\n".
QString ListWithCarriageReturns(const QString& list);

class TFieldDefinitions : public QObject {
    Q_OBJECT
public:
    // Takes the events of the data module's objects list and field list until it goes. The data
    // module may go first; this object then does nothing more.
    explicit TFieldDefinitions(TDM& dm, QObject* owner = nullptr);
    ~TFieldDefinitions() override;

    TDM* DM() const { return FDMAlive ? FDM : nullptr; }
    TDataSet& Objects() const;    // ADOQobjects
    TDataSet& FieldDefs() const;  // ADOTFieldDefs

    // Opens the objects list (when closed) and the field list of its current object.
    void Open();
    // The current object's id and table; 0 and empty without one.
    int CurrentObjectId() const;
    QString CurrentTableName() const;

    // Set while a new field is being entered (until its column and row are stored).
    bool InsertMarker() const { return FInsertMarker; }
    // The data-type and decimal-places rows take the focus only while unlocked.
    bool RowsLocked() const { return FRowsLocked; }
    // The reason the last post of a new field was refused (the post itself says nothing).
    const QString& LastFailure() const { return FLastFailure; }

    // Ends a change whose row was not written (a failed post or delete): the statements on the
    // object's table are undone. The next event of the field list does this too.
    void RollBackUnfinishedChange();
    bool ChangeOpen() const { return FChange != TChange::None; }

    // Told after the marker or the lock changed, after the field list opened (its fields are
    // new ones then) and after it moved to another record.
    std::function<void()> OnEditorStateChanged;
    std::function<void()> OnFieldsOpened;
    std::function<void()> OnFieldsScrolled;

private:
    enum class TChange { None, AddColumn, DropColumn };

    void InstallEvents();
    void RemoveEvents();
    void SetEditorState(bool insertMarker, bool rowsLocked);
    void BeginChange(TChange change);
    void CommitChange();
    void ReopenFieldDefs(const TDataSet& objects);

    void ObjectsAfterScroll(TDataSet& objects);
    void FieldDefsNewRecord(TDataSet& fields);
    void FieldDefsBeforePost(TDataSet& fields);
    void FieldDefsAfterPost(TDataSet& fields);
    void FieldDefsAfterCancel(TDataSet& fields);
    void FieldDefsBeforeDelete(TDataSet& fields);
    void FieldDefsAfterDelete(TDataSet& fields);

    TDM* FDM;
    QPointer<QObject> FDMAlive;  // the data module, cleared when it goes
    bool FInsertMarker = false;
    bool FRowsLocked = true;
    TChange FChange = TChange::None;
    bool FReopening = false;
    QString FLastFailure;
};
