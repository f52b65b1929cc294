// The 3D world's body sync: rigid bodies and colliders entering the world, changing, leaving,
// and following their transforms. Moved transforms are found by their version; a moved body is
// teleported, a moved collider follows (on its body, as a static shape, or to another body).
#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/physics/CharacterController.h"
#include "host/physics/WorldImpl.h"
#include "host/physics/WorldShared.h"

namespace host {

using Access = PhysicsWorldAccess;
using physics3d::ColliderPose;
using physics3d::CollideRow;
using physics3d::LayerBit;
using physics3d::TransformPose;

namespace {

// Keeps Bullet's bodies and collision objects in step with the scene's components and transforms.
// A collider is either a solid, sharing its body's shape through RebuildBody, or a standalone
// collision object when it is static, a trigger or a character controller; Attach chooses and
// Detach undoes it. SyncAll pushes changed transforms and layers in, and WritePoses carries
// simulated poses back out. Version numbers on both paths tell which side has already seen a pose.
constexpr float kPoseEpsilon = 1.0e-5f;

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseEpsilon * kPoseEpsilon) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // q and -q are the same rotation, hence the inner fabs. The dot product is the cosine of half
    // the angle between them, so the tolerance of 1e-6 allows about 0.0028 radians.
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0) < 1.0e-6;
}

bool IsIdentity(const btTransform& t) { return NearlyEqual(t, btTransform::getIdentity()); }

// A frozen axis gets factor 0, which makes Bullet ignore forces and impulses along it; a free axis
// gets 1.
btVector3 Factors(int bits, int x, int y, int z) {
    return btVector3((bits & x) ? 0 : 1, (bits & y) ? 0 : 1, (bits & z) ? 0 : 1);
}

}  // namespace

uint32_t physics3d::CollideRow(int layer) {
    uint32_t row = 0;
    for (int i = 0; i < kLayerCount; ++i)
        if (Layers::Collides(layer, i)) row |= 1u << i;
    return row;
}


std::unique_ptr<btCollisionShape> physics3d::MakeShape(const Collider::Geometry& g) {
    std::unique_ptr<btCollisionShape> shape;
    switch (g.shape) {
        case Collider::Shape::Box: {
            // A flat or zero-sized box still gets a little thickness on each axis.
            btVector3 h(std::max(g.halfExtents.x, 1.0e-4f), std::max(g.halfExtents.y, 1.0e-4f),
                        std::max(g.halfExtents.z, 1.0e-4f));
            auto box = std::make_unique<btBoxShape>(h);
            // The margin lies inside the box; keep it smaller than the thinnest side.
            box->setMargin(std::min<btScalar>(0.04f, h.minAxis() == 0 ? h.x() : h[h.minAxis()] * 0.5f));
            shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere:
            shape = std::make_unique<btSphereShape>(std::max(g.radius, 1.0e-4f));
            break;
        case Collider::Shape::Capsule: {
            btScalar r = std::max(g.radius, 1.0e-4f);
            // Bullet's capsule height is the distance between the cap centres, without the caps; a
            // halfHeight of 0 therefore gives a sphere.
            btScalar h = std::max(g.halfHeight * 2.0f, 0.0f);
            if (g.axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(r, h);
            } else if (g.axis == 2) {
                shape = std::make_unique<btCapsuleShapeZ>(r, h);
            } else {
                shape = std::make_unique<btCapsuleShape>(r, h);
            }
            break;
        }
    }
    return shape;
}

// ---- bodies ----

// Applies the body's settings to the simulation body (it must be out of the world).
void PhysicsWorld::Impl::ApplySettings(BodyRecord& b) {
    RigidBody& body = *b.body;
    btRigidBody& rb = *b.rb;
    const bool kinematic = body.isKinematic();
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    if (kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // A kinematic body must not fall asleep, or Bullet would stop working out its velocity
        // from its moves.
        rb.setActivationState(DISABLE_DEACTIVATION);
    } else {
        btScalar mass = std::max(body.mass(), 1.0e-4f);
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) {
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
        } else {
            rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        }
        rb.setMassProps(mass, inertia);
        // Bullet's setActivationState does nothing while the state is DISABLE_DEACTIVATION, so a
        // body that turns dynamic again needs the forced call to be able to sleep.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    }
    rb.updateInertiaTensor();
    int bits = body.constraints();
    rb.setLinearFactor(Factors(bits, RigidBody::kFreezePositionX, RigidBody::kFreezePositionY, RigidBody::kFreezePositionZ));
    rb.setAngularFactor(Factors(bits, RigidBody::kFreezeRotationX, RigidBody::kFreezeRotationY, RigidBody::kFreezeRotationZ));
    ApplyDamping(b, Engine::Exists() ? Time::PhysicsStep() : 0.02f);
    int rbFlags = rb.getFlags();
    if (body.useGravity()) {
        rbFlags &= ~BT_DISABLE_WORLD_GRAVITY;
        rb.setFlags(rbFlags);
        // setGravity multiplies by the mass to store a force, so it has to come after
        // setMassProps.
        rb.setGravity(world->getGravity());
    } else {
        // The flag is needed as well as the zero vector, because addRigidBody otherwise gives a
        // dynamic body the world's gravity again.
        rb.setFlags(rbFlags | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    if (body.collisionDetection() == CollisionDetection::Continuous && !b.solids.empty()) {
        btVector3 mn, mx;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 size = mx - mn;
        btScalar smallest = std::max<btScalar>(size[size.minAxis()], 1.0e-3f);
        // Swept tests begin once a step's motion exceeds half the thinnest side: a 1 x 1 x 0.2 box
        // gets a threshold of 0.1 and a sphere radius of 0.08. A threshold of 0, as below, turns
        // them off.
        rb.setCcdMotionThreshold(smallest * 0.5f);
        rb.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
    if (!b.solids.empty()) {
        // A Bullet body has one friction and one restitution, so the first solid's material stands
        // for them all.
        const PhysicsMaterial& m = b.solids.front()->collider->material();
        rb.setFriction(m.friction);
        rb.setRestitution(m.bounciness);
    }
    b.layerBits = 0;
    b.collideMask = 0;
    // The body carries the union of its solids' layers and masks, so a match at this level does
    // not say which of its colliders matched.
    for (ColliderRecord* c : b.solids) {
        b.layerBits |= LayerBit(c->layer);
        b.collideMask |= c->collideMask;
    }
}

// Drag is a loss per second (v / (1 + drag * dt) each step); the simulation wants the fraction
// lost over one second of steps of length `step`.
void PhysicsWorld::Impl::ApplyDamping(BodyRecord& b, float step) {
    auto damping = [step](float drag) -> btScalar {
        if (drag <= 0.0f || !(step > 0.0f)) return 0;
        double perStep = 1.0 / (1.0 + static_cast<double>(step) * drag);
        // Bullet multiplies velocity by (1 - damping)^step, so raising the per-step factor to 1 /
        // step makes each step come out right. With drag 1 and step 0.02, the factor is 1 / 1.02 =
        // 0.980, its 50th power is 0.372 and the damping is 0.628.
        return static_cast<btScalar>(std::clamp(1.0 - std::pow(perStep, 1.0 / step), 0.0, 1.0));
    };
    b.rb->setDamping(damping(b.body->drag()), damping(b.body->angularDrag()));
}

// Rebuilds the body's shape from its solids (direct shape for one centred collider, else a
// compound) and re-adds it, so that the broadphase re-evaluates its pairs.
void PhysicsWorld::Impl::RebuildBody(BodyRecord& b) {
    btRigidBody& rb = *b.rb;
    btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
    // ApplySettings below needs the body out of the world, and the old compound can be freed only
    // while the simulation is not using it.
    world->removeRigidBody(&rb);
    b.compound.reset();
    b.firstSolid = b.solids.empty() ? nullptr : b.solids.front();
    btCollisionShape* shape = &emptyShape;
    // A body's shape sits at the body's origin, so a single collider with an offset or rotation
    // still needs a compound to hold its local pose.
    if (b.solids.size() == 1 && IsIdentity(b.solids.front()->local)) {
        shape = b.solids.front()->shape.get();
        b.solids.front()->child = 0;
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            b.compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
            // SyncCollider later uses this index to move the child in place, so it has to match
            // the order of addChildShape.
            b.solids[i]->child = static_cast<int>(i);
        }
        shape = b.compound.get();
    }
    rb.setCollisionShape(shape);
    ApplySettings(b);
    world->addRigidBody(&rb);
    // Puts back the velocity saved at the top, so a change of shape or settings does not stop a
    // moving body.
    if (!b.body->isKinematic()) {
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        rb.activate(true);
    }
}

void PhysicsWorld::Impl::TeleportBody(BodyRecord& b) {
    btTransform t = TransformPose(*b.transform);
    b.rb->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the world
    // transform. Setting both makes the jump a placement, not a fast move that would fling
    // whatever it touches.
    b.rb->setInterpolationWorldTransform(t);
    b.rb->setInterpolationLinearVelocity(b.rb->getLinearVelocity());
    b.rb->activate(true);
    world->updateSingleAabb(b.rb.get());
    // Marks the pose as seen, so the next SyncAll does not teleport the body again.
    b.version = b.transform->version();
}

// The nearest enabled body on the collider's object or a parent (that is in this world).
BodyRecord* PhysicsWorld::Impl::FindBody(const ColliderRecord& c) {
    if (c.controller) return nullptr;
    for (Transform* t = c.transform; t; t = t->parent()) {
        for (const auto& comp : t->object().components()) {
            if (!comp->Type().IsA(RigidBody::StaticType())) continue;
            auto* body = static_cast<RigidBody*>(comp.get());
            // A body without a record is not in a world; it is passed over and the search goes on
            // upwards.
            if (BodyRecord* r = Access::Record(*body)) return r;
        }
    }
    return nullptr;
}

// ---- colliders ----

void PhysicsWorld::Impl::BuildShape(ColliderRecord& c) {
    // The old shape is freed here, so no collision object or body may still use it; Reshape
    // detaches first for that reason.
    c.shape = physics3d::MakeShape(c.collider->WorldGeometry());
    c.shape->setUserPointer(&c);
    // The scale is baked into the geometry; SyncCollider compares against this copy to know when
    // to build it again.
    c.scale = c.transform->lossyScale();
}

void PhysicsWorld::Impl::MakeStandalone(ColliderRecord& c) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(c.shape.get());
    o->setUserPointer(&c);
    o->setUserIndex(kColliderObject);
    int flags = 0;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // An object that follows a body or a controller moves between steps and is therefore
    // kinematic. Attach has to set c.body before calling this.
    if (c.body || c.controller) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    o->setCollisionFlags(flags);
    // Static colliders rest: their bounds are refreshed when they move, not every step.
    o->setActivationState((c.body || c.controller) ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const PhysicsMaterial& m = c.collider->material();
    o->setFriction(m.friction);
    o->setRestitution(m.bounciness);
    o->setWorldTransform(ColliderPose(*c.collider));
    c.standalone = std::move(o);
    world->addCollisionObject(c.standalone.get());
}

void PhysicsWorld::Impl::DropStandalone(ColliderRecord& c) {
    if (!c.standalone) return;
    world->removeCollisionObject(c.standalone.get());
    c.standalone.reset();
}

// Puts the collider into the world under body `b` (or static when null).
void PhysicsWorld::Impl::Attach(ColliderRecord& c, BodyRecord* b) {
    c.body = b;
    c.hooksSeen = 0;
    c.parent = c.transform->parent();
    c.version = c.transform->version();
    c.child = -1;
    if (!b || c.trigger || c.controller) {
        if (b) b->triggers.push_back(&c);
        MakeStandalone(c);
        return;
    }
    // The collider's pose in the body's frame: with an unrotated body at (2, 0, 0) and the
    // collider at (2, 1, 0), it is (0, 1, 0).
    c.local = TransformPose(*b->transform).inverseTimes(ColliderPose(*c.collider));
    b->solids.push_back(&c);
    RebuildBody(*b);
}

// Takes the collider out of the world (its record stays).
void PhysicsWorld::Impl::Detach(ColliderRecord& c) {
    // Has to come first, as it reads c.body, which is cleared below.
    WakePartners(c);
    DropStandalone(c);
    if (BodyRecord* b = c.body) {
        c.body = nullptr;
        // A collider is in just one of the two lists. Nothing erased from triggers means it was a
        // solid, and the body must then drop its shape at once, before the caller frees or
        // replaces it.
        if (std::erase(b->triggers, &c) == 0) {
            std::erase(b->solids, &c);
            RebuildBody(*b);
        }
    }
    c.child = -1;
}

void PhysicsWorld::Impl::Reattach(ColliderRecord& c, BodyRecord* b) {
    Detach(c);
    Attach(c, b);
}

void PhysicsWorld::Impl::WakePartners(const ColliderRecord& c) {
    ledger.ForEachPartner(c, [](const ColliderRecord& other) {
        if (other.body) other.body->rb->activate(true);
    });
    if (c.body) c.body->rb->activate(true);
}

void PhysicsWorld::Impl::RefreshFilter(ColliderRecord& c) {
    if (c.standalone) {
        // Bullet keeps pairs it has already accepted; removing and adding the object makes the
        // broad phase filter them again under the new layer.
        world->removeCollisionObject(c.standalone.get());
        world->addCollisionObject(c.standalone.get());
    } else if (c.body) {
        RebuildBody(*c.body);
    }
}

// Pushes one collider's moved transform into the world.
void PhysicsWorld::Impl::SyncCollider(ColliderRecord& c) {
    const int layer = c.object->layer();
    // Checked before the version, so that a new layer takes effect even when the transform has not
    // moved.
    if (layer != c.layer) {
        c.layer = layer;
        c.collideMask = CollideRow(layer);
        RefreshFilter(c);
    }
    const uint64_t v = c.transform->version();
    if (v == c.version) return;
    c.version = v;
    Transform* parent = c.transform->parent();
    // A collider that has a body and the same parent skips the walk up the hierarchy; one without
    // a body searches on each move, since it may now be under one.
    if (!c.body || parent != c.parent) {
        c.parent = parent;
        BodyRecord* nb = FindBody(c);
        if (nb != c.body) {
            // Attach places the collider afresh from its current transform, so the remaining
            // checks are not needed.
            Reattach(c, nb);
            return;
        }
    }
    if (c.transform->lossyScale() != c.scale) {
        Reshape(c);
        return;
    }
    if (c.standalone) {
        c.standalone->setWorldTransform(ColliderPose(*c.collider));
        world->updateSingleAabb(c.standalone.get());
        // Sleeping bodies do not notice that a static collider under or beside them has moved, so
        // they are woken.
        if (!c.body) WakePartners(c);
        return;
    }
    if (BodyRecord* b = c.body) {
        btTransform local = TransformPose(*b->transform).inverseTimes(ColliderPose(*c.collider));
        // The collider only moved along with its body, which is the usual case after a step for
        // colliders on child objects.
        if (NearlyEqual(local, c.local)) return;
        c.local = local;
        if (b->compound) {
            b->compound->updateChildTransform(c.child, local, true);
            b->rb->activate(true);
        } else {
            // The single solid was used directly as the body's shape, which cannot hold an offset,
            // so a compound has to be built.
            RebuildBody(*b);
        }
    }
}

// The shape's geometry changed (size, centre, scale, trigger flag).
void PhysicsWorld::Impl::Reshape(ColliderRecord& c) {
    // Detach clears c.body, so the body is remembered to put the collider back on it without a
    // search.
    BodyRecord* b = c.body;
    Detach(c);
    BuildShape(c);
    c.trigger = c.collider->isTrigger() && !c.controller;
    Attach(c, b ? b : FindBody(c));
}

void PhysicsWorld::Impl::SyncAll() {
    // Nothing moved and no layer was set since the last sync: every check below would find
    // nothing to do.
    const uint64_t placements = Transform::placementChanges(), layers = SceneObject::layerChanges();
    if (placements == placementsSeen && layers == layersSeen) return;
    placementsSeen = placements;
    layersSeen = layers;
    // Bodies go first, so that colliders are synced against bodies already in their new place.
    for (BodyRecord* b : bodies)
        if (b->transform->version() != b->version) TeleportBody(*b);
    for (uint32_t i = 0; i < colliders.size(); ++i)
        if (ColliderRecord* c = colliders[i]) SyncCollider(*c);
}

// ---- one step's moves ----

// Carries out the pending kinematic moves before the simulation advances.
void PhysicsWorld::Impl::ApplyKinematicMoves() {
    for (BodyRecord* b : bodies) {
        b->movedThisStep = false;
        if (!b->hasMovePosition && !b->hasMoveRotation) continue;
        btTransform t = b->rb->getWorldTransform();
        if (b->hasMovePosition) t.setOrigin(b->movePosition);
        if (b->hasMoveRotation) t.setRotation(b->moveRotation);
        // A move request counts for one step only; movedThisStep keeps the fact for WritePoses.
        b->hasMovePosition = b->hasMoveRotation = false;
        b->movedThisStep = true;
        // For a kinematic body the interpolation transform stays at the old pose, so Bullet sees
        // the difference as velocity and pushes what is in the way.
        b->rb->setWorldTransform(t);
        if (!b->body->isKinematic()) {
            // A dynamic body is placed there and keeps its velocity.
            b->rb->setInterpolationWorldTransform(t);
            b->rb->activate(true);
        }
    }
}

// Writes the poses of dynamic bodies that moved (and of kinematic bodies that were moved) to
// their transforms; the versions are taken as seen, so the next sync does not push them back.
void PhysicsWorld::Impl::WritePoses() {
    for (BodyRecord* b : bodies) {
        btRigidBody& rb = *b->rb;
        if (!rb.isKinematicObject() && !rb.isActive()) {
            // A body that has just fallen asleep was stopped by the library: its fields say so.
            Vector3& v = Access::StoredVelocity(*b->body);
            Vector3& w = Access::StoredAngularVelocity(*b->body);
            if (v != Vector3{} || w != Vector3{}) {
                v = FromBt(rb.getLinearVelocity());
                w = FromBt(rb.getAngularVelocity()) * kRad2Deg;
            }
            continue;
        }
        if (rb.isKinematicObject() && !b->movedThisStep) continue;
        const btTransform& t = rb.getWorldTransform();
        b->transform->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        b->version = b->transform->version();
        Access::StoredVelocity(*b->body) = FromBt(rb.getLinearVelocity());
        Access::StoredAngularVelocity(*b->body) = FromBt(rb.getAngularVelocity()) * kRad2Deg;
        for (ColliderRecord* c : b->solids)
            if (c->transform == b->transform) c->version = b->version;
    }
}

// A dynamic body falls asleep only at rest: slow for a while (the library's thresholds) while it
// touches something that can have slowed it. A body that touches nothing keeps the velocity it
// has, however slow (a leaf drifting without gravity, a wheel set spinning in the air): its time
// towards sleep starts again at every step. Bodies at rest on the ground still sleep, and a world
// of sleeping bodies costs nothing here.
void PhysicsWorld::Impl::KeepFreeBodiesAwake() {
    bool anyAwake = false;
    for (BodyRecord* b : bodies) {
        b->touching = false;
        anyAwake = anyAwake || (b->rb->isActive() && !b->rb->isKinematicObject());
    }
    if (!anyAwake) return;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p)
            touching = m->getContactPoint(p).getDistance() <= owner.contactOffset_;
        if (!touching) continue;
        for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
            if (o->getUserIndex() == kBodyObject) static_cast<BodyRecord*>(o->getUserPointer())->touching = true;
    }
    for (BodyRecord* b : bodies) {
        btRigidBody& rb = *b->rb;
        if (!b->touching && rb.isActive() && !rb.isKinematicObject() && rb.getActivationState() != DISABLE_DEACTIVATION)
            rb.setDeactivationTime(0);
    }
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& w = *impl_;
    if (Access::Record(c)) return;
    auto* r = physics_detail::NewRecord<ColliderRecord, Access>(w, c, this);
    r->controller = c.Type().IsA(CharacterController::StaticType());
    r->trigger = c.isTrigger() && !r->controller;
    r->collideMask = CollideRow(r->layer);
    w.BuildShape(*r);
    w.Attach(*r, w.FindBody(*r));
}

void PhysicsWorld::RemoveCollider(Collider& c) { physics_detail::RemoveCollider<Access>(*impl_, c); }

void PhysicsWorld::ColliderChanged(Collider& c) {
    Impl& w = *impl_;
    ColliderRecord* r = Access::Record(c);
    if (!r) return;
    physics_detail::ChangeCollider(w, *r, c.isTrigger() && !r->controller, [&] { w.Reshape(*r); });
}

void PhysicsWorld::AddBody(RigidBody& body) {
    Impl& w = *impl_;
    if (Access::Record(body)) return;
    auto* b = new BodyRecord();
    b->body = &body;
    b->transform = &body.transform();
    b->object = &body.object();
    // There is no motion state: poses go in through TeleportBody and ApplyKinematicMoves, and come
    // out through WritePoses.
    btRigidBody::btRigidBodyConstructionInfo info(body.mass(), nullptr, &w.emptyShape);
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(kBodyObject);
    btTransform pose = TransformPose(*b->transform);
    b->rb->setWorldTransform(pose);
    b->rb->setInterpolationWorldTransform(pose);
    b->version = b->transform->version();
    // The body's place in the list, which lets RemoveBody take it out without a search.
    b->index = w.bodies.size();
    w.bodies.push_back(b);
    // Set before the colliders are visited below, as FindBody only returns bodies that have a
    // record.
    Access::Record(body) = b;
    Access::World(body) = this;
    w.ApplySettings(*b);
    w.world->addRigidBody(b->rb.get());
    if (!body.isKinematic()) {
        // Multiplying by the factor drops stored velocity along frozen axes: (3, 4, 0) with Y
        // frozen starts as (3, 0, 0).
        b->rb->setLinearVelocity(ToBt(Access::StoredVelocity(body)) * b->rb->getLinearFactor());
        b->rb->setAngularVelocity(ToBt(Access::StoredAngularVelocity(body) * kDeg2Rad) * b->rb->getAngularFactor());
    }
    // Colliders below that now have this as their nearest body move over to it.
    std::vector<Collider*> below = body.object().GetComponentsInChildren<Collider>(false);
    for (Collider* c : below) {
        ColliderRecord* r = Access::Record(*c);
        if (!r || r->body == b) continue;
        if (w.FindBody(*r) == b) w.Reattach(*r, b);
    }
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
    Impl& w = *impl_;
    BodyRecord* b = Access::Record(body);
    if (!b) return;
    w.ledger.NoteRemoval();
    // Saved on the component, so that AddBody can give a dynamic body its motion back.
    Access::StoredVelocity(body) = FromBt(b->rb->getLinearVelocity());
    Access::StoredAngularVelocity(body) = FromBt(b->rb->getAngularVelocity()) * kRad2Deg;
    // A copy, because each Detach erases from the body's own lists.
    std::vector<ColliderRecord*> attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRecord* c : attached) w.Detach(*c);
    w.world->removeRigidBody(b->rb.get());
    // The last body fills the gap: removing index 1 of 4 moves the body at 3 to 1 and updates its
    // index. If the removed body is itself the last, this changes nothing before the pop.
    BodyRecord* last = w.bodies.back();
    w.bodies[b->index] = last;
    last->index = b->index;
    w.bodies.pop_back();
    // Cleared before the colliders are attached again, or FindBody would return the body being
    // removed.
    Access::Record(body) = nullptr;
    Access::World(body) = nullptr;
    // The colliders go to the next body up, or become static.
    for (ColliderRecord* c : attached) w.Attach(*c, w.FindBody(*c));
    delete b;
}

void PhysicsWorld::BodyChanged(RigidBody& body) {
    BodyRecord* b = Access::Record(body);
    if (!b) return;
    // A full rebuild rather than ApplySettings alone, since settings may only be applied while the
    // body is out of the world.
    impl_->RebuildBody(*b);
}

void PhysicsWorld::PushBodyPose(RigidBody& body) {
    BodyRecord* b = Access::Record(body);
    if (!b) return;
    impl_->TeleportBody(*b);
    // A copy again, because SyncCollider may move a collider to another body or reshape it, which
    // edits these lists.
    std::vector<ColliderRecord*> attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRecord* c : attached) impl_->SyncCollider(*c);
}

void PhysicsWorld::WakeBody(RigidBody& body) {
    if (BodyRecord* b = Access::Record(body)) b->rb->activate(true);
}

}  // namespace host
