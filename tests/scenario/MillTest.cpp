// The mill, the first level of the second act: its three puzzles as the demo solves them, each
// one tried without its mechanism (a spring alone, an airplane alone, from the wrong place), and
// the orders a newcomer meets them in that could strand him: down into the lane before the door
// is open, a return to the checkpoint after a puzzle was solved (see docs/mechanism-audit.md).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ReplayEvents.h"
#include "ReplayRun.h"

namespace {

using nlohmann::json;
using scenario::Dump;
using scenario::ClickUi;
using scenario::FollowReplay;
using scenario::Joystick;
using scenario::Key;
using scenario::LastCheckpoint;
using scenario::Tap;


constexpr const char* kDemo = "content/replays/Mill-demo.jsonl";

// The demo up to frame `until`, then `more`; `frames` long.
struct OwnReplay : scenario::DemoThen {
    OwnReplay(const std::string& name, int until, std::vector<std::vector<json>> more, int frames)
        : DemoThen(name, kDemo, until, std::move(more), frames) {}
};

bool Moved(const Dump& d, const char* path, const char* type = "ButtonDoor") {
    return d.Field(path, type, "hasMoved") == true;
}

// The shutter and the gate: a spring under the beam bounces the player's head into the button
// there, the shutter opens and the blower's updraft rises; an airplane thrown into it is carried
// up to the gate's button high over the blower and the gate rises into the mill's wall.
TEST(Mill, TheSpringOpensTheShutterAndTheUpdraftCarriesTheAirplaneToTheGate) {
    FollowReplay("mill_gate", kDemo,
                 {{260, "the spring placed under the beam",
                   [](const Dump& d) {
                       EXPECT_FALSE(Moved(d, "Shutter"));
                       EXPECT_FALSE(d.Active("Updraft1"));
                   }},
                  {380, "the head hit the button: the shutter is open and the wind blows",
                   [](const Dump& d) {
                       EXPECT_TRUE(Moved(d, "Shutter"));
                       EXPECT_TRUE(d.Active("Updraft1"));
                       EXPECT_FALSE(Moved(d, "MillGate"));
                   }},
                  {640, "the airplane rode the updraft to the gate's button",
                   [](const Dump& d) {
                       EXPECT_TRUE(Moved(d, "MillGate"));
                       EXPECT_NEAR(d.Y("MillGate/Door"), 5.8f, 0.01f);
                   }},
                  {800, "through the gate", [](const Dump& d) { EXPECT_GT(d.X("Player"), 21.0f); }}});
}

// Thrown into the open updraft from where the demo stands, at steep and shallow angles alike, an
// airplane is carried up to the gate's button: the wind lifts it before its own speed carries it
// out of the side of the updraft (with a weaker wind a steep throw drifted past the button).
TEST(Mill, TheUpdraftCarriesAnAirplaneThrownSteeplyOrShallowToTheGatesButton) {
    const std::vector<std::pair<int, int>> taps = {{655, 430}, {620, 260}, {700, 310}, {740, 260}, {780, 360}};
    for (const auto& [x, y] : taps) {
        const std::string name = "mill_updraft_" + std::to_string(x) + "_" + std::to_string(y);
        SCOPED_TRACE(name);
        const OwnReplay r(name, 459, {{ClickUi(460, "AirplaneButton")}, Tap(480, 2, x, y)}, 660);
        FollowReplay(name + "_run", r.path(),
                     {{660, "the gate rises", [](const Dump& d) { EXPECT_TRUE(Moved(d, "MillGate")); }}});
    }
}

// The sluice door, opened from afar: its button sits on a post over the bank, out of an
// airplane's reach from the bank; from the millstone, reached with a spring, a throw presses it,
// and the door down in the lane rises before the player gets there.
TEST(Mill, FromTheMillstoneAnAirplaneOpensTheSluiceDoorFromAfar) {
    FollowReplay("mill_sluice", kDemo,
                 {{1125, "up on the millstone",
                   [](const Dump& d) {
                       EXPECT_GT(d.Y("Player"), 3.6f);
                       EXPECT_FALSE(Moved(d, "SluiceDoor"));
                   }},
                  {1200, "the airplane hit the button on the post",
                   [](const Dump& d) { EXPECT_TRUE(Moved(d, "SluiceDoor")); }},
                  {1480, "through the sluice door, by the hoist's checkpoint",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 40.0f);
                       EXPECT_NEAR(d.Y("SluiceDoor/Door"), 5.8f, 0.01f);
                       EXPECT_EQ(d.Record()["scene"], "Mill");
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 43.5f);
                   }}});
}

// The hoist and the loft: an airplane on the blower's button starts its updraft, one thrown into
// the updraft reaches the hoist's button and the plank comes down halfway up the loft's face;
// a spring to the plank, a spring from the plank, and the player stands on the loft where the
// end popup waits.
TEST(Mill, TheBlowerLetsTheHoistDownAndTwoSpringsReachTheLoft) {
    FollowReplay("mill_hoist", kDemo,
                 {{1550, "the blower started, the hoist still up",
                   [](const Dump& d) {
                       EXPECT_TRUE(Moved(d, "Blower/BlowerButton", "ButtonBlower"));
                       EXPECT_TRUE(d.Active("Blower/Updraft"));
                       EXPECT_FALSE(Moved(d, "Hoist"));
                       EXPECT_NEAR(d.Y("Hoist/Plank"), 5.9f, 0.01f);
                   }},
                  {1760, "the airplane rode the updraft to the hoist's button: the plank is down",
                   [](const Dump& d) {
                       EXPECT_TRUE(Moved(d, "Hoist"));
                       EXPECT_NEAR(d.Y("Hoist/Plank"), 1.9f, 0.01f);
                   }},
                  {1885, "sprung onto the plank",
                   [](const Dump& d) { EXPECT_NEAR(d.Y("Player"), 2.84f, 0.05f); }},
                  {2290, "sprung onto the loft, at the race's flag",
                   [](const Dump& d) {
                       EXPECT_GT(d.Y("Player"), 4.8f);
                       EXPECT_GT(d.X("Player"), 66.5f);
                       EXPECT_FALSE(d.Active("EndPopup/Card")) << "the end waits past the race";
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 66.5f);
                   }}});
}

// The grain bin over the mill race: cut loose from its tether, the trolley runs down the rail and
// carries the bin out over the race; the bin's own rope cut, it drops across the race, flush with
// the far bank and higher than a jump from the loft; a spring on the loft bounces the player onto
// it, and over it he walks to the far bank, where the end popup waits.
TEST(Mill, TheTrolleyCarriesTheGrainBinOutAndItsDropBridgesTheRace) {
    FollowReplay("mill_race", kDemo,
                 {{2290, "at the loft's edge: the bin hangs over the far bank",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("GrainBin/Tether"));
                       EXPECT_TRUE(d.Active("GrainBin/Rope"));
                       EXPECT_NEAR(d.X("GrainBin/Bin"), 78.4f, 0.01f);
                       EXPECT_NEAR(d.Y("GrainBin/Bin"), 7.9f, 0.01f);
                   }},
                  {2380, "the tether cut: the trolley has run the bin out over the race",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("GrainBin/Tether"));
                       EXPECT_NEAR(d.X("GrainBin/Trolley"), 72.0f, 0.01f);
                       EXPECT_NEAR(d.X("GrainBin/Bin"), 73.4f, 0.01f);
                       EXPECT_NEAR(d.Y("GrainBin/Bin"), 6.9f, 0.01f) << "still hanging, over the player's head";
                   }},
                  {2520, "the rope cut: the bin lies across the race, flush with the far bank",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("GrainBin/Rope"));
                       EXPECT_NEAR(d.X("GrainBin/Bin"), 73.4f, 0.01f);
                       EXPECT_NEAR(d.Y("GrainBin/Bin"), 5.1f, 0.01f);
                   }},
                  {2900, "sprung onto the bin and over it to the far bank: the end popup",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 78.0f);
                       EXPECT_GT(d.Y("Player"), 6.2f);
                       EXPECT_TRUE(d.Active("EndPopup/Card"));
                       EXPECT_EQ(d.Field("EndPopup", "PopupWindow", "nextSceneName"), "")
                           << "the scene after the mill in the build list";
                   }}});
}

// The race gives way only to the bin. A spring from the loft carries the player about four along
// and the race is 5.8 wide: he drops into the water and is back at the race's flag, the bin still
// up. With the bin down, 1.5 higher than the loft, a jump from the loft stops at its side.
TEST(Mill, TheRaceGivesWayToNeitherASpringAloneNorAJumpOntoTheBin) {
    struct Case {
        const char* name;
        int until;
        std::vector<std::vector<json>> more;
        int frames;
        std::function<void(const Dump&)> check;
    };
    const std::vector<Case> cases = {
        {"mill_race_spring_from_the_loft", 2290,
         {{Joystick(2291, -1.0), Joystick(2320, 0.0), Joystick(2322, 1.0), Joystick(2324, 0.0),
           ClickUi(2330, "SpringButton")},
          Tap(2345, 12, 640, 400), {Joystick(2360, 1.0), Joystick(2440, 0.0)}},
         2560,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), 66.5f, 0.6f) << "caught by the race, back at its flag";
             EXPECT_NEAR(d.Y("GrainBin/Bin"), 7.9f, 0.01f);
             EXPECT_FALSE(d.Active("EndPopup/Card"));
         }},
        {"mill_race_jump_onto_the_bin", 2420,
         {{Joystick(2480, -1.0), Joystick(2500, 1.0), ClickUi(2520, "JumpButton"), ClickUi(2560, "JumpButton")}},
         2660,
         [](const Dump& d) {
             EXPECT_LT(d.X("Player"), 70.65f) << "against the bin's side";
             EXPECT_LT(d.Y("Player"), 5.5f);
             EXPECT_FALSE(d.Active("EndPopup/Card"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnReplay r(c.name, c.until, c.more, c.frames);
        FollowReplay(std::string(c.name) + "_run", r.path(), {{c.frames, c.name, c.check}});
    }
}

// Leaving the race mid-way never strands the player: a return to the race's flag with the bin run
// out but not dropped (as after a fall into the race) brings the bin back up on its tether, and
// the demo's two cuts bring it down across the race again.
TEST(Mill, AfterLeavingTheRaceMidWayTheBinComesDownAgain) {
    std::vector<json> cuts;
    {
        std::ifstream in(kDemo);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json e = json::parse(line);
            const int f = e["frame"].get<int>();
            if (f < 2275 || f > 2420) continue;
            e["frame"] = f + 400;
            cuts.push_back(e);
        }
    }
    const OwnReplay again("mill_race_again", 2380,
                          {LastCheckpoint(2390), {Joystick(2600, 1.0), Joystick(2669, 0.0)}, cuts}, 2920);
    FollowReplay("mill_race_again_run", again.path(),
                 {{2590, "back at the race's flag: the bin up on its tether again",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 66.5f, 0.05f);
                       EXPECT_TRUE(d.Active("GrainBin/Tether"));
                       EXPECT_NEAR(d.X("GrainBin/Bin"), 78.4f, 0.01f);
                       EXPECT_NEAR(d.Y("GrainBin/Bin"), 7.9f, 0.01f);
                   }},
                  {2920, "both cuts again: the bin across the race",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("GrainBin/Bin"), 73.4f, 0.01f);
                       EXPECT_NEAR(d.Y("GrainBin/Bin"), 5.1f, 0.01f);
                   }}});
}

// No puzzle gives way to what it does not ask for. At the gate: a spring under its button does
// not bring the head up to it and an airplane thrown at it with the shutter closed falls short.
// At the sluice: from the bank, below the post, an airplane passes under the button's bracket
// and a spring bumps the head on the bracket. At the loft: a spring from the lane does not lift
// the player onto it.
TEST(Mill, NoPuzzleGivesWayToASpringOrAnAirplaneAlone) {
    struct Case {
        const char* name;
        int until;
        std::vector<std::vector<json>> more;
        int frames;
        std::function<void(const Dump&)> check;
    };
    const std::vector<Case> cases = {
        {"mill_gate_alone", 216,
         {{Joystick(222, 1.0), Joystick(356, 0.0), ClickUi(362, "SpringButton")}, Tap(377, 11, 700, 400),
          {Joystick(392, 1.0), Joystick(408, 0.0), Joystick(452, -1.0), Joystick(472, 0.0),
           ClickUi(492, "AirplaneButton")},
          Tap(512, 12, 640, 465)},
         700,
         [](const Dump& d) {
             EXPECT_FALSE(Moved(d, "Shutter"));
             EXPECT_FALSE(Moved(d, "MillGate"));
             EXPECT_LT(d.X("Player"), 19.0f) << "still before the gate";
         }},
        {"mill_sluice_from_the_bank", 1125,
         {{Joystick(1126, 1.0), Joystick(1140, 0.0), ClickUi(1150, "AirplaneButton")}, Tap(1170, 13, 640, 465),
          {ClickUi(1220, "SpringButton")}, Tap(1240, 14, 700, 400), {Joystick(1255, 1.0), Joystick(1272, 0.0)}},
         1380,
         [](const Dump& d) {
             EXPECT_FALSE(Moved(d, "SluiceDoor"));
             EXPECT_LT(d.X("Player"), 36.5f);
         }},
        {"mill_loft_from_the_lane", 1480,
         {{Joystick(1481, 1.0), ClickUi(1523, "JumpButton"), Joystick(1679, 0.0), ClickUi(1690, "SpringButton")},
          Tap(1705, 15, 700, 400), {Joystick(1720, 1.0)}},
         1900,
         [](const Dump& d) {
             EXPECT_FALSE(Moved(d, "Hoist"));
             EXPECT_LT(d.X("Player"), 57.5f) << "against the loft's face";
             EXPECT_LT(d.Y("Player"), 4.0f) << "bouncing below its top";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnReplay r(c.name, c.until, c.more, c.frames);
        FollowReplay(std::string(c.name) + "_run", r.path(), {{c.frames, c.name, c.check}});
    }
}

// Down into the lane before the sluice door is open: the door stays shut and the bank is too
// high to jump, but a spring placed at its foot bounces the player back up onto it.
TEST(Mill, DownInTheLaneTooEarlyASpringLeadsBackToTheBank) {
    const OwnReplay r("mill_lane_early", 1125,
                      {{Joystick(1130, 1.0), Joystick(1248, 0.0), Joystick(1258, -1.0), Joystick(1270, 0.0)},
                       Tap(1300, 9, 500, 400),
                       {Joystick(1320, -1.0), Joystick(1380, 0.0)}},
                      1440);
    FollowReplay("mill_lane_early_run", r.path(),
                 {{1290, "in the lane, the door shut",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
                       EXPECT_GT(d.X("Player"), 36.5f);
                       EXPECT_FALSE(Moved(d, "SluiceDoor"));
                   }},
                  {1440, "back on the bank",
                   [](const Dump& d) {
                       EXPECT_LT(d.X("Player"), 36.5f);
                       EXPECT_NEAR(d.Y("Player"), 2.46f, 0.05f);
                   }}});
}

// Back to a checkpoint after a puzzle was solved: the scene comes back as it began, the player
// at the checkpoint, and the puzzle can be solved again. Before the gate, with the shutter and the
// gate open: both shut again, and the demo's own moves open them once more. By the hoist, with
// the plank down: it is up again and the blower stopped; two airplanes bring it down again.
TEST(Mill, AfterAReturnToTheCheckpointThePuzzleCanBeSolvedAgain) {
    std::vector<json> again;
    {
        std::ifstream in(kDemo);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json e = json::parse(line);
            if (e["frame"].get<int>() > 484) break;
            e["frame"] = e["frame"].get<int>() + 720;
            again.push_back(e);
        }
    }
    const OwnReplay gate("mill_gate_again", 559, {{Joystick(560, 0.0)}, LastCheckpoint(580), again}, 1300);
    FollowReplay("mill_gate_again_run", gate.path(),
                 {{720, "back at the start, everything shut",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), -4.6f, 0.05f);
                       EXPECT_FALSE(Moved(d, "Shutter"));
                       EXPECT_FALSE(d.Active("Updraft1"));
                       EXPECT_NEAR(d.Y("MillGate/Door"), 1.8f, 0.01f);
                   }},
                  {1300, "shutter and gate opened again",
                   [](const Dump& d) {
                       EXPECT_TRUE(Moved(d, "Shutter"));
                       EXPECT_TRUE(Moved(d, "MillGate"));
                   }}});

    const OwnReplay hoist("mill_hoist_again", 1760,
                          {{Joystick(1761, 0.0)}, LastCheckpoint(1770),
                           {Joystick(1920, 1.0), Joystick(1970, 0.0), ClickUi(1980, "AirplaneButton")},
                           Tap(1995, 16, 700, 242), Tap(2065, 17, 600, 340)},
                          2200);
    FollowReplay("mill_hoist_again_run", hoist.path(),
                 {{1910, "back by the hoist: the plank up, the blower still",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 43.5f, 0.05f);
                       EXPECT_NEAR(d.Y("Hoist/Plank"), 5.9f, 0.01f);
                       EXPECT_FALSE(d.Active("Blower/Updraft"));
                       EXPECT_NEAR(d.Y("SluiceDoor/Door"), 1.8f, 0.01f) << "shut behind the player";
                   }},
                  {2200, "the blower and the hoist again",
                   [](const Dump& d) {
                       EXPECT_TRUE(Moved(d, "Blower/BlowerButton", "ButtonBlower"));
                       EXPECT_TRUE(Moved(d, "Hoist"));
                   }}});
}

}  // namespace
