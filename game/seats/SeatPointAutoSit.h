// A simple seat trigger: the player who walks in loses the controls, its body stands still and
// the sit animation starts (a trigger or a state). It starts no sequence and does not move the
// character.
#pragma once

#include <string>
#include <vector>

#include "host/core/Component.h"

namespace game {

class SeatPointAutoSit : public host::Component {
    HOST_COMPONENT(SeatPointAutoSit, host::Component)

    std::string playerTag = "Player";
    bool oneShot = true;
    bool useTrigger = true;  // set a trigger rather than play a state
    std::string sitTriggerOrState = "Player_sitdown";
    std::vector<host::Ref<host::Component>> extraToDisable;
    bool freezeRigidbody = true;

    bool used() const { return _used; }

    void OnTriggerEnter(host::Collider& other) override;

private:
    bool _used = false;
};

}  // namespace game
