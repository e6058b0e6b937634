#include "startup/UDM.h"

#include "meta/MetaSchema.h"
#include "startup/AppProfile.h"
#include "startup/DecodeAhead.h"
#include "startup/StartupTimes.h"
#include "startup/SessionMessages.h"
#include "util/ErrorBox.h"
#include "util/Environment.h"
#include "util/Names.h"
#include "util/dbfs.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

// The data modules that exist, oldest first; DM() is the last of them.
QList<TDM*> GDataModules;

// The operating system's name is read into a buffer of 40 characters; a longer one is not read.
constexpr qsizetype UserNameCapacity = 40;

// Long operations on the session connection (alterations, large imports) may take minutes.
constexpr int SessionCommandTimeout = 600;

const QString AdminFieldDefsQuery =
    QStringLiteral("select * from tavro_objects_fields where (obj_id=:idparam) and (fld_type=0) ");
const QString UserFieldDefsQuery = QStringLiteral("select * from tavro_objects_fields where (obj_id=:idparam) and  (flags<128)");

// Values the session converts must be there: a null in them fails the session open.
qint64 RequiredInteger(const TField& field)
{
    if (field.IsNull())
        throw EConvertError(SessionMessages::NullConversion().arg(field.FieldName(), QStringLiteral("Integer")));
    return field.AsInteger();
}

QString RequiredString(const TField& field)
{
    if (field.IsNull())
        throw EConvertError(SessionMessages::NullConversion().arg(field.FieldName(), QStringLiteral("String")));
    return field.AsString();
}

// Integer values of the session are 32-bit like the columns they come from.
int RequiredInt32(const TField& field)
{
    const qint64 value = RequiredInteger(field);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EConvertError(SessionMessages::OutOfRange().arg(field.FieldName()).arg(value));
    return int(value);
}

// The first bytes of a file, to tell a database from other content before SQLite is asked.
QByteArray FileStart(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

const QByteArray SqliteHeader("SQLite format 3\0", 16);

}  // namespace

TDM* DM() { return GDataModules.isEmpty() ? nullptr : GDataModules.last(); }

TDM::TDM(QObject* owner)
    : QObject(owner),
      FLoaderFieldDefs(&FConn),
      FLoaderObjects(&FConn),
      FEditableObjects(&FConn),
      FGenerator(FConn, FEditDataCommand)
{
    FConn.SetShareMode(TShareMode::Exclusive);
    FConn.SetCommandTimeout(SessionCommandTimeout);
    FConn.AddAfterDisconnect([this](TConnection&) { ConnAfterDisconnect(); });
    FEditDataCommand.SetConnection(&FConn);
    FEditDataCommand.SetCommandTimeout(SessionCommandTimeout);

    FFieldDefs.SetConnection(&FConn);
    FFieldDefs.SetName(QStringLiteral("ADOTFieldDefs"));
    FFieldDefs.SetCommandText(AdminFieldDefsQuery);
    FLoaderFieldDefs.SetName(QStringLiteral("ADSFieldDefs"));
    FLoaderFieldDefs.SetCommandText(QStringLiteral("select * from tavro_objects_fields where (obj_id=:id)  order by v_order"));
    // Field definitions written through this set without an id take theirs from a counter of
    // their own; the field editor's list numbers its new rows itself.
    FLoaderFieldDefs.BeforePost = [this](TDataSet& dataSet) {
        TField* id = dataSet.FindField(Meta::FieldsColumn::Id);
        if (id && id->IsNull())
            id->SetAsInteger(GenId(QStringLiteral("TAVRO_OBJECTS_FIELDS"), 0));
    };
    FLoaderObjects.SetName(QStringLiteral("ADSObjects"));
    FLoaderObjects.SetCommandText(QStringLiteral("select * from tavro_objects"));
    FEditableObjects.SetName(QStringLiteral("ADOQobjects"));
    FEditableObjects.SetCommandText(QStringLiteral("select * from tavro_objects where flags<100"));

    FDataFilePath = StandardDataFilePath();
    GDataModules.append(this);
}

TDM::~TDM()
{
    try {
        ClearObjectCache();
    } catch (...) {
    }
    try {
        FConn.Close();
    } catch (...) {
    }
    ReleaseWorkingCopy();
    GDataModules.removeOne(this);
}

// ---- Session ------------------------------------------------------------------------------------

void TDM::OpenSession()
{
    FTerminationRequested = false;
    // 1. A connection that is still open goes first, and its working copy with it.
    CloseSession();
    std::unique_ptr<TDataSet> work = CreateDataSet();
    try {
        // 2. The settings are read anew at every open.
        const TSettings settings = FSettings ? *FSettings : TSettings::Load();
        FADOCacheSize = settings.ADOCacheSize();
        FVeryLargeTableLimit = settings.VeryLargeTableLimit();

        // 3., 4. The database, the catalogue and the two upgrade columns.
        StartupMark("settings");
        OpenDatabase(settings);
        StartupMark("database open");
        RefreshTableCatalog();
        StartupMark("table catalogue");
        UpgradeMetadata();

        // 6., 7. The user and the role.
        if (!IdentifyUser(*work)) {
            work.reset();
            CloseSession();
            return;
        }

        // 8.-10.
        StartupMark("user and role");
        AlignGenerators();
        StartupMark("counters aligned");
        if (TableExists(Meta::TableInc) && FLoadIncludes)
            FLoadIncludes(*this);
        if (FFieldEditorBrowse)
            FFieldEditorBrowse(*this);
    } catch (...) {
        // A session that did not open leaves nothing behind: no connection, no working copy.
        work.reset();
        try {
            CloseSession();
        } catch (...) {
        }
        throw;
    }
}

void TDM::CloseSession()
{
    FConn.Close();
    // Also when the connection never opened (a decode that failed): the copy and its lock go.
    ReleaseWorkingCopy();
}

void TDM::OpenDatabase(const TSettings& settings)
{
    FConn.Close();
    // The catalogue of an earlier session goes first, so that a session that fails from here on
    // reports no tables it does not have.
    FTableCatalog.Clear();
    const QString databaseServer = settings.DatabaseServer();
    if (!databaseServer.isEmpty() || !settings.DatabaseFile().isEmpty())
        DecodeAhead::Discard();  // no working copy for these: one decoded ahead goes
    if (!databaseServer.isEmpty()) {
        // A database shared by several users on a server: nothing to copy or lock here, the
        // server keeps the sessions apart.
        FPersistentMode = true;
        FConn.SetDatabaseServer(databaseServer);
        FConn.Open();
        // What the session shows as its database: the URI without its password.
        FWorkingCopyPath = FConn.DatabasePath();
        return;
    }
    const QString databaseFile = settings.DatabaseFile();
    if (!databaseFile.isEmpty()) {
        // The persistent mode: a plain database used in place and kept after the session.
        if (!QFileInfo(databaseFile).isFile())
            throw EFOpenError(SessionMessages::FileNotFound().arg(databaseFile));
        // An empty file would become a database at the first write of a session that may fail.
        if (QFileInfo(databaseFile).size() == 0)
            throw EFOpenError(SessionMessages::EmptyDatabaseFile().arg(databaseFile));
        FPersistentMode = true;
        FWorkingCopyPath = databaseFile;
        // The same guard as for a working copy, so that a second instance gets the same clear error.
        FWorkingCopyLock = std::make_unique<TWorkingCopyLock>(FWorkingCopyPath);
    } else {
        FPersistentMode = false;
        const std::optional<QString> passPhrase = settings.DataFilePassPhrase();
        if (!passPhrase)
            throw ESessionError(SessionMessages::NoPassPhrase().arg(
                settings.FilePath().isEmpty() ? SessionMessages::NoSettingsFile() : settings.FilePath()));
        const QByteArray key = PassPhraseBytes(*passPhrase);
        // The data file is looked for before anything is done to the working copy's place.
        if (!QFileInfo::exists(FDataFilePath))
            throw EFOpenError(SessionMessages::FileNotFound().arg(FDataFilePath));
        if (QFileInfo(FDataFilePath).size() == 0)
            throw EDataFileError(SessionMessages::EmptyDataFile().arg(FDataFilePath));
        // A decode of this file with this key begun at start-up is taken over once it is done.
        DecodeAhead::TTaken ahead = DecodeAhead::Take(FDataFilePath, key);
        if (ahead.Copy) {
            FWorkingCopy = std::move(ahead.Copy);
            FWorkingCopyPath = FWorkingCopy->Path();
            StartupMark("data file decoded ahead");
            if (ahead.Failure)
                std::rethrow_exception(ahead.Failure);
        } else {
            // The folder checked, the lock taken, what an abruptly ended run left removed.
            FWorkingCopy = TWorkingCopy::Prepare();
            FWorkingCopyPath = FWorkingCopy->Path();
            StartupMark("before data file decode");
            // The copy dies with the session: no wait for the disk, every write still checked.
            DecodeDataFile(FDataFilePath, FWorkingCopyPath, key, TFileSync::Volatile);
            StartupMark("data file decoded");
        }
        if (FileStart(FWorkingCopyPath, SqliteHeader.size()) != SqliteHeader)
            throw EDataFileError(SessionMessages::NotADatabase().arg(FDataFilePath));
    }
    // The path goes to the connection as it is: a ";" in it must not cut a connection string.
    FConn.SetDatabaseFile(FWorkingCopyPath);
    FConn.Open();
    // The working copy is deleted at the disconnect and never written back; waiting for the disk
    // at every commit would keep nothing safe, and neither would a rollback journal on disk, made
    // and removed at every commit (a transaction still rolls back from the journal in memory).
    // A persistent database keeps its durable writes.
    if (!FPersistentMode)
        FConn.Execute(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY"), 0);
}

void TDM::ConnAfterDisconnect() { ReleaseWorkingCopy(); }

void TDM::ReleaseWorkingCopy()
{
    // The copy, its journal, the lock and a folder made for them go together, the lock last.
    FWorkingCopy.reset();
    FWorkingCopyLock.reset();
}

void TDM::UpgradeMetadata()
{
    // 5. Databases made before these columns existed gain them on their first open.
    if (!ColumnExists(Meta::TableObjects, Meta::ObjectsColumn::Filter)) {
        FEditDataCommand.SetCommandText(QStringLiteral("alter table tavro_objects add filter image"));
        FEditDataCommand.Execute();
    }
    if (!ColumnExists(Meta::TableObjects, Meta::ObjectsColumn::Properties)) {
        FEditDataCommand.SetCommandText(QStringLiteral("alter table tavro_objects add properties image"));
        FEditDataCommand.Execute();
    }
}

bool TDM::IdentifyUser(TDataSet& work)
{
    // 6. A session opened again replaces the sidebar operations of the one before.
    FUser = TUserContext();
    FALBar.Clear();
    FFieldDefs.SetCommandText(AdminFieldDefsQuery);
    QString name = FUserNameSource ? FUserNameSource() : CurrentUserName();
    if (name.size() >= UserNameCapacity)
        name.clear();
    FUser.UserLogin = name.toUpper();

    // 7. Without a users table the context stays empty and nothing of the role is read.
    if (!TableExists(Meta::TableUsers))
        return true;

    work.SetCommandText(QStringLiteral("select * from tavro_users where (status>0) and (login=:login)"));
    work.Parameters().ParamByName(QStringLiteral("login")).SetValue(TVariant(FUser.UserLogin));
    work.Open();
    if (work.IsEmpty()) {
        work.Close();
        FUser.UserLogin = QStringLiteral("ANONIMOUS");
        work.Parameters().ParamByName(QStringLiteral("login")).SetValue(TVariant(FUser.UserLogin));
        work.Open();
        if (work.IsEmpty()) {
            work.Close();
            ShowErrorBox(SessionMessages::NoAccess());
            FTerminationRequested = true;
            return false;
        }
    }
    FUser.UserId = RequiredInt32(work.FieldByName(Meta::UsersColumn::Id));
    FUser.UserRoleId = RequiredInt32(work.FieldByName(Meta::UsersColumn::UserRole));
    const TField& status = work.FieldByName(Meta::UsersColumn::Status);
    FUser.UserIsAdmin = !status.IsNull() && status.AsInteger() == Meta::UserStatus::Administrator;
    work.Close();

    if (!FUser.UserIsAdmin)
        FFieldDefs.SetCommandText(UserFieldDefsQuery);

    StampSystemGuid(work);
    CreateSidebarActions(work);
    ReadRole(work);
    return true;
}

void TDM::StampSystemGuid(TDataSet& work)
{
    // 7.4, 7.5: the installation's identity and the application version of the root row.
    work.SetCommandText(QStringLiteral("select sf_guid, sf_version from tavro_objects where obj_name='tavro_object'"));
    work.Open();
    const TField& guid = work.FieldByName(Meta::ObjectsColumn::SfGuid);
    FSystemGuid = work.IsEmpty() || guid.IsNull() ? QString() : guid.AsString();
    if (!work.IsEmpty() && !guid.IsNull() && FSystemGuid == Meta::NullGuid) {
        // A generated GUID holds only braces, hexadecimal digits and dashes.
        FSystemGuid = NewGuidString();
        FEditDataCommand.SetCommandText(QStringLiteral("update tavro_objects set sf_guid='") + FSystemGuid
                                        + QStringLiteral("' where  obj_name='tavro_object'"));
        FEditDataCommand.Execute();
    }
    // A missing root row reads as a null version.
    if (work.IsEmpty())
        throw EConvertError(
            SessionMessages::NullConversion().arg(QString(Meta::ObjectsColumn::SfVersion), QStringLiteral("Integer")));
    SetAppVersionNumber(RequiredInt32(work.FieldByName(Meta::ObjectsColumn::SfVersion)));
    work.Close();
}

void TDM::CreateSidebarActions(TDataSet& work)
{
    // 7.6: one sidebar operation per view of the role, in the order of the rows.
    work.SetCommandText(QStringLiteral(
        "SELECT tavro_views.*, tavro_objects.obj_name, tavro_objects.caption, tavro_objects.ImageIndex FROM tavro_views "
        "INNER JOIN tavro_objects ON tavro_views.obj_id = tavro_objects.id WHERE (tavro_views.role=:role)"));
    work.Parameters().ParamByName(QStringLiteral("role")).SetValue(TVariant(qint64(FUser.UserRoleId)));
    work.Open();
    if (work.IsEmpty()) {
        work.Close();
        throw ESessionError(SessionMessages::NoRole().arg(FUser.UserLogin));
    }
    for (work.First(); !work.Eof(); work.Next()) {
        const QString objectName = RequiredString(work.FieldByName(Meta::ObjectsColumn::ObjName));
        const QString groupName = RequiredString(work.FieldByName(Meta::ViewsColumn::GroupName));
        const QString caption = RequiredString(work.FieldByName(Meta::ObjectsColumn::Caption));
        const TField& imageIndex = work.FieldByName(Meta::ObjectsColumn::ImageIndex);
        const qint64 viewId = RequiredInteger(work.FieldByName(Meta::ViewsColumn::Id));

        auto action = std::make_unique<TBOUserFuncAction>(this);
        action->SetObjectName(objectName);
        action->SetGroupName(groupName);
        action->setText(caption);
        action->SetImageIndex(imageIndex.IsNull() ? 0 : RequiredInt32(imageIndex));
        action->SetActionKind(TBOUserFuncAction::SidebarOperation);
        action->SetName(MakeComponentName(QStringLiteral("sidebar_") + objectName + QString::number(viewId)));
        TBOUserFuncAction* added = action.release();
        connect(added, &TBOUserFuncAction::triggered, this, [this, added] { SideBarActionExecute(added); });
        FALBar.Add(added);
    }
    work.Close();
}

void TDM::ReadRole(TDataSet& work)
{
    // 7.7: a missing role row or start object reads as null, which fails the conversion.
    work.SetCommandText(QStringLiteral("select startobject,caption from tavro_roles where id=:roleid"));
    work.Parameters().ParamByName(QStringLiteral("roleid")).SetValue(TVariant(qint64(FUser.UserRoleId)));
    work.Open();
    if (work.IsEmpty())
        throw EConvertError(SessionMessages::NullConversion().arg(QString(Meta::RolesColumn::Caption), QStringLiteral("String")));
    FUser.RoleCaption = RequiredString(work.FieldByName(Meta::RolesColumn::Caption));
    const qint64 startObject = RequiredInteger(work.FieldByName(Meta::RolesColumn::StartObject));
    work.Close();

    work.SetCommandText(QStringLiteral("select obj_name from tavro_objects where id=:objid"));
    work.Parameters().ParamByName(QStringLiteral("objid")).SetValue(TVariant(startObject));
    work.Open();
    if (work.IsEmpty())
        throw EConvertError(
            SessionMessages::NullConversion().arg(QString(Meta::ObjectsColumn::ObjName), QStringLiteral("String")));
    FUser.StartObjectName = RequiredString(work.FieldByName(Meta::ObjectsColumn::ObjName));
    work.Close();
}

// ---- Services -----------------------------------------------------------------------------------

void TDM::RefreshTableCatalog() { FTableCatalog.Fill(FConn); }

bool TDM::ColumnExists(const QString& tableName, const QString& columnName) const
{
    return FTableCatalog.ColumnExists(tableName, columnName);
}

bool TDM::TableExists(const QString& tableName) const { return FTableCatalog.HasTable(tableName); }

std::unique_ptr<TDataSet> TDM::CreateDataSet()
{
    auto dataSet = std::make_unique<TDataSet>(&FConn);
    dataSet->SetCommandTimeout(SessionCommandTimeout);
    return dataSet;
}

// ---- Identifier counters ------------------------------------------------------------------------

int TDM::GenId(const QString& counterName, int extra) { return FGenerator.GenId(counterName, extra); }

int TDM::NextBlockId(const QString& objectName, TIdBlock& block) { return FGenerator.NextBlockId(objectName, block); }

void TDM::AlignGenerators() { FGenerator.AlignWithData(); }

// ---- Business objects and actions ---------------------------------------------------------------

void TDM::ClearObjectCache()
{
    if (FBeforeClearObjectCache)
        FBeforeClearObjectCache();
    FObjectCache.Clear();
}

void TDM::SideBarActionExecute(TBOUserFuncAction* action)
{
    if (action && FShowObject)
        FShowObject(action->ObjectName());
}

// ---- User context -------------------------------------------------------------------------------

QString TDM::AppVersion() const { return ::AppVersion(); }

int TDM::AppVersionNumber() const { return ::AppVersionNumber(); }
