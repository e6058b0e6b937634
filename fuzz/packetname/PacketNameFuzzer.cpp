// The recipient text of an outbox file name comes from the database: whatever it holds, the
// name is a file directly inside the outbox folder, or the name is refused. The first four
// bytes are the packet number.

#include "exchange/PacketFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096)
        return 0;
    qint32 number = 0;
    std::memcpy(&number, data, sizeof number);
    const QString recipient = QString::fromUtf8(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const QString outbox = QStringLiteral("/var/spool/gmd/out/");
    QString name;
    try {
        name = PacketFileName(outbox, recipient, number);
    } catch (const EFCreateError&) {
        return 0;
    }
    const QString leaf = name.mid(outbox.size());
    if (!name.startsWith(outbox) || leaf.isEmpty() || leaf.contains(u'/') || leaf == QLatin1String(".")
        || leaf == QLatin1String("..") || QFileInfo(QDir::cleanPath(name)).absolutePath() + u'/' != outbox)
        std::abort();
    for (const QChar c : leaf)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            std::abort();
    return 0;
}
