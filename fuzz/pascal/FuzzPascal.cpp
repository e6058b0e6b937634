// Any text must give messages, never a crash: compiles the input and, when it compiles, runs it
// briefly (short time-out, shallow recursion) so the executing nodes are exercised too.

#include "pascal/PascalEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Pascal::TPascalEngine engine;
    engine.SetIncludeCallback([](const QString&) { return QStringLiteral("var IncludedValue: Integer;"); });
    engine.SetMaxRecursionDepth(64);
    engine.SetFileAccess(false);
    auto program = engine.Compile(text);
    if (!program->Messages().HasErrors())
        program->Execute({TVariant(0)}, 50);
    return 0;
}
