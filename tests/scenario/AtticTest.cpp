// The attic, the third level of the second act: its three puzzles as the demo solves them, each
// one tried without its mechanism (a jump, a spring or an airplane alone, from the wrong place),
// and the orders a newcomer meets them in that could strand him: early, late, getting off the
// lift half-way, a return to the checkpoint after a puzzle was solved (see
// docs/mechanism-audit.md).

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


constexpr const char* kDemo = "content/replays/Attic-demo.jsonl";

// The demo up to frame `until`, then `more`; `frames` long.
struct OwnReplay : scenario::DemoThen {
    OwnReplay(const std::string& name, int until, std::vector<std::vector<json>> more, int frames)
        : DemoThen(name, kDemo, until, std::move(more), frames) {}
};

bool Moved(const Dump& d, const char* path, const char* type) { return d.Field(path, type, "hasMoved") == true; }
bool LiftCalled(const Dump& d) { return Moved(d, "LiftCall", "ButtonCage"); }
bool DoorOpened(const Dump& d) { return Moved(d, "SlotDoor", "ButtonDoor"); }
bool CageOut(const Dump& d) { return Moved(d, "CageCall", "ButtonCage"); }
bool HoistCalled(const Dump& d) { return Moved(d, "HoistCall", "ButtonCage"); }

// A mouse click at (x, y) of the replay's picture (y counts up from its bottom edge): how a
// pinhole is picked in the thread state.
std::vector<json> PointerClick(int frame, int x, int y) {
    return {{{"frame", frame}, {"event", "pointerMove"}, {"x", x}, {"y", y}},
            {{"frame", frame}, {"event", "pointerDown"}, {"button", 0}, {"x", x}, {"y", y}},
            {{"frame", frame + 1}, {"event", "pointerUp"}, {"button", 0}, {"x", x}, {"y", y}}};
}

// The lift: it has gone up and shuttles above the loft, out of reach. A spring under the beam
// bounces the head into its call button, the carriage comes down and the lift shuttles from the
// floor to the loft; the player hops on over the fence and rides it up.
TEST(Attic, ASpringCallsTheLiftBackAndItCarriesThePlayerUpToTheLoft) {
    FollowReplay("attic_lift", kDemo,
                 {{300, "the spring placed under the beam, the lift still up",
                   [](const Dump& d) {
                       EXPECT_FALSE(LiftCalled(d));
                       EXPECT_NEAR(d.Y("LiftCall/Carriage"), 4.2f, 0.01f);
                       EXPECT_GT(d.Y("LiftCall/Carriage/Lift"), 3.9f) << "at or above the loft";
                   }},
                  {560, "the head hit the call button: the lift is down at the floor",
                   [](const Dump& d) {
                       EXPECT_TRUE(LiftCalled(d));
                       EXPECT_NEAR(d.Y("LiftCall/Carriage"), 0.0f, 0.01f);
                       EXPECT_NEAR(d.Y("LiftCall/Carriage/Lift"), -0.2f, 0.01f) << "its top flush with the floor";
                   }},
                  {860, "carried up to the loft's height",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("LiftCall/Carriage/Lift"), 4.03f, 0.01f) << "its top a hair above the loft";
                       EXPECT_NEAR(d.Y("Player"), 5.04f, 0.05f);
                   }},
                  {1230, "on the loft at the gap, by its checkpoint",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 30.0f);
                       EXPECT_NEAR(d.Y("Player"), 5.01f, 0.05f);
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 22.0f);
                   }}});
}

// The ferry and the slot door: a platform shuttles across the gap; riding it to the far side an
// airplane thrown from it flies through the slot under the door and presses the button behind
// it, and the door rises before the ferry turns back.
TEST(Attic, FromTheFerryAnAirplaneThroughTheSlotOpensTheDoor) {
    FollowReplay("attic_ferry", kDemo,
                 {{1380, "on the ferry at the near side",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Ferry"), 33.3f, 0.01f);
                       EXPECT_NEAR(d.Y("Player"), 5.01f, 0.05f);
                   }},
                  {1660, "carried to the far side, the door still shut",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Ferry"), 39.7f, 0.01f);
                       EXPECT_NEAR(d.X("Player"), d.X("Ferry"), 1.2f) << "on it";
                       EXPECT_FALSE(DoorOpened(d));
                   }},
                  {1760, "the airplane went through the slot",
                   [](const Dump& d) {
                       EXPECT_TRUE(DoorOpened(d));
                       EXPECT_GT(d.Y("SlotDoor/Door"), 6.0f);
                   }},
                  {2010, "through the door, past the cage's checkpoint",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 45.0f);
                       EXPECT_EQ(d.Record()["scene"], "Attic");
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 45.0f);
                   }}});
}

// The cage as a step: a spring under the second beam bounces the head into the cage's button,
// the cage slides out of the shelf; a spring onto the cage, a spring from the cage, and the
// player stands on the shelf where the end popup waits.
TEST(Attic, TheCageCalledOutOfTheShelfIsTheStepUpToIt) {
    FollowReplay("attic_cage", kDemo,
                 {{2010, "before the beam, the cage stowed",
                   [](const Dump& d) {
                       EXPECT_FALSE(CageOut(d));
                       EXPECT_NEAR(d.X("CageCall/Cage"), 59.2f, 0.01f);
                   }},
                  {2200, "the head hit the button: the cage stands at the shelf's foot",
                   [](const Dump& d) {
                       EXPECT_TRUE(CageOut(d));
                       EXPECT_NEAR(d.X("CageCall/Cage"), 56.8f, 0.01f);
                   }},
                  {2400, "sprung onto the cage", [](const Dump& d) { EXPECT_NEAR(d.Y("Player"), 6.81f, 0.05f); }},
                  {2620, "sprung onto the shelf, by its checkpoint",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 8.61f, 0.05f);
                       EXPECT_GT(d.X("Player"), 60.0f);
                       EXPECT_FALSE(d.Active("EndPopup/Card")) << "the hoist is still ahead";
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 60.5f);
                   }}});
}

// The hoist under the eaves: one thread for two road pairs. Threaded through the latch it takes
// the partition away; the hoist's call button (a spring under its beam) only sinks and jams
// while the pulley is empty; threaded through the pulley the thread leaves the latch (whose
// partition stays gone), the carriage comes down, and the hoist carries the player up over the
// fence to the hatch, where the end popup waits.
TEST(Attic, OneThreadOpensTheLatchThenRunsTheHoistThroughItsPulley) {
    FollowReplay("attic_hoist", kDemo,
                 {{2925, "at the partition, the hoist up",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("Latch/Wall"));
                       EXPECT_LT(d.X("Player"), 78.8f);
                       EXPECT_NEAR(d.Y("HoistCall/Carriage"), 12.0f, 0.01f);
                   }},
                  {2990, "the latch threaded: the partition is gone",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("Latch/Wall"));
                       EXPECT_TRUE(d.Active("Latch/RoadThread"));
                   }},
                  {3200, "the head hit the call button with the pulley empty: it jams",
                   [](const Dump& d) {
                       EXPECT_EQ(d.Field("HoistCall", "ButtonCage", "isButtonPressed"), true);
                       EXPECT_EQ(d.Field("HoistCall", "ButtonCage", "jamActive"), true);
                       EXPECT_FALSE(HoistCalled(d));
                       EXPECT_NEAR(d.Y("HoistCall/Carriage"), 12.0f, 0.1f) << "shaking where it hangs";
                   }},
                  {3360, "threaded through the pulley: the thread left the latch, the carriage comes",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("Pulley/RoadThread"));
                       EXPECT_EQ(d.Object("Latch/RoadThread"), nullptr);
                       EXPECT_FALSE(d.Active("Latch/Wall")) << "the partition stays open";
                       EXPECT_TRUE(HoistCalled(d));
                   }},
                  {3900, "the hoist down at the boards, its top flush with them",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("HoistCall/Carriage"), 7.8f, 0.01f);
                       EXPECT_NEAR(d.Y("HoistCall/Carriage/Hoist"), 7.6f, 0.01f);
                   }},
                  {4050, "carried up to the hatch",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("HoistCall/Carriage/Hoist"), 11.83f, 0.01f);
                       EXPECT_NEAR(d.Y("Player"), 12.84f, 0.05f);
                   }},
                  {4300, "on the hatch: the end popup",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 90.0f);
                       EXPECT_NEAR(d.Y("Player"), 12.81f, 0.05f);
                       EXPECT_TRUE(d.Active("EndPopup/Card"));
                       EXPECT_EQ(d.Field("EndPopup", "PopupWindow", "nextSceneName"), "")
                           << "the scene after the attic in the build list";
                       EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 84.2f);
                   }}});
}

// No puzzle gives way to what it does not ask for. At the lift: a jump under the call button
// does not bring the head up to it, and a spring at the shaft bounces the player below the loft
// and into the shaft, from where he is back at the lift's checkpoint. At the ferry: an airplane
// from the loft's edge falls short of the slot, and the player cannot pass under the door. At
// the shelf: a spring at its face without the cage bounces below its top. Under the eaves: a
// spring at the partition bounces below its top; the call button pressed with the latch
// threaded but the pulley empty keeps the hoist jammed where it hangs; a spring at the shaft's
// fence bounces the player into the shaft, not up onto the hatch.
TEST(Attic, NoPuzzleGivesWayToAJumpASpringOrAnAirplaneAlone) {
    struct Case {
        const char* name;
        int until;
        std::vector<std::vector<json>> more;
        int frames;
        std::function<void(const Dump&)> check;
    };
    const std::vector<Case> cases = {
        {"attic_lift_by_a_jump", 270,
         {{Joystick(280, 1.0), ClickUi(282, "JumpButton"), Joystick(290, 0.0), ClickUi(340, "JumpButton")}},
         600,
         [](const Dump& d) {
             EXPECT_FALSE(LiftCalled(d));
             EXPECT_NEAR(d.Y("LiftCall/Carriage"), 4.2f, 0.01f);
         }},
        {"attic_loft_by_a_spring", 270,
         {{Joystick(280, 1.0), Joystick(350, 0.0), ClickUi(360, "SpringButton")}, Tap(375, 9, 700, 400),
          {Joystick(390, 1.0), Joystick(700, 0.0)}},
         900,
         [](const Dump& d) {
             EXPECT_FALSE(LiftCalled(d));
             EXPECT_LT(d.Y("Player"), 1.0f) << "not on the loft";
             EXPECT_LT(d.X("Player"), 12.4f) << "back before the shaft";
         }},
        {"attic_door_from_the_loft", 1230,
         {{ClickUi(1240, "AirplaneButton")}, Tap(1260, 9, 700, 430), Tap(1330, 10, 700, 330)},
         1420,
         [](const Dump& d) {
             EXPECT_FALSE(DoorOpened(d));
             EXPECT_LT(d.X("Player"), 32.0f);
         }},
        {"attic_under_the_door", 1660,
         {{Joystick(1661, 1.0), ClickUi(1700, "JumpButton"), ClickUi(1740, "JumpButton")}},
         1800,
         [](const Dump& d) {
             EXPECT_FALSE(DoorOpened(d));
             EXPECT_LT(d.X("Player"), 41.8f) << "held at the door's face";
         }},
        {"attic_shelf_without_the_cage", 2022,
         {{Joystick(2030, 1.0), Joystick(2130, 0.0), ClickUi(2140, "SpringButton")}, Tap(2155, 9, 700, 400),
          {Joystick(2170, 1.0)}},
         2450,
         [](const Dump& d) {
             EXPECT_FALSE(CageOut(d));
             EXPECT_LT(d.X("Player"), 58.0f) << "against the shelf's face";
             EXPECT_LT(d.Y("Player"), 8.0f) << "bouncing below its top";
         }},
        {"attic_past_the_partition_by_a_spring", 2879,
         {{Joystick(2930, 0.0)}, Tap(2945, 9, 700, 400), {Joystick(2960, -1.0), Joystick(2975, 1.0)}},
         3300,
         [](const Dump& d) {
             EXPECT_TRUE(d.Active("Latch/Wall"));
             EXPECT_LT(d.X("Player"), 78.8f) << "bouncing against the partition";
         }},
        {"attic_hoist_without_the_pulley", 3268, {}, 3900,
         [](const Dump& d) {
             EXPECT_FALSE(HoistCalled(d));
             EXPECT_EQ(d.Field("HoistCall", "ButtonCage", "jamActive"), true) << "still jammed";
             EXPECT_NEAR(d.Y("HoistCall/Carriage"), 12.0f, 0.1f);
         }},
        {"attic_hatch_by_a_spring", 3268,
         {{Joystick(3280, 1.0), Joystick(3305, 0.0)}, Tap(3320, 9, 700, 400), {Joystick(3335, 1.0)}},
         3800,
         [](const Dump& d) {
             EXPECT_FALSE(HoistCalled(d));
             EXPECT_LT(d.Y("Player"), 9.0f) << "not up on the hatch";
             EXPECT_FLOAT_EQ(d.Record()["px"].get<float>(), 84.2f) << "the shaft was a fall to the hoist's checkpoint";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnReplay r(c.name, c.until, c.more, c.frames);
        FollowReplay(std::string(c.name) + "_run", r.path(), {{c.frames, c.name, c.check}});
    }
}

// Over the fence into the shaft before the lift is called: the fall brings the player back to
// the lift's checkpoint with the lift still up and its button ready, and a spring calls it.
TEST(Attic, IntoTheShaftTooEarlyTheLiftCanStillBeCalled) {
    const OwnReplay r("attic_shaft_early", 270,
                      {{Joystick(280, 1.0), ClickUi(360, "JumpButton"), Joystick(400, 0.0), Joystick(620, 1.0),
                        Joystick(684, 0.0), ClickUi(695, "SpringButton")},
                       Tap(710, 9, 700, 400),
                       {Joystick(725, 1.0), Joystick(745, 0.0)}},
                      900);
    FollowReplay("attic_shaft_early_run", r.path(),
                 {{600, "back at the lift's checkpoint, the lift up",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 3.5f, 0.05f);
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
                       EXPECT_FALSE(LiftCalled(d));
                       EXPECT_NEAR(d.Y("LiftCall/Carriage"), 4.2f, 0.01f);
                   }},
                  {900, "called with a spring all the same",
                   [](const Dump& d) {
                       EXPECT_TRUE(LiftCalled(d));
                       EXPECT_NEAR(d.Y("LiftCall/Carriage"), 0.0f, 0.01f);
                   }}});
}

// Off the lift half-way up: a jump to the left lands on the floor; the lift goes on shuttling,
// comes down again, and the player hops on and rides it up.
TEST(Attic, OffTheLiftHalfWayItComesBackForThePlayer) {
    const OwnReplay r("attic_off_the_lift", 750,
                      {{Joystick(758, -1.0), ClickUi(760, "JumpButton"), Joystick(800, 0.0), Joystick(1100, 1.0),
                        ClickUi(1125, "JumpButton"), Joystick(1150, 0.0)}},
                      1400);
    FollowReplay("attic_off_the_lift_run", r.path(),
                 {{850, "jumped off onto the floor, the lift at the top",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("Player"), 0.81f, 0.05f);
                       EXPECT_LT(d.X("Player"), 12.0f);
                       EXPECT_NEAR(d.Y("LiftCall/Carriage/Lift"), 4.03f, 0.01f);
                   }},
                  {1100, "the lift is back down", [](const Dump& d) { EXPECT_NEAR(d.Y("LiftCall/Carriage/Lift"), -0.2f, 0.01f); }},
                  {1400, "on it and up again",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.Y("LiftCall/Carriage/Lift"), 4.03f, 0.01f);
                       EXPECT_NEAR(d.Y("Player"), 5.04f, 0.05f);
                   }}});
}

// Carried up pressed against the loft's face (walking on into it while the lift rises): at the
// top the player walks on onto the loft. Level with the loft's top, the face held him on the
// lift, which took him down again; the lift stops a little above the loft for that.
TEST(Attic, ARiderPressedAgainstTheLoftWalksOffAtTheTop) {
    const OwnReplay r("attic_against_the_face", 640, {{Joystick(650, 1.0)}}, 900);
    FollowReplay("attic_against_the_face_run", r.path(),
                 {{700, "rising against the loft's face",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 14.65f, 0.05f);
                       EXPECT_LT(d.Y("LiftCall/Carriage/Lift"), 3.0f);
                   }},
                  {900, "walked off onto the loft",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Player"), 16.0f);
                       EXPECT_NEAR(d.Y("Player"), 5.01f, 0.05f);
                   }}});
}

// Back to the checkpoint on the loft after the door was opened: the scene comes back with the
// door shut and the ferry at the near side; riding it again and throwing again opens the door.
TEST(Attic, AfterAReturnToTheCheckpointTheFerryAndTheDoorWorkAgain) {
    std::vector<json> again = {Joystick(2010, 1.0), Joystick(2198, 0.0)};
    {
        std::ifstream in(kDemo);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json e = json::parse(line);
            const int frame = e["frame"].get<int>();
            if (frame <= 1230 || frame > 1669) continue;
            // The scene is loaded again at frame 1949; the ferry waits at the near side from then on
            // as it did from the first load.
            e["frame"] = frame + 1289;
            again.push_back(e);
        }
    }
    const OwnReplay r("attic_ferry_again", 1800, {{Joystick(1801, 0.0)}, LastCheckpoint(1810), again}, 3060);
    FollowReplay("attic_ferry_again_run", r.path(),
                 {{2000, "back on the loft, the door shut",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 22.0f, 0.05f);
                       EXPECT_FALSE(DoorOpened(d));
                       EXPECT_NEAR(d.Y("SlotDoor/Door"), 4.2f, 0.01f);
                       EXPECT_NEAR(d.X("Ferry"), 33.3f, 0.01f);
                   }},
                  {3060, "the door opened again", [](const Dump& d) { EXPECT_TRUE(DoorOpened(d)); }}});
}

// Running to the shelf's foot as soon as the cage's button is hit: the cage sliding out pushes
// the player back along the boards, never into the shelf or under the cage, and it stands as
// the step.
TEST(Attic, TheCageSlidingOutPushesAPlayerAtTheShelfBack) {
    const OwnReplay r("attic_cage_early", 2075, {{Joystick(2080, 1.0)}}, 2300);
    FollowReplay("attic_cage_early_run", r.path(),
                 {{2300, "pushed back, the cage out",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("CageCall/Cage"), 56.8f, 0.01f);
                       EXPECT_NEAR(d.X("Player"), 55.25f, 0.05f) << "against the cage's face";
                       EXPECT_NEAR(d.Y("Player"), 5.01f, 0.05f) << "on the boards";
                   }}});
}

// Walking on at the loft's edge while the ferry is away: the lip there holds the player on the
// loft (as the fence does at the shaft) until the ferry comes; a hop takes him onto it.
TEST(Attic, AtTheLoftsEdgeTheLipHoldsAWalkerUntilTheFerryComes) {
    const OwnReplay r("attic_lip", 1229, {{Joystick(1230, 1.0), Joystick(1300, 0.0)}}, 1300);
    FollowReplay("attic_lip_run", r.path(),
                 {{1300, "held at the edge",
                   [](const Dump& d) {
                       EXPECT_GT(d.X("Ferry"), 33.4f) << "the ferry is away";
                       EXPECT_LT(d.X("Player"), 31.8f);
                       EXPECT_NEAR(d.Y("Player"), 5.01f, 0.05f) << "on the loft";
                   }}});
}

}  // namespace

// The pulley threaded first, from before the partition: the hoist could come, but the partition
// still stands, and threading the latch takes the only thread away from the pulley. The call
// button then jams; threaded through the pulley again, the hoist comes down.
TEST(Attic, ThreadedThroughThePulleyFirstTheLatchTakesTheThreadAway) {
    // Pointer positions of the pinholes with the camera at the partition (x 80.45) and, later,
    // by the hoist's checkpoint (x 85.72).
    const OwnReplay r("attic_pulley_first", 2879,
                      {{Joystick(2930, 0.0), ClickUi(2940, "ThreadButton")}, PointerClick(2960, 1099, 270), PointerClick(2980, 1099, 555),
                       PointerClick(3000, 101, 341), PointerClick(3020, 386, 341),
                       {Joystick(3040, 1.0), Joystick(3090, 0.0), ClickUi(3100, "SpringButton")}, Tap(3115, 6, 700, 400),
                       {Joystick(3130, 1.0), Joystick(3150, 0.0), Joystick(3325, 1.0), Joystick(3368, 0.0),
                        ClickUi(3400, "ThreadButton")},
                       PointerClick(3430, 629, 270), PointerClick(3450, 629, 555)},
                      3700);
    FollowReplay("attic_pulley_first_run", r.path(),
                 {{2990, "the pulley threaded, the partition still up",
                   [](const Dump& d) {
                       EXPECT_TRUE(d.Active("Pulley/RoadThread"));
                       EXPECT_TRUE(d.Active("Latch/Wall"));
                       EXPECT_FALSE(HoistCalled(d));
                   }},
                  {3030, "the latch took the thread",
                   [](const Dump& d) {
                       EXPECT_FALSE(d.Active("Latch/Wall"));
                       EXPECT_EQ(d.Object("Pulley/RoadThread"), nullptr);
                   }},
                  {3300, "the call button jams",
                   [](const Dump& d) {
                       EXPECT_EQ(d.Field("HoistCall", "ButtonCage", "jamActive"), true);
                       EXPECT_FALSE(HoistCalled(d));
                   }},
                  {3700, "threaded through the pulley again: the hoist is down",
                   [](const Dump& d) {
                       EXPECT_TRUE(HoistCalled(d));
                       EXPECT_NEAR(d.Y("HoistCall/Carriage"), 7.8f, 0.01f);
                   }}});
}

// Back to the hoist's checkpoint after the hoist came down: the scene comes back with the
// partition up behind the player, the pulley empty and the hoist up again; the player, already
// past the partition, threads the pulley and calls the hoist with a spring as before.
TEST(Attic, BackAtTheHoistsCheckpointThePulleyAndTheButtonWorkAgain) {
    const OwnReplay r("attic_hoist_again", 3400,
                      {{Joystick(3405, 0.0)}, LastCheckpoint(3410), {ClickUi(3650, "ThreadButton")}, PointerClick(3670, 587, 270),
                       PointerClick(3690, 587, 555),
                       {Joystick(3710, -1.0), Joystick(3734, 0.0), ClickUi(3745, "SpringButton")}, Tap(3760, 7, 700, 400),
                       {Joystick(3775, -1.0), Joystick(3790, 0.0)}},
                      3900);
    FollowReplay("attic_hoist_again_run", r.path(),
                 {{3640, "back by the hoist's checkpoint, everything as it was",
                   [](const Dump& d) {
                       EXPECT_NEAR(d.X("Player"), 84.2f, 0.05f);
                       EXPECT_NEAR(d.Y("Player"), 8.61f, 0.05f);
                       EXPECT_TRUE(d.Active("Latch/Wall"));
                       EXPECT_FALSE(d.Active("Pulley/RoadThread"));
                       EXPECT_FALSE(HoistCalled(d));
                       EXPECT_NEAR(d.Y("HoistCall/Carriage"), 12.0f, 0.01f);
                   }},
                  {3900, "threaded and sprung: the hoist comes down",
                   [](const Dump& d) {
                       EXPECT_TRUE(HoistCalled(d));
                       EXPECT_LT(d.Y("HoistCall/Carriage"), 9.0f);
                   }}});
}
