// The 2D world: bodies, triggers, the point query and the 2D ray cast.
#include <cmath>

#include "tests/physics/PhysicsFixture.h"

using namespace host;

namespace physicstest {
namespace {

// Checks the 2D physics world the way the 3D tests do: small scenes are built, stepped by 0.02 s
// at a time, and compared with positions, query results and event sequences worked out by hand.
// Box2 makes a collider without a body, which stays static, and Disc makes a circle with a body,
// which falls unless a test changes its type, gravity or constraints. Both place the object at z =
// 0 and can attach the log that EventLog::Changes() and Count() read. Queries after a bare
// transform change need Physics2D::SyncTransforms(), while a step brings bodies and their child
// colliders up to date itself.
class Physics2DTest : public PhysicsTest {
protected:
    BoxCollider2D* Box2(const std::string& name, Vector2 at, Vector2 size, bool log = false) {
        auto* c = Object(name, {at.x, at.y, 0}, log)->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        return c;
    }
    RigidBody2D* Disc(const std::string& name, Vector2 at, bool log = false) {
        SceneObject* o = Object(name, {at.x, at.y, 0}, log);
        o->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
        return o->AddComponent<RigidBody2D>();
    }
};

TEST_F(Physics2DTest, PointQueryWithLayerMask) {
    Layers::SetName(9, "Pinhole");
    Box2("plain", {0, 0}, {2, 2});
    // Covers x from 0 to 1 inside the plain box, so the point (0.5, 0) lies in both and (-0.5, 0)
    // only in the plain one.
    Box2("pinhole", {0.5f, 0}, {1, 1})->object().SetLayer(9);
    Box2("zone", {5, 0}, {2, 2})->SetTrigger(true);
    // Rotated and scaled.
    BoxCollider2D* turned = Box2("turned", {10, 0}, {2, 0.2f});
    // Upright, the bar covers y from -1 to 1 but only x from 9.9 to 10.1. So (10, 0.9) hits and
    // (10.5, 0) misses; without the turn both answers would be reversed.
    turned->transform().SetEulerAngles({0, 0, 90});
    Physics2D::SyncTransforms();
    struct Case {
        Vector2 point;
        LayerMask mask;
        // UseGlobal follows the world's setting, under which the zone is found; Ignore must leave
        // it out for the same point.
        QueryTriggers triggers;
        // Name of the object that should be hit, or nullptr when the point should find nothing.
        const char* expected;
    } cases[] = {
        {{0.5f, 0}, LayerMask::All(), QueryTriggers::UseGlobal, "plain"},  // first created wins
        {{0.5f, 0}, Layers::Mask({"Pinhole"}), QueryTriggers::UseGlobal, "pinhole"},
        {{-0.5f, 0}, Layers::Mask({"Pinhole"}), QueryTriggers::UseGlobal, nullptr},
        {{3, 0}, LayerMask::All(), QueryTriggers::UseGlobal, nullptr},
        {{5, 0.9f}, LayerMask::All(), QueryTriggers::UseGlobal, "zone"},
        {{5, 0.9f}, LayerMask::All(), QueryTriggers::Ignore, nullptr},
        {{10, 0.9f}, LayerMask::All(), QueryTriggers::UseGlobal, "turned"},
        {{10.5f, 0}, LayerMask::All(), QueryTriggers::UseGlobal, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        Collider2D* hit = Physics2D::OverlapPoint(c.point, c.mask, c.triggers);
        ASSERT_EQ(hit != nullptr, c.expected != nullptr);
        if (hit) {
            EXPECT_EQ(hit->object().name(), c.expected);
        }
    }
    // Unlike the single query, which settles for one collider, this returns both that overlap at
    // the point.
    EXPECT_EQ(Physics2D::OverlapPointAll({0.5f, 0}).size(), 2u);
    // Moved transforms are seen after a sync.
    engine.FindByName("pinhole")->transform().SetPosition({20, 0, 0});
    Physics2D::SyncTransforms();
    EXPECT_EQ(Physics2D::OverlapPoint({20, 0})->object().name(), "pinhole");
}

TEST_F(Physics2DTest, RaycastFindsTheNearestAndStartsInside) {
    Box2("near", {3, 0}, {1, 1});
    Box2("far", {6, 0}, {1, 1});
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object().name(), "near");
    // The near box is 1 wide around x = 3, so its face is at 2.5. The normal points back against
    // the ray.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    // The ray ends at 2, half a unit short of the face.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 2.0f));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0}));
    // Inside a collider (also with length 0, a point query) it is hit at once.
    RaycastHit2D inside = Physics2D::Raycast({6, 0.2f}, {1, 0}, 0.0f);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.collider->object().name(), "far");
    EXPECT_EQ(inside.distance, 0.0f);
    // The point lies in the gap between the boxes, which end at 3.5 and begin at 5.5, so a zero
    // length must not reach either.
    EXPECT_FALSE(Physics2D::Raycast({4.5f, 0}, {1, 0}, 0.0f));
}

TEST_F(Physics2DTest, BodiesFallRestAndReportContacts) {
    Box2("ground", {0, 0}, {10, 1}, true);
    RigidBody2D* disc = Disc("disc", {0, 3}, true);
    RigidBody2D* floating = Disc("floating", {4, 3});
    floating->SetGravityScale(0);
    RigidBody2D* stuck = Disc("stuck", {-4, 3});
    // The frozen axis has to cancel both gravity and the y part of the velocity, while x runs
    // free: 100 steps of 0.02 s at speed 1 lead from -4 to -2.
    stuck->SetConstraints(RigidBody2D::kFreezePositionY);
    stuck->SetVelocity({1, 1});
    Step(100);
    EXPECT_NEAR(disc->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(floating->transform().position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(stuck->transform().position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(stuck->transform().position().x, -2.0f, 0.01f);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"ground:contact2d-start:disc", "disc:contact2d-start:ground"}));
    EXPECT_NEAR(EventLog::Seen()["disc"].normal.y, 1.0f, 1e-3f);
    // Taken out of the simulation it stays put and its contact ends.
    EventLog::Lines().clear();
    // Expected to act without destroying anything: the contact closes, gravity stops, and point
    // queries no longer find the disc.
    disc->SetSimulated(false);
    Step(20);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"ground:contact2d-end:disc", "disc:contact2d-end:ground"}));
    EXPECT_NEAR(disc->transform().position().y, 1.0f, 0.03f);
    // The point is the disc's resting centre, above the ground top at 0.5, so only the disc itself
    // could be found here.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 1}), nullptr);
}

TEST_F(Physics2DTest, TriggersEnterStayAndExit) {
    Box2("zone", {0, 0}, {2, 2}, true)->SetTrigger(true);
    // A kinematic body gliding through counts, and so does a dynamic one.
    RigidBody2D* glider = Disc("glider", {-3, 0}, true);
    // Kinematic also means no gravity, so it glides along y = 0 and crosses the zone in full.
    glider->SetBodyType(BodyType2D::Kinematic);
    glider->SetVelocity({10, 0});
    Step(40);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter2d:glider", "glider:enter2d:zone",
                                                             "zone:exit2d:glider", "glider:exit2d:zone"}));
    // The disc overlaps the zone from x = -1.5 to 1.5, about 15 steps of 0.2, so 8 leaves a wide
    // margin.
    EXPECT_GE(EventLog::Count("zone:stay2d:glider"), 8);
    // Disabling the trigger while inside ends the pair at once; static colliders never report.
    EventLog::Lines().clear();
    RigidBody2D* sitter = Disc("sitter", {0, 0}, true);
    sitter->SetGravityScale(0);
    // Its nearest corner is at (0.65, -0.65), about 0.92 from the sitter's centre and outside its
    // radius of 0.5. It is logged, so a report between two static colliders would show.
    Box2("static", {0.8f, -0.8f}, {0.3f, 0.3f}, true);  // inside the zone, clear of the sitter
    Step(2);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:enter2d:sitter", "sitter:enter2d:zone"}));
    EventLog::Lines().clear();
    engine.FindByName("zone")->GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_EQ(EventLog::Changes(), (std::vector<std::string>{"zone:exit2d:sitter", "sitter:exit2d:zone"}));
}

TEST_F(Physics2DTest, KinematicMovesAndChildCollidersFollowTheirBody) {
    RigidBody2D* k = Disc("lift", {0, 0});
    k->SetBodyType(BodyType2D::Kinematic);
    SceneObject* arm = Object("arm", {2, 0, 0});
    arm->transform().SetParent(&k->transform());
    // The child has a collider but no body of its own, so it belongs to the body on its parent.
    arm->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    Step();
    k->MovePosition({1, 1});
    k->MoveRotation(90);
    Step();
    EXPECT_NEAR(k->transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(k->transform().position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(k->rotation(), 90.0f, 1e-2f);
    // The arm turned with the body: from (2, 0) relative, now (0, 2) relative.
    EXPECT_NEAR(arm->transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(arm->transform().position().y, 3.0f, 1e-3f);
    // No sync is needed here, as the step itself moved the child's collider along with the body.
    Collider2D* found = Physics2D::OverlapPoint({1, 3});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object().name(), "arm");
    EXPECT_EQ(found->attachedBody(), k);
    // The move does not leave the body drifting.
    Step(5);
    // The move amounted to 1 unit in 0.02 s, a speed of 50. Had the body kept it, five more steps
    // would have carried it 5 units further.
    EXPECT_NEAR(k->transform().position().x, 1.0f, 1e-4f);
}

// As in 3D: a 2D body turning slowly (degrees per second) with nothing touching it keeps turning,
// though the library would stop it; a body at rest on the ground sleeps and its fields read zero.
TEST_F(Physics2DTest, AFreeBodyKeepsItsSpinAndASleepingBodyReportsRest) {
    RigidBody2D* spinner = Disc("spinner", {20, 5});
    spinner->SetGravityScale(0);
    spinner->SetAngularDrag(0);
    spinner->SetAngularVelocity(1.0f);  // the library's own rest limit is 2 degrees a second
    Box2("ground", {0, 0}, {10, 1});
    RigidBody2D* rester = Disc("rester", {0, 1.5f});
    Step(150);  // three seconds
    EXPECT_NEAR(spinner->angularVelocity(), 1.0f, 1e-3f);
    EXPECT_NEAR(*spinner->Field<float>("angularVelocity"), 1.0f, 1e-3f);
    const Vector3 up = spinner->transform().rotation() * Vector3{0, 1, 0};
    EXPECT_NEAR(std::abs(std::atan2(up.x, up.y)) * 57.29578f, 3.0f, 0.05f);
    EXPECT_EQ(*rester->Field<Vector2>("velocity"), Vector2{});
    EXPECT_EQ(*rester->Field<float>("angularVelocity"), 0.0f);
}

}  // namespace
}  // namespace physicstest
