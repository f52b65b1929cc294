// The 3D physics world of an engine (a host service: Engine::Current().Service<PhysicsWorld>()).
// It maps rigid bodies and colliders onto the simulation, steps it once per physics step and
// reports contacts and trigger overlaps to the components of the objects involved.
//
// One physics step (StepPhysics):
//   1. Moved transforms are pushed into the world (their version differs from the one last
//      seen); a moved body is teleported, a moved collider follows.
//   2. Pending kinematic moves are applied.
//   3. The simulation advances by the step length.
//   4. Poses of dynamic bodies that moved (and of kinematic bodies that were moved) are written
//      to their transforms.
//   5. Touching pairs are compared with the open pairs of the last step; the ends, then the
//      starts, then the stays are delivered (collected first, so no callback runs while the
//      simulation's own structures are being read).
// docs/architecture.md lists the rules: which pairs report, who hears them, and what disabling,
// destroying or deactivating does.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Engine.h"
#include "host/core/Layers.h"
#include "host/physics/PhysicsTypes.h"

namespace host {

class Collider;
class RigidBody;
class CharacterController;

class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void StepPhysics(float dt) override;
    void SceneUnloading(Scene& scene) override;

    Vector3 gravity() const;
    void SetGravity(Vector3 g);
    // Colliders closer than this count as touching for contacts (default 0.01).
    float defaultContactOffset() const { return contactOffset_; }
    void SetDefaultContactOffset(float offset);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

    // Pushes every moved transform into the world at once (queries see it before the next step).
    void SyncTransforms();

    // ---- queries; objects waiting for destruction are left out ----
    // The nearest hit along the ray within maxDistance; false when none.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 LayerMask mask, QueryTriggers triggers);
    // Every hit along the ray, nearest first; returns the count.
    int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                   LayerMask mask, QueryTriggers triggers);
    // Colliders overlapping the shape, each once, in creation order; `out` is cleared first.
    int OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                      QueryTriggers triggers);
    int OverlapCapsule(Vector3 point0, Vector3 point1, float radius, std::vector<Collider*>& out,
                       LayerMask mask, QueryTriggers triggers);
    int OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, std::vector<Collider*>& out,
                   LayerMask mask, QueryTriggers triggers);

    // Pairs that are touching now (contacts and trigger overlaps).
    size_t openPairCount() const;

    // ---- called by the physics components ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // Shape, centre, trigger flag or material changed.
    void ColliderChanged(Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    // Mass, drag, gravity, kinematic flag, detection, frozen axes changed.
    void BodyChanged(RigidBody& b);
    void WakeBody(RigidBody& b);
    // Teleports the body (and its colliders) to its transform's placement at once.
    void PushBodyPose(RigidBody& b);
    // Carries out a character controller's move; returns CollisionFlags.
    int MoveController(CharacterController& c, Vector3 motion, Vector3& displacement);

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    float contactOffset_ = 0.01f;
    bool queriesHitTriggers_ = true;
};

}  // namespace host
