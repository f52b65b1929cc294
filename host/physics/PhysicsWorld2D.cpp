// The 2D world: its construction, its settings and the order of one physics step. The steps
// themselves live with their concern (see World2DImpl.h).
#include "host/physics/PhysicsWorld2D.h"

#include "host/physics/World2DImpl.h"

namespace host {

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    engine.sceneUnloaded.Add([this](Scene&) { impl_->unloading = nullptr; }, this);
}

PhysicsWorld2D::~PhysicsWorld2D() { engine_.sceneUnloaded.RemoveOwner(this); }

Vector2 PhysicsWorld2D::gravity() const { return FromB2(impl_->world.GetGravity()); }

void PhysicsWorld2D::SetGravity(Vector2 g) {
    impl_->world.SetGravity(ToB2(g));
    for (Body2DRecord* b : impl_->bodies) b->b->SetAwake(true);
}

void PhysicsWorld2D::SyncTransforms() { impl_->SyncAll(); }

size_t PhysicsWorld2D::openPairCount() const { return impl_->ledger.openCount(); }

void PhysicsWorld2D::SceneUnloading(Scene& scene) { impl_->unloading = &scene; }

void PhysicsWorld2D::StepPhysics(float dt) {
    Impl& w = *impl_;
    w.unloading = nullptr;
    if (!(dt > 0.0f)) return;
    // 1. Moved transforms into the world.
    w.SyncAll();
    // 2. Pending moves and frozen axes.
    w.ApplyMoves(dt);
    // 3. The simulation advances; bodies that touch nothing do not fall asleep.
    w.KeepFreeBodiesAwake();
    w.world.Step(dt, 8, 3);
    // 4. Poses of moved bodies back to their transforms.
    w.WritePoses();
    // 5. Contacts and trigger overlaps: ends, starts, stays.
    w.Gather();
    w.DeliverAll();
}

}  // namespace host
