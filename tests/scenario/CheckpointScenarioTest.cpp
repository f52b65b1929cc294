#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ReplayRun.h"
#include "app/Game.h"
#include "game/checkpoints/CheckpointService.h"
#include "game/menus/StartScene.h"
#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/data/DataFolder.h"
#include "host/data/Prefs.h"
#include "host/data/Project.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "host/physics/RigidBody.h"
#include "host/render/Screen.h"

using namespace host;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A data folder of this process's own, so that runs side by side never share a save.
class ScenarioData {
public:
    explicit ScenarioData(const char* what) {
        dir_ = fs::temp_directory_path() / (std::string("paperstitch_") + what + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = DataFolder::Path();
        DataFolder::Set(dir_.string());
    }
    ~ScenarioData() {
        DataFolder::Set(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
    std::string previous_;
};

// In each level the player is saved at the start, a fall anywhere returns it to the last
// checkpoint by reloading the level, and a fall into the level's pit or pool is a local respawn
// back to the ground before it.
TEST(LevelCheckpoints, FallsReturnThePlayerToTheLastCheckpointOrTheLocalRespawn) {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Reset();
    ASSERT_TRUE(Project::Load());
    Screen::SetSize(1280, 720);
    ScenarioData data("checkpoint_levels");
    struct Level {
        const char* name;
        Vector3 start;        // the start checkpoint
        Vector3 pitAbove;     // just above the pit or pool of the local respawn
        float respawnX;       // where the local respawn puts the player
        float lastX;          // the last checkpoint after that (the bank's, before the pool)
    } levels[] = {
        {"Level1", {-6, 0.82f, 0}, {4.55f, 0.3f, 0}, 2.2f, -6.0f},
        {"Level2", {-6, 0.82f, 0}, {55.5f, 0.2f, 0}, 49.5f, 48.5f},
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        auto engine = std::make_unique<Engine>();
        auto op = engine->Service<SceneLoader>().Load(level.name);
        engine->RunFrames(30, kFrame);
        ASSERT_TRUE(op->done && !op->failed);
        game::CheckpointService* service = game::CheckpointService::Existing();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->last().sceneName, level.name);
        EXPECT_EQ(service->last().worldPosition, level.start);
        EXPECT_TRUE(Prefs::Shared().HasKey(game::CheckpointService::SAVE_KEY));

        // The local respawn: into the pit, blacked out, back on the ground before it.
        auto* player = engine->FindFirst<game::PlayerController>();
        ASSERT_NE(player, nullptr);
        player->GetComponent<RigidBody>()->SetPosition(level.pitAbove);
        engine->RunFrames(150, kFrame);
        EXPECT_NEAR(player->transform().position().x, level.respawnX, 0.3f);
        EXPECT_NEAR(player->transform().position().y, 0.82f, 0.05f);

        // A fall far from any pit: the fall zone reloads the level, the player at the last
        // checkpoint.
        player->GetComponent<RigidBody>()->SetPosition({30, -8, 0});
        engine->RunFrames(150, kFrame);
        auto* again = engine->FindFirst<game::PlayerController>();
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, player);
        EXPECT_NEAR(again->transform().position().x, level.lastX, 0.05f);
        EXPECT_NEAR(again->transform().position().y, 0.82f, 0.05f);
        EXPECT_TRUE(Log::Contains("[CheckpointReloadTrigger] ReloadToLastCheckpoint() invoked.", LogLevel::Info));
        engine.reset();
        Log::ClearCapture();
    }
    Log::SetConsole(true);
}

// The road of "Continue": a later run of the game opens the start menu, whose continue button
// takes the player to the saved checkpoint with the carried items as they were saved.
TEST(LevelCheckpoints, ContinueFromTheStartMenuReturnsToTheSavedCheckpoint) {
    Log::SetConsole(false);
    Assets::UseDefaultRoots();
    Project::Reset();
    ASSERT_TRUE(Project::Load());
    Screen::SetSize(1280, 720);
    ScenarioData data("checkpoint_continue");
    {
        // The first run: the player stands in the ledge's checkpoint with the backpack put away.
        auto engine = std::make_unique<Engine>();
        engine->Service<SceneLoader>().Load("Level1");
        engine->RunFrames(20, kFrame);
        auto* player = engine->FindFirst<game::PlayerController>();
        ASSERT_NE(player, nullptr);
        player->transform().Find("Backpack")->object().SetActive(false);
        player->GetComponent<RigidBody>()->SetPosition({20.5f, 2.72f, 0});
        engine->RunFrames(20, kFrame);
        ASSERT_EQ(game::CheckpointService::Existing()->last().worldPosition.x, 20.5f);
    }
    auto engine = std::make_unique<Engine>();
    engine->Service<SceneLoader>().Load("Level0");
    engine->RunFrames(20, kFrame);
    auto* menu = engine->FindFirst<game::StartScene>();
    ASSERT_NE(menu, nullptr);
    int respawned = 0;
    game::CheckpointService::OnCheckpointRespawned.Add([&] { ++respawned; });
    menu->OnClickContinue();
    for (int i = 0; i < 600 && respawned == 0; ++i) engine->RunFrames(1, kFrame);
    game::CheckpointService::OnCheckpointRespawned.Clear();
    ASSERT_EQ(respawned, 1);
    ASSERT_NE(engine->FindScene("Level1"), nullptr);
    auto* player = engine->FindFirst<game::PlayerController>();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->transform().position().x, 20.5f, 1e-3f);
    EXPECT_NEAR(player->transform().position().y, 2.72f, 0.02f);
    EXPECT_FALSE(player->transform().Find("Backpack")->object().activeSelf());
    EXPECT_TRUE(player->transform().Find("Feather")->object().activeSelf());
    engine.reset();
    Log::SetConsole(true);
}

// The demo of the first level, played headless: the state dump's preferences hold the saved
// record under its key, members in order, at the last checkpoint the player passed.
TEST(LevelCheckpoints, TheDemoSavesTheRecordTheStateDumpShows) {
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_checkpoint_demo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const scenario::Dump run =
        scenario::PlayTo("content/replays/Level1-demo.jsonl", dir / "data", dir / "dump.json", 1062);
    ASSERT_EQ(run.exitCode, 0);
    const nlohmann::json& dump = run.doc;
    ASSERT_FALSE(dump.is_discarded());
    ASSERT_TRUE(dump["prefs"].contains("TQ_LastCheckpoint_v1"));
    auto record = nlohmann::ordered_json::parse(dump["prefs"]["TQ_LastCheckpoint_v1"].get<std::string>());
    std::vector<std::string> members;
    for (auto it = record.begin(); it != record.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"scene", "px", "py", "pz", "rx", "ry", "rz", "rw", "yOverride",
                                                 "attaches"}));
    EXPECT_EQ(record["scene"], "Level1");
    EXPECT_EQ(record["px"], 38.5);  // the checkpoint past the thread curtain
    ASSERT_EQ(record["attaches"].size(), 3u);
    EXPECT_EQ(record["attaches"][0]["name"], "Feather");
    EXPECT_EQ(record["attaches"][1]["name"], "Heart");
    EXPECT_EQ(record["attaches"][2]["name"], "Backpack");
    fs::remove_all(dir);
}

}  // namespace
