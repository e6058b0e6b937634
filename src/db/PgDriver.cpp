// The PostgreSQL driver over libpq. Statements are translated by the dialect and prepared under
// names of their own; values travel as text (blobs as bytes), results come back as text and are
// read by the type the server gives each column. Every wait for the server watches the
// connection's deadline and cancels the statement when it passes. A server cursor reads its rows
// through a cursor of its own on a second session, so that it never holds up the statements of
// the connection while its rows are read on demand.

#include "db/DbDriver.h"
#include "db/DbMessages.h"
#include "db/SqlDialect.h"
#include "db/SqlText.h"
#include "util/Exceptions.h"

#include <QHash>
#include <libpq-fe.h>
#include <poll.h>

#include <QRegularExpression>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Type identifiers of the server's built-in types (pg_type.oid, fixed for every installation).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kXid = 28,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

void IgnoreNotice(void*, const char*) {}

QString ServerMessage(const PGconn* connection, const PGresult* result)
{
    const char* text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(connection);
    QString message = QString::fromUtf8(text).trimmed();
    // libpq repeats "ERROR:  "; the message is the system's own without it.
    if (message.startsWith(QLatin1String("ERROR:")))
        message = message.mid(6).trimmed();
    return message;
}

struct TResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

// One session with the server.
class TPgSession {
public:
    TPgSession(TConnection& connection, const QString& uri) : FConnection(connection)
    {
        const QByteArray text = uri.toUtf8();
        FConn = PQconnectdb(text.constData());
        if (!FConn)
            throw std::bad_alloc();
        if (PQstatus(FConn) != CONNECTION_OK) {
            const QString message =
                MaskedServerUri(uri) + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(FConn)).trimmed();
            PQfinish(FConn);
            FConn = nullptr;
            throw EDatabaseError(message);
        }
        PQsetNoticeProcessor(FConn, IgnoreNotice, nullptr);
        PQsetClientEncoding(FConn, "UTF8");
        QStringList setup = TSqlDialect::PostgreSql().SessionSetup();
        // The column type of yes/no values: a small integer, so that stored statements comparing
        // such columns with 0 and 1 read as they do in the embedded database. Made once per
        // database by whoever may create it; the other sessions find it there.
        setup << QStringLiteral("DO $$BEGIN IF to_regtype('yesno') IS NULL THEN CREATE DOMAIN yesno AS smallint; END IF; "
                                "EXCEPTION WHEN OTHERS THEN NULL; END$$");
        try {
            for (const QString& statement : setup)
                Run(statement);
        } catch (...) {
            PQfinish(FConn);
            FConn = nullptr;
            throw;
        }
    }
    ~TPgSession()
    {
        if (FConn)
            PQfinish(FConn);
    }
    TPgSession(const TPgSession&) = delete;
    TPgSession& operator=(const TPgSession&) = delete;

    PGconn* Conn() const { return FConn; }

    // Waits for the result of the query sent, watching the deadline; returns the last result.
    TResult Finish(const QString& context = {})
    {
        bool cancelled = false;
        while (PQisBusy(FConn)) {
            int waitMs = -1;
            if (FConnection.HasDeadline() && !cancelled) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(FConnection.Deadline()
                                                                                        - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    FConnection.NoteTimedOut();
                    if (PGcancel* cancel = PQgetCancel(FConn)) {
                        char error[256];
                        PQcancel(cancel, error, sizeof error);
                        PQfreeCancel(cancel);
                    }
                    cancelled = true;
                    continue;
                }
                waitMs = int(std::min<qint64>(left.count() + 1, 1000 * 60 * 60));
            }
            pollfd fd{PQsocket(FConn), POLLIN, 0};
            const int ready = poll(&fd, 1, waitMs);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0 && !PQconsumeInput(FConn))
                break;
        }
        TResult last;
        TResult failed;
        while (PGresult* result = PQgetResult(FConn)) {
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
                if (!failed)
                    failed.reset(result);
                else
                    PQclear(result);
                continue;
            }
            last.reset(result);
        }
        if (cancelled)
            throw EDatabaseError(DbMessages::Timeout());
        FLastState.clear();
        if (failed) {
            if (const char* state = PQresultErrorField(failed.get(), PG_DIAG_SQLSTATE))
                FLastState = state;
        }
        if (failed || !last) {
            QString message = ServerMessage(FConn, failed.get());
            if (PQstatus(FConn) == CONNECTION_BAD)
                message = message.isEmpty() ? QStringLiteral("the connection to the server was lost") : message;
            Q_UNUSED(context);
            throw EDatabaseError(message);
        }
        return last;
    }

    TResult Run(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (!PQsendQuery(FConn, text.constData()))
            throw EDatabaseError(ServerMessage(FConn, nullptr));
        return Finish(sql);
    }

    QString NextName() { return QStringLiteral("gmd_%1").arg(++FNextName); }
    // The error code (SQLSTATE) of the last statement that failed; empty after one that did not.
    const QByteArray& LastState() const { return FLastState; }

private:
    TConnection& FConnection;
    PGconn* FConn = nullptr;
    int FNextName = 0;
    QByteArray FLastState;
};

// What the catalogue says of a table's columns, by their number in the table.
struct TPgTable {
    QString Name;
    QHash<int, TTableColumn> Columns;
    QVector<TTableColumn> InOrder;
};

class TPgDriver;

class TPgStatement final : public TDbStatement {
public:
    TPgStatement(TPgDriver& driver, QString translated, QStringList names, TPrepareUse use);
    ~TPgStatement() override;

    int ParameterCount() const override { return int(FNames.size()); }
    QString ParameterName(int index) const override
    {
        return index >= 1 && index <= FNames.size() ? FNames[index - 1] : QString();
    }
    void BindNull(int index) override
    {
        if (Slot(index))
            FIsNull[size_t(index - 1)] = true;
    }
    void BindInteger(int index, qint64 value) override
    {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        SetSlot(index, digits, end - digits, 0);
    }
    void BindFloat(int index, double value) override
    {
        const QByteArray text = QByteArray::number(value, 'g', 17);
        SetSlot(index, text.constData(), text.size(), 0);
    }
    void BindString(int index, const QString& text) override
    {
        const QByteArray utf8 = text.toUtf8();
        SetSlot(index, utf8.constData(), utf8.size(), 0);
    }
    void BindText(int index, const char* utf8, qsizetype size, TBoundBytes) override { SetSlot(index, utf8, size, 0); }
    void BindBlob(int index, const char* data, qsizetype size, TBoundBytes) override { SetSlot(index, data, size, 1); }
    void ClearBindings() override
    {
        for (size_t i = 0; i < FIsNull.size(); ++i)
            FIsNull[i] = true;
    }

    bool Step() override;
    void Reset() override;
    int Changes() const override { return FChanges; }

    int ColumnCount() const override { return PQnfields(Meta()); }
    QString ColumnName(int column) const override { return QString::fromUtf8(PQfname(Meta(), column)); }
    QString ColumnDeclaredType(int column) const override;
    QString ColumnTable(int column) const override;
    QString ColumnOrigin(int column) const override;

    TStorage ColumnStorage(int column) const override
    {
        if (PQgetisnull(FRows.get(), FRow, column))
            return TStorage::Null;
        switch (ResultType(column)) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
        case kXid: return TStorage::Integer;
        case kFloat4:
        case kFloat8: return TStorage::Float;
        case kNumeric: {
            // sum() and avg() of integers are numeric here: a whole number stays an integer, as
            // the embedded database keeps it.
            const char* text = PQgetvalue(FRows.get(), FRow, column);
            const int length = PQgetlength(FRows.get(), FRow, column);
            return length < 19 && std::strpbrk(text, ".eEN") == nullptr ? TStorage::Integer : TStorage::Float;
        }
        case kBytea: return TStorage::Blob;
        default: return TStorage::Text;
        }
    }
    qint64 ColumnInteger(int column) const override
    {
        const char* text = PQgetvalue(FRows.get(), FRow, column);
        if (ResultType(column) == kBool)
            return text[0] == 't' ? 1 : 0;
        qint64 value = 0;
        const int length = PQgetlength(FRows.get(), FRow, column);
        if (std::from_chars(text, text + length, value).ec != std::errc())
            value = qint64(std::strtod(text, nullptr));
        return value;
    }
    double ColumnFloat(int column) const override
    {
        const char* text = PQgetvalue(FRows.get(), FRow, column);
        if (ResultType(column) == kBool)
            return text[0] == 't' ? 1 : 0;
        // The server writes the shortest text that reads back exactly; from_chars reads it
        // without the locale and the slow path strtod takes. strtod stays for what it refuses.
        const int length = PQgetlength(FRows.get(), FRow, column);
        double value = 0;
        if (std::from_chars(text, text + length, value).ec != std::errc())
            value = std::strtod(text, nullptr);
        return value;
    }
    std::string_view ColumnBytes(int column) const override;

private:
    bool Slot(int index) const { return index >= 1 && index <= int(FValues.size()); }
    void SetSlot(int index, const char* data, qsizetype size, int format)
    {
        if (!Slot(index))
            return;
        const size_t i = size_t(index - 1);
        FValues[i].assign(data, size_t(size));
        FIsNull[i] = false;
        FFormats[i] = format;
    }
    const PGresult* Meta() const;
    // The type of a column of the rows read: asked of the result once per result, not per value.
    Oid ResultType(int column) const
    {
        if (FTypesOf != FRows.get()) {
            FTypesOf = FRows.get();
            const int count = PQnfields(FTypesOf);
            FTypes.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                FTypes[size_t(i)] = PQftype(FTypesOf, i);
        }
        return FTypes[size_t(column)];
    }
    const TTableColumn* SourceColumn(int column) const;
    void Execute();
    bool FetchBatch();
    void PrepareOnServer();

    TPgDriver& FDriver;
    QString FSql;
    QStringList FNames;
    TPrepareUse FUse;
    QString FName;            // of the prepared statement
    quint64 FGeneration = 0;  // of the definitions it was prepared under
    bool FKept = false;       // prepared by an earlier statement of the same text
    std::vector<std::string> FValues;
    std::vector<bool> FIsNull;
    std::vector<int> FFormats;
    mutable TResult FDescription;
    TResult FRows;
    int FRow = -1;
    int FChanges = 0;
    bool FStarted = false;
    bool FDone = false;
    mutable std::vector<Oid> FTypes;
    mutable const PGresult* FTypesOf = nullptr;
    mutable std::vector<std::string> FBytes;  // decoded blobs of the current row, by column
    // A server cursor: its session and whether it still has rows.
    std::unique_ptr<TPgSession> FCursorSession;
    int FBatch = 100;
};

class TPgDriver final : public TDbDriver {
public:
    TPgDriver(TConnection& connection, const QString& uri) : FConnection(connection), FUri(uri), FSession(connection, uri) {}

    TConnectionKind Kind() const override { return TConnectionKind::Server; }
    const TSqlDialect& Dialect() const override { return TSqlDialect::PostgreSql(); }

    std::unique_ptr<TDbStatement> Prepare(const QString& sql, TPrepareUse use, QString* rest = nullptr) override
    {
        const qsizetype end = SqlText::FirstStatementEnd(sql);
        const QString first = sql.left(end);
        if (rest)
            *rest = end < sql.size() ? sql.mid(end + 1) : QString();
        if (SqlText::IsBlank(first))
            return nullptr;
        if (!rest && !SqlText::IsBlank(sql.mid(end)))
            throw EDatabaseError(QStringLiteral("cannot insert multiple commands into a prepared statement"));
        QStringList names;
        QString translated = Dialect().Translate(first, &names);
        translated = AmendForServer(translated);
        // A changed table definition makes the columns read so far stale, and the statements
        // kept prepared may now describe other columns.
        if (SqlText::HasKeyword(first.left(24), {QStringLiteral("create"), QStringLiteral("alter"), QStringLiteral("drop")}))
            DefinitionsChanged();
        return std::make_unique<TPgStatement>(*this, translated, names, use);
    }

    std::unique_ptr<TDbStatement> TryPrepare(const QString& sql, TPrepareUse use) override
    {
        // A failing statement spoils the open transaction; a savepoint keeps it usable.
        const bool guard = InTransaction();
        try {
            if (guard)
                FSession.Run(QStringLiteral("SAVEPOINT gmd_try"));
            auto statement = Prepare(sql, use, nullptr);
            if (guard)
                FSession.Run(QStringLiteral("RELEASE gmd_try"));
            return statement;
        } catch (const EDatabaseError&) {
            if (guard) {
                try {
                    FSession.Run(QStringLiteral("ROLLBACK TO gmd_try; RELEASE gmd_try"));
                } catch (const EDatabaseError&) {
                }
            }
            return nullptr;
        }
    }

    bool InTransaction() const override { return PQtransactionStatus(FSession.Conn()) != PQTRANS_IDLE; }

    QStringList TableNames() override
    {
        TResult result = FSession.Run(
            QStringLiteral("select c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                           "where c.relkind in ('r','p') and n.nspname = current_schema() order by c.relname"));
        QStringList names;
        for (int i = 0; i < PQntuples(result.get()); ++i)
            names << QString::fromUtf8(PQgetvalue(result.get(), i, 0));
        return names;
    }

    QVector<TTableColumn> TableColumns(const QString& table) override
    {
        // Data sets ask for the columns of their table at every open: the table's identifier
        // is looked up once per name until the program changes a definition.
        auto known = FTableIds.constFind(table);
        if (known != FTableIds.constEnd()) {
            const TPgTable* info = Table(*known);
            return info ? info->InOrder : QVector<TTableColumn>();
        }
        const QByteArray name = table.toUtf8();
        const char* values[1] = {name.constData()};
        // The table as the statements name it: unquoted names are folded to lower case.
        if (!PQsendQueryParams(FSession.Conn(),
                               "select c.oid from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                               "where n.nspname = current_schema() and c.relkind in ('r','p','v') "
                               "and (c.relname = $1 or c.relname = lower($1)) order by c.relname = $1 desc limit 1",
                               1, nullptr, values, nullptr, nullptr, 0))
            throw EDatabaseError(ServerMessage(FSession.Conn(), nullptr));
        TResult result = FSession.Finish();
        if (PQntuples(result.get()) == 0)
            return {};
        const Oid oid = Oid(std::strtoul(PQgetvalue(result.get(), 0, 0), nullptr, 10));
        FTableIds.insert(table, oid);
        const TPgTable* info = Table(oid);
        return info ? info->InOrder : QVector<TTableColumn>();
    }

    // The columns of a table by its identifier, read from the catalogue once per definition.
    const TPgTable* Table(Oid oid)
    {
        if (oid == InvalidOid)
            return nullptr;
        auto it = FTables.find(oid);
        if (it != FTables.end())
            return &*it;
        char text[16];
        *std::to_chars(text, text + 15, unsigned(oid)).ptr = 0;
        const char* values[1] = {text};
        if (!PQsendQueryParams(
                FSession.Conn(),
                "select c.relname, a.attnum, a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                "a.atthasdef, a.attidentity <> '' or coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid), '') like 'nextval(%', "
                "coalesce(a.attnum = any(i.indkey), false) "
                "from pg_catalog.pg_class c join pg_catalog.pg_attribute a on a.attrelid = c.oid "
                "left join pg_catalog.pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum "
                "left join pg_catalog.pg_index i on i.indrelid = c.oid and i.indisprimary "
                "where c.oid = $1::oid and a.attnum > 0 and not a.attisdropped order by a.attnum",
                1, nullptr, values, nullptr, nullptr, 0))
            throw EDatabaseError(ServerMessage(FSession.Conn(), nullptr));
        TResult result = FSession.Finish();
        TPgTable table;
        for (int i = 0; i < PQntuples(result.get()); ++i) {
            const PGresult* r = result.get();
            table.Name = QString::fromUtf8(PQgetvalue(r, i, 0));
            TTableColumn c;
            c.Name = QString::fromUtf8(PQgetvalue(r, i, 2));
            c.DeclaredType = TSqlDialect::DeclaredTypeOfServerType(QString::fromUtf8(PQgetvalue(r, i, 3)));
            c.NotNull = PQgetvalue(r, i, 4)[0] == 't';
            c.HasDefault = PQgetvalue(r, i, 5)[0] == 't';
            c.AutoIncrement = PQgetvalue(r, i, 6)[0] == 't';
            c.Counter = c.AutoIncrement;
            c.PrimaryKey = PQgetvalue(r, i, 7)[0] == 't';
            table.Columns.insert(std::atoi(PQgetvalue(r, i, 1)), c);
            table.InOrder << c;
        }
        return &*FTables.insert(oid, table);
    }

    TPgSession& Session() { return FSession; }
    TConnection& Connection() { return FConnection; }
    // A session for a server cursor: an idle one kept from before, or a new one.
    std::unique_ptr<TPgSession> TakeCursorSession()
    {
        if (!FIdleSessions.empty()) {
            auto session = std::move(FIdleSessions.back());
            FIdleSessions.pop_back();
            return session;
        }
        return std::make_unique<TPgSession>(FConnection, FUri);
    }
    void ReturnCursorSession(std::unique_ptr<TPgSession> session)
    {
        if (PQstatus(session->Conn()) == CONNECTION_OK && PQtransactionStatus(session->Conn()) == PQTRANS_IDLE
            && FIdleSessions.size() < 4)
            FIdleSessions.push_back(std::move(session));
    }

    // Statements prepared earlier under the same text and no longer used: a data set opened again
    // runs on the server's prepared statement instead of preparing and deallocating each time.
    // Its description is asked for again (the server checks it against the tables as they are
    // now). Inside a transaction a statement is prepared afresh: a kept one over a table another
    // session changed would fail there, and the failure would spoil the transaction.
    struct TKeptStatement {
        QByteArray Name;
    };
    bool TakeKept(const QString& sql, QByteArray* name, quint64* generation)
    {
        *generation = FGeneration;
        if (InTransaction())
            return false;
        auto it = FKept.find(sql);
        if (it == FKept.end() || it->second.empty())
            return false;
        *name = it->second.back().Name;
        it->second.pop_back();
        --FKeptCount;
        return true;
    }
    // Keeps a statement for the next one of the same text, or deallocates it: when definitions
    // changed since it was prepared, or enough are kept already.
    void ReturnStatement(const QString& sql, const QByteArray& name, quint64 generation)
    {
        PGconn* conn = FSession.Conn();
        if (PQstatus(conn) != CONNECTION_OK)
            return;
        auto& kept = FKept[sql];
        if (generation == FGeneration && FKeptCount < kMostKept && kept.size() < 4) {
            kept.push_back(TKeptStatement{name});
            ++FKeptCount;
            return;
        }
        if (PQtransactionStatus(conn) != PQTRANS_INERROR)
            FSession.Run(QStringLiteral("DEALLOCATE ") + QString::fromUtf8(name));
    }
    // Counts the definition changes the program made; a statement prepared before the last one
    // is deallocated, not kept.
    quint64 Generation() const { return FGeneration; }

private:
    static constexpr int kMostKept = 256;

    void DefinitionsChanged()
    {
        FTables.clear();
        FTableIds.clear();
        ++FGeneration;
        QString deallocate;
        for (const auto& [text, kept] : FKept)
            for (const TKeptStatement& statement : kept)
                deallocate += QStringLiteral("DEALLOCATE ") + QString::fromUtf8(statement.Name) + u';';
        FKept.clear();
        FKeptCount = 0;
        if (!deallocate.isEmpty() && PQstatus(FSession.Conn()) == CONNECTION_OK
            && PQtransactionStatus(FSession.Conn()) != PQTRANS_INERROR)
            FSession.Run(deallocate);
    }

    // "insert or replace into t (columns) values (...)": the server's form names the key the
    // row may collide on, taken from the table's primary key.
    QString AmendForServer(const QString& sql)
    {
        static const QRegularExpression orReplace(
            QStringLiteral("^\\s*insert\\s+or\\s+replace\\s+into\\s+(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)\\s*\\(([^)]*)\\)"),
            QRegularExpression::CaseInsensitiveOption);
        // "insert or ignore into": a row that collides with a key stays out.
        static const QRegularExpression orIgnore(QStringLiteral("^(\\s*insert)\\s+or\\s+ignore(\\s+into\\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch ignore = orIgnore.match(sql);
        if (ignore.hasMatch()) {
            QString tail = sql.mid(ignore.capturedEnd(0)).trimmed();
            while (tail.endsWith(u';'))
                tail.chop(1);
            return ignore.captured(1) + ignore.captured(2) + u' ' + tail + QStringLiteral(" on conflict do nothing");
        }
        const QRegularExpressionMatch m = orReplace.match(sql);
        if (!m.hasMatch())
            return sql;
        QString table = m.captured(1);
        if (table.startsWith(u'"'))
            table = table.mid(1, table.size() - 2);
        QStringList keys;
        for (const TTableColumn& c : TableColumns(table))
            if (c.PrimaryKey)
                keys << TSqlDialect::QuoteExactName(c.Name);
        QStringList sets;
        for (QString column : m.captured(2).split(u',')) {
            column = column.trimmed();
            sets << column + QStringLiteral(" = excluded.") + column;
        }
        QString result = sql;
        result.replace(m.capturedStart(0), m.capturedLength(0),
                       QStringLiteral("insert into ") + m.captured(1) + QStringLiteral(" (") + m.captured(2) + u')');
        QString tail = result.trimmed();
        while (tail.endsWith(u';'))
            tail.chop(1);
        if (keys.isEmpty())
            return tail;
        return tail + QStringLiteral(" on conflict (") + keys.join(u',') + QStringLiteral(") do update set ") + sets.join(u',');
    }

    TConnection& FConnection;
    QString FUri;
    TPgSession FSession;
    QHash<Oid, TPgTable> FTables;
    QHash<QString, Oid> FTableIds;
    std::unordered_map<QString, std::vector<TKeptStatement>> FKept;
    int FKeptCount = 0;
    quint64 FGeneration = 0;
    std::vector<std::unique_ptr<TPgSession>> FIdleSessions;
};

TPgStatement::TPgStatement(TPgDriver& driver, QString translated, QStringList names, TPrepareUse use)
    : FDriver(driver), FSql(std::move(translated)), FNames(std::move(names)), FUse(use)
{
    const size_t count = size_t(FNames.size());
    FValues.resize(count);
    FIsNull.assign(count, true);
    FFormats.assign(count, 0);
    QByteArray kept;
    if (FDriver.TakeKept(FSql, &kept, &FGeneration)) {
        FName = QString::fromUtf8(kept);
        FKept = true;
    } else {
        PrepareOnServer();
    }
}

void TPgStatement::PrepareOnServer()
{
    TPgSession& session = FDriver.Session();
    FGeneration = FDriver.Generation();
    FDescription.reset();
    FKept = false;
    FName = session.NextName();
    const QByteArray name = FName.toUtf8();
    const QByteArray text = FSql.toUtf8();
    if (!PQsendPrepare(session.Conn(), name.constData(), text.constData(), int(FValues.size()), nullptr))
        throw EDatabaseError(ServerMessage(session.Conn(), nullptr));
    session.Finish();
}

TPgStatement::~TPgStatement()
{
    try {
        Reset();
        // A prepared statement outlives a failed transaction: it may still be kept.
        FDriver.ReturnStatement(FSql, FName.toUtf8(), FGeneration);
    } catch (...) {
    }
}

const PGresult* TPgStatement::Meta() const
{
    if (FRows)
        return FRows.get();
    if (!FDescription) {
        TPgSession& session = FDriver.Session();
        auto describe = [&] {
            const QByteArray name = FName.toUtf8();
            if (!PQsendDescribePrepared(session.Conn(), name.constData()))
                throw EDatabaseError(ServerMessage(session.Conn(), nullptr));
            return session.Finish();
        };
        try {
            FDescription = describe();
        } catch (const EDatabaseError&) {
            // A kept statement over a table changed since by another session: the server
            // refuses its old columns (feature_not_supported); it is prepared again.
            if (!FKept || session.LastState() != "0A000" || FDriver.InTransaction())
                throw;
            const QString old = FName;
            const_cast<TPgStatement*>(this)->PrepareOnServer();
            session.Run(QStringLiteral("DEALLOCATE ") + old);
            FDescription = describe();
        }
    }
    return FDescription.get();
}

const TTableColumn* TPgStatement::SourceColumn(int column) const
{
    const PGresult* meta = Meta();
    const TPgTable* table = FDriver.Table(PQftable(meta, column));
    if (!table)
        return nullptr;
    auto it = table->Columns.constFind(PQftablecol(meta, column));
    return it == table->Columns.constEnd() ? nullptr : &*it;
}

QString TPgStatement::ColumnDeclaredType(int column) const
{
    if (const TTableColumn* source = SourceColumn(column))
        return source->DeclaredType;
    // A computed column keeps the kind of its values, as in the embedded database, except for
    // the types whose values would otherwise read as plain text.
    switch (PQftype(Meta(), column)) {
    case kBytea: return QStringLiteral("image");
    case kDate: return QStringLiteral("date");
    case kTime: return QStringLiteral("time");
    case kTimestamp:
    case kTimestampTz: return QStringLiteral("datetime");
    default: return QString();
    }
}

QString TPgStatement::ColumnTable(int column) const
{
    const TPgTable* table = FDriver.Table(PQftable(Meta(), column));
    return table && SourceColumn(column) ? table->Name : QString();
}

QString TPgStatement::ColumnOrigin(int column) const
{
    const TTableColumn* source = SourceColumn(column);
    return source ? source->Name : QString();
}

std::string_view TPgStatement::ColumnBytes(int column) const
{
    const PGresult* rows = FRows.get();
    const char* text = PQgetvalue(rows, FRow, column);
    const int length = PQgetlength(rows, FRow, column);
    if (PQftype(rows, column) != kBytea)
        return std::string_view(text, size_t(length));
    // bytea in its hex text form: "\x" and two hex digits per byte.
    if (FBytes.size() < size_t(PQnfields(rows)))
        FBytes.resize(size_t(PQnfields(rows)));
    std::string& out = FBytes[size_t(column)];
    out.clear();
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        out.reserve(size_t(length - 2) / 2);
        auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (int i = 2; i + 1 < length; i += 2)
            out.push_back(char(digit(text[i]) << 4 | digit(text[i + 1])));
    } else {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (bytes) {
            out.assign(reinterpret_cast<const char*>(bytes), size);
            PQfreemem(bytes);
        }
    }
    return out;
}

void TPgStatement::Execute()
{
    const int count = int(FValues.size());
    std::vector<const char*> values(FValues.size());
    std::vector<int> lengths(FValues.size());
    for (int i = 0; i < count; ++i) {
        values[size_t(i)] = FIsNull[size_t(i)] ? nullptr : FValues[size_t(i)].data();
        lengths[size_t(i)] = int(FValues[size_t(i)].size());
    }
    if (FUse == TPrepareUse::Cursor) {
        // The cursor lives in a transaction of its own session until its last row is read.
        FCursorSession = FDriver.TakeCursorSession();
        FCursorSession->Run(QStringLiteral("BEGIN"));
        const QByteArray text = (QStringLiteral("DECLARE gmd_rows NO SCROLL CURSOR FOR ") + FSql).toUtf8();
        if (!PQsendQueryParams(FCursorSession->Conn(), text.constData(), count, nullptr, values.data(), lengths.data(),
                               FFormats.data(), 0))
            throw EDatabaseError(ServerMessage(FCursorSession->Conn(), nullptr));
        FCursorSession->Finish();
        FBatch = 100;
        FetchBatch();
        return;
    }
    TPgSession& session = FDriver.Session();
    const QByteArray name = FName.toUtf8();
    if (!PQsendQueryPrepared(session.Conn(), name.constData(), count, values.data(), lengths.data(), FFormats.data(), 0))
        throw EDatabaseError(ServerMessage(session.Conn(), nullptr));
    try {
        FRows = session.Finish();
        FTypesOf = nullptr;
    } catch (const EDatabaseError&) {
        // A kept statement over a table another session changed since: the server refuses the
        // old description (feature_not_supported, "cached plan must not change result type").
        // Outside a transaction it is prepared again and run once more; inside one the
        // transaction is spoilt already and the error stands.
        if (!FKept || session.LastState() != "0A000" || FDriver.InTransaction())
            throw;
        const QString old = FName;
        PrepareOnServer();
        session.Run(QStringLiteral("DEALLOCATE ") + old);
        const QByteArray again = FName.toUtf8();
        if (!PQsendQueryPrepared(session.Conn(), again.constData(), count, values.data(), lengths.data(), FFormats.data(), 0))
            throw EDatabaseError(ServerMessage(session.Conn(), nullptr));
        FRows = session.Finish();
        FTypesOf = nullptr;
    }
    FRow = -1;
    const char* changed = PQcmdTuples(FRows.get());
    FChanges = changed && *changed ? std::atoi(changed) : 0;
}

bool TPgStatement::FetchBatch()
{
    FRows = FCursorSession->Run(QStringLiteral("FETCH FORWARD %1 FROM gmd_rows").arg(FBatch));
    FTypesOf = nullptr;
    FRow = -1;
    // Larger batches once the first screen is there: fewer round trips for a long read.
    FBatch = std::min(FBatch * 4, 10000);
    return PQntuples(FRows.get()) > 0;
}

bool TPgStatement::Step()
{
    if (FDone)
        return false;
    try {
        if (!FStarted) {
            FStarted = true;
            Execute();
        }
        if (FRow + 1 < PQntuples(FRows.get())) {
            ++FRow;
            return true;
        }
        if (FCursorSession && PQntuples(FRows.get()) > 0 && FetchBatch()) {
            FRow = 0;
            return true;
        }
    } catch (...) {
        Reset();
        throw;
    }
    FDone = true;
    if (FCursorSession) {
        try {
            FCursorSession->Run(QStringLiteral("COMMIT"));
            FDriver.ReturnCursorSession(std::move(FCursorSession));
        } catch (...) {
            FCursorSession.reset();
        }
    }
    return false;
}

void TPgStatement::Reset()
{
    if (FCursorSession) {
        try {
            FCursorSession->Run(QStringLiteral("ROLLBACK"));
            FDriver.ReturnCursorSession(std::move(FCursorSession));
        } catch (...) {
        }
        FCursorSession.reset();
    }
    FStarted = false;
    FDone = false;
    FRow = -1;
    FRows.reset();
    FTypesOf = nullptr;
}

}  // namespace

std::unique_ptr<TDbDriver> OpenPgDriver(TConnection& connection, const QString& uri)
{
    return std::make_unique<TPgDriver>(connection, uri);
}
