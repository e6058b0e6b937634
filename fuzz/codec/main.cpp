// Decodes arbitrary bytes as a data file, and arbitrary bytes as a plain container (encrypted
// first with the same cipher, so the fuzzer reaches the container checks and the inflater).
// Any input must end in a result or an Exception, never a crash or an out-of-bounds read.

#include "util/DataFileCipher.h"
#include "util/Exceptions.h"
#include "util/dbfs.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {
const QByteArray kPassPhrase("HollowCrane");

void Decode(const QByteArray& file)
{
    QBuffer source;
    source.setData(file);
    source.open(QIODevice::ReadOnly);
    QBuffer destination;
    destination.open(QIODevice::WriteOnly);
    try {
        DecodeDataStream(source, destination, kPassPhrase);
    } catch (const Exception&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Decode(bytes);

    // The same bytes as the plain container: "ZL" and a length are likely first bytes of a seed.
    QByteArray container = bytes;
    TDataFileCipher cipher(kPassPhrase);
    cipher.EncryptAll(container);
    Decode(container);
    return 0;
}
