#pragma once
// The business object at run time. TCustomBizObject is the interface every view, editor and
// script works through (its operations keep their slot order, the script units index them);
// TBizObject implements it over a data set of the object's statement and adds the reactions of
// the record life cycle: identifiers, defaults, version stamps, validation, the read-only row
// guard, delete confirmation and event scripts. Objects are made by the loader (BizObjectLoader.h)
// and owned by the data module's object cache.

#include "bizobjects/DataSource.h"
#include "bizobjects/QueryFilter.h"
#include "bizobjects/ServerFilter.h"
#include "bizobjects/sqlexpression.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "startup/Generator.h"
#include "util/Exceptions.h"
#include "util/Variant.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDM;
class TBizObject;

class TCustomBizObject {
public:
    virtual ~TCustomBizObject() = default;

    virtual QString GetCaption() const = 0;          // 0
    virtual TDataSet* GetDataSet() const = 0;        // 1
    virtual TDataSource* GetDataSource() const = 0;  // 2
    // Unassigned when the entry or the key does not exist.
    virtual TVariant GetFieldProperty(const QString& entryName, const QString& key) const = 0;  // 3
    virtual int GetFieldCount() const = 0;                                                      // 4
    virtual QString GetObjectName() const = 0;                                                  // 5
    virtual QString GetQuery() const = 0;                                                       // 6
    virtual QString GetTableName() const = 0;                                                   // 7
    // Creates the entry and the key as needed.
    virtual void SetFieldProperty(const QString& entryName, const QString& key, const TVariant& value) = 0;  // 8
    virtual bool ApplyServerFilter(const QString& condition) = 0;                                            // 9
    // Entry names keep the order in which the entries were first stored.
    virtual QString GetFieldName(int index) const = 0;                 // 10
    virtual QString FieldNameByDbName(const QString& name) const = 0;  // 11
    virtual bool HasField(const QString& entryName) const = 0;         // 12
    // The named entry's script; with no name and a kind, every event entry of that kind.
    virtual void RunScript(const QString& entryName, const TVariantArray& params, int eventKind) = 0;  // 13
};

// The data set of a business object; knows the object it belongs to.
class TBoADODataSet : public TDataSet {
public:
    TBoADODataSet(TBizObject* owner, TConnection* connection) : TDataSet(connection), FBizObject(owner) {}
    TBizObject* BizObject() const { return FBizObject; }

private:
    TBizObject* FBizObject;
};

// One property value of a field entry.
class TVarParam {
public:
    TVariant Value;
};

// The change (event kind 10) or validation (kind 11) notification of a column, bound to the
// entry whose script runs.
class TFieldChangeEvent {
public:
    TFieldChangeEvent(QString entryName, TBizObject* object) : FEntryName(std::move(entryName)), FObject(object) {}
    const QString& EntryName() const { return FEntryName; }
    TBizObject* Object() const { return FObject; }
    // Runs the entry's script with the column's new value.
    void FieldChanged(TField& field);

private:
    QString FEntryName;
    TBizObject* FObject;
};

// The button of a column editor, bound by the views to the entry named by the column's
// "properties".
class TEditButtonEvent {
public:
    TEditButtonEvent(QString entryName, TBizObject* object) : FEntryName(std::move(entryName)), FObject(object) {}
    const QString& EntryName() const { return FEntryName; }
    TBizObject* Object() const { return FObject; }
    void ButtonClick(int buttonIndex);

private:
    QString FEntryName;
    TBizObject* FObject;
};

class TBizObject : public TCustomBizObject {
public:
    // The data set, its data source and the command use the session connection of dm.
    explicit TBizObject(TDM& dm);
    ~TBizObject() override;
    TBizObject(const TBizObject&) = delete;
    TBizObject& operator=(const TBizObject&) = delete;

    QString GetCaption() const override { return FCaption; }
    TDataSet* GetDataSet() const override { return FDataSet.get(); }
    TDataSource* GetDataSource() const override { return FDataSource.get(); }
    TVariant GetFieldProperty(const QString& entryName, const QString& key) const override;
    int GetFieldCount() const override { return int(FFields.size()); }
    QString GetObjectName() const override { return FObjectName; }
    QString GetQuery() const override { return FQuery; }
    QString GetTableName() const override { return FTableName; }
    void SetFieldProperty(const QString& entryName, const QString& key, const TVariant& value) override;
    bool ApplyServerFilter(const QString& condition) override;
    QString GetFieldName(int index) const override;
    QString FieldNameByDbName(const QString& name) const override;
    bool HasField(const QString& entryName) const override;
    void RunScript(const QString& entryName, const TVariantArray& params, int eventKind) override;

    TDM& DM() const { return FDM; }
    TBoADODataSet& DataSet() const { return *FDataSet; }
    TDataSource& DataSource() const { return *FDataSource; }
    TCommand& Command() const { return *FCommand; }
    TQueryFilter& Filter() { return FFilter; }
    const TQueryFilter& Filter() const { return FFilter; }
    TSelectSqlExpression* Expression() const { return FExpression.get(); }
    void SetExpression(std::unique_ptr<TSelectSqlExpression> expression) { FExpression = std::move(expression); }

    int ObjectId() const { return FObjectId; }
    int Flags() const { return FFlags; }
    const QString& DeleteQuestion() const { return FDeleteQuestion; }
    bool CanEdit() const { return FCanEdit; }
    bool CanAdd() const { return FCanAdd; }
    bool CanDelete() const { return FCanDelete; }
    bool Inserting() const { return FInserting; }

    TLargeTableMode LargeTableMode() const { return FLargeTableMode; }
    void SetLargeTableMode(TLargeTableMode mode) { FLargeTableMode = mode; }
    bool IsLargeTable() const { return FIsLargeTable; }
    bool UseGridMode() const { return FUseGridMode; }
    void SetUseGridMode(bool on) { FUseGridMode = on; }

    // SQL scripts and the script method: macros, parameters from the data set's current row
    // (default: the object's own), execution through the object's command.
    void ExecSQL(const QString& sql, TDataSet* dataSet = nullptr);
    // The next change version of the table: its highest sf_version + 1, 1 while no row has one;
    // 0 without a table.
    int NextVersion();
    // Entries of columns onto the data set's fields: name, visibility, label, width, rules.
    void ApplyFieldProperties();
    // Views stop following the data set while it is changed in bulk; the busy cursor shows.
    void BeginUpdate();
    void EndUpdate();
    // Re-reads the rows; closeAndOpen closes and opens the data set instead.
    void Refresh(bool closeAndOpen = false);
    // A second cursor over the object's rows with labels and widths copied by position.
    TDataSource* CreateClone();
    int CloneCount() const { return int(FClones.size()); }

    // The component name ApplyFieldProperties gave the field ("fld_" + object + column); empty
    // for a field it did not name.
    QString FieldComponentName(const TField& field) const { return FFieldComponentNames.value(&field); }

    // Construction by the loader (BizObjectLoader.h), from the object's metadata rows.
    void SetIdentity(const QString& objectName, const QString& caption, int objectId, int flags);
    void SetRights(bool canAdd, bool canEdit, bool canDelete);
    // The table the object edits and its own statement; either may be empty.
    void SetSource(const QString& tableName, const QString& query);
    // The question the delete confirmation asks (the BeforeDelete entry's description).
    void SetDeleteQuestion(const QString& question) { FDeleteQuestion = question; }
    // The record life cycle runs the object's event entries of that kind from now on: AfterPost,
    // Insert, AfterInsertPost, BeforePost, AfterDelete, BeforeEdit and AfterEdit; any other kind
    // is ignored (the delete question and the column events have calls of their own).
    void EnableEventKind(int eventKind);
    void BindAfterDelete();
    void BindBeforeEdit();
    void BindAfterEdit();
    void BindFieldEvent(TField& field, const QString& entryName, bool validation);

private:
    struct TEntry {
        QString Name;
        std::map<QString, TVarParam> Properties;  // upper-cased keys, sorted
    };

    // Record life cycle.
    void DataSetBeforeInsert(TDataSet& dataSet);
    void DataSetNewRecord(TDataSet& dataSet);
    void DataSetBeforeEdit(TDataSet& dataSet);
    void DataSetBeforePost(TDataSet& dataSet);
    void DataSetAfterPost(TDataSet& dataSet);
    void DataSetBeforeCancel(TDataSet& dataSet);
    void DataSetBeforeDelete(TDataSet& dataSet);
    void RunEventKind(int eventKind);

    const TEntry* FindEntry(const QString& entryName) const;
    // Whether a post would run event scripts of a language other than SQL while no script host
    // is installed to run them.
    bool PostRunsScriptsThatCannotRun() const;

    TDM& FDM;
    std::vector<TEntry> FFields;
    QHash<QString, int> FEntryIndex;  // upper-cased name -> index in FFields
    std::unique_ptr<TBoADODataSet> FDataSet;
    std::unique_ptr<TDataSource> FDataSource;
    std::vector<std::unique_ptr<TDataSource>> FClones;
    std::vector<std::unique_ptr<TBoADODataSet>> FCloneDataSets;
    QString FTableName;
    QString FQuery;
    QString FCaption;
    std::unique_ptr<TCommand> FCommand;
    bool FInserting = false;
    quint32 FLastDeleteTick = 0;
    bool FLastDeleteTickSet = false;
    bool FRunAfterInsertPost = false;
    bool FRunInsert = false;
    bool FRunBeforePost = false;
    bool FRunAfterPost = false;
    TIdBlock FIdBlock;
    QString FObjectName;
    int FObjectId = 0;
    QString FDeleteQuestion;
    int FFlags = 0;
    bool FCanEdit = true;
    bool FCanAdd = true;
    bool FCanDelete = true;
    TQueryFilter FFilter;
    bool FIsLargeTable = false;
    TLargeTableMode FLargeTableMode = TLargeTableMode::ByCount;
    bool FUseGridMode = false;
    bool FReopenAfterFilter = false;  // the data set was open when a filter failed to reopen it
    std::unique_ptr<TSelectSqlExpression> FExpression;
    std::vector<std::unique_ptr<TFieldChangeEvent>> FFieldEvents;
    QHash<const TField*, QString> FFieldComponentNames;
};

// The millisecond tick of the delete confirmation: a steady clock, 32 bits. Tests replace it.
quint32 BizObjectTickCount();
void SetBizObjectTickSource(std::function<quint32()> source);
