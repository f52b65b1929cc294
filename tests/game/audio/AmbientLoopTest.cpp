/*
 * Checks sounds and bodies that react to the level: a loop tied to movement, one that fades as the
 * player comes and goes, a sound at demolition, and a held body released by the player. The tests
 * build objects through Make, change a position, tag or state by hand, and step fixed frames where
 * the reaction needs time. Results are read from the component and its audio source or, through
 * the fixture's mix tap, from the tone actually mixed. Demolition sounds are looked up in the
 * shared SfxHub, not on the object that asked for them.
 */
#include <gtest/gtest.h>

#include "game/audio/AreaLoopSimple.h"
#include "game/audio/DemolitionSfx.h"
#include "game/audio/SfxHub.h"
#include "game/audio/TransformPositionMoveLoopSFX2D.h"
#include "game/mechanisms/ActivateFractureOnTrigger.h"
#include "host/core/SceneObject.h"
#include "host/packages/BreakableBody.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "tests/game/audio/SoundFixture.h"

using namespace host;
using namespace soundtest;
using game::ActivateFractureOnTrigger;
using game::AreaLoopSimple;
using game::DemolitionSfx;
using game::SfxHub;
using game::TransformPositionMoveLoopSFX2D;

namespace {

class AmbientTest : public SoundTest {
protected:
    // Objects built the way a scene builds them: fields first, then creation.
    template <typename T, typename Setup>
    T* Make(const char* name, Vector3 at, Setup setup) {
        // Creation waits for EndStaging, so what setup assigns is in place when the components
        // start. A field set after Make returns would be too late for anything read at creation,
        // such as a loop clip that must already be playing.
        engine->BeginStaging();
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(at);
        // The setup lambda picks what the test gets back: a component in the tests, the object
        // itself in Player.
        T* c = setup(o);
        engine->EndStaging();
        return c;
    }
    SceneObject* Box(SceneObject* o, Vector3 size, bool trigger) {
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return o;
    }
    // A kinematic box tagged "Player", moved by hand.
    SceneObject* Player(Vector3 at) {
        return Make<SceneObject>("Player", at, [&](SceneObject* o) {
            o->SetTag("Player");
            Box(o, {1, 1, 1}, false);
            o->AddComponent<RigidBody>()->SetKinematic(true);
            return o;
        });
    }
};

TEST_F(AmbientTest, TheMoveLoopSoundsWhileItsTargetMovesAndDiesAway) {
    auto* loop = Make<TransformPositionMoveLoopSFX2D>("Door", {}, [](SceneObject* o) {
        auto* l = o->AddComponent<TransformPositionMoveLoopSFX2D>();
        l->loopClip = Tone("loop", 2.0f);
        l->moveVolume = 0.8f;
        l->debugLogs = true;
        return l;
    });
    AudioSource* s = loop->source.Get();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->spatialBlend(), 0.0f);
    EXPECT_FALSE(s->playOnCreation());
    Frames(2);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    EXPECT_LT(Level(4), 1e-4f);

    Transform& t = loop->transform();
    // The position has to change before the frame runs, because the loop judges movement by the
    // change it finds in that frame. A step of 0.1 has a squared length of 0.01, which is the
    // sqDelta expected in the log.
    auto step = [&] {
        t.SetPosition(t.position() + Vector3{0.1f, 0, 0});
        Frames(1);
    };
    for (int i = 0; i < 6; ++i) step();
    EXPECT_TRUE(loop->moving());
    EXPECT_FLOAT_EQ(s->volume(), 0.8f);
    EXPECT_TRUE(Log::Contains("[MoveSFX2D] Moving=true  sqDelta=0.010000  vol->0.8", LogLevel::Info));
    // The tap keeps appending to the mix, so it is emptied here by hand. Level cannot be used: it
    // runs its frames without calling step, and the loop would count as still.
    mix.clear();
    for (int i = 0; i < 4; ++i) step();
    EXPECT_GT(ToneLevel(mix, kLowHz), 0.1f);

    // Still: one step of the critically damped glide, then on towards silence.
    Frames(1);
    EXPECT_FALSE(loop->moving());
    EXPECT_TRUE(Log::Contains("[MoveSFX2D] Moving=false sqDelta=0.000000  vol->0", LogLevel::Info));
    // The glide starts at rest, since the volume was held at 0.8 before the stop. One frame with a
    // fade of 0.1 s therefore takes off only about 0.035, leaving 0.7647.
    float vel = 0.0f;
    EXPECT_NEAR(s->volume(), TransformPositionMoveLoopSFX2D::SmoothTowards(0.8f, 0.0f, vel, 0.1f, kFrame), 1e-6f);
    EXPECT_NEAR(s->volume(), 0.7647f, 1e-3f);
    Frames(40);
    EXPECT_LT(s->volume(), 0.01f);
    EXPECT_GE(s->volume(), 0.0f);
}

TEST_F(AmbientTest, SmallMovesCountAsStillAndZeroFadeIsSilentAtOnce) {
    // The first two steps sit on either side of the movement threshold, between 0.0004 and 0.0006
    // units in one frame. A volumeAfterStop of -1 means the volume is not checked: with a 0.1 s
    // fade, some sound is still left after a single still frame.
    const struct {
        const char* what;
        float step;
        float fadeOut;
        bool moving;
        float volumeAfterStop;
    } cases[] = {
        {"below the threshold", 0.0004f, 0.1f, false, 0.0f},
        {"just above the threshold", 0.0006f, 0.1f, true, -1.0f},
        {"no fade", 0.05f, 0.0f, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* loop = Make<TransformPositionMoveLoopSFX2D>("Platform", {}, [&](SceneObject* o) {
            auto* l = o->AddComponent<TransformPositionMoveLoopSFX2D>();
            l->loopClip = Tone("loop", 2.0f);
            l->fadeOutSeconds = c.fadeOut;
            return l;
        });
        Transform& t = loop->transform();
        for (int i = 0; i < 3; ++i) {
            t.SetPosition(t.position() + Vector3{0, c.step, 0});
            Frames(1);
        }
        EXPECT_EQ(loop->moving(), c.moving);
        Frames(1);  // the first still frame
        if (c.volumeAfterStop >= 0.0f) {
            EXPECT_FLOAT_EQ(loop->source->volume(), c.volumeAfterStop);
        }
        Destroy(&loop->object());
        Frames(1);
    }
}

TEST_F(AmbientTest, TheAreaLoopFollowsThePlayerInAndOutFromItsCurrentVolume) {
    auto* area = Make<AreaLoopSimple>("Area", {10, 0, 0}, [&](SceneObject* o) {
        Box(o, {4, 4, 4}, true);
        auto* a = o->AddComponent<AreaLoopSimple>();
        a->loopClip = Tone("wind", 3.0f);
        a->volume = 0.8f;
        return a;
    });
    AudioSource* s = area->loopSource();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->priority(), 0);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    SceneObject* player = Player({0, 0, 0});
    Frames(3);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);

    // In: half-way up after half the fade.
    player->transform().SetPosition({10, 0, 0});
    // The area covers x from 8 to 12, so the player is now inside. 30 frames are 0.5 s and reach
    // half of 0.8, which makes the whole fade one second. The tolerance of 0.03 allows for about
    // two frames, as each frame changes the volume by 0.8 / 60 = 0.013.
    Frames(30);
    EXPECT_NEAR(s->volume(), 0.4f, 0.03f);
    // Out during the fade-in: down from where it is.
    player->transform().SetPosition({0, 0, 0});
    Frames(1);
    float turned = s->volume();
    EXPECT_NEAR(turned, 0.4f, 0.03f);
    // The fade-out spreads the volume it starts from over the full second: about 0.4 falls to 0.2
    // in these 30 frames. A fade at the fixed rate of 0.8 per second would already have reached
    // zero here.
    Frames(30);
    EXPECT_NEAR(s->volume(), turned * 0.5f, 0.03f);
    Frames(40);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
    EXPECT_LT(Level(4), 1e-4f);

    // Someone else is not the player.
    player->SetTag("");
    // The object is still named "Player" and enters the same volume, so it is the tag that decides
    // whether the loop reacts.
    player->transform().SetPosition({10, 0, 0});
    Frames(40);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);
}

TEST_F(AmbientTest, ADemolishedBodysSoundOutlivesItAndFiresOnce) {
    auto* sfx = Make<DemolitionSfx>("Thread", {2, 1, 0}, [&](SceneObject* o) {
        Box(o, {0.2f, 2, 0.2f}, false);
        o->AddComponent<RigidBody>()->SetKinematic(true);
        o->AddComponent<BreakableBody>();
        auto* d = o->AddComponent<DemolitionSfx>();
        d->clip = Tone("snap", 0.5f);
        d->volume = 0.5f;
        return d;
    });
    auto* body = sfx->GetComponent<BreakableBody>();
    body->Demolish();
    EXPECT_FALSE(sfx->object().activeSelf());  // the body's object is put away
    EXPECT_TRUE(sfx->fired());
    SfxHub* hub = SfxHub::Instance();
    ASSERT_NE(hub, nullptr);
    AudioSource* played = hub->object().GetComponentInChildren<AudioSource>();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->transform().position(), (Vector3{2, 1, 0}));
    EXPECT_GT(Level(6), 0.02f);

    // Once only, by default.
    sfx->OnDemolished(*body);
    // Only six of the clip's 30 frames have run, so the first source is still busy. A second sound
    // would have needed another source and raised the count to 2.
    EXPECT_EQ(hub->sourceCount(), 1);
}

TEST_F(AmbientTest, DisablingCanFireTheSoundAndAMissingBodyIsReported) {
    auto* sfx = Make<DemolitionSfx>("Crate", {}, [&](SceneObject* o) {
        o->AddComponent<BreakableBody>();
        auto* d = o->AddComponent<DemolitionSfx>();
        d->clip = Tone("snap", 0.5f);
        d->alsoOnDisable = true;
        return d;
    });
    sfx->SetEnabled(false);
    SfxHub* hub = SfxHub::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->sourceCount(), 1);
    EXPECT_FALSE(sfx->fired());  // the disable sound does not count as the demolition's

    Make<DemolitionSfx>("Bare", {}, [](SceneObject* o) { return o->AddComponent<DemolitionSfx>(); });
    // The error is logged during creation, with no frame run. The test matches the literal text,
    // so the message and this string must change together.
    EXPECT_TRUE(Log::Contains("[DemolitionSfx] 缺少 FractureBody", LogLevel::Error));
}

TEST_F(AmbientTest, AHeldBodyWakesWithGravityWhenThePlayerEnters) {
    auto* hook = Make<ActivateFractureOnTrigger>("Boulder", {5, 0, 0}, [&](SceneObject* o) {
        Box(o, {2, 2, 2}, true);
        o->AddComponent<RigidBody>();
        o->AddComponent<BreakableBody>()->startInactive = true;
        return o->AddComponent<ActivateFractureOnTrigger>();
    });
    auto* body = hook->GetComponent<BreakableBody>();
    RigidBody* rb = body->rigidBody();
    EXPECT_FALSE(rb->useGravity());
    SceneObject* player = Player({0, 0, 0});
    // These frames pass with the player outside the volume, which spans x from 4 to 6. They show
    // that the body is released by the entry and not by time passing.
    Frames(3);
    EXPECT_FALSE(body->activated());

    player->transform().SetPosition({5, 0, 0});
    Frames(3);
    EXPECT_TRUE(body->activated());
    EXPECT_TRUE(rb->useGravity());
    EXPECT_FALSE(rb->isKinematic());
}

}  // namespace
