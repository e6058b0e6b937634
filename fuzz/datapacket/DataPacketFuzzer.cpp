// Feeds arbitrary bytes to the data packet reader. Every input must either load or raise
// EDataPacketError; anything else (a crash, a sanitizer report, another exception) is a finding.
// The input is tried as it is and with its trailing checksum made right, so that mutations get
// past the checksum into the structure checks. A packet that loads must save back to the very
// same bytes: the format has one spelling for every data set.

#include "datapacket/ClientDataSet.h"

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

void LoadAndResave(const QByteArray& packet)
{
    TClientDataSet data;
    try {
        data.LoadFromBytes(packet);
    } catch (const EDataPacketError&) {
        return;
    }
    if (data.SaveToBytes() != packet)
        std::abort();
    // The loaded values stay readable through the data set's own interface.
    for (data.First(); !data.Eof(); data.Next()) {
        for (const TPacketField& field : data.Fields())
            (void)data.FieldValue(field.Name).DebugText();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    LoadAndResave(input);
    if (input.size() >= 4) {
        qsizetype body = input.size() - 4;
        quint32 crc = quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(input.constData()), size_t(body)));
        qToLittleEndian(crc, input.data() + body);
        LoadAndResave(input);
    }
    return 0;
}
