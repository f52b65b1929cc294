// The 3D world's simulation world steps every body exactly as the library's own world does: the
// same bodies in both, stepped side by side, are compared bit for bit after every step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/physics/SimulationWorld.h"

namespace physicstest {
namespace {

// One world and its parts, with a ground, a column of balls that topples, and one fast ball
// (with a continuous-detection threshold when asked) thrown at a thin wall.
template <typename World>
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* fast = nullptr;

    explicit Scene(bool continuous) {
        world.setGravity(btVector3(0, -9.81f, 0));
        Add(new btBoxShape(btVector3(20, 0.5f, 20)), 0, btVector3(0, -0.5f, 0));
        Add(new btBoxShape(btVector3(0.05f, 3, 3)), 0, btVector3(6, 3, 0));
        for (int i = 0; i < 8; ++i) Add(new btSphereShape(0.5f), 1, btVector3(0.01f * i, 0.5f + i, 0.002f * i));
        fast = Add(new btSphereShape(0.2f), 1, btVector3(-2.7f, 1, 0.3f));
        fast->setLinearVelocity(btVector3(300, 0, 0));
        if (continuous) {
            fast->setCcdMotionThreshold(0.1f);
            fast->setCcdSweptSphereRadius(0.08f);
        }
    }
    ~Scene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btRigidBody* Add(btCollisionShape* shape, btScalar mass, const btVector3& at) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
};

// The bytes of everything a step leaves on a body that the next step or the host reads (of
// each vector its three components: the fourth is padding).
std::string StateOf(const btRigidBody& b) {
    std::string s;
    auto put = [&s](const auto& v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
    auto vec = [&put](const btVector3& v) {
        for (int i = 0; i < 3; ++i) put(v[i]);
    };
    auto pose = [&vec](const btTransform& t) {
        for (int r = 0; r < 3; ++r) vec(t.getBasis()[r]);
        vec(t.getOrigin());
    };
    pose(b.getWorldTransform());
    pose(b.getInterpolationWorldTransform());
    vec(b.getLinearVelocity());
    vec(b.getAngularVelocity());
    put(b.getActivationState());
    put(b.getDeactivationTime());
    put(b.getHitFraction());
    return s;
}

TEST(SimulationWorldTest, BodiesMoveBitForBitAsInTheLibrarysWorld) {
    for (bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "with a continuous body" : "without continuous bodies");
        Scene<btDiscreteDynamicsWorld> library(continuous);
        Scene<host::physics3d::SimulationWorld> ours(continuous);
        for (int step = 0; step < 300; ++step) {
            library.world.stepSimulation(0.02f, 0, 0.02f);
            ours.world.stepSimulation(0.02f, 0, 0.02f);
            for (size_t i = 0; i < library.bodies.size(); ++i) {
                ASSERT_EQ(StateOf(*library.bodies[i]), StateOf(*ours.bodies[i])) << "body " << i << ", step " << step;
            }
        }
        // The scene does what it is for: the column fell, and only the continuous fast ball
        // stopped at the wall.
        EXPECT_LT(ours.bodies[9]->getWorldTransform().getOrigin().y(), 4.0f);
        EXPECT_EQ(ours.fast->getWorldTransform().getOrigin().x() < 6.0f, continuous);
    }
}

}  // namespace
}  // namespace physicstest
