#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/Game.h"
#include "host/core/Log.h"

namespace {

// The player's world position and controller fields in a state dump.
struct PlayerSnapshot {
    float x = 0, y = 0;
    nlohmann::json controller;
};

bool ReadPlayer(const std::string& dumpPath, PlayerSnapshot& out) {
    std::ifstream in(dumpPath);
    if (!in) return false;
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded()) return false;
    for (const auto& o : dump["objects"]) {
        if (o["path"] != "Player") continue;
        out.x = o["position"][0].get<float>();
        out.y = o["position"][1].get<float>();
        for (const auto& c : o["components"])
            if (c["type"] == "PlayerController") out.controller = c["fields"];
        return true;
    }
    return false;
}

// Whether the state dump holds an object of that path.
bool HasObject(const std::string& dumpPath, const std::string& path) {
    std::ifstream in(dumpPath);
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded()) return false;
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return true;
    return false;
}

// The enabled flag of the button of an ability button ("AbilityButtons/<name>") in a state dump.
bool AbilityButtonEnabled(const std::string& dumpPath, const std::string& name) {
    std::ifstream in(dumpPath);
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded()) return false;
    for (const auto& o : dump["objects"]) {
        if (o["path"] != "AbilityButtons/" + name) continue;
        for (const auto& c : o["components"])
            if (c["type"] == "UiButton") return c["enabled"].get<bool>();
    }
    return false;
}

// Plays the built-in demo of the first level headless, the way the play command does without
// a display, and follows the player through the state dumps: over the gap, up the spring onto
// the ledge, through the wind and the thread curtain, held in place while the thread tutorial
// plays (the needle hole on the screen, then the pinhole in the paper) and handed back in the
// normal state, and past the invisible wall once the pinhole pair is threaded. While the
// tutorial's hints pulse only the thread button of the ability buttons can be used.
TEST(DemoReplay, ThePlayerCrossesTheFirstLevel) {
    namespace fs = std::filesystem;
    // A folder of this process's own, so that test runs side by side never share it.
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_demo_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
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
        {1000, 36.5f, 40.0f, 0.7f, "past the cut thread curtain, the tutorial's hints shown", 0, nullptr, 0},
        {1200, 37.5f, 39.0f, 0.7f, "held while the thread tutorial plays", 1, "Thread"},
        {1415, 37.5f, 39.0f, 0.7f, "the tutorial over: free again, in the normal state", 0, "Normal", 1},
        {1540, 42.0f, 43.6f, 0.7f, "held by the invisible wall", 0},
        {1720, 45.0f, 56.0f, 0.7f, "past the wall the threaded pinhole pair removed", 0, "Thread"},
    };
    for (const Checkpoint& c : checkpoints) {
        SCOPED_TRACE(c.what);
        app::GameOptions o;
        o.headless = true;
        o.replay = "content/replays/Level1-demo.jsonl";
        o.dumpState = (dir / ("dump" + std::to_string(c.frame) + ".json")).string();
        o.dumpAt = c.frame;
        o.frames = c.frame;
        o.dataDir = (dir / "data").string();
        host::Log::SetConsole(false);
        int code = app::RunGame(o);
        host::Log::SetConsole(true);
        ASSERT_EQ(code, 0);
        PlayerSnapshot p;
        ASSERT_TRUE(ReadPlayer(o.dumpState, p));
        EXPECT_GE(p.x, c.minX);
        EXPECT_LE(p.x, c.maxX);
        EXPECT_GE(p.y, c.minY);
        if (c.locked >= 0) {
            EXPECT_EQ(p.controller["movementLocked"], c.locked == 1);
            EXPECT_EQ(p.controller["jumpLocked"], c.locked == 1);
        }
        if (c.frame == 1415) {
            // What the tutorial leaves: the pinholes it taught, its props and its first hint
            // gone; the badge it slid into the corner still there.
            for (const char* gone : {"TutorialPinhole", "TutorialProps", "ThreadTutorialCanvas/NeedlePinhole",
                                     "ThreadTutorialCanvas/ThreadHint"})
                EXPECT_FALSE(HasObject(o.dumpState, gone)) << gone;
            EXPECT_TRUE(HasObject(o.dumpState, "ThreadTutorialCanvas/ThreadBadge"));
        }
        if (c.state) {
            EXPECT_EQ(p.controller["playerState"], c.state);
        }
        if (c.othersUsable >= 0) {
            for (const char* other : {"AirplaneButton", "SpringButton", "ScissorButton"})
                EXPECT_EQ(AbilityButtonEnabled(o.dumpState, other), c.othersUsable == 1) << other;
            EXPECT_TRUE(AbilityButtonEnabled(o.dumpState, "ThreadButton"));
        }
    }
    fs::remove_all(dir);
}

}  // namespace
