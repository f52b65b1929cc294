#include <gtest/gtest.h>

#include <memory>

#include "game/mechanisms/ButtonBlower.h"
#include "game/mechanisms/ButtonCar.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::ButtonBlower;
using game::ButtonCar;
using game::WindHearAreaRelay;
using game::WindLoopAreaTrigger;

namespace {

struct WindScene : gametest::GameScene {
    std::shared_ptr<AudioClip> clickClip, windClip, moveClip;
    SceneObject* hearer = nullptr;  // a collider tagged "Player"
    SceneObject* stranger = nullptr;  // an untagged collider
    SceneObject* wind = nullptr;
    SceneObject* area = nullptr;
    AudioSource* click = nullptr;
    AudioSource* windLoop = nullptr;

    WindScene() {
        UseContent();
        clickClip = Assets::Load<AudioClip>("sounds/click.wav");
        windClip = Assets::Load<AudioClip>("sounds/wind_loop.wav");
        moveClip = Assets::Load<AudioClip>("sounds/footsteps_loop.wav");
        hearer = SceneObject::Create("Hearer");
        hearer->SetTag("Player");
        hearer->AddComponent<BoxCollider>();
        stranger = SceneObject::Create("Stranger");
        stranger->AddComponent<BoxCollider>();
        stranger->transform().SetPosition({50, 0, 0});
        hearer->transform().SetPosition({-50, 0, 0});
        wind = SceneObject::Create("Wind");
        area = SceneObject::Create("HearArea");
        click = SceneObject::Create("Click")->AddComponent<AudioSource>();
        windLoop = SceneObject::Create("WindLoop")->AddComponent<AudioSource>();
    }
    Collider& HearerCollider() { return *hearer->GetComponent<Collider>(); }
    Collider& StrangerCollider() { return *stranger->GetComponent<Collider>(); }
};

struct CarScene : WindScene {
    SceneObject* buttonObj = SceneObject::Create("CarButton");
    SceneObject* carObj = SceneObject::Create("Car");
    SceneObject* wall = SceneObject::Create("Wall");
    AudioSource* moveLoop = SceneObject::Create("MoveLoop")->AddComponent<AudioSource>();
    ButtonCar* car = nullptr;

    explicit CarScene(const char* hearerTag = "Player") {
        engine.BeginStaging();
        car = SceneObject::Create("CarController")->AddComponent<ButtonCar>();
        car->button = &buttonObj->transform();
        car->car = &carObj->transform();
        car->wallsDuringMove = {wall};
        car->fullPressLocalPos = {0, -0.2f, 0};
        car->carTargetLocalPos1 = {2, 0, 0};
        car->carTargetLocalPos2 = {2, 1, 0};
        car->moveLoopSource = moveLoop;
        car->moveLoopClip = moveClip;
        car->buttonSFXSource = click;
        car->buttonSFXClip = clickClip;
        car->windObject = wind;
        car->windLoopSource = windLoop;
        car->windLoopClip = windClip;
        car->windLoopVolume = 0.7f;
        car->windHearArea = area;
        car->hearerTag = hearerTag;
        engine.EndStaging();
        Frame();
    }
    WindHearAreaRelay& Relay() { return *area->GetComponent<WindHearAreaRelay>(); }
};

// The car: the first hit sinks the button and starts the wind even without the thread; the
// drive waits and starts in the first frame an object named "requiredThread" is active, with
// the walls up until it arrives. A second hit does nothing.
TEST(ButtonCar, DrivesOnceTheRequiredThreadIsPresent) {
    CarScene s;
    EXPECT_FALSE(s.wind->activeSelf());
    EXPECT_FALSE(s.wall->activeSelf());
    ASSERT_NE(s.area->GetComponent<BoxCollider>(), nullptr) << "the hearing area got a trigger volume";
    EXPECT_TRUE(s.area->GetComponent<BoxCollider>()->isTrigger());

    s.car->HandleButtonHit();
    EXPECT_EQ(s.click->oneShotsPlaying(), 1);
    EXPECT_TRUE(s.wind->activeSelf());
    EXPECT_TRUE(s.windLoop->isPlaying());
    EXPECT_EQ(s.windLoop->volume(), 0.0f) << "the hearer is outside the area";
    s.Frame(30);
    EXPECT_NEAR(s.buttonObj->transform().localPosition().y, -0.2f, 1e-6f);
    EXPECT_FALSE(s.car->sequenceStarted());
    EXPECT_EQ(s.carObj->transform().localPosition(), Vector3(0, 0, 0));

    s.car->HandleButtonHit();
    EXPECT_EQ(s.click->oneShotsPlaying(), 0) << "a second hit does nothing";

    SceneObject* thread = SceneObject::Create("requiredThread");
    s.Frame();
    EXPECT_TRUE(s.car->sequenceStarted());
    EXPECT_TRUE(s.wall->activeSelf());
    EXPECT_TRUE(s.moveLoop->isPlaying());
    s.Frame(6 + 36 + 36 + 2);  // fade-in, both segments
    EXPECT_EQ(s.carObj->transform().localPosition(), Vector3(2, 1, 0));
    EXPECT_FALSE(s.wall->activeSelf());
    s.Frame(20);
    EXPECT_FALSE(s.moveLoop->isPlaying());
    (void)thread;
}

// Entering the hearing area sets the full wind volume at once (cancelling a running fade-out);
// leaving fades it out over windFadeOut. A reset counts the hearer as outside again.
TEST(ButtonCar, HearingAreaFadesTheWindLoop) {
    CarScene s;
    s.car->HandleButtonHit();
    s.Relay().OnTriggerEnter(s.StrangerCollider());
    EXPECT_FALSE(s.car->insideWindArea()) << "only the hearer's tag counts";
    s.Relay().OnTriggerEnter(s.HearerCollider());
    EXPECT_NEAR(s.windLoop->volume(), 0.7f, 1e-6f);
    s.Relay().OnTriggerExit(s.HearerCollider());
    s.Frame(9);  // the fade's first step and 9 frames: 10 / 18 of the 0.3 s fade-out
    EXPECT_NEAR(s.windLoop->volume(), 0.7f * 8.0f / 18.0f, 0.01f);
    s.Relay().OnTriggerEnter(s.HearerCollider());
    EXPECT_NEAR(s.windLoop->volume(), 0.7f, 1e-6f);
    s.Frame(20);
    EXPECT_NEAR(s.windLoop->volume(), 0.7f, 1e-6f) << "the cancelled fade does not go on";

    s.car->ResetSceneLike(false);
    EXPECT_FALSE(s.windLoop->isPlaying());
    EXPECT_FALSE(s.wind->activeSelf());
    EXPECT_EQ(s.buttonObj->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(s.car->insideWindArea());
    s.car->HandleButtonHit();
    EXPECT_EQ(s.windLoop->volume(), 0.0f) << "silent until the hearer enters again";
}

// With an empty hearer tag any collider is the car's hearer, and nobody is the blower's.
TEST(ButtonCar, EmptyHearerTagMeansAnyColliderForTheCarAndNoneForTheBlower) {
    {
        CarScene s("");
        s.Relay().OnTriggerEnter(s.StrangerCollider());
        EXPECT_TRUE(s.car->insideWindArea());
    }

    WindScene b;
    b.engine.BeginStaging();
    auto* blower = SceneObject::Create("Blower")->AddComponent<ButtonBlower>();
    blower->loopArea = b.area;
    blower->hearerTag = "";
    b.engine.EndStaging();
    auto* trigger = b.area->GetComponent<WindLoopAreaTrigger>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(b.area->GetComponent<RigidBody>(), nullptr);
    EXPECT_TRUE(b.area->GetComponent<RigidBody>()->isKinematic());
    trigger->OnTriggerEnter(b.StrangerCollider());
    trigger->OnTriggerEnter(b.HearerCollider());
    EXPECT_FALSE(blower->inside());
}

// The blower: every hit replays the click and keeps the wind going; the first sinks the button
// in 0.3 s. A restore while the button is still moving lets that move finish at the target.
TEST(ButtonBlower, EveryHitClicksAndTheRestoreLetsARunningMoveFinish) {
    WindScene s;
    s.engine.BeginStaging();
    SceneObject* buttonObj = SceneObject::Create("Blower");
    buttonObj->transform().SetLocalPosition({1, 1, 0});
    auto* blower = buttonObj->AddComponent<ButtonBlower>();
    blower->buttonTargetPos = {1, 0.8f, 0};
    blower->windObject = s.wind;
    blower->pressSFXSource = s.click;
    blower->pressSFXClip = s.clickClip;
    blower->windLoopSource = s.windLoop;
    blower->windLoopClip = s.windClip;
    blower->loopArea = s.area;
    s.wind->SetActive(false);
    s.engine.EndStaging();
    s.Frame();
    auto* trigger = s.area->GetComponent<WindLoopAreaTrigger>();
    trigger->OnTriggerEnter(s.HearerCollider());
    EXPECT_TRUE(blower->inside());

    blower->Press();
    EXPECT_EQ(s.click->oneShotsPlaying(), 1);
    EXPECT_TRUE(s.wind->activeSelf());
    EXPECT_NEAR(s.windLoop->volume(), 1.0f, 1e-6f) << "the hearer is inside";
    s.Frame(9);
    const int clicks = s.click->oneShotsPlaying();
    blower->Press();
    EXPECT_EQ(s.click->oneShotsPlaying(), clicks + 1) << "a second hit clicks again";
    EXPECT_TRUE(s.windLoop->isPlaying());

    // Restored half-way: back at the start, wind off, and the running move still ends pressed.
    blower->RestoreOriginalState();
    EXPECT_EQ(buttonObj->transform().localPosition(), Vector3(1, 1, 0));
    EXPECT_FALSE(s.windLoop->isPlaying());
    EXPECT_FALSE(s.wind->activeSelf());
    EXPECT_FALSE(*blower->Field<bool>("hasMoved"));
    EXPECT_TRUE(blower->inside());
    s.Frame(15);
    EXPECT_EQ(buttonObj->transform().localPosition(), Vector3(1, 0.8f, 0));

    // Leaving fades out over fadeOutTime; a fade time of 0 sets it at once.
    blower->Press();
    trigger->OnTriggerExit(s.HearerCollider());
    s.Frame(9);
    EXPECT_NEAR(s.windLoop->volume(), 8.0f / 18.0f, 0.01f);
    trigger->OnTriggerEnter(s.HearerCollider());
    blower->fadeOutTime = 0.0f;
    trigger->OnTriggerExit(s.HearerCollider());
    EXPECT_EQ(s.windLoop->volume(), 0.0f);
}

}  // namespace
