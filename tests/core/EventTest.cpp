/*
 * Checks an event whose listeners change its list while it is raised, seeded random numbers and
 * the log's in-memory capture. The random and log tests work on static state, so they seed or
 * clear it before they measure.
 */
#include <gtest/gtest.h>

#include "host/core/Event.h"
#include "host/core/Log.h"
#include "host/core/Random.h"

using namespace host;

TEST(Event, ListenersMayRemoveThemselvesAndAddOthersWhileRaised) {
    Event<int> ev;
    std::vector<std::string> calls;
    ListenerId self = 0;
    // The listener captures self by reference, because its id is known only once Add has returned.
    self = ev.Add([&](int v) {
        calls.push_back("self" + std::to_string(v));
        ev.Remove(self);
        ev.Add([&](int w) { calls.push_back("added" + std::to_string(w)); });
    });
    int owner = 0;
    ev.Add([&](int v) { calls.push_back("owned" + std::to_string(v)); }, &owner);
    ev.Raise(1);
    ev.Raise(2);
    ev.RemoveOwner(&owner);
    ev.Raise(3);
    // The listener added during Raise(1) does not hear 1; it first hears 2, after the owned
    // listener that was there before it. Once the owner is removed, 3 reaches it alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"self1", "owned1", "owned2", "added2", "added3"}));
    EXPECT_EQ(ev.Count(), 1u);
}

TEST(Random, SeededRunsRepeatAndStayInRange) {
    Random::Seed(42);
    std::vector<float> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Value());
    Random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Value(), a[static_cast<size_t>(i)]);
    for (int i = 0; i < 1000; ++i) {
        float s = Random::Signed();
        EXPECT_GE(s, -1.0f);
        EXPECT_LE(s, 1.0f);
        // The upper bound is excluded, so Range(3, 7) gives 3 to 6, whereas Signed may reach both
        // of its ends.
        int r = Random::Range(3, 7);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 7);
    }
}

TEST(Log, CaptureKeepsLevelsAndText) {
    Log::SetConsole(false);
    Log::ClearCapture();
    Log::Warning("[CheckpointService] No checkpoint.");
    Log::Info("[X] hello");
    Log::SetConsole(true);
    ASSERT_EQ(Log::Captured().size(), 2u);
    EXPECT_EQ(Log::Captured()[0].level, LogLevel::Warning);
    EXPECT_TRUE(Log::Contains("No checkpoint.", LogLevel::Warning));
    EXPECT_FALSE(Log::Contains("No checkpoint.", LogLevel::Error));
}
