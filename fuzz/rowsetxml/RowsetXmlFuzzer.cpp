// Feeds arbitrary bytes to the rowset XML reader through a file, as the script class TSQL loads
// one. Every input must either load or raise one of the system's exceptions; a crash, a sanitizer
// report or a foreign exception is a finding. What loads is walked and saved again.

#include "db/DataSet.h"
#include "util/Exceptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

namespace {
QString ScratchFile()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_rowsetxml_%1.xml").arg(getpid());
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    {
        QFile file(ScratchFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    TDataSet data;
    try {
        data.LoadFromFile(ScratchFile());
        for (data.First(); !data.Eof(); data.Next()) {
            for (int i = 0; i < data.FieldCount(); ++i)
                (void)data.Fields(i).DisplayText();
        }
        data.SaveToFile(ScratchFile());
    } catch (const Exception&) {
    }
    return 0;
}
