// Rigid bodies, kinematic moves, transform sync, colliders' bounds and the character controller.
#include <cmath>
#include <functional>

#include "tests/physics/PhysicsFixture.h"

using namespace host;

namespace physicstest {
namespace {

TEST_F(PhysicsTest, BodyFallsOntoBoxAndRests) {
    Box("ground", {0, 0, 0}, {10, 1, 10}, true);
    RigidBody* ball = Ball("ball", {0.3f, 4, 0}, true, true);
    Step(150);
    // The ground's top is at 0.5 and the sphere's radius is 0.5, so the centre settles at 1.0.
    // Three seconds leave time to fall and come to rest.
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(ball->transform().position().x, 0.3f, 0.01f);
    EXPECT_LT(ball->velocity().Length(), 0.05f);
    // One contact, opened once and never closed, heard on both sides.
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"ground:contact-start:ball", "ball:contact-start:ground"}));
    // Stay events repeat while the contact lasts. They are counted apart because their number
    // depends on the steps spent touching.
    EXPECT_GT(EventLog::Count("ball:contact-stay:ground"), 10);
}

TEST_F(PhysicsTest, ShapesRestWhereTheirGeometrySays) {
    // Ground top at y = 0.5; each body's origin comes to rest where its shape touches it.
    struct Case {
        // The rest height is 0.5 plus the distance from the origin down to the shape's lowest
        // point: 1 for the sphere scaled by 2, 1.5 for the capsule of height 3. The box raised by
        // 1 has its bottom 0.5 above its origin, so that origin sinks to 0.
        const char* name;
        std::function<void(SceneObject&)> build;
        float restY;
    } cases[] = {
        {"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>(); }, 1.0f},
        {"scaled sphere",
         [](SceneObject& o) {
             o.transform().SetLocalScale({2, 2, 2});
             o.AddComponent<SphereCollider>();
         },
         1.5f},
        {"box off centre", [](SceneObject& o) { o.AddComponent<BoxCollider>()->SetCenter({0, 1, 0}); }, 0.0f},
        {"upright capsule",
         [](SceneObject& o) {
             auto* c = o.AddComponent<CapsuleCollider>();
             c->SetHeight(3);
         },
         2.0f},
    };
    Box("ground", {0, 0, 0}, {100, 1, 100});
    float x = -20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // x moves on by 5 before each use, from -15 to 0, so every shape drops on its own patch of
        // ground.
        SceneObject* o = Object(c.name, {x += 5, 6, 0});
        c.build(*o);
        RigidBody* b = o->AddComponent<RigidBody>();
        // Without this the upright capsule could tip over and rest at a different height.
        b->SetFreezeRotation(true);
        Step(150);
        EXPECT_NEAR(o->transform().position().y, c.restY, 0.03f);
        o->SetActive(false);
    }
}

TEST_F(PhysicsTest, ContinuousDetectionStopsFastBodiesAtThinWalls) {
    for (CollisionDetection mode : {CollisionDetection::Discrete, CollisionDetection::Continuous}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // A new world for each mode keeps the first wall and bullet out of the second run. It is
        // therefore stepped directly, not through the fixture.
        Engine fresh;
        Box("wall", {5, 0, 0}, {0.1f, 10, 10});
        RigidBody* b = Ball("bullet", {0, 0, 0}, false);
        b->GetComponent<SphereCollider>()->SetRadius(0.1f);
        b->SetCollisionDetection(mode);
        // The first step leads from x = 0 to 8, so a test of end positions alone never sees the
        // 0.1 thick wall at 5.
        b->SetVelocity({400, 0, 0});  // 8 units per step
        fresh.RunFrames(5, 0.02f);
        if (mode == CollisionDetection::Continuous) {
            EXPECT_LT(b->transform().position().x, 5.0f);
        } else {
            // Passing through is the expected result for discrete detection: five free steps lead
            // to about x = 40.
            EXPECT_GT(b->transform().position().x, 10.0f);
        }
    }
}

TEST_F(PhysicsTest, SwitchingKinematicOnAndOff) {
    Box("ground", {0, 0, 0}, {10, 1, 10});
    RigidBody* b = Ball("ball", {0, 5, 0});
    b->SetKinematic(true);
    Step(20);
    EXPECT_FLOAT_EQ(b->transform().position().y, 5.0f);
    // A kinematic body that has not moved for 20 steps still does not count as asleep.
    EXPECT_FALSE(b->IsSleeping());
    // Back to dynamic: it starts at rest, falls and lands.
    b->SetKinematic(false);
    EXPECT_EQ(b->velocity(), Vector3{});
    // Two seconds, while the fall of 4 units takes about 0.9 s.
    Step(100);
    EXPECT_NEAR(b->transform().position().y, 1.0f, 0.03f);
}

TEST_F(PhysicsTest, ContactSeesTheOtherSideAndPointsAwayFromIt) {
    BoxCollider* ground = Box("ground", {0, 0, 0}, {10, 1, 10}, true);
    // Starts 0.2 above its rest height of 1.0, so contact comes early in the 30 steps.
    RigidBody* ball = Ball("ball", {0, 1.2f, 0}, true, true);
    Step(30);
    const SeenContact& byBall = EventLog::Seen()["ball"];
    EXPECT_EQ(byBall.other, ground);
    EXPECT_EQ(byBall.self, ball->GetComponent<Collider>());
    // The ground has a collider but no rigid body, so the contact names the collider and leaves
    // the body null.
    EXPECT_EQ(byBall.body, nullptr);
    EXPECT_EQ(byBall.object, "ground");
    ASSERT_GT(byBall.points, 0u);
    EXPECT_NEAR(byBall.normal.y, 1.0f, 1e-3f);  // pushes the ball up, away from the ground
    const SeenContact& byGround = EventLog::Seen()["ground"];
    // The same contact from the ground's side: here the other object does have a body, and the
    // normal is reversed.
    EXPECT_EQ(byGround.body, ball);
    EXPECT_EQ(byGround.object, "ball");
    EXPECT_NEAR(byGround.normal.y, -1.0f, 1e-3f);
}

TEST_F(PhysicsTest, VelocityWritesMoveTheBody) {
    struct Case {
        const char* name;
        // Bit flags for the locked axes. A locked axis drops its share of the velocity and leaves
        // the others alone, so {2, 1, 0} with x frozen moves only 0.5 in y.
        int constraints;
        Vector3 velocity;
        Vector3 expectedMove;  // after 0.5 s
    } cases[] = {
        {"free", 0, {2, 0, 0}, {1, 0, 0}},
        {"diagonal", 0, {1, -1, 2}, {0.5f, -0.5f, 1}},
        {"frozen x", RigidBody::kFreezePositionX, {2, 1, 0}, {0, 0.5f, 0}},
        {"frozen all", RigidBody::kFreezeAll, {2, 1, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gravity is off and nothing is nearby, so the distance is simply velocity times 0.5 s.
        RigidBody* b = Ball(c.name, {0, 50, 0}, false);
        b->SetConstraints(c.constraints);
        b->SetVelocity(c.velocity);
        Step(25);
        Vector3 moved = b->transform().position() - Vector3{0, 50, 0};
        EXPECT_NEAR(moved.x, c.expectedMove.x, 1e-3f);
        EXPECT_NEAR(moved.y, c.expectedMove.y, 1e-3f);
        EXPECT_NEAR(moved.z, c.expectedMove.z, 1e-3f);
        // The next ball starts at the same point and would collide with this one.
        b->object().SetActive(false);
    }
}

TEST_F(PhysicsTest, AngularVelocityIsInDegreesPerSecond) {
    RigidBody* b = Ball("spinner", {0, 50, 0}, false);
    // With drag the spin would slow down, and the turn after one second would fall short of 90
    // degrees.
    b->SetAngularDrag(0);
    b->SetAngularVelocity({0, 90, 0});
    EXPECT_NEAR(b->angularVelocity().y, 90.0f, 1e-3f);
    Step(50);  // one second
    // A quarter turn about y carries the forward axis from z to x, so its x component reaches 1.
    Vector3 forward = b->transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 0.01f);
    EXPECT_NEAR(b->angularVelocity().y, 90.0f, 0.01f);
}

TEST_F(PhysicsTest, ForceModes) {
    struct Case {
        ForceMode mode;
        // Force and Impulse are divided by the mass, Acceleration and VelocityChange are not.
        // Force and Acceleration are also multiplied by the step time. A push of 10 on mass 2 thus
        // gives 0.1, 0.2, 5 and 10, in the order of the table.
        float expectedVelocity;  // after one 0.02 s step, mass 2, push of 10 along x
    } cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RigidBody* b = Ball("pushed", {0, 50, 0}, false);
        b->SetMass(2);
        b->AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(b->velocity().x, c.expectedVelocity, 1e-4f);
        // A force lasts one step only.
        Step();
        EXPECT_NEAR(b->velocity().x, c.expectedVelocity, 1e-4f);
        b->object().SetActive(false);
    }
    RigidBody* k = Ball("kinematic", {0, 50, 0}, false);
    k->SetKinematic(true);
    // VelocityChange would give a dynamic body the full 10 at once, moving it 0.2 in one step, so
    // staying at 0 shows that a kinematic body takes no force.
    k->AddForce({10, 0, 0}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(k->transform().position().x, 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, KinematicMoveIsReachedByTheNextStepAndPushes) {
    auto* pusher = Box("pusher", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody* k = pusher->object().AddComponent<RigidBody>();
    k->SetKinematic(true);
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    // The ball's near side is at x = 1.1. The first move brings the pusher's centre to 0.5 and,
    // even turned by 30 degrees, its face stays short of that, so the pushing starts in the loop.
    RigidBody* ball = Ball("ball", {1.6f, 0.5f, 0});
    Step(5);
    // The two calls only set a target for the next step; the transform keeps its old pose until
    // then.
    k->MovePosition({0.5f, 0.5f, 0});
    k->MoveRotation(Quaternion::Euler(0, 30, 0));
    EXPECT_NEAR(pusher->transform().position().x, 0.0f, 1e-6f);  // not before the step
    Step();
    EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(pusher->transform().eulerAngles().y, 30.0f, 1e-3f);
    // The velocity follows from the move: 0.5 units within 0.02 s is 25 units per second.
    EXPECT_NEAR(k->velocity().x, 0.5f / 0.02f, 0.01f);
    // Keep going right: the ball in the way is pushed along.
    for (int i = 0; i < 50; ++i) {
        // Each target builds on the position reached in the step before, so 50 moves of 0.05 add
        // 2.5 to the starting 0.5.
        k->MovePosition(k->position() + Vector3{0.05f, 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher->transform().position().x, 3.0f, 1e-4f);
    // The ball started at 1.6, so it can be this far along only if the pusher carried it.
    EXPECT_GT(ball->transform().position().x, 3.4f);
}

TEST_F(PhysicsTest, MovedTransformsMoveBodiesAndColliders) {
    BoxCollider* wall = Box("wall", {5, 0, 0}, {1, 4, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // A moved parent moves its child collider; queries see it after a sync.
    SceneObject* parent = Object("parent", {0, 0, 0});
    wall->transform().SetParent(&parent->transform());
    parent->transform().SetPosition({2, 0, 0});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    // Still the old distance: changing a parent's transform does not reach the physics world until
    // it is synchronised.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    // The wall has moved 2 units with its parent, to x = 7, so its near face is at 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);

    // A teleported dynamic body keeps its velocity and carries on from the new place.
    RigidBody* b = Ball("ball", {0, 20, 0}, false);
    b->SetVelocity({0, 0, 1});
    Step();
    // z goes back to 0 together with the jump in x, so the 0.02 found after the next step is one
    // step at the kept velocity of 1.
    b->transform().SetPosition({10, 20, 0});
    Step();
    EXPECT_NEAR(b->transform().position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(b->transform().position().z, 0.02f, 1e-4f);
    // Body pose writes teleport at once.
    b->SetPosition({-3, 20, 0});
    EXPECT_NEAR(b->position().x, -3.0f, 1e-6f);
    EXPECT_NEAR(b->transform().position().x, -3.0f, 1e-6f);
    // No sync or step comes between the write and this query, unlike the move through a parent
    // above.
    EXPECT_TRUE(Physics::CheckSphere({-3, 20, 0}, 0.1f));
}

TEST_F(PhysicsTest, CollisionMatrixLetsLayersPassThrough) {
    Layers::SetName(8, "Ghost");
    // Turns off contact between layer 8 and layer 0 only.
    Layers::SetCollides(8, 0, false);
    Box("ground", {0, 0, 0}, {10, 1, 10});
    RigidBody* solid = Ball("solid", {-2, 2, 0});
    RigidBody* ghost = Ball("ghost", {2, 2, 0});
    // The layer is set on a finished body before the first step, and the collision rule has to
    // apply to it all the same.
    ghost->object().SetLayer(8);
    Step(60);
    EXPECT_NEAR(solid->transform().position().y, 1.0f, 0.03f);
    EXPECT_LT(ghost->transform().position().y, -2.0f);

    // A change of layer alone, in a world where nothing moves, takes effect too.
    Destroy(&ghost->object());
    Step(150);
    // The body must really be asleep, because the point is that a layer change wakes it. An awake
    // body would fall even if the change woke nothing.
    ASSERT_TRUE(solid->IsSleeping());
    solid->object().SetLayer(8);
    Step(60);
    EXPECT_LT(solid->transform().position().y, -2.0f);
}

TEST_F(PhysicsTest, DetectCollisionsOffFallsThroughEverything) {
    Box("ground", {0, 0, 0}, {10, 1, 10});
    // A trigger volume around the ground, so that trigger events are covered as well as contacts.
    Box("zone", {0, 0, 0}, {10, 10, 10}, true)->SetTrigger(true);
    RigidBody* b = Ball("ball", {0, 2, 0}, true, true);
    b->SetDetectCollisions(false);
    Step(60);
    EXPECT_LT(b->transform().position().y, -2.0f);
    // The ball passed through both the zone and the ground, yet neither side heard anything.
    EXPECT_TRUE(EventLog::Lines().empty());
}

TEST_F(PhysicsTest, RemovingABodyLeavesItsCollidersStatic) {
    Box("ground", {0, 0, 0}, {10, 1, 10});
    RigidBody* b = Ball("ball", {0, 3, 0});
    Step(10);
    float y = b->transform().position().y;
    // Disabling the body while it is falling has to stop it at once and detach its collider, which
    // stays where it is.
    b->SetEnabled(false);
    Step(10);
    EXPECT_FLOAT_EQ(b->transform().position().y, y);
    EXPECT_EQ(b->GetComponent<Collider>()->attachedBody(), nullptr);
    // Enabling it again must take the collider back, otherwise the ball would not land on the
    // ground.
    b->SetEnabled(true);
    Step(60);
    EXPECT_NEAR(b->transform().position().y, 1.0f, 0.03f);
}

TEST_F(PhysicsTest, ColliderBounds) {
    struct Case {
        const char* name;
        Collider* collider;
        Vector3 center, extents;
    };
    SceneObject* box = Object("box", {1, 2, 3});
    box->transform().SetEulerAngles({0, 0, 90});
    auto* bc = box->AddComponent<BoxCollider>();
    bc->SetSize({2, 1, 1});
    // A quarter turn about z takes the offset (1, 0, 0) to (0, 1, 0), so the centre is (1, 3, 3).
    // The long side turns as well, which swaps the half sizes from (1, 0.5, 0.5) to (0.5, 1, 0.5).
    bc->SetCenter({1, 0, 0});  // local x is world y after the turn
    SceneObject* ball = Object("ball", {0, 0, 0});
    // A sphere cannot be stretched, so its radius takes the largest scale: 0.5 times 3 gives 1.5
    // on every axis.
    ball->transform().SetLocalScale({1, 3, 2});
    auto* sc = ball->AddComponent<SphereCollider>();
    SceneObject* pill = Object("pill", {0, 5, 0});
    auto* cc = pill->AddComponent<CapsuleCollider>();
    // Direction 0 lays the capsule along x. The height includes the round ends, so the half length
    // is 1.5, while y and z show the radius.
    cc->SetDirection(0);
    cc->SetHeight(3);
    cc->SetRadius(0.25f);
    Case cases[] = {
        {"rotated box", bc, {1, 3, 3}, {0.5f, 1, 0.5f}},
        {"scaled sphere", sc, {0, 0, 0}, {1.5f, 1.5f, 1.5f}},
        {"x capsule", cc, {0, 5, 0}, {1.5f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bounds b = c.collider->bounds();
        EXPECT_NEAR(b.center.x, c.center.x, 1e-4f);
        EXPECT_NEAR(b.center.y, c.center.y, 1e-4f);
        EXPECT_NEAR(b.center.z, c.center.z, 1e-4f);
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4f);
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4f);
        EXPECT_NEAR(b.extents.z, c.extents.z, 1e-4f);
        // Disabled colliders still report where they are.
        c.collider->SetEnabled(false);
        EXPECT_NEAR(c.collider->bounds().extents.x, c.extents.x, 1e-4f);
    }
}

TEST_F(PhysicsTest, CharacterControllerStopsAtWallsAndSlides) {
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("wall", {3, 1, 0}, {1, 4, 20});
    // With a height of 2 centred on the origin, y = 1 puts the feet on the floor's top at y = 0.
    SceneObject* o = Object("walker", {0, 1.0f, 0});
    auto* cc = o->AddComponent<CharacterController>();
    cc->SetRadius(0.5f);
    cc->SetHeight(2);
    Bounds b = cc->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);

    // Down onto the floor: grounded, stops just above it.
    int flags = cc->Move({0, -1, 0});
    EXPECT_TRUE(flags & kCollidedBelow);
    EXPECT_TRUE(cc->isGrounded());
    // The tolerance of 0.05 allows for the small gap the controller keeps to surfaces.
    EXPECT_NEAR(o->transform().position().y, 1.0f, 0.05f);
    // Straight into the wall: stops at the skin distance.
    flags = cc->Move({5, 0, 0});
    EXPECT_TRUE(flags & kCollidedSides);
    // The wall's near face is at 2.5 and the radius is 0.5, so the centre cannot get past 2.0
    // however long the requested move is.
    EXPECT_NEAR(o->transform().position().x, 2.0f, 0.05f);
    // Diagonally into the wall: slides along it.
    flags = cc->Move({1, 0, 2});
    EXPECT_NEAR(o->transform().position().x, 2.0f, 0.05f);
    // The part of the move along the wall is kept in full; only the part into it is lost.
    EXPECT_NEAR(o->transform().position().z, 2.0f, 0.1f);
    // A disabled controller does not move.
    cc->SetEnabled(false);
    // The move points away from the wall, so nothing but the disabled state can hold the walker
    // back.
    EXPECT_EQ(cc->Move({-5, 0, 0}), kCollidedNone);
    EXPECT_NEAR(o->transform().position().x, 2.0f, 0.05f);
    // A teleport while disabled is taken over by the next move.
    o->transform().SetPosition({-5, 1.0f, 0});
    cc->SetEnabled(true);
    // A move of zero length is enough to bring the controller's shape to the new transform
    // position.
    cc->Move({0, 0, 0});
    EXPECT_TRUE(Physics::CheckSphere({-5, 1, 0}, 0.1f));
    // Nothing may be left at the place before the teleport, or queries would find the walker
    // twice.
    EXPECT_FALSE(Physics::CheckSphere({2, 1, 2}, 0.1f));
}

// A body set spinning slowly (angular velocities are in degrees per second) with nothing touching
// it keeps spinning, whatever the library's sleeping thresholds; a body that comes to rest on the
// ground falls asleep, and its fields, which the state dump reports, then say it stands still.
TEST_F(PhysicsTest, AFreeBodyKeepsItsSpinAndASleepingBodyReportsRest) {
    RigidBody* spinner = Ball("spinner", {0, 5, 0}, false);
    // Drag would slow the spin by itself and hide whether the body had been put to sleep.
    spinner->SetAngularDrag(0);
    spinner->SetAngularVelocity({0, 0, 2.5f});
    // Centred at x = 20, the ground is far from the spinner at x = 0, which therefore touches
    // nothing for the whole test.
    Box("ground", {20, 0, 0}, {10, 1, 10});
    RigidBody* rester = Ball("rester", {20, 1.5f, 0});
    Step(300);  // six seconds
    EXPECT_FALSE(spinner->IsSleeping());
    EXPECT_NEAR(spinner->angularVelocity().z, 2.5f, 1e-3f);
    // The registered field has to agree with the accessor, as the two are read in different ways.
    EXPECT_NEAR(spinner->Field<Vector3>("angularVelocity")->z, 2.5f, 1e-3f);
    const Vector3 up = spinner->transform().rotation() * Vector3{0, 1, 0};
    // Measures how far the body's up axis has tilted from the world's, converted from radians to
    // degrees. The absolute value makes the check independent of the turning direction.
    EXPECT_NEAR(std::abs(std::atan2(up.x, up.y)) * 57.29578f, 15.0f, 0.1f);  // 2.5 degrees a second for six
    ASSERT_TRUE(rester->IsSleeping());
    // Compared exactly, with no tolerance: a sleeping body must report zero, not the small
    // remainder it had when it fell asleep.
    EXPECT_EQ(*rester->Field<Vector3>("velocity"), Vector3{});
    EXPECT_EQ(*rester->Field<Vector3>("angularVelocity"), Vector3{});
}

}  // namespace
}  // namespace physicstest
