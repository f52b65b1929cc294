/*
 * Turns touches and swept segments into demolitions. The trigger and contact hooks and SliceAlong
 * all end in TrySliceAt, which finds the body, tests it and raises onSlice. The body's own
 * demolished flag is the only memory of a cut, so repeated stay calls do not cut it again.
 */
#include "host/packages/SliceBlade.h"

#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/packages/BreakableBody.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/PhysicsTypes.h"
#include "host/physics/RigidBody.h"

namespace host {

HOST_REGISTER_COMPONENT(SliceBlade, 0) {
    HOST_FIELD(t, sliceableLayers);
    HOST_FIELD(t, onSlice);
}

bool SliceBlade::TrySlice(Collider& other) { return TrySliceAt(other, transform().position()); }

bool SliceBlade::TrySliceAt(Collider& other, Vector3 at) {
    if (!isActiveAndEnabled()) return false;
    BreakableBody* body = other.object().GetComponent<BreakableBody>();
    if (!body)
        if (RigidBody* rb = other.attachedBody()) body = rb->object().GetComponent<BreakableBody>();
    if (!body || body->demolished() || !body->isActiveAndEnabled()) return false;
    if (!sliceableLayers.Contains(body->object().layer())) return false;
    body->DemolishAt(at);
    // DemolishAt returns nothing, so the flag is read back; onSlice is raised only for a cut that
    // took place.
    if (!body->demolished()) return false;
    onSlice.Invoke();
    return true;
}

int SliceBlade::SliceAlong(Vector3 from, Vector3 to, float radius) {
    // Written as a negation so that a NaN radius is refused too.
    if (!isActiveAndEnabled() || !(radius > 0.0f)) return 0;
    int cut = 0;
    const Vector3 along = to - from;
    const float lengthSq = Vector3::Dot(along, along);
    for (Collider* c : Physics::OverlapCapsule(from, to, radius, LayerMask::All(), QueryTriggers::Collide)) {
        // The cut point: the segment's point nearest to the collider's centre.
        const Vector3 centre = c->bounds().center;
        // From x = 0 to x = 4 with the centre at x = 3, k is 12 / 16 = 0.75 and the cut falls at x
        // = 3; a centre at x = 6 clamps to the end. A zero-length segment cuts at `from`.
        const float k = lengthSq > 0.0f ? Clamp01(Vector3::Dot(centre - from, along) / lengthSq) : 0.0f;
        // A body with several colliders counts once: the later ones find it already demolished.
        if (TrySliceAt(*c, from + along * k)) ++cut;
    }
    return cut;
}

void SliceBlade::OnContactStart(const Contact& contact) {
    if (contact.collider) TrySlice(*contact.collider);
}

void SliceBlade::OnContactStay(const Contact& contact) {
    if (contact.collider) TrySlice(*contact.collider);
}

}  // namespace host
