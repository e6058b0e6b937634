#pragma once
// Typed rows of the metadata tables. Columns whose null carries a meaning of its own (a right that
// is granted when null, a range that reads as 0, a default set only when present) are optional;
// the others hold what a null reads as (0 or the empty text).

#include "meta/MetaSchema.h"
#include "util/DateTime.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Meta {

// A row of tavro_objects: one business object, or the metadata root row.
struct TObjectRow {
    int Id = 0;
    QString ObjName;
    QString TableName;  // empty: no table of its own
    QString Caption;
    QString Description;
    int Parent = ObjectTreeRoot;
    int Flags = 0;
    int SfVersion = 0;  // the root row: the application version
    QString Query;      // when set, replaces "select * from " + TableName
    QString SfGuid;
    QByteArray Filter;  // stored default server filter; empty when none
    QByteArray Properties;
    int ImageIndex = 0;  // null reads as 0

    bool IsRoot() const { return ObjName.compare(RootObjectName, Qt::CaseInsensitive) == 0; }
    bool HasTable() const { return !TableName.isEmpty(); }
};

// A row of tavro_objects_fields: one field entry of an object.
struct TFieldEntryRow {
    int Id = 0;
    int ObjId = 0;
    QString FldName;
    QString Identifier;
    int FldType = int(TEntryKind::DataColumn);
    int DataType = 0;
    QString DisplayLabel;
    int DisplayWidth = 0;  // 0 keeps the data set's default
    QString Description;
    QString LinkObject;
    QString LinkField;
    int Precession = 0;
    int Requied = 0;
    QString HistList;
    QString FldProperties;
    QString EditProperties;
    int EditControlFlags = 0;
    std::optional<double> MaxValue;  // null reads as 0
    std::optional<double> MinValue;
    std::optional<QString> DefaultValue;
    int Flags = 0;
    int VOrder = 0;
    int EditDataType = 0;

    // The name the entry is known by: its identifier, or its column name when that is empty.
    QString EntryName() const { return Identifier.isEmpty() ? FldName : Identifier; }
    TEntryKind Kind() const { return static_cast<TEntryKind>(FldType); }
    bool IsColumn() const { return FldType == int(TEntryKind::DataColumn) || FldType == int(TEntryKind::LinkColumn); }
    bool IsSystem() const { return Flags >= EntryFlag::SystemFrom; }
};

// A row of tavro_views: an object a role sees, with the role's rights on it.
struct TViewRow {
    int Id = 0;
    int ObjId = 0;
    int Role = 0;
    QString GroupName;
    std::optional<bool> AcAdd;  // null or missing: granted
    std::optional<bool> AcEdit;
    std::optional<bool> AcDelete;
};

struct TUserRow {
    int Id = 0;
    QString Login;
    int Status = 0;
    int UserRole = 0;

    bool IsActive() const { return Status > 0; }
    bool IsAdmin() const { return Status == UserStatus::Administrator; }
};

struct TRoleRow {
    int Id = 0;
    QString Caption;
    int StartObject = 0;

    bool IsReserved() const { return Id <= ReservedRoleIdMax; }
};

// A row of tavro_fields_access; without a row everything is granted.
struct TFieldAccessRow {
    int FieldId = 0;
    int RoleId = 0;
    std::optional<bool> AcView;  // false hides the entry
    std::optional<bool> AcEdit;  // false makes it read-only
};

// A row of tavro_generator: the last identifier handed out and the increment.
struct TGeneratorRow {
    QString GenName;
    int Value = 1;
    int Step = 1;
};

struct TIncludeRow {
    QString AName;
    QString AText;
};

struct TExchRecipientRow {
    int Id = 0;
    QString FldSn;  // the partner's installation GUID
    QString FldPassword;
    std::optional<int> FldLastPktNum;  // empty before the first export
};

struct TExchConfigRow {
    int FldRecipient = 0;
    int FldObject = 0;
    std::optional<int> FldLastVersion;  // empty before the first export
    std::optional<TDateTime> FldLastDate;
    std::optional<int> FldSentPktNum;
};

}  // namespace Meta
