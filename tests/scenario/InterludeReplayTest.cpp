#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "app/Game.h"
#include "host/core/Log.h"

namespace {

using nlohmann::json;

// A state dump read back, with look-ups by object path.
struct Dump {
    json doc;

    const json* Object(const std::string& path) const {
        for (const auto& o : doc["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    bool Active(const std::string& path) const {
        const json* o = Object(path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    json Field(const std::string& path, const std::string& type, const std::string& field) const {
        const json* o = Object(path);
        if (!o) return nullptr;
        for (const auto& c : (*o)["components"])
            if (c["type"] == type) return c["fields"][field];
        return nullptr;
    }
    bool PlayerFree() const {
        return Field("Player", "PlayerController", "movementLocked") == false &&
               Field("Player", "PlayerController", "jumpLocked") == false;
    }
};

// Plays the interlude's demo headless: the hint pulses until the pinhole in the paper and the
// needle hole on the screen are both threaded; then the stage clears (the hint, the props, the
// screen hint, the title), the end panel slides in, the wall to the exit is gone, the sign has
// faded, and the exit leads on to the last level. The player is never locked on the way.
TEST(InterludeReplay, ThePinholeSequenceClearsTheStage) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_interlude_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Moment {
        int frame;
        const char* what;
        std::function<void(const Dump&)> check;
    } moments[] = {
        {205, "waiting, with the hint pulsing",
         [](const Dump& d) {
             EXPECT_EQ(d.Field("StageSequence", "PinholeSequenceOrchestrator", "started"), true);
             EXPECT_TRUE(d.Active("PinholeHint"));
             EXPECT_TRUE(d.Active("Props"));
             EXPECT_EQ(d.Field("ScenePinhole", "Pinhole", "isConnected"), false);
             EXPECT_TRUE(d.Active("ExitWall"));
             EXPECT_TRUE(d.PlayerFree());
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
             EXPECT_EQ(d.Field("StageCanvas/EndPanel", "UiRect", "anchoredPosition"), json::array({0.0, -160.0}));
             EXPECT_EQ(d.Field("StageCanvas/EndPanel", "CanvasGroup", "alpha"), 1.0);
             EXPECT_EQ(d.Field("Signs/Sign0", "WorldText", "color")[3], 0.0);
             EXPECT_TRUE(d.PlayerFree());
         }},
        {900, "the exit leads on to the last level",
         [](const Dump& d) { EXPECT_EQ(d.doc["activeScene"], "Level3"); }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        app::GameOptions o;
        o.headless = true;
        o.replay = "content/replays/Interlude-demo.jsonl";
        o.dumpState = (dir / ("dump" + std::to_string(m.frame) + ".json")).string();
        o.dumpAt = m.frame;
        o.frames = m.frame;
        o.dataDir = (dir / "data").string();
        host::Log::SetConsole(false);
        const int code = app::RunGame(o);
        host::Log::SetConsole(true);
        ASSERT_EQ(code, 0);
        std::ifstream in(o.dumpState);
        Dump d{json::parse(in, nullptr, false)};
        ASSERT_FALSE(d.doc.is_discarded());
        ASSERT_EQ(d.doc["frame"], m.frame);
        for (const auto& line : d.doc["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
        m.check(d);
    }
    fs::remove_all(dir);
}

}  // namespace
