// Internal to host/physics: the 3D world's private state and the helpers its parts share. The
// world's work is split by concern, one file each:
//   WorldBodies.cpp     bodies and colliders entering, changing, leaving and following their
//                       transforms (the body sync)
//   WorldContacts.cpp   which pairs the simulation keeps, gathering contacts and trigger
//                       overlaps into the pair ledger, and delivering them
//   WorldQueries.cpp    rays and overlap tests
//   WorldCharacter.cpp  the character controller's sweep
//   PhysicsWorld.cpp    construction, settings and the order of one physics step
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <memory>
#include <vector>

#include "host/core/SlotPool.h"
#include "host/physics/Collider.h"
#include "host/physics/PairLedger.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/physics/SimulationWorld.h"
#include "host/physics/WorldRecords.h"

namespace host {

// Access to the private parts of the physics components.
struct PhysicsWorldAccess {
    static ColliderRecord*& Record(Collider& c) { return c.record_; }
    static PhysicsWorld*& World(Collider& c) { return c.world_; }
    static BodyRecord*& Record(RigidBody& b) { return b.record_; }
    static PhysicsWorld*& World(RigidBody& b) { return b.world_; }
    static Vector3& StoredVelocity(RigidBody& b) { return b.velocity_; }
    static Vector3& StoredAngularVelocity(RigidBody& b) { return b.angularVelocity_; }
};

namespace physics3d {

constexpr float kMaxRayLength = 1.0e6f;

// The layers a layer collides with, as bits.
uint32_t CollideRow(int layer);
inline uint32_t LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

// The collider's world pose: its transform's placement with the centre applied.
inline btTransform ColliderPose(const Collider& c) {
    return btTransform(ToBt(c.WorldRotation()), ToBt(c.WorldCenter()));
}
inline btTransform TransformPose(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Geometry& g);

// What the pair rules need to know of one collision object.
struct Side {
    bool valid = false;
    bool trigger = false;
    bool hasBody = false;  // a rigid body (either kind) or a character controller
    bool dynamic = false;
    bool detect = true;
    const BodyRecord* body = nullptr;
    uint32_t layerBits = 0;
    uint32_t collideMask = 0;
};
Side Describe(const btCollisionObject* o);

// The collider record of a hit on `o`; `child` is the compound child index when known.
ColliderRecord* Resolve(const btCollisionObject* o, int child);

// Only colliders whose layers collide in the project matrix touch, also inside compound bodies.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);

// Keeps only the pairs that may report (see WorldContacts.cpp).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// What a contact event adds to the pair ledger's record of it.
struct ContactPayload {
    Vector3 impulseA;
    Vector3 velocityA, velocityB;
};

using Ledger = physics_detail::PairLedger<ColliderRecord, Collider, RigidBody, ContactPoint, ContactPayload>;
using PendingEvent = Ledger::Event;

struct RayHitScratch {
    ColliderRecord* collider;
    btScalar fraction;
    btVector3 normal;
};

}  // namespace physics3d

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<physics3d::SimulationWorld> world;
    physics3d::PairFilter filter;
    btEmptyShape emptyShape;

    SlotPool<ColliderRecord*> colliders;  // by slot; null for free slots
    std::vector<BodyRecord*> bodies;
    physics3d::Ledger ledger{64, 1024};
    float lastStep = 0.0f;
    uint64_t placementsSeen = 0, layersSeen = 0;  // the change counts at the last sync
    uint32_t queryStamp = 0;
    Scene* unloading = nullptr;
    std::vector<physics3d::RayHitScratch> rayHits;

    // ---- bodies and colliders (WorldBodies.cpp) ----
    void ApplySettings(BodyRecord& b);
    static void ApplyDamping(BodyRecord& b, float step);
    void RebuildBody(BodyRecord& b);
    void TeleportBody(BodyRecord& b);
    BodyRecord* FindBody(const ColliderRecord& c);
    void BuildShape(ColliderRecord& c);
    void MakeStandalone(ColliderRecord& c);
    void DropStandalone(ColliderRecord& c);
    void Attach(ColliderRecord& c, BodyRecord* b);
    void Detach(ColliderRecord& c);
    void Reattach(ColliderRecord& c, BodyRecord* b);
    void WakePartners(const ColliderRecord& c);
    void RefreshFilter(ColliderRecord& c);
    void SyncCollider(ColliderRecord& c);
    void Reshape(ColliderRecord& c);
    void SyncAll();
    void ApplyKinematicMoves();
    void WritePoses();
    void KeepFreeBodiesAwake();

    // ---- pairs and events (WorldContacts.cpp) ----
    void GatherContacts();
    void AddContact(physics3d::PendingEvent& e, const btPersistentManifold& m, bool swap, const ColliderRecord& a,
                    const ColliderRecord& b);
    void DeliverAll();
    void DeliverEnds(const std::vector<physics3d::PendingEvent>& ends);
    // Ends the collider's pairs, waking the bodies on their other sides.
    void EndPairsOf(ColliderRecord& c, std::vector<physics3d::PendingEvent>& out);

    // ---- queries (WorldQueries.cpp) ----
    bool HitTriggers(QueryTriggers q) const {
        return q == QueryTriggers::UseGlobal ? owner.queriesHitTriggers_ : q == QueryTriggers::Collide;
    }
    int Overlap(btCollisionShape& shape, const btTransform& pose, std::vector<Collider*>& out, LayerMask mask,
                QueryTriggers q);
};

}  // namespace host
