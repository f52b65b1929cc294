#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ReplayRun.h"

namespace {

namespace fs = std::filesystem;

using scenario::Dump;

// The state dump of a replay's run at a frame.
Dump At(const char* replay, int frame, const fs::path& dir) {
    return scenario::PlayTo(replay, dir / "data", dir / ("dump" + std::to_string(frame) + ".json"), frame);
}

constexpr const char* kKeyboardDemo = "content/replays/Level1-keyboard-demo.jsonl";

// The keyboard-and-mouse course: the character holds its intro pose until Space stands it up,
// walks with the keys, jumps the gap, places a spring with a click and bounces onto the ledge,
// throws an airplane that the wind carries, and leaves through the exit to the start menu.
TEST(KeyboardDemo, TheKeyboardAndMousePlayerCrossesTheCourse) {
    const scenario::TempDir dir("keyboard_test");
    {
        SCOPED_TRACE("held in the intro pose until it stands up");
        Dump d = At(kKeyboardDemo, 30, dir.dir);
        ASSERT_NE(d.Component("Player", "PlayerController2"), nullptr);
        EXPECT_FALSE((*d.Component("Player", "PlayerController2"))["enabled"].get<bool>());
        EXPECT_TRUE((*d.Component("Player", "LevelIntroPlay"))["fields"]["introPlaying"].get<bool>());
        EXPECT_FALSE((*d.Object("IntroCanvas/StandUpPrompt"))["activeSelf"].get<bool>());
        EXPECT_EQ(d.Object("CursorCanvas"), nullptr) << "the system cursor shows here";
    }
    {
        SCOPED_TRACE("over the gap, up a placed spring onto the ledge");
        Dump d = At(kKeyboardDemo, 700, dir.dir);
        const auto& pc = (*d.Component("Player", "PlayerController2"))["fields"];
        EXPECT_TRUE((*d.Component("Player", "PlayerController2"))["enabled"].get<bool>());
        EXPECT_TRUE((*d.Component("Player", "LevelIntroPlay"))["fields"]["done"].get<bool>());
        EXPECT_GT(d.X("Player"), 16.0f);
        EXPECT_GT(d.Y("Player"), 2.6f);
        EXPECT_EQ(pc["playerState"], "Spring");
        ASSERT_NE(d.Object("Spring"), nullptr);
        EXPECT_NEAR(d.X("Spring"), 14.0f, 0.6f);
    }
    {
        SCOPED_TRACE("a thrown airplane rides the wind");
        Dump d = At(kKeyboardDemo, 790, dir.dir);
        ASSERT_NE(d.Object("PaperAirplane"), nullptr);
        EXPECT_GT(d.X("PaperAirplane"), 25.5f);
        const auto& v = (*d.Component("PaperAirplane", "RigidBody"))["fields"]["velocity"];
        EXPECT_NEAR(v[0].get<float>(), 3.0f, 1e-3f);
        EXPECT_EQ((*d.Component("Player", "PlayerController2"))["fields"]["playerState"], "PaperAirplane");
    }
    {
        SCOPED_TRACE("through the exit to the start menu");
        Dump d = At(kKeyboardDemo, 1560, dir.dir);
        EXPECT_EQ(d.doc.value("activeScene", ""), "Level0");
    }
}

// Where the first level's helpers meet the player in its demo: the jump hint blinks before the
// gap and is gone after it, the leaves over the ledge have fallen, and in the thread curtain the
// red edge and the drops under the camera show.
TEST(KeyboardDemo, TheFirstLevelsHelpersMeetThePlayer) {
    const scenario::TempDir dir("keyboard_test");
    {
        Dump d = At("content/replays/Level1-demo.jsonl", 240, dir.dir);
        ASSERT_NE(d.Component("GuideCanvas/JumpHint", "UIBlinkLight"), nullptr);
        EXPECT_TRUE((*d.Component("GuideCanvas/JumpHint", "UIBlinkLight"))["fields"]["running"].get<bool>());
        EXPECT_TRUE((*d.Object("GuideCanvas/JumpHint"))["activeSelf"].get<bool>());
        const auto& zones = (*d.Component("CursorCanvas", "Mouse2"))["fields"]["disableZones"];
        EXPECT_EQ(zones.size(), 4u) << "the ability buttons keep the pointer regular";
    }
    {
        Dump d = At("content/replays/Level1-demo.jsonl", 955, dir.dir);
        EXPECT_EQ(d.Object("GuideCanvas/JumpHint"), nullptr);
        EXPECT_EQ(d.Object("LedgeLeaves/Leaf1"), nullptr);
        EXPECT_TRUE((*d.Object("KnockBorder"))["activeSelf"].get<bool>());
        EXPECT_TRUE((*d.Object("Main Camera/Blood"))["activeSelf"].get<bool>());
    }
}

}  // namespace
