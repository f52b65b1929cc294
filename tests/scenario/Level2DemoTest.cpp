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

// A state dump read back, with look-ups by object path. Paths can repeat (a cut thread stays,
// inactive, beside its rebuilt copy), so the questions are asked over every object of a path.
struct Dump {
    json doc;

    const json* Object(const std::string& path, bool activeOnly = false) const {
        for (const auto& o : doc["objects"])
            if (o["path"] == path && (!activeOnly || o["activeInHierarchy"].get<bool>())) return &o;
        return nullptr;
    }
    bool Active(const std::string& path) const { return Object(path, true) != nullptr; }
    float Y(const std::string& path) const { return (*Object(path))["position"][1].get<float>(); }
    float X(const std::string& path) const { return (*Object(path))["position"][0].get<float>(); }
    json Field(const std::string& path, const std::string& type, const std::string& field) const {
        const json* o = Object(path);
        if (!o) return nullptr;
        for (const auto& c : (*o)["components"])
            if (c["type"] == type) return c["fields"][field];
        return nullptr;
    }
    // Both pinholes of a road pair read as connected.
    bool Threaded(const std::string& pair) const {
        return Field(pair + "/PinholeA", "PinholeRoadRepeat", "isConnected") == true &&
               Field(pair + "/PinholeB", "PinholeRoadRepeat", "isConnected") == true;
    }
    bool Clickable(const std::string& pair) const {
        return Field(pair + "/PinholeA", "PinholeRoadRepeat", "canClick") == true &&
               Field(pair + "/PinholeB", "PinholeRoadRepeat", "canClick") == true;
    }
};

// Plays the demo of the second level's first section headless and checks the state at the
// moments that matter: the one thread rebuilt at each road pinhole pair in turn, a cut resetting
// its pair (which is then threaded again), the cage dropping only once the last of its two lines
// is cut, and the plank released by the vine riding the water until the player crosses on it.
TEST(Level2Demo, TheThreadRoadTheCageAndThePlank) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("paperstitch_level2_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Checkpoint {
        int frame;
        const char* what;
        std::function<void(const Dump&)> check;
    };
    const Checkpoint checkpoints[] = {
        {312, "the first pair threaded",
         [](const Dump& d) {
             EXPECT_TRUE(d.Threaded("Road1"));
             EXPECT_TRUE(d.Active("Road1/RoadThread"));
             EXPECT_FALSE(d.Active("Road1/Wall"));
             EXPECT_FALSE(d.Active("Road1/RoadThread_backup"));
             EXPECT_FALSE(d.Threaded("Road2"));
         }},
        {625, "the thread carried on to the second pair",
         [](const Dump& d) {
             EXPECT_TRUE(d.Threaded("Road2"));
             EXPECT_TRUE(d.Active("Road2/RoadThread"));
             EXPECT_FALSE(d.Active("Road1/RoadThread"));
             EXPECT_TRUE(d.Clickable("Road1"));  // its thread moved on
             EXPECT_FALSE(d.Active("Road2/Wall"));
         }},
        {935, "and on to the third",
         [](const Dump& d) {
             EXPECT_TRUE(d.Threaded("Road3"));
             EXPECT_TRUE(d.Active("Road3/RoadThread"));
             EXPECT_FALSE(d.Active("Road2/RoadThread"));
             EXPECT_FALSE(d.Active("Road3/Wall"));
         }},
        {985, "the scissors cut it: the pair is reset",
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("Road3/RoadThread"));
             EXPECT_FALSE(d.Threaded("Road3"));
             EXPECT_EQ(d.Field("Road3/PinholeA", "PinholeRoadRepeat", "isConnected"), false);
             EXPECT_TRUE(d.Clickable("Road3"));
         }},
        {1045, "threaded again",
         [](const Dump& d) {
             EXPECT_TRUE(d.Threaded("Road3"));
             EXPECT_TRUE(d.Active("Road3/RoadThread"));
         }},
        {1325, "one line of the cage cut: it still hangs",
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("Cage/LineLeft"));
             EXPECT_TRUE(d.Active("Cage/LineRight"));
             EXPECT_FLOAT_EQ(d.Y("Cage/Cage"), 2.5f);
         }},
        {1500, "both cut: the cage dropped into the gap",
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("Cage/LineRight"));
             EXPECT_FLOAT_EQ(d.Y("Cage/Cage"), -0.5f);
             EXPECT_GT(d.X("Player"), 41.0f);
         }},
        {2000, "the vine is gone and the plank floats on the water",
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("Plank/Vine"));
             EXPECT_EQ(d.Field("Plank/Plank", "EntangledObject", "startMove"), true);
             EXPECT_EQ(d.Field("Plank/Plank", "EntangledObject", "isGoingToWater"), false);
             EXPECT_NEAR(d.Y("Plank/Plank"), -0.3f + 0.1f, 0.08f);  // the pool's surface plus the ride's offset
             EXPECT_NEAR(d.X("Plank/Plank"), 55.5f, 0.2f);
         }},
        {2100, "the player rides the plank",
         [](const Dump& d) { EXPECT_EQ(d.Field("Player", "PlayerController", "currentWood"), "Plank/Plank"); }},
        {2260, "and stands on the far bank",
         [](const Dump& d) {
             EXPECT_GT(d.X("Player"), 59.5f);
             EXPECT_GT(d.Y("Player"), 0.7f);
         }},
    };
    for (const Checkpoint& c : checkpoints) {
        SCOPED_TRACE(c.what);
        app::GameOptions o;
        o.headless = true;
        o.replay = "content/replays/Level2-demo.jsonl";
        o.dumpState = (dir / ("dump" + std::to_string(c.frame) + ".json")).string();
        o.dumpAt = c.frame;
        o.frames = c.frame;
        o.dataDir = (dir / "data").string();
        host::Log::SetConsole(false);
        const int code = app::RunGame(o);
        host::Log::SetConsole(true);
        ASSERT_EQ(code, 0);
        std::ifstream in(o.dumpState);
        Dump d{json::parse(in, nullptr, false)};
        ASSERT_FALSE(d.doc.is_discarded());
        ASSERT_EQ(d.doc["frame"], c.frame);
        for (const auto& line : d.doc["log"]) EXPECT_EQ(line["level"], "info") << line["text"];
        c.check(d);
    }
    fs::remove_all(dir);
}

}  // namespace
