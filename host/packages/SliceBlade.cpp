/*
 * Turns trigger and contact callbacks into cuts: each one goes through TrySlice, which finds the
 * breakable body, checks it and demolishes it at the blade's position.
 */
#include "host/packages/SliceBlade.h"

#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/packages/BreakableBody.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsTypes.h"
#include "host/physics/RigidBody.h"

namespace host {

HOST_REGISTER_COMPONENT(SliceBlade, 0) {
    t.Field("sliceableLayers", &SliceBlade::sliceableLayers);
    t.Field("onSlice", &SliceBlade::onSlice);
}

// Safe to call repeatedly for one body: the demolished flag stops later callbacks, so onSlice is
// not invoked twice for it. The body's own listeners run inside DemolishAt, before onSlice.
bool SliceBlade::TrySlice(Collider& other) {
    if (!isActiveAndEnabled()) return false;
    BreakableBody* body = other.object().GetComponent<BreakableBody>();
    if (!body)
        if (RigidBody* rb = other.attachedBody()) body = rb->object().GetComponent<BreakableBody>();
    if (!body || body->demolished() || !body->isActiveAndEnabled()) return false;
    if (!sliceableLayers.Contains(body->object().layer())) return false;
    body->DemolishAt(transform().position());
    if (!body->demolished()) return false;
    onSlice.Invoke();
    return true;
}

void SliceBlade::OnContactStart(const Contact& contact) {
    if (contact.collider) TrySlice(*contact.collider);
}

void SliceBlade::OnContactStay(const Contact& contact) {
    if (contact.collider) TrySlice(*contact.collider);
}

}  // namespace host
