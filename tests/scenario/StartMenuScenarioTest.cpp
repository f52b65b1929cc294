#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/Game.h"
#include "host/core/Log.h"

namespace {

namespace fs = std::filesystem;

// A headless run of the game as built; gives the state dump's active scene ("" on failure).
std::string RunAndReadActiveScene(app::GameOptions o, const fs::path& dir) {
    o.headless = true;
    o.dumpState = (dir / "dump.json").string();
    o.dataDir = (dir / "data").string();
    host::Log::SetConsole(false);
    int code = app::RunGame(o);
    host::Log::SetConsole(true);
    EXPECT_EQ(code, 0);
    std::ifstream in(o.dumpState);
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded()) return {};
    return dump.value("activeScene", std::string());
}

// The game opens on the start menu, and clicking its new-game button leads into the first level.
TEST(StartMenuScenario, TheGameOpensOnTheMenuAndNewGameLeadsIntoTheFirstLevel) {
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_menu_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    app::GameOptions plain;
    plain.frames = 60;
    EXPECT_EQ(RunAndReadActiveScene(plain, dir), "Level0");

    const fs::path replay = dir / "new-game.jsonl";
    std::ofstream(replay) << R"({"format": "paperstitch-replay", "version": 1, "frames": 240})" "\n"
                          << R"({"frame": 90, "event": "clickUi", "name": "NewGameButton"})" "\n";
    app::GameOptions clicked;
    clicked.replay = replay.string();
    EXPECT_EQ(RunAndReadActiveScene(clicked, dir), "Level1");
    fs::remove_all(dir);
}

}  // namespace
