#include "util/Exceptions.h"

const char* Exception::what() const noexcept
{
    if (FUtf8.empty())
        FUtf8 = FMessage.toStdString();
    return FUtf8.c_str();
}

void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }
