// The 3D world's character sweep: a character controller's move, carried out as up to four
// sweeps of its capsule, each sliding along the surface the last one stopped at.
#include <algorithm>
#include <cmath>

#include "host/core/SceneObject.h"
#include "host/physics/CharacterController.h"
#include "host/physics/WorldImpl.h"

namespace host {

using Access = PhysicsWorldAccess;

namespace {

// Filtering happens twice: needsCollision drops whole objects by their combined bits, and
// addSingleResult then checks the one collider that was hit. Returning m_closestHitFraction
// unchanged ignores a hit without shortening the sweep, so something behind it can still be found.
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
        physics3d::Side s = physics3d::Describe(o);
        if (!s.valid || !s.detect) return false;
        return (row & s.layerBits) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = physics3d::Resolve(r.m_hitCollisionObject, child);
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
    // The record is fetched and checked again instead of trusting the pointer and standalone
    // object seen before the sync.
    r = Access::Record(cc);
    if (!r || !r->standalone) return kCollidedNone;
    auto* shape = static_cast<btConvexShape*>(r->shape.get());
    btTransform pose = physics3d::ColliderPose(cc);
    btVector3 start = pose.getOrigin();
    btVector3 pos = start;
    btVector3 remaining = ToBt(motion);
    const float skin = std::max(cc.skinWidth(), 0.001f);
    // A slope limit of 45 gives about 0.707: a hit normal with y of 0.707 or more is ground,
    // -0.707 or less is ceiling, and the rest are sides.
    const float groundCos = std::cos(Clamp(cc.slopeLimit(), 0.0f, 90.0f) * kDeg2Rad);
    int flags = kCollidedNone;
    for (int iteration = 0; iteration < 4; ++iteration) {
        btScalar len = remaining.length();
        // This also guards the division by len below and the normalising of the direction in the
        // callback.
        if (len < 1.0e-6f) break;
        btVector3 to = pos + remaining;
        SweepCallback cb(r->standalone.get(), r, pos, to);
        w.world->convexSweepTest(shape, btTransform(pose.getRotation(), pos), btTransform(pose.getRotation(), to), cb, 0);
        if (!cb.hasHit()) {
            pos = to;
            break;
        }
        btVector3 dir = remaining / len;
        // Stops one skin short of the surface. With len 1, a hit at 0.5 and skin 0.08, travel is
        // 0.42 and 0.58 is left to slide. The floor of 0 keeps a hit closer than the skin from
        // pushing the capsule backwards.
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
        // Removes the part that goes into the surface: (0.5,-0.5,0) left over on a floor with
        // normal (0,1,0) becomes (0.5,0,0).
        remaining = rest - n * rest.dot(n);
    }
    displacement = FromBt(pos - start);
    if (displacement.SqrLength() > 0.0f) {
        Transform& t = cc.transform();
        // The sweep moved the capsule's centre, so only the difference is added to the transform.
        // The version is read after this change, when the collision object has been placed to
        // match.
        t.SetPosition(t.position() + displacement);
        r->standalone->setWorldTransform(physics3d::ColliderPose(cc));
        w.world->updateSingleAabb(r->standalone.get());
        r->version = t.version();
    }
    return flags;
}

}  // namespace host
