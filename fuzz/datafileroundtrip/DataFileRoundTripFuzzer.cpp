// Any content encoded as a data file decodes to exactly that content; the same file with one
// byte changed (chosen by the content) decodes to an EDataFileError, never to other content.
// (A change in the bits that pad the last deflate byte changes nothing and decodes as before.)

#include "util/dbfs.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
const QByteArray kPassPhrase("HollowCrane");

QByteArray Code(const QByteArray& input, void (*codec)(QIODevice&, QIODevice&, const QByteArray&))
{
    QBuffer source;
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    QBuffer destination;
    destination.open(QIODevice::WriteOnly);
    codec(source, destination, kPassPhrase);
    return destination.data();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray file = Code(content, &EncodeDataStream);
    if (Code(file, &DecodeDataStream) != content)
        std::abort();
    if (file.isEmpty())
        return 0;
    QByteArray damaged = file;
    const qsizetype at = qsizetype(size > 0 ? data[0] * 131u + data[size - 1] : 0) % damaged.size();
    damaged[at] = char(damaged[at] ^ (size > 1 && data[1] ? data[1] : 0x40));
    try {
        if (Code(damaged, &DecodeDataStream) != content)
            std::abort();
    } catch (const EDataFileError&) {
    }
    return 0;
}
