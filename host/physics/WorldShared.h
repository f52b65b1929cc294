// Internal to host/physics: what the 3D and the 2D world do in the same way over their records,
// beside the pair ledger they share: a collider's record entering and leaving the world, a
// collider's change, and the calls of a pair's events.
//
// `World` is a world's Impl: it has `colliders` (the slot pool of records), `ledger`, and
// Detach(record), EndPairsOf(record, ends) and DeliverEnds(ends). `Access` reaches a component's
// record and world (PhysicsWorldAccess, PhysicsWorld2DAccess).
#pragma once

#include <span>
#include <vector>

#include "host/physics/Delivery.h"
#include "host/physics/PairLedger.h"

namespace host::physics_detail {

template <typename World>
using EventsOf = std::vector<typename decltype(World::ledger)::Event>;

// A new record for collider `c` in the world's slot pool, with what both worlds keep of every
// collider; the component is linked to it and to `owner`.
template <typename Rec, typename Access, typename World, typename ColliderT, typename Owner>
Rec* NewRecord(World& w, ColliderT& c, Owner* owner) {
    auto* r = new Rec();
    r->collider = &c;
    r->transform = &c.transform();
    r->object = &c.object();
    r->sequence = c.sequence();
    r->handle = HandleOf(c);
    r->layer = c.object().layer();
    r->slot = w.colliders.Acquire();
    w.colliders[r->slot] = r;
    Access::Record(c) = r;
    Access::World(c) = owner;
    return r;
}

// The collider leaves the world: its pairs end (delivered once the world is consistent again),
// it is taken out of the simulation and its record is freed.
template <typename Access, typename World, typename ColliderT>
void RemoveCollider(World& w, ColliderT& c) {
    auto* r = Access::Record(c);
    if (!r) return;
    EventsOf<World> ends;
    w.EndPairsOf(*r, ends);
    w.Detach(*r);
    w.colliders[r->slot] = nullptr;
    w.colliders.Release(r->slot);
    Access::Record(c) = nullptr;
    Access::World(c) = nullptr;
    delete r;
    w.DeliverEnds(ends);
}

// The collider's shape, centre, trigger flag or material changed: rebuild() puts it into the
// simulation again as it is now. A collider that turns into a trigger (or back) starts its pairs
// afresh: its open pairs end first.
template <typename World, typename Rec, typename Rebuild>
void ChangeCollider(World& w, Rec& r, bool nowTrigger, Rebuild&& rebuild) {
    EventsOf<World> ends;
    if (r.trigger != nowTrigger) w.EndPairsOf(r, ends);
    rebuild();
    w.DeliverEnds(ends);
}

// One side's calls of a pair's event, for the ledger's Deliver: the side's collider's object,
// then its body's object. `Calls` names the world's types and calls, indexed by PairEvent:
//   using ContactT = ...;                                   Contact or Contact2D
//   static constexpr void (Component::*trigger[3])(ColliderT& other);
//   static constexpr void (Component::*touch[3])(const ContactT&);  null: not reported
//   static void AddPayload(ContactT&, const Event&, bool sideA);      what the world adds
template <typename Calls>
struct DeliverHalf {
    Scene* const& unloading;  // read at each call: a callback may start unloading a scene
    const uint32_t& removals;

    template <typename Event, typename PointT, typename Alive>
    void operator()(const Event& e, bool sideA, std::span<const PointT> pts, Alive& alive) const {
        auto& self = sideA ? *e.rawA : *e.rawB;
        auto& other = sideA ? *e.rawB : *e.rawA;
        auto* selfBody = sideA ? e.bodyA : e.bodyB;
        const PairEvent type = e.type;
        if (e.trigger) {
            DeliverSide(self, selfBody, e.epoch, unloading, removals, alive,
                        [&](Component& c) { (c.*Calls::trigger[static_cast<int>(type)])(other); });
            return;
        }
        auto* otherBody = sideA ? e.bodyB : e.bodyA;
        typename Calls::ContactT contact;
        contact.thisCollider = &self;
        contact.collider = &other;
        contact.body = removals == e.epoch ? otherBody : other.attachedBody();
        contact.points = pts;
        contact.relativeVelocity =
            sideA ? e.payload.velocityB - e.payload.velocityA : e.payload.velocityA - e.payload.velocityB;
        Calls::AddPayload(contact, e, sideA);
        const auto call = Calls::touch[static_cast<int>(type)];
        if (!call) return;
        uint32_t seen = removals;
        DeliverSide(self, selfBody, e.epoch, unloading, removals, alive, [&](Component& c) {
            if (removals != seen) {
                seen = removals;
                contact.body = other.attachedBody();
            }
            (c.*call)(contact);
        });
    }
};

// The world's step delivery and its delivery of ends raised outside a step.
template <typename Calls, typename World>
void DeliverStep(World& w) {
    w.ledger.DeliverStep(DeliverHalf<Calls>{w.unloading, w.ledger.removals()});
}
template <typename Calls, typename World>
void DeliverEnds(World& w, const EventsOf<World>& ends) {
    w.ledger.DeliverEnds(ends, DeliverHalf<Calls>{w.unloading, w.ledger.removals()});
}

}  // namespace host::physics_detail
