// The 2D world's body sync: 2D bodies and colliders entering the world, changing, leaving and
// following their transforms, and a step's kinematic moves, frozen axes and pose write-back.
#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/physics/World2DImpl.h"
#include "host/physics/WorldShared.h"

namespace host {

using Access = PhysicsWorld2DAccess;
using physics2d::AngleOf;
using physics2d::CenterOf;

namespace {

// Floor for half extents and radii, because Box2D can't build a polygon with no area. A box
// flattened to a half extent of 0 gets 0.01, so it is 0.02 thick.
constexpr float kMinExtent = 0.01f;

b2BodyType TypeOf(BodyType2D t) {
    switch (t) {
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
        // Dynamic leaves the switch and shares the final return, so a value outside the enum also
        // becomes a dynamic body.
        case BodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

}  // namespace


// The components can outlive the world, so each has its record and world pointers cleared before
// the record is deleted. Later calls that look up the record then find null and not freed memory.
PhysicsWorld2D::Impl::~Impl() {
    for (Body2DRecord* b : bodies) {
        Access::Record(*b->body) = nullptr;
        Access::World(*b->body) = nullptr;
        delete b;
    }
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        Collider2DRecord* c = colliders[i];
        // The collider list can hold empty slots, unlike the body list, which is kept dense.
        if (!c) continue;
        Access::Record(*c->collider) = nullptr;
        Access::World(*c->collider) = nullptr;
        delete c;
    }
}


// ---- bodies ----

void PhysicsWorld2D::Impl::ApplySettings(Body2DRecord& r) {
    RigidBody2D& body = *r.body;
    b2Body& b = *r.b;
    b.SetType(TypeOf(body.bodyType()));
    b.SetGravityScale(body.gravityScale());
    b.SetLinearDamping(body.drag());
    b.SetAngularDamping(body.angularDrag());
    b.SetFixedRotation((body.constraints() & RigidBody2D::kFreezeRotation) != 0);
    b.SetEnabled(body.simulated());
    // Last, because SetType and SetFixedRotation make Box2D recompute the mass from the fixtures,
    // which would overwrite the body's own. ApplyMass also reads the type and the fixed-rotation
    // flag set above.
    ApplyMass(r);
}

// Gives a dynamic body the mass set on its component while its fixtures decide how that mass is
// spread. The fixtures are first weighed at their density of 1, then mass and inertia are scaled
// together. A 2 by 1 box centred on the body weighs 2 with inertia 0.833; at a set mass of 6 the
// inertia becomes 2.5.
void PhysicsWorld2D::Impl::ApplyMass(Body2DRecord& r) {
    b2Body& b = *r.b;
    if (b.GetType() != b2_dynamicBody) return;
    b.ResetMassData();
    b2MassData md;
    b.GetMassData(&md);
    // Keeps the mass above zero, since it is used as a dynamic body's mass whatever the component
    // holds.
    const float mass = std::max(r.body->mass(), 1.0e-4f);
    // With no fixtures there is no shape to scale from, so the inertia is a tenth of the mass: 0.5
    // for a mass of 5.
    md.I = md.mass > 0.0f ? md.I * mass / md.mass : mass * 0.1f;
    md.mass = mass;
    if (b.IsFixedRotation()) md.I = 0.0f;
    b.SetMassData(&md);
}

// Puts the body where its transform is, keeping its velocity. SetTransform doesn't wake a sleeping
// body, hence the explicit wake; noting the version stops the next SyncAll from teleporting it
// again.
void PhysicsWorld2D::Impl::TeleportBody(Body2DRecord& r) {
    r.b->SetTransform(ToB2(r.transform->position().xy()), AngleOf(*r.transform));
    r.b->SetAwake(true);
    r.version = r.transform->version();
}

// Climbs from the collider's own object to the root and returns the first body that has a record.
// A body component without one is not in the world and is passed over, so a body further up can
// still take the collider. Null means the collider needs a static body of its own.
Body2DRecord* PhysicsWorld2D::Impl::FindBody(const Collider2DRecord& c) {
    for (Transform* t = c.transform; t; t = t->parent())
        for (const auto& comp : t->object().components()) {
            if (!comp->Type().IsA(RigidBody2D::StaticType())) continue;
            if (Body2DRecord* r = Access::Record(*static_cast<RigidBody2D*>(comp.get()))) return r;
        }
    return nullptr;
}

// ---- colliders ----

// Builds the fixture on the attached body, or on a static body of the collider's own.
void PhysicsWorld2D::Impl::Attach(Collider2DRecord& c, Body2DRecord* body) {
    c.body = body;
    c.hooksSeen = 0;
    // Parent, version, scale and trigger flag are remembered as they were when the fixture was
    // built; SyncCollider and Detach work from these copies to see what has changed since.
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
        // The fixture is placed in the body's frame. For a body at (2, 0) turned by 90 degrees and
        // a collider centred at (2, 3), the offset (0, 3) turns back into (3, 0).
        b2Vec2 rel = ToB2(center) - host->GetPosition();
        localCenter = b2MulT(b2Rot(host->GetAngle()), rel);
        localAngle = angle - host->GetAngle();
        body->colliders.push_back(&c);
        // Kept so that MovedOnBody can tell a move relative to the body from one made together
        // with it.
        c.localCenter = localCenter;
        c.localAngle = localAngle;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        // The static body sits at the collider's centre and the fixture at the body's origin, so
        // SyncCollider can follow a move by setting this body's transform without a rebuild.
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
    // Creating a fixture with density makes Box2D recompute the body's mass, so the set mass has
    // to be put back.
    if (body) ApplyMass(*body);
    if (c.trigger) {
        c.triggerIndex = triggers.size();
        triggers.push_back(&c);
    }
}

void PhysicsWorld2D::Impl::Detach(Collider2DRecord& c) {
    // Removes the trigger by moving the last one into its slot: taking A from [A, B, C] leaves [C,
    // B], with C's index now 0. It goes by the recorded flag, so it still works when the
    // component's trigger flag has already been switched.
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
        // The body's mass data is redone after the fixture is gone, since centre and inertia
        // depend on the fixtures that remain.
        b->b->DestroyFixture(c.fixture);
        std::erase(b->colliders, &c);
        ApplyMass(*b);
        b->b->SetAwake(true);
    }
    c.fixture = nullptr;
    c.body = nullptr;
}

// Rebuilds the fixture from the collider's present geometry. The target is passed as a pointer by
// value, so a caller may hand in c.body even though Detach clears that field.
void PhysicsWorld2D::Impl::Reattach(Collider2DRecord& c, Body2DRecord* b) {
    Detach(c);
    Attach(c, b);
}

void PhysicsWorld2D::Impl::WakePartners(const Collider2DRecord& c) {
    ledger.ForEachPartner(c, [](const Collider2DRecord& other) {
        // A partner without a 2D body stands on a static body of its own, which has nothing to
        // wake.
        if (other.body) other.body->b->SetAwake(true);
    });
}

void PhysicsWorld2D::Impl::SyncCollider(Collider2DRecord& c) {
    // Checked before the version test, because a new layer need not come with a move. Refilter
    // makes Box2D decide again which contacts the fixture may have.
    const int layer = c.object->layer();
    if (layer != c.layer) {
        c.layer = layer;
        if (c.fixture) c.fixture->Refilter();
    }
    const uint64_t v = c.transform->version();
    if (v == c.version) return;
    c.version = v;
    Transform* parent = c.transform->parent();
    // A collider on a body looks for its body again when its parent differs from the one recorded;
    // one without a body searches after each move, as it may now be under one.
    Body2DRecord* nb = (!c.body || parent != c.parent) ? FindBody(c) : c.body;
    // The scale is built into the fixture's shape, so a new scale needs a new fixture even on the
    // same body.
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
bool PhysicsWorld2D::Impl::MovedOnBody(const Collider2DRecord& c) const {
    // Repeats Attach's calculation with the present poses and compares. The first limit is on the
    // squared distance, so it stands for 0.0001 units: a shift of 0.001 gives 0.000001 and counts
    // as a move. The angle limit is in radians.
    const b2Body* host = c.body->b;
    b2Vec2 rel = b2MulT(b2Rot(host->GetAngle()), ToB2(CenterOf(*c.collider)) - host->GetPosition());
    float angle = AngleOf(*c.transform) - host->GetAngle();
    return (rel - c.localCenter).LengthSquared() > 1.0e-8f || std::fabs(angle - c.localAngle) > 1.0e-5f;
}

void PhysicsWorld2D::Impl::SyncAll() {
    // Nothing moved and no layer was set since the last sync: nothing to do.
    const uint64_t placements = Transform::placementChanges(), layers = SceneObject::layerChanges();
    if (placements == placementsSeen && layers == layersSeen) return;
    placementsSeen = placements;
    layersSeen = layers;
    // Bodies go first, since colliders on children are measured against the body's pose. Against a
    // body not yet moved, a child carried along by its parent would look displaced and be rebuilt.
    for (Body2DRecord* b : bodies)
        if (b->transform->version() != b->version) TeleportBody(*b);
    for (uint32_t i = 0; i < colliders.size(); ++i)
        if (Collider2DRecord* c = colliders[i]) SyncCollider(*c);
}

// ---- one step's moves ----

// Carries out the pending moves (a kinematic body travels there during the step, a dynamic one
// is placed there) and holds the frozen axes of dynamic bodies, before the simulation advances.
void PhysicsWorld2D::Impl::ApplyMoves(float dt) {
    for (Body2DRecord* r : bodies) {
        b2Body& b = *r->b;
        r->movedThisStep = false;
        if (r->hasMovePosition || r->hasMoveRotation) {
            // A move that sets one of position and angle keeps the other at its present value,
            // which for a kinematic body means zero velocity in that part during the step.
            b2Vec2 target = r->hasMovePosition ? r->movePosition : b.GetPosition();
            float angle = r->hasMoveRotation ? r->moveAngle : b.GetAngle();
            r->hasMovePosition = r->hasMoveRotation = false;
            r->movedThisStep = true;
            if (b.GetType() == b2_kinematicBody) {
                // Travel there during the step, then resume the body's own velocity.
                r->velocityBeforeMove = b.GetLinearVelocity();
                r->angularBeforeMove = b.GetAngularVelocity();
                // The velocity that covers the distance in exactly one step: from x = 1 to x = 2
                // with dt = 0.02 it is 50. dt must not be zero.
                b.SetLinearVelocity((1.0f / dt) * (target - b.GetPosition()));
                b.SetAngularVelocity((angle - b.GetAngle()) / dt);
            } else {
                b.SetTransform(target, angle);
                b.SetAwake(true);
            }
        }
        const int frozen = r->body->constraints();
        if (b.GetType() == b2_dynamicBody && (frozen & (RigidBody2D::kFreezePositionX | RigidBody2D::kFreezePositionY))) {
            // Taken after the pending move, so a dynamic body can still be placed elsewhere along
            // a frozen axis and is then held at the new spot.
            r->frozenAt = b.GetPosition();
            b2Vec2 v = b.GetLinearVelocity();
            if (frozen & RigidBody2D::kFreezePositionX) v.x = 0;
            if (frozen & RigidBody2D::kFreezePositionY) v.y = 0;
            b.SetLinearVelocity(v);
        }
    }
}

// After the simulation: frozen axes put back, kinematic bodies' own velocities restored, and the
// poses of bodies that moved written to their transforms.
void PhysicsWorld2D::Impl::WritePoses() {
    for (Body2DRecord* r : bodies) {
        b2Body& b = *r->b;
        const int frozen = r->body->constraints();
        if (b.GetType() == b2_dynamicBody && (frozen & (RigidBody2D::kFreezePositionX | RigidBody2D::kFreezePositionY))) {
            // Contacts can push the body along a frozen axis during the step even though it
            // started with no velocity there. With x frozen at 3, a body that ends at 3.2 is set
            // back to 3.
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
        if (b.GetType() == b2_dynamicBody && b.IsEnabled() && !b.IsAwake()) {
            // A body that has just fallen asleep was stopped by the library: its fields say so.
            Vector2& v = Access::StoredVelocity(*r->body);
            float& w = Access::StoredAngularVelocity(*r->body);
            if (v != Vector2{} || w != 0.0f) {
                v = FromB2(b.GetLinearVelocity());
                w = b.GetAngularVelocity() * kRad2Deg;
            }
        }
        // Sleeping bodies have nothing new to write, except one that was moved in this step and
        // fell asleep in it.
        if (b.GetType() == b2_staticBody || !b.IsEnabled() || (!b.IsAwake() && !r->movedThisStep)) continue;
        Transform& t = *r->transform;
        Vector3 pos = t.position();
        // Just the difference in angle is applied, as a turn about the world z axis, so any tilt
        // of the object about x or y survives. A body at 0.5 radians over a transform at 0.3 gives
        // about 11.5 degrees. Tiny differences leave the rotation untouched.
        float turn = (b.GetAngle() - AngleOf(t)) * kRad2Deg;
        Quaternion rot = std::fabs(turn) > 1.0e-5f ? Quaternion::AngleAxis(turn, Vector3::Forward()) * t.rotation()
                                                    : t.rotation();
        // The simulation has no depth, so the object keeps its own z.
        t.SetPositionAndRotation({b.GetPosition().x, b.GetPosition().y, pos.z}, rot);
        // Writing the pose changes the transform's version; without recording it, the next SyncAll
        // would take this write for a move from outside and teleport the body. Colliders on the
        // same object are marked too, while those on children are left to SyncCollider.
        r->version = t.version();
        for (Collider2DRecord* c : r->colliders)
            if (c->transform == r->transform) c->version = r->version;
        Access::StoredVelocity(*r->body) = FromB2(b.GetLinearVelocity());
        Access::StoredAngularVelocity(*r->body) = b.GetAngularVelocity() * kRad2Deg;
    }
}

// As in 3D, a dynamic body falls asleep only at rest: while it touches something. One that
// touches nothing keeps its velocity however slow (the library would stop a body turning slower
// than 2 degrees a second after half a second); a world whose bodies all sleep costs nothing here.
void PhysicsWorld2D::Impl::KeepFreeBodiesAwake() {
    for (Body2DRecord* r : bodies) {
        b2Body& b = *r->b;
        if (b.GetType() != b2_dynamicBody || !b.IsAwake() || !b.IsEnabled()) continue;
        bool touching = false;
        // Box2D's contact list also holds pairs whose bounding boxes merely overlap, so each
        // contact is asked whether it really touches. A joint counts as touching.
        for (b2ContactEdge* e = b.GetContactList(); e && !touching; e = e->next) touching = e->contact->IsTouching();
        touching = touching || b.GetJointList() != nullptr;
        // Set on a change alone, because forbidding sleep also wakes the body and restarts its
        // sleep timer.
        if (b.IsSleepingAllowed() != touching) b.SetSleepingAllowed(touching);
    }
}

// ---- registration ----

void PhysicsWorld2D::AddCollider(Collider2D& c) {
    Impl& w = *impl_;
    if (Access::Record(c)) return;
    auto* r = physics_detail::NewRecord<Collider2DRecord, Access>(w, c, this);
    w.Attach(*r, w.FindBody(*r));
}

void PhysicsWorld2D::RemoveCollider(Collider2D& c) { physics_detail::RemoveCollider<Access>(*impl_, c); }

void PhysicsWorld2D::ColliderChanged(Collider2D& c) {
    Impl& w = *impl_;
    Collider2DRecord* r = Access::Record(c);
    if (!r) return;
    physics_detail::ChangeCollider(w, *r, c.isTrigger(), [&] {
        // A collider already on a body stays with it; one without looks for a body again.
        Body2DRecord* b = r->body;
        w.Reattach(*r, b ? b : w.FindBody(*r));
    });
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
    // The body's place in the list, which lets RemoveBody take it out without a search.
    r->index = w.bodies.size();
    w.bodies.push_back(r);
    Access::Record(body) = r;
    Access::World(body) = this;
    w.ApplySettings(*r);
    if (body.bodyType() != BodyType2D::Static) {
        // Brings back the velocity stored on the component, such as the one RemoveBody saved, so a
        // body that leaves and returns keeps moving. The angular one is stored in degrees: 90
        // becomes about 1.57 radians per second.
        r->b->SetLinearVelocity(ToB2(Access::StoredVelocity(body)));
        r->b->SetAngularVelocity(Access::StoredAngularVelocity(body) * kDeg2Rad);
    }
    // Colliders already in the world may now have this body as their nearest and move over to it.
    // FindBody sees the new body through its record, so this must follow the registration above;
    // colliders under a nearer body stay there.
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
    // Saved while the Box2D body still exists, for AddBody to restore.
    Access::StoredVelocity(body) = FromB2(r->b->GetLinearVelocity());
    Access::StoredAngularVelocity(body) = r->b->GetAngularVelocity() * kRad2Deg;
    // A copy, because Detach erases each collider from the record's own list. Detaching comes
    // before DestroyBody, which would free the fixtures that Detach still uses.
    std::vector<Collider2DRecord*> attached = r->colliders;
    for (Collider2DRecord* c : attached) w.Detach(*c);
    w.world.DestroyBody(r->b);
    Body2DRecord* last = w.bodies.back();
    w.bodies[r->index] = last;
    last->index = r->index;
    w.bodies.pop_back();
    Access::Record(body) = nullptr;
    Access::World(body) = nullptr;
    // Done after the record pointer is cleared, so FindBody passes over the leaving body and each
    // collider goes to a body further up or gets a static one of its own.
    for (Collider2DRecord* c : attached) w.Attach(*c, w.FindBody(*c));
    delete r;
}

void PhysicsWorld2D::BodyChanged(RigidBody2D& body) {
    if (Body2DRecord* r = Access::Record(body)) {
        impl_->ApplySettings(*r);
        // A sleeping body would not respond to its new settings, such as another gravity scale,
        // until something else woke it.
        r->b->SetAwake(true);
    }
}

void PhysicsWorld2D::PushBodyPose(RigidBody2D& body) {
    Body2DRecord* r = Access::Record(body);
    if (!r) return;
    impl_->TeleportBody(*r);
    // A copy, because SyncCollider may reattach a collider, which erases it from the body's list
    // and appends it again during the loop.
    std::vector<Collider2DRecord*> attached = r->colliders;
    for (Collider2DRecord* c : attached) impl_->SyncCollider(*c);
}

}  // namespace host
