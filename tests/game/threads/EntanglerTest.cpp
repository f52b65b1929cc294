/*
 * Runs a small scene frame by frame to pin down when a tangle lets go of the object it holds and
 * how that object then moves. The tests call the trigger handlers or StartMove directly and count
 * frames at 60 a second. A hit sets the tangle sinking; close to its target it destroys itself,
 * makes the plank's body non-kinematic and starts the plank's drift. With isGoingToWater set, the
 * plank first falls and straightens, and only then drifts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/threads/EntangledObject.h"
#include "game/threads/Entangler.h"
#include "host/core/Engine.h"
#include "host/packages/WaveAlign.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "tests/game/GameScene.h"

using namespace host;
using game::EntangledObject;
using game::Entangler;
using game::EntanglerType;

namespace {

// A vine or wire at the origin holding a kinematic plank at (0, -2, 0), and a collider tagged as
// a paper airplane to throw through it.
struct TangleScene : gametest::GameScene {
    Entangler* tangle = nullptr;
    EntangledObject* plank = nullptr;
    RigidBody* body = nullptr;
    Collider* airplane = nullptr;

    // Everything is staged so that the type, speed and held object are set before the components
    // are created. The frame at the end lets them do their first-frame work, so the frame counts
    // in the tests start after it.
    explicit TangleScene(EntanglerType type, float dropSpeed = 1.0f) {
        engine.BeginStaging();
        SceneObject* p = SceneObject::Create("Plank");
        p->transform().SetPosition({0, -2, 0});
        p->AddComponent<BoxCollider>();
        body = p->AddComponent<RigidBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);  // the tests follow the plank's own motion only
        auto* wave = p->AddComponent<WaveAlign>();
        // Off from the start, so a test that finds it enabled knows the plank's own sequence did
        // it.
        wave->SetEnabled(false);
        plank = p->AddComponent<EntangledObject>();
        SceneObject* v = SceneObject::Create("Vine");
        auto* trigger = v->AddComponent<BoxCollider>();
        trigger->SetTrigger(true);
        tangle = v->AddComponent<Entangler>();
        tangle->type = type;
        tangle->dropSpeed = dropSpeed;
        tangle->entangledObject = plank;
        SceneObject* a = SceneObject::Create("Airplane");
        a->SetTag("PaperAirplane");
        // Far from the vine, so a hit happens only where a test calls OnTriggerEnter itself.
        a->transform().SetPosition({20, 0, 0});
        airplane = a->AddComponent<BoxCollider>();
        engine.EndStaging();
        Frame();
    }
};

TEST(Entangler, EachKindIsRemovedOnlyByItsOwnTrigger) {
    for (EntanglerType type : {EntanglerType::Vine, EntanglerType::Wire}) {
        SCOPED_TRACE(static_cast<int>(type));
        TangleScene s(type);
        EXPECT_EQ(*s.tangle->Field<Vector3>("targetPosition"), (Vector3{0, -1, 0}));
        EXPECT_NE(s.tangle->audioSource.Get(), nullptr);  // added before the first frame
        s.tangle->OnTriggerEnter(*s.airplane);
        EXPECT_EQ(*s.tangle->Field<bool>("startDisappear"), type == EntanglerType::Vine);
        // The vine's flag is already up from the airplane; the wire's goes up only with this
        // click.
        s.tangle->OnColliderPointerDown();
        EXPECT_TRUE(*s.tangle->Field<bool>("startDisappear"));
    }
}

TEST(Entangler, ItReleasesItsObjectTheFrameItComesWithinATenthOfItsTarget) {
    TangleScene s(EntanglerType::Vine, 1.0f);
    // The Ref turns empty when the vine is destroyed, which the raw pointer in the scene cannot
    // show.
    const Ref<Entangler> vine = s.tangle;
    s.tangle->TriggerDisappear();
    s.tangle->TriggerDisappear();  // hit twice: one removal, at the same speed
    // 0.9 units at 1 unit/s take 54 frames; after 53 it still holds the object.
    s.Frames(53);
    ASSERT_TRUE(vine);
    EXPECT_NEAR(vine->transform().position().y, -53.0f / 60.0f, 1e-4f);
    EXPECT_TRUE(s.body->isKinematic());
    EXPECT_FALSE(*s.plank->Field<bool>("startMove"));
    // Frame 54 leaves the vine almost exactly 0.1 away, where rounding could decide either way;
    // frame 55 leaves about 0.083, clearly inside.
    s.Frames(2);
    EXPECT_FALSE(vine);  // destroyed at the end of the frame it came within 0.1, short of its target
    EXPECT_FALSE(s.body->isKinematic());
    EXPECT_TRUE(*s.plank->Field<bool>("startMove"));
}

TEST(Entangler, WithoutADropSpeedItNeverReleases) {
    TangleScene s(EntanglerType::Wire, 0.0f);
    s.tangle->OnColliderPointerDown();
    // Two seconds, well past the 54 frames a speed of 1 needs. The click does start the removal,
    // but the distance to the target never shrinks.
    s.Frames(120);
    EXPECT_TRUE(s.body->isKinematic());
    EXPECT_FALSE(*s.plank->Field<bool>("startMove"));
}

TEST(EntangledObject, DriftsAlongItsRightUntilNearItsStopPosition) {
    struct Case {
        float stopPosition;
        bool stops;
    };
    // Behind it, it drifts away for ever.
    for (const Case& c : {Case{1.0f, true}, Case{-1.0f, false}}) {
        SCOPED_TRACE(c.stopPosition);
        TangleScene s(EntanglerType::Vine);
        s.plank->stopPosition = c.stopPosition;
        s.plank->driftSpeed = 0.8f;
        s.plank->StartMove();
        s.Frames(60);
        EXPECT_NEAR(s.plank->transform().position().x, 0.8f, 1e-3f);
        // 180 frames in all, 2.4 units if nothing stops the drift. With a stop at 1 it ends on the
        // first step past 0.9, and a step is about 0.013, hence the narrow window below.
        s.Frames(120);
        const float x = s.plank->transform().position().x;
        if (c.stops) {
            EXPECT_LT(x, 0.92f);
            EXPECT_GE(x, 0.9f);
        } else {
            EXPECT_GT(x, 2.3f);
        }
    }
}

TEST(EntangledObject, IntoTheWaterItFallsThenStraightensRidesTheWavesAndDrifts) {
    TangleScene s(EntanglerType::Vine);
    // The tilt gives the straightening something to undo; the last check expects it gone.
    s.plank->transform().SetRotation(Quaternion::Euler(0, 0, 40));
    s.plank->isGoingToWater = true;
    s.plank->intoWaterTime = 0.25f;
    s.plank->forwardTime = 0.5f;
    s.plank->startFloatTime = 0.25f;
    // Far enough away that the drift cannot end during the test.
    s.plank->stopPosition = 50.0f;
    auto* wave = s.plank->GetComponent<WaveAlign>();
    s.plank->StartMove();
    EXPECT_FALSE(s.body->isKinematic());  // free fall
    // The fall lasts 0.25 s, or 15 frames, so the checks at frames 10 and 20 lie on either side of
    // its end.
    s.Frames(10);
    EXPECT_FALSE(s.body->isKinematic());
    s.Frames(10);
    EXPECT_TRUE(s.body->isKinematic());  // held by code in the water step
    EXPECT_FALSE(wave->enabled());
    EXPECT_FALSE(*s.plank->Field<bool>("startMove"));
    s.Frames(20);
    EXPECT_TRUE(wave->enabled());
    // Frame 55 in all. The fall and the forward time together take 15 + 30 = 45 frames, so the
    // drift has begun by now.
    s.Frames(15);
    EXPECT_TRUE(*s.plank->Field<bool>("startMove"));
    EXPECT_FALSE(s.plank->isGoingToWater);
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(s.plank->transform().rotation(), Quaternion::Identity())), 1.0f, 1e-5f);
}

TEST(EntangledObject, WithNoForwardTimeTheWavesAreNeverRidden) {
    TangleScene s(EntanglerType::Vine);
    s.plank->isGoingToWater = true;
    s.plank->forwardTime = 0.0f;
    s.plank->stopPosition = 50.0f;
    s.plank->StartMove();
    // With no time to straighten, the sequence goes straight on to the drift and the body ends up
    // kinematic.
    s.Frames(2);
    EXPECT_TRUE(*s.plank->Field<bool>("startMove"));
    EXPECT_TRUE(s.body->isKinematic());
    EXPECT_FALSE(s.plank->GetComponent<WaveAlign>()->enabled());
}

}  // namespace
