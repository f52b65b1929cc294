// The harbour, the last level of the second act: its two puzzles as the demo solves them (the
// ferry car sent over the slipway by an airplane on its button and the road's thread; the plank
// a vine holds over the basin, freed by an airplane, floated to the jetty and sprung from), each
// tried without its mechanism, and the orders a newcomer meets them in that could strand him: a
// car that left without him, a jump off it half-way, a return to the basin's checkpoint after the
// plank was freed, standing on the car's button (see docs/mechanism-audit.md).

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
using scenario::ClickObject;
using scenario::ClickUi;
using scenario::FollowReplay;
using scenario::Joystick;
using scenario::Key;
using scenario::Tap;

namespace fs = std::filesystem;

constexpr const char* kDemo = "content/replays/Harbour-demo.jsonl";

// The demo's events from frame `from` to `until`, moved by `shift` frames.
std::vector<json> DemoPart(int from, int until, int shift) {
    std::vector<json> part;
    std::ifstream in(kDemo);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        json e = json::parse(line);
        const int f = e["frame"].get<int>();
        if (f < from || f > until) continue;
        e["frame"] = f + shift;
        part.push_back(e);
    }
    return part;
}

// The demo up to frame `until`, then `more`; `frames` long. Written below a temporary folder.
class OwnReplay {
public:
    OwnReplay(const std::string& name, int until, std::vector<std::vector<json>> more, int frames)
        : dir_(name), path_(dir_.dir / (name + ".jsonl")) {
        std::ofstream out(path_);
        out << json{{"format", "paperstitch-replay"}, {"version", 1}, {"scene", "Harbour"}, {"seed", 1},
                    {"width", 1280}, {"height", 720}, {"frames", frames}}
                   .dump()
            << "\n";
        if (until > 0)
            for (const json& e : DemoPart(0, until, 0)) out << e.dump() << "\n";
        for (const auto& group : more)
            for (const json& e : group) out << e.dump() << "\n";
    }
    std::string path() const { return path_.string(); }

private:
    scenario::TempDir dir_;
    fs::path path_;
};

bool CarPressed(const Dump& d) { return d.Field("CarRig/CarButton", "ButtonCar", "_buttonRealPressed") == true; }
bool CarDriving(const Dump& d) { return d.Field("CarRig/CarButton", "ButtonCar", "_sequenceStarted") == true; }

// The car as the scene begins: in its pocket by the near quay, its button up, the road unthreaded.
void CarAtHome(const Dump& d) {
    EXPECT_NEAR(d.X("CarRig/Car"), 8.0f, 0.01f);
    EXPECT_NEAR(d.Y("CarRig/Car"), 0.0f, 0.01f);
    EXPECT_FALSE(CarPressed(d));
    EXPECT_EQ(d.Field("SlipRoad/PinholeA", "PinholeRoadRepeat", "isConnected"), false);
    EXPECT_TRUE(d.Active("SlipRoad/Wall"));
}

// The winch's bar is pressed once it has sunk from 5.15 towards 5.35.
bool BarPressed(const Dump& d) { return d.Y("Gangway/Bar") > 5.3f; }

// The gangway as the scene begins: stowed on the jetty, the winch's bar up, its line unthreaded.
void GangwayStowed(const Dump& d) {
    EXPECT_NEAR(d.X("Gangway/Deck"), 47.2f, 0.01f);
    EXPECT_FALSE(BarPressed(d));
    EXPECT_FALSE(d.Active("WinchRoad/RoadThread"));
}

// The plank as the scene begins: held high over the basin by its vine.
void PlankOnItsVine(const Dump& d) {
    EXPECT_TRUE(d.Active("VinePlank/Vine"));
    EXPECT_NEAR(d.X("VinePlank/Plank"), 32.9f, 0.01f);
    EXPECT_NEAR(d.Y("VinePlank/Plank"), 4.1f, 0.01f);
}

// The slipway: an airplane from the quay hits the car's button (the car waits), the player gets
// onto its roof and threads the road's pinholes over the water; the road's wall goes, the car
// drives over the slipway with the player standing on it and stops on the far quay's edge.
TEST(Harbour, TheRoadsThreadSendsTheFerryCarOverTheSlipwayWithThePlayerOnIt) {
    FollowReplay("harbour_car", kDemo,
                 {{330, "the airplane hit the car's button: the car waits for the thread",
                   [](const Dump& d) {
                       EXPECT_TRUE(CarPressed(d));
                       EXPECT_FALSE(CarDriving(d));
                       EXPECT_TRUE(d.Active("CarRig/Wind"));
                       EXPECT_NEAR(d.X("CarRig/Car"), 8.0f, 0.01f);
                   }},
                  {375, "on the car's roof",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 1.31f, 0.05f);
                       EXPECT_NEAR(d.X("Player"), 8.0f, 1.2f);
                   }},
                  {420, "the road threaded: its wall gone, the car driving",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("SlipRoad/RoadThread"));
                       EXPECT_FALSE(d.Active("SlipRoad/Wall"));
                       EXPECT_TRUE(CarDriving(d));
                   }},
                  {650, "half-way over the water, the player riding",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("CarRig/Car"), 13.0f);
                       EXPECT_NEAR(d.X("Player"), d.X("CarRig/Car"), 1.2f);
                       EXPECT_NEAR(d.Y("Player"), 1.86f, 0.05f) << "standing on the roof";
                   }},
                  {960, "off the car on the far quay, past its checkpoint",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("CarRig/Car"), 20.6f, 0.01f);
                       EXPECT_GT(d.X("Player"), 24.0f);
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 23.0f);
                   }}});
}

// The basin: the vine hangs too high for an airplane from the quay, and the crates at the brink
// too high for a jump. A spring at their foot bounces the player up onto them, and from there an
// airplane frees the plank; it drops into the water, floats and drifts on to the jetty's face; the
// player steps down onto it, places a spring on the floating wood and bounces up onto the jetty.
TEST(Harbour, AnAirplaneFreesThePlankAndASpringOnTheFloatingWoodReachesTheJetty) {
    FollowReplay("harbour_plank", kDemo,
                 {{1130, "up on the crates by a spring",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 2.31f, 0.05f);
                       EXPECT_GT(d.X("Player"), 28.6f);
                       PlankOnItsVine(d);
                   }},
                  {1290, "an airplane from the crates: the vine is gone, the plank in the water",
                   [](const Dump& d) {
                       EXPECT_EQ(d.Object("VinePlank/Vine"), nullptr);
                       EXPECT_LT(d.Y("VinePlank/Plank"), 0.2f);
                   }},
                  {1340, "the plank has drifted to the jetty and floats there",
                   [](const Dump& d) {
                       EXPECT_EQ(d.Field("VinePlank/Plank", "EntangledObject", "startMove"), true);
                       EXPECT_NEAR(d.X("VinePlank/Plank"), 33.2f, 0.1f);
                       EXPECT_NEAR(d.Y("VinePlank/Plank"), -0.15f, 0.06f);
                   }},
                  {1419, "on the plank, a spring on the wood beside",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.06f);
                       EXPECT_GT(d.X("Player"), 31.5f);
                       ASSERT_NE(d.Object("Spring"), nullptr) << "the spring stands on the floating wood";
                       EXPECT_NEAR(d.Y("Spring"), 0.0f, 0.08f);
                   }},
                  {1610, "up on the jetty",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 36.0f);
                       EXPECT_NEAR(d.Y("Player"), 2.41f, 0.05f);
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 39.0f);
                   }}});
}

// The dock: under the winch's bar the player places a spring and walks onto it; the bounce's head
// presses the bar, and the gangway shakes where it lies stowed on the jetty until the winch's line
// is threaded; then it runs out over the dock, flush with the jetty and the pier, and the player
// walks over it onto the pier, past its checkpoint, to the end popup.
TEST(Harbour, TheWinchsBarAndItsLineRunTheGangwayOutOverTheDock) {
    FollowReplay("harbour_gangway", kDemo,
                 {{1790, "the bar pressed from the spring's bounce: the gangway waits for the line",
                   [](const Dump& d) {
                       EXPECT_TRUE(BarPressed(d));
                       EXPECT_NEAR(d.X("Gangway/Deck"), 47.2f, 0.06f) << "jammed, shaking where it lies";
                       EXPECT_EQ(d.Field("Gangway", "ButtonCage", "hasMoved"), false);
                       EXPECT_LT(d.X("Player"), 50.4f) << "still on the jetty";
                   }},
                  {2100, "the line threaded: the gangway over the dock, flush with the jetty and the pier",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("WinchRoad/RoadThread"));
                       EXPECT_EQ(d.Field("Gangway", "ButtonCage", "hasMoved"), true);
                       EXPECT_NEAR(d.X("Gangway/Deck"), 53.4f, 0.01f);
                       EXPECT_NEAR(d.Y("Gangway/Deck"), 1.45f, 0.01f);
                   }},
                  {2500, "over the gangway on the pier; the end popup leads on to the next scene",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 58.8f);
                       EXPECT_NEAR(d.Y("Player"), 2.41f, 0.05f);
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 58.8f);
                       EXPECT_TRUE(d.Active("EndPopup/Card"));
                       EXPECT_EQ(d.Field("EndPopup", "PopupWindow", "nextSceneName"), "")
                           << "the scene after the harbour in the build list";
                       EXPECT_EQ(d.Record()["scene"], "Harbour");
                   }}});
}

// No crossing gives way to what it does not ask for. At the slipway: the car with its button hit
// but the road unthreaded stays, and so does the car with the road threaded but its button never
// hit; a spring at the brink falls into the water (it goes under, the player after it, back at
// the car's checkpoint). At the basin: a running jump does not get onto the crates; an airplane
// from the quay, at their face or further back, never reaches the vine; a spring walked onto with
// the joystick held, and a spring on the crates, put the head against the hanging plank's
// underside and the player into the water, back at the basin's checkpoint with the plank still
// hanging. At the dock: a running jump and a spring fall short, back at the jetty's checkpoint; a
// jump under the winch's bar falls short of it; the bar without the line, or the line without the
// bar, leave the gangway stowed.
TEST(Harbour, NoCrossingGivesWayWithoutItsMechanism) {
    struct Case {
        const char* name;
        int until;
        std::vector<std::vector<json>> more;
        int frames;
        std::function<void(const Dump&)> check;
    };
    const std::vector<Case> cases = {
        {"harbour_car_unthreaded", 355, {}, 800,
         [](const Dump& d) {
             EXPECT_TRUE(CarPressed(d));
             EXPECT_NEAR(d.X("CarRig/Car"), 8.0f, 0.01f) << "the car waits for the thread";
             EXPECT_TRUE(d.Active("SlipRoad/Wall"));
             EXPECT_LT(d.X("Player"), 10.4f);
         }},
        {"harbour_car_not_pressed", 0,
         {{Joystick(10, 1.0), Joystick(200, 0.0), Joystick(270, 1.0), ClickUi(300, "JumpButton"), Joystick(355, 0.0),
           ClickUi(380, "ThreadButton"), ClickObject(390, "PinholeA"), ClickObject(400, "PinholeB")}},
         800,
         [](const Dump& d) {
             EXPECT_FALSE(d.Active("SlipRoad/Wall")) << "threaded";
             EXPECT_FALSE(CarPressed(d));
             EXPECT_NEAR(d.X("CarRig/Car"), 8.0f, 0.01f) << "only an airplane on its button starts it";
             EXPECT_LT(d.X("Player"), 10.4f);
         }},
        {"harbour_spring_at_the_slipway", 0,
         {{Joystick(10, 1.0), ClickUi(235, "JumpButton"), Joystick(322, 0.0), ClickUi(330, "SpringButton")},
          Tap(345, 3, 700, 400),
          {Joystick(360, 1.0), Joystick(400, 0.0)}},
         500,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), 2.5f, 0.05f) << "back at the car's checkpoint";
             CarAtHome(d);
         }},
        {"harbour_jump_at_the_crates", 950, {{Joystick(951, 1.0), ClickUi(960, "JumpButton"), Joystick(1040, 0.0)}},
         1100,
         [](const Dump& d) {
             EXPECT_LT(d.X("Player"), 28.6f) << "the crates stand higher than a jump";
             EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
             PlankOnItsVine(d);
         }},
        {"harbour_airplane_from_the_quay", 950, {{Joystick(951, 0.0), ClickUi(970, "AirplaneButton")}, Tap(990, 2, 800, 550)},
         1150, [](const Dump& d) { PlankOnItsVine(d); }},
        {"harbour_airplane_from_further_back", 950,
         {{Joystick(951, -1.0), Joystick(990, 1.0), Joystick(993, 0.0), ClickUi(1000, "AirplaneButton")},
          Tap(1020, 2, 800, 550)},
         1150, [](const Dump& d) { PlankOnItsVine(d); }},
        {"harbour_spring_from_the_crates", 1146,
         {{Joystick(1150, -1.0), Joystick(1165, 1.0), Joystick(1168, 0.0)}, Tap(1180, 5, 700, 400),
          {Joystick(1200, 1.0), Joystick(1300, 0.0)}},
         1450,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), 23.0f, 0.05f) << "the plank's underside stops the bounce: into the water";
             PlankOnItsVine(d);
         }},
        {"harbour_spring_at_the_basin", 960,
         {{Joystick(1000, 1.0), Joystick(1024, 0.0), ClickUi(1030, "SpringButton")},
          Tap(1045, 5, 700, 400),
          {Joystick(1060, 1.0), Joystick(1200, 0.0)}},
         1400,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), 23.0f, 0.05f) << "back at the basin's checkpoint";
             PlankOnItsVine(d);
         }},
        {"harbour_jump_at_the_dock", 1647, {{ClickUi(1776, "JumpButton"), Joystick(1830, 0.0)}}, 1950,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), 39.0f, 0.05f) << "back at the jetty's checkpoint";
             GangwayStowed(d);
         }},
        {"harbour_spring_at_the_dock", 1647,
         {{Joystick(1740, 0.0)}, Tap(1755, 4, 700, 400), {Joystick(1770, 1.0), Joystick(1900, 0.0)}}, 2050,
         [](const Dump& d) {
             EXPECT_NEAR(d.X("Player"), 39.0f, 0.05f) << "back at the jetty's checkpoint";
             GangwayStowed(d);
         }},
        {"harbour_jump_under_the_bar", 1648, {{ClickUi(1680, "JumpButton")}}, 1760,
         [](const Dump& d) { EXPECT_FALSE(BarPressed(d)) << "the head falls short of the bar"; }},
        {"harbour_bar_without_the_line", 1790, {}, 2200,
         [](const Dump& d) {
             EXPECT_TRUE(BarPressed(d));
             EXPECT_NEAR(d.X("Gangway/Deck"), 47.2f, 0.06f) << "the gangway waits for its line";
             EXPECT_EQ(d.Field("Gangway", "ButtonCage", "hasMoved"), false);
         }},
        {"harbour_line_without_the_bar", 1648,
         {{ClickUi(1680, "ThreadButton"), ClickObject(1695, "WinchPinA"), ClickObject(1710, "WinchPinB")}}, 2000,
         [](const Dump& d) {
             EXPECT_TRUE(d.Active("WinchRoad/RoadThread"));
             EXPECT_NEAR(d.X("Gangway/Deck"), 47.2f, 0.01f) << "only the bar starts the winch";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnReplay r(c.name, c.until, c.more, c.frames);
        FollowReplay(std::string(c.name) + "_run", r.path(), {{c.frames, c.name, c.check}});
    }
}

// A car that left without the player: its button hit and the road threaded from the quay, it
// crosses alone. The slipway is too wide for anything but the car, and the water brings the
// player back to the car's checkpoint with the scene as it began: the car in its pocket, its
// button up, the road to thread again. The demo's own moves then take him over on it.
TEST(Harbour, ACarThatLeftWithoutThePlayerComesBackThroughTheWater) {
    std::vector<json> again = DemoPart(210, 420, 820);
    const OwnReplay r("harbour_missed_car", 260,
                      {{ClickUi(280, "ThreadButton"), ClickObject(290, "PinholeA"), ClickObject(300, "PinholeB"),
                        ClickUi(312, "ThreadButton"), Joystick(700, 1.0), ClickUi(810, "JumpButton"), Joystick(870, 0.0),
                        Joystick(1000, 1.0), Joystick(1020, 0.0)},
                       again},
                      1620);
    FollowReplay("harbour_missed_car_run", r.path(),
                 {{700, "the car is over the slipway, the player still on the near quay",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("CarRig/Car"), 20.6f, 0.01f);
                       EXPECT_LT(d.X("Player"), 5.0f);
                   }},
                  {990, "into the water: back at the car's checkpoint, the car home again",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 2.5f, 0.05f);
                       CarAtHome(d);
                   }},
                  {1620, "over the slipway on the car this time",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("CarRig/Car"), 20.6f, 0.01f);
                       EXPECT_NEAR(d.X("Player"), 20.6f, 1.2f);
                       EXPECT_NEAR(d.Y("Player"), 1.86f, 0.05f);
                   }}});
}

// Off the car half-way over the slipway: a fall into the water, back at the car's checkpoint with
// the car home again and its button up, to be sent over once more.
TEST(Harbour, AJumpOffTheCarHalfWayComesBackToTheCarAtHome) {
    const OwnReplay r("harbour_off_the_car", 420, {{Joystick(500, 1.0), ClickUi(505, "JumpButton"), Joystick(560, 0.0)}},
                      700);
    FollowReplay("harbour_off_the_car_run", r.path(),
                 {{540, "off the car over the water",
                   [](const Dump& d) {
                       EXPECT_TRUE(CarDriving(d));
                       EXPECT_GT(d.X("Player"), 10.4f);
                   }},
                  {700, "back at the car's checkpoint",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 2.5f, 0.05f);
                       CarAtHome(d);
                   }}});
}

// Leaving mid-way, with the plank freed and floating by the jetty (the pause menu's "Last
// checkpoint"; the plank lies 0.8 from the crates' face and 0.4 from the jetty's): the scene comes
// back at the basin's checkpoint with the plank on its vine again, and the demo's moves up the
// crates and at the vine free it again.
TEST(Harbour, BackAtTheBasinsCheckpointThePlankHangsAgainForAnotherAirplane) {
    const OwnReplay r("harbour_basin_again", 1250,
                      {{Key(1260, "Down", "Escape"), Key(1262, "Up", "Escape"), ClickUi(1340, "CheckpointButton"),
                        Joystick(1440, 1.0)},
                       DemoPart(951, 1184, 609)},
                      1950);
    FollowReplay("harbour_basin_again_run", r.path(),
                 {{1420, "back at the basin's checkpoint, the plank on its vine",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 23.0f, 0.05f);
                       PlankOnItsVine(d);
                   }},
                  {1950, "freed again, floating by the jetty",
                   [](const Dump& d) {
                       EXPECT_EQ(d.Object("VinePlank/Vine"), nullptr);
                       EXPECT_NEAR(d.X("VinePlank/Plank"), 33.2f, 0.1f);
                       EXPECT_LT(d.Y("VinePlank/Plank"), 0.0f);
                   }}});
}

// Walking onto the car's button and up against the car: the button lies flush in a sill of
// ground, so the player stands on ground there and jumps up onto the roof (on the bare button he
// could not jump, and the car's side held him).
TEST(Harbour, StandingOnTheCarsButtonThePlayerCanStillJumpOntoTheCar) {
    const OwnReplay r("harbour_on_the_button", 0,
                      {{Joystick(10, 1.0), Joystick(300, 0.0), ClickUi(320, "JumpButton"), Joystick(322, 1.0),
                        Joystick(380, 0.0)}},
                      420);
    FollowReplay("harbour_on_the_button_run", r.path(),
                 {{300, "against the car's side, over its button",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 6.45f, 0.1f);
                       EXPECT_EQ(d.Field("Player", "PlayerController", "isGrounded"), true);
                   }},
                  {420, "jumped over the car onto the quay's brink beyond",
                   [](const Dump& d) { EXPECT_GT(d.X("Player"), 8.0f); }}});
}

// The winch's two in the other order, the line threaded first and the bar hit after, run the
// gangway out as well; and a return to the jetty's checkpoint once it is out (the pause menu's
// "Last checkpoint") brings it back stowed, to be run out again by the demo's own moves.
TEST(Harbour, TheGangwayRunsOutInEitherOrderAndAgainAfterAReturnToTheCheckpoint) {
    {
        const OwnReplay r("harbour_line_first", 1648,
                          {{ClickUi(1680, "ThreadButton"), ClickObject(1695, "WinchPinA"), ClickObject(1710, "WinchPinB"),
                            ClickUi(1730, "SpringButton")},
                           Tap(1750, 4, 700, 400),
                           {Joystick(1775, 1.0), Joystick(1787, 0.0)}},
                          2150);
        FollowReplay("harbour_line_first_run", r.path(),
                     {{2150, "the bar hit after the line: the gangway is out",
                       [](const Dump& d) {
                           EXPECT_TRUE(BarPressed(d));
                           EXPECT_NEAR(d.X("Gangway/Deck"), 53.4f, 0.01f);
                       }}});
    }
    const OwnReplay r("harbour_dock_again", 2100,
                      {{Joystick(2105, 0.0)}, scenario::LastCheckpoint(2110),
                       {Joystick(2300, 1.0), Joystick(2397, 0.0), ClickUi(2410, "SpringButton")},
                       Tap(2430, 5, 700, 400),
                       {Joystick(2455, 1.0), Joystick(2467, 0.0), ClickUi(2560, "ThreadButton"),
                        ClickObject(2575, "WinchPinA"), ClickObject(2590, "WinchPinB")}},
                      2900);
    FollowReplay("harbour_dock_again_run", r.path(),
                 {{2290, "back at the jetty's checkpoint, the gangway stowed again",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 39.0f, 0.05f);
                       GangwayStowed(d);
                   }},
                  {2900, "run out again",
                   [](const Dump& d) { EXPECT_NEAR(d.X("Gangway/Deck"), 53.4f, 0.01f); }}});
}

}  // namespace
