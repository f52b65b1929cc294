#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReplayRun.h"

// The second level's mechanism section, played the ways a newcomer meets its moving mechanisms:
// early, late, from the other side, leaving part way. Each case starts the section's test scene
// with the player at a place of its own and plays input built here; nothing may leave the player
// where only a restart would help.

namespace {

namespace fs = std::filesystem;
using scenario::Dump;
using nlohmann::json;

const std::string kSection = "Level2-Mechanisms/";
const std::string kCar = kSection + "CarRig/Car";
const std::string kLift = kSection + "Lift";
// The player's box is 1.62 tall: standing on a surface, his middle is 0.81 above it.
constexpr float kStand = 0.81f;
// Where the car parks: its roof level with the high ledge.
constexpr float kParkX = 53.2f, kParkY = 2.9f, kRoofAbove = 0.5f, kHighLedgeTop = 3.4f;

// One frame's input line of a replay.
json Joystick(int frame, float value) { return {{"frame", frame}, {"event", "joystick"}, {"value", value}}; }
json ClickUi(int frame, const char* name) { return {{"frame", frame}, {"event", "clickUi"}, {"name", name}}; }
json ClickObject(int frame, const char* name) { return {{"frame", frame}, {"event", "clickObject"}, {"name", name}}; }
// A tap in the middle of the picture: the central touch area (places a spring, throws).
std::vector<json> Tap(int frame, int x = 640, int y = 400) {
    return {{{"frame", frame}, {"event", "touchBegin"}, {"id", 1}, {"x", x}, {"y", y}},
            {{"frame", frame + 3}, {"event", "touchEnd"}, {"id", 1}, {"x", x}, {"y", y}}};
}

// The car's button hit by an airplane thrown from the end of the cage's ground (x = 38.5).
std::vector<json> PressCarButton() {
    std::vector<json> e{ClickUi(130, "AirplaneButton")};
    for (json& t : Tap(140, 862, 215)) e.push_back(t);
    e.push_back(ClickUi(185, "AirplaneButton"));
    return e;
}

// The car's pinholes threaded from `frame` on (the drive starts about 20 frames later).
std::vector<json> ThreadCar(int frame) {
    return {ClickUi(frame, "ThreadButton"), ClickObject(frame + 10, "CarPinA"), ClickObject(frame + 20, "CarPinB"),
            ClickUi(frame + 32, "ThreadButton")};
}

// From x = 38.5, up onto the car in its pocket: walk, jump, and stop `dx` from the roof's middle.
std::vector<json> ClimbOntoCar(float dx) {
    return {Joystick(220, 1.0f), ClickUi(275, "JumpButton"),
            Joystick(334 + static_cast<int>(std::lround(dx / 0.05f)), 0.0f)};
}

struct Case {
    const char* what;
    float startX, startY;
    std::vector<std::vector<json>> input;  // joined in order
    int frames;
    std::vector<scenario::Moment> moments;
};

// Writes the section's test scene with the player at the case's start and the case's replay,
// then follows the replay through the case's moments.
void Play(const Case& c) {
    SCOPED_TRACE(c.what);
    const scenario::TempDir in("mechanism_rides_in");
    std::ifstream sceneIn("tests/scenario/scenes/Level2Mechanisms.json");
    json scene = json::parse(sceneIn);
    for (json& o : scene["objects"]) {
        const std::string tmpl = o.value("template", "");
        if (tmpl == "templates/Player.json" || tmpl == "templates/ScissorBlade.json" || o.value("name", "") == "Spawn")
            o["position"] = {c.startX, c.startY, 0};
    }
    const fs::path scenePath = in.dir / "scene.json";
    std::ofstream(scenePath) << scene.dump(1);
    std::vector<json> events;
    for (const auto& part : c.input) events.insert(events.end(), part.begin(), part.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const json& a, const json& b) { return a["frame"].get<int>() < b["frame"].get<int>(); });
    const fs::path replay = in.dir / "ride.jsonl";
    {
        std::ofstream out(replay);
        out << json{{"format", "paperstitch-replay"}, {"version", 1}, {"scene", scenePath.string()}, {"seed", 1},
                    {"width", 1280}, {"height", 720}, {"frames", c.frames}}
                   .dump()
            << "\n";
        for (const json& e : events) out << e.dump() << "\n";
    }
    for (const scenario::Moment& m : c.moments) {
        // FollowReplay plays to one moment at a time; a moment of its own keeps the traces apart.
        scenario::FollowReplay("mechanism_rides", replay.string(), {m});
    }
}

float RelX(const Dump& d, const std::string& path) { return d.X("Player") - d.X(path); }
float RelY(const Dump& d, const std::string& path) { return d.Y("Player") - d.Y(path); }

// Standing on the car's roof, anywhere along it (the player's box, 0.7 wide, overlaps the 2.4
// wide roof).
void ExpectOnCarRoof(const Dump& d) {
    EXPECT_NEAR(RelY(d, kCar), kRoofAbove + kStand, 0.03f) << "feet on the roof";
    EXPECT_LT(std::fabs(RelX(d, kCar)), 1.2f + 0.35f) << "over the roof";
}

void ExpectCarParked(const Dump& d) {
    EXPECT_NEAR(d.X(kCar), kParkX, 0.01f);
    EXPECT_NEAR(d.Y(kCar), kParkY, 0.01f);
}

// Standing still on the car before threading its pinholes, in the middle or at either end of its
// roof: the car drives off with the player on it, who keeps his place on the roof on the way up.
TEST(MechanismRides, ARiderStandingOnTheCarBeforeItStartsRidesAllTheWay) {
    for (float dx : {-1.3f, 0.0f, 1.3f}) {
        SCOPED_TRACE("dx " + std::to_string(dx));
        Play({"rider early",
              38.5f,
              0.82f,
              {PressCarButton(), ClimbOntoCar(dx), ThreadCar(600)},
              1100,
              {{590,
                "on the roof, the car waiting for its thread",
                [](const Dump& d) {
                    EXPECT_NEAR(d.X(kCar), 44.2f, 1e-3f);
                    ExpectOnCarRoof(d);
                }},
               {820,
                "half way, still on the roof",
                [dx](const Dump& d) {
                    EXPECT_GT(d.Y(kCar), 1.5f) << "the car has risen";
                    ExpectOnCarRoof(d);
                    EXPECT_NEAR(RelX(d, kCar), dx, 0.06f) << "where he stood";
                }},
               // At the roof's front end he meets the high ledge's corner just before the car
               // stops, and is pushed back a little onto the roof.
               {1100, "arrived with the car", [](const Dump& d) {
                    ExpectCarParked(d);
                    ExpectOnCarRoof(d);
                }}}});
    }
}

// Standing on the ground beside the pocket, the player threads the pinholes and jumps on as the
// car starts towards him, running on over the roof: he lands on it and rides up.
TEST(MechanismRides, ARiderJumpingOnAsTheCarStartsRidesUp) {
    for (int jump : {505, 512, 522}) {
        SCOPED_TRACE("jump at " + std::to_string(jump));
        Play({"rider late",
              38.5f,
              0.82f,
              {PressCarButton(), ClimbOntoCar(0.0f), {Joystick(400, 1.0f), Joystick(448, 0.0f)}, ThreadCar(500),
               {Joystick(jump, -1.0f), ClickUi(jump, "JumpButton"), Joystick(jump + 25, 0.0f)}},
              900,
              {{499, "beside the pocket, the car still in it",
                [](const Dump& d) {
                    EXPECT_NEAR(d.Y("Player"), kStand, 0.02f);
                    EXPECT_GT(d.X("Player"), 46.0f);
                    EXPECT_NEAR(d.X(kCar), 44.2f, 1e-3f);
                }},
               {900, "up at the ledge with the car", [](const Dump& d) {
                    ExpectCarParked(d);
                    ExpectOnCarRoof(d);
                }}}});
    }
}

// The car has left without the player. The sign's route: a spring on the ground takes him onto
// the step, a spring on the step onto the parked car's roof, level with the high ledge.
TEST(MechanismRides, AMissedCarIsReachedBySpringsFromTheStep) {
    Play({"missed car",
          38.5f,
          0.82f,
          {PressCarButton(), ThreadCar(220),
           // Out of the pocket once the car has gone, and on along the ground.
           {Joystick(500, 1.0f), ClickUi(622, "JumpButton"), Joystick(670, 0.0f)},
           // A spring ahead, walked onto: up onto the step.
           {ClickUi(700, "SpringButton")}, Tap(710), {Joystick(740, 1.0f), Joystick(800, 0.0f)},
           // A spring on the step: up onto the car.
           Tap(900), {Joystick(930, 1.0f), Joystick(1010, 0.0f)}},
          1100,
          {{690, "the car is parked, the player below",
            [](const Dump& d) {
                ExpectCarParked(d);
                EXPECT_NEAR(d.Y("Player"), kStand, 0.02f) << "on the ground before the step";
            }},
           {880, "on the step",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y("Player"), 1.7f + kStand, 0.02f);
                EXPECT_NEAR(d.X("Player"), d.X(kSection + "StepLow"), 1.2f + 0.35f);
            }},
           {1100, "up on the car's roof, level with the high ledge", [](const Dump& d) {
                EXPECT_NEAR(d.Y("Player"), kHighLedgeTop + kStand, 0.02f);
                EXPECT_GT(d.X("Player"), 52.0f);
            }}}});
}

// A player on the step as the car drives over it is pushed off the step onto the ground below
// the parked car, free to walk back and take the springs: not caught between car and ledge.
TEST(MechanismRides, APlayerOnTheStepAsTheCarPassesEndsFreeOnTheGround) {
    Play({"on the step as the car passes",
          38.5f,
          0.82f,
          {PressCarButton(), ClimbOntoCar(0.0f), {Joystick(400, 1.0f), Joystick(448, 0.0f)},
           {ClickUi(460, "SpringButton")}, Tap(470), ThreadCar(500), {Joystick(540, 1.0f), Joystick(625, 0.0f)}},
          1000,
          {{650, "on the step, the car coming",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y("Player"), 1.7f + kStand, 0.02f);
                EXPECT_LT(d.X(kCar), 49.0f);
            }},
           {1000, "on the ground, the car parked above", [](const Dump& d) {
                ExpectCarParked(d);
                EXPECT_NEAR(d.Y("Player"), kStand, 0.02f) << "standing on the ground";
                EXPECT_GT(d.X("Player"), 45.5f);
                EXPECT_LT(d.X("Player"), 54.4f - 0.35f) << "left of the high ledge's wall";
            }}}});
}

// Walking on into the pocket, onto the car's button and up against the car's side: the button
// lies flush in a sill of ground, so the player stands on ground there and jumps up onto the
// roof (on the bare button he could not jump, and the car's side held him).
TEST(MechanismRides, AgainstTheCarOverItsButtonThePlayerStillJumpsOntoTheRoof) {
    Play({"against the car over its button",
          38.5f,
          0.82f,
          {{Joystick(10, 1.0f), Joystick(200, 0.0f), ClickUi(220, "JumpButton"), Joystick(222, 1.0f),
            Joystick(255, 0.0f)}},
          400,
          {{200, "against the car's side, over its button",
            [](const Dump& d) {
                EXPECT_NEAR(d.X("Player"), d.X(kCar) - 1.2f - 0.35f, 0.05f);
                EXPECT_EQ(d.Field("Player", "PlayerController", "isGrounded"), true);
            }},
           {400, "up on the roof, the car still home", [](const Dump& d) {
                EXPECT_NEAR(d.X(kCar), 44.2f, 1e-3f);
                ExpectOnCarRoof(d);
            }}}});
}

// The lift: walked onto at either end and stood on without a key pressed, it carries the player
// to the other end; a player waiting on the ground where it comes down is pushed aside, not
// buried, stays on the floor as it leaves and rides it from its next stop.
TEST(MechanismRides, TheLiftCarriesAPlayerWhoWalksOnAtEitherEnd) {
    Play({"walked on at the low end",
          1.0f,
          0.82f,
          {{Joystick(30, 1.0f), Joystick(116, 0.0f)}},
          600,
          {{120, "on the lift, flush with the floor",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), -0.2f, 1e-3f);
                EXPECT_NEAR(RelY(d, kLift), 0.2f + kStand, 0.02f);
            }},
           {330, "carried to the ledge",
            [](const Dump& d) {
                EXPECT_NEAR(d.X(kLift), 9.3f, 1e-3f);
                EXPECT_NEAR(d.Y(kLift), 2.4f, 1e-3f);
                EXPECT_NEAR(RelY(d, kLift), 0.2f + kStand, 0.02f);
                EXPECT_LT(std::fabs(RelX(d, kLift)), 0.2f);
            }},
           {600, "and back down", [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), -0.2f, 1e-3f);
                EXPECT_NEAR(RelY(d, kLift), 0.2f + kStand, 0.02f);
            }}}});
    Play({"walked on at the high end",
          12.0f,
          3.42f,
          {{Joystick(280, -1.0f), Joystick(334, 0.0f)}},
          560,
          {{340, "on the lift, flush with the ledge",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), 2.4f, 1e-3f);
                EXPECT_NEAR(RelY(d, kLift), 0.2f + kStand, 0.02f);
            }},
           {560, "carried down to the floor", [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), -0.2f, 1e-3f);
                EXPECT_NEAR(RelY(d, kLift), 0.2f + kStand, 0.02f);
                EXPECT_LT(std::fabs(RelX(d, kLift)), 0.2f);
            }}}});
    Play({"waiting where it comes down",
          3.0f,
          0.82f,
          {{Joystick(300, 1.0f), Joystick(346, 0.0f)},
           // Onto it at its next stop at the floor.
           {Joystick(1090, 1.0f), Joystick(1110, 0.0f)}},
          1380,
          {{380, "standing on the floor at the lift's low end, the lift up at the ledge",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y("Player"), kStand, 0.02f);
                EXPECT_NEAR(d.X("Player"), 5.3f, 0.1f);
                EXPECT_NEAR(d.Y(kLift), 2.4f, 1e-3f);
            }},
           {600, "pushed aside, on the floor",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), -0.2f, 1e-3f);
                EXPECT_NEAR(d.Y("Player"), kStand, 0.02f);
            }},
           {800, "left standing on the floor as it leaves, not hanging from its edge",
            [](const Dump& d) {
                EXPECT_GT(d.Y(kLift), 2.0f);
                EXPECT_NEAR(d.Y("Player"), kStand, 0.02f);
            }},
           {1380, "walked onto it at its next stop, carried up", [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), 2.4f, 1e-3f);
                EXPECT_NEAR(RelY(d, kLift), 0.2f + kStand, 0.02f);
            }}}});
}

// Whatever stands on moving ground rides it: a spring placed on the lift at its low end goes up
// with it, standing on it.
TEST(MechanismRides, ASpringPlacedOnTheLiftRidesIt) {
    std::vector<json> place{ClickUi(40, "SpringButton")};
    for (json& t : Tap(50)) place.push_back(t);
    place.push_back(ClickUi(60, "SpringButton"));
    Play({"a spring on the lift",
          3.5f,
          0.82f,
          {place},
          330,
          {{100, "placed on the lift, flush with the floor",
            [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), -0.2f, 1e-3f);
                EXPECT_NEAR(d.X("Spring") - d.X(kLift), -0.8f, 0.05f);
                EXPECT_NEAR(d.Y("Spring") - d.Y(kLift), 0.2f, 0.02f) << "its foot on the lift";
            }},
           {330, "carried up to the ledge", [](const Dump& d) {
                EXPECT_NEAR(d.Y(kLift), 2.4f, 1e-3f);
                EXPECT_NEAR(d.X("Spring") - d.X(kLift), -0.8f, 0.05f);
                EXPECT_NEAR(d.Y("Spring") - d.Y(kLift), 0.2f, 0.02f);
            }}}});
}

}  // namespace
