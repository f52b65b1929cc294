// Internal to host/physics: the 2D world's private state and the helpers its parts share. The
// world's work is split by concern, one file each:
//   World2DBodies.cpp    bodies and colliders entering, changing, leaving and following their
//                        transforms, and a step's moves and write-back (the body sync)
//   World2DContacts.cpp  gathering solid contacts and trigger overlaps into the pair ledger,
//                        and delivering them
//   World2DQueries.cpp   point and ray queries
//   PhysicsWorld2D.cpp   construction, settings and the order of one physics step
#pragma once

#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/core/SlotPool.h"
#include "host/physics/Collider2D.h"
#include "host/physics/PairLedger.h"
#include "host/physics/PhysicsWorld2D.h"
#include "host/physics/RigidBody2D.h"
#include "host/physics/World2DRecords.h"

namespace host {

struct PhysicsWorld2DAccess {
    static Collider2DRecord*& Record(Collider2D& c) { return c.record_; }
    static PhysicsWorld2D*& World(Collider2D& c) { return c.world_; }
    static Body2DRecord*& Record(RigidBody2D& b) { return b.record_; }
    static PhysicsWorld2D*& World(RigidBody2D& b) { return b.world_; }
    static Vector2& StoredVelocity(RigidBody2D& b) { return b.velocity_; }
    static float& StoredAngularVelocity(RigidBody2D& b) { return b.angularVelocity_; }
};

namespace physics2d {

// The transform's angle about z in radians (from where its x axis points).
inline float AngleOf(const Transform& t) {
    Vector3 right = t.rotation() * Vector3::Right();
    return std::atan2(right.y, right.x);
}

inline Vector2 CenterOf(const Collider2D& c) {
    return c.transform().TransformPoint(Vector3(c.offset(), 0.0f)).xy();
}

inline Collider2DRecord* RecordOf(b2Fixture* f) {
    return f ? reinterpret_cast<Collider2DRecord*>(f->GetUserData().pointer) : nullptr;
}

// Solid contacts are Box2D's (layers permitting); trigger overlaps are found by the world itself,
// so that kinematic and static bodies see triggers as well.
struct Filter : b2ContactFilter {
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (a->IsSensor() || b->IsSensor()) return false;
        Collider2DRecord* ra = RecordOf(a);
        Collider2DRecord* rb = RecordOf(b);
        return ra && rb && Layers::Collides(ra->layer, rb->layer);
    }
};

// What a 2D event adds to the pair ledger's record of it.
struct Payload2D {
    Vector2 velocityA, velocityB;
};

using Ledger = physics_detail::PairLedger<Collider2DRecord, Collider2D, RigidBody2D, ContactPoint2D, Payload2D>;
using PendingEvent = Ledger::Event;

}  // namespace physics2d

struct PhysicsWorld2D::Impl {
    explicit Impl(PhysicsWorld2D& o) : owner(o), world(b2Vec2(0, -9.81f)) { world.SetContactFilter(&filter); }
    ~Impl();

    PhysicsWorld2D& owner;
    b2World world;
    physics2d::Filter filter;
    SlotPool<Collider2DRecord*> colliders;  // by slot; null for free slots
    std::vector<Body2DRecord*> bodies;
    std::vector<Collider2DRecord*> triggers;
    physics2d::Ledger ledger{16, 64};
    uint64_t placementsSeen = 0, layersSeen = 0;  // the change counts at the last sync
    uint32_t queryStamp = 0;
    Scene* unloading = nullptr;
    std::vector<Collider2DRecord*> candidates;

    // ---- bodies and colliders (World2DBodies.cpp) ----
    void ApplySettings(Body2DRecord& r);
    static void ApplyMass(Body2DRecord& r);
    void TeleportBody(Body2DRecord& r);
    Body2DRecord* FindBody(const Collider2DRecord& c);
    void Attach(Collider2DRecord& c, Body2DRecord* body);
    void Detach(Collider2DRecord& c);
    void Reattach(Collider2DRecord& c, Body2DRecord* b);
    void WakePartners(const Collider2DRecord& c);
    void SyncCollider(Collider2DRecord& c);
    bool MovedOnBody(const Collider2DRecord& c) const;
    void SyncAll();
    void ApplyMoves(float dt);
    void WritePoses();
    void KeepFreeBodiesAwake();

    // ---- pairs and events (World2DContacts.cpp) ----
    static Vector2 SideVelocity(const Collider2DRecord* r) {
        return r->body ? FromB2(r->body->b->GetLinearVelocity()) : Vector2{};
    }
    void Touch(Collider2DRecord* c0, Collider2DRecord* c1, bool trigger, b2Contact* contact);
    void Gather();
    void DeliverAll();
    void DeliverEnds(const std::vector<physics2d::PendingEvent>& list);
    void EndPairsOf(Collider2DRecord& c, std::vector<physics2d::PendingEvent>& out);

    // ---- queries (World2DQueries.cpp) ----
    bool HitTriggers(QueryTriggers q) const {
        return q == QueryTriggers::UseGlobal ? owner.queriesHitTriggers_ : q == QueryTriggers::Collide;
    }
    static bool Accept(const Collider2DRecord* r, LayerMask mask, bool triggers) {
        return r && r->fixture && mask.Contains(r->object->layer()) && (triggers || !r->trigger) &&
               !r->object->destroyPending() && r->fixture->GetBody()->IsEnabled();
    }
};

}  // namespace host
