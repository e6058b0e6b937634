/*
 * Checks strings stored as a 4-byte little-endian length followed by that many UTF-8 bytes.
 * Several strings can follow one another in a stream, so a read has to stop exactly behind its own
 * bytes. Damaged input is tried on a buffer, which knows its size, and on a sequential device,
 * which does not.
 */
#include "util/CountedString.h"
#include "util/Exceptions.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
// A device that cannot tell its size, like a pipe: ReadCountedString must not trust the length.
class TSequentialDevice : public QIODevice {
public:
    explicit TSequentialDevice(QByteArray data) : FData(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    // Hands out at most what is left and moves FPos on; at the end n is 0 and nothing is copied.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, FData.size() - FPos);
        if (n > 0)
            memcpy(data, FData.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FPos = 0;
};

// Builds the length field alone, so that tests can announce a length that does not match the bytes
// behind it.
QByteArray Length(int32_t n)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<int32_t>(n, bytes.data());
    return bytes;
}
}  // namespace

TEST(CountedString, RoundTripLeavesTheStreamRightBehind)
{
    // The texts cover length 0, characters of several bytes, a surrogate pair, and a length that
    // does not fit into 16 bits.
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("Сумма.итого"), QStringLiteral("日本 \U0001F600"),
                             QString(70000, QLatin1Char('z'))};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    for (const QString& text : texts)
        WriteCountedString(text, buffer);
    buffer.write("TAIL");
    buffer.seek(0);
    for (const QString& text : texts)
        EXPECT_EQ(ReadCountedString(buffer), text);
    EXPECT_EQ(buffer.read(4), QByteArray("TAIL"));
}

TEST(CountedString, LayoutIsLengthThenBytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCountedString(QStringLiteral("Да"), buffer);
    WriteCountedString(QString(), buffer);
    // The length counts bytes, not characters: "Да" has two letters but is written as 4.
    EXPECT_EQ(buffer.data(), Length(4) + QByteArray("\xD0\x94\xD0\xB0") + Length(0));
}

TEST(CountedString, MalformedInputIsAnErrorNotAnAllocation)
{
    // The explicit size 3 keeps the zero bytes, at which a plain literal would end.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty stream", QByteArray()},
        {"length cut after 3 bytes", QByteArray("\x05\x00\x00", 3)},
        {"negative length", Length(-1) + QByteArray("abc")},
        {"most negative length", Length(INT32_MIN)},
        {"length past the end", Length(4) + QByteArray("abc")},
        {"huge length", Length(INT32_MAX) + QByteArray("abc")},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(ReadCountedString(buffer), EReadError) << c.name;
        TSequentialDevice pipe(c.bytes);
        EXPECT_THROW(ReadCountedString(pipe), EReadError) << c.name << " (sequential)";
    }
}

TEST(CountedString, SequentialDeviceReadsExactly)
{
    TSequentialDevice pipe(Length(3) + QByteArray("abcdef"));
    EXPECT_EQ(ReadCountedString(pipe), QStringLiteral("abc"));
    // Reading beyond the announced 3 bytes would lose "def", since a sequential device cannot seek
    // back.
    EXPECT_EQ(pipe.read(3), QByteArray("def"));
}

TEST(CountedString, WriteToAReadOnlyStreamFails)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(WriteCountedString(QStringLiteral("x"), buffer), EWriteError);
}
