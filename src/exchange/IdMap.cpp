#include "exchange/IdMap.h"

#include <algorithm>

namespace {
// A table at most this many times the number of ids it holds, and never for a few ids only.
constexpr qint64 kSpread = 4;
constexpr qint64 kSmallest = 1024;
}  // namespace

void TIdMap::Reserve(qint64 lowest, qint64 highest, qint64 count)
{
    if (!FSlots.empty() || highest < lowest)
        return;
    const quint64 width = quint64(highest) - quint64(lowest) + 1;
    if (width > quint64(std::max(count, kSmallest) * kSpread))
        return;
    FBase = lowest;
    // Room above for the rows a packet adds after the highest one.
    FSlots.assign(size_t(width + width / 2 + kSmallest), kAbsent);
}

void TIdMap::InsertIfAbsent(qint64 key, qint64 value)
{
    if (FSlots.empty() && FFar.isEmpty()) {
        FBase = key;
        FSlots.assign(size_t(kSmallest), kAbsent);
    }
    quint64 slot = quint64(key) - quint64(FBase);
    if (slot >= FSlots.size() && key >= FBase) {
        // Grows upwards while the table stays dense enough for what it holds.
        const quint64 wanted = slot + 1;
        if (wanted <= quint64(std::max(FCount + 1, kSmallest) * kSpread)) {
            FSlots.resize(size_t(std::max<quint64>(wanted, FSlots.size() * 2)), kAbsent);
        }
    }
    if (slot < FSlots.size()) {
        if (FSlots[slot] == kAbsent) {
            FSlots[slot] = value;
            ++FCount;
        }
        return;
    }
    if (!FFar.contains(key)) {
        FFar.insert(key, value);
        ++FCount;
    }
}
