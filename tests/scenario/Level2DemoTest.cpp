#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ReplayRun.h"

namespace {

using nlohmann::json;
using scenario::Dump;
using scenario::FollowReplay;

// Both pinholes of a road pair read as connected.
bool Threaded(const Dump& d, const std::string& pair) {
    return d.Field(pair + "/PinholeA", "PinholeRoadRepeat", "isConnected") == true &&
           d.Field(pair + "/PinholeB", "PinholeRoadRepeat", "isConnected") == true;
}
bool Clickable(const Dump& d, const std::string& pair) {
    return d.Field(pair + "/PinholeA", "PinholeRoadRepeat", "canClick") == true &&
           d.Field(pair + "/PinholeB", "PinholeRoadRepeat", "canClick") == true;
}

// Plays the demo of the second level's first section headless and checks the state at the
// moments that matter: the one thread rebuilt at each road pinhole pair in turn, a cut resetting
// its pair (which is then threaded again), the cage dropping only once the last of its two lines
// is cut, and the plank released by the vine riding the water until the player crosses on it.
TEST(Level2Demo, TheThreadRoadTheCageAndThePlank) {
    FollowReplay("level2_test", "content/replays/Level2-demo.jsonl", {
        {312, "the first pair threaded",
         [](const Dump& d) {
             EXPECT_TRUE(Threaded(d, "Road1"));
             EXPECT_TRUE(d.AnyActive("Road1/RoadThread"));
             EXPECT_FALSE(d.AnyActive("Road1/Wall"));
             EXPECT_FALSE(d.AnyActive("Road1/RoadThread_backup"));
             EXPECT_FALSE(Threaded(d, "Road2"));
         }},
        {625, "the thread carried on to the second pair",
         [](const Dump& d) {
             EXPECT_TRUE(Threaded(d, "Road2"));
             EXPECT_TRUE(d.AnyActive("Road2/RoadThread"));
             EXPECT_FALSE(d.AnyActive("Road1/RoadThread"));
             EXPECT_TRUE(Clickable(d, "Road1"));  // its thread moved on
             EXPECT_FALSE(d.AnyActive("Road2/Wall"));
         }},
        {935, "and on to the third",
         [](const Dump& d) {
             EXPECT_TRUE(Threaded(d, "Road3"));
             EXPECT_TRUE(d.AnyActive("Road3/RoadThread"));
             EXPECT_FALSE(d.AnyActive("Road2/RoadThread"));
             EXPECT_FALSE(d.AnyActive("Road3/Wall"));
         }},
        {985, "the scissors cut it: the pair is reset",
         [](const Dump& d) {
             EXPECT_FALSE(d.AnyActive("Road3/RoadThread"));
             EXPECT_FALSE(Threaded(d, "Road3"));
             EXPECT_EQ(d.Field("Road3/PinholeA", "PinholeRoadRepeat", "isConnected"), false);
             EXPECT_TRUE(Clickable(d, "Road3"));
         }},
        {1045, "threaded again",
         [](const Dump& d) {
             EXPECT_TRUE(Threaded(d, "Road3"));
             EXPECT_TRUE(d.AnyActive("Road3/RoadThread"));
         }},
        {1325, "one line of the cage cut: it still hangs",
         [](const Dump& d) {
             EXPECT_FALSE(d.AnyActive("Cage/LineLeft"));
             EXPECT_TRUE(d.AnyActive("Cage/LineRight"));
             EXPECT_FLOAT_EQ(d.Y("Cage/Cage"), 2.5f);
         }},
        {1500, "both cut: the cage dropped into the gap",
         [](const Dump& d) {
             EXPECT_FALSE(d.AnyActive("Cage/LineRight"));
             EXPECT_FLOAT_EQ(d.Y("Cage/Cage"), -0.5f);
             EXPECT_GT(d.X("Player"), 41.0f);
         }},
        {2000, "the vine is gone and the plank floats on the water",
         [](const Dump& d) {
             EXPECT_FALSE(d.AnyActive("Plank/Vine"));
             EXPECT_EQ(d.Field("Plank/Plank", "EntangledObject", "startMove"), true);
             EXPECT_EQ(d.Field("Plank/Plank", "EntangledObject", "isGoingToWater"), false);
             EXPECT_NEAR(d.Y("Plank/Plank"), -0.3f + 0.1f, 0.08f);  // the pool's surface plus the ride's offset
             EXPECT_NEAR(d.X("Plank/Plank"), 55.5f, 0.2f);
         }},
        {2100, "the player rides the plank",
         [](const Dump& d) { EXPECT_EQ(d.Field("Player", "PlayerController", "currentWood"), "Plank/Plank"); }},
        {2260, "and stands on the far bank",
         [](const Dump& d) {
             EXPECT_GT(d.X("Player"), 59.5f);
             EXPECT_GT(d.Y("Player"), 0.7f);
         }},
    });
}

}  // namespace
