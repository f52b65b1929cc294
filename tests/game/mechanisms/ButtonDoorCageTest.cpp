#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/mechanisms/ButtonCage.h"
#include "game/mechanisms/ButtonDoor.h"
#include "game/mechanisms/PlayerHeadButtonTrigger.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/data/Project.h"
#include "host/data/Template.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::ButtonCage;
using game::ButtonDoor;
using game::PresenceRequirement;

namespace {

// A door (or cage) with its button and loop and click sources, made in code.
struct MechScene : gametest::GameScene {
    SceneObject* root = SceneObject::Create("Mechanism");
    SceneObject* doorObj = Child("Door", {0, 0, 0});
    SceneObject* buttonObj = Child("Button", {2, 2, 0});
    AudioSource* click = nullptr;
    AudioSource* loop = nullptr;
    std::shared_ptr<AudioClip> clickClip, loopClip;

    MechScene() {
        UseContent();
        click = root->AddComponent<AudioSource>();
        loop = Child("Loop", {})->AddComponent<AudioSource>();
        clickClip = Assets::Load<AudioClip>("sounds/click.wav");
        loopClip = Assets::Load<AudioClip>("sounds/wind_loop.wav");
    }

    SceneObject* Child(const char* name, Vector3 at) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetParent(&root->transform(), false);
        o->transform().SetLocalPosition(at);
        return o;
    }
    // A door on the root object, wired to the parts above; `setup` adjusts fields before creation.
    template <typename Setup>
    ButtonDoor* MakeDoor(Setup setup) {
        engine.BeginStaging();
        auto* d = root->AddComponent<ButtonDoor>();
        d->door = &doorObj->transform();
        d->button = &buttonObj->transform();
        d->buttonTargetPos = {2, 1.8f, 0};
        d->buttonSFXSource = click;
        d->buttonSFXClip = clickClip;
        d->moveLoopSource = loop;
        d->moveLoopClip = loopClip;
        setup(*d);
        engine.EndStaging();
        Frame();
        return d;
    }
};

SceneObject* Named(const char* name, bool active = true, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->SetActive(active);
    return o;
}

// The name rules: trimmed entries, exact and case-sensitive names, blank entries skipped, a
// search root that limits the look-up, and objects inactive in the hierarchy never counting.
TEST(ButtonDoor, PresenceRulesReadThreadObjectsByName) {
    enum Where { Scene, UnderRoot, UnderInactiveParent };
    struct Case {
        const char* what;
        PresenceRequirement rule;
        std::vector<std::string> names;
        bool useRoot;
        std::vector<std::pair<const char*, Where>> objects;
        bool passes;
    };
    const Case cases[] = {
        {"ignore passes whatever exists", PresenceRequirement::Ignore, {"holdThread"}, false, {{"holdThread", Scene}}, true},
        {"absent fails while the thread exists", PresenceRequirement::MustBeAbsent, {"holdThread"}, false, {{"holdThread", Scene}}, false},
        {"absent passes once it is gone", PresenceRequirement::MustBeAbsent, {"holdThread"}, false, {}, true},
        {"an entry is trimmed", PresenceRequirement::MustBePresent, {"  requiredThread\t"}, false, {{"requiredThread", Scene}}, true},
        {"names are case-sensitive", PresenceRequirement::MustBePresent, {"HoldThread"}, false, {{"holdThread", Scene}}, false},
        {"any one of the names", PresenceRequirement::MustBePresent, {"a", "b"}, false, {{"b", Scene}}, true},
        {"blank entries never match", PresenceRequirement::MustBePresent, {"", "   "}, false, {{"", Scene}}, false},
        {"an empty list finds nothing (present)", PresenceRequirement::MustBePresent, {}, false, {{"holdThread", Scene}}, false},
        {"an empty list finds nothing (absent)", PresenceRequirement::MustBeAbsent, {}, false, {{"holdThread", Scene}}, true},
        {"inactive parents hide a thread", PresenceRequirement::MustBePresent, {"t"}, false, {{"t", UnderInactiveParent}}, false},
        {"with a root, outside threads do not count", PresenceRequirement::MustBePresent, {"t"}, true, {{"t", Scene}}, false},
        {"with a root, threads under it count", PresenceRequirement::MustBePresent, {" t "}, true, {{"t", UnderRoot}}, true},
        {"with a root, inactive ones never", PresenceRequirement::MustBePresent, {"t"}, true, {{"t", UnderInactiveParent}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        SceneObject* searchRoot = Named("Threads");
        SceneObject* hidden = Named("Hidden", false, searchRoot);
        for (const auto& [name, where] : c.objects)
            Named(name, true, where == Scene ? nullptr : where == UnderRoot ? searchRoot : hidden);
        auto* door = Named("Door")->AddComponent<ButtonDoor>();
        door->holdThreadPresence = c.rule;
        door->holdThreadNames = c.names;
        if (c.useRoot) door->searchRoot = &searchRoot->transform();
        EXPECT_EQ(door->ThreadConditionPasses(), c.passes);
    }
}

// The legacy checks: the door reads the hold thread's own flag, the cage its activity in the
// hierarchy, and the cage also waits for its required thread.
TEST(ButtonDoor, LegacyChecksReadOwnFlagOrHierarchy) {
    Engine engine;
    SceneObject* parent = Named("Parent", false);
    SceneObject* hold = Named("hold", true, parent);
    auto* door = Named("Door")->AddComponent<ButtonDoor>();
    door->useLegacyHoldCheck = true;
    door->holdThread = hold;
    EXPECT_FALSE(door->ThreadConditionPasses()) << "active itself under an inactive parent still holds the door";
    auto* cage = Named("Cage")->AddComponent<ButtonCage>();
    cage->holdThread = hold;
    cage->requireButton = false;
    EXPECT_TRUE(cage->ThreadConditionPasses()) << "the cage sees the thread as inactive";
    SceneObject* required = Named("required", false);
    cage->requiredThread = required;
    EXPECT_FALSE(cage->ThreadConditionPasses());
    required->SetActive(true);
    EXPECT_TRUE(cage->ThreadConditionPasses());
    cage->requireButton = true;
    EXPECT_FALSE(cage->ThreadConditionPasses()) << "an unpressed button fails first";
}

// The whole road of a held door: the press sinks the button, clicks once and fades the loop in;
// the door shakes within the amplitude while the thread holds it; a second press changes
// nothing; once the thread is cut the door opens within 0.05 s, the loop fades out and stops,
// and the open door removes one object and reveals another.
TEST(ButtonDoor, HeldDoorJamsUntilTheThreadIsCutThenOpens) {
    MechScene s;
    Random::Seed(7);
    SceneObject* thread = Named("holdThread");
    SceneObject* toDelete = Named("Blocker");
    SceneObject* toShow = Named("Reward", false);
    ButtonDoor* door = s.MakeDoor([&](ButtonDoor& d) {
        d.holdThreadPresence = PresenceRequirement::MustBeAbsent;
        d.objectToDelete = toDelete;
        d.objectToShow = toShow;
        d.moveLoopVolume = 0.8f;
    });
    door->StartDoorMove();
    EXPECT_TRUE(door->buttonPressed());
    EXPECT_EQ(s.click->oneShotsPlaying(), 1);
    EXPECT_TRUE(s.loop->isPlaying());
    EXPECT_TRUE(door->jamActive());
    s.Frame(20);
    EXPECT_NEAR(s.buttonObj->transform().localPosition().y, 1.8f, 1e-5f) << "the button sank in 0.3 s";
    EXPECT_NEAR(s.loop->volume(), 0.8f, 1e-5f) << "the loop faded in over 0.1 s";

    // Jammed: every placement stays within the amplitude around the start, in x and y only.
    std::set<std::pair<float, float>> placements;
    for (int i = 0; i < 60; ++i) {
        s.Frame();
        Vector3 p = s.doorObj->transform().localPosition();
        EXPECT_LE(std::fabs(p.x), 0.05f + 1e-6f);
        EXPECT_LE(std::fabs(p.y), 0.05f + 1e-6f);
        EXPECT_EQ(p.z, 0.0f);
        placements.insert({p.x, p.y});
    }
    EXPECT_GE(placements.size(), 25u) << "about 30 shake steps a second";
    EXPECT_LE(placements.size(), 31u);

    // A second press neither clicks again nor restarts the loop.
    const float loopTime = s.loop->time();
    door->StartDoorMove();
    EXPECT_EQ(s.click->oneShotsPlaying(), 0);
    EXPECT_GE(s.loop->time(), loopTime);
    EXPECT_TRUE(s.loop->isPlaying());

    // The cut: the door starts rising within 0.05 s.
    Destroy(thread);
    s.Frame(4);
    EXPECT_TRUE(*door->Field<bool>("hasMoved"));
    EXPECT_FALSE(door->jamActive());
    s.Frame(90);  // 1.5 s
    EXPECT_NEAR(s.doorObj->transform().localPosition().y, 3.0f, 1e-5f);
    EXPECT_EQ(s.doorObj->transform().localPosition().x, 0.0f);
    s.Frame(20);  // the fade-out of 0.25 s
    EXPECT_FALSE(s.loop->isPlaying());
    EXPECT_EQ(s.loop->clip(), nullptr);
    EXPECT_FALSE(Engine::Current().FindByName("Blocker"));
    EXPECT_TRUE(toShow->activeSelf());
}

// With the defaults (no condition) a press opens the door at once, without a shake.
TEST(ButtonDoor, DefaultDoorOpensAtOnce) {
    MechScene s;
    ButtonDoor* door = s.MakeDoor([](ButtonDoor&) {});
    door->StartDoorMove();
    EXPECT_TRUE(*door->Field<bool>("hasMoved"));
    EXPECT_FALSE(door->jamActive());
    s.Frame(45);
    EXPECT_NEAR(s.doorObj->transform().localPosition().y, 1.5f, 0.05f) << "half-way after 0.75 s";
}

// The shake period is 1 / frequency, but never longer than a second.
TEST(ButtonDoor, ShakePeriodFollowsTheFrequencyUpToOneSecond) {
    const struct {
        float frequency;
        int framesPerStep;
    } cases[] = {{30.0f, 2}, {10.0f, 6}, {0.25f, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        MechScene s;
        Named("holdThread");
        ButtonDoor* door = s.MakeDoor([&](ButtonDoor& d) {
            d.holdThreadPresence = PresenceRequirement::MustBeAbsent;
            d.jamShakeFrequency = c.frequency;
        });
        door->StartDoorMove();
        int changes = 0;
        Vector3 last = s.doorObj->transform().localPosition();
        const int frames = c.framesPerStep * 4;
        for (int i = 0; i < frames; ++i) {
            s.Frame();
            Vector3 p = s.doorObj->transform().localPosition();
            if (!(p == last)) ++changes;
            last = p;
        }
        EXPECT_EQ(changes, 4);
    }
}

// A reset during the jam leaves the door at its start, silent and ready for a new press.
TEST(ButtonDoor, ResetDuringJamRestoresTheStart) {
    MechScene s;
    Named("holdThread");
    ButtonDoor* door = s.MakeDoor([](ButtonDoor& d) { d.holdThreadPresence = PresenceRequirement::MustBeAbsent; });
    door->StartDoorMove();
    s.Frame(10);
    door->ResetSceneLike(true, 0.2f);
    EXPECT_EQ(s.doorObj->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(s.buttonObj->transform().localPosition(), Vector3(2, 2, 0));
    EXPECT_FALSE(s.loop->isPlaying());
    EXPECT_EQ(s.loop->volume(), 0.0f);
    EXPECT_FALSE(door->jamActive() || door->buttonPressed() || door->waiterStarted() ||
                 *door->Field<bool>("hasMoved"));
    s.Frame(10);
    EXPECT_EQ(s.doorObj->transform().localPosition(), Vector3(0, 0, 0)) << "the shake stopped";
    door->StartDoorMove();
    EXPECT_TRUE(door->jamActive());
    EXPECT_TRUE(s.loop->isPlaying());
}

// The cage: a shake that moves the extra targets by the same offset and puts them back, two
// segments with a pause between them, the moving and finish objects, and both reset forms.
TEST(ButtonCage, JamsThenTravelsTwoSegments) {
    MechScene s;
    SceneObject* thread = Named("holdThread");
    SceneObject* rope = s.Child("Rope", {5, 5, 0});
    SceneObject* moving = Named("Dust");
    SceneObject* finish = Named("Landed");
    s.engine.BeginStaging();
    auto* cage = s.root->AddComponent<ButtonCage>();
    cage->cage = &s.doorObj->transform();
    cage->button = &s.buttonObj->transform();
    cage->buttonTargetPos = {2, 1.8f, 0};
    cage->cageTargetPos1 = {0, -2, 0};
    cage->cageTargetPos2 = {3, -2, 0};
    cage->waitBetweenSegments = 0.5f;
    cage->holdThreadPresence = PresenceRequirement::MustBeAbsent;
    cage->extraJamShakeTargets = {&rope->transform()};
    cage->movingObjects = {moving};
    cage->finishObjects = {finish};
    cage->moveLoopSource = s.loop;
    cage->moveLoopClip = s.loopClip;
    s.engine.EndStaging();
    s.Frame();
    EXPECT_FALSE(moving->activeSelf());
    EXPECT_FALSE(finish->activeSelf());

    cage->StartCageMove();
    for (int i = 0; i < 10; ++i) {
        s.Frame();
        const Vector3 offset = s.doorObj->transform().localPosition();
        EXPECT_EQ(rope->transform().localPosition(), Vector3(5, 5, 0) + offset) << "the same offset for all";
    }
    Destroy(thread);
    s.Frame(4);
    EXPECT_TRUE(*cage->Field<bool>("hasMoved"));
    EXPECT_EQ(rope->transform().localPosition(), Vector3(5, 5, 0));
    EXPECT_TRUE(moving->activeSelf());
    s.Frame(40);  // 0.6 s of the first segment, then into the pause
    EXPECT_EQ(s.doorObj->transform().localPosition(), Vector3(0, -2, 0));
    s.Frame(20);
    EXPECT_EQ(s.doorObj->transform().localPosition(), Vector3(0, -2, 0)) << "still pausing";
    s.Frame(45);
    EXPECT_EQ(s.doorObj->transform().localPosition(), Vector3(3, -2, 0));
    EXPECT_FALSE(moving->activeSelf());
    EXPECT_TRUE(finish->activeSelf());

    // Not instant: both move back over the tween time.
    cage->ResetSceneLike(false, 0.5f);
    EXPECT_FALSE(finish->activeSelf());
    EXPECT_FALSE(*cage->Field<bool>("isButtonPressed") || *cage->Field<bool>("hasMoved") ||
                 *cage->Field<bool>("waiterStarted"));
    s.Frame(15);
    const Vector3 half = s.doorObj->transform().localPosition();
    EXPECT_NEAR(half.x, 1.5f, 0.15f);
    s.Frame(16);
    EXPECT_EQ(s.doorObj->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(s.buttonObj->transform().localPosition(), Vector3(2, 2, 0));

    // A cage whose thread check fails only for lack of a press waits; the event restarts it.
    cage->holdThreadPresence = PresenceRequirement::Ignore;
    cage->requireThread = true;
    SceneObject* required = Named("required", false);
    cage->requiredThread = required;
    cage->StartCageMove();
    s.Frame(3);
    EXPECT_FALSE(*cage->Field<bool>("hasMoved"));
    cage->ResetSceneLike(true, 0.2f);
    required->SetActive(true);
    cage->NotifyThreadStateChanged();
    EXPECT_FALSE(*cage->Field<bool>("waiterStarted")) << "an unpressed cage does not start waiting";
}

// The head volume presses the door and the cage on the button's object or its parents, and
// only for colliders with its tag.
TEST(PlayerHeadButtonTrigger, PressesDoorAndCageAboveTheButton) {
    MechScene s;
    ButtonDoor* door = s.MakeDoor([](ButtonDoor&) {});
    auto* cage = s.root->AddComponent<ButtonCage>();
    cage->cage = &s.doorObj->transform();
    auto* buttonCollider = s.buttonObj->AddComponent<BoxCollider>();
    auto* head = Named("Head")->AddComponent<game::PlayerHeadButtonTrigger>();
    head->OnTriggerEnter(*buttonCollider);
    EXPECT_FALSE(*door->Field<bool>("hasMoved")) << "an untagged collider presses nothing";
    s.buttonObj->SetTag("DoorButton");
    head->OnTriggerEnter(*buttonCollider);
    EXPECT_TRUE(*door->Field<bool>("hasMoved"));
    EXPECT_TRUE(*cage->Field<bool>("isButtonPressed"));
}

// A thrown paper airplane that flies into a button presses the door and the cage above it.
TEST(PaperAirplane, FlyingIntoADoorButtonPressesDoorAndCage) {
    MechScene s;
    ASSERT_TRUE(Project::Load());
    ButtonDoor* door = s.MakeDoor([](ButtonDoor&) {});
    auto* cage = s.root->AddComponent<ButtonCage>();
    cage->cage = &s.doorObj->transform();
    s.buttonObj->SetTag("DoorButton");
    s.buttonObj->AddComponent<BoxCollider>()->SetSize({0.4f, 1.0f, 1.0f});
    SceneObject* plane = Instantiate(Assets::Load<Template>("templates/PaperAirplane.json"), Vector3{0, 2, 0},
                                     Quaternion::Identity());
    ASSERT_NE(plane, nullptr);
    auto* body = plane->GetComponent<RigidBody>();
    body->SetUseGravity(false);
    body->SetVelocity({6, 0, 0});
    for (int i = 0; i < 30 && !*door->Field<bool>("hasMoved"); ++i) s.Frame();
    EXPECT_TRUE(*door->Field<bool>("hasMoved"));
    EXPECT_TRUE(*cage->Field<bool>("isButtonPressed"));
}

}  // namespace
