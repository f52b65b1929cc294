// The 2D physics world of an engine (a host service: Engine::Current().Service<PhysicsWorld2D>()),
// on Box2D. A physics step pushes moved transforms, applies kinematic moves, advances the
// simulation, writes the poses of awake dynamic bodies back, and delivers 2D contact starts and
// ends and trigger enters, stays and exits with the same rules as the 3D world (see
// docs/architecture.md).
#pragma once

#include <memory>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class Collider2D;
class RigidBody2D;

class PhysicsWorld2D final : public Subsystem {
public:
    explicit PhysicsWorld2D(Engine& engine);
    ~PhysicsWorld2D() override;
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    void StepPhysics(float dt) override;
    void SceneUnloading(Scene& scene) override;

    Vector2 gravity() const;
    void SetGravity(Vector2 g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
    void SyncTransforms();

    // Colliders at the point, in creation order; `out` is cleared first.
    int OverlapPoint(Vector2 point, std::vector<Collider2D*>& out, LayerMask mask, QueryTriggers triggers);
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask, QueryTriggers triggers);
    size_t openPairCount() const;

    // ---- called by the 2D components ----
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void ColliderChanged(Collider2D& c);
    void AddBody(RigidBody2D& b);
    void RemoveBody(RigidBody2D& b);
    void BodyChanged(RigidBody2D& b);
    void PushBodyPose(RigidBody2D& b);

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = true;
};

}  // namespace host
