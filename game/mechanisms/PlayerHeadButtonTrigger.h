// On the player's head volume: a collider tagged `buttonTag` entering it presses the door and
// the cage found on that collider's object or its parents.
#pragma once

#include <string>

#include "host/core/Component.h"

namespace game {

class PlayerHeadButtonTrigger : public host::Component {
    HOST_COMPONENT(PlayerHeadButtonTrigger, host::Component)

    std::string buttonTag = "DoorButton";

    void OnTriggerEnter(host::Collider& other) override;
};

// Presses the first ButtonDoor and then the first ButtonCage on `buttonObject` or its parents;
// either may be absent. The head volume and the paper airplane both press through this.
void PressDoorAndCage(host::SceneObject& buttonObject);

}  // namespace game
