// The 3D world's contacts and triggers: which pairs the simulation keeps (the pair rules), the
// touching pairs of each step gathered into the pair ledger, and their delivery to the
// components of both sides.
#include "host/core/SceneObject.h"
#include "host/physics/CharacterController.h"
#include "host/physics/WorldImpl.h"
#include "host/physics/WorldShared.h"

namespace host {

using physics_detail::PairEvent;
using physics3d::PendingEvent;

// ---- the pair rules ----

bool physics3d::ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRecord*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRecord*>(b->getUserPointer());
    // A shape that carries no record cannot be judged by layer, so it is let through.
    if (!ra || !rb) return true;
    return Layers::Collides(ra->layer, rb->layer);
}

// The user index tells which record type the user pointer holds, so it must be tested before the
// cast. A null object or one with another index comes back with valid false, which callers must
// check before using the rest.
physics3d::Side physics3d::Describe(const btCollisionObject* o) {
    Side s;
    if (!o) return s;
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
        s.valid = true;
        s.hasBody = true;
        s.dynamic = !b->body->isKinematic();
        // A body whose colliders include no solids has nothing to collide with, so it counts as
        // not detecting.
        s.detect = b->body->detectCollisions() && !b->solids.empty();
        s.body = b;
        s.layerBits = b->layerBits;
        s.collideMask = b->collideMask;
    } else if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
        s.valid = true;
        s.trigger = c->trigger;
        // A character controller counts as having a body but is not dynamic. A trigger can
        // therefore notice it, while a controller against a static collider makes no solid contact
        // pair.
        s.hasBody = c->body != nullptr || c->controller;
        s.dynamic = c->body && !c->body->body->isKinematic();
        s.detect = c->body ? c->body->body->detectCollisions() : true;
        s.body = c->body;
        s.layerBits = LayerBit(c->layer);
        s.collideMask = c->collideMask;
    }
    return s;
}

namespace {

// Which pairs the broadphase keeps: both sides detecting, not two parts of one body, layers that
// collide, and for triggers a body on at least one side, for solid contacts a dynamic body.
bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) {
    physics3d::Side sa = physics3d::Describe(a), sb = physics3d::Describe(b);
    if (!sa.valid || !sb.valid || !sa.detect || !sb.detect) return false;
    // The null test matters: a trigger and a controller that both lack a body would otherwise
    // compare equal and be dropped.
    if (sa.body && sa.body == sb.body) return false;
    if ((sa.collideMask & sb.layerBits) == 0) return false;
    // A trigger against a kinematic body is kept, but a trigger against a plain static collider is
    // not. For solids, kinematic against static is dropped as well, since neither side is dynamic.
    if (sa.trigger || sb.trigger) return sa.hasBody || sb.hasBody;
    return sa.dynamic || sb.dynamic;
}

// This is the linear velocity of the whole body, without the part its spin adds at the contact
// point. A collider with neither body nor controller counts as standing still.
Vector3 SideVelocity(const ColliderRecord* r) {
    if (r->body) return FromBt(r->body->rb->getLinearVelocity());
    if (r->controller) return static_cast<const CharacterController*>(r->collider)->velocity();
    return {};
}

}  // namespace

bool physics3d::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                      static_cast<const btCollisionObject*>(p1->m_clientObject));
}

ColliderRecord* physics3d::Resolve(const btCollisionObject* o, int child) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    // Child 0, an unknown child (-1) and an index past the end all fall through to firstSolid.
    // Testing for a positive child first keeps a negative one from turning into a huge size_t.
    if (child > 0 && static_cast<size_t>(child) < b->solids.size()) return b->solids[static_cast<size_t>(child)];
    return b->firstSolid;  // null without solids
}

// ---- gathering ----

// Adds a solid contact's points (side a's view, then side b's) and what the calls report of it.
void PhysicsWorld::Impl::AddContact(PendingEvent& e, const btPersistentManifold& m, bool swap,
                                    const ColliderRecord& a, const ColliderRecord& b) {
    std::vector<ContactPoint>& points = ledger.points;
    const int np = m.getNumContacts();
    // The event keeps an index rather than a pointer, because the shared vector may move as it
    // grows. With 10 points already stored and np of 3, side a's view is at 10 to 12 and side b's
    // at 13 to 15.
    e.points = static_cast<uint32_t>(points.size());
    Vector3 impulse{};
    // Manifold normals point from body1 to body0.
    const float toA = swap ? -1.0f : 1.0f;
    for (int p = 0; p < np; ++p) {
        const btManifoldPoint& mp = m.getContactPoint(p);
        Vector3 normal = FromBt(mp.m_normalWorldOnB) * toA;
        Vector3 at = FromBt((mp.m_positionWorldOnA + mp.m_positionWorldOnB) * 0.5f);
        points.push_back({at, normal, static_cast<float>(mp.getDistance())});
        // Sums the normal impulses as vectors, giving the push on side a; friction is not
        // included.
        impulse += normal * static_cast<float>(mp.getAppliedImpulse());
    }
    for (uint32_t p = 0; p < static_cast<uint32_t>(np); ++p) {
        // Works on a copy, so flipping the normal for side b leaves side a's entry as it was.
        ContactPoint cp = points[e.points + p];
        cp.normal = -cp.normal;
        points.push_back(cp);
    }
    e.count = static_cast<uint32_t>(np);
    e.payload.impulseA = impulse;
    e.payload.velocityA = SideVelocity(&a);
    e.payload.velocityB = SideVelocity(&b);
}

void PhysicsWorld::Impl::GatherContacts() {
    // The order matters: the step is opened, each touching pair is reported through Touch, and
    // only then can SweepStale tell which pairs were not seen. The quiet pairs are completed last.
    ledger.BeginStep();
    const float offset = owner.contactOffset_;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        // The indices of the first point pick the colliders for the whole manifold; the other
        // points are not resolved separately.
        ColliderRecord* c0 = physics3d::Resolve(m->getBody0(), first.m_index0);
        ColliderRecord* c1 = physics3d::Resolve(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        if (physics_detail::DestroyPending(*c0) || physics_detail::DestroyPending(*c1)) continue;
        const bool trigger = c0->trigger || c1->trigger;
        // Solids count as touching within the contact offset, triggers only once they meet or
        // overlap. With an offset of 0.01, a gap of 0.005 is a solid contact but not a trigger
        // overlap.
        const float threshold = trigger ? 0.0f : offset;
        bool touching = false;
        for (int p = 0; p < np && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= threshold;
        // A manifold can hold points whose surfaces are still apart. Skipping it leaves the pair
        // unreported for this step, so a pair that touched before can end.
        if (!touching) continue;

        bool swap;
        const uint8_t hook = trigger ? physics_detail::kHearsTriggerStay : physics_detail::kHearsContactStay;
        PendingEvent* e = ledger.Touch(c0, c1, trigger, hook, swap, m);
        // Done: a second manifold of the same pair, a trigger, or a stay that no one hears.
        if (!e || trigger) continue;
        // The colliders are handed over in the event's order while the manifold keeps its own;
        // swap lets AddContact reconcile the two.
        AddContact(*e, *m, swap, swap ? *c1 : *c0, swap ? *c0 : *c1);
    }
    // Pairs not seen this step have ended.
    ledger.SweepStale();
    ledger.FinishQuiet([&](PendingEvent& e, const physics3d::Ledger::Quiet& q) {
        // Fills in contact data for stays that were passed over in the loop. It reads the manifold
        // again through the source pointer given to Touch, so this must run while the manifolds of
        // this step are still alive.
        if (!q.trigger) AddContact(e, *static_cast<const btPersistentManifold*>(q.source), q.swapped, *q.a, *q.b);
    });
}

void PhysicsWorld::Impl::EndPairsOf(ColliderRecord& c, std::vector<PendingEvent>& out) {
    ledger.EndPairsOf(c, out, [](ColliderRecord& other) {
        // A sleeping body that rested on this collider would otherwise stay hanging where it was
        // once the support is gone.
        if (other.body) other.body->rb->activate(true);
    });
}

// ---- delivery ----

namespace {

// The 3D calls of a pair's events (physics_detail::DeliverHalf), by PairEvent.
struct Calls {
    using ContactT = Contact;
    static constexpr void (Component::*trigger[3])(Collider&) = {&Component::OnTriggerEnter, &Component::OnTriggerStay,
                                                                 &Component::OnTriggerExit};
    static constexpr void (Component::*touch[3])(const Contact&) = {&Component::OnContactStart, &Component::OnContactStay,
                                                                    &Component::OnContactEnd};
    static void AddPayload(Contact& contact, const PendingEvent& e, bool sideA) {
        contact.impulse = sideA ? e.payload.impulseA : -e.payload.impulseA;
    }
};

}  // namespace

void PhysicsWorld::Impl::DeliverAll() { physics_detail::DeliverStep<Calls>(*this); }

void PhysicsWorld::Impl::DeliverEnds(const std::vector<PendingEvent>& ends) {
    physics_detail::DeliverEnds<Calls>(*this, ends);
}

}  // namespace host
