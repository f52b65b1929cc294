/*
 * Checks three bird behaviours against the controllers and sounds loaded from the game's content:
 * a crane that copies the player's steps, a bird that flies off along an arc, and a trigger volume
 * that starts a flight state. Each case sets its components up inside a staged batch, runs one
 * frame, then sets off the trigger. Two tests call OnTriggerEnter directly with the player's
 * collider, while the last moves the player into the volume and lets physics report the entry.
 * From there, progress is counted in frames, so the expected values depend on the frame length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/birds/BirdCraneSequence.h"
#include "game/birds/BirdFlyController.h"
#include "game/birds/BirdFlyTrigger.h"
#include "host/anim/Animator.h"
#include "host/anim/AnimatorController.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Asset.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/render/SpriteRenderer.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::BirdCraneSequence;
using game::BirdFlyController;
using game::BirdFlyTrigger;

namespace {

// A fresh scene for each test or case, with the player parked at x = -30, away from the birds'
// trigger volumes until a test brings it in.
struct BirdScene : gametest::GameScene {
    // The GameScene base is constructed before this member, so its engine is already there when
    // the object is created.
    SceneObject* player = SceneObject::Create("Player");

    BirdScene() {
        UseContent();
        player->SetTag("Player");
        player->AddComponent<BoxCollider>();
        player->AddComponent<RigidBody>()->SetKinematic(true);
        player->transform().SetPosition({-30, 0, 0});
    }
    // Lets a test hand the player to OnTriggerEnter itself, without waiting for a physics contact.
    Collider& PlayerCollider() { return *player->GetComponent<Collider>(); }
    // A bird object with a sprite child "Visual" and the given controller.
    SceneObject* Bird(const char* name, const char* controller) {
        SceneObject* b = SceneObject::Create(name);
        SceneObject* visual = SceneObject::Create("Visual");
        visual->transform().SetParent(&b->transform(), false);
        // The channels all differ and alpha starts at 0.8, so a fade that touches the colour, or
        // one that begins from the wrong alpha, shows up in the checks.
        visual->AddComponent<SpriteRenderer>()->color = {0.5f, 0.6f, 0.7f, 0.8f};
        if (controller) b->AddComponent<Animator>()->SetController(Assets::Load<AnimatorController>(controller));
        return b;
    }
    void MovePlayerX(float dx) {
        Vector3 p = player->transform().position();
        player->transform().SetPosition({p.x + dx, p.y, p.z});
    }
};

// The crane fades in and mirrors the player's horizontal steps, facing the way it walks; a still
// player means a still crane with "Speed" 0, tiny steps do not flip it, and it stops at its target.
TEST(BirdCraneSequence, WalksOnlyWhileThePlayerWalks) {
    BirdScene s;
    s.engine.BeginStaging();
    SceneObject* parent = SceneObject::Create("Perch");
    parent->transform().SetPosition({10, 0, 0});
    SceneObject* crane = s.Bird("Crane", "anim/Crane.controller.json");
    crane->transform().SetParent(&parent->transform(), false);
    // A scale of 2 lets the test see that turning round changes only the sign of x and keeps the
    // size.
    crane->transform().SetLocalScale({2, 2, 1});
    auto* seq = crane->AddComponent<BirdCraneSequence>();
    seq->birdAnimator = crane->GetComponent<Animator>();
    // The target is relative to the parent: with the perch at x = 10, the world target becomes 13.
    seq->targetPosition = {3, 0, 0};
    seq->fadeDuration = 0.5f;
    s.engine.EndStaging();
    s.Frame();
    auto* sprite = crane->GetComponentInChildren<SpriteRenderer>();
    EXPECT_EQ(sprite->color.a, 0.0f) << "hidden until the player comes";

    seq->OnTriggerEnter(s.PlayerCollider());
    EXPECT_TRUE(*seq->Field<bool>("started") && *seq->Field<bool>("moving"));
    EXPECT_EQ(*seq->Field<Vector3>("worldTarget"), Vector3(13, 0, 0));
    // 15 frames are 0.25 s, half of the 0.5 s fade. The tolerance of 0.04 covers one frame of
    // fading, 1/30.
    s.Frame(15);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.04f);
    EXPECT_EQ(sprite->color.r, 0.5f) << "the colour is kept";
    s.Frame(20);
    EXPECT_EQ(sprite->color.a, 1.0f);

    struct Step {
        float dx;
        float expectScaleX;
        float expectSpeed;
    } steps[] = {{0.0f, 2.0f, 0.0f}, {-0.5f, -2.0f, 5.0f}, {0.0005f, -2.0f, 0.005f}, {0.5f, 2.0f, 5.0f}};
    // The order of the steps matters. The tiny step to the right follows a real one to the left,
    // so a scale still at -2 proves that it did not flip the crane. "Speed" is ten times the size
    // of the step, whatever its direction: -0.5 gives 5 and 0.0005 gives 0.005.
    auto* anim = crane->GetComponent<Animator>();
    float birdX = crane->transform().position().x;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.dx);
        s.MovePlayerX(st.dx);
        s.Frame();
        birdX += st.dx;
        EXPECT_NEAR(crane->transform().position().x, birdX, 1e-4f);
        EXPECT_EQ(crane->transform().localScale().x, st.expectScaleX);
        EXPECT_NEAR(anim->GetFloat("Speed"), st.expectSpeed, 1e-3f);
    }
    // Walking on to the target: it stops there and stands.
    for (int i = 0; i < 10; ++i) {
        // The steps above add up to almost nothing, so about 3 units remain. Ten steps of 0.5
        // offer 5, more than enough to show that the crane stops at the target and does not follow
        // the player past it.
        s.MovePlayerX(0.5f);
        s.Frame();
    }
    EXPECT_FALSE(*seq->Field<bool>("moving"));
    EXPECT_NEAR(crane->transform().position().x, 13.0f, 0.1f);
    EXPECT_EQ(anim->GetFloat("Speed"), 0.0f);
    s.MovePlayerX(1.0f);
    s.Frame();
    EXPECT_NEAR(crane->transform().position().x, 13.0f, 0.1f);

    // A crane that goes away switches the sequence off.
    seq->bird = nullptr;
    s.Frame();
    EXPECT_FALSE(seq->enabled());
}

// Without a sky target the bird flies to 12 units above its perch over `duration` along a
// quadratic curve whose control point is arcHeight above the midpoint; then it fades out and is
// destroyed. While its rotation is locked it never turns, even when flying sideways.
TEST(BirdFlyController, FliesAnArcToTheSkyAndGoes) {
    // The two sideways cases differ only in the lock, so a turn in one and none in the other comes
    // from that flag and not from the path.
    struct Case {
        const char* what;
        bool sideways, lockRotation;
    } cases[] = {{"straight up", false, true}, {"sideways, locked", true, true}, {"sideways, free", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BirdScene s;
        s.engine.BeginStaging();
        SceneObject* bird = s.Bird("Sparrow", "anim/Bird.controller.json");
        bird->transform().SetPosition({4, 1, 0});
        bird->AddComponent<SphereCollider>()->SetTrigger(true);
        auto* fly = bird->AddComponent<BirdFlyController>();
        fly->anim = bird->GetComponent<Animator>();
        fly->duration = 2.0f;
        fly->arcHeight = 6.0f;
        fly->lockRotation = c.lockRotation;
        // With linear ease, half the time is half the curve, which lets the half-way height be
        // worked out by hand.
        fly->ease = Curve::Linear();
        if (c.sideways) {
            SceneObject* sky = SceneObject::Create("Sky");
            // This is 12 units above the bird's start at y = 1, so both kinds of flight end at the
            // same height.
            sky->transform().SetPosition({20, 13, 0});
            fly->skyTarget = &sky->transform();
        }
        s.engine.EndStaging();
        s.Frame();
        const Quaternion start = bird->transform().rotation();

        fly->OnTriggerEnter(s.PlayerCollider());
        EXPECT_TRUE(*fly->Field<bool>("triggered"));
        EXPECT_TRUE(bird->GetComponent<Animator>()->GetBool("IsFlying"));
        EXPECT_FALSE(bird->GetComponent<SphereCollider>()->enabled());
        bool turned = false;
        // 120 frames cover the 2 s flight, and index 59 is the end of its first second. Going
        // straight up, the midpoint height is (1 + 13) / 2 = 7, and arcHeight 6 lifts the control
        // point to 13, which gives the middle term of the sum below.
        for (int i = 0; i < 120; ++i) {
            s.Frame();
            if (i == 59 && !c.sideways) {
                // Half-way (linear ease): 0.25 * 1 + 0.5 * 13 + 0.25 * 13.
                EXPECT_NEAR(bird->transform().position().y, 10.0f, 0.1f);
            }
            // Rotation is compared in every frame, because a bird that turned in mid-flight could
            // be back at its first rotation by the end.
            if (!(bird->transform().rotation() == start)) turned = true;
        }
        EXPECT_EQ(turned, !c.lockRotation);
        const Vector3 end = c.sideways ? Vector3{20, 13, 0} : Vector3{4, 13, 0};
        EXPECT_NEAR(bird->transform().position().x, end.x, 1e-3f);
        EXPECT_NEAR(bird->transform().position().y, end.y, 1e-3f);
        // The fade begins only on arrival. After 12 frames alpha must be below its starting 0.8,
        // and after 27 the bird must be gone.
        s.Frame(12);
        EXPECT_LT(bird->GetComponentInChildren<SpriteRenderer>()->color.a, 0.8f) << "fading";
        s.Frame(15);
        EXPECT_FALSE(Engine::Current().FindByName("Sparrow", true)) << "destroyed after the fade";
    }
}

// The fly trigger plays the state, sounds one frame later, and removes the bird at the end; a
// bird without sprites goes only after twice the state's length.
TEST(BirdFlyTrigger, PlaysTheFlyStateThenRemovesTheBird) {
    for (bool withSprites : {true, false}) {
        SCOPED_TRACE(withSprites);
        BirdScene s;
        s.engine.BeginStaging();
        SceneObject* bird = s.Bird("Crow", "anim/Bird.controller.json");
        // Without a sprite there is nothing to fade, which selects the longer wait before removal.
        if (!withSprites) Destroy(bird->GetComponentInChildren<SpriteRenderer>());
        SceneObject* zone = SceneObject::Create("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        auto* trigger = zone->AddComponent<BirdFlyTrigger>();
        trigger->birdAnimator = bird->GetComponent<Animator>();
        trigger->sfxSource = zone->AddComponent<AudioSource>();
        trigger->flySFX = Assets::Load<AudioClip>("sounds/click.wav");
        s.engine.EndStaging();
        s.Frame();

        // The player walks into the zone's trigger volume.
        s.player->transform().SetPosition({0, 0, 0});
        // Physics may need a few frames to report the overlap, so the loop waits for it but gives
        // up after five and lets the assertion fail instead of hanging.
        int guard = 0;
        while (!trigger->hasRun() && guard++ < 5) s.Frame();
        ASSERT_TRUE(trigger->hasRun());
        EXPECT_EQ(trigger->sfxSource->oneShotsPlaying(), 0);
        s.Frame();
        EXPECT_EQ(trigger->sfxSource->oneShotsPlaying(), 1) << "one frame after the trigger";
        EXPECT_TRUE(bird->GetComponent<Animator>()->CurrentState(0).IsName("bird_fly"));
        trigger->OnTriggerEnter(s.PlayerCollider());  // once only
        const int length = 72;  // 1.2 s
        const int expected = withSprites ? length : 2 * length;
        // One frame has already passed since the trigger, so this stops two frames before the
        // expected end, at 70 of 72 or 142 of 144. The six frames further down then go four past
        // it, which pins the removal to a narrow window.
        s.Frame(expected - 3);
        EXPECT_TRUE(Engine::Current().FindByName("Crow")) << "still there";
        if (withSprites) {
            float a = bird->GetComponentInChildren<SpriteRenderer>()->color.a;
            EXPECT_GT(a, 0.0f);
            EXPECT_LT(a, 0.1f) << "almost faded out";
        }
        s.Frame(6);
        EXPECT_FALSE(Engine::Current().FindByName("Crow", true));
    }
}

}  // namespace
