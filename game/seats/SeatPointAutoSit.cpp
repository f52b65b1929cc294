/*
 * A collider tagged `playerTag` entering the trigger sets off the whole reaction in one call:
 * controls off, body stilled, sit animation started, and `_used` set last. Nothing here switches
 * any of it back on.
 */
#include "game/seats/SeatPointAutoSit.h"

#include "game/player/PlayerController.h"
#include "host/anim/Animator.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(SeatPointAutoSit, 0) {
    using S = SeatPointAutoSit;
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, oneShot);
    HOST_FIELD(t, useTrigger);
    HOST_FIELD(t, sitTriggerOrState);
    HOST_FIELD(t, extraToDisable);
    HOST_FIELD(t, freezeRigidbody);
    t.Field("used", &S::_used);
}

void SeatPointAutoSit::OnTriggerEnter(Collider& other) {
    if (!other.object().CompareTag(playerTag)) return;
    if (oneShot && _used) return;
    // The player's root: the object of the collider's body, else the collider's root.
    RigidBody* attached = other.attachedBody();
    // The tag is tested on the collider's own object but the components are looked up on this one,
    // so a tagged child collider still reaches the controller on its body's object.
    SceneObject& root = attached ? attached->object() : other.transform().root()->object();

    if (PlayerController* pc = root.GetComponent<PlayerController>()) {
        pc->HideAimLine();
        pc->StopAllRoutines();
        pc->SetEnabled(false);
    }
    for (const Ref<Component>& c : extraToDisable)
        if (Component* comp = c.Get()) comp->SetEnabled(false);
    if (freezeRigidbody) {
        if (RigidBody* body = root.GetComponent<RigidBody>()) {
            body->SetVelocity(Vector3::Zero());
            body->SetAngularVelocity(Vector3::Zero());
            body->SetKinematic(true);
        }
    }
    if (Animator* a = root.GetComponentInChildren<Animator>(true); a && !sitTriggerOrState.empty()) {
        if (useTrigger) {
            a->SetTrigger(sitTriggerOrState);
        } else {
            a->Play(sitTriggerOrState, 0, 0.0f);
        }
    }
    // Set even when no controller, body or animator was found: with `oneShot`, the first tagged
    // entry spends the seat.
    _used = true;
}

}  // namespace game
