// The 3D world's queries: rays and overlap tests against the colliders in the world. Objects
// waiting for destruction are left out; layers are read as they are now, even before the world
// has seen a change.
#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/physics/WorldImpl.h"

namespace host {

namespace {

// Used twice by the overlap test: as the threshold up to which Bullet is asked for near contacts,
// and again on each reported point. A gap of 0.000005 counts as touching, a gap of 0.00002 does
// not.
constexpr btScalar kTouchingDistance = 1e-5f;

// Queries read the object's layer as it is now, even before the world has seen a change.
bool Accept(const ColliderRecord* r, LayerMask mask, bool triggers) {
    // The null test comes first because callers hand over whatever the hit led to, which may be no
    // record.
    return r && mask.Contains(r->object->layer()) && (triggers || !r->trigger) && !r->object->destroyPending();
}

// The coarse gate, run on a whole collision object before its shapes are tested. Passing here does
// not make a hit: the callbacks run Accept again on the collider that was met.
bool AcceptObject(const btCollisionObject* o, LayerMask mask, bool triggers) {
    if (!o) return false;
    // A body's solids can lie on different layers, so the mask cannot be settled here. A body
    // without solids has nothing to hit.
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
    using Hit = physics3d::RayHitScratch;
    // A null collider means no hit so far; fraction 1 is the far end of the ray.
    Hit best{nullptr, 1, {}};
    std::vector<Hit>* hits = nullptr;

    RayCallback(LayerMask m, bool t, bool a) : mask(m), triggers(t), all(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != skip && AcceptObject(o, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound body Bullet puts the child's index in m_triangleIndex; -1 tells Resolve
        // that no child is known.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = physics3d::Resolve(r.m_collisionObject, child);
        // Returning the unchanged fraction keeps a rejected hit from shortening the ray. With a
        // filtered collider at 0.2 and an accepted one at 0.5, the one at 0.5 is still found.
        if (!Accept(c, mask, triggers)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            hits->push_back({c, r.m_hitFraction, n});
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;  // keep looking along the whole ray
        }
        // Lowering the limit makes Bullet pass over anything farther: after a hit at 0.6, one at
        // 0.3 replaces it and one at 0.8 is not taken.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = {c, r.m_hitFraction, n};
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    PhysicsWorld::Impl& impl;
    const btCollisionObject* query;
    LayerMask mask;
    bool triggers;
    std::vector<Collider*>& out;
    OverlapCallback(PhysicsWorld::Impl& i, const btCollisionObject* q, LayerMask m, bool t, std::vector<Collider*>& o)
        : impl(i), query(q), mask(m), triggers(t), out(o) {
        m_closestDistanceThreshold = kTouchingDistance;  // touching shapes are reported too
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Touching counts as overlapping. A shape resting exactly on another (the player's
        // ground check on the ground) is reported at a distance of a few rounding steps either
        // side of 0, depending on how the library's arithmetic was compiled (the desktop's and
        // the WebAssembly build's differ); a hundredth of a millimetre is well inside that.
        if (cp.getDistance() > kTouchingDistance) return 0;
        // Bullet may put the probe on either side of the pair, so the other side is found by
        // comparing with the query object.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
        // Inside a compound the wrapper holds the child shape that was met, so its user pointer
        // leads straight to that child's record, without the index a ray needs.
        auto* c = static_cast<ColliderRecord*>(other->getCollisionShape()->getUserPointer());
        // One pair can report several contact points; the stamp lets a collider into the list once
        // per query.
        if (!Accept(c, mask, triggers) || c->stamp == impl.queryStamp) return 0;
        c->stamp = impl.queryStamp;
        out.push_back(c->collider);
        return 0;
    }
};

}  // namespace

// Shared end of the three overlap calls. The probe lives on the stack and is never added to the
// world, so it only borrows the shape for this call.
int PhysicsWorld::Impl::Overlap(btCollisionShape& shape, const btTransform& pose, std::vector<Collider*>& out,
                                LayerMask mask, QueryTriggers q) {
    out.clear();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    // A new number makes the marks of earlier queries stale at once, with no walk over the records
    // to clear them.
    ++queryStamp;
    OverlapCallback cb(*this, &probe, mask, HitTriggers(q), out);
    world->contactTest(&probe, cb);
    // Creation order makes the result independent of the order in which Bullet visits the objects.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->sequence() < b->sequence(); });
    return static_cast<int>(out.size());
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    hit = RaycastHit{};
    float len = direction.Length();
    // Written as negated comparisons so that NaN is refused too, along with a zero direction and a
    // zero or negative distance.
    if (!(len > kNormalizeEpsilon) || !(maxDistance > 0.0f)) return false;
    // Keeps the end point finite when the caller passes an infinite distance.
    maxDistance = std::min(maxDistance, physics3d::kMaxRayLength);
    Vector3 d = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
    RayCallback cb(mask, impl_->HitTriggers(triggers), false);
    impl_->world->rayTest(from, to, cb);
    if (!cb.best.collider) return false;
    hit.collider = cb.best.collider->collider;
    // The fraction is of the capped length, whatever the direction's own length: with maxDistance
    // 10, a fraction of 0.25 gives 2.5.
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
    maxDistance = std::min(maxDistance, physics3d::kMaxRayLength);
    Vector3 d = direction / len;
    // Scratch kept between calls so its memory is reused.
    std::vector<physics3d::RayHitScratch>& found = impl_->rayHits;
    found.clear();
    RayCallback cb(mask, impl_->HitTriggers(triggers), true);
    // Must be set before the ray test, since the callback writes through this pointer when it
    // collects all hits.
    cb.hits = &found;
    impl_->world->rayTest(ToBt(origin), ToBt(origin + d * maxDistance), cb);
    // Hits arrive in no order along the ray; sorting by fraction puts the nearest first.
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
    // A zero or negative radius becomes a tiny sphere, which works as a point test.
    btSphereShape shape(std::max(radius, 1.0e-4f));
    return impl_->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), out, mask, triggers);
}

int PhysicsWorld::OverlapCapsule(Vector3 point0, Vector3 point1, float radius, std::vector<Collider*>& out,
                                 LayerMask mask, QueryTriggers triggers) {
    Vector3 axis = point1 - point0;
    float length = axis.Length();
    // Bullet's capsule stands along its local Y axis, so up is turned onto the segment. Coinciding
    // points give no direction to divide out; they keep the identity and act as a sphere.
    Quaternion rot = length > kNormalizeEpsilon ? Quaternion::FromToRotation(Vector3::Up(), axis / length)
                                                : Quaternion::Identity();
    // Bullet's height is the distance between the cap centres, without the caps: points 2 apart
    // with radius 0.5 make a capsule 3 long.
    btCapsuleShape shape(std::max(radius, 1.0e-4f), length);
    return impl_->Overlap(shape, btTransform(ToBt(rot), ToBt((point0 + point1) * 0.5f)), out, mask, triggers);
}

int PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, std::vector<Collider*>& out,
                             LayerMask mask, QueryTriggers triggers) {
    Collider::Geometry g;
    g.shape = Collider::Shape::Box;
    // The sign of an extent does not matter: (-1, 2, 3) tests the same box as (1, 2, 3).
    g.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    std::unique_ptr<btCollisionShape> shape = physics3d::MakeShape(g);
    return impl_->Overlap(*shape, btTransform(ToBt(rotation), ToBt(center)), out, mask, triggers);
}

}  // namespace host
