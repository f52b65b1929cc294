#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ReplayRun.h"

namespace {

namespace fs = std::filesystem;

// Runs a replay headless on a data folder and gives its state dump.
nlohmann::json RunReplay(const fs::path& dir, const std::string& name, const std::string& lines) {
    const fs::path replay = dir / (name + ".jsonl");
    std::ofstream(replay) << lines;
    app::GameOptions o;
    o.replay = replay.string();
    o.dumpState = (dir / (name + ".json")).string();
    o.dataDir = (dir / "data").string();
    return scenario::Run(o).doc;
}

// The settings panel of the start menu as a player uses it: the music a step down, reduced
// motion on, the jump bound to J. The next start of the game finds them in the preferences, and
// in the first level J jumps the gap that Space no longer jumps.
TEST(SettingsScenario, ThePanelRemembersAndTheNextRunUsesTheJumpKey) {
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_settings_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const nlohmann::json menu = RunReplay(dir, "menu",
                                    "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"Level0\", \"frames\": 140}\n"
                                    "{\"frame\": 90, \"event\": \"clickUi\", \"name\": \"SettingsButton\"}\n"
                                    "{\"frame\": 100, \"event\": \"clickUi\", \"name\": \"MusicVolumeDown\"}\n"
                                    "{\"frame\": 105, \"event\": \"clickUi\", \"name\": \"ReducedMotionToggle\"}\n"
                                    "{\"frame\": 110, \"event\": \"clickUi\", \"name\": \"BindJumpKey\"}\n"
                                    "{\"frame\": 120, \"event\": \"keyDown\", \"key\": \"J\"}\n"
                                    "{\"frame\": 121, \"event\": \"keyUp\", \"key\": \"J\"}\n"
                                    "{\"frame\": 130, \"event\": \"clickUi\", \"name\": \"SettingsBackButton\"}\n");
    ASSERT_FALSE(menu.is_discarded());
    const auto& prefs = menu["prefs"];
    EXPECT_EQ(prefs.value("PS_Settings_MusicVolume", -1), 90) << prefs.dump();
    EXPECT_EQ(prefs.value("PS_Settings_ReducedMotion", -1), 1);
    EXPECT_EQ(prefs.value("PS_Bind_Jump_Key", std::string()), "J");

    auto playerX = [](const nlohmann::json& dump) {
        for (const auto& o : dump["objects"])
            if (o["path"] == "Player") return o["position"][0].get<float>();
        return -1.0f;
    };
    const std::string walk =
        "{\"format\": \"paperstitch-replay\", \"version\": 1, \"scene\": \"Level1\", \"frames\": 300}\n"
        "{\"frame\": 10, \"event\": \"joystick\", \"value\": 1.0}\n";
    const nlohmann::json withSpace = RunReplay(dir, "space", walk +
                                         "{\"frame\": 196, \"event\": \"keyDown\", \"key\": \"Space\"}\n"
                                         "{\"frame\": 198, \"event\": \"keyUp\", \"key\": \"Space\"}\n");
    const nlohmann::json withJ = RunReplay(dir, "j", walk +
                                     "{\"frame\": 196, \"event\": \"keyDown\", \"key\": \"J\"}\n"
                                     "{\"frame\": 198, \"event\": \"keyUp\", \"key\": \"J\"}\n");
    EXPECT_LT(playerX(withSpace), 6.0f) << "Space no longer jumps";
    EXPECT_GE(playerX(withJ), 6.0f) << "J jumps the gap";
    fs::remove_all(dir);
}

}  // namespace
