// The 3D world: its construction, its settings and the order of one physics step. The steps
// themselves live with their concern (see WorldImpl.h).
#include "host/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <cmath>

#include "host/physics/SphereBoxContact.h"
#include "host/physics/WorldImpl.h"

namespace host {

using Access = PhysicsWorldAccess;

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    // Sphere-box pairs get their one contact from the box's own geometry (SphereBoxContact.h).
    physics3d::UseSphereBoxContacts(*dispatcher);
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<physics3d::SimulationWorld>(dispatcher.get(), broadphase.get(), solver.get(), &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders get their bounds refreshed when they move, not every step.
    world->setForceUpdateAllAabbs(false);
    gCompoundChildShapePairCallback = &physics3d::ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &physics3d::ChildShapesMayTouch;
}

PhysicsWorld::Impl::~Impl() {
    // Components outlive no world; whatever is still registered is dropped quietly.
    for (BodyRecord* b : bodies) {
        world->removeRigidBody(b->rb.get());
        Access::Record(*b->body) = nullptr;
        Access::World(*b->body) = nullptr;
        delete b;
    }
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        ColliderRecord* c = colliders[i];
        if (!c) continue;
        if (c->standalone) world->removeCollisionObject(c->standalone.get());
        Access::Record(*c->collider) = nullptr;
        Access::World(*c->collider) = nullptr;
        delete c;
    }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    engine.sceneUnloaded.Add([this](Scene&) { impl_->unloading = nullptr; }, this);
}

PhysicsWorld::~PhysicsWorld() { engine_.sceneUnloaded.RemoveOwner(this); }

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->world->setGravity(ToBt(g));
    for (BodyRecord* b : impl_->bodies) b->rb->activate(true);
}

void PhysicsWorld::SetDefaultContactOffset(float offset) {
    if (offset > 0.0f && std::isfinite(offset)) contactOffset_ = offset;
}

size_t PhysicsWorld::openPairCount() const { return impl_->ledger.openCount(); }

void PhysicsWorld::SceneUnloading(Scene& scene) { impl_->unloading = &scene; }

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

void PhysicsWorld::StepPhysics(float dt) {
    Impl& w = *impl_;
    w.unloading = nullptr;
    if (!(dt > 0.0f)) return;
    if (dt != w.lastStep) {
        w.lastStep = dt;
        for (BodyRecord* b : w.bodies) Impl::ApplyDamping(*b, dt);
    }
    // 1. Moved transforms into the world.
    w.SyncAll();
    // 2. Pending kinematic moves.
    w.ApplyKinematicMoves();
    // 3. The simulation advances; bodies that touch nothing do not fall asleep.
    w.KeepFreeBodiesAwake();
    w.world->stepSimulation(dt, 0, dt);
    // 4. Poses of moved bodies back to their transforms.
    w.WritePoses();
    // 5. Contacts and trigger overlaps: ends, starts, stays.
    w.GatherContacts();
    w.DeliverAll();
}

}  // namespace host
