/*
 * Filters enter and exit by tag, then passes the collider's own transform to SetLights, which
 * finds each listed child and enables or disables its Light component. The child objects
 * themselves stay active. Each direction has its own flag, so with turnOnOnExit off the lights
 * stay dark after the player leaves.
 */
#include "game/story/TogglePlayerLightsOnTrigger.h"

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/render/Light.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(TogglePlayerLightsOnTrigger, 0) {
    t.Field("playerTag", &TogglePlayerLightsOnTrigger::playerTag);
    t.Field("lightChildNames", &TogglePlayerLightsOnTrigger::lightChildNames);
    t.Field("turnOffOnEnter", &TogglePlayerLightsOnTrigger::turnOffOnEnter);
    t.Field("turnOnOnExit", &TogglePlayerLightsOnTrigger::turnOnOnExit);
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
        if (name.empty()) continue;
        Transform* child = player->Find(name);
        // A name that matches no child is passed over, so the remaining lights are still switched.
        if (!child) continue;
        if (Light* light = child->object().GetComponent<Light>()) light->SetEnabled(on);
    }
}

}  // namespace game
