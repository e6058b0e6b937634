/*
 * Wraps one prepared statement for repeated runs with new values, turning zero-based positions
 * into the statement's one-based parameters. Values are bound first; then either Execute runs the
 * statement to its end, or Next is called until it returns false. Texts and dates are bound from
 * buffers this object owns, one per position, so it must outlive the run that reads them.
 */
#include "exchange/RowStatement.h"

#include "db/Connection.h"
#include "db/DbDriver.h"
#include "db/Params.h"
#include "util/DateTime.h"
#include "util/Exceptions.h"

#include <QStringEncoder>

#include <charconv>
#include <cstring>

TRowStatement::TRowStatement(TConnection& connection, const QString& sql) : FConnection(connection)
{
    FStatement = connection.Prepare(sql, TPrepareUse::Kept);
    if (!FStatement)
        throw EDatabaseError(QStringLiteral("The statement is empty: %1").arg(sql));
}

TRowStatement::~TRowStatement() = default;

int TRowStatement::ParameterCount() const { return FStatement->ParameterCount(); }

void TRowStatement::Bind(int position, const TVariant& value)
{
    // Texts and dates go through a buffer of the position, kept with the statement until the
    // position is bound again: no allocation per row once the buffer has grown, and the
    // statement reads the bytes in place. Other values bind as the data layer binds them.
    switch (value.Type()) {
    case TVarType::String: {
        // A negative position cannot index the buffers, so it leaves the switch and goes to
        // BindValue.
        if (position < 0)
            break;
        // Growing the list may relocate the QByteArray objects but not their character data, so
        // pointers already bound for other positions stay valid.
        if (size_t(position) >= FTexts.size())
            FTexts.resize(size_t(position) + 1);
        QByteArray& buffer = FTexts[size_t(position)];
        const QString text = value.AsString();
        QStringEncoder encoder(QStringConverter::Utf8);
        // requiredSpace is an upper bound, so the buffer is sized for the worst case; the length
        // that counts is the one appendToBuffer yields.
        buffer.resize(encoder.requiredSpace(text.size()) + 1);
        char* start = buffer.data();
        const qsizetype length = encoder.appendToBuffer(start, text) - start;
        // Rebinding has to follow the rewrite of the buffer, since the resize may have moved the
        // bytes the previous binding pointed to.
        FStatement->BindText(position + 1, start, length, TBoundBytes::Kept);
        return;
    }
    case TVarType::Date: BindDateTimeText(position, value.AsDateTime()); return;
    default: break;
    }
    BindValue(*FStatement, position + 1, value);
}

int TRowStatement::Execute()
{
    // The guard lives until the method returns, so it spans the stepping as well as the reset.
    TConnection::TTimeoutGuard guard(FConnection, FConnection.CommandTimeout());
    FStatement->Reset();
    // Rows the statement returns are dropped; it is stepped to its end before the change count is
    // read.
    while (FStatement->Step()) {
    }
    return FStatement->Changes();
}

bool TRowStatement::Next()
{
    if (FStatement->Step())
        return true;
    // Reset once the rows have run out, so the next run starts from the beginning. A caller that
    // stops before false does not reach this reset.
    FStatement->Reset();
    return false;
}

std::optional<qint64> TRowStatement::ColumnInteger(int column) const
{
    // Tests the storage class and converts nothing: the text "12" or the float 12.0 gives nullopt,
    // just as NULL does.
    if (FStatement->ColumnStorage(column) != TStorage::Integer)
        return std::nullopt;
    return FStatement->ColumnInteger(column);
}

QString TRowStatement::ColumnText(int column) const
{
    // Only NULL is set apart, as a null QString; the bytes of any other storage class are decoded
    // as UTF-8.
    if (FStatement->ColumnStorage(column) == TStorage::Null)
        return QString();
    const std::string_view text = FStatement->ColumnBytes(column);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool TRowStatement::ColumnIsNull(int column) const { return FStatement->ColumnStorage(column) == TStorage::Null; }

void TRowStatement::BindNull(int position) { FStatement->BindNull(position + 1); }

void TRowStatement::BindInteger(int position, qint64 value) { FStatement->BindInteger(position + 1, value); }

void TRowStatement::BindDouble(int position, double value) { FStatement->BindFloat(position + 1, value); }

// The caller's bytes are bound in place, without a buffer of this object, so they must stay valid
// and unchanged while the binding is in use. The same holds for BindStaticBlob.
void TRowStatement::BindStaticText(int position, const char* bytes, qsizetype size)
{
    FStatement->BindText(position + 1, bytes, size, TBoundBytes::Kept);
}

void TRowStatement::BindStaticBlob(int position, const char* bytes, qsizetype size)
{
    FStatement->BindBlob(position + 1, bytes, size, TBoundBytes::Kept);
}

void TRowStatement::BindDateTimeText(int position, double value)
{
    // Unlike a text in Bind, a date at a negative position is dropped without a call to the
    // statement.
    if (position < 0)
        return;
    if (size_t(position) >= FTexts.size())
        FTexts.resize(size_t(position) + 1);
    QByteArray& buffer = FTexts[size_t(position)];
    // The text is formed in a local array and then copied to the position's buffer, because the
    // binding keeps a pointer and the array is gone once the method returns.
    char text[kIsoDateTimeBufferSize];
    const int length = DateTimeToIso(value, text);
    buffer.resize(length + 1);
    std::memcpy(buffer.data(), text, size_t(length));
    FStatement->BindText(position + 1, buffer.constData(), length, TBoundBytes::Kept);
}
