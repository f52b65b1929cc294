#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ReplayRun.h"

namespace {

namespace fs = std::filesystem;

// The first component of this type on the object at `path` in a state dump (null when none),
// and the object's position.
struct Found {
    nlohmann::json fields;
    float x = 0, y = 0;
};

bool Find(const nlohmann::json& dump, const char* path, const char* type, Found& out) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] != path) continue;
        out.x = o["position"][0].get<float>();
        out.y = o["position"][1].get<float>();
        for (const auto& c : o["components"])
            if (c["type"] == type) out.fields = c["fields"];
        return true;
    }
    return false;
}

// The first level played with a gamepad only, from a replay: the left stick walks the player to
// the gap, the A button jumps it, the right stick and the click button aim and throw nothing
// yet, and Start opens the pause menu, which Start closes again. Played twice through its own
// recording, it gives the same run.
TEST(GamepadReplay, AGamepadAloneWalksJumpsAndPauses) {
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_gamepad_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path replay = dir / "gamepad.jsonl";
    {
        std::ofstream out(replay);
        out << "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"Level1\", \"frames\": 330}\n"
               "{\"frame\": 10, \"event\": \"gamepadAxis\", \"axis\": \"LeftX\", \"value\": 1.0}\n"
               "{\"frame\": 196, \"event\": \"gamepadDown\", \"button\": \"A\"}\n"
               "{\"frame\": 198, \"event\": \"gamepadUp\", \"button\": \"A\"}\n"
               "{\"frame\": 300, \"event\": \"gamepadAxis\", \"axis\": \"LeftX\", \"value\": 0.1}\n"
               "{\"frame\": 310, \"event\": \"gamepadDown\", \"button\": \"Start\"}\n"
               "{\"frame\": 311, \"event\": \"gamepadUp\", \"button\": \"Start\"}\n";
    }
    auto run = [&](const fs::path& file, const std::string& name, const std::string& record) {
        app::GameOptions o;
        o.replay = file.string();
        o.record = record;
        o.dumpState = (dir / (name + ".json")).string();
        o.dataDir = (dir / "data").string();
        return scenario::Run(o).doc;
    };
    const nlohmann::json dump = run(replay, "first", (dir / "recorded.jsonl").string());
    ASSERT_FALSE(dump.is_discarded());
    Found player;
    ASSERT_TRUE(Find(dump, "Player", "PlayerController", player));
    EXPECT_GE(player.x, 6.0f) << "over the gap";
    EXPECT_GE(player.y, 0.7f) << "standing, not fallen in";
    bool paused = false;
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"])
            if (c["type"] == "PauseMenu") paused = paused || c["fields"]["isOpen"].get<bool>();
    EXPECT_TRUE(paused) << "Start opened the pause menu";

    // The recording holds the gamepad lines and plays back to the same state.
    std::ifstream recorded(dir / "recorded.jsonl");
    const std::string text((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"event\":\"gamepadDown\",\"button\":\"A\""), std::string::npos) << text.substr(0, 400);
    const nlohmann::json again = run(dir / "recorded.jsonl", "again", "");
    Found replayed;
    ASSERT_TRUE(Find(again, "Player", "PlayerController", replayed));
    EXPECT_EQ(replayed.x, player.x);
    EXPECT_EQ(replayed.y, player.y);
    fs::remove_all(dir);
}

// The start menu with a gamepad: the cursor starts in the middle of the screen, on "New game";
// the right stick nudges it and the click button presses the button there.
TEST(GamepadReplay, TheClickButtonStartsANewGameFromTheMenu) {
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_gamepad_menu_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path replay = dir / "menu.jsonl";
    std::ofstream(replay) << "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"Level0\", \"frames\": 240}\n"
                             "{\"frame\": 80, \"event\": \"gamepadAxis\", \"axis\": \"RightX\", \"value\": 1.0}\n"
                             "{\"frame\": 82, \"event\": \"gamepadAxis\", \"axis\": \"RightX\", \"value\": 0.0}\n"
                             "{\"frame\": 90, \"event\": \"gamepadDown\", \"button\": \"RightShoulder\"}\n"
                             "{\"frame\": 92, \"event\": \"gamepadUp\", \"button\": \"RightShoulder\"}\n";
    app::GameOptions o;
    o.replay = replay.string();
    o.dumpState = (dir / "menu.json").string();
    o.dataDir = (dir / "data").string();
    const scenario::Dump run = scenario::Run(o);
    ASSERT_EQ(run.exitCode, 0);
    const nlohmann::json& dump = run.doc;
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["activeScene"], "Level1");
    fs::remove_all(dir);
}

}  // namespace
