#pragma once
// TIdMap: row ids by row ids (the local id of a row by the sender's id of it, a row's version by
// its id). The ids of a table mostly lie close together, so the map keeps a table indexed by the
// id over the range they fill and a hash only for ids far outside it: a look-up per packet row is
// then an index, not a hash probe.

#include <QHash>

#include <limits>
#include <optional>
#include <vector>

class TIdMap {
public:
    std::optional<qint64> Find(qint64 key) const
    {
        const quint64 slot = quint64(key) - quint64(FBase);
        if (slot < FSlots.size()) {
            const qint64 value = FSlots[slot];
            return value == kAbsent ? std::nullopt : std::optional<qint64>(value);
        }
        const auto found = FFar.constFind(key);
        return found == FFar.constEnd() ? std::nullopt : std::optional<qint64>(found.value());
    }
    bool Contains(qint64 key) const { return Find(key).has_value(); }

    // Keeps the first value given for a key, as a look-up finds the first row of an origin.
    void InsertIfAbsent(qint64 key, qint64 value);

    // Makes room for keys from lowest to highest in the table (when they are not spread too
    // thinly for their number).
    void Reserve(qint64 lowest, qint64 highest, qint64 count);

private:
    static constexpr qint64 kAbsent = std::numeric_limits<qint64>::min();

    qint64 FBase = 0;
    std::vector<qint64> FSlots;
    qint64 FCount = 0;
    QHash<qint64, qint64> FFar;
};
