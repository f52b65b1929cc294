#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ReplayRun.h"

namespace {

using scenario::Dump;

// The enabled flag of the button of an ability button ("AbilityButtons/<name>") in a state dump.
bool AbilityButtonEnabled(const Dump& d, const std::string& name) {
    const nlohmann::json* button = d.Component("AbilityButtons/" + name, "UiButton");
    return button && (*button)["enabled"].get<bool>();
}

// Plays the built-in demo of the first level headless, the way the play command does without
// a display, and follows the player through the state dumps: over the gap, up the spring onto
// the ledge, down its steps, an airplane through the wind and the door's slot onto the button
// that opens the door, through the thread curtain, held in place while the thread tutorial
// plays (the needle hole on the screen, then the pinhole in the paper) and handed back in the
// normal state (only then is the pinhole pair there), and past the invisible wall once the pair
// is threaded. While the
// tutorial's hints pulse only the thread button of the ability buttons can be used.
TEST(DemoReplay, ThePlayerCrossesTheFirstLevel) {
    const scenario::TempDir tmp("demo_test");
    struct Checkpoint {
        int frame;
        float minX, maxX;
        float minY;
        const char* what;
        int locked = -1;            // movement and jump locked (1) or free (0); -1: not checked
        const char* state = nullptr;  // the player's state, when checked
        int othersUsable = -1;        // the ability buttons other than thread enabled (1) or not (0)
    } checkpoints[] = {
        {300, 6.0f, 10.0f, 0.7f, "over the gap", -1, nullptr, 1},
        {560, 16.0f, 23.0f, 2.6f, "on the ledge, reached with a spring"},
        {860, 26.0f, 32.0f, 0.7f, "below the steps, walking under the door the airplane opened", -1, "PaperAirplane"},
        {1062, 36.5f, 40.0f, 0.7f, "past the cut thread curtain, the tutorial's hints shown", 0, nullptr, 0},
        {1250, 37.5f, 39.0f, 0.7f, "held while the thread tutorial plays", 1, "Thread"},
        {1465, 37.5f, 39.0f, 0.7f, "the tutorial over: free again, in the normal state", 0, "Normal", 1},
        {1590, 42.0f, 43.6f, 0.7f, "held by the invisible wall", 0},
        {1770, 45.0f, 56.0f, 0.7f, "past the wall the threaded pinhole pair removed", 0, "Thread"},
    };
    for (const Checkpoint& c : checkpoints) {
        SCOPED_TRACE(c.what);
        const Dump d = scenario::PlayTo("content/replays/Level1-demo.jsonl", tmp.dir / "data",
                                        tmp.dir / ("dump" + std::to_string(c.frame) + ".json"), c.frame);
        if (d.exitCode != 0 || d.doc.is_discarded()) return;  // reported by PlayTo
        ASSERT_NE(d.Object("Player"), nullptr);
        const float px = d.X("Player"), py = d.Y("Player");
        const nlohmann::json controller = d.Fields("Player", "PlayerController");
        EXPECT_GE(px, c.minX);
        EXPECT_LE(px, c.maxX);
        EXPECT_GE(py, c.minY);
        if (c.locked >= 0) {
            EXPECT_EQ(controller["movementLocked"], c.locked == 1);
            EXPECT_EQ(controller["jumpLocked"], c.locked == 1);
        }
        if (c.frame == 860) {
            // The airplane flew through the door's slot and pressed the button behind it.
            EXPECT_EQ(d.Field("AirplaneGate", "ButtonDoor", "hasMoved"), true);
            EXPECT_GT(d.Y("AirplaneGate/Door"), 2.5f);
        }
        if (c.frame == 1062) {
            // The pinhole pair is not there before the tutorial has taught it.
            EXPECT_FALSE(d.Active("PinholeA"));
            EXPECT_FALSE(d.Active("PinholeB"));
        }
        if (c.frame == 1465) {
            // What the tutorial leaves: the pinholes it taught, its props and its first hint
            // gone; the badge it slid into the corner still there.
            for (const char* gone : {"TutorialPinhole", "TutorialProps", "ThreadTutorialCanvas/NeedlePinhole",
                                     "ThreadTutorialCanvas/ThreadHint"})
                EXPECT_EQ(d.Object(gone), nullptr) << gone;
            EXPECT_NE(d.Object("ThreadTutorialCanvas/ThreadBadge"), nullptr);
        }
        if (c.state) {
            EXPECT_EQ(controller["playerState"], c.state);
        }
        if (c.othersUsable >= 0) {
            for (const char* other : {"AirplaneButton", "SpringButton", "ScissorButton"})
                EXPECT_EQ(AbilityButtonEnabled(d, other), c.othersUsable == 1) << other;
            EXPECT_TRUE(AbilityButtonEnabled(d, "ThreadButton"));
        }
    }
}

}  // namespace
