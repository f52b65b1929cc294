// Loom, the second level of the second act: the shuttle (a spring to its bar, the scissors to
// its tie, a cage that comes down as a bridge), the heddle (a thread road whose thread opens the
// way to a door's button and then holds the door), the comb (a road's wall between the player and
// the vine that holds the plank over the last gap) and the selvage (two pairs, one thread: the
// warp's opens the way to a door that opens only while the weft's runs through it). The demo's state at the end of each
// puzzle, the crossings tried without their mechanisms, and the orders a newcomer could meet them
// in (see docs/mechanism-audit.md).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ReplayRun.h"

namespace {

using nlohmann::json;
using scenario::Dump;
using scenario::FollowReplay;
using scenario::TempDir;

constexpr const char* kDemo = "content/replays/Loom-demo.jsonl";

// The floor's height and the spots the scene puts things at.
constexpr float kStand = 0.81f;           // the player's centre standing on the floor
constexpr float kShuttleFlag = 2.5f;      // the checkpoint before the shuttle
constexpr float kCombFlag = 31.5f;        // the checkpoint before the comb
constexpr float kSelvageFlag = 44.6f;     // the checkpoint before the selvage
constexpr float kFirstGapLeft = 12.0f;    // the shuttle's gap, 5.5 wide
constexpr float kHeddleWallLeft = 26.4f;  // the heddle's wall

bool OnlyInformation(const Dump& d) {
    for (const auto& line : d.doc["log"])
        if (line["level"] != "info") return false;
    return true;
}

// The demo up to frame `until` (its header and events), then `more` (JSON lines), run headless to
// `frames`; the events in frame order.
Dump Play(const TempDir& tmp, const std::string& name, int until, const std::string& more, int frames) {
    std::ifstream in(kDemo);
    std::string line;
    std::getline(in, line);
    json head = json::parse(line);
    head["frames"] = frames;
    std::vector<json> events;
    while (std::getline(in, line))
        if (!line.empty() && json::parse(line)["frame"].get<int>() <= until) events.push_back(json::parse(line));
    std::istringstream extra(more);
    while (std::getline(extra, line))
        if (!line.empty()) events.push_back(json::parse(line));
    std::stable_sort(events.begin(), events.end(),
                     [](const json& a, const json& b) { return a["frame"].get<int>() < b["frame"].get<int>(); });
    const std::filesystem::path file = tmp.dir / (name + ".jsonl");
    {
        std::ofstream out(file);
        out << head.dump() << "\n";
        for (const json& e : events) out << e.dump() << "\n";
    }
    return scenario::PlayTo(file.string(), tmp.dir / ("data_" + name), tmp.dir / ("dump_" + name + ".json"), frames);
}

json ShuttleCage(const Dump& d) { return d.Fields("Shuttle", "ButtonCage"); }
json HeddleDoor(const Dump& d) { return d.Fields("HeddleDoor", "ButtonDoor"); }

// The shuttle's cage waits on the rail until its bar is bounced and its tie is cut, then runs
// along the rail and comes down into the gap, its top level with the floor on both sides.
TEST(Loom, TheShuttleIsFreedAndComesDownAsABridge) {
    FollowReplay("loom_shuttle", kDemo,
                 {{350, "the bar pressed from a spring: the shuttle shakes against its tie",
                   [](const Dump& d) {
                       EXPECT_EQ(ShuttleCage(d)["isButtonPressed"], true);
                       EXPECT_EQ(ShuttleCage(d)["jamActive"], true);
                       EXPECT_EQ(ShuttleCage(d)["hasMoved"], false);
                       EXPECT_TRUE(d.Active("ShuttleLock"));
                   }},
                  {720, "the tie cut: the cage lies in the gap as a bridge",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("ShuttleLock"));
                       EXPECT_EQ(ShuttleCage(d)["hasMoved"], true);
                       EXPECT_NEAR(d.X("Shuttle/Cage"), 14.75f, 0.01f);
                       EXPECT_NEAR(d.Y("Shuttle/Cage"), -0.5f, 0.01f) << "its top at the floor's height";
                       EXPECT_LT(d.X("Player"), kFirstGapLeft);
                   }}});
}

// The heddle's pair, threaded, removes the wall before the door's button; the same thread holds
// the door: pressed, it shakes, and it rises once the thread is cut.
TEST(Loom, TheHeddlesThreadOpensItsWallAndHoldsItsDoor) {
    FollowReplay("loom_heddle", kDemo,
                 {{1240, "threaded and the button pressed: the door is held",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("Heddle/Wall"));
                       EXPECT_TRUE(d.AnyActive("Heddle/RoadThread"));
                       EXPECT_EQ(HeddleDoor(d)["_buttonPressed"], true);
                       EXPECT_EQ(HeddleDoor(d)["_jamActive"], true);
                       EXPECT_EQ(HeddleDoor(d)["hasMoved"], false);
                   }},
                  {1600, "the thread cut from the road: the door has risen, the wall stays open",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.AnyActive("Heddle/RoadThread"));
                       EXPECT_FALSE(d.Active("Heddle/Wall"));
                       EXPECT_EQ(HeddleDoor(d)["hasMoved"], true);
                       EXPECT_NEAR(d.Y("HeddleDoor/Door"), 4.6f, 0.01f);
                   }}});
}

// The comb's pair threaded, its wall is gone, and an airplane thrown from the brink frees the
// plank: it drops onto the ledges in the gap, level with the floor.
TEST(Loom, AnAirplaneFreesThePlankOnceTheCombIsThreaded) {
    FollowReplay("loom_comb", kDemo,
                 {{2100, "the plank lies in the gap",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("Comb/Wall"));
                       EXPECT_EQ(d.Object("VinePlank/Vine"), nullptr) << "the vine is gone";
                       EXPECT_NEAR(d.X("VinePlank/Plank"), 40.7f, 0.01f);
                       EXPECT_NEAR(d.Y("VinePlank/Plank"), -0.15f, 0.02f) << "its top at the floor's height";
                   }}});
}

// The warp's pair threaded, its wall is gone; the weft's pair threaded from inside (the warp's
// thread goes, there is one), the door's button pressed: the door rises with the weft's thread
// through it.
TEST(Loom, TheSelvageOpensWhileTheWeftsThreadRunsThroughIt) {
    FollowReplay("loom_selvage", kDemo,
                 {{2450, "the warp threaded: the player stands inside its wall",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("Warp/Wall"));
                       EXPECT_GT(d.X("Player"), 51.2f);
                       EXPECT_EQ(d.Field("SelvageDoor", "ButtonDoor", "hasMoved"), false);
                   }},
                  {2600, "the weft threaded and the button pressed: the door is up",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.AnyActive("Weft/RoadThread"));
                       EXPECT_FALSE(d.AnyActive("Warp/RoadThread")) << "one thread at a time";
                       EXPECT_FALSE(d.Active("Warp/Wall")) << "the warp's wall stays open";
                       EXPECT_EQ(d.Field("SelvageDoor", "ButtonDoor", "hasMoved"), true);
                       EXPECT_NEAR(d.Y("SelvageDoor/Door"), 4.6f, 0.01f);
                   }}});
}

// At the end of the demo every mechanism has been used and the end popup offers the next scene.
TEST(Loom, TheDemoEndsAtThePopupWithEveryMechanismUsed) {
    FollowReplay("loom_end", kDemo,
                 {{2800, "at the end popup",
                   [](const Dump& d) {
                       EXPECT_EQ(d.doc["activeScene"], "Loom");
                       EXPECT_EQ(ShuttleCage(d)["hasMoved"], true);
                       EXPECT_EQ(HeddleDoor(d)["hasMoved"], true);
                       EXPECT_FALSE(d.Active("Comb/Wall"));
                       EXPECT_NEAR(d.Y("VinePlank/Plank"), -0.15f, 0.02f);
                       EXPECT_EQ(d.Field("SelvageDoor", "ButtonDoor", "hasMoved"), true);
                       EXPECT_TRUE(d.Active("EndPopup/Card"));
                       EXPECT_EQ(d.Field("EndPopup", "PopupWindow", "nextSceneName"), "")
                           << "the next scene is the build list's";
                       EXPECT_GT(d.X("Player"), 58.0f);
                       EXPECT_EQ(d.Record()["scene"], "Loom");
                       EXPECT_NEAR(d.Record()["px"].get<float>(), kSelvageFlag, 1e-4f);
                       bool music = false;
                       for (const auto& a : d.doc["audio"]) music = music || (a["clip"] == "music_loom" && a["loop"] == true);
                       EXPECT_TRUE(music);
                   }}});
}

struct Case {
    const char* what;
    int until;          // the demo's events up to this frame
    const char* more;   // then these
    int frames;
    std::function<void(const Dump&)> check;
};

// Every crossing tried without its mechanism: a running jump or a spring at each gap, a jump
// under the shuttle's bar, a spring beside the heddle's wall and an airplane thrown from against
// the comb's wall. None gets through; every fall is caught at the flag before the puzzle.
TEST(Loom, NoCrossingGivesWayWithoutItsMechanism) {
    TempDir tmp("loom_crossings");
    const Case cases[] = {
        {"a running jump at the shuttle's gap, the cage still on its way", 390,
         R"({"frame": 400, "event": "joystick", "value": 1.0}
{"frame": 505, "event": "keyDown", "key": "Space"}
{"frame": 525, "event": "keyUp", "key": "Space"}
{"frame": 560, "event": "joystick", "value": 0.0})",
         700,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), kShuttleFlag, 0.05f) << "caught and back at the flag";
             EXPECT_NEAR(d.Y("Player"), kStand, 0.05f);
             EXPECT_NEAR(d.X("Shuttle/Cage"), 9.0f, 0.01f) << "the shuttle back on its rail, to do again";
             EXPECT_TRUE(d.Active("ShuttleLock"));
         }},
        {"a spring at the shuttle's gap", 0,
         R"({"frame": 10, "event": "joystick", "value": 1.0}
{"frame": 330, "event": "joystick", "value": 0.0}
{"frame": 340, "event": "clickUi", "name": "SpringButton"}
{"frame": 355, "event": "touchBegin", "id": 1, "x": 727, "y": 297}
{"frame": 357, "event": "touchMove", "id": 1, "x": 727, "y": 298}
{"frame": 359, "event": "touchEnd", "id": 1, "x": 727, "y": 298}
{"frame": 380, "event": "joystick", "value": 1.0}
{"frame": 390, "event": "keyDown", "key": "Space"}
{"frame": 410, "event": "keyUp", "key": "Space"}
{"frame": 450, "event": "joystick", "value": 0.0})",
         620,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), kShuttleFlag, 0.05f);
             EXPECT_NEAR(d.Y("Player"), kStand, 0.05f);
         }},
        {"jumps under the shuttle's bar", 0,
         R"({"frame": 10, "event": "joystick", "value": 1.0}
{"frame": 200, "event": "joystick", "value": 0.0}
{"frame": 220, "event": "keyDown", "key": "Space"}
{"frame": 240, "event": "keyUp", "key": "Space"}
{"frame": 300, "event": "keyDown", "key": "Space"}
{"frame": 320, "event": "keyUp", "key": "Space"})",
         380,
         [](const Dump& d) { EXPECT_EQ(ShuttleCage(d)["isButtonPressed"], false) << "out of a jump's reach"; }},
        {"a spring at the plank's gap, the comb threaded", 1890,
         R"({"frame": 1900, "event": "joystick", "value": -1.0}
{"frame": 1930, "event": "joystick", "value": 0.0}
{"frame": 1940, "event": "joystick", "value": 1.0}
{"frame": 1943, "event": "joystick", "value": 0.0}
{"frame": 1950, "event": "clickUi", "name": "SpringButton"}
{"frame": 1965, "event": "touchBegin", "id": 1, "x": 721, "y": 297}
{"frame": 1967, "event": "touchMove", "id": 1, "x": 721, "y": 298}
{"frame": 1969, "event": "touchEnd", "id": 1, "x": 721, "y": 298}
{"frame": 1990, "event": "joystick", "value": 1.0}
{"frame": 2060, "event": "joystick", "value": 0.0})",
         2200,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), kCombFlag, 0.05f);
             EXPECT_NEAR(d.Y("Player"), kStand, 0.05f);
         }},
        {"a spring beside the heddle's wall", 950,
         R"({"frame": 960, "event": "joystick", "value": 1.0}
{"frame": 1060, "event": "joystick", "value": 0.0}
{"frame": 1070, "event": "clickUi", "name": "SpringButton"}
{"frame": 1090, "event": "touchBegin", "id": 1, "x": 646, "y": 297}
{"frame": 1092, "event": "touchMove", "id": 1, "x": 646, "y": 298}
{"frame": 1094, "event": "touchEnd", "id": 1, "x": 646, "y": 298}
{"frame": 1110, "event": "joystick", "value": 1.0}
{"frame": 1300, "event": "joystick", "value": 0.0})",
         1300,
         [](const Dump& d) {
             EXPECT_LT(d.X("Player") + 0.35f, kHeddleWallLeft + 0.01f) << "still before the wall";
             EXPECT_EQ(HeddleDoor(d)["_buttonPressed"], false);
         }},
        {"an airplane thrown from against the comb's wall", 1500,
         R"({"frame": 1500, "event": "joystick", "value": 1.0}
{"frame": 1800, "event": "joystick", "value": 0.0}
{"frame": 1810, "event": "clickUi", "name": "AirplaneButton"}
{"frame": 1830, "event": "touchBegin", "id": 1, "x": 832, "y": 270}
{"frame": 1832, "event": "touchMove", "id": 1, "x": 832, "y": 271}
{"frame": 1834, "event": "touchEnd", "id": 1, "x": 832, "y": 271})",
         1960,
         [](const Dump& d) {
             EXPECT_TRUE(d.Active("VinePlank/Vine")) << "the wall stops airplanes too";
             EXPECT_NEAR(d.Y("VinePlank/Plank"), 4.3f, 0.01f);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Dump d = Play(tmp, "crossing" + std::to_string(n++), c.until, c.more, c.frames);
        EXPECT_EQ(d.doc["activeScene"], "Loom");
        EXPECT_TRUE(OnlyInformation(d));
        c.check(d);
    }
}

// The orders a newcomer could meet the mechanisms in: the tie cut before the bar is bounced;
// standing at the brink while the cage comes down (it pushes him back onto the floor, never into
// the gap); the heddle's thread cut before its button is pressed; the comb threaded from inside
// the heddle's room (there is one thread, so the heddle's goes and the door rises); a fall into
// the plank's gap before the plank is down (back at the comb's flag, the comb to thread again);
// the airplane thrown from the very brink, where the plank comes down on the player's head and
// a step back lets it onto its ledges; the weft's pair threaded before the warp's (the warp's
// thread then takes the weft's away, the door shakes when pressed, and threading the weft again
// opens it).
TEST(Loom, NoOrderOfTheMechanismsStrandsThePlayer) {
    TempDir tmp("loom_orders");
    const Case cases[] = {
        {"the tie cut before the bar is bounced", 0,
         R"({"frame": 10, "event": "joystick", "value": 1.0}
{"frame": 150, "event": "joystick", "value": 0.0}
{"frame": 160, "event": "clickUi", "name": "ScissorButton"}
{"frame": 180, "event": "touchBegin", "id": 2, "x": 905, "y": 368}
{"frame": 182, "event": "touchMove", "id": 2, "x": 922, "y": 368}
{"frame": 184, "event": "touchMove", "id": 2, "x": 940, "y": 368}
{"frame": 186, "event": "touchMove", "id": 2, "x": 958, "y": 368}
{"frame": 188, "event": "touchMove", "id": 2, "x": 976, "y": 368}
{"frame": 190, "event": "touchMove", "id": 2, "x": 994, "y": 368}
{"frame": 192, "event": "touchMove", "id": 2, "x": 1012, "y": 368}
{"frame": 194, "event": "touchEnd", "id": 2, "x": 1012, "y": 368}
{"frame": 210, "event": "clickUi", "name": "ScissorButton"}
{"frame": 220, "event": "joystick", "value": 1.0}
{"frame": 230, "event": "joystick", "value": 0.0}
{"frame": 240, "event": "clickUi", "name": "SpringButton"}
{"frame": 260, "event": "touchBegin", "id": 1, "x": 863, "y": 297}
{"frame": 262, "event": "touchMove", "id": 1, "x": 863, "y": 298}
{"frame": 264, "event": "touchEnd", "id": 1, "x": 863, "y": 298}
{"frame": 290, "event": "joystick", "value": 1.0}
{"frame": 380, "event": "joystick", "value": 0.0})",
         760,
         [](const Dump& d) {
             EXPECT_EQ(ShuttleCage(d)["hasMoved"], true);
             EXPECT_NEAR(d.Y("Shuttle/Cage"), -0.5f, 0.01f);
         }},
        {"standing at the brink as the cage comes down", 390,
         R"({"frame": 400, "event": "joystick", "value": 1.0}
{"frame": 504, "event": "joystick", "value": 0.0}
{"frame": 520, "event": "joystick", "value": 0.3}
{"frame": 546, "event": "joystick", "value": 0.0})",
         700,
         [](const Dump& d) {
             EXPECT_NEAR(d.Y("Player"), kStand, 0.05f) << "on the floor, not in the gap";
             EXPECT_LT(d.X("Player"), kFirstGapLeft);
             EXPECT_NEAR(d.Y("Shuttle/Cage"), -0.5f, 0.01f);
         }},
        {"the heddle's thread cut before its button", 1010,
         R"({"frame": 1020, "event": "joystick", "value": -1.0}
{"frame": 1045, "event": "joystick", "value": 0.0}
{"frame": 1060, "event": "clickUi", "name": "ScissorButton"}
{"frame": 1075, "event": "touchBegin", "id": 3, "x": 867, "y": 413}
{"frame": 1077, "event": "touchMove", "id": 3, "x": 870, "y": 390}
{"frame": 1079, "event": "touchMove", "id": 3, "x": 873, "y": 368}
{"frame": 1081, "event": "touchMove", "id": 3, "x": 876, "y": 346}
{"frame": 1083, "event": "touchMove", "id": 3, "x": 879, "y": 323}
{"frame": 1085, "event": "touchMove", "id": 3, "x": 882, "y": 301}
{"frame": 1087, "event": "touchMove", "id": 3, "x": 885, "y": 279}
{"frame": 1089, "event": "touchEnd", "id": 3, "x": 885, "y": 279}
{"frame": 1100, "event": "clickUi", "name": "ScissorButton"}
{"frame": 1110, "event": "joystick", "value": 1.0}
{"frame": 1290, "event": "joystick", "value": 0.0}
{"frame": 1300, "event": "keyDown", "key": "Space"}
{"frame": 1320, "event": "keyUp", "key": "Space"})",
         1420,
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("Heddle/Wall")) << "the wall stays open when its thread is cut";
             EXPECT_EQ(HeddleDoor(d)["hasMoved"], true);
         }},
        {"the comb threaded from the heddle's room", 1200,
         R"({"frame": 1270, "event": "pointerMove", "x": 790, "y": 341}
{"frame": 1270, "event": "pointerDown", "button": 0, "x": 790, "y": 341}
{"frame": 1271, "event": "pointerUp", "button": 0, "x": 790, "y": 341}
{"frame": 1290, "event": "pointerMove", "x": 1075, "y": 341}
{"frame": 1290, "event": "pointerDown", "button": 0, "x": 1075, "y": 341}
{"frame": 1291, "event": "pointerUp", "button": 0, "x": 1075, "y": 341})",
         1400,
         [](const Dump& d) {
             EXPECT_FALSE(d.AnyActive("Heddle/RoadThread")) << "one thread at a time";
             EXPECT_FALSE(d.Active("Comb/Wall"));
             EXPECT_EQ(HeddleDoor(d)["hasMoved"], true);
         }},
        {"the airplane thrown from the very brink: the plank comes down on his head", 1910,
         R"({"frame": 1905, "event": "joystick", "value": 0.5}
{"frame": 1925, "event": "joystick", "value": 0.0}
{"frame": 1945, "event": "touchBegin", "id": 4, "x": 719, "y": 323}
{"frame": 1947, "event": "touchMove", "id": 4, "x": 719, "y": 324}
{"frame": 1949, "event": "touchEnd", "id": 4, "x": 719, "y": 324}
{"frame": 2130, "event": "joystick", "value": -0.5}
{"frame": 2150, "event": "joystick", "value": 0.0})",
         2250,
         [](const Dump& d) {
             EXPECT_NEAR(d.Y("Player"), kStand, 0.05f) << "a step back and he is out from under it";
             EXPECT_NEAR(d.Y("VinePlank/Plank"), -0.15f, 0.02f) << "then it settles on its ledges";
         }},
        {"the weft threaded before the warp: the door shakes until the weft is threaded again", 2240,
         R"({"frame": 2245, "event": "clickUi", "name": "ThreadButton"}
{"frame": 2260, "event": "pointerMove", "x": 898, "y": 466}
{"frame": 2260, "event": "pointerDown", "button": 0, "x": 898, "y": 466}
{"frame": 2261, "event": "pointerUp", "button": 0, "x": 898, "y": 466}
{"frame": 2280, "event": "pointerMove", "x": 1183, "y": 466}
{"frame": 2280, "event": "pointerDown", "button": 0, "x": 1183, "y": 466}
{"frame": 2281, "event": "pointerUp", "button": 0, "x": 1183, "y": 466}
{"frame": 2300, "event": "pointerMove", "x": 542, "y": 341}
{"frame": 2300, "event": "pointerDown", "button": 0, "x": 542, "y": 341}
{"frame": 2301, "event": "pointerUp", "button": 0, "x": 542, "y": 341}
{"frame": 2320, "event": "pointerMove", "x": 827, "y": 341}
{"frame": 2320, "event": "pointerDown", "button": 0, "x": 827, "y": 341}
{"frame": 2321, "event": "pointerUp", "button": 0, "x": 827, "y": 341}
{"frame": 2335, "event": "joystick", "value": 1.0}
{"frame": 2483, "event": "joystick", "value": 0.0}
{"frame": 2495, "event": "keyDown", "key": "Space"}
{"frame": 2515, "event": "keyUp", "key": "Space"}
{"frame": 2570, "event": "pointerMove", "x": 235, "y": 466}
{"frame": 2570, "event": "pointerDown", "button": 0, "x": 235, "y": 466}
{"frame": 2571, "event": "pointerUp", "button": 0, "x": 235, "y": 466}
{"frame": 2590, "event": "pointerMove", "x": 520, "y": 466}
{"frame": 2590, "event": "pointerDown", "button": 0, "x": 520, "y": 466}
{"frame": 2591, "event": "pointerUp", "button": 0, "x": 520, "y": 466})",
         2700,
         [](const Dump& d) {
             EXPECT_EQ(d.Field("SelvageDoor", "ButtonDoor", "hasMoved"), true);
             EXPECT_TRUE(d.AnyActive("Weft/RoadThread"));
             EXPECT_FALSE(d.Active("Warp/Wall"));
         }},
        {"a fall into the plank's gap before the plank is down", 1890,
         R"({"frame": 1900, "event": "joystick", "value": 1.0}
{"frame": 1960, "event": "joystick", "value": 0.0})",
         2100,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), kCombFlag, 0.05f);
             EXPECT_NEAR(d.Y("Player"), kStand, 0.05f);
             EXPECT_TRUE(d.Active("Comb/Wall")) << "the room comes back as it was";
             EXPECT_EQ(d.Field("Comb/PinholeA", "PinholeRoadRepeat", "isConnected"), false);
             EXPECT_TRUE(d.Active("VinePlank/Vine"));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Dump d = Play(tmp, "order" + std::to_string(n++), c.until, c.more, c.frames);
        EXPECT_EQ(d.doc["activeScene"], "Loom");
        EXPECT_TRUE(OnlyInformation(d));
        c.check(d);
    }
}

}  // namespace
