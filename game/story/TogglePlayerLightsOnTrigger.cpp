/*
 * Finds lights by name below a matching collider's own transform and switches their Light
 * components, off at entry and on at exit, each under its own flag. The exit restores no earlier
 * state: a listed light comes on even if it was off before.
 */
#include "game/story/TogglePlayerLightsOnTrigger.h"

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/render/Light.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(TogglePlayerLightsOnTrigger, 0) {
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, lightChildNames);
    HOST_FIELD(t, turnOffOnEnter);
    HOST_FIELD(t, turnOnOnExit);
}

void TogglePlayerLightsOnTrigger::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(playerTag) && turnOffOnEnter) SetLights(&other.transform(), false);
}

void TogglePlayerLightsOnTrigger::OnTriggerExit(Collider& other) {
    if (other.CompareTag(playerTag) && turnOnOnExit) SetLights(&other.transform(), true);
}

void TogglePlayerLightsOnTrigger::SetLights(Transform* player, bool on) {
    if (!player) return;
    for (const std::string& name : lightChildNames) {
        // A name that is empty, not found or without a Light is passed over, and the rest are
        // still switched.
        if (name.empty()) continue;
        Transform* child = player->Find(name);
        if (!child) continue;
        if (Light* light = child->object().GetComponent<Light>()) light->SetEnabled(on);
    }
}

}  // namespace game
