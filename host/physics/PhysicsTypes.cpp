/*
 * Resolves contacts and ray hits to scene objects, preferring the attached body over the collider;
 * also holds the box test and the material's reflected fields.
 */
#include "host/physics/PhysicsTypes.h"

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

HOST_DEFINE_RECORD(host::PhysicsMaterial, "PhysicsMaterial") {
    HOST_FIELD(r, friction);
    HOST_FIELD(r, bounciness);
}

namespace host {

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    // Faces count as inside; a negative extent puts lo above hi, so nothing is contained.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Without a body, collider must be non-null.
SceneObject& Contact::object() const { return body ? body->object() : collider->object(); }
Transform& Contact::transform() const { return object().transform(); }

RigidBody* RaycastHit::body() const { return collider ? collider->attachedBody() : nullptr; }

Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    RigidBody* b = collider->attachedBody();
    // A collider on a child object yields its body's transform, not the child's.
    return b ? &b->transform() : &collider->transform();
}

}  // namespace host
