// A reset volume: while the player stands in it, the interaction key takes the player back to
// the normal state and clears everything the abilities left in the world.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/Key.h"

namespace game {

class PlayerController;
class PlayerAbilityToggle;

class ResetPlayerModeOnE : public host::Component {
    HOST_COMPONENT(ResetPlayerModeOnE, host::Component)

    host::Key interactKey = host::Key::E;
    host::Ref<PlayerController> playerRef;
    std::string playerTag = "Player";
    host::Ref<PlayerAbilityToggle> abilityToggle;

    void ForceBackToNormalAndClearAllMechanics();
    void ResetAbilityLights();

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    void OnFrame() override;

private:
    bool _inside = false;  // the player is in the volume
};

}  // namespace game
