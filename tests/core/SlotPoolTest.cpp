#include <gtest/gtest.h>

#include <vector>

#include "host/core/SlotPool.h"

using host::SlotId;
using host::SlotPool;

TEST(SlotPool, FreedSlotsAreReusedLastFirstAndOldIdsStopResolving) {
    SlotPool<int> pool;
    std::vector<SlotId> ids;
    for (int i = 0; i < 4; ++i) {
        uint32_t index = pool.Acquire();
        EXPECT_EQ(index, static_cast<uint32_t>(i));
        pool[index] = 10 * i;
        ids.push_back(pool.IdOf(index));
    }
    pool.Release(1);
    pool.Release(3);
    pool.Release(3);  // a second release of a free slot changes nothing
    EXPECT_EQ(pool.liveCount(), 2u);
    EXPECT_EQ(pool.Find(ids[1]), nullptr);
    EXPECT_EQ(pool.Find(ids[3]), nullptr);
    ASSERT_NE(pool.Find(ids[2]), nullptr);
    EXPECT_EQ(*pool.Find(ids[2]), 20);

    // Last freed first; the value is what the last holder left.
    EXPECT_EQ(pool.Acquire(), 3u);
    EXPECT_EQ(pool[3], 30);
    EXPECT_EQ(pool.Acquire(), 1u);
    // Both freed slots are taken again by now, so the pool has to grow by a new index.
    EXPECT_EQ(pool.Acquire(), 4u);
    EXPECT_EQ(pool.Find(ids[3]), nullptr) << "the new holder has a new generation";
    EXPECT_NE(pool.IdOf(3), ids[3]);
    ASSERT_NE(pool.Find(pool.IdOf(3)), nullptr);

    // Empty and out-of-range ids never resolve.
    EXPECT_EQ(pool.Find(SlotId{}), nullptr);
    EXPECT_EQ(pool.Find(SlotId{0, 0}), nullptr);
    EXPECT_EQ(pool.Find(SlotId{99, 1}), nullptr);

    std::vector<uint32_t> live;
    pool.ForEachLive([&](uint32_t i, int&) { live.push_back(i); });
    // The visit goes by index, not by the order of acquiring, in which 3 came before 1.
    EXPECT_EQ(live, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

// The pool's own check takes the holder's rule for what a slot may hold and names what is off.
TEST(SlotPool, FaultNamesASlotItsHolderWouldRefuse) {
    SlotPool<const int*> pool;
    const int value = 7;
    const auto emptyWhenFree = [](uint32_t, const int* v, bool live) -> const char* {
        return !live && v ? "a free slot still holds a value" : nullptr;
    };
    const uint32_t i = pool.Acquire();
    pool[i] = &value;
    pool.Acquire();
    EXPECT_EQ(pool.Fault(emptyWhenFree), nullptr);
    pool.Release(i);  // its holder forgot to clear it
    ASSERT_NE(pool.Fault(emptyWhenFree), nullptr);
    EXPECT_STREQ(pool.Fault(emptyWhenFree), "a free slot still holds a value");
    pool[i] = nullptr;
    EXPECT_EQ(pool.Fault(emptyWhenFree), nullptr);
}
