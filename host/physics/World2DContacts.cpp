// The 2D world's contacts and triggers: solid contacts from the simulation and trigger overlaps
// found by the world itself, gathered into the pair ledger, and their delivery.
#include "host/core/SceneObject.h"
#include "host/physics/World2DImpl.h"
#include "host/physics/WorldShared.h"

namespace host {

using physics_detail::PairEvent;
using physics2d::PendingEvent;
using physics2d::RecordOf;

namespace {

// Collects the pairs touching in one step and turns them into component callbacks. Gather walks
// Box2D's contact list for solid pairs, then runs a box query and an exact shape test for each
// trigger; both paths go through Touch, which fills the ledger's event with velocities and, for a
// new solid contact, its points. Delivery is a separate pass: the ledger hands events to
// DeliverHalf, which picks the callback for one side at a time.
struct CandidateQuery : b2QueryCallback {
    std::vector<Collider2DRecord*>& out;
    const b2Fixture* self;
    explicit CandidateQuery(std::vector<Collider2DRecord*>& o, const b2Fixture* s) : out(o), self(s) {}
    bool ReportFixture(b2Fixture* f) override {
        if (f != self)
            if (Collider2DRecord* r = RecordOf(f)) out.push_back(r);
        return true;
    }
};


}  // namespace

// Records a pair touching in this step (once per step) with its start or stay.
void PhysicsWorld2D::Impl::Touch(Collider2DRecord* c0, Collider2DRecord* c1, bool trigger, b2Contact* contact) {
    bool swap;
    // Solid contacts report starts and ends only.
    PendingEvent* queued =
        ledger.Touch(c0, c1, trigger, trigger ? physics_detail::kHearsTriggerStay2D : 0, swap, nullptr);
    // No event was queued for this touch, so there is nothing to fill in.
    if (!queued) return;
    PendingEvent& e = *queued;
    // swap means the event's side A is c1, so velocities and normals follow the event's order
    // rather than the caller's.
    Collider2DRecord* a = swap ? c1 : c0;
    e.payload = {SideVelocity(a), SideVelocity(swap ? c0 : c1)};
    const bool inserted = e.type == PairEvent::Start;
    std::vector<ContactPoint2D>& points = ledger.points;
    if (contact && inserted) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        const int n = contact->GetManifold()->pointCount;
        // The manifold normal points from fixture A to fixture B.
        const bool aIsFixtureA = RecordOf(contact->GetFixtureA()) == a;
        // Turned to point at side A: a normal of (0, 1) with a as fixture A becomes (0, -1).
        Vector2 towardsA = FromB2(wm.normal) * (aIsFixtureA ? -1.0f : 1.0f);
        // Stored as an index, because the shared vector may move its storage as later pairs add
        // points.
        e.points = static_cast<uint32_t>(points.size());
        e.count = static_cast<uint32_t>(n);
        // A contact takes 2n entries: with n = 2 and an offset of 10, entries 10 and 11 hold side
        // A's normals, and 12 and 13 side B's.
        for (int i = 0; i < n; ++i) points.push_back({FromB2(wm.points[i]), towardsA});
        for (int i = 0; i < n; ++i) points.push_back({FromB2(wm.points[i]), -towardsA});
    }
}

void PhysicsWorld2D::Impl::Gather() {
    ledger.BeginStep();
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        // Box2D keeps a contact while the two bounding boxes overlap, so being in the list does
        // not yet mean touching.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        Collider2DRecord* ra = RecordOf(c->GetFixtureA());
        Collider2DRecord* rb = RecordOf(c->GetFixtureB());
        if (!ra || !rb || physics_detail::DestroyPending(*ra) || physics_detail::DestroyPending(*rb)) continue;
        Touch(ra, rb, false, c);
    }
    // Trigger overlaps: each trigger against what its box touches, when at least one side
    // has a 2D body.
    for (size_t i = 0; i < triggers.size(); ++i) {
        Collider2DRecord* t = triggers[i];
        b2Fixture* f = t->fixture;
        // A disabled Box2D body has no broad-phase proxies, so GetAABB(0) below needs this check
        // first.
        if (!f || !f->GetBody()->IsEnabled() || physics_detail::DestroyPending(*t)) continue;
        candidates.clear();
        CandidateQuery q(candidates, f);
        world.QueryAABB(&q, f->GetAABB(0));
        for (Collider2DRecord* r : candidates) {
            if (!r->body && !t->body) continue;
            if (r->body && r->body == t->body) continue;
            if (physics_detail::DestroyPending(*r) || !Layers::Collides(t->layer, r->layer)) continue;
            if (!r->fixture->GetBody()->IsEnabled()) continue;
            // The query compared bounding boxes only; the actual shapes decide here.
            if (!b2TestOverlap(f->GetShape(), 0, r->fixture->GetShape(), 0, f->GetBody()->GetTransform(),
                               r->fixture->GetBody()->GetTransform()))
                continue;
            // Two overlapping triggers are both in the list, so their pair can arrive twice in a
            // step, as (t, r) and (r, t).
            Touch(t, r, true, nullptr);
        }
    }
    ledger.SweepStale();
    ledger.FinishQuiet([](PendingEvent& e, const physics2d::Ledger::Quiet& q) {
        e.payload = {SideVelocity(q.a), SideVelocity(q.b)};
    });
}

// Waking the other side's body lets it react to the change: a box asleep on a removed floor would
// otherwise stay hanging.
void PhysicsWorld2D::Impl::EndPairsOf(Collider2DRecord& c, std::vector<PendingEvent>& out) {
    ledger.EndPairsOf(c, out, [](Collider2DRecord& other) {
        if (other.body) other.body->b->SetAwake(true);
    });
}

// ---- delivery ----

namespace {

// The 2D calls of a pair's events (physics_detail::DeliverHalf), by PairEvent. Solid 2D contacts
// report starts and ends only.
struct Calls {
    using ContactT = Contact2D;
    static constexpr void (Component::*trigger[3])(Collider2D&) = {
        &Component::OnTriggerEnter2D, &Component::OnTriggerStay2D, &Component::OnTriggerExit2D};
    static constexpr void (Component::*touch[3])(const Contact2D&) = {&Component::OnContactStart2D, nullptr,
                                                                      &Component::OnContactEnd2D};
    static void AddPayload(Contact2D&, const PendingEvent&, bool) {}
};

}  // namespace

void PhysicsWorld2D::Impl::DeliverAll() { physics_detail::DeliverStep<Calls>(*this); }

void PhysicsWorld2D::Impl::DeliverEnds(const std::vector<PendingEvent>& list) {
    physics_detail::DeliverEnds<Calls>(*this, list);
}

}  // namespace host
