#pragma once
// The exchange CRC-32: the reflected CRC of IEEE 802.3 (polynomial 0xEDB88320) with the register
// starting at 0 and no final inversion. It is not the common CRC-32: for "abc" it gives
// 0xCA6598D0 where the common one gives 0x352441C2. Packet headers and SourceSystemId use it.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The CRC of a byte range; crc carries on from an earlier range (0 to start).
uint32_t ExchangeCrc32(const void* data, std::size_t size, uint32_t crc = 0);
inline uint32_t ExchangeCrc32(const QByteArray& bytes, uint32_t crc = 0)
{
    return ExchangeCrc32(bytes.constData(), static_cast<std::size_t>(bytes.size()), crc);
}
