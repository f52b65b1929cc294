#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ReplayRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using scenario::Dump;
using scenario::PlayTo;
using scenario::TempDir;

// The build list of content/project.json, in its order.
std::vector<std::string> BuildList() {
    std::ifstream in("content/project.json");
    return json::parse(in)["buildList"].get<std::vector<std::string>>();
}

// The frames the play command takes its pictures at, one in each scene in play order; the
// replay's assembler writes them beside it.
std::vector<std::pair<int64_t, std::string>> SceneFrames(const std::string& shots) {
    std::vector<std::pair<int64_t, std::string>> frames;
    std::ifstream in(shots);
    int64_t frame = 0;
    std::string scene;
    while (in >> frame >> scene) frames.emplace_back(frame, scene);
    return frames;
}

// The whole game from the start menu to the ending and back: new game, the first level's
// abilities and threads, the second level's roads and mechanisms up to its end popup, the
// interlude, the mill's wind, doors and springs up to its loft, the loom's shuttle, heddle,
// comb and selvage, the attic's lift, ferry and cage up to its shelf, the harbour's ferry car
// and floating plank up to its jetty, the bench and its slides, the player swap, the ending
// title and the menu with its alternative background. At one frame in each scene: the scene is
// the one expected, nothing logged a warning, its music plays, a level has its pause menu and has
// saved a checkpoint of its own, and what the player did there holds.
TEST(WholeGameReplay, FromTheMenuToTheEndingAndBack) {
    const std::map<std::string, std::vector<std::function<void(const Dump&)>>> checks = {
        {"Level0",
         {[](const Dump& d) {
              EXPECT_TRUE(d.Active("MenuCanvas/Background/DefaultBg"));
              EXPECT_TRUE(d.Record().is_null()) << "a first start has nothing saved";
          },
          [](const Dump& d) {
              EXPECT_EQ(d.doc["prefs"]["MENU_ALTBG_GLOBAL_ON"], 1);
              EXPECT_TRUE(d.Active("MenuCanvas/Background/AltBg"));
              EXPECT_FALSE(d.Active("MenuCanvas/Background/DefaultBg"));
              EXPECT_TRUE(d.Record().is_object()) << "the last checkpoint stays saved";
          }}},
        {"Level1",
         {[](const Dump& d) {
             EXPECT_FALSE(d.Active("ThreadCurtain")) << "cut with the scissors";
             EXPECT_EQ(d.Field("PinholeA", "Pinhole", "isConnected"), true);
             EXPECT_EQ(d.Field("PinholeB", "Pinhole", "isConnected"), true);
             EXPECT_GT(d.X("Player"), 45.0f) << "past the invisible wall";
             EXPECT_EQ(d.Record()["scene"], "Level1");
         }}},
        {"Level2",
         {[](const Dump& d) {
             for (const char* road : {"Road1", "Road2", "Road3"})
                 EXPECT_FALSE(d.Active(std::string(road) + "/Wall")) << road << " opened by its thread";
             EXPECT_FALSE(d.Active("Cage/LineRight")) << "both lines of the cage removed";
             EXPECT_FALSE(d.Active("Plank/Vine")) << "the plank floated out on the pool";
             const std::string s = "Level2-Mechanisms/";
             EXPECT_NEAR(d.Y(s + "CarRig/Car"), 2.9f, 0.01f) << "the car waits at the high ledge";
             EXPECT_FALSE(d.Active(s + "DoorThreads/holdThread"));
             EXPECT_EQ(d.Field(s + "HoldDoor", "ButtonDoor", "hasMoved"), true);
             EXPECT_EQ(d.Field(s + "Cage", "ButtonCage", "hasMoved"), true);
             EXPECT_EQ(d.Field(s + "Blower/BlowerButton", "ButtonBlower", "hasMoved"), true);
             EXPECT_EQ(d.Field(s + "WindGate", "ButtonDoor", "hasMoved"), true);
             EXPECT_EQ(d.Field(s + "Crane", "BirdCraneSequence", "started"), true);
             EXPECT_EQ(d.Field(s + "Crane", "BirdCraneSequence", "moving"), false);
             EXPECT_TRUE(d.Active("EndPopup/Card")) << "the end popup waits at the end";
             EXPECT_EQ(d.Record()["scene"], "Level2");
         }}},
        {"Interlude",
         {[](const Dump& d) {
             EXPECT_FALSE(d.Active("PinholeHint"));
             EXPECT_FALSE(d.Active("Props")) << "the stage cleared";
             EXPECT_FALSE(d.Active("ExitWall"));
             EXPECT_TRUE(d.Active("StageCanvas/EndPanel"));
         }}},
        {"Mill",
         {[](const Dump& d) {
             EXPECT_EQ(d.Field("Shutter", "ButtonDoor", "hasMoved"), true) << "the head button opened the shutter";
             EXPECT_TRUE(d.Active("Updraft1"));
             EXPECT_EQ(d.Field("MillGate", "ButtonDoor", "hasMoved"), true);
             EXPECT_EQ(d.Field("SluiceDoor", "ButtonDoor", "hasMoved"), true);
             EXPECT_EQ(d.Field("Blower/BlowerButton", "ButtonBlower", "hasMoved"), true);
             EXPECT_EQ(d.Field("Hoist", "ButtonDoor", "hasMoved"), true);
             EXPECT_FALSE(d.Active("GrainBin/Tether")) << "the trolley cut loose";
             EXPECT_NEAR(d.Y("GrainBin/Bin"), 5.1f, 0.01f) << "the grain bin down across the race";
             EXPECT_GT(d.X("Player"), 76.3f) << "over the race, on the far bank";
             EXPECT_TRUE(d.Active("EndPopup/Card"));
         }}},
        {"Loom",
         {[](const Dump& d) {
             EXPECT_FALSE(d.Active("ShuttleLock")) << "the shuttle's tie cut";
             EXPECT_NEAR(d.Y("Shuttle/Cage"), -0.5f, 0.01f) << "the shuttle down in its gap";
             EXPECT_EQ(d.Field("HeddleDoor", "ButtonDoor", "hasMoved"), true);
             EXPECT_FALSE(d.Active("Comb/Wall"));
             EXPECT_NEAR(d.Y("VinePlank/Plank"), -0.15f, 0.02f) << "the plank freed by an airplane";
             EXPECT_EQ(d.Field("SelvageDoor", "ButtonDoor", "hasMoved"), true) << "the weft's thread through it";
             EXPECT_TRUE(d.Active("EndPopup/Card")) << "the end popup waits at the end";
             EXPECT_EQ(d.Record()["scene"], "Loom");
         }}},
        {"Attic",
         {[](const Dump& d) {
             EXPECT_EQ(d.Field("LiftCall", "ButtonCage", "hasMoved"), true) << "the head button called the lift back";
             EXPECT_NEAR(d.Y("LiftCall/Carriage"), 0.0f, 0.01f);
             EXPECT_EQ(d.Field("SlotDoor", "ButtonDoor", "hasMoved"), true) << "an airplane from the ferry";
             EXPECT_EQ(d.Field("CageCall", "ButtonCage", "hasMoved"), true) << "the cage came out as a step";
             EXPECT_FALSE(d.Active("Latch/Wall")) << "the latch threaded";
             EXPECT_TRUE(d.Active("Pulley/RoadThread")) << "and then the pulley";
             EXPECT_EQ(d.Field("HoistCall", "ButtonCage", "hasMoved"), true) << "the hoist called down";
             EXPECT_GT(d.Y("Player"), 12.5f) << "up on the hatch";
             EXPECT_TRUE(d.Active("EndPopup/Card"));
         }}},
        {"Harbour",
         {[](const Dump& d) {
             EXPECT_EQ(d.Field("CarRig/CarButton", "ButtonCar", "_sequenceStarted"), true) << "an airplane and the road's thread";
             EXPECT_NEAR(d.X("CarRig/Car"), 20.6f, 0.01f) << "the car over the slipway";
             EXPECT_FALSE(d.Active("SlipRoad/Wall"));
             EXPECT_EQ(d.Object("VinePlank/Vine"), nullptr) << "the vine hit by an airplane";
             EXPECT_NEAR(d.X("VinePlank/Plank"), 33.2f, 0.1f) << "the plank floated to the jetty";
             EXPECT_EQ(d.Field("Gangway", "ButtonCage", "hasMoved"), true) << "the winch's bar and its line";
             EXPECT_NEAR(d.X("Gangway/Deck"), 53.4f, 0.01f) << "the gangway over the dock";
             EXPECT_GT(d.X("Player"), 58.8f) << "over it on the pier";
             EXPECT_GT(d.Y("Player"), 2.3f);
             EXPECT_TRUE(d.Active("EndPopup/Card"));
             EXPECT_EQ(d.Record()["scene"], "Harbour");
         }}},
        {"Level3",
         {[](const Dump& d) {
             EXPECT_EQ(d.Field("Bench", "SeatZone", "used"), true);
             EXPECT_EQ(d.Field("Player", "PlayerSitLock", "sitting"), true);
             EXPECT_TRUE(d.Active("Story"));
         }}},
        {"Chapter2",
         {[](const Dump& d) {
             EXPECT_EQ(d.Field("SwapVolume", "RangeSequence_SamePlayerFadeSwap", "started"), true);
             EXPECT_TRUE(d.Active("GoOnCanvas/GoOnCard"));
         }}},
        {"Ending",
         {[](const Dump& d) {
             EXPECT_EQ(d.Field("TitleCanvas/Title", "UIPulseBlinkClickFx", "_clicked"), true);
             EXPECT_TRUE(d.Active("TitleCanvas/Panels/ScrollWindow"));
         }}},
    };
    const auto frames = SceneFrames("content/replays/whole-game.shots");
    std::vector<std::string> order;
    for (const auto& [frame, scene] : frames) order.push_back(scene);
    // Every scene of the build list in its order, from the start menu back to it.
    std::vector<std::string> expected = BuildList();
    expected.push_back("Level0");
    ASSERT_EQ(order, expected);
    TempDir tmp("whole_game_test");
    std::map<std::string, size_t> seen;
    for (const auto& [frame, scene] : frames) {
        SCOPED_TRACE(scene + " at frame " + std::to_string(frame));
        const Dump d = PlayTo("content/replays/whole-game.jsonl", tmp.dir / ("data" + std::to_string(frame)),
                              tmp.dir / "dump.json", frame);
        ASSERT_EQ(d.doc["frame"], frame);
        EXPECT_EQ(d.doc["activeScene"], scene);
        for (const auto& line : d.doc["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
        bool music = false;
        for (const auto& a : d.doc["audio"])
            music = music || (a["loop"] == true && a["clip"].get<std::string>().rfind("music_", 0) == 0);
        EXPECT_TRUE(music) << "every scene has its music";
        if (d.Object("Player")) {
            EXPECT_NE(d.Object("PauseMenu"), nullptr) << "every level can be paused";
            EXPECT_EQ(d.Record()["scene"], scene) << "every level saves a checkpoint";
        }
        const auto& list = checks.at(scene);
        const size_t visit = seen[scene]++;
        ASSERT_LT(visit, list.size());
        list[visit](d);
    }
}

// Quitting in the middle of the second level, after its checkpoint by the pool, and starting
// the game again: continue on the start menu puts the player back at that checkpoint with the
// carried items of the saved record.
TEST(WholeGameReplay, ContinueAfterQuittingInTheSecondLevel) {
    TempDir tmp("quit_continue_test");
    const fs::path data = tmp.dir / "data";
    const Dump quit = PlayTo("content/replays/quit-in-Level2.jsonl", data, tmp.dir / "quit.json", 100000);
    EXPECT_EQ(quit.doc["activeScene"], "Level0");
    EXPECT_LT(quit.doc["frame"].get<int64_t>(), 100000) << "the quit button ended the run";
    const json record = quit.Record();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["scene"], "Level2");
    EXPECT_FLOAT_EQ(record["px"].get<float>(), 48.5f);
    ASSERT_FALSE(record["attaches"].empty());

    const fs::path again = tmp.dir / "continue.jsonl";
    std::ofstream(again) << "{\"frame\": 60, \"event\": \"clickUi\", \"name\": \"ContinueButton\"}\n";
    const Dump d = PlayTo(again.string(), data, tmp.dir / "continue.json", 300);
    EXPECT_EQ(d.doc["activeScene"], "Level2");
    EXPECT_NEAR(d.X("Player"), 48.5f, 0.05f);
    for (const auto& item : record["attaches"]) {
        const std::string path = "Player/" + item["path"].get<std::string>();
        SCOPED_TRACE(path);
        ASSERT_NE(d.Object(path), nullptr);
        EXPECT_EQ((*d.Object(path))["activeSelf"], item["active"]);
        const json& local = (*d.Object(path))["localPosition"];
        EXPECT_NEAR(local[0].get<float>(), item["lpx"].get<float>(), 1e-4f);
        EXPECT_NEAR(local[1].get<float>(), item["lpy"].get<float>(), 1e-4f);
    }
    for (const auto& line : d.doc["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
}

}  // namespace
