// Reads counted strings from arbitrary bytes until the stream is used up or an error stops it,
// once from a random-access buffer and once from a device that cannot tell its size.

#include "util/CountedString.h"
#include "util/Exceptions.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
class TSequentialDevice : public QIODevice {
public:
    explicit TSequentialDevice(const QByteArray& data) : FData(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, FData.size() - FPos);
        if (n > 0)
            std::memcpy(data, FData.constData() + FPos, static_cast<size_t>(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FPos = 0;
};

void ReadAll(QIODevice& device)
{
    try {
        while (!device.atEnd()) {
            const QString text = ReadCountedString(device);
            // What was read writes back to the same byte count when it was valid UTF-8.
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            WriteCountedString(text, out);
        }
    } catch (const EReadError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadAll(buffer);
    TSequentialDevice pipe(bytes);
    ReadAll(pipe);
    return 0;
}
