// The first level and the thread-road section of the second, played in the orders a newcomer
// meets their mechanisms in: too early, too late, from the other side, twice, or leaving half
// way. Each replay is a shipped demo up to a frame, then input of its own; the state dumps show
// that the way on stays open (see docs/mechanism-audit.md).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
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
using scenario::Touch;

namespace fs = std::filesystem;

// A tap (or a short drag) on the central touch area.
std::vector<json> Tap(int frame, int id, int x, int y) { return scenario::Tap(frame, id, x, y, 6); }
// A downward swipe of the scissors at screen column x.
std::vector<json> Swipe(int frame, int id, int x) {
    return {Touch(frame, "Begin", id, x, 300), Touch(frame + 2, "Move", id, x + 2, 280),
            Touch(frame + 4, "Move", id, x, 260), Touch(frame + 6, "Move", id, x, 240),
            Touch(frame + 10, "End", id, x, 240)};
}

// A replay of its own: a shipped demo up to a frame, then events of the test's own.
using OwnReplay = scenario::DemoThen;

constexpr const char* kLevel1Demo = "content/replays/Level1-demo.jsonl";
constexpr const char* kLevel2Demo = "content/replays/Level2-demo.jsonl";

bool BorderShown(const Dump& d) { return d.Active("KnockBorder"); }
bool Bleeding(const Dump& d) { return d.Active("Main Camera/Blood"); }

// The airplane's target: thrown into the wind, the airplane flies through the door's slot onto
// the button behind it, the button sinks and the door rises out of the way. A throw from the
// ledge above the wind misses; walking down the steps and throwing again opens it.
TEST(NewcomerOrders, AMissedAirplaneIsThrownAgainAndOpensTheDoor) {
    const OwnReplay r("newcomer_airplane_missed", kLevel1Demo, 404,
                      {{Joystick(615, 0.0), ClickUi(620, "AirplaneButton")}, Tap(630, 2, 1000, 450),
                       {Joystick(740, 1.0), Joystick(830, 0.0)}, Tap(840, 4, 1000, 400)},
                      1000);
    FollowReplay("newcomer_airplane_missed_run", r.path(),
                 {{740, "thrown from the ledge, above the wind: it misses",
                   [](const Dump& d) {
                       EXPECT_GT(d.Y("Player"), 2.6f) << "on the ledge";
                       EXPECT_EQ(d.Field("AirplaneGate", "ButtonDoor", "hasMoved"), false);
                       EXPECT_NEAR(d.Y("AirplaneGate/Door"), 0.0f, 0.01f);
                   }},
                  {980, "thrown again from the ground, into the wind: the door is open",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f) << "down the steps";
                       EXPECT_EQ(d.Field("AirplaneGate", "ButtonDoor", "hasMoved"), true);
                       EXPECT_NEAR(d.Y("AirplaneGate/Door"), 2.9f, 0.01f);
                       EXPECT_LT(d.Y("AirplaneGate/Button"), 0.0f) << "the button sank out of the way";
                   }}});
}

// The lower step is low enough too: an airplane thrown from it enters the wind at the slot's
// height and opens the door.
TEST(NewcomerOrders, AnAirplaneFromTheLowerStepOpensTheDoor) {
    const OwnReplay r("newcomer_airplane_step", kLevel1Demo, 404,
                      {{Joystick(655, 0.0), ClickUi(660, "AirplaneButton")}, Tap(670, 2, 1000, 420)}, 820);
    FollowReplay("newcomer_airplane_step_run", r.path(),
                 {{820, "thrown from the lower step", [](const Dump& d) {
                       EXPECT_LT(d.X("Player"), 25.4f);
                       EXPECT_NEAR(d.Y("Player"), 1.44f, 0.05f);
                       EXPECT_EQ(d.Field("AirplaneGate", "ButtonDoor", "hasMoved"), true);
                   }}});
}

// Two throws in a row: the second airplane replaces the first one still on its way, presses the
// button and the door opens once; then the player walks through it.
TEST(NewcomerOrders, ThrowingTwiceOpensTheDoorOnce) {
    const OwnReplay r("newcomer_airplane_twice", kLevel1Demo, 720,
                      {Tap(752, 4, 1000, 400), {Joystick(900, 1.0)}}, 1000);
    FollowReplay("newcomer_airplane_twice_run", r.path(),
                 {{800, "the first airplane gone, the second on its way",
                   [](const Dump& d) { EXPECT_EQ(d.Field("AirplaneGate", "ButtonDoor", "hasMoved"), false); }},
                  {1000, "the door rose once and the player walked under it",
                   [](const Dump& d) {
                       EXPECT_EQ(d.Field("AirplaneGate", "ButtonDoor", "hasMoved"), true);
                       EXPECT_NEAR(d.Y("AirplaneGate/Door"), 2.9f, 0.01f);
                       EXPECT_GT(d.X("Player"), 31.0f);
                   }}});
}

// The steps below the ledge lead back up: a player who went down before throwing climbs them
// with three jumps and stands on the ledge again, where the first sign of the airplane is.
TEST(NewcomerOrders, TheStepsLeadBackUpToTheLedge) {
    std::vector<json> jumps;
    for (int f : {745, 770, 795, 820, 845}) jumps.push_back(ClickUi(f, "JumpButton"));
    const OwnReplay r("newcomer_steps", kLevel1Demo, 720, {{Joystick(730, -1.0)}, jumps}, 900);
    FollowReplay("newcomer_steps_run", r.path(), {{900, "back on the ledge", [](const Dump& d) {
                                                       EXPECT_LT(d.X("Player"), 23.0f);
                                                       EXPECT_NEAR(d.Y("Player"), 2.71f, 0.05f);
                                                   }}});
}

// The red edge belongs to the sharp curtain: it shows with the drops while the player stands
// against the curtain; backing away fades it and stops the drops; coming back while it fades
// shows it whole again (the fade of the volume behind does not take it away); cutting the
// curtain stops the drops, and past the curtain the edge is gone before the tutorial's hints
// appear.
TEST(NewcomerOrders, TheRedEdgeFollowsTheSharpCurtain) {
    const OwnReplay r("newcomer_prick", kLevel1Demo, 950,
                      {{Joystick(952, -1.0), Joystick(986, 1.0), Joystick(1025, 0.0), ClickUi(1040, "ScissorButton")},
                       Swipe(1050, 3, 506),
                       {ClickUi(1064, "ScissorButton"), Joystick(1068, 1.0)}},
                      1130);
    FollowReplay("newcomer_prick_run", r.path(),
                 {{948, "against the curtain",
                   [](const Dump& d) {
                       EXPECT_TRUE(BorderShown(d));
                       EXPECT_TRUE(Bleeding(d));
                       EXPECT_TRUE(d.Active("ThreadCurtain"));
                   }},
                  {992, "backed away: the drops stop, the edge fades",
                   [](const Dump& d) {
                       EXPECT_LT(d.X("Player"), 33.4f);
                       EXPECT_FALSE(Bleeding(d));
                   }},
                  {1030, "back at the curtain while the edge was fading: it shows whole",
                   [](const Dump& d) {
                       EXPECT_TRUE(BorderShown(d));
                       EXPECT_FLOAT_EQ(d.Field("KnockBorder", "CanvasGroup", "alpha").get<float>(), 1.0f);
                       EXPECT_TRUE(Bleeding(d));
                   }},
                  {1062, "the curtain cut: no more drops",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("ThreadCurtain"));
                       EXPECT_FALSE(Bleeding(d));
                   }},
                  {1130, "past the curtain: the hints shown, the edge gone",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("TutorialHints"));
                       EXPECT_FALSE(BorderShown(d));
                   }}});
}

// A player who walks past the thread tutorial to the invisible wall finds no pinhole pair there
// yet (it cannot be threaded before it is taught) and the tutorial's hints still shown; he walks
// back, threads the needle hole and the pinhole in the paper, and the pair appears; threaded,
// it lets him through.
TEST(NewcomerOrders, ThePairIsThereOnceTheTutorialHasTaughtIt) {
    const OwnReplay r("newcomer_pair", kLevel1Demo, 982,
                      {{Joystick(1210, -1.0), Joystick(1316, 0.0), ClickUi(1320, "ThreadButton"),
                        ClickObject(1330, "NeedlePinhole"), ClickObject(1340, "TutorialPinhole"),
                        Joystick(1730, 1.0), ClickUi(1850, "ThreadButton"), ClickObject(1860, "PinholeA"),
                        ClickObject(1870, "PinholeB")}},
                      2000);
    FollowReplay("newcomer_pair_run", r.path(),
                 {{1200, "at the wall before the tutorial",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 43.0f);
                       EXPECT_LT(d.X("Player"), 43.8f);
                       EXPECT_TRUE(d.Active("InvisibleWall"));
                       EXPECT_FALSE(d.Active("PinholeA"));
                       EXPECT_FALSE(d.Active("PinholeB"));
                       EXPECT_TRUE(d.Active("TutorialHints"));
                   }},
                  {1850, "the tutorial done: the pair is there",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("PinholeA"));
                       EXPECT_TRUE(d.Active("PinholeB"));
                       EXPECT_EQ(d.Field("Player", "PlayerController", "movementLocked"), false);
                   }},
                  {2000, "threaded: past the wall",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("InvisibleWall"));
                       EXPECT_GT(d.X("Player"), 45.0f);
                   }}});
}

// The second level's roads stay open behind the player: carrying the one thread on to the next
// pair, or cutting it, never brings a road's wall back.
TEST(NewcomerOrders, TheRoadsStayOpenWhenTheThreadMovesOnOrIsCut) {
    FollowReplay("newcomer_roads", kLevel2Demo,
                 {{1000, "the thread carried on twice, then cut", [](const Dump& d) {
                       EXPECT_FALSE(d.AnyActive("Road3/RoadThread"));
                       for (const char* road : {"Road1", "Road2", "Road3"})
                           EXPECT_FALSE(d.AnyActive(std::string(road) + "/Wall")) << road;
                   }}});
}

// The second level's road section. Walking into the gap before the cage has been dropped into
// it returns the player to the checkpoint before the gap, past the three roads, not to the
// level's start; falling into the pool after the plank has floated out puts him back on the bank,
// and the plank, waiting where it stopped, still carries him across.
TEST(NewcomerOrders, FallsInTheRoadSectionKeepTheWayOpen) {
    {
        const OwnReplay r("newcomer_gap", kLevel2Demo, 1279, {{Joystick(1390, 0.0)}}, 1500);
        FollowReplay("newcomer_gap_run", r.path(),
                     {{1500, "back before the gap", [](const Dump& d) {
                           EXPECT_EQ(d.doc["activeScene"], "Level2");
                           EXPECT_NEAR(d.X("Player"), 39.0f, 0.1f);
                           EXPECT_NEAR(d.Y("Player"), 0.82f, 0.05f);
                           EXPECT_EQ(d.Record()["px"], 39.0);
                       }}});
    }
    const OwnReplay r("newcomer_pool", kLevel2Demo, 2000,
                      {{ClickUi(2156, "JumpButton"), ClickUi(2257, "JumpButton"), Joystick(2348, 0.0)}}, 2400);
    FollowReplay("newcomer_pool_run", r.path(),
                 {{2120, "fallen in the pool: back on the bank",
                   [](const Dump& d) {
                       EXPECT_LT(d.X("Player"), 52.0f);
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
                   }},
                  {2400, "over the plank onto the far bank", [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 59.5f);
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
                   }}});
}

}  // namespace
