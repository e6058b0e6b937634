#pragma once
// The metadata tables as the program creates them in a SQLite database. Declared type names are
// the ones the data layer maps to field kinds (text(n), memo, integer, smallint, float, datetime,
// bit, image, char(n)); text columns compare without regard to case; dates are ISO 8601 text and
// booleans 0/1. `id` of tavro_objects numbers itself; every other id comes from the counters.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <span>

namespace Meta {

struct TColumnDef {
    QLatin1StringView Name;
    QLatin1StringView Type;        // declared type name
    QLatin1StringView Constraint;  // primary key, not null, default; may be empty
};

struct TTableDef {
    QLatin1StringView Name;
    std::span<const TColumnDef> Columns;
};

// Databases made before the two upgrade columns of tavro_objects existed are still opened, and
// the session adds those columns; the schema can be written either way.
enum class TUpgradeColumns { Included, Omitted };

// Every metadata table with its columns, in creation order.
std::span<const TTableDef> MetaTables();
const TTableDef* FindMetaTable(QLatin1StringView name);

// True for declared types that hold text and so compare without regard to case.
bool IsTextType(QLatin1StringView declaredType);

// One "create table" statement per metadata table, without a terminating semicolon.
QStringList MetaSchemaStatements(TUpgradeColumns upgradeColumns = TUpgradeColumns::Included);
// The same statements as one script, each ending with ";\n".
QString MetaSchemaDdl(TUpgradeColumns upgradeColumns = TUpgradeColumns::Included);

}  // namespace Meta
