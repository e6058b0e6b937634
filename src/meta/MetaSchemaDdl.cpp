/*
 * Describes the metadata tables as constant data and turns that description into SQLite "create
 * table" statements. Each column array is tied to its table name in one list, which both the
 * lookup and the statement builder walk, so a new column or table needs only a new row here. The
 * builder adds the collation from the declared type and can leave out the upgrade columns. The
 * script form joins the builder's statements. Nothing here opens or changes a database.
 */
#include "meta/MetaSchemaDdl.h"

#include "meta/MetaSchema.h"

namespace Meta {

namespace {

using L = QLatin1StringView;

// Together with the exact type name "integer" this makes the column an alias of SQLite's rowid;
// another type name, such as smallint, would give an ordinary column with a separate index.
constexpr L IdKey{"primary key"};
// SQLite accepts autoincrement only on an "integer primary key" column. It also keeps the id of a
// deleted row from being given out again.
constexpr L CounterKey{"primary key autoincrement"};
constexpr L Required{"not null"};

// No text column carries an index or a key: the data layer replaces the NOCASE collation with a
// Unicode-aware one on its connections, and an index ordered by the built-in one would then be
// out of order for any non-ASCII text.

constexpr TColumnDef ObjectsColumns[] = {
    {ObjectsColumn::Id, L("integer"), CounterKey},
    {ObjectsColumn::ObjName, L("text(50)"), {}},
    {ObjectsColumn::TableName, L("text(50)"), {}},
    {ObjectsColumn::Caption, L("text(50)"), {}},
    {ObjectsColumn::Description, L("text(200)"), {}},
    {ObjectsColumn::Parent, L("integer"), {}},
    {ObjectsColumn::Flags, L("integer"), L("default 0")},
    {ObjectsColumn::SfVersion, L("integer"), {}},
    {ObjectsColumn::Query, L("text(4000)"), {}},
    {ObjectsColumn::SfGuid, L("char(38)"), {}},
    {ObjectsColumn::Filter, L("image"), {}},
    {ObjectsColumn::Properties, L("image"), {}},
    {ObjectsColumn::ImageIndex, L("integer"), {}},
};

// An insert has to supply fld_name, fld_type, data_type and displaylabel, which refuse null and
// have no default. Leaving out displaywidth gives 30 and leaving out flags gives 0, but an
// explicit null is stored as null in both.
constexpr TColumnDef FieldsColumns[] = {
    {FieldsColumn::Id, L("integer"), IdKey},
    {FieldsColumn::ObjId, L("integer"), {}},
    {FieldsColumn::FldName, L("text(50)"), Required},
    {FieldsColumn::Identifier, L("text(50)"), {}},
    {FieldsColumn::FldType, L("integer"), Required},
    {FieldsColumn::DataType, L("integer"), Required},
    {FieldsColumn::DisplayLabel, L("text(50)"), Required},
    {FieldsColumn::DisplayWidth, L("smallint"), L("default 30")},
    {FieldsColumn::Description, L("text(200)"), {}},
    {FieldsColumn::LinkObject, L("text(50)"), {}},
    {FieldsColumn::LinkField, L("text(50)"), {}},
    // word columns: integer holds the whole unsigned 16-bit range
    {FieldsColumn::Precession, L("integer"), {}},
    {FieldsColumn::Requied, L("integer"), {}},
    {FieldsColumn::HistList, L("text(250)"), {}},
    {FieldsColumn::FldProperties, L("memo"), {}},
    {FieldsColumn::EditProperties, L("memo"), {}},
    {FieldsColumn::EditControlFlags, L("integer"), {}},
    {FieldsColumn::MaxValue, L("float"), {}},
    {FieldsColumn::MinValue, L("float"), {}},
    {FieldsColumn::DefaultValue, L("text(50)"), {}},
    {FieldsColumn::Flags, L("integer"), L("default 0")},
    {FieldsColumn::VOrder, L("integer"), {}},
    {FieldsColumn::EditDataType, L("integer"), {}},
};

constexpr TColumnDef ViewsColumns[] = {
    {ViewsColumn::Id, L("integer"), IdKey},      {ViewsColumn::ObjId, L("integer"), {}}, {ViewsColumn::Role, L("integer"), {}},
    {ViewsColumn::GroupName, L("text(50)"), {}}, {ViewsColumn::AcAdd, L("bit"), {}},     {ViewsColumn::AcEdit, L("bit"), {}},
    {ViewsColumn::AcDelete, L("bit"), {}},
};

constexpr TColumnDef UsersColumns[] = {
    {UsersColumn::Id, L("integer"), IdKey},
    {UsersColumn::Login, L("text(50)"), {}},
    {UsersColumn::Status, L("integer"), {}},
    {UsersColumn::UserRole, L("integer"), {}},
};

constexpr TColumnDef RolesColumns[] = {
    {RolesColumn::Id, L("integer"), IdKey},
    {RolesColumn::Caption, L("text(50)"), {}},
    {RolesColumn::StartObject, L("integer"), {}},
};

// The two access columns have no default, so a row inserted without them holds null, which is
// distinct from 0.
constexpr TColumnDef FieldsAccessColumns[] = {
    {FieldsAccessColumn::Id, L("integer"), IdKey},  {FieldsAccessColumn::FieldId, L("integer"), {}},
    {FieldsAccessColumn::RoleId, L("integer"), {}}, {FieldsAccessColumn::AcView, L("bit"), {}},
    {FieldsAccessColumn::AcEdit, L("bit"), {}},
};

// New counters are inserted without a column list as (name, 1, 1): the order is fixed.
constexpr TColumnDef GeneratorColumns[] = {
    {GeneratorColumn::GenName, L("text(50)"), {}},
    {GeneratorColumn::Value, L("integer"), {}},
    {GeneratorColumn::Step, L("integer"), {}},
};

constexpr TColumnDef IncColumns[] = {
    {IncColumn::Id, L("integer"), IdKey},
    {IncColumn::AName, L("text(50)"), {}},
    {IncColumn::AText, L("memo"), {}},
};

constexpr TColumnDef ExchRecipientsColumns[] = {
    {ExchRecipientsColumn::Id, L("integer"), IdKey},
    {ExchRecipientsColumn::FldSn, L("text(50)"), {}},
    {ExchRecipientsColumn::FldPassword, L("text(50)"), {}},
    {ExchRecipientsColumn::FldLastPktNum, L("integer"), {}},
};

// Recipient and object are plain integers with no foreign key, so the database itself does not
// stop a row from pointing to an id that is gone.
constexpr TColumnDef ExchConfigColumns[] = {
    {ExchConfigColumn::Id, L("integer"), IdKey},        {ExchConfigColumn::FldRecipient, L("integer"), {}},
    {ExchConfigColumn::FldObject, L("integer"), {}},    {ExchConfigColumn::FldLastVersion, L("integer"), {}},
    {ExchConfigColumn::FldLastDate, L("datetime"), {}}, {ExchConfigColumn::FldSentPktNum, L("integer"), {}},
};

// The order here is the order of the generated statements. Each entry only views its column array,
// which must therefore keep static storage.
constexpr TTableDef Tables[] = {
    {TableObjects, ObjectsColumns},
    {TableObjectsFields, FieldsColumns},
    {TableViews, ViewsColumns},
    {TableUsers, UsersColumns},
    {TableRoles, RolesColumns},
    {TableFieldsAccess, FieldsAccessColumns},
    {TableGenerator, GeneratorColumns},
    {TableInc, IncColumns},
    {TableExchRecipients, ExchRecipientsColumns},
    {TableExchConfig, ExchConfigColumns},
};

// The table is compared as well as the column, so a column of the same name in another table would
// not be dropped.
bool IsUpgradeColumn(const TTableDef& table, const TColumnDef& column)
{
    return table.Name == TableObjects && (column.Name == ObjectsColumn::Filter || column.Name == ObjectsColumn::Properties);
}

}  // namespace

std::span<const TTableDef> MetaTables() { return Tables; }

// The result points into the static table list, so it stays valid and must not be deleted; null
// means no such table. "TAVRO_USERS" finds tavro_users.
const TTableDef* FindMetaTable(QLatin1StringView name)
{
    for (const TTableDef& table : Tables) {
        if (table.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// The length in brackets is why text and char are matched by prefix: "text(50)" and "char(38)"
// count as text, while "datetime" and "image" do not. A new text type with another beginning has
// to be added here, or its columns compare by case.
bool IsTextType(QLatin1StringView declaredType)
{
    return declaredType.startsWith(L("text"), Qt::CaseInsensitive) || declaredType.startsWith(L("char"), Qt::CaseInsensitive)
           || declaredType.compare(L("memo"), Qt::CaseInsensitive) == 0;
}

QStringList MetaSchemaStatements(TUpgradeColumns upgradeColumns)
{
    QStringList statements;
    for (const TTableDef& table : Tables) {
        QStringList columns;
        for (const TColumnDef& column : table.Columns) {
            // With Omitted, tavro_objects gets 11 columns instead of 13. Columns added later by an
            // upgrade go to the end of the table, after ImageIndex, so column positions differ
            // between the two forms and statements should use names.
            if (upgradeColumns == TUpgradeColumns::Omitted && IsUpgradeColumn(table, column))
                continue;
            // The parts are joined as name, type, collation, constraint; fld_name gives "fld_name
            // text(50) collate nocase not null".
            QString text = column.Name + QLatin1Char(' ') + column.Type;
            if (IsTextType(column.Type))
                text += QLatin1StringView(" collate nocase");
            if (!column.Constraint.isEmpty())
                text += QLatin1Char(' ') + column.Constraint;
            columns << text;
        }
        // Both markers are filled by one arg call, so a percent sign inside the column text would
        // not be taken for a marker.
        statements << QStringLiteral("create table %1 (\n  %2\n)").arg(table.Name, columns.join(QLatin1StringView(",\n  ")));
    }
    return statements;
}

QString MetaSchemaDdl(TUpgradeColumns upgradeColumns)
{
    QString script;
    for (const QString& statement : MetaSchemaStatements(upgradeColumns))
        script += statement + QLatin1StringView(";\n");
    return script;
}

}  // namespace Meta
