#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ReplayRun.h"

namespace {

namespace fs = std::filesystem;

// A state dump of a replay's run at a frame, with look-ups by object path.
class Dump {
public:
    static Dump At(const char* replay, int frame, const fs::path& dir) {
        Dump d;
        const fs::path dump = dir / ("dump" + std::to_string(frame) + ".json");
        d.json_ = scenario::PlayTo(replay, dir / "data", dump, frame).doc;
        return d;
    }
    std::string activeScene() const { return json_.value("activeScene", ""); }
    const nlohmann::json* Object(const std::string& path) const {
        for (const auto& o : json_["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // The first component of the type on the object, or nullptr.
    const nlohmann::json* Component(const std::string& path, const std::string& type) const {
        if (const nlohmann::json* o = Object(path))
            for (const auto& c : (*o)["components"])
                if (c["type"] == type) return &c;
        return nullptr;
    }
    float X(const std::string& path) const { return (*Object(path))["position"][0].get<float>(); }
    float Y(const std::string& path) const { return (*Object(path))["position"][1].get<float>(); }

private:
    nlohmann::json json_;
};

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("paperstitch_keyboard_test_" + std::to_string(::getpid()));
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

constexpr const char* kKeyboardDemo = "content/replays/Level1-keyboard-demo.jsonl";

// The keyboard-and-mouse course: the character holds its intro pose until Space stands it up,
// walks with the keys, jumps the gap, places a spring with a click and bounces onto the ledge,
// throws an airplane that the wind carries, and leaves through the exit to the start menu.
TEST(KeyboardDemo, TheKeyboardAndMousePlayerCrossesTheCourse) {
    TempDir dir;
    {
        SCOPED_TRACE("held in the intro pose until it stands up");
        Dump d = Dump::At(kKeyboardDemo, 30, dir.path);
        ASSERT_NE(d.Component("Player", "PlayerController2"), nullptr);
        EXPECT_FALSE((*d.Component("Player", "PlayerController2"))["enabled"].get<bool>());
        EXPECT_TRUE((*d.Component("Player", "LevelIntroPlay"))["fields"]["introPlaying"].get<bool>());
        EXPECT_FALSE((*d.Object("IntroCanvas/StandUpPrompt"))["activeSelf"].get<bool>());
        EXPECT_EQ(d.Object("CursorCanvas"), nullptr) << "the system cursor shows here";
    }
    {
        SCOPED_TRACE("over the gap, up a placed spring onto the ledge");
        Dump d = Dump::At(kKeyboardDemo, 700, dir.path);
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
        Dump d = Dump::At(kKeyboardDemo, 790, dir.path);
        ASSERT_NE(d.Object("PaperAirplane"), nullptr);
        EXPECT_GT(d.X("PaperAirplane"), 25.5f);
        const auto& v = (*d.Component("PaperAirplane", "RigidBody"))["fields"]["velocity"];
        EXPECT_NEAR(v[0].get<float>(), 3.0f, 1e-3f);
        EXPECT_EQ((*d.Component("Player", "PlayerController2"))["fields"]["playerState"], "PaperAirplane");
    }
    {
        SCOPED_TRACE("through the exit to the start menu");
        Dump d = Dump::At(kKeyboardDemo, 1560, dir.path);
        EXPECT_EQ(d.activeScene(), "Level0");
    }
}

// Where the first level's helpers meet the player in its demo: the jump hint blinks before the
// gap and is gone after it, the leaves over the ledge have fallen, and in the thread curtain the
// red edge and the drops under the camera show.
TEST(KeyboardDemo, TheFirstLevelsHelpersMeetThePlayer) {
    TempDir dir;
    {
        Dump d = Dump::At("content/replays/Level1-demo.jsonl", 240, dir.path);
        ASSERT_NE(d.Component("GuideCanvas/JumpHint", "UIBlinkLight"), nullptr);
        EXPECT_TRUE((*d.Component("GuideCanvas/JumpHint", "UIBlinkLight"))["fields"]["running"].get<bool>());
        EXPECT_TRUE((*d.Object("GuideCanvas/JumpHint"))["activeSelf"].get<bool>());
        const auto& zones = (*d.Component("CursorCanvas", "Mouse2"))["fields"]["disableZones"];
        EXPECT_EQ(zones.size(), 4u) << "the ability buttons keep the pointer regular";
    }
    {
        Dump d = Dump::At("content/replays/Level1-demo.jsonl", 955, dir.path);
        EXPECT_EQ(d.Object("GuideCanvas/JumpHint"), nullptr);
        EXPECT_EQ(d.Object("LedgeLeaves/Leaf1"), nullptr);
        EXPECT_TRUE((*d.Object("KnockBorder"))["activeSelf"].get<bool>());
        EXPECT_TRUE((*d.Object("Main Camera/Blood"))["activeSelf"].get<bool>());
    }
}

}  // namespace
