// Sphere-box pairs: the world's own contact against the library's general convex test, and balls
// on boxes behaving as balls do.
#include <cmath>
#include <memory>

#include "host/physics/SphereBoxContact.h"
#include "host/physics/WorldImpl.h"
#include "tests/physics/PhysicsFixture.h"

using namespace host;

namespace physicstest {
namespace {

// What a collision world made of one sphere and one box finds between them.
struct Found {
    int manifolds = 0;
    int points = 0;
    btScalar distance = 0;  // the deepest point's
    btVector3 normal;       // from the box towards the sphere
};

Found Collide(bool ours, bool sphereFirst, const Collider& sphere, const Collider& box) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    if (ours) physics3d::UseSphereBoxContacts(dispatcher);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::unique_ptr<btCollisionShape> sphereShape = physics3d::MakeShape(sphere.WorldGeometry());
    std::unique_ptr<btCollisionShape> boxShape = physics3d::MakeShape(box.WorldGeometry());
    btCollisionObject s, b;
    s.setCollisionShape(sphereShape.get());
    s.setWorldTransform(physics3d::ColliderPose(sphere));
    b.setCollisionShape(boxShape.get());
    b.setWorldTransform(physics3d::ColliderPose(box));
    // The pair's first object is the one added first.
    world.addCollisionObject(sphereFirst ? &s : &b);
    world.addCollisionObject(sphereFirst ? &b : &s);
    world.performDiscreteCollisionDetection();

    Found f;
    f.manifolds = dispatcher.getNumManifolds();
    if (f.manifolds == 0) return f;
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(0);
    EXPECT_EQ(m->getBody0(), sphereFirst ? &s : &b);
    f.points = m->getNumContacts();
    for (int i = 0; i < f.points; ++i) {
        const btManifoldPoint& p = m->getContactPoint(i);
        if (i == 0 || p.getDistance() < f.distance) {
            f.distance = p.getDistance();
            f.normal = m->getBody0() == &s ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
        }
    }
    world.removeCollisionObject(&s);
    world.removeCollisionObject(&b);
    return f;
}

TEST_F(PhysicsTest, SphereBoxContactMatchesTheGeneralTest) {
    // A ball of radius 0.5 (times its scale) placed in the frame of a box of the given size, scale
    // and rotation; where the sharp box's answer is plain, the distance and normal (box frame) are
    // given too. Edges and corners are rounded by the box's margin, as the general test has them.
    constexpr float kAny = NAN;
    struct Case {
        const char* name;
        Vector3 ball;  // in the box's frame
        float ballScale;
        Vector3 size, scale, euler;
        float distance;  // between the surfaces
        Vector3 normal;  // box to ball, in the box's frame
    } cases[] = {
        {"resting on the top", {0.3f, 0.99f, -0.2f}, 1, {2, 1, 2}, {1, 1, 1}, {}, -0.01f, {0, 1, 0}},
        {"resting on a rotated box", {0.1f, 0.98f, 0}, 1, {2, 1, 2}, {1, 1, 1}, {0, 0, 30}, -0.02f, {0, 1, 0}},
        {"at an edge", {1.3f, 0.8f, 0.4f}, 1, {2, 1, 2}, {1, 1, 1}, {}, kAny, {}},
        {"at a corner", {1.25f, 0.75f, 1.25f}, 1, {2, 1, 2}, {1, 1, 1}, {0, 45, 0}, kAny, {}},
        {"centre inside the box", {0.2f, 0.7f, 0.1f}, 1, {2, 2, 2}, {1, 1, 1}, {}, -0.8f, {0, 1, 0}},
        {"centre inside near a side", {0.9f, -0.2f, 0.1f}, 1, {2, 2, 2}, {1, 1, 1}, {}, -0.6f, {1, 0, 0}},
        {"scaled box thinner than the margin", {0.5f, 0.51f, 0}, 1, {1, 1, 1}, {4, 0.05f, 2}, {}, -0.015f, {0, 1, 0}},
        {"box thinner in x than the margin", {0.505f, 0.2f, 0.1f}, 1, {1, 1, 1}, {0.03f, 2, 2}, {}, -0.01f, {1, 0, 0}},
        {"scaled ball on a scaled, rotated box", {0.3f, 1.15f, -0.4f}, 2, {1, 1, 1}, {6, 0.4f, 3}, {10, 0, -20}, -0.05f,
         {0, 1, 0}},
        {"apart, within the breaking distance", {0, 1.005f, 0}, 1, {2, 1, 2}, {1, 1, 1}, {}, 0.005f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* boxObject = Object("box", {1, 2, 3});
        const Quaternion rotation = Quaternion::Euler(c.euler);
        boxObject->transform().SetRotation(rotation);
        boxObject->transform().SetLocalScale(c.scale);
        auto* box = boxObject->AddComponent<BoxCollider>();
        box->SetSize(c.size);
        SphereCollider* ball = Sphere("ball", boxObject->transform().position() + rotation * c.ball, 0.5f);
        ball->transform().SetLocalScale({c.ballScale, c.ballScale, c.ballScale});

        for (bool sphereFirst : {true, false}) {
            SCOPED_TRACE(sphereFirst ? "sphere first" : "box first");
            const Found general = Collide(false, sphereFirst, *ball, *box);
            const Found own = Collide(true, sphereFirst, *ball, *box);
            ASSERT_EQ(general.manifolds, 1);
            ASSERT_EQ(own.manifolds, 1);
            ASSERT_GE(general.points, 1);
            ASSERT_EQ(own.points, 1);
            EXPECT_NEAR(own.distance, general.distance, 2.0e-3f);
            EXPECT_GT(own.normal.dot(general.normal), 0.999f);
            if (!std::isnan(c.distance)) {
                EXPECT_NEAR(own.distance, c.distance, 1.0e-4f);
            }
            if (c.normal != Vector3{}) {
                EXPECT_GT(own.normal.dot(ToBt(rotation * c.normal)), 0.9999f);
            }
        }
        boxObject->SetActive(false);
        ball->object().SetActive(false);
    }
}

TEST_F(PhysicsTest, BallOnABoxRestsOnItsTopAndRollsOffItsEdge) {
    Box("table", {0, 0, 0}, {4, 1, 4}, true);
    RigidBody* ball = Ball("ball", {0.3f, 3, 0.2f}, true, true);
    Step(150);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.01f);
    EXPECT_LT(ball->velocity().Length(), 0.01f);
    EXPECT_EQ(EventLog::Seen()["ball"].points, 1u);
    EXPECT_GT(EventLog::Seen()["ball"].normal.y, 0.999f);

    // Pushed along x it rolls (its spin matches its speed, about -z), stays on the top while it
    // is over it, then drops past the edge.
    ball->SetVelocity({2, 0, 0});
    Step(10);
    const Vector3 v = ball->velocity();
    EXPECT_GT(v.x, 1.0f);
    EXPECT_NEAR(ball->angularVelocity().z * 3.14159265f / 180 * 0.5f, -v.x, 0.05f * v.x);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.01f);
    Step(100);
    EXPECT_GT(ball->transform().position().x, 2.5f);
    EXPECT_LT(ball->transform().position().y, 0.0f);
    EXPECT_EQ(EventLog::Count("ball:contact-end:table"), 1);
}

TEST_F(PhysicsTest, BallRollsDownATiltedBox) {
    SceneObject* slope = Object("slope", {0, 0, 0});
    slope->transform().SetRotation(Quaternion::Euler(0, 0, 15));
    slope->AddComponent<BoxCollider>()->SetSize({20, 1, 4});
    // Just above the slope's top near its upper (+x) end.
    RigidBody* ball = Ball("ball", slope->transform().rotation() * Vector3(6, 1.05f, 0));
    Step(100);
    // Two seconds on: it has rolled down the slope, on its surface, as fast as a ball rolling
    // without slipping (five sevenths of what sliding would give), spinning the way it rolls.
    const Quaternion toSlope = Quaternion::Inverse(slope->transform().rotation());
    const Vector3 p = toSlope * ball->transform().position();
    const Vector3 v = toSlope * ball->velocity();
    const float rolling = 5.0f / 7.0f * 9.81f * std::sin(15 * 3.14159265f / 180) * 2;
    EXPECT_LT(p.x, 3.0f);
    EXPECT_NEAR(p.y, 1.0f, 0.01f);
    EXPECT_NEAR(-v.x, rolling, 0.05f * rolling);
    EXPECT_NEAR(ball->angularVelocity().z * 3.14159265f / 180 * 0.5f, -v.x, 0.05f * rolling);
}

}  // namespace
}  // namespace physicstest
