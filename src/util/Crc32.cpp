#include "util/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

// zlib's CRC-32 is the same reflected polynomial with the register inverted on the way in and
// out; inverting around it gives the plain register that starts at crc. zlib works through
// several bytes a step, several times faster than a byte-wise table on packets of megabytes.
uint32_t ExchangeCrc32(const void* data, std::size_t size, uint32_t crc)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong register_ = uLong(~crc & 0xFFFFFFFFu);
    while (size > 0) {
        const std::size_t step = std::min<std::size_t>(size, std::numeric_limits<z_size_t>::max());
        register_ = crc32_z(register_, bytes, z_size_t(step));
        bytes += step;
        size -= step;
    }
    return uint32_t(~register_ & 0xFFFFFFFFu);
}
