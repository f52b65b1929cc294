/*
 * Turns a tagged collider entering the head volume into a press; repeated entries are passed on
 * too, and ButtonDoor itself ignores them until its reset.
 */
#include "game/mechanisms/PlayerHeadButtonTrigger.h"

#include "game/mechanisms/ButtonCage.h"
#include "game/mechanisms/ButtonDoor.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PlayerHeadButtonTrigger, 0) {
    HOST_FIELD(t, buttonTag);
}

void PressDoorAndCage(SceneObject& buttonObject) {
    if (auto* door = buttonObject.GetComponentInParent<ButtonDoor>()) door->StartDoorMove();
    if (auto* cage = buttonObject.GetComponentInParent<ButtonCage>()) cage->StartCageMove();
}

void PlayerHeadButtonTrigger::OnTriggerEnter(Collider& other) {
    // The tag is tested on the entering collider, not on its parents.
    if (!other.CompareTag(buttonTag)) return;
    PressDoorAndCage(other.object());
}

}  // namespace game
