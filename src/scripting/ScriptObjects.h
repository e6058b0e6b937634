#pragma once
// What the script classes do, apart from the language that calls them: the member operations of
// a business object as scripts see them (field values with their null rules, post, refresh,
// locate), a free SQL query (TSQL) and a free SQL command (TSQLCommand) on the session connection.
// The PASCAL unit "GMD" and the JavaScript object GMD both bind these.

#include "db/Command.h"
#include "db/DataSet.h"
#include "util/Variant.h"

#include <QString>

#include <array>
#include <memory>

class TBizObject;
class TDM;

namespace ScriptBizObject {

// The field of the object's data set (data set names, any case); raises "Field "%s" in object
// "%s" not found." with the object's name as the cache keeps it.
TField& FieldOf(TBizObject& object, const QString& fieldName);
// The value, or for a null field 0 (numbers), the empty text (texts) or an empty value (others).
TVariant GetFieldValue(TBizObject& object, const QString& fieldName);

// The last few fields a handler looked up by name. A script walking rows asks for the same
// names on every row; a remembered field is used while it is still the data set's field at the
// same place, otherwise the name is looked up again.
class TFieldLookup {
public:
    TField& FieldOf(TBizObject& object, const QString& fieldName);

private:
    struct TEntry {
        const TDataSet* DataSet = nullptr;
        QString Name;
        int Index = -1;
        const TField* Field = nullptr;
    };
    std::array<TEntry, 4> FEntries;
    size_t FNext = 0;
};
// The same as GetFieldValue, finding the field through the lookup.
TVariant GetFieldValue(TBizObject& object, const QString& fieldName, TFieldLookup& lookup);
// Puts a record in browse state into edit state first (an empty data set refuses the value).
void SetFieldValue(TBizObject& object, const QString& fieldName, const TVariant& value);
// The value before the current edit; raises "Field "%s" not found." for an unknown field.
TVariant OldValue(TBizObject& object, const QString& fieldName);
// Post and Cancel act only in edit or insert state.
void Post(TBizObject& object);
void Cancel(TBizObject& object);
// Re-reads (or closes and opens) the rows with the views held back, which follow again also
// when the re-read fails.
void Refresh(TBizObject& object, bool closeAndOpen);
// Whole values, case-sensitive.
bool Locate(TBizObject& object, const QString& keyFields, const TVariant& keyValue);

}  // namespace ScriptBizObject

// The host object of a script's TSQL: a data set of its own on the session connection.
class TScriptSQL {
public:
    static constexpr int CacheSize = 100;
    static constexpr int CommandTimeout = 600;

    explicit TScriptSQL(TDM& dm);
    ~TScriptSQL();

    TDataSet& DataSet() { return *FDataSet; }
    void SetSQL(const QString& text);
    // False when opening failed; the error is not shown and the data set stays closed.
    bool Open();
    // The value as stored; Null for a null field. An unknown field raises the data set's error.
    TVariant GetFieldValue(const QString& fieldName) const;
    void SetParamValue(int paramId, const TVariant& value);
    // Whole values, without regard to case.
    bool Locate(const QString& keyFields, const TVariant& keyValue);
    // Closes the data set; one way: a server cursor read forwards, otherwise a client cursor.
    void SetForwardOnly(bool oneWay);

private:
    std::unique_ptr<TDataSet> FDataSet;
};

// The host object of a script's TSQLCommand: a command of its own on the session connection,
// always executed synchronously.
class TScriptSQLCommand {
public:
    static constexpr int CommandTimeout = 1200;

    explicit TScriptSQLCommand(TDM& dm);
    void SetSQL(const QString& text) { FCommand.SetCommandText(text); }
    void SetParamValue(int paramId, const TVariant& value) { FCommand.Parameters()[paramId].SetValue(value); }
    void Execute() { FCommand.Execute(); }
    void SetCommandTimeout(int seconds) { FCommand.SetCommandTimeout(seconds); }

private:
    TCommand FCommand;
};
