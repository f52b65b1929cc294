// Ray casts and overlaps: trigger options, layer masks, shapes, objects waiting for destruction.
#include "tests/physics/PhysicsFixture.h"

using namespace host;

namespace physicstest {
namespace {

// Places named colliders in a small world and checks which of them 3D ray casts and overlaps
// return. Most tests walk a table that pairs query arguments with expected names, tracing each row
// so a failure can be placed. Names turns an overlap result into object names, so one comparison
// checks members, order and repeats. Only the layer test steps the world before querying; the
// others query right after placing their objects.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->object().name());
    return out;
}

TEST_F(PhysicsTest, RaycastIgnoresOrIncludesTriggers) {
    Box("trigger", {2, 0, 0}, {1, 1, 1})->SetTrigger(true);
    Box("solid", {5, 0, 0}, {1, 1, 1});
    struct Case {
        const char* name;
        QueryTriggers option;
        // The first two rows set this opposite to what their option asks, so an explicit option
        // has to win; the last two show it deciding for UseGlobal.
        bool globalHits;
        const char* expected;
        float distance;
    } cases[] = {
        {"ignore", QueryTriggers::Ignore, true, "solid", 4.5f},
        {"collide", QueryTriggers::Collide, false, "trigger", 1.5f},
        {"global default", QueryTriggers::UseGlobal, true, "trigger", 1.5f},
        {"global off", QueryTriggers::UseGlobal, false, "solid", 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics::SetQueriesHitTriggers(c.globalHits);
        RaycastHit hit;
        // The direction has length 2, yet distances are in world units: the trigger's near face is
        // at 2 - 0.5 = 1.5, where counting in direction lengths would give 0.75.
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, hit, 100, LayerMask::All(), c.option));
        EXPECT_EQ(hit.collider->object().name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    }
    // The setting is static and the last row left it false; the two hits expected from RaycastAll
    // below include the trigger.
    Physics::SetQueriesHitTriggers(true);
    // Too short, a zero direction and a negative length find nothing.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 1.4f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, -1.0f));
    std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->object().name(), "trigger");
    EXPECT_EQ(all[1].collider->object().name(), "solid");
}

TEST_F(PhysicsTest, LayerMasksChooseWhatQueriesSee) {
    Layers::SetName(8, "Ground");
    Layers::SetName(9, "Pinhole");
    Box("near", {2, 0, 0}, {1, 1, 1})->object().SetLayer(8);
    Box("far", {5, 0, 0}, {1, 1, 1})->object().SetLayer(9);
    // A compound body whose parts sit on different layers is filtered part by part.
    SceneObject* body = Object("body", {8, 0, 0});
    // Kinematic, so gravity does not pull the parts down during the Step below.
    body->AddComponent<RigidBody>()->SetKinematic(true);
    SceneObject* partA = Object("partA", {8, 0, 0});
    partA->transform().SetParent(&body->transform());
    partA->AddComponent<BoxCollider>();
    partA->SetLayer(8);
    SceneObject* partB = Object("partB", {8, 0, 2});
    // Parenting keeps the world position: partB stays at z = 2, in the path of the rays from {6,
    // 0, 2}.
    partB->transform().SetParent(&body->transform());
    partB->AddComponent<BoxCollider>();
    partB->SetLayer(9);
    Step();
    struct Case {
        LayerMask mask;
        Vector3 origin;
        const char* expected;  // nullptr: no hit
    } cases[] = {
        {LayerMask::All(), {0, 0, 0}, "near"},
        {Layers::Mask({"Pinhole"}), {0, 0, 0}, "far"},
        {Layers::Mask({"Ground", "Pinhole"}), {0, 0, 0}, "near"},
        {LayerMask::Of(0), {0, 0, 0}, nullptr},
        {Layers::Mask({"Ground"}), {6, 0, 2}, nullptr},  // partB's layer is not in the mask
        {Layers::Mask({"Pinhole"}), {6, 0, 2}, "partB"},
        {Layers::Mask({"Ground"}), {6, 0, 0}, "partA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.bits);
        RaycastHit hit;
        bool found = Physics::Raycast(c.origin, {1, 0, 0}, hit, 100, c.mask);
        ASSERT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->object().name(), c.expected);
        }
    }
    // Both parts have their centre 1 away from the sphere's, within its radius of 1.2, so it is
    // the mask that leaves partA out.
    EXPECT_EQ(Names(Physics::OverlapSphere({8, 0, 1}, 1.2f, Layers::Mask({"Pinhole"}))),
              (std::vector<std::string>{"partB"}));
}

TEST_F(PhysicsTest, OverlapsFindEachTouchingColliderOnceInCreationOrder) {
    Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    Sphere("a", {0, 1, 0}, 0.5f);
    Sphere("b", {3, 1, 0}, 0.5f)->SetTrigger(true);
    // A body with two colliders: each counts.
    SceneObject* twin = Object("twin", {-3, 1, 0});
    twin->AddComponent<RigidBody>()->SetKinematic(true);
    twin->AddComponent<SphereCollider>()->SetCenter({0.5f, 0, 0});
    twin->AddComponent<SphereCollider>()->SetCenter({-0.5f, 0, 0});
    Sphere("doomed", {0, 3, 0}, 0.5f);
    // No frame runs after this, so the object is still waiting for destruction during the queries.
    // It lies 2 from the centre of the radius 4 rows, which must still omit it.
    engine.Destroy(engine.FindByName("doomed"));
    // The top of a is at 1.5, which is 0.5 below {0, 2, 0}: radius 0.55 reaches it, 0.45 does not.
    // The ground's top is at 0, so radius 0.1 touches from height 0.1 and misses by 0.001 from
    // 0.101.
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        QueryTriggers triggers;
        std::vector<std::string> expected;
    } cases[] = {
        {"all", {0, 1, 0}, 4.0f, QueryTriggers::Collide, {"ground", "a", "b", "twin", "twin"}},
        {"no triggers", {0, 1, 0}, 4.0f, QueryTriggers::Ignore, {"ground", "a", "twin", "twin"}},
        {"just touching", {0, 2, 0}, 0.55f, QueryTriggers::Collide, {"a"}},
        {"gap", {0, 2, 0}, 0.45f, QueryTriggers::Collide, {}},
        // Resting on the ground (the player's ground check): touching counts.
        {"resting on the ground", {4, 0.1f, 0}, 0.1f, QueryTriggers::Collide, {"ground"}},
        {"a millimetre above", {4, 0.101f, 0}, 0.1f, QueryTriggers::Collide, {}},
        {"waiting for destruction is left out", {0, 3, 0}, 0.2f, QueryTriggers::Collide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(Physics::OverlapSphere(c.center, c.radius, LayerMask::All(), c.triggers)), c.expected);
    }
    // A capsule lying along x at height 1 touches a, b and the twin but not the ground.
    EXPECT_EQ(Names(Physics::OverlapCapsule({-4, 1.3f, 0}, {4, 1.3f, 0}, 0.3f)),
              (std::vector<std::string>{"a", "b", "twin", "twin"}));
    // The box dips below the ground's top at 0 but stays under a, whose lowest point is at 0.5.
    EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 0}, {0.2f, 0.2f, 0.2f})), (std::vector<std::string>{"ground"}));
}

TEST_F(PhysicsTest, RaysStartingInsideAColliderDoNotHitIt) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("self", {0, 1, 0}, {1, 2, 1});
    RaycastHit hit;
    // The ray starts inside self, which spans y = 0 to 2, and leaves it at 0.5, just where it
    // meets the floor. Expecting the floor means that neither the start nor the exit face of self
    // counts as a hit.
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, -1, 0}, hit, 2.0f));
    EXPECT_EQ(hit.collider->object().name(), "floor");
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

}  // namespace
}  // namespace physicstest
