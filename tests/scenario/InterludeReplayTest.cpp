#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ReplayRun.h"

namespace {

using nlohmann::json;
using scenario::Dump;
using scenario::FollowReplay;

// The player can walk and jump.
bool PlayerFree(const Dump& d) {
    return d.Field("Player", "PlayerController", "movementLocked") == false &&
           d.Field("Player", "PlayerController", "jumpLocked") == false;
}

// Plays the interlude's demo headless: the hint pulses until the pinhole in the paper and the
// needle hole on the screen are both threaded; then the stage clears (the hint, the props, the
// screen hint, the title), the end panel slides in, the wall to the exit is gone, the sign has
// faded, and the exit leads on to the last level. The player is never locked on the way.
TEST(InterludeReplay, ThePinholeSequenceClearsTheStage) {
    FollowReplay("interlude_test", "content/replays/Interlude-demo.jsonl", {
        {205, "waiting, with the hint pulsing",
         [](const Dump& d) {
             EXPECT_EQ(d.Field("StageSequence", "PinholeSequenceOrchestrator", "started"), true);
             EXPECT_TRUE(d.Active("PinholeHint"));
             EXPECT_TRUE(d.Active("Props"));
             EXPECT_EQ(d.Field("ScenePinhole", "Pinhole", "isConnected"), false);
             EXPECT_TRUE(d.Active("ExitWall"));
             EXPECT_TRUE(PlayerFree(d));
         }},
        {230, "both threaded: the hint is gone at once",
         [](const Dump& d) {
             EXPECT_EQ(d.Field("ScenePinhole", "Pinhole", "isConnected"), true);
             EXPECT_EQ(d.Field("StageCanvas/NeedleHole", "Pinhole", "isConnected"), true);
             EXPECT_FALSE(d.Active("PinholeHint"));
             EXPECT_TRUE(d.Active("Props"));  // still fading
             EXPECT_FALSE(d.Active("ExitWall"));
         }},
        {380, "the stage cleared and the panel in place",
         [](const Dump& d) {
             for (const char* gone : {"Props", "StageCanvas/NeedleHint", "StageCanvas/StageTitle"})
                 EXPECT_FALSE(d.Active(gone)) << gone;
             EXPECT_TRUE(d.Active("StageCanvas/EndPanel"));
             EXPECT_EQ(d.Field("StageCanvas/EndPanel", "UiRect", "anchoredPosition"), json::array({0.0, -290.0}));  // below the ability row
             EXPECT_EQ(d.Field("StageCanvas/EndPanel", "CanvasGroup", "alpha"), 1.0);
             EXPECT_EQ(d.Field("Signs/Sign0", "WorldText", "color")[3], 0.0);
             EXPECT_TRUE(PlayerFree(d));
         }},
        {900, "the exit leads on to the first level of the second act",
         [](const Dump& d) { EXPECT_EQ(d.doc["activeScene"], "Mill"); }},
    });
}

}  // namespace
