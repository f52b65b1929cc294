// A reload volume (a fall zone, a death zone): when the player enters it, the checkpoint
// service takes the player back to the last checkpoint by reloading its scene. An optional delay
// (game time) comes first; `triggerOnce` and `cooldownSeconds` (real time) limit how often it
// fires.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/Routine.h"

namespace host {
class Collider;
}

namespace game {

class CheckpointReloadTrigger : public host::Component {
    HOST_COMPONENT(CheckpointReloadTrigger, host::Component)

    std::string playerTag = "Player";
    bool triggerOnce = false;
    float cooldownSeconds = 0.0f;
    float delaySeconds = 0.0f;
    float sceneFadeSeconds = 0.35f;
    float musicFadeSeconds = 0.35f;
    bool verbose = true;

    // One firing: the delay, then the return.
    host::Routine CoFire();

    bool consumed() const { return _consumed; }
    float nextAllowedTime() const { return _nextAllowedTime; }

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    float _nextAllowedTime = 0.0f;
    bool _consumed = false;
    host::Ref<host::Collider> _col;
};

}  // namespace game
