#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "ReplayRun.h"

namespace {

using scenario::Dump;

const std::string kSection = "Level2-Mechanisms/";

// Plays the demo of the second level's mechanism section headless, from the scene that starts
// at the section, and follows it through state dumps: the moving platform carries the player
// up to the ledge; the pressed door stays shut and jams while its hold thread is there and
// opens once the thread is cut; the car drives the player up to the high ledge once its button
// is hit and its thread connected; the blower's updraft carries an airplane to the gate's
// button; the crane walks along and the birds fly off.
TEST(MechanismsReplay, ThePlayerMeetsEveryMechanism) {
    const scenario::TempDir tmp("mechanisms_test");
    const scenario::Moment checkpoints[] = {
        {700, "carried up by the moving platform",
         [](const Dump& d) {
             const std::string lift = kSection + "Lift";
             EXPECT_GT(d.Y(lift), 0.0f) << "the platform is on its way up";
             EXPECT_LT(d.Y(lift), 2.4f);
             EXPECT_NEAR(d.X("Player"), d.X(lift), 0.4f);
             EXPECT_NEAR(d.Y("Player") - d.Y(lift), 1.01f, 0.03f) << "standing on it";
         }},
        {1000, "the door is pressed but held by its thread",
         [](const Dump& d) {
             const nlohmann::json door = d.Fields(kSection + "HoldDoor", "ButtonDoor");
             EXPECT_TRUE(door["_buttonPressed"].get<bool>());
             EXPECT_FALSE(door["hasMoved"].get<bool>());
             EXPECT_TRUE(door["_jamActive"].get<bool>());
             EXPECT_TRUE(d.Active(kSection + "DoorThreads/holdThread"));
             EXPECT_NEAR(d.Y(kSection + "HoldDoor/Door"), 3.9f, 0.06f) << "shaking in place";
             EXPECT_LT(d.X("Player"), 18.7f) << "the door stops the player";
         }},
        {1100, "the thread is cut and the door rises",
         [](const Dump& d) {
             EXPECT_FALSE(d.Active(kSection + "DoorThreads/holdThread"));
             EXPECT_TRUE(d.Fields(kSection + "HoldDoor", "ButtonDoor")["hasMoved"].get<bool>());
             // Open: the player (1.62 tall) passes under it, and its top stays in the beam's slot.
             EXPECT_GT(d.Y(kSection + "HoldDoor/Door") - 1.3f, 2.6f + 1.7f);
             EXPECT_LE(d.Y(kSection + "HoldDoor/Door") + 1.3f, 7.05f);
         }},
        {2480, "the cage is lifted and the car has arrived at the high ledge with the player",
         [](const Dump& d) {
             EXPECT_TRUE(d.Active(kSection + "CagePins/cageThread"));
             EXPECT_TRUE(d.Fields(kSection + "Cage", "ButtonCage")["hasMoved"].get<bool>());
             const std::string car = kSection + "CarRig/Car";
             EXPECT_NEAR(d.X(car), 53.2f, 0.01f);
             EXPECT_NEAR(d.Y(car), 2.9f, 0.01f);
             EXPECT_FALSE(d.Active(car + "/WallLeft")) << "the walls are down again";
             EXPECT_TRUE(d.Fields(kSection + "CarRig/CarButton", "ButtonCar")["_insideWindArea"].get<bool>())
                 << "the player stands in the car's hearing area";
             EXPECT_NEAR(d.Y("Player"), 4.21f, 0.05f) << "on the car's roof, level with the ledge";
         }},
        {3859, "through the gate, past the crane and the birds",
         [](const Dump& d) {
             const nlohmann::json blower = d.Fields(kSection + "Blower/BlowerButton", "ButtonBlower");
             EXPECT_TRUE(blower["hasMoved"].get<bool>());
             EXPECT_FALSE(blower["_inside"].get<bool>()) << "the player has left the blower's hearing area";
             EXPECT_TRUE(d.Fields(kSection + "WindGate", "ButtonDoor")["hasMoved"].get<bool>());
             const nlohmann::json crane = d.Fields(kSection + "Crane", "BirdCraneSequence");
             EXPECT_TRUE(crane["started"].get<bool>());
             EXPECT_FALSE(crane["moving"].get<bool>()) << "arrived";
             EXPECT_NEAR(d.X(kSection + "Crane/Bird"), 92.0f, 0.25f);
             EXPECT_EQ(d.Object(kSection + "Sparrow"), nullptr) << "flew off";
             EXPECT_EQ(d.Object(kSection + "BirdPerch/Bird"), nullptr) << "flew off";
             EXPECT_GT(d.X("Player"), 99.0f);
         }},
    };
    for (const scenario::Moment& c : checkpoints) {
        SCOPED_TRACE(c.what);
        const Dump d = scenario::PlayTo("content/replays/Level2-mechanisms-demo.jsonl", tmp.dir / "data",
                                        tmp.dir / ("dump" + std::to_string(c.frame) + ".json"), c.frame);
        if (d.exitCode != 0 || d.doc.is_discarded()) return;  // reported by PlayTo
        ASSERT_NE(d.Object("Player"), nullptr);
        c.check(d);
    }
}

}  // namespace
