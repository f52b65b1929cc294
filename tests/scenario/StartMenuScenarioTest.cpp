#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "ReplayRun.h"
#include "app/Game.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/SuperHiResScreenshot.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

// A headless run of the game as built; gives the state dump's active scene ("" on failure) and
// the player's x position.
std::string RunAndReadActiveScene(app::GameOptions o, const fs::path& dir, float* playerX = nullptr) {
    o.dumpState = (dir / "dump.json").string();
    o.dataDir = (dir / "data").string();
    const nlohmann::json dump = scenario::Run(o).doc;
    if (dump.is_discarded()) return {};
    if (playerX)
        for (const auto& obj : dump["objects"])
            if (obj["path"] == "Player") *playerX = obj["position"][0].get<float>();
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

// The menu reads from the top: new game, continue, settings, and quit last of all.
TEST(StartMenuScenario, QuitIsTheLowestButton) {
    scenario::TempDir dir("menu_order");
    app::GameOptions o;
    o.frames = 30;
    o.dumpState = (dir.dir / "dump.json").string();
    o.dataDir = (dir.dir / "data").string();
    const scenario::Dump d = scenario::Run(o);
    float above = std::numeric_limits<float>::infinity();
    for (const char* name : {"NewGameButton", "ContinueButton", "SettingsButton", "QuitButton"}) {
        const float y = d.Y(std::string("MenuCanvas/Buttons/") + name);
        EXPECT_LT(y, above) << name;
        above = y;
    }
}

// With a saved checkpoint, continue is open and leads to the saved scene, the player standing at
// the saved place.
TEST(StartMenuScenario, ContinueLeadsToTheSavedCheckpoint) {
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_continue_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string record =
        R"({"scene":"Level2","px":20,"py":1,"pz":0,"rx":0,"ry":0,"rz":0,"rw":1,"yOverride":0,"attaches":[]})";
    std::ofstream(dir / "data" / "prefs.json") << nlohmann::json{{"TQ_LastCheckpoint_v1", record}}.dump();

    const fs::path replay = dir / "continue.jsonl";
    std::ofstream(replay) << R"({"format": "paperstitch-replay", "version": 1, "frames": 300})" "\n"
                          << R"({"frame": 90, "event": "clickUi", "name": "ContinueButton"})" "\n";
    app::GameOptions o;
    o.replay = replay.string();
    float x = -1000.0f;
    EXPECT_EQ(RunAndReadActiveScene(o, dir, &x), "Level2");
    EXPECT_NEAR(x, 20.0f, 1.0f);
    fs::remove_all(dir);
}

// Every level past the start menu has a working pause panel and the screenshot key.
TEST(StartMenuScenario, EveryLevelHasAPausePanelAndTheScreenshotKey) {
    host::Assets::UseDefaultRoots();
    host::Project::Reset();
    ASSERT_TRUE(host::Project::Load());
    for (const std::string& name : host::Project::BuildList()) {
        if (name == "Level0") continue;
        SCOPED_TRACE(name);
        host::Engine engine;
        host::Log::SetConsole(false);
        engine.Service<host::SceneLoader>().Load(name);
        engine.RunFrames(2);
        host::Log::SetConsole(true);
        auto* pause = engine.FindFirst<game::PauseMenu>();
        ASSERT_NE(pause, nullptr);
        EXPECT_TRUE(pause->enabled());
        EXPECT_TRUE(pause->menuRoot);
        EXPECT_NE(engine.FindFirst<game::SuperHiResScreenshot>(), nullptr);
    }
}

}  // namespace
