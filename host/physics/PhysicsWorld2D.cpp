#include "host/physics/PhysicsWorld2D.h"

#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/core/SlotPool.h"
#include "host/physics/Collider2D.h"
#include "host/physics/Delivery.h"
#include "host/physics/PairLedger.h"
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

namespace {

using Access = PhysicsWorld2DAccess;

constexpr float kMaxRayLength = 1.0e6f;
constexpr float kMinExtent = 0.01f;

// The transform's angle about z in radians (from where its x axis points).
float AngleOf(const Transform& t) {
    Vector3 right = t.rotation() * Vector3::Right();
    return std::atan2(right.y, right.x);
}

Vector2 CenterOf(const Collider2D& c) { return c.transform().TransformPoint(Vector3(c.offset(), 0.0f)).xy(); }

Collider2DRecord* RecordOf(b2Fixture* f) {
    return f ? reinterpret_cast<Collider2DRecord*>(f->GetUserData().pointer) : nullptr;
}

b2BodyType TypeOf(BodyType2D t) {
    switch (t) {
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
        case BodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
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

using Ledger2D = physics_detail::PairLedger<Collider2DRecord, Collider2D, RigidBody2D, ContactPoint2D, Payload2D>;
using PendingEvent2D = Ledger2D::Event;
using physics_detail::PairEvent;

}  // namespace

struct PhysicsWorld2D::Impl {
    explicit Impl(PhysicsWorld2D& o) : owner(o), world(b2Vec2(0, -9.81f)) { world.SetContactFilter(&filter); }

    ~Impl() {
        for (Body2DRecord* b : bodies) {
            Access::Record(*b->body) = nullptr;
            Access::World(*b->body) = nullptr;
            delete b;
        }
        for (uint32_t i = 0; i < colliders.size(); ++i) {
            Collider2DRecord* c = colliders[i];
            if (!c) continue;
            Access::Record(*c->collider) = nullptr;
            Access::World(*c->collider) = nullptr;
            delete c;
        }
    }

    PhysicsWorld2D& owner;
    b2World world;
    Filter filter;
    SlotPool<Collider2DRecord*> colliders;  // by slot; null for free slots
    std::vector<Body2DRecord*> bodies;
    std::vector<Collider2DRecord*> triggers;
    Ledger2D ledger{16, 64};
    uint64_t placementsSeen = 0, layersSeen = 0;  // the change counts at the last sync
    uint32_t queryStamp = 0;
    Scene* unloading = nullptr;
    std::vector<Collider2DRecord*> candidates;

    // ---- bodies ----

    void ApplySettings(Body2DRecord& r) {
        RigidBody2D& body = *r.body;
        b2Body& b = *r.b;
        b.SetType(TypeOf(body.bodyType()));
        b.SetGravityScale(body.gravityScale());
        b.SetLinearDamping(body.drag());
        b.SetAngularDamping(body.angularDrag());
        b.SetFixedRotation((body.constraints() & RigidBody2D::kFreezeRotation) != 0);
        b.SetEnabled(body.simulated());
        ApplyMass(r);
    }

    static void ApplyMass(Body2DRecord& r) {
        b2Body& b = *r.b;
        if (b.GetType() != b2_dynamicBody) return;
        b.ResetMassData();
        b2MassData md;
        b.GetMassData(&md);
        const float mass = std::max(r.body->mass(), 1.0e-4f);
        md.I = md.mass > 0.0f ? md.I * mass / md.mass : mass * 0.1f;
        md.mass = mass;
        if (b.IsFixedRotation()) md.I = 0.0f;
        b.SetMassData(&md);
    }

    void TeleportBody(Body2DRecord& r) {
        r.b->SetTransform(ToB2(r.transform->position().xy()), AngleOf(*r.transform));
        r.b->SetAwake(true);
        r.version = r.transform->version();
    }

    Body2DRecord* FindBody(const Collider2DRecord& c) {
        for (Transform* t = c.transform; t; t = t->parent())
            for (const auto& comp : t->object().components()) {
                if (!comp->Type().IsA(RigidBody2D::StaticType())) continue;
                if (Body2DRecord* r = Access::Record(*static_cast<RigidBody2D*>(comp.get()))) return r;
            }
        return nullptr;
    }

    // ---- colliders ----

    // Builds the fixture on the attached body, or on a static body of the collider's own.
    void Attach(Collider2DRecord& c, Body2DRecord* body) {
        c.body = body;
        c.hooksSeen = 0;
        c.parent = c.transform->parent();
        c.version = c.transform->version();
        c.scale = c.transform->lossyScale().xy();
        c.trigger = c.collider->isTrigger();
        Vector2 center = CenterOf(*c.collider);
        float angle = AngleOf(*c.transform);
        b2Body* host = nullptr;
        b2Vec2 localCenter(0, 0);
        float localAngle = 0;
        if (body) {
            host = body->b;
            b2Vec2 rel = ToB2(center) - host->GetPosition();
            localCenter = b2MulT(b2Rot(host->GetAngle()), rel);
            localAngle = angle - host->GetAngle();
            body->colliders.push_back(&c);
            c.localCenter = localCenter;
            c.localAngle = localAngle;
        } else {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = ToB2(center);
            def.angle = angle;
            c.own = world.CreateBody(&def);
            host = c.own;
        }
        Collider2D::Geometry g = c.collider->WorldGeometry();
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef fd;
        if (g.shape == Collider2D::Shape::Box) {
            box.SetAsBox(std::max(g.halfExtents.x, kMinExtent), std::max(g.halfExtents.y, kMinExtent), localCenter,
                         localAngle);
            fd.shape = &box;
        } else {
            circle.m_p = localCenter;
            circle.m_radius = std::max(g.radius, kMinExtent);
            fd.shape = &circle;
        }
        fd.isSensor = c.trigger;
        fd.density = 1.0f;
        fd.friction = 0.4f;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixture = host->CreateFixture(&fd);
        if (body) ApplyMass(*body);
        if (c.trigger) {
            c.triggerIndex = triggers.size();
            triggers.push_back(&c);
        }
    }

    void Detach(Collider2DRecord& c) {
        if (c.trigger && c.triggerIndex < triggers.size() && triggers[c.triggerIndex] == &c) {
            Collider2DRecord* last = triggers.back();
            triggers[c.triggerIndex] = last;
            last->triggerIndex = c.triggerIndex;
            triggers.pop_back();
        }
        WakePartners(c);
        if (c.own) {
            world.DestroyBody(c.own);
            c.own = nullptr;
        } else if (Body2DRecord* b = c.body) {
            b->b->DestroyFixture(c.fixture);
            std::erase(b->colliders, &c);
            ApplyMass(*b);
            b->b->SetAwake(true);
        }
        c.fixture = nullptr;
        c.body = nullptr;
    }

    void Reattach(Collider2DRecord& c, Body2DRecord* b) {
        Detach(c);
        Attach(c, b);
    }

    void WakePartners(const Collider2DRecord& c) {
        ledger.ForEachPartner(c, [](const Collider2DRecord& other) {
            if (other.body) other.body->b->SetAwake(true);
        });
    }

    void SyncCollider(Collider2DRecord& c) {
        const int layer = c.object->layer();
        if (layer != c.layer) {
            c.layer = layer;
            if (c.fixture) c.fixture->Refilter();
        }
        const uint64_t v = c.transform->version();
        if (v == c.version) return;
        c.version = v;
        Transform* parent = c.transform->parent();
        Body2DRecord* nb = (!c.body || parent != c.parent) ? FindBody(c) : c.body;
        if (nb != c.body || c.transform->lossyScale().xy() != c.scale) {
            Reattach(c, nb);
            return;
        }
        if (c.body) {
            // On the body's own object it moves with the body; on a child, only a change of its
            // placement relative to the body rebuilds it.
            if (c.transform != c.body->transform && MovedOnBody(c)) Reattach(c, c.body);
            return;
        }
        c.own->SetTransform(ToB2(CenterOf(*c.collider)), AngleOf(*c.transform));
        WakePartners(c);
    }

    // Whether a collider on a child of its body moved relative to the body.
    bool MovedOnBody(const Collider2DRecord& c) const {
        const b2Body* host = c.body->b;
        b2Vec2 rel = b2MulT(b2Rot(host->GetAngle()), ToB2(CenterOf(*c.collider)) - host->GetPosition());
        float angle = AngleOf(*c.transform) - host->GetAngle();
        return (rel - c.localCenter).LengthSquared() > 1.0e-8f || std::fabs(angle - c.localAngle) > 1.0e-5f;
    }

    void SyncAll() {
        // Nothing moved and no layer was set since the last sync: nothing to do.
        const uint64_t placements = Transform::placementChanges(), layers = SceneObject::layerChanges();
        if (placements == placementsSeen && layers == layersSeen) return;
        placementsSeen = placements;
        layersSeen = layers;
        for (Body2DRecord* b : bodies)
            if (b->transform->version() != b->version) TeleportBody(*b);
        for (uint32_t i = 0; i < colliders.size(); ++i)
            if (Collider2DRecord* c = colliders[i]) SyncCollider(*c);
    }

    // ---- pairs ----

    static Vector2 SideVelocity(const Collider2DRecord* r) {
        return r->body ? FromB2(r->body->b->GetLinearVelocity()) : Vector2{};
    }

    // Records a pair touching in this step (once per step) with its start or stay.
    void Touch(Collider2DRecord* c0, Collider2DRecord* c1, bool trigger, b2Contact* contact) {
        bool swap;
        // Solid contacts report starts and ends only.
        PendingEvent2D* queued =
            ledger.Touch(c0, c1, trigger, trigger ? physics_detail::kHearsTriggerStay2D : 0, swap, nullptr);
        if (!queued) return;
        PendingEvent2D& e = *queued;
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
            Vector2 towardsA = FromB2(wm.normal) * (aIsFixtureA ? -1.0f : 1.0f);
            e.points = static_cast<uint32_t>(points.size());
            e.count = static_cast<uint32_t>(n);
            for (int i = 0; i < n; ++i) points.push_back({FromB2(wm.points[i]), towardsA});
            for (int i = 0; i < n; ++i) points.push_back({FromB2(wm.points[i]), -towardsA});
        }
    }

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

    void Gather() {
        ledger.BeginStep();
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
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
            if (!f || !f->GetBody()->IsEnabled() || physics_detail::DestroyPending(*t)) continue;
            candidates.clear();
            CandidateQuery q(candidates, f);
            world.QueryAABB(&q, f->GetAABB(0));
            for (Collider2DRecord* r : candidates) {
                if (!r->body && !t->body) continue;
                if (r->body && r->body == t->body) continue;
                if (physics_detail::DestroyPending(*r) || !Layers::Collides(t->layer, r->layer)) continue;
                if (!r->fixture->GetBody()->IsEnabled()) continue;
                if (!b2TestOverlap(f->GetShape(), 0, r->fixture->GetShape(), 0, f->GetBody()->GetTransform(),
                                   r->fixture->GetBody()->GetTransform()))
                    continue;
                Touch(t, r, true, nullptr);
            }
        }
        ledger.SweepStale();
        ledger.FinishQuiet([](PendingEvent2D& e, const Ledger2D::Quiet& q) {
            e.payload = {SideVelocity(q.a), SideVelocity(q.b)};
        });
    }

    template <typename Alive>
    void DeliverSideOf(const PendingEvent2D& e, bool sideA, std::span<const ContactPoint2D> pts, Alive& alive) {
        Collider2D& self = sideA ? *e.rawA : *e.rawB;
        Collider2D& other = sideA ? *e.rawB : *e.rawA;
        RigidBody2D* selfBody = sideA ? e.bodyA : e.bodyB;
        RigidBody2D* otherBody = sideA ? e.bodyB : e.bodyA;
        const uint32_t& removals = ledger.removals();
        Contact2D contact;
        contact.thisCollider = &self;
        contact.collider = &other;
        contact.body = removals == e.epoch ? otherBody : other.attachedBody();
        contact.points = pts;
        contact.relativeVelocity =
            sideA ? e.payload.velocityB - e.payload.velocityA : e.payload.velocityA - e.payload.velocityB;
        uint32_t seen = removals;
        physics_detail::DeliverSide(self, selfBody, e.epoch, unloading, removals, alive, [&](Component& c) {
            if (removals != seen) {
                seen = removals;
                contact.body = other.attachedBody();
            }
            if (e.trigger) {
                if (e.type == PairEvent::Start) {
                    c.OnTriggerEnter2D(other);
                } else if (e.type == PairEvent::Stay) {
                    c.OnTriggerStay2D(other);
                } else {
                    c.OnTriggerExit2D(other);
                }
            } else if (e.type == PairEvent::Start) {
                c.OnContactStart2D(contact);
            } else if (e.type == PairEvent::End) {
                c.OnContactEnd2D(contact);
            }
        });
    }

    auto Half() {
        return [this](const PendingEvent2D& e, bool sideA, std::span<const ContactPoint2D> pts, auto& alive) {
            DeliverSideOf(e, sideA, pts, alive);
        };
    }

    void EndPairsOf(Collider2DRecord& c, std::vector<PendingEvent2D>& out) {
        ledger.EndPairsOf(c, out, [](Collider2DRecord& other) {
            if (other.body) other.body->b->SetAwake(true);
        });
    }

    void DeliverEnds(const std::vector<PendingEvent2D>& list) { ledger.DeliverEnds(list, Half()); }

    // ---- queries ----

    bool HitTriggers(QueryTriggers q) const {
        return q == QueryTriggers::UseGlobal ? owner.queriesHitTriggers_ : q == QueryTriggers::Collide;
    }

    static bool Accept(const Collider2DRecord* r, LayerMask mask, bool triggers) {
        return r && r->fixture && mask.Contains(r->object->layer()) && (triggers || !r->trigger) &&
               !r->object->destroyPending() && r->fixture->GetBody()->IsEnabled();
    }
};

// ---- public face -------------------------------------------------------------------------------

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
    w.SyncAll();
    for (Body2DRecord* r : w.bodies) {
        b2Body& b = *r->b;
        r->movedThisStep = false;
        if (r->hasMovePosition || r->hasMoveRotation) {
            b2Vec2 target = r->hasMovePosition ? r->movePosition : b.GetPosition();
            float angle = r->hasMoveRotation ? r->moveAngle : b.GetAngle();
            r->hasMovePosition = r->hasMoveRotation = false;
            r->movedThisStep = true;
            if (b.GetType() == b2_kinematicBody) {
                // Travel there during the step, then resume the body's own velocity.
                r->velocityBeforeMove = b.GetLinearVelocity();
                r->angularBeforeMove = b.GetAngularVelocity();
                b.SetLinearVelocity((1.0f / dt) * (target - b.GetPosition()));
                b.SetAngularVelocity((angle - b.GetAngle()) / dt);
            } else {
                b.SetTransform(target, angle);
                b.SetAwake(true);
            }
        }
        const int frozen = r->body->constraints();
        if (b.GetType() == b2_dynamicBody && (frozen & (RigidBody2D::kFreezePositionX | RigidBody2D::kFreezePositionY))) {
            r->frozenAt = b.GetPosition();
            b2Vec2 v = b.GetLinearVelocity();
            if (frozen & RigidBody2D::kFreezePositionX) v.x = 0;
            if (frozen & RigidBody2D::kFreezePositionY) v.y = 0;
            b.SetLinearVelocity(v);
        }
    }
    w.world.Step(dt, 8, 3);
    for (Body2DRecord* r : w.bodies) {
        b2Body& b = *r->b;
        const int frozen = r->body->constraints();
        if (b.GetType() == b2_dynamicBody && (frozen & (RigidBody2D::kFreezePositionX | RigidBody2D::kFreezePositionY))) {
            b2Vec2 p = b.GetPosition(), v = b.GetLinearVelocity();
            if (frozen & RigidBody2D::kFreezePositionX) p.x = r->frozenAt.x, v.x = 0;
            if (frozen & RigidBody2D::kFreezePositionY) p.y = r->frozenAt.y, v.y = 0;
            b.SetTransform(p, b.GetAngle());
            b.SetLinearVelocity(v);
        }
        if (r->movedThisStep && b.GetType() == b2_kinematicBody) {
            b.SetLinearVelocity(r->velocityBeforeMove);
            b.SetAngularVelocity(r->angularBeforeMove);
        }
        if (b.GetType() == b2_staticBody || !b.IsEnabled() || (!b.IsAwake() && !r->movedThisStep)) continue;
        Transform& t = *r->transform;
        Vector3 pos = t.position();
        float turn = (b.GetAngle() - AngleOf(t)) * kRad2Deg;
        Quaternion rot = std::fabs(turn) > 1.0e-5f ? Quaternion::AngleAxis(turn, Vector3::Forward()) * t.rotation()
                                                    : t.rotation();
        t.SetPositionAndRotation({b.GetPosition().x, b.GetPosition().y, pos.z}, rot);
        r->version = t.version();
        for (Collider2DRecord* c : r->colliders)
            if (c->transform == r->transform) c->version = r->version;
        Access::StoredVelocity(*r->body) = FromB2(b.GetLinearVelocity());
        Access::StoredAngularVelocity(*r->body) = b.GetAngularVelocity() * kRad2Deg;
    }
    w.Gather();
    w.ledger.DeliverStep(w.Half());
}

// ---- registration ----

void PhysicsWorld2D::AddCollider(Collider2D& c) {
    Impl& w = *impl_;
    if (Access::Record(c)) return;
    auto* r = new Collider2DRecord();
    r->collider = &c;
    r->transform = &c.transform();
    r->object = &c.object();
    r->sequence = c.sequence();
    r->handle = physics_detail::HandleOf(c);
    r->layer = c.object().layer();
    r->slot = w.colliders.Acquire();
    w.colliders[r->slot] = r;
    Access::Record(c) = r;
    Access::World(c) = this;
    w.Attach(*r, w.FindBody(*r));
}

void PhysicsWorld2D::RemoveCollider(Collider2D& c) {
    Impl& w = *impl_;
    Collider2DRecord* r = Access::Record(c);
    if (!r) return;
    std::vector<PendingEvent2D> ends;
    w.EndPairsOf(*r, ends);
    w.Detach(*r);
    w.colliders[r->slot] = nullptr;
    w.colliders.Release(r->slot);
    Access::Record(c) = nullptr;
    Access::World(c) = nullptr;
    delete r;
    w.DeliverEnds(ends);
}

void PhysicsWorld2D::ColliderChanged(Collider2D& c) {
    Impl& w = *impl_;
    Collider2DRecord* r = Access::Record(c);
    if (!r) return;
    std::vector<PendingEvent2D> ends;
    if (r->trigger != c.isTrigger()) w.EndPairsOf(*r, ends);
    Body2DRecord* b = r->body;
    w.Reattach(*r, b ? b : w.FindBody(*r));
    w.DeliverEnds(ends);
}

void PhysicsWorld2D::AddBody(RigidBody2D& body) {
    Impl& w = *impl_;
    if (Access::Record(body)) return;
    auto* r = new Body2DRecord();
    r->body = &body;
    r->transform = &body.transform();
    r->object = &body.object();
    b2BodyDef def;
    def.type = TypeOf(body.bodyType());
    def.position = ToB2(r->transform->position().xy());
    def.angle = AngleOf(*r->transform);
    def.userData.pointer = reinterpret_cast<uintptr_t>(r);
    r->b = w.world.CreateBody(&def);
    r->version = r->transform->version();
    r->index = w.bodies.size();
    w.bodies.push_back(r);
    Access::Record(body) = r;
    Access::World(body) = this;
    w.ApplySettings(*r);
    if (body.bodyType() != BodyType2D::Static) {
        r->b->SetLinearVelocity(ToB2(Access::StoredVelocity(body)));
        r->b->SetAngularVelocity(Access::StoredAngularVelocity(body) * kDeg2Rad);
    }
    for (Collider2D* c : body.object().GetComponentsInChildren<Collider2D>(false)) {
        Collider2DRecord* cr = Access::Record(*c);
        if (cr && cr->body != r && w.FindBody(*cr) == r) w.Reattach(*cr, r);
    }
}

void PhysicsWorld2D::RemoveBody(RigidBody2D& body) {
    Impl& w = *impl_;
    Body2DRecord* r = Access::Record(body);
    if (!r) return;
    w.ledger.NoteRemoval();
    Access::StoredVelocity(body) = FromB2(r->b->GetLinearVelocity());
    Access::StoredAngularVelocity(body) = r->b->GetAngularVelocity() * kRad2Deg;
    std::vector<Collider2DRecord*> attached = r->colliders;
    for (Collider2DRecord* c : attached) w.Detach(*c);
    w.world.DestroyBody(r->b);
    Body2DRecord* last = w.bodies.back();
    w.bodies[r->index] = last;
    last->index = r->index;
    w.bodies.pop_back();
    Access::Record(body) = nullptr;
    Access::World(body) = nullptr;
    for (Collider2DRecord* c : attached) w.Attach(*c, w.FindBody(*c));
    delete r;
}

void PhysicsWorld2D::BodyChanged(RigidBody2D& body) {
    if (Body2DRecord* r = Access::Record(body)) {
        impl_->ApplySettings(*r);
        r->b->SetAwake(true);
    }
}

void PhysicsWorld2D::PushBodyPose(RigidBody2D& body) {
    Body2DRecord* r = Access::Record(body);
    if (!r) return;
    impl_->TeleportBody(*r);
    std::vector<Collider2DRecord*> attached = r->colliders;
    for (Collider2DRecord* c : attached) impl_->SyncCollider(*c);
}

// ---- queries ----

namespace {

struct PointQuery : b2QueryCallback {
    std::vector<Collider2D*>& out;
    b2Vec2 point;
    LayerMask mask;
    bool triggers;
    uint32_t stamp;
    PointQuery(std::vector<Collider2D*>& o, b2Vec2 p, LayerMask m, bool t, uint32_t s)
        : out(o), point(p), mask(m), triggers(t), stamp(s) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider2DRecord* r = RecordOf(f);
        if (!PhysicsWorld2D::Impl::Accept(r, mask, triggers) || r->stamp == stamp || !f->TestPoint(point)) return true;
        r->stamp = stamp;
        out.push_back(r->collider);
        return true;
    }
};

struct RayQuery : b2RayCastCallback {
    LayerMask mask;
    bool triggers;
    Collider2DRecord* best = nullptr;
    b2Vec2 point{0, 0}, normal{0, 0};
    float fraction = 1.0f;
    RayQuery(LayerMask m, bool t) : mask(m), triggers(t) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
        Collider2DRecord* r = RecordOf(f);
        if (!PhysicsWorld2D::Impl::Accept(r, mask, triggers)) return -1.0f;
        best = r;
        point = p;
        normal = n;
        fraction = frac;
        return frac;
    }
};

}  // namespace

int PhysicsWorld2D::OverlapPoint(Vector2 point, std::vector<Collider2D*>& out, LayerMask mask, QueryTriggers q) {
    out.clear();
    Impl& w = *impl_;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
    b2AABB box;
    box.lowerBound = ToB2(point) - b2Vec2(1.0e-4f, 1.0e-4f);
    box.upperBound = ToB2(point) + b2Vec2(1.0e-4f, 1.0e-4f);
    PointQuery cb(out, ToB2(point), mask, w.HitTriggers(q), ++w.queryStamp);
    w.world.QueryAABB(&cb, box);
    std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) { return a->sequence() < b->sequence(); });
    return static_cast<int>(out.size());
}

RaycastHit2D PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask,
                                     QueryTriggers q) {
    RaycastHit2D hit;
    Vector2 d = direction.Normalized();
    std::vector<Collider2D*> at;
    if (OverlapPoint(origin, at, mask, q) > 0) {
        hit.collider = at.front();
        hit.point = origin;
        hit.normal = -d;
        return hit;
    }
    if (!(distance > 0.0f) || d.SqrLength() == 0.0f) return hit;
    distance = std::min(distance, kMaxRayLength);
    RayQuery cb(mask, impl_->HitTriggers(q));
    impl_->world.RayCast(&cb, ToB2(origin), ToB2(origin + d * distance));
    if (!cb.best) return hit;
    hit.collider = cb.best->collider;
    hit.point = FromB2(cb.point);
    hit.normal = FromB2(cb.normal);
    hit.fraction = cb.fraction;
    hit.distance = cb.fraction * distance;
    return hit;
}

}  // namespace host
