#pragma once
// TDM: the data module. It owns the session connection on the working copy of the data file, the
// catalogue of tables and columns, the metadata data sets, the identifier generator, the object
// cache and the action lists, and it holds the user context that OpenSession establishes. One
// instance per program run; the main window creates it, tests create their own.

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "startup/Generator.h"
#include "startup/ObjectCache.h"
#include "startup/Settings.h"
#include "startup/TableCatalog.h"
#include "startup/UserFuncAction.h"
#include "startup/WorkingCopy.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A session that cannot open for a reason of its own (no pass phrase, a role without views).
GMD_DECLARE_EXCEPTION(ESessionError, Exception)

// Who is working, as OpenSession found it. All values are cleared together at the user step.
struct TUserContext {
    QString UserLogin;         // upper-cased login, or "ANONIMOUS"
    int UserId = 0;            // ID of the tavro_users row; 0 without a users table
    int UserRoleId = 0;        // user_role of that row
    QString RoleCaption;       // caption of the role row
    QString StartObjectName;   // obj_name of the role's start object
    bool UserIsAdmin = false;  // status 2
};

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* owner = nullptr);
    ~TDM() override;

    // ---- Session ------------------------------------------------------------------------------
    // Decodes the data file into the working copy (or opens the persistent database in place),
    // connects, builds the catalogue, upgrades the metadata, identifies the user and the role,
    // creates the sidebar operations, aligns the counters and loads the includes. Raises on
    // failure; the connection is then closed and the working copy deleted. An unknown user gets
    // the error box "Нет доступа." and TerminationRequested() instead of an exception.
    void OpenSession();
    // Closes the connection; the working copy is deleted and its lock released.
    void CloseSession();
    // True after OpenSession refused the user; the program ends without further database work.
    bool TerminationRequested() const { return FTerminationRequested; }

    // The settings OpenSession reads; without this call it loads TSettings::Load() every time.
    void SetSettings(const TSettings& settings) { FSettings = settings; }
    // The encrypted data file: beside the executable, named after it with ".mdb".
    const QString& DataFilePath() const { return FDataFilePath; }
    void SetDataFilePath(const QString& path) { FDataFilePath = path; }
    // Where the data file is decoded; formed from TEMP at every OpenSession ("" before the first).
    // In the persistent mode it is the database opened in place (a server database by its URI
    // without the password).
    const QString& WorkingCopyPath() const { return FWorkingCopyPath; }
    // True when the session runs on the "DatabaseFile" of the settings, which is never deleted.
    bool PersistentMode() const { return FPersistentMode; }
    // The operating-system login as reported; tests replace it. Defaults to CurrentUserName().
    void SetUserNameSource(std::function<QString()> source) { FUserNameSource = std::move(source); }

    // ---- Services -----------------------------------------------------------------------------
    TConnection& Conn() { return FConn; }
    TTableCatalog& TableCatalog() { return FTableCatalog; }
    const TTableCatalog& TableCatalog() const { return FTableCatalog; }
    // Rebuilds the catalogue from the connection: upper-cased table and column names.
    void RefreshTableCatalog();
    // Case-insensitive; false for a table that is not in the catalogue.
    bool ColumnExists(const QString& tableName, const QString& columnName) const;
    bool TableExists(const QString& tableName) const;
    // A new work data set bound to Conn; the caller owns it.
    std::unique_ptr<TDataSet> CreateDataSet();
    // The command for statements without rows (DDL, updates); 600 seconds time-out.
    TCommand& ADOEditDataCommand() { return FEditDataCommand; }

    // Metadata data sets: field-definition editor list, loader sets, editable objects list.
    TDataSet& ADOTFieldDefs() { return FFieldDefs; }
    TDataSet& ADSFieldDefs() { return FLoaderFieldDefs; }
    TDataSet& ADSObjects() { return FLoaderObjects; }
    TDataSet& ADOQobjects() { return FEditableObjects; }

    // ---- Identifier counters --------------------------------------------------------------------
    // Reserves extra + 1 identifiers of the counter and returns the first (0 for a new counter).
    int GenId(const QString& counterName, int extra = 0);
    // The next identifier of a business object's block, reserving a new block when it is used up.
    int NextBlockId(const QString& objectName, TIdBlock& block);
    // Moves every object's counter and "ORDER" above the identifiers already in the data.
    void AlignGenerators();
    TIdGenerator& Generator() { return FGenerator; }

    // ---- Business objects and actions -----------------------------------------------------------
    TObjectCache& ObjectCache() { return FObjectCache; }
    // Frees every cached business object (after the hook, which lets views let go of them).
    void ClearObjectCache();
    void SetBeforeClearObjectCacheHook(std::function<void()> hook) { FBeforeClearObjectCache = std::move(hook); }

    TActionList& ALBar() { return FALBar; }                      // sidebar operations of the role
    TActionList& ALUserFinctions() { return FALUserFunctions; }  // user operations of loaded objects
    TActionList& ALEditControls() { return FALEditControls; }    // actions bound to editor buttons

    // Asks the main window to show the action's object.
    void SideBarActionExecute(TBOUserFuncAction* action);
    void SetShowObjectHook(std::function<void(const QString& objectName)> hook) { FShowObject = std::move(hook); }
    // Step hooks filled by the script host (includes) and the field editor (browse state).
    void SetLoadIncludesHook(std::function<void(TDM&)> hook) { FLoadIncludes = std::move(hook); }
    void SetFieldEditorBrowseHook(std::function<void(TDM&)> hook) { FFieldEditorBrowse = std::move(hook); }

    // ---- User context and tuning values -------------------------------------------------------
    const TUserContext& User() const { return FUser; }
    const QString& UserLogin() const { return FUser.UserLogin; }
    int UserId() const { return FUser.UserId; }
    int UserRoleId() const { return FUser.UserRoleId; }
    const QString& RoleCaption() const { return FUser.RoleCaption; }
    const QString& StartObjectName() const { return FUser.StartObjectName; }
    bool UserIsAdmin() const { return FUser.UserIsAdmin; }
    // sf_guid of the metadata root row: this installation's identity.
    const QString& SystemGuid() const { return FSystemGuid; }
    // The application version ("1.0" until the root row is read) and its number.
    QString AppVersion() const;
    int AppVersionNumber() const;
    int ADOCacheSize() const { return FADOCacheSize; }
    int VeryLargeTableLimit() const { return FVeryLargeTableLimit; }

private:
    void ConnAfterDisconnect();
    void ReleaseWorkingCopy();
    void OpenDatabase(const TSettings& settings);
    void UpgradeMetadata();
    bool IdentifyUser(TDataSet& work);
    void StampSystemGuid(TDataSet& work);
    void CreateSidebarActions(TDataSet& work);
    void ReadRole(TDataSet& work);

    TConnection FConn;
    TCommand FEditDataCommand;
    TTableCatalog FTableCatalog;
    TDataSet FFieldDefs;
    TDataSet FLoaderFieldDefs;
    TDataSet FLoaderObjects;
    TDataSet FEditableObjects;
    TIdGenerator FGenerator;
    TObjectCache FObjectCache;
    TActionList FALBar;
    TActionList FALUserFunctions;
    TActionList FALEditControls;

    std::optional<TSettings> FSettings;
    QString FDataFilePath;
    QString FWorkingCopyPath;
    bool FPersistentMode = false;
    std::unique_ptr<TWorkingCopy> FWorkingCopy;          // the decoded copy's files
    std::unique_ptr<TWorkingCopyLock> FWorkingCopyLock;  // the lock of a database used in place
    std::function<QString()> FUserNameSource;

    TUserContext FUser;
    QString FSystemGuid;
    int FADOCacheSize = TSettings::DefaultADOCacheSize;
    int FVeryLargeTableLimit = TSettings::DefaultVeryLargeTableLimit;
    bool FTerminationRequested = false;

    std::function<void()> FBeforeClearObjectCache;
    std::function<void(const QString&)> FShowObject;
    std::function<void(TDM&)> FLoadIncludes;
    std::function<void(TDM&)> FFieldEditorBrowse;
};

// The data module of the running program: the most recently created one that still exists.
TDM* DM();
