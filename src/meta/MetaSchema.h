#pragma once
// The vocabulary of the metadata tables: table and column names, the codes of field entries, the
// flag bits the program tests and the restriction clauses of the metadata objects. Everything that
// reads or writes the metadata takes its names and numbers from here.

#include <QLatin1StringView>
#include <QString>

namespace Meta {

// ---- Tables ---------------------------------------------------------------------------------
inline constexpr QLatin1StringView TableObjects{"tavro_objects"};
inline constexpr QLatin1StringView TableObjectsFields{"tavro_objects_fields"};
inline constexpr QLatin1StringView TableViews{"tavro_views"};
inline constexpr QLatin1StringView TableUsers{"tavro_users"};
inline constexpr QLatin1StringView TableRoles{"tavro_roles"};
inline constexpr QLatin1StringView TableFieldsAccess{"tavro_fields_access"};
inline constexpr QLatin1StringView TableGenerator{"tavro_generator"};
inline constexpr QLatin1StringView TableInc{"tavro_inc"};
inline constexpr QLatin1StringView TableExchRecipients{"tavro_exch_recipients"};
inline constexpr QLatin1StringView TableExchConfig{"tavro_exch_config"};

// `obj_name` of the metadata root row, which every database must hold.
inline constexpr QLatin1StringView RootObjectName{"tavro_object"};
// `sf_guid` of a root row that has not been given its installation identity yet.
inline constexpr QLatin1StringView NullGuid{"{00000000-0000-0000-0000-000000000000}"};
// Length of a GUID in registry form: braces around 8-4-4-4-12 hexadecimal digits.
inline constexpr int GuidLength = 38;

// ---- Columns --------------------------------------------------------------------------------
namespace ObjectsColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView ObjName{"obj_name"};
inline constexpr QLatin1StringView TableName{"table_name"};
inline constexpr QLatin1StringView Caption{"caption"};
inline constexpr QLatin1StringView Description{"description"};
inline constexpr QLatin1StringView Parent{"parent"};
inline constexpr QLatin1StringView Flags{"flags"};
inline constexpr QLatin1StringView SfVersion{"sf_version"};
inline constexpr QLatin1StringView Query{"query"};
inline constexpr QLatin1StringView SfGuid{"sf_guid"};
inline constexpr QLatin1StringView Filter{"filter"};          // added by the start-up upgrade
inline constexpr QLatin1StringView Properties{"properties"};  // added by the start-up upgrade
inline constexpr QLatin1StringView ImageIndex{"ImageIndex"};
}  // namespace ObjectsColumn

namespace FieldsColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView ObjId{"obj_id"};
inline constexpr QLatin1StringView FldName{"fld_name"};
inline constexpr QLatin1StringView Identifier{"identifier"};
inline constexpr QLatin1StringView FldType{"fld_type"};
inline constexpr QLatin1StringView DataType{"data_type"};
inline constexpr QLatin1StringView DisplayLabel{"displaylabel"};
inline constexpr QLatin1StringView DisplayWidth{"displaywidth"};
inline constexpr QLatin1StringView Description{"description"};
inline constexpr QLatin1StringView LinkObject{"linkobject"};
inline constexpr QLatin1StringView LinkField{"linkfield"};
inline constexpr QLatin1StringView Precession{"precession"};
inline constexpr QLatin1StringView Requied{"requied"};  // the column's name as it stands
inline constexpr QLatin1StringView HistList{"hist_list"};
inline constexpr QLatin1StringView FldProperties{"fld_properties"};
inline constexpr QLatin1StringView EditProperties{"EditProperties"};
inline constexpr QLatin1StringView EditControlFlags{"edit_control_flags"};
inline constexpr QLatin1StringView MaxValue{"max_value"};
inline constexpr QLatin1StringView MinValue{"min_value"};
inline constexpr QLatin1StringView DefaultValue{"default_value"};
inline constexpr QLatin1StringView Flags{"flags"};
inline constexpr QLatin1StringView VOrder{"v_order"};
inline constexpr QLatin1StringView EditDataType{"edit_data_type"};
}  // namespace FieldsColumn

namespace ViewsColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView ObjId{"obj_id"};
inline constexpr QLatin1StringView Role{"role"};
inline constexpr QLatin1StringView GroupName{"GroupName"};
inline constexpr QLatin1StringView AcAdd{"ac_add"};
inline constexpr QLatin1StringView AcEdit{"ac_edit"};
inline constexpr QLatin1StringView AcDelete{"ac_delete"};
}  // namespace ViewsColumn

namespace UsersColumn {
inline constexpr QLatin1StringView Id{"ID"};
inline constexpr QLatin1StringView Login{"login"};
inline constexpr QLatin1StringView Status{"status"};
inline constexpr QLatin1StringView UserRole{"user_role"};
}  // namespace UsersColumn

namespace RolesColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView Caption{"caption"};
inline constexpr QLatin1StringView StartObject{"startobject"};
}  // namespace RolesColumn

namespace FieldsAccessColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView FieldId{"field_id"};
inline constexpr QLatin1StringView RoleId{"role_id"};
inline constexpr QLatin1StringView AcView{"ac_view"};
inline constexpr QLatin1StringView AcEdit{"ac_edit"};
}  // namespace FieldsAccessColumn

namespace GeneratorColumn {
inline constexpr QLatin1StringView GenName{"GenName"};
inline constexpr QLatin1StringView Value{"value"};
inline constexpr QLatin1StringView Step{"step"};
}  // namespace GeneratorColumn

namespace IncColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView AName{"aname"};
inline constexpr QLatin1StringView AText{"atext"};
}  // namespace IncColumn

namespace ExchRecipientsColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView FldSn{"fld_sn"};
inline constexpr QLatin1StringView FldPassword{"fld_password"};
inline constexpr QLatin1StringView FldLastPktNum{"fld_lastpktnum"};
}  // namespace ExchRecipientsColumn

namespace ExchConfigColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView FldRecipient{"fld_recipient"};
inline constexpr QLatin1StringView FldObject{"fld_object"};
inline constexpr QLatin1StringView FldLastVersion{"fld_lastversion"};
inline constexpr QLatin1StringView FldLastDate{"fld_lastdate"};
inline constexpr QLatin1StringView FldSentPktNum{"fld_sentpktnum"};
}  // namespace ExchConfigColumn

// The conventional columns of a business object's data table; each one switches on a behaviour.
namespace DataColumn {
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView SfVersion{"sf_version"};
inline constexpr QLatin1StringView SfGuid{"sf_guid"};
inline constexpr QLatin1StringView SfSrcSysId{"sf_srcsysid"};
inline constexpr QLatin1StringView SfSrcRowId{"sf_srcrowid"};
inline constexpr QLatin1StringView SfRo{"sf_ro"};
}  // namespace DataColumn

// ---- Property keys of a field entry as the loader stores them ------------------------------
namespace PropertyKey {
inline constexpr QLatin1StringView DbFieldName{"dbfieldname"};
inline constexpr QLatin1StringView Hidden{"hidden"};
inline constexpr QLatin1StringView ReadOnly{"readonly"};
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView FieldType{"fieldtype"};
inline constexpr QLatin1StringView DataType{"datatype"};
inline constexpr QLatin1StringView DisplayLabel{"displaylabel"};
inline constexpr QLatin1StringView DisplayWidth{"displaywidth"};
inline constexpr QLatin1StringView LinkObject{"linkobject"};
inline constexpr QLatin1StringView LinkField{"linkfield"};
inline constexpr QLatin1StringView Precession{"precession"};
inline constexpr QLatin1StringView Required{"required"};
inline constexpr QLatin1StringView HistList{"histlist"};
inline constexpr QLatin1StringView Properties{"properties"};
inline constexpr QLatin1StringView EditProperties{"editproperties"};
inline constexpr QLatin1StringView ControlFlags{"controlflags"};
inline constexpr QLatin1StringView MaxValue{"maxvalue"};
inline constexpr QLatin1StringView MinValue{"minvalue"};
inline constexpr QLatin1StringView DefaultValue{"defaultvalue"};
inline constexpr QLatin1StringView ActionName{"action_name"};
}  // namespace PropertyKey

// ---- Codes of field entries -----------------------------------------------------------------

// `fld_type`: what a field entry describes.
enum class TEntryKind : int {
    DataColumn = 0,
    LinkColumn = 1,   // holds the id of a row of `linkobject`, shows its `linkfield`
    EventScript = 2,  // `data_type` is a TEventKind
    Code = 3,         // `data_type` is a TCodeKind
    Detail = 4,       // child object `linkobject`, joined on its column `linkfield`
};

// `data_type` of a data column.
enum class TDataType : int {
    Text = 1,
    Image = 2,
    Number = 3,
    Date = 4,
    Boolean = 5,
};

// `data_type` of a code entry.
enum class TCodeKind : int {
    UserOperation = 2,
    SharedCode = 4,  // put before every "PASCAL" script of the object
};

// `data_type` of an event script entry: the moment the business object runs it.
enum class TEventKind : int {
    BeforeDelete = 1,  // after the confirmation; the entry's description is the question
    AfterPost = 2,
    Insert = 3,  // when an insertion starts, and again before the new row is posted
    AfterInsertPost = 4,
    BeforePost = 5,
    AfterDelete = 6,
    BeforeEdit = 7,  // also switches on the sf_ro guard
    AfterEdit = 8,
    NewRow = 9,          // after the defaults of a new row are set
    FieldChange = 10,    // the watched column `linkfield` has changed
    FieldValidate = 11,  // a new value is being assigned to the watched column
};

// Caption of a data type as the metadata editor lists it ("Текст", "Число", ...); empty for a
// code that is not a data type.
QString DataTypeCaption(int dataType);
bool IsDataType(int dataType);
bool IsEventKind(int eventKind);

// ---- Flag bits --------------------------------------------------------------------------------

// A flag test succeeds only when every bit of the mask is set.
constexpr bool FlagsSet(int value, int mask) { return (value & mask) == mask; }

// `flags` of tavro_objects.
namespace ObjectFlag {
inline constexpr int ReadOnly = 1;
inline constexpr int NoGridEditing = 2;
inline constexpr int AlwaysLargeTable = 4;
inline constexpr int NeverLargeTable = 8;           // together with AlwaysLargeTable: rejected on load
inline constexpr int SharedFieldDefinitions = 128;  // also take the data entries of every object
// Whole values compared, not bits: rows listed by the metadata editor and by the 'tavro_object' object.
inline constexpr int MetaEditorListedBelow = 100;
inline constexpr int ObjectListListedBelow = 32769;
}  // namespace ObjectFlag

// `flags` of tavro_objects_fields.
namespace EntryFlag {
inline constexpr int SystemFrom = 128;  // 128 and above: cannot be deleted, hidden from non-administrators
}

// `edit_control_flags` (property "controlflags"), by data type of a data column.
namespace ControlFlag {
// Text.
inline constexpr int FixedList = 1;  // choice only from hist_list; a new row takes its first line
inline constexpr int History = 2;    // free text, hist_list as a most-recently-used list
inline constexpr int HistoryLimit = 16;
// Image.
inline constexpr int PictureEditor = 1;
// Number: the value with the styling bits cleared chooses the editor.
inline constexpr int SpinEditor = 1;
inline constexpr int ImageList = 2;  // items from fld_properties, lines "value=description"
inline constexpr int Duration = 2;   // as a bit: years with a fraction shown as years, months, days
// Date.
inline constexpr int PlainText = 2;
// Number and date: colouring of the cell; both bits together are a third style.
inline constexpr int ColourLow = 16;   // number below 0, date before today
inline constexpr int ColourZero = 32;  // number 0 or empty, date today
inline constexpr int ColourHigh = 48;  // number above 0, date after today at 0:00
// Any column: no editing, grey text.
inline constexpr int ReadOnly = 8;
// Bits that style a number column and do not choose its editor.
inline constexpr int NumberStyleBits = 8 | 16 | 32 | 64 | 128;
}  // namespace ControlFlag

// Editor choice of a number column: its control flags without the styling bits.
constexpr int NumberEditorCode(int controlFlags) { return controlFlags & ~ControlFlag::NumberStyleBits; }

// tavro_users.status.
namespace UserStatus {
inline constexpr int Administrator = 2;
inline constexpr int ListedBelow = 3;  // rows listed by the 'tavro_users' object
// 0 or below: inactive; any other positive value: an ordinary user.
}  // namespace UserStatus

// Roles with this id or below are reserved and never listed by the 'tavro_roles' object.
inline constexpr int ReservedRoleIdMax = 10;

// Root of the object tree of the metadata editor (`parent` of top-level objects).
inline constexpr int ObjectTreeRoot = -2;

// ---- Metadata objects ------------------------------------------------------------------------

// The clause put into the statement of a metadata table opened as a business object (the
// statement's "%s"), chosen by the object's name without regard to case; empty for any other name.
QString SpecialObjectClause(const QString& objectName);

// ---- Application version in the root row ---------------------------------------------------

struct TAppVersionParts {
    int Major = 0;  // bits 24-31
    int Minor = 0;  // bits 16-23
    int Build = 0;  // bits 0-15
};

TAppVersionParts DecodeAppVersion(int versionNumber);
int EncodeAppVersion(int major, int minor, int build);
// "%d.%.2d.%d": major 1, minor 2, build 3 read 1.02.3.
QString AppVersionText(int versionNumber);

}  // namespace Meta
