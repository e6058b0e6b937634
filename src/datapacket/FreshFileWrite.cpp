/*
 * Writes a byte range in full to a file's descriptor, looping over short writes.
 */
#include "datapacket/FreshFileWrite.h"

#include "util/FileErrors.h"
#include "util/FreshFile.h"

#include <cerrno>
#include <unistd.h>

void WriteToFreshFile(TFreshFile& file, QByteArrayView bytes)
{
    const int descriptor = file.Device().handle();
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, at, size_t(left));
        if (written < 0) {
            // A signal came before any byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            RaiseWriteError(file.Path(), errno);
        }
        // Zero is no error and sets no errno.
        if (written == 0)
            RaiseWriteError(file.Path(), ENOSPC);
        at += written;
        left -= written;
    }
}
