/*
 * Checks what happens when breakable lines are cut: a cage drops, an invisible wall is switched
 * off, or animated objects play a state and fade away. The event component hears every demolition
 * through the shared AnyDemolished event and acts once all the lines in its list are gone, after
 * which it stops listening. The tests cut lines with Demolish, look at what changes at once, then
 * count frames for the fades and falls. An ambient loop tied to an area, and the LineRemovalEvent1
 * variant, are covered at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/threads/LineRemovalEvent.h"
#include "game/threads/LineRemovalEvent1.h"
#include "host/anim/Animator.h"
#include "host/anim/AnimatorController.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Engine.h"
#include "host/packages/BreakableBody.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/SpriteRenderer.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::LineRemovalEvent;
using game::LineRemovalEvent1;
using game::LineRemovalEventType;
using game::LoopTrigger;

namespace {

using gametest::kFrame;

// Lines to cut (breakable bodies that leave no fragments), a cage, a wall and event components
// made to order.
struct LineScene : gametest::GameScene {

    // AnyDemolished is static and outlives a scene. It is emptied before and after each one, so a
    // handler left by one test is not called by the demolitions of another.
    LineScene() { BreakableBody::AnyDemolished().Clear(); }
    ~LineScene() { BreakableBody::AnyDemolished().Clear(); }

    BreakableBody* Line(const std::string& name) {
        SceneObject* o = SceneObject::Create(name);
        o->AddComponent<BoxCollider>();
        auto* b = o->AddComponent<BreakableBody>();
        b->makeFragments = false;
        return b;
    }
    template <typename Event>
    Event* Make(LineRemovalEventType type, std::vector<BreakableBody*> lines) {
        // The component is created with its type and lines already set, and one frame later it is
        // listening. Targets such as the cage or the wall can be assigned after this returns,
        // because they are looked up when a demolition passes the check.
        SceneObject* o = SceneObject::Create("Event");
        engine.BeginStaging();
        auto* ev = o->AddComponent<Event>();
        ev->eventType = type;
        for (BreakableBody* b : lines) ev->rigidList.push_back(b);
        engine.EndStaging();
        Frame();
        return ev;
    }
    Transform* Cage(Vector3 at) {
        SceneObject* o = SceneObject::Create("Cage");
        o->transform().SetPosition(at);
        return &o->transform();
    }
    // 4410 mono samples at 44100 Hz last 0.1 s, or 6 frames.
    std::shared_ptr<AudioClip> Clip() { return AudioClip::Make("loop", std::vector<int16_t>(4410, 1000), 1, 44100); }
};

TEST(LineRemovalEvent, TheCageDropsOnlyOnceTheLastLineIsCutAfterItsSoundFadesIn) {
    LineScene s;
    BreakableBody* first = s.Line("first");
    BreakableBody* second = s.Line("second");
    auto* ev = s.Make<LineRemovalEvent>(LineRemovalEventType::DropCage, {first, second});
    ev->cage = s.Cage({2, 5, 0});
    auto* sound = SceneObject::Create("CageSound")->AddComponent<AudioSource>();
    ev->cageMoveSFXSource = sound;
    ev->cageMoveClip = s.Clip();
    ev->cageMoveFadeIn = 0.0f;  // raised to 0.01 s: one frame of fade before the fall
    s.Frame();
    EXPECT_EQ(sound->clip(), nullptr);  // cleared before the first frame

    first->Demolish();
    // One listed line still stands, so this cut neither moves the cage nor uses up the handler.
    s.Frames(10);
    EXPECT_EQ(ev->cage->position(), (Vector3{2, 5, 0}));
    EXPECT_TRUE(ev->listening());

    second->Demolish();
    // No frame has run since the cut: the handler is dropped and the sound started inside Demolish
    // itself.
    EXPECT_FALSE(ev->listening());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(sound->loop());
    EXPECT_EQ(ev->cage->position().y, 5.0f);  // the sound fades in first
    // The first of these frames goes to the fade, the second starts the fall.
    s.Frame();
    s.Frame();
    EXPECT_LT(ev->cage->position().y, 5.0f);
    // 2 s of frames in all: the cage lands 3 units lower, exactly, and the sound fades out.
    s.Frames(119);
    EXPECT_FLOAT_EQ(ev->cage->position().y, 2.0f);
    s.Frames(30);
    EXPECT_FLOAT_EQ(ev->cage->position().y, 2.0f);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(sound->clip(), nullptr);
}

TEST(LineRemovalEvent, WallsGoOnTheFirstDemolitionOnceEveryListedLineIsGone) {
    struct Case {
        const char* name;
        bool listEmpty;      // an empty list passes at the first demolition anywhere
        bool cutBeforehand;  // the listed line is demolished before the event starts listening
    };
    for (const Case& c : {Case{"empty list", true, false}, Case{"already gone", false, true}}) {
        SCOPED_TRACE(c.name);
        LineScene s;
        BreakableBody* listed = s.Line("listed");
        BreakableBody* elsewhere = s.Line("elsewhere");
        // Cut before the event exists, so the event never hears of it and can only find the line
        // gone when it checks its list.
        if (c.cutBeforehand) listed->Demolish();
        std::vector<BreakableBody*> lines;
        if (!c.listEmpty) lines.push_back(listed);
        auto* ev = s.Make<LineRemovalEvent>(LineRemovalEventType::DestroyInvisibleWall, lines);
        SceneObject* wall = SceneObject::Create("Wall");
        ev->invisibleWall = wall;
        s.Frames(3);
        EXPECT_TRUE(wall->activeSelf());  // nothing fires without a demolition
        // This line is in neither list. Any demolition prompts the check; the list only decides
        // whether it passes.
        elsewhere->Demolish();
        EXPECT_FALSE(wall->activeSelf());
        EXPECT_FALSE(wall->destroyPending());  // deactivated, not destroyed
        EXPECT_FALSE(ev->listening());
    }
}

TEST(LineRemovalEvent, WithoutItsTargetTheHandlerStaysAndDisablingStopsListening) {
    LineScene s;
    BreakableBody* a = s.Line("a");
    BreakableBody* b = s.Line("b");
    BreakableBody* c = s.Line("c");
    // With an empty list each demolition passes the check, so the three cuts below differ only in
    // whether there is a cage and whether the event is enabled.
    auto* ev = s.Make<LineRemovalEvent>(LineRemovalEventType::DropCage, {});
    a->Demolish();  // no cage: nothing, and the handler stays
    EXPECT_TRUE(ev->listening());
    ev->SetEnabled(false);
    ev->cage = s.Cage({0, 0, 0});
    // The cage is there now, but the disabled event does not hear this cut.
    b->Demolish();
    s.Frames(10);
    EXPECT_EQ(ev->cage->position().y, 0.0f);
    ev->SetEnabled(true);
    // Enabling subscribes again, and as the first cut did not use the handler up, this one drops
    // the cage.
    c->Demolish();
    s.Frames(10);
    EXPECT_LT(ev->cage->position().y, 0.0f);
}

TEST(LineRemovalEvent, AnimatedObjectsFadeOverTheLastFifteenPercentOfTheirState) {
    // The "Fly" state has no clip and so lasts 1 s; a doubled animator speed halves it.
    for (float speed : {1.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        LineScene s;
        BreakableBody* line = s.Line("line");
        SceneObject* bird = SceneObject::Create("Bird");
        auto* anim = bird->AddComponent<Animator>();
        std::string error;
        auto controller = AnimatorController::Parse(
            R"({"layers": [{"name": "Base", "defaultState": "Idle",
                 "states": [{"name": "Idle"}, {"name": "Fly", "loop": false}]}]})",
            error);
        ASSERT_NE(controller, nullptr) << error;
        anim->SetController(controller);
        anim->speed = speed;
        // The sprite sits on a child of the animated object, so the fade has to reach down the
        // hierarchy.
        SceneObject* wing = SceneObject::Create("Wing");
        wing->transform().SetParent(&bird->transform());
        auto* sprite = wing->AddComponent<SpriteRenderer>();
        // Three different colour values, so a fade that touched more than the alpha would show.
        sprite->color = {0.2f, 0.4f, 0.6f, 1};
        const Ref<SceneObject> birdRef = bird;

        auto* ev = s.Make<LineRemovalEvent>(LineRemovalEventType::StartAnimation, {line});
        ev->objectsWithAnimator.push_back(anim);
        ev->animationName = "Fly";
        // The sound plays once the animator is in the named state.
        auto* sfx = SceneObject::Create("Sfx")->AddComponent<AudioSource>();
        ev->sfxSource = sfx;
        ev->animationSFX = s.Clip();
        ev->sfxOnState = "Fly";
        line->Demolish();
        EXPECT_FALSE(ev->listening());
        // The animator has not reached "Fly" yet, as no frame has run since the cut.
        EXPECT_EQ(sfx->oneShotsPlaying(), 0);
        s.Frames(3);
        EXPECT_EQ(sfx->oneShotsPlaying(), 1);
        const float length = 1.0f / speed;
        int frames = 0;
        // Takes a time counted from the cut, not a duration: it runs frames until the running
        // total reaches that time. The total therefore starts at the 3 frames already spent above.
        const auto runFor = [&](float seconds) {
            for (; frames * kFrame < seconds; ++frames) s.Frame();
        };
        frames = 3;
        runFor(0.8f * length);
        ASSERT_TRUE(birdRef);
        EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
        EXPECT_FLOAT_EQ(sprite->color.b, 0.6f);  // only the alpha changes
        // The fade begins at 0.85 of the length, so at 0.93 about half of it is done: (0.93 -
        // 0.85) / 0.15 = 0.53. The wide bounds leave room for a few frames of delay.
        runFor(0.93f * length);
        EXPECT_GT(sprite->color.a, 0.0f);
        EXPECT_LT(sprite->color.a, 0.8f);
        runFor(length + 0.1f);
        EXPECT_FALSE(birdRef);  // destroyed at the end
    }
}

TEST(LineRemovalEvent, TheAmbientLoopIsHeardOnlyInsideItsArea) {
    LineScene s;
    SceneObject* area = SceneObject::Create("LoopArea");
    auto* loop = SceneObject::Create("Loop")->AddComponent<AudioSource>();
    // The area, source and clip have to be set before the event is created, since it prepares the
    // area and starts the loop by the end of its first frame.
    s.engine.BeginStaging();
    SceneObject* o = SceneObject::Create("Event");
    auto* ev = o->AddComponent<LineRemovalEvent>();
    ev->loopArea = area;
    ev->loopSource = loop;
    ev->loopClip = s.Clip();
    ev->loopMaxVolume = 0.8f;
    ev->fadeInTime = 0.5f;
    ev->fadeOutTime = 0.25f;
    s.engine.EndStaging();
    s.Frame();
    // The area became a reporting trigger volume with its LoopTrigger.
    auto* trigger = area->GetComponent<LoopTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->owner.Get(), ev);
    ASSERT_NE(area->GetComponent<Collider>(), nullptr);
    EXPECT_TRUE(area->GetComponent<Collider>()->isTrigger());
    ASSERT_NE(area->GetComponent<RigidBody>(), nullptr);
    EXPECT_TRUE(area->GetComponent<RigidBody>()->isKinematic());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->loop());

    // The event writes the volume again on the next frame, so a value set from outside does not
    // last.
    loop->SetVolume(0.5f);  // held silent while the player is away
    s.Frame();
    EXPECT_EQ(loop->volume(), 0.0f);

    ev->OnPlayerEnterArea();
    // The fade in takes 0.5 s, or 30 frames, so 15 frames give half of 0.8. The tolerance is about
    // one frame's step, 0.8 / 30 = 0.027.
    s.Frames(15);  // a quarter of a second: half-way
    EXPECT_NEAR(loop->volume(), 0.4f, 0.03f);
    s.Frames(20);
    EXPECT_FLOAT_EQ(loop->volume(), 0.8f);
    ev->OnPlayerExitArea();
    // The fade out takes 15 frames: after 8 it is about half done, and after 18 it is over.
    s.Frames(8);
    EXPECT_GT(loop->volume(), 0.0f);
    s.Frames(10);
    EXPECT_EQ(loop->volume(), 0.0f);
}

TEST(LineRemovalEvent1, DropsByItsOwnOffsetAndTimeAndListensFromItsFirstFrame) {
    LineScene s;
    BreakableBody* line = s.Line("line");
    SceneObject* cageObj = SceneObject::Create("Cage");
    cageObj->transform().SetPosition({0, 4, 0});
    s.engine.BeginStaging();
    auto* ev = SceneObject::Create("Event")->AddComponent<LineRemovalEvent1>();
    ev->eventType = LineRemovalEventType::DropCage;
    ev->rigidList.push_back(line);
    ev->cage = &cageObj->transform();
    ev->dropOffset = {1, -2, 0};
    ev->dropTime = 0.5f;
    ev->cageMoveClip = s.Clip();  // no source set: the cage's own is added
    s.engine.EndStaging();
    // Creation alone does not subscribe this variant; a line cut before its first frame would go
    // unheard.
    EXPECT_FALSE(ev->listening());
    s.Frame();
    EXPECT_TRUE(ev->listening());

    line->Demolish();
    EXPECT_FALSE(ev->listening());
    // Looked up only after the cut, by which time the event has put a source on the cage.
    auto* own = cageObj->GetComponent<AudioSource>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isPlaying());
    // The drop takes 0.5 s, or 30 frames, which leaves 10 to spare. The cage ends exactly at its
    // start plus the offset: (0, 4, 0) + (1, -2, 0) = (1, 2, 0).
    s.Frames(40);
    EXPECT_EQ(cageObj->transform().position(), (Vector3{1, 2, 0}));
    // The loop outlasts the landing and needs these frames to fade out and stop.
    s.Frames(30);
    EXPECT_FALSE(own->isPlaying());
}

}  // namespace
