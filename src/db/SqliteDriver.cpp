// The SQLite driver: a database file of this process, with the Jet functions and the NOCASE
// collation of JetCompatibility, statement time-outs through the progress handler, and the
// exclusive lock of the working copy.

#include "db/DbDriver.h"
#include "db/DbMessages.h"
#include "db/JetCompatibility.h"
#include "db/SqlDialect.h"
#include "util/Exceptions.h"
#include "util/FileErrors.h"

#include <QFile>
#include <QStringEncoder>
#include <sqlite3.h>

#include <new>

// Turns an SQLite result code into an EDatabaseError and never returns. With a handle, the text
// and system error come from the connection's last failure, so call it before another SQLite call
// on that connection replaces them; without one, only the general text of the code is known. An
// interrupt becomes the time-out message only when timedOut is set; otherwise it is reported as
// SQLite words it. The low byte of a code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
// 0xff gives 10, SQLITE_IOERR.
[[noreturn]] void RaiseSqliteError(sqlite3* db, int resultCode, const QString& path, bool timedOut)
{
    if ((resultCode & 0xff) == SQLITE_INTERRUPT && timedOut)
        throw EDatabaseError(DbMessages::Timeout());
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    // A full disk or a failing file names the database file and the system's reason, as every
    // other file error does, rather than SQLite's "database or disk is full".
    const int primary = resultCode & 0xff;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    // SQLite can report a full database without any system error; systemError is then 0 and
    // SQLite's own text stands where the system's reason would.
    if (primary == SQLITE_FULL)
        throw EDatabaseError(
            QStringLiteral("Cannot write to \"%1\". %2").arg(path, systemError ? SystemReason(systemError) : message));
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
        message = systemError ? QStringLiteral("%1: \"%2\". %3").arg(message, path, SystemReason(systemError))
                              : QStringLiteral("%1: \"%2\"").arg(message, path);
    throw EDatabaseError(message);
}

namespace {

class TSqliteDriver;

// One prepared statement, which it owns and finalizes. It holds a plain reference to its driver,
// and Step uses it for the connection and for raising errors, so it must not be stepped once the
// driver is gone.
class TSqliteStatement final : public TDbStatement {
public:
    TSqliteStatement(TSqliteDriver& driver, sqlite3_stmt* statement) : FDriver(driver), FStatement(statement) {}
    ~TSqliteStatement() override { sqlite3_finalize(FStatement); }

    int ParameterCount() const override { return sqlite3_bind_parameter_count(FStatement); }
    // Parameter indexes start at 1. Only the ":name" form has a name here, given without its
    // colon: ":lv" gives "lv", while "?1", "@x" and "$x" give an empty string.
    QString ParameterName(int index) const override
    {
        const char* slot = sqlite3_bind_parameter_name(FStatement, index);
        return slot && slot[0] == ':' ? QString::fromUtf8(slot + 1) : QString();
    }
    void BindNull(int index) override { sqlite3_bind_null(FStatement, index); }
    void BindInteger(int index, qint64 value) override { sqlite3_bind_int64(FStatement, index, value); }
    void BindFloat(int index, double value) override { sqlite3_bind_double(FStatement, index, value); }
    void BindString(int index, const QString& text) override
    {
        // The text as UTF-8 in memory the statement takes over: one conversion and no copy.
        if (text.isEmpty()) {
            // A null pointer would bind Null, so the empty text gets a real one. A null QString is
            // also empty and is therefore bound as empty text; Null needs BindNull.
            sqlite3_bind_text(FStatement, index, "", 0, SQLITE_STATIC);
            return;
        }
        QStringEncoder encoder(QStringConverter::Utf8);
        // requiredSpace is an upper bound for the encoded size, not the size itself. The length
        // bound below is therefore measured from the end that the encoder returns.
        const qsizetype space = encoder.requiredSpace(text.size());
        char* bytes = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(space) + 1));
        if (!bytes)
            throw std::bad_alloc();
        char* end = encoder.appendToBuffer(bytes, text);
        // sqlite frees the bytes, also when the bind fails.
        sqlite3_bind_text64(FStatement, index, bytes, sqlite3_uint64(end - bytes), sqlite3_free, SQLITE_UTF8);
    }
    // With Kept, SQLite reads the caller's bytes in place, so they must stay unchanged until the
    // parameter is bound again or cleared or the statement is finalized; otherwise SQLite takes a
    // copy during the call. The size must not be negative, because it is passed on as an unsigned
    // length.
    void BindText(int index, const char* utf8, qsizetype size, TBoundBytes bytes) override
    {
        sqlite3_bind_text64(FStatement, index, size > 0 ? utf8 : "", sqlite3_uint64(size),
                            bytes == TBoundBytes::Kept ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void BindBlob(int index, const char* data, qsizetype size, TBoundBytes bytes) override
    {
        // A zero-length blob is a blob, not a Null: it gets a pointer that is not null.
        sqlite3_bind_blob64(FStatement, index, size > 0 ? data : "", sqlite3_uint64(size),
                            bytes == TBoundBytes::Kept ? SQLITE_STATIC : SQLITE_TRANSIENT);
    }
    void ClearBindings() override { sqlite3_clear_bindings(FStatement); }

    bool Step() override;
    // Makes the statement ready to run again and forgets its change count. The bound values stay;
    // only ClearBindings or a new bind replaces them.
    void Reset() override
    {
        sqlite3_reset(FStatement);
        FChanges = 0;
        FStarted = false;
    }
    int Changes() const override { return FChanges; }

    int ColumnCount() const override { return sqlite3_column_count(FStatement); }
    QString ColumnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(FStatement, column)); }
    QString ColumnDeclaredType(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_decltype(FStatement, column));
    }
    QString ColumnTable(int column) const override { return QString::fromUtf8(sqlite3_column_table_name(FStatement, column)); }
    QString ColumnOrigin(int column) const override { return QString::fromUtf8(sqlite3_column_origin_name(FStatement, column)); }
    TStorage ColumnStorage(int column) const override
    {
        switch (sqlite3_column_type(FStatement, column)) {
        case SQLITE_NULL: return TStorage::Null;
        case SQLITE_INTEGER: return TStorage::Integer;
        case SQLITE_FLOAT: return TStorage::Float;
        case SQLITE_TEXT: return TStorage::Text;
        default: return TStorage::Blob;
        }
    }
    qint64 ColumnInteger(int column) const override { return sqlite3_column_int64(FStatement, column); }
    double ColumnFloat(int column) const override { return sqlite3_column_double(FStatement, column); }
    // The type is read first because a text conversion may alter it, and the length last because
    // the conversion may change it as well. Numbers come back as their text. Null and a
    // zero-length blob both give an empty view, so ColumnStorage is needed to tell them apart. The
    // view points into SQLite's memory and ends with the next Step or Reset, so callers copy what
    // they keep.
    std::string_view ColumnBytes(int column) const override
    {
        const bool blob = sqlite3_column_type(FStatement, column) == SQLITE_BLOB;
        const void* data =
            blob ? sqlite3_column_blob(FStatement, column) : static_cast<const void*>(sqlite3_column_text(FStatement, column));
        const int size = sqlite3_column_bytes(FStatement, column);
        return data ? std::string_view(static_cast<const char*>(data), size_t(size)) : std::string_view();
    }

private:
    TSqliteDriver& FDriver;
    sqlite3_stmt* FStatement;
    int FChanges = 0;
    bool FStarted = false;
    // The connection's running total of changed rows when this run began; Step compares it with
    // the total at the end.
    qint64 FTotalBefore = 0;
};

class TSqliteDriver final : public TDbDriver {
public:
    TSqliteDriver(TConnection& connection, sqlite3* db, QString path) : FConnection(connection), FDb(db), FPath(std::move(path))
    {
        // SQLite calls the handler about every 1000 virtual machine instructions while a statement
        // runs. It keeps the raw this pointer, so the driver must not move in memory.
        sqlite3_progress_handler(db, 1000, &TSqliteDriver::ProgressHandler, this);
    }
    // Undoes a transaction left open, then closes. sqlite3_close_v2 accepts statements that are
    // still alive: SQLite frees the connection when the last of them is finalized.
    ~TSqliteDriver() override
    {
        if (!sqlite3_get_autocommit(FDb))
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(FDb);
    }

    TConnectionKind Kind() const override { return TConnectionKind::Embedded; }
    const TSqlDialect& Dialect() const override { return TSqlDialect::Sqlite(); }

    // Compiles the first statement of the text; a syntax error is raised. Text with only blanks or
    // comments compiles to nothing and returns nullptr without an error, so callers with free text
    // must check for it.
    std::unique_ptr<TDbStatement> Prepare(const QString& sql, TPrepareUse use, QString* rest = nullptr) override
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(FDb, text.constData(), int(text.size()),
                                          use == TPrepareUse::Kept ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            Raise(rc);
        }
        // The tail points into the local UTF-8 buffer, so it is copied out here. For "select 1;
        // select 2" it stands 9 bytes into 18, and rest becomes the 9 bytes " select 2".
        if (rest)
            *rest = tail ? QString::fromUtf8(tail, int(text.constData() + text.size() - tail)) : QString();
        if (!stmt)
            return nullptr;
        return std::make_unique<TSqliteStatement>(*this, stmt);
    }

    // Here nullptr means either that the text does not compile or that it holds no statement; the
    // reason is dropped. Exceptions other than EDatabaseError still pass through.
    std::unique_ptr<TDbStatement> TryPrepare(const QString& sql, TPrepareUse use) override
    {
        try {
            return Prepare(sql, use, nullptr);
        } catch (const EDatabaseError&) {
            return nullptr;
        }
    }

    bool InTransaction() const override { return !sqlite3_get_autocommit(FDb); }

    QStringList TableNames() override
    {
        QStringList names;
        // The prefix is compared with substr because "_" in a LIKE pattern stands for any
        // character. It keeps out SQLite's own tables, such as sqlite_sequence.
        auto statement = Prepare(
            QStringLiteral("select name from sqlite_master where type='table' and substr(name,1,7)<>'sqlite_' order by name"),
            TPrepareUse::Once);
        while (statement->Step())
            names << QString::fromUtf8(statement->ColumnBytes(0));
        return names;
    }

    QVector<TTableColumn> TableColumns(const QString& table) override
    {
        QVector<TTableColumn> columns;
        auto statement = Prepare(QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?1)"),
                                 TPrepareUse::Once);
        statement->BindString(1, table);
        const QByteArray tableName = table.toUtf8();
        while (statement->Step()) {
            TTableColumn c;
            c.Name = QString::fromUtf8(statement->ColumnBytes(0));
            c.DeclaredType = QString::fromUtf8(statement->ColumnBytes(1));
            c.NotNull = statement->ColumnInteger(2) != 0;
            c.HasDefault = statement->ColumnStorage(3) != TStorage::Null;
            // pk is the column's position in the primary key, counted from 1, and 0 outside it;
            // the second column of a key has 2 and still counts.
            c.PrimaryKey = statement->ColumnInteger(4) != 0;
            const char* declared = nullptr;
            const char* collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            const QByteArray column = c.Name.toUtf8();
            if (sqlite3_table_column_metadata(FDb, nullptr, tableName.constData(), column.constData(), &declared, &collation,
                                              &notNull, &primaryKey, &autoIncrement)
                == SQLITE_OK) {
                const bool rowidAlias =
                    primaryKey && QByteArray(declared ? declared : "").trimmed().compare("integer", Qt::CaseInsensitive) == 0;
                c.AutoIncrement = autoIncrement || rowidAlias;
                // "id integer primary key" sets AutoIncrement but not Counter; with the
                // AUTOINCREMENT key word both are set.
                c.Counter = autoIncrement != 0;
            }
            columns << c;
        }
        return columns;
    }

    [[noreturn]] void Raise(int rc) const { RaiseSqliteError(FDb, rc, FPath, FConnection.TimedOut()); }
    sqlite3* Db() const { return FDb; }

private:
    // Runs inside sqlite3_step, so it must not use the connection itself. The time-out is noted
    // before the nonzero return interrupts the statement, because Raise then asks TimedOut() to
    // choose the message.
    static int ProgressHandler(void* self)
    {
        auto* driver = static_cast<TSqliteDriver*>(self);
        if (!driver->FConnection.DeadlinePassed())
            return 0;
        driver->FConnection.NoteTimedOut();
        return 1;
    }

    TConnection& FConnection;
    sqlite3* FDb;
    QString FPath;
};

// Returns true for a row and false at the end, and raises on failure. The end and a failure both
// reset the statement, so a further Step runs it again from the start with the same bindings.
bool TSqliteStatement::Step()
{
    sqlite3* db = FDriver.Db();
    // The total is taken on the first step only, so that a statement that returns rows is measured
    // over its whole run. If the total goes from 10 to 13, Changes gives SQLite's count for the
    // statement; if it stays at 13, Changes gives 0.
    if (!FStarted) {
        FStarted = true;
        FTotalBefore = sqlite3_total_changes64(db);
    }
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // A statement that changed no rows (DDL among them) counts 0, not the previous statement's rows.
        FChanges = sqlite3_total_changes64(db) == FTotalBefore ? 0 : sqlite3_changes(db);
        sqlite3_reset(FStatement);
        FStarted = false;
        return false;
    }
    // The reset ends the failed run before the exception leaves. It keeps the statement's error on
    // the connection, where Raise reads it.
    sqlite3_reset(FStatement);
    FStarted = false;
    FDriver.Raise(rc);
}

}  // namespace

// Gives nullptr for a driver of another engine. The handle still belongs to the driver and must
// not be closed by the caller.
sqlite3* SqliteHandleOf(TDbDriver& driver)
{
    auto* sqlite = dynamic_cast<TSqliteDriver*>(&driver);
    return sqlite ? sqlite->Db() : nullptr;
}

std::unique_ptr<TDbDriver> OpenSqliteDriver(TConnection& connection, const QString& path, TShareMode mode)
{
    // SQLite reads a name beginning with "file:" as a URI with options; a file of that name is
    // opened as the file it is.
    QByteArray native = QFile::encodeName(path);
    if (native.toLower().startsWith("file:"))
        native.prepend("./");
    sqlite3* db = nullptr;
    // A missing file is created. NOMUTEX turns off SQLite's own locking of the connection, so two
    // threads must not use it at the same time.
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, unless it had no memory for one. The
        // message is read from it before it is closed.
        QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw EDatabaseError(QStringLiteral("%1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 0);
    InstallJetCompatibility(db);
    // From here on the driver owns the handle, so an exception from run closes it as well.
    auto driver = std::make_unique<TSqliteDriver>(connection, db, path);
    auto run = [&](const char* sql) {
        char* error = nullptr;
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        sqlite3_free(error);
        if (result != SQLITE_OK)
            driver->Raise(result);
    };
    run("PRAGMA foreign_keys=OFF");
    // The empty transaction asks for the file lock, and the locking mode keeps it past the COMMIT.
    // If another connection holds the file, run raises and opening fails.
    if (mode == TShareMode::Exclusive) {
        // The lock is taken by the first write and then kept until the connection closes.
        run("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
    }
    return driver;
}
