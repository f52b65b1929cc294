// Switches named lights on the player off while the player is inside this volume and back on
// when it leaves.
#pragma once

#include <string>
#include <vector>

#include "host/core/Component.h"

namespace game {

class TogglePlayerLightsOnTrigger : public host::Component {
    HOST_COMPONENT(TogglePlayerLightsOnTrigger, host::Component)

    std::string playerTag = "Player";
    // Exact child names (or relative paths) below the entering collider's object.
    std::vector<std::string> lightChildNames{"Spot Light (3)", "Spot Light (4)"};
    bool turnOffOnEnter = true;
    bool turnOnOnExit = true;

    void SetLights(host::Transform* player, bool on);

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
};

}  // namespace game
