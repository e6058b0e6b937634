// The id map of the import finds every id it was given, near or far from the others, and only
// those, whichever way it was filled.

#include "exchange/IdMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace {

// Each case fills a fresh map and a std::map side by side, then looks up the keys of the std::map
// and the ids just above them.
TEST(IdMap, FindsEveryIdGivenAndNoOther)
{
    struct Case {
        const char* what;
        bool reserved;
        std::vector<qint64> keys;
    } cases[] = {
        {"dense from 1", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"dense, then above the range", true, {100, 101, 102, 5000, 5001, 250000}},
        {"below the first id", false, {500, 499, 1, -7, 0}},
        {"spread thinly",
         true,
         {1, 1000000, 2000000000, -2000000000, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() + 1}},
        {"growing one by one", false, {}},
    };
    // Gives 10, 13, 16 up to 19999, 6664 keys in all, so the id after each key is absent.
    for (qint64 k = 10; k < 20000; k += 3)
        cases[4].keys.push_back(k);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TIdMap map;
        // An empty list has no smallest element to dereference, hence the second condition.
        if (c.reserved && !c.keys.empty())
            map.Reserve(*std::min_element(c.keys.begin(), c.keys.end()), *std::max_element(c.keys.begin(), c.keys.end()),
                        qint64(c.keys.size()));
        std::map<qint64, qint64> expected;
        for (qint64 key : c.keys) {
            map.InsertIfAbsent(key, key ^ 0x5555);
            expected.emplace(key, key ^ 0x5555);
            map.InsertIfAbsent(key, -1);  // the first value stays
        }
        for (const auto& [key, value] : expected) {
            ASSERT_TRUE(map.Find(key).has_value()) << key;
            EXPECT_EQ(*map.Find(key), value);
            // Adding one to the largest qint64 would overflow, and a neighbour that was itself
            // given must not count as absent: of the keys 1 to 10 only 11 is probed.
            if (key != std::numeric_limits<qint64>::max() && !expected.count(key + 1)) {
                EXPECT_FALSE(map.Contains(key + 1)) << key + 1;
            }
        }
        EXPECT_FALSE(map.Contains(123456789)) << "never given";
    }
}

}  // namespace
