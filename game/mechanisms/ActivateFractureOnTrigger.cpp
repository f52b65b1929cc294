/*
 * Takes gravity off the breakable body at creation and hands both the 3D and the 2D trigger
 * callback to one wake step, which works on the body found at creation.
 */
#include "game/mechanisms/ActivateFractureOnTrigger.h"

#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ActivateFractureOnTrigger, 0) {
    HOST_FIELD(t, triggerTag);
    t.Field("body", &ActivateFractureOnTrigger::_body);
}

void ActivateFractureOnTrigger::OnCreate() {
    _body = GetComponent<BreakableBody>();
    if (BreakableBody* b = _body.Get())
        if (RigidBody* rb = b->rigidBody()) rb->SetUseGravity(false);
}

void ActivateFractureOnTrigger::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(triggerTag)) Wake();
}

void ActivateFractureOnTrigger::OnTriggerEnter2D(Collider2D& other) {
    if (other.CompareTag(triggerTag)) Wake();
}

void ActivateFractureOnTrigger::Wake() {
    BreakableBody* b = _body.Get();
    // Creation may have found no breakable body; a matching entry then does nothing.
    if (!b) return;
    b->Activate();
    if (RigidBody* rb = b->rigidBody()) rb->SetUseGravity(true);
}

}  // namespace game
