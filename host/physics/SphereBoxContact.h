// Internal to host/physics: the contact of a sphere with a box, and the collision algorithm that
// gives the 3D world's sphere-box pairs that contact instead of the library's general convex test.
//
// The shapes are taken as the world builds them: a sphere is its radius about its centre; a box
// holds its margin inside its half extents, so its faces lie at the half extents and its edges and
// corners are rounded by the margin (the box's inner core grown by the margin), which is the
// surface the general test finds too. A pair gets one contact point, on the box's surface at the
// point nearest the sphere's centre; a centre inside the core is pushed out through the face it is
// nearest to. A sphere rolling on a box keeps that one point, where the general test left the
// points of the last few steps in the pair's manifold for the solver to work through.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace host::physics3d {

struct SphereBoxTouch {
    btVector3 normal;      // world; from the box towards the sphere's centre
    btVector3 pointOnBox;  // world; on the box's surface
    btScalar distance;     // between the surfaces; negative when they overlap
};

// The sphere (centre and radius, world) against the box (pose, half extents with the margin,
// margin).
SphereBoxTouch TouchSphereBox(const btVector3& centre, btScalar radius, const btTransform& box,
                              const btVector3& halfExtents, btScalar margin);

// Lets `dispatcher` find sphere-box and box-sphere pairs with TouchSphereBox. Closest-point
// queries (contact tests) keep the general test.
void UseSphereBoxContacts(btCollisionDispatcher& dispatcher);

}  // namespace host::physics3d
