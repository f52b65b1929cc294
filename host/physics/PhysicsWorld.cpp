#include "host/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/core/SlotPool.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/Delivery.h"
#include "host/physics/PairTable.h"
#include "host/physics/RigidBody.h"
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

namespace {

using Access = PhysicsWorldAccess;

constexpr float kMaxRayLength = 1.0e6f;
constexpr float kPoseEpsilon = 1.0e-5f;

uint32_t CollideRow(int layer) {
    uint32_t row = 0;
    for (int i = 0; i < kLayerCount; ++i)
        if (Layers::Collides(layer, i)) row |= 1u << i;
    return row;
}

uint32_t LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseEpsilon * kPoseEpsilon) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0) < 1.0e-6;
}

bool IsIdentity(const btTransform& t) { return NearlyEqual(t, btTransform::getIdentity()); }

// The collider's world pose: its transform's placement with the centre applied.
btTransform ColliderPose(const Collider& c) {
    return btTransform(ToBt(c.WorldRotation()), ToBt(c.WorldCenter()));
}

btTransform TransformPose(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

std::unique_ptr<btCollisionShape> MakeShape(const Collider::Geometry& g) {
    std::unique_ptr<btCollisionShape> shape;
    switch (g.shape) {
        case Collider::Shape::Box: {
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

// Only colliders whose layers collide in the project matrix touch, also inside compound bodies.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRecord*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRecord*>(b->getUserPointer());
    if (!ra || !rb) return true;
    return Layers::Collides(ra->layer, rb->layer);
}

// What the pair rules need to know of one collision object.
struct Side {
    bool valid = false;
    bool trigger = false;
    bool hasBody = false;   // a rigid body (either kind) or a character controller
    bool dynamic = false;
    bool detect = true;
    const BodyRecord* body = nullptr;
    uint32_t layerBits = 0;
    uint32_t collideMask = 0;
};

Side Describe(const btCollisionObject* o) {
    Side s;
    if (!o) return s;
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
        s.valid = true;
        s.hasBody = true;
        s.dynamic = !b->body->isKinematic();
        s.detect = b->body->detectCollisions() && !b->solids.empty();
        s.body = b;
        s.layerBits = b->layerBits;
        s.collideMask = b->collideMask;
    } else if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
        s.valid = true;
        s.trigger = c->trigger;
        s.hasBody = c->body != nullptr || c->controller;
        s.dynamic = c->body && !c->body->body->isKinematic();
        s.detect = c->body ? c->body->body->detectCollisions() : true;
        s.body = c->body;
        s.layerBits = LayerBit(c->layer);
        s.collideMask = c->collideMask;
    }
    return s;
}

// Which pairs the broadphase keeps: both sides detecting, not two parts of one body, layers that
// collide, and for triggers a body on at least one side, for solid contacts a dynamic body.
bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) {
    Side sa = Describe(a), sb = Describe(b);
    if (!sa.valid || !sb.valid || !sa.detect || !sb.detect) return false;
    if (sa.body && sa.body == sb.body) return false;
    if ((sa.collideMask & sb.layerBits) == 0) return false;
    if (sa.trigger || sb.trigger) return sa.hasBody || sb.hasBody;
    return sa.dynamic || sb.dynamic;
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                          static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// The collider record of a hit on `o`; `child` is the compound child index when known.
ColliderRecord* Resolve(const btCollisionObject* o, int child) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    if (child >= 0 && static_cast<size_t>(child) < b->solids.size()) return b->solids[static_cast<size_t>(child)];
    return b->solids.front();
}

Vector3 SideVelocity(const ColliderRecord* r) {
    if (r->body) return FromBt(r->body->rb->getLinearVelocity());
    if (r->controller) return static_cast<const CharacterController*>(r->collider)->velocity();
    return {};
}

}  // namespace

struct RayHitScratch {
    ColliderRecord* collider;
    btScalar fraction;
    btVector3 normal;
};

// ---- the world's private state -----------------------------------------------------------------

struct PhysicsWorld::Impl {
    enum EventType : uint8_t { kStart, kStay, kEnd };

    struct PairRecord {
        ColliderRecord* a = nullptr;  // lower creation sequence first
        ColliderRecord* b = nullptr;
        uint32_t stamp = 0;
        uint32_t serial = 0;
        bool trigger = false;
    };

    struct PendingEvent {
        EventType type;
        bool trigger;
        Collider* rawA;
        Collider* rawB;
        RigidBody* bodyA;    // attached bodies when collected
        RigidBody* bodyB;
        Ref<Collider> a, b;  // for after a removal
        uint64_t key;
        uint32_t serial;
        uint32_t epoch;      // the world's removal count when collected
        uint32_t points;   // first point of a's view; b's view follows
        uint32_t count;
        Vector3 impulseA;
        Vector3 velocityA, velocityB;
    };

    explicit Impl(PhysicsWorld& owner) : owner(owner) {
        dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        broadphase = std::make_unique<btDbvtBroadphase>();
        broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        // Static colliders get their bounds refreshed when they move, not every step.
        world->setForceUpdateAllAabbs(false);
        gCompoundChildShapePairCallback = &ChildShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
        ends.reserve(64);
        starts.reserve(64);
        stays.reserve(256);
        points.reserve(1024);
        stale.reserve(64);
    }

    ~Impl() {
        // Components outlive no world; whatever is still registered is dropped quietly.
        for (BodyRecord* b : bodies) {
            world->removeRigidBody(b->rb.get());
            Access::Record(*b->body) = nullptr;
            Access::World(*b->body) = nullptr;
            delete b;
        }
        for (uint32_t i = 0; i < colliders.size(); ++i) {
            ColliderRecord* c = colliders[i];
            if (!c) continue;
            if (c->standalone) world->removeCollisionObject(c->standalone.get());
            Access::Record(*c->collider) = nullptr;
            Access::World(*c->collider) = nullptr;
            delete c;
        }
    }

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PairFilter filter;
    btEmptyShape emptyShape;

    SlotPool<ColliderRecord*> colliders;  // by slot; null for free slots
    std::vector<BodyRecord*> bodies;
    physics_detail::PairTable<PairRecord> pairs;
    // Counts everything that may end pairs or delete components: while it stands still, the
    // collected events and their colliders are valid as they are.
    uint32_t removals = 0;
    uint32_t stepStamp = 0;
    float lastStep = 0.0f;
    uint32_t nextSerial = 1;
    uint32_t queryStamp = 0;
    Scene* unloading = nullptr;

    // This step's events by kind, delivered ends first, then starts, then stays.
    std::vector<PendingEvent> ends, starts, stays;
    std::vector<ContactPoint> points;
    std::vector<uint64_t> stale;
    std::vector<RayHitScratch> rayHits;

    // ---- bodies ----

    static btVector3 Factors(int bits, int x, int y, int z) {
        return btVector3((bits & x) ? 0 : 1, (bits & y) ? 0 : 1, (bits & z) ? 0 : 1);
    }

    // Applies the body's settings to the simulation body (it must be out of the world).
    void ApplySettings(BodyRecord& b) {
        RigidBody& body = *b.body;
        btRigidBody& rb = *b.rb;
        const bool kinematic = body.isKinematic();
        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        if (kinematic) {
            rb.setMassProps(0, btVector3(0, 0, 0));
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
            rb.setGravity(world->getGravity());
        } else {
            rb.setFlags(rbFlags | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
        if (body.collisionDetection() == CollisionDetection::Continuous && !b.solids.empty()) {
            btVector3 mn, mx;
            rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 size = mx - mn;
            btScalar smallest = std::max<btScalar>(size[size.minAxis()], 1.0e-3f);
            rb.setCcdMotionThreshold(smallest * 0.5f);
            rb.setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            rb.setCcdMotionThreshold(0);
            rb.setCcdSweptSphereRadius(0);
        }
        if (!b.solids.empty()) {
            const PhysicsMaterial& m = b.solids.front()->collider->material();
            rb.setFriction(m.friction);
            rb.setRestitution(m.bounciness);
        }
        b.layerBits = 0;
        b.collideMask = 0;
        for (ColliderRecord* c : b.solids) {
            b.layerBits |= LayerBit(c->layer);
            b.collideMask |= c->collideMask;
        }
    }

    // Drag is a loss per second (v / (1 + drag * dt) each step); the simulation wants the fraction
    // lost over one second of steps of length `step`.
    static void ApplyDamping(BodyRecord& b, float step) {
        auto damping = [step](float drag) -> btScalar {
            if (drag <= 0.0f || !(step > 0.0f)) return 0;
            double perStep = 1.0 / (1.0 + static_cast<double>(step) * drag);
            return static_cast<btScalar>(std::clamp(1.0 - std::pow(perStep, 1.0 / step), 0.0, 1.0));
        };
        b.rb->setDamping(damping(b.body->drag()), damping(b.body->angularDrag()));
    }

    // Rebuilds the body's shape from its solids (direct shape for one centred collider, else a
    // compound) and re-adds it, so that the broadphase re-evaluates its pairs.
    void RebuildBody(BodyRecord& b) {
        btRigidBody& rb = *b.rb;
        btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
        world->removeRigidBody(&rb);
        b.compound.reset();
        btCollisionShape* shape = &emptyShape;
        if (b.solids.size() == 1 && IsIdentity(b.solids.front()->local)) {
            shape = b.solids.front()->shape.get();
            b.solids.front()->child = 0;
        } else if (!b.solids.empty()) {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
            for (size_t i = 0; i < b.solids.size(); ++i) {
                b.compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
                b.solids[i]->child = static_cast<int>(i);
            }
            shape = b.compound.get();
        }
        rb.setCollisionShape(shape);
        ApplySettings(b);
        world->addRigidBody(&rb);
        if (!b.body->isKinematic()) {
            rb.setLinearVelocity(v);
            rb.setAngularVelocity(w);
            rb.activate(true);
        }
    }

    void TeleportBody(BodyRecord& b) {
        btTransform t = TransformPose(*b.transform);
        b.rb->setWorldTransform(t);
        b.rb->setInterpolationWorldTransform(t);
        b.rb->setInterpolationLinearVelocity(b.rb->getLinearVelocity());
        b.rb->activate(true);
        world->updateSingleAabb(b.rb.get());
        b.version = b.transform->version();
    }

    // The nearest enabled body on the collider's object or a parent (that is in this world).
    BodyRecord* FindBody(const ColliderRecord& c) {
        if (c.controller) return nullptr;
        for (Transform* t = c.transform; t; t = t->parent()) {
            for (const auto& comp : t->object().components()) {
                if (!comp->Type().IsA(RigidBody::StaticType())) continue;
                auto* body = static_cast<RigidBody*>(comp.get());
                if (BodyRecord* r = Access::Record(*body)) return r;
            }
        }
        return nullptr;
    }

    // ---- colliders ----

    void BuildShape(ColliderRecord& c) {
        c.shape = MakeShape(c.collider->WorldGeometry());
        c.shape->setUserPointer(&c);
        c.scale = c.transform->lossyScale();
    }

    void MakeStandalone(ColliderRecord& c) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(c.shape.get());
        o->setUserPointer(&c);
        o->setUserIndex(kColliderObject);
        int flags = 0;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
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

    void DropStandalone(ColliderRecord& c) {
        if (!c.standalone) return;
        world->removeCollisionObject(c.standalone.get());
        c.standalone.reset();
    }

    // Puts the collider into the world under body `b` (or static when null).
    void Attach(ColliderRecord& c, BodyRecord* b) {
        c.body = b;
        c.parent = c.transform->parent();
        c.version = c.transform->version();
        c.child = -1;
        if (!b || c.trigger || c.controller) {
            if (b) b->triggers.push_back(&c);
            MakeStandalone(c);
            return;
        }
        c.local = TransformPose(*b->transform).inverseTimes(ColliderPose(*c.collider));
        b->solids.push_back(&c);
        RebuildBody(*b);
    }

    // Takes the collider out of the world (its record stays).
    void Detach(ColliderRecord& c) {
        WakePartners(c);
        DropStandalone(c);
        if (BodyRecord* b = c.body) {
            c.body = nullptr;
            if (std::erase(b->triggers, &c) == 0) {
                std::erase(b->solids, &c);
                RebuildBody(*b);
            }
        }
        c.child = -1;
    }

    void Reattach(ColliderRecord& c, BodyRecord* b) {
        Detach(c);
        Attach(c, b);
    }

    void WakePartners(const ColliderRecord& c) {
        for (uint64_t key : c.pairs) {
            const PairRecord* p = pairs.Find(key);
            if (!p) continue;
            const ColliderRecord* other = p->a == &c ? p->b : p->a;
            if (other->body) other->body->rb->activate(true);
        }
        if (c.body) c.body->rb->activate(true);
    }

    void RefreshFilter(ColliderRecord& c) {
        if (c.standalone) {
            world->removeCollisionObject(c.standalone.get());
            world->addCollisionObject(c.standalone.get());
        } else if (c.body) {
            RebuildBody(*c.body);
        }
    }

    // Pushes one collider's moved transform into the world.
    void SyncCollider(ColliderRecord& c) {
        const int layer = c.object->layer();
        if (layer != c.layer) {
            c.layer = layer;
            c.collideMask = CollideRow(layer);
            RefreshFilter(c);
        }
        const uint64_t v = c.transform->version();
        if (v == c.version) return;
        c.version = v;
        Transform* parent = c.transform->parent();
        if (!c.body || parent != c.parent) {
            c.parent = parent;
            BodyRecord* nb = FindBody(c);
            if (nb != c.body) {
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
            if (!c.body) WakePartners(c);
            return;
        }
        if (BodyRecord* b = c.body) {
            btTransform local = TransformPose(*b->transform).inverseTimes(ColliderPose(*c.collider));
            if (NearlyEqual(local, c.local)) return;
            c.local = local;
            if (b->compound) {
                b->compound->updateChildTransform(c.child, local, true);
                b->rb->activate(true);
            } else {
                RebuildBody(*b);
            }
        }
    }

    // The shape's geometry changed (size, centre, scale, trigger flag).
    void Reshape(ColliderRecord& c) {
        BodyRecord* b = c.body;
        Detach(c);
        BuildShape(c);
        c.trigger = c.collider->isTrigger() && !c.controller;
        Attach(c, b ? b : FindBody(c));
    }

    void SyncAll() {
        for (BodyRecord* b : bodies)
            if (b->transform->version() != b->version) TeleportBody(*b);
        for (uint32_t i = 0; i < colliders.size(); ++i)
            if (ColliderRecord* c = colliders[i]) SyncCollider(*c);
    }

    // ---- pairs and events ----

    ColliderRecord* Other(const PairRecord& p, const ColliderRecord* c) { return p.a == c ? p.b : p.a; }

    static void DropKey(ColliderRecord& c, uint64_t key) {
        auto it = std::find(c.pairs.begin(), c.pairs.end(), key);
        if (it == c.pairs.end()) return;
        *it = c.pairs.back();
        c.pairs.pop_back();
    }

    void GatherContacts() {
        ++stepStamp;
        ends.clear();
        starts.clear();
        stays.clear();
        points.clear();
        const float offset = owner.contactOffset_;
        const int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const int np = m->getNumContacts();
            if (np == 0) continue;
            const btManifoldPoint& first = m->getContactPoint(0);
            ColliderRecord* c0 = Resolve(m->getBody0(), first.m_index0);
            ColliderRecord* c1 = Resolve(m->getBody1(), first.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->object->destroyPending() || c1->object->destroyPending()) continue;
            const bool trigger = c0->trigger || c1->trigger;
            const float threshold = trigger ? 0.0f : offset;
            bool touching = false;
            for (int p = 0; p < np && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= threshold;
            if (!touching) continue;

            // Side a is the collider created first.
            const bool swap = c1->collider->sequence() < c0->collider->sequence();
            ColliderRecord* a = swap ? c1 : c0;
            ColliderRecord* b = swap ? c0 : c1;
            const uint64_t key = PairKey(a->slot, b->slot);
            auto [slot, inserted] = pairs.Insert(key);
            PairRecord& pr = *slot;
            if (inserted) {
                pr.a = a;
                pr.b = b;
                pr.serial = nextSerial++;
                pr.trigger = trigger;
                a->pairs.push_back(key);
                b->pairs.push_back(key);
            } else if (pr.stamp == stepStamp) {
                continue;  // a second manifold of the same pair
            }
            pr.stamp = stepStamp;
            pr.trigger = trigger;

            PendingEvent e{inserted ? kStart : kStay, trigger, a->collider, b->collider, BodyOf(a), BodyOf(b),
                           a->collider, b->collider, key, pr.serial, removals, 0, 0, {}, {}, {}};
            if (!trigger) {
                e.points = static_cast<uint32_t>(points.size());
                Vector3 impulse{};
                // Manifold normals point from body1 to body0.
                const float toA = swap ? -1.0f : 1.0f;
                for (int p = 0; p < np; ++p) {
                    const btManifoldPoint& mp = m->getContactPoint(p);
                    Vector3 normal = FromBt(mp.m_normalWorldOnB) * toA;
                    Vector3 at = FromBt((mp.m_positionWorldOnA + mp.m_positionWorldOnB) * 0.5f);
                    points.push_back({at, normal, static_cast<float>(mp.getDistance())});
                    impulse += normal * static_cast<float>(mp.getAppliedImpulse());
                }
                for (uint32_t p = 0; p < static_cast<uint32_t>(np); ++p) {
                    ContactPoint cp = points[e.points + p];
                    cp.normal = -cp.normal;
                    points.push_back(cp);
                }
                e.count = static_cast<uint32_t>(np);
                e.impulseA = impulse;
                e.velocityA = SideVelocity(a);
                e.velocityB = SideVelocity(b);
            }
            (inserted ? starts : stays).push_back(e);
        }

        // Pairs not seen this step have ended.
        stale.clear();
        pairs.ForEach([&](uint64_t key, const PairRecord& pr) {
            if (pr.stamp != stepStamp) stale.push_back(key);
        });
        std::sort(stale.begin(), stale.end());
        for (uint64_t key : stale) {
            PairRecord pr = *pairs.Find(key);
            pairs.Erase(key);
            DropKey(*pr.a, key);
            DropKey(*pr.b, key);
            ends.push_back(EndEvent(pr, key));
        }
    }

    PendingEvent EndEvent(const PairRecord& pr, uint64_t key) const {
        return {kEnd, pr.trigger, pr.a->collider, pr.b->collider, BodyOf(pr.a), BodyOf(pr.b), pr.a->collider,
                pr.b->collider, key, pr.serial, removals, 0, 0, {}, {}, {}};
    }

    static RigidBody* BodyOf(const ColliderRecord* r) { return r->body ? r->body->body : nullptr; }

    bool StillOpen(const PendingEvent& e) const {
        const PairRecord* p = pairs.Find(e.key);
        return p && p->serial == e.serial;
    }

    template <typename Alive>
    void DeliverTrigger(const PendingEvent& e, Collider& self, RigidBody* selfBody, Collider& other, Alive& alive) {
        const EventType type = e.type;
        physics_detail::DeliverSide(self, selfBody, e.epoch, unloading, removals, alive, [&](Component& c) {
            if (type == kStart) {
                c.OnTriggerEnter(other);
            } else if (type == kStay) {
                c.OnTriggerStay(other);
            } else {
                c.OnTriggerExit(other);
            }
        });
    }

    template <typename Alive>
    void DeliverContact(const PendingEvent& e, Collider& self, RigidBody* selfBody, Collider& other,
                        RigidBody* otherBody, std::span<const ContactPoint> pts, Vector3 impulse,
                        Vector3 relativeVelocity, Alive& alive) {
        const EventType type = e.type;
        Contact contact;
        contact.thisCollider = &self;
        contact.collider = &other;
        contact.body = removals == e.epoch ? otherBody : other.attachedBody();
        contact.points = pts;
        contact.impulse = impulse;
        contact.relativeVelocity = relativeVelocity;
        uint32_t seen = removals;
        physics_detail::DeliverSide(self, selfBody, e.epoch, unloading, removals, alive, [&](Component& c) {
            if (removals != seen) {
                seen = removals;
                contact.body = other.attachedBody();
            }
            if (type == kStart) {
                c.OnContactStart(contact);
            } else if (type == kStay) {
                c.OnContactStay(contact);
            } else {
                c.OnContactEnd(contact);
            }
        });
    }

    // Delivers one event to both sides. alive() is asked before every call: the pair must still
    // be open (ends excepted) and both colliders must still exist.
    void Deliver(const PendingEvent& e, const std::vector<ContactPoint>& pts) {
        auto live = [&] {
            if (removals == e.epoch) return true;
            return e.a.Get() && e.b.Get() && (e.type == kEnd || StillOpen(e));
        };
        if (!live()) return;
        Collider& a = *e.rawA;
        Collider& b = *e.rawB;
        std::span<const ContactPoint> viewA, viewB;
        if (e.count > 0) {
            viewA = std::span<const ContactPoint>(pts.data() + e.points, e.count);
            viewB = std::span<const ContactPoint>(pts.data() + e.points + e.count, e.count);
        }
        if (e.trigger) {
            DeliverTrigger(e, a, e.bodyA, b, live);
            if (live()) DeliverTrigger(e, b, e.bodyB, a, live);
        } else {
            DeliverContact(e, a, e.bodyA, b, e.bodyB, viewA, e.impulseA, e.velocityB - e.velocityA, live);
            if (live()) DeliverContact(e, b, e.bodyB, a, e.bodyA, viewB, -e.impulseA, e.velocityA - e.velocityB, live);
        }
    }

    void DeliverAll() {
        // Ends raised by removals inside these calls are delivered by the removals themselves;
        // these lists are only read here.
        for (const PendingEvent& e : ends) Deliver(e, points);
        for (const PendingEvent& e : starts) Deliver(e, points);
        for (const PendingEvent& e : stays) Deliver(e, points);
    }

    // Ends every open pair of the collider at once, delivering the end calls after the world's
    // own structures are consistent again.
    void EndPairsOf(ColliderRecord& c, std::vector<PendingEvent>& out) {
        ++removals;
        std::vector<uint64_t> keys;
        keys.swap(c.pairs);
        std::sort(keys.begin(), keys.end());
        for (uint64_t key : keys) {
            const PairRecord* found = pairs.Find(key);
            if (!found) continue;
            PairRecord pr = *found;
            pairs.Erase(key);
            ColliderRecord* other = Other(pr, &c);
            DropKey(*other, key);
            if (other->body) other->body->rb->activate(true);
            out.push_back(EndEvent(pr, key));
        }
    }

    // ---- queries ----

    bool HitTriggers(QueryTriggers q) const {
        return q == QueryTriggers::UseGlobal ? owner.queriesHitTriggers_ : q == QueryTriggers::Collide;
    }

    // Queries read the object's layer as it is now, even before the world has seen a change.
    static bool Accept(const ColliderRecord* r, LayerMask mask, bool triggers) {
        return r && mask.Contains(r->object->layer()) && (triggers || !r->trigger) && !r->object->destroyPending();
    }

    static bool AcceptObject(const btCollisionObject* o, LayerMask mask, bool triggers) {
        if (!o) return false;
        if (o->getUserIndex() == kBodyObject) return !static_cast<const BodyRecord*>(o->getUserPointer())->solids.empty();
        if (o->getUserIndex() == kColliderObject)
            return Accept(static_cast<const ColliderRecord*>(o->getUserPointer()), mask, triggers);
        return false;
    }

    struct RayCallback : btCollisionWorld::RayResultCallback {
        LayerMask mask;
        bool triggers;
        bool all;
        const btCollisionObject* skip = nullptr;
        using Hit = RayHitScratch;
        Hit best{nullptr, 1, {}};
        std::vector<Hit>* hits = nullptr;

        RayCallback(LayerMask m, bool t, bool a) : mask(m), triggers(t), all(a) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != skip && AcceptObject(o, mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRecord* c = Resolve(r.m_collisionObject, child);
            if (!Accept(c, mask, triggers)) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (all) {
                hits->push_back({c, r.m_hitFraction, n});
                m_collisionObject = r.m_collisionObject;
                return m_closestHitFraction;  // keep looking along the whole ray
            }
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = {c, r.m_hitFraction, n};
            return r.m_hitFraction;
        }
    };

    struct OverlapCallback : btCollisionWorld::ContactResultCallback {
        Impl& impl;
        const btCollisionObject* query;
        LayerMask mask;
        bool triggers;
        std::vector<Collider*>& out;
        OverlapCallback(Impl& i, const btCollisionObject* q, LayerMask m, bool t, std::vector<Collider*>& o)
            : impl(i), query(q), mask(m), triggers(t), out(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
            auto* c = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
            if (!Accept(c, mask, triggers) || c->stamp == impl.queryStamp) return 0;
            c->stamp = impl.queryStamp;
            out.push_back(c->collider);
            return 0;
        }
    };

    int Overlap(btCollisionShape& shape, const btTransform& pose, std::vector<Collider*>& out, LayerMask mask,
                QueryTriggers q) {
        out.clear();
        btCollisionObject probe;
        probe.setCollisionShape(&shape);
        probe.setWorldTransform(pose);
        ++queryStamp;
        OverlapCallback cb(*this, &probe, mask, HitTriggers(q), out);
        world->contactTest(&probe, cb);
        std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->sequence() < b->sequence(); });
        return static_cast<int>(out.size());
    }
};

// ---- the public face ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    engine.sceneUnloaded.Add([this](Scene&) { impl_->unloading = nullptr; }, this);
}

PhysicsWorld::~PhysicsWorld() { engine_.sceneUnloaded.RemoveOwner(this); }

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
    impl_->world->setGravity(ToBt(g));
    for (BodyRecord* b : impl_->bodies) b->rb->activate(true);
}

void PhysicsWorld::SetDefaultContactOffset(float offset) {
    if (offset > 0.0f && std::isfinite(offset)) contactOffset_ = offset;
}

size_t PhysicsWorld::openPairCount() const { return impl_->pairs.size(); }

void PhysicsWorld::SceneUnloading(Scene& scene) { impl_->unloading = &scene; }

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

void PhysicsWorld::StepPhysics(float dt) {
    Impl& w = *impl_;
    w.unloading = nullptr;
    if (!(dt > 0.0f)) return;
    if (dt != w.lastStep) {
        w.lastStep = dt;
        for (BodyRecord* b : w.bodies) Impl::ApplyDamping(*b, dt);
    }
    w.SyncAll();
    for (BodyRecord* b : w.bodies) {
        b->movedThisStep = false;
        if (!b->hasMovePosition && !b->hasMoveRotation) continue;
        btTransform t = b->rb->getWorldTransform();
        if (b->hasMovePosition) t.setOrigin(b->movePosition);
        if (b->hasMoveRotation) t.setRotation(b->moveRotation);
        b->hasMovePosition = b->hasMoveRotation = false;
        b->movedThisStep = true;
        b->rb->setWorldTransform(t);
        if (!b->body->isKinematic()) {
            // A dynamic body is placed there and keeps its velocity.
            b->rb->setInterpolationWorldTransform(t);
            b->rb->activate(true);
        }
    }
    w.world->stepSimulation(dt, 0, dt);

    for (BodyRecord* b : w.bodies) {
        btRigidBody& rb = *b->rb;
        if (rb.isKinematicObject() ? !b->movedThisStep : !rb.isActive()) continue;
        const btTransform& t = rb.getWorldTransform();
        b->transform->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        b->version = b->transform->version();
        Access::StoredVelocity(*b->body) = FromBt(rb.getLinearVelocity());
        Access::StoredAngularVelocity(*b->body) = FromBt(rb.getAngularVelocity()) * kRad2Deg;
        for (ColliderRecord* c : b->solids)
            if (c->transform == b->transform) c->version = b->version;
    }
    w.GatherContacts();
    w.DeliverAll();
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& w = *impl_;
    if (Access::Record(c)) return;
    auto* r = new ColliderRecord();
    r->collider = &c;
    r->transform = &c.transform();
    r->object = &c.object();
    r->controller = c.Type().IsA(CharacterController::StaticType());
    r->trigger = c.isTrigger() && !r->controller;
    r->layer = c.object().layer();
    r->collideMask = CollideRow(r->layer);
    r->slot = w.colliders.Acquire();
    w.colliders[r->slot] = r;
    Access::Record(c) = r;
    Access::World(c) = this;
    w.BuildShape(*r);
    w.Attach(*r, w.FindBody(*r));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    Impl& w = *impl_;
    ColliderRecord* r = Access::Record(c);
    if (!r) return;
    std::vector<Impl::PendingEvent> ends;
    w.EndPairsOf(*r, ends);
    w.Detach(*r);
    w.colliders[r->slot] = nullptr;
    w.colliders.Release(r->slot);
    Access::Record(c) = nullptr;
    Access::World(c) = nullptr;
    delete r;
    static const std::vector<ContactPoint> none;
    for (const auto& e : ends) w.Deliver(e, none);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    Impl& w = *impl_;
    ColliderRecord* r = Access::Record(c);
    if (!r) return;
    // A collider that turns into a trigger (or back) starts its pairs afresh.
    std::vector<Impl::PendingEvent> ends;
    if (r->trigger != (c.isTrigger() && !r->controller)) w.EndPairsOf(*r, ends);
    w.Reshape(*r);
    static const std::vector<ContactPoint> none;
    for (const auto& e : ends) w.Deliver(e, none);
}

void PhysicsWorld::AddBody(RigidBody& body) {
    Impl& w = *impl_;
    if (Access::Record(body)) return;
    auto* b = new BodyRecord();
    b->body = &body;
    b->transform = &body.transform();
    b->object = &body.object();
    btRigidBody::btRigidBodyConstructionInfo info(body.mass(), nullptr, &w.emptyShape);
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(kBodyObject);
    btTransform pose = TransformPose(*b->transform);
    b->rb->setWorldTransform(pose);
    b->rb->setInterpolationWorldTransform(pose);
    b->version = b->transform->version();
    b->index = w.bodies.size();
    w.bodies.push_back(b);
    Access::Record(body) = b;
    Access::World(body) = this;
    w.ApplySettings(*b);
    w.world->addRigidBody(b->rb.get());
    if (!body.isKinematic()) {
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
    ++w.removals;
    Access::StoredVelocity(body) = FromBt(b->rb->getLinearVelocity());
    Access::StoredAngularVelocity(body) = FromBt(b->rb->getAngularVelocity()) * kRad2Deg;
    std::vector<ColliderRecord*> attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRecord* c : attached) w.Detach(*c);
    w.world->removeRigidBody(b->rb.get());
    BodyRecord* last = w.bodies.back();
    w.bodies[b->index] = last;
    last->index = b->index;
    w.bodies.pop_back();
    Access::Record(body) = nullptr;
    Access::World(body) = nullptr;
    // The colliders go to the next body up, or become static.
    for (ColliderRecord* c : attached) w.Attach(*c, w.FindBody(*c));
    delete b;
}

void PhysicsWorld::BodyChanged(RigidBody& body) {
    BodyRecord* b = Access::Record(body);
    if (!b) return;
    impl_->RebuildBody(*b);
}

void PhysicsWorld::PushBodyPose(RigidBody& body) {
    BodyRecord* b = Access::Record(body);
    if (!b) return;
    impl_->TeleportBody(*b);
    std::vector<ColliderRecord*> attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRecord* c : attached) impl_->SyncCollider(*c);
}

void PhysicsWorld::WakeBody(RigidBody& body) {
    if (BodyRecord* b = Access::Record(body)) b->rb->activate(true);
}

// ---- queries ----

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    hit = RaycastHit{};
    float len = direction.Length();
    if (!(len > kNormalizeEpsilon) || !(maxDistance > 0.0f)) return false;
    maxDistance = std::min(maxDistance, kMaxRayLength);
    Vector3 d = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
    Impl::RayCallback cb(mask, impl_->HitTriggers(triggers), false);
    impl_->world->rayTest(from, to, cb);
    if (!cb.best.collider) return false;
    hit.collider = cb.best.collider->collider;
    hit.distance = static_cast<float>(cb.best.fraction) * maxDistance;
    hit.point = origin + d * hit.distance;
    hit.normal = FromBt(cb.best.normal.normalized());
    return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             LayerMask mask, QueryTriggers triggers) {
    hits.clear();
    float len = direction.Length();
    if (!(len > kNormalizeEpsilon) || !(maxDistance > 0.0f)) return 0;
    maxDistance = std::min(maxDistance, kMaxRayLength);
    Vector3 d = direction / len;
    std::vector<RayHitScratch>& found = impl_->rayHits;
    found.clear();
    Impl::RayCallback cb(mask, impl_->HitTriggers(triggers), true);
    cb.hits = &found;
    impl_->world->rayTest(ToBt(origin), ToBt(origin + d * maxDistance), cb);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    for (const auto& f : found) {
        RaycastHit h;
        h.collider = f.collider->collider;
        h.distance = static_cast<float>(f.fraction) * maxDistance;
        h.point = origin + d * h.distance;
        h.normal = FromBt(f.normal.normalized());
        hits.push_back(h);
    }
    return static_cast<int>(hits.size());
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                QueryTriggers triggers) {
    btSphereShape shape(std::max(radius, 1.0e-4f));
    return impl_->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), out, mask, triggers);
}

int PhysicsWorld::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, std::vector<Collider*>& out,
                                 LayerMask mask, QueryTriggers triggers) {
    Vector3 axis = point1 - point0;
    float length = axis.Length();
    Quaternion rot = length > kNormalizeEpsilon ? Quaternion::FromToRotation(Vector3::Up(), axis / length)
                                                : Quaternion::Identity();
    btCapsuleShape shape(std::max(radius, 1.0e-4f), length);
    return impl_->Overlap(shape, btTransform(ToBt(rot), ToBt((point0 + point1) * 0.5f)), out, mask, triggers);
}

int PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, std::vector<Collider*>& out,
                             LayerMask mask, QueryTriggers triggers) {
    Collider::Geometry g;
    g.shape = Collider::Shape::Box;
    g.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    std::unique_ptr<btCollisionShape> shape = MakeShape(g);
    return impl_->Overlap(*shape, btTransform(ToBt(rotation), ToBt(center)), out, mask, triggers);
}

// ---- character controllers ----

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const ColliderRecord* me;
    uint32_t row;
    btVector3 direction;
    SweepCallback(const btCollisionObject* s, const ColliderRecord* r, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(s), me(r), row(r->collideMask),
          direction((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return false;
        Side s = Describe(o);
        if (!s.valid || !s.detect) return false;
        return (row & s.layerBits) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = Resolve(r.m_hitCollisionObject, child);
        if (!c || c->trigger || c->object->destroyPending() || !Layers::Collides(me->layer, c->layer))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the move leaves (or runs along) do not stop it, so a capsule resting on the
        // ground can still walk off.
        if (n.dot(direction) > -1.0e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

int PhysicsWorld::MoveController(CharacterController& cc, Vector3 motion, Vector3& displacement) {
    Impl& w = *impl_;
    displacement = {};
    ColliderRecord* r = Access::Record(cc);
    if (!r || !r->standalone) return kCollidedNone;
    w.SyncCollider(*r);
    r = Access::Record(cc);
    if (!r || !r->standalone) return kCollidedNone;
    auto* shape = static_cast<btConvexShape*>(r->shape.get());
    btTransform pose = ColliderPose(cc);
    btVector3 start = pose.getOrigin();
    btVector3 pos = start;
    btVector3 remaining = ToBt(motion);
    const float skin = std::max(cc.skinWidth(), 0.001f);
    const float groundCos = std::cos(Clamp(cc.slopeLimit(), 0.0f, 90.0f) * kDeg2Rad);
    int flags = kCollidedNone;
    for (int iteration = 0; iteration < 4; ++iteration) {
        btScalar len = remaining.length();
        if (len < 1.0e-6f) break;
        btVector3 to = pos + remaining;
        SweepCallback cb(r->standalone.get(), r, pos, to);
        w.world->convexSweepTest(shape, btTransform(pose.getRotation(), pos), btTransform(pose.getRotation(), to), cb, 0);
        if (!cb.hasHit()) {
            pos = to;
            break;
        }
        btVector3 dir = remaining / len;
        btScalar travel = std::max<btScalar>(0, len * cb.m_closestHitFraction - skin);
        pos += dir * travel;
        btVector3 n = cb.m_hitNormalWorld.normalized();
        if (n.y() >= groundCos) {
            flags |= kCollidedBelow;
        } else if (n.y() <= -groundCos) {
            flags |= kCollidedAbove;
        } else {
            flags |= kCollidedSides;
        }
        btVector3 rest = dir * (len - travel);
        remaining = rest - n * rest.dot(n);
    }
    displacement = FromBt(pos - start);
    if (displacement.SqrLength() > 0.0f) {
        Transform& t = cc.transform();
        t.SetPosition(t.position() + displacement);
        r->standalone->setWorldTransform(ColliderPose(cc));
        w.world->updateSingleAabb(r->standalone.get());
        r->version = t.version();
    }
    return flags;
}

}  // namespace host
