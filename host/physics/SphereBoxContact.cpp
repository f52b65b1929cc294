#include "host/physics/SphereBoxContact.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace host::physics3d {

namespace {

// Below this distance from the box's core the direction to the centre is not trusted and the
// centre counts as inside.
constexpr btScalar kInsideCore = 1.0e-6f;

}  // namespace

SphereBoxTouch TouchSphereBox(const btVector3& centre, btScalar radius, const btTransform& box,
                              const btVector3& halfExtents, btScalar margin) {
    const btVector3 local = box.invXform(centre);
    btVector3 core = halfExtents - btVector3(margin, margin, margin);
    core.setMax(btVector3(0, 0, 0));
    btVector3 nearest = local;
    nearest.setMax(-core);
    nearest.setMin(core);
    const btVector3 out = local - nearest;
    const btScalar outside = out.length();

    btVector3 normal, onBox;
    btScalar distance;
    if (outside > kInsideCore) {
        // Outside the core: the nearest point of the rounded box lies a margin out from the core.
        normal = out / outside;
        onBox = nearest + normal * margin;
        distance = outside - margin - radius;
    } else {
        // Inside: out through the face nearest to the centre.
        int axis = 0;
        btScalar least = halfExtents[0] - std::fabs(local[0]);
        for (int i = 1; i < 3; ++i) {
            const btScalar d = halfExtents[i] - std::fabs(local[i]);
            if (d < least) {
                least = d;
                axis = i;
            }
        }
        const btScalar side = local[axis] < 0 ? -1 : 1;
        normal = btVector3(0, 0, 0);
        normal[axis] = side;
        onBox = local;
        onBox[axis] = side * halfExtents[axis];
        distance = -least - radius;
    }
    return {box.getBasis() * normal, box * onBox, distance};
}

namespace {

// One sphere-box pair. Results are given as the library's algorithms give them, in the order of
// the two objects it is called with: the normal on the second object pointing towards the first,
// the point on the second, the distance (negative for overlap).
class SphereBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    SphereBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                       const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(ci, a, b), manifold_(ci.m_manifold) {}

    ~SphereBoxAlgorithm() override {
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
            ownManifold_ = true;
        }
        result->setPersistentManifold(manifold_);

        const bool sphereFirst = a->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* sphereSide = sphereFirst ? a : b;
        const btCollisionObjectWrapper* boxSide = sphereFirst ? b : a;
        const auto* sphere = static_cast<const btSphereShape*>(sphereSide->getCollisionShape());
        const auto* box = static_cast<const btBoxShape*>(boxSide->getCollisionShape());
        const btVector3 centre = sphereSide->getWorldTransform().getOrigin();
        const btScalar radius = sphere->getRadius();
        const SphereBoxTouch t =
            TouchSphereBox(centre, radius, boxSide->getWorldTransform(), box->getHalfExtentsWithMargin(), box->getMargin());

        if (t.distance <= manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
            const int before = manifold_->getNumContacts();
            if (sphereFirst) {
                result->addContactPoint(t.normal, t.pointOnBox, t.distance);
            } else {
                result->addContactPoint(-t.normal, centre - t.normal * radius, t.distance);
            }
            // A manifold of its own holds this pair's one point: a point that did not take the
            // place of the one held (a sphere that rolled on) replaces it.
            if (ownManifold_ && manifold_->getNumContacts() > before && before > 0) {
                for (int i = before - 1; i >= 0; --i) manifold_->removeContactPoint(i);
            }
        }
        if (ownManifold_) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    }

private:
    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
};

struct SphereBoxCreate final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxAlgorithm));
        return new (memory) SphereBoxAlgorithm(ci, a, b);
    }
};

}  // namespace

void UseSphereBoxContacts(btCollisionDispatcher& dispatcher) {
    // Holds no state, so one serves every dispatcher.
    static SphereBoxCreate create;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &create);
}

}  // namespace host::physics3d
