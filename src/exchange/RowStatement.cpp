#include "exchange/RowStatement.h"

#include "db/Connection.h"
#include "db/Params.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <cstring>

TRowStatement::TRowStatement(TConnection& connection, const QString& sql) : FConnection(connection)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection.CheckedHandle(), text.constData(), int(text.size()), &FStatement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(FStatement);
        FStatement = nullptr;
        connection.RaiseError(rc);
    }
    if (FStatement == nullptr)
        throw EDatabaseError(QStringLiteral("The statement is empty: %1").arg(sql));
}

TRowStatement::~TRowStatement()
{
    sqlite3_finalize(FStatement);
}

int TRowStatement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(FStatement);
}

void TRowStatement::Bind(int position, const TVariant& value)
{
    // Texts and dates go through a buffer of the position, kept with the statement until the
    // position is bound again: no allocation per row once the buffer has grown, and the
    // statement reads the bytes in place. Other values bind as the data layer binds them.
    switch (value.Type()) {
    case TVarType::String: {
        if (position < 0)
            break;
        if (size_t(position) >= FTexts.size())
            FTexts.resize(size_t(position) + 1);
        QByteArray& buffer = FTexts[size_t(position)];
        const QString text = value.AsString();
        QStringEncoder encoder(QStringConverter::Utf8);
        buffer.resize(encoder.requiredSpace(text.size()) + 1);
        char* start = buffer.data();
        const qsizetype length = encoder.appendToBuffer(start, text) - start;
        sqlite3_bind_text64(FStatement, position + 1, start, sqlite3_uint64(length), SQLITE_STATIC, SQLITE_UTF8);
        return;
    }
    case TVarType::Date: {
        if (position < 0)
            break;
        if (size_t(position) >= FTexts.size())
            FTexts.resize(size_t(position) + 1);
        QByteArray& buffer = FTexts[size_t(position)];
        char text[kIsoDateTimeBufferSize];
        const int length = DateTimeToIso(value.AsDateTime(), text);
        buffer.resize(length + 1);
        std::memcpy(buffer.data(), text, size_t(length));
        sqlite3_bind_text(FStatement, position + 1, buffer.constData(), length, SQLITE_STATIC);
        return;
    }
    default:
        break;
    }
    BindValue(FStatement, position + 1, value);
}

int TRowStatement::Execute()
{
    TConnection::TTimeoutGuard guard(FConnection, FConnection.CommandTimeout());
    int rc;
    while ((rc = sqlite3_step(FStatement)) == SQLITE_ROW) {
    }
    sqlite3_reset(FStatement);
    if (rc != SQLITE_DONE)
        FConnection.RaiseError(rc);
    return sqlite3_changes(FConnection.Handle());
}

bool TRowStatement::Next()
{
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(FStatement);
    if (rc != SQLITE_DONE)
        FConnection.RaiseError(rc);
    return false;
}

std::optional<qint64> TRowStatement::ColumnInteger(int column) const
{
    if (sqlite3_column_type(FStatement, column) != SQLITE_INTEGER)
        return std::nullopt;
    return qint64(sqlite3_column_int64(FStatement, column));
}

QString TRowStatement::ColumnText(int column) const
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(FStatement, column)) : QString();
}

bool TRowStatement::ColumnIsNull(int column) const
{
    return sqlite3_column_type(FStatement, column) == SQLITE_NULL;
}

void TRowStatement::BindNull(int position)
{
    sqlite3_bind_null(FStatement, position + 1);
}

void TRowStatement::BindInteger(int position, qint64 value)
{
    sqlite3_bind_int64(FStatement, position + 1, value);
}

void TRowStatement::BindDouble(int position, double value)
{
    sqlite3_bind_double(FStatement, position + 1, value);
}

void TRowStatement::BindStaticText(int position, const char* bytes, qsizetype size)
{
    sqlite3_bind_text64(FStatement, position + 1, size > 0 ? bytes : "", sqlite3_uint64(size), SQLITE_STATIC, SQLITE_UTF8);
}

void TRowStatement::BindStaticBlob(int position, const char* bytes, qsizetype size)
{
    // A zero-length blob is a blob, not a Null: it gets a pointer that is not null.
    sqlite3_bind_blob64(FStatement, position + 1, size > 0 ? bytes : "", sqlite3_uint64(size), SQLITE_STATIC);
}

void TRowStatement::BindDateTimeText(int position, double value)
{
    if (position < 0)
        return;
    if (size_t(position) >= FTexts.size())
        FTexts.resize(size_t(position) + 1);
    QByteArray& buffer = FTexts[size_t(position)];
    char text[kIsoDateTimeBufferSize];
    const int length = DateTimeToIso(value, text);
    buffer.resize(length + 1);
    std::memcpy(buffer.data(), text, size_t(length));
    sqlite3_bind_text(FStatement, position + 1, buffer.constData(), length, SQLITE_STATIC);
}
