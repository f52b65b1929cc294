// When the player enters its trigger volume, starts a blinking UI hint, optionally after a delay
// and for a limited time. The delayed start and the timed stop are calls by name on game time.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/SceneObject.h"
#include "game/story/UIBlinkLight.h"

namespace game {

class GuideTrigger : public host::Component {
    HOST_COMPONENT(GuideTrigger, host::Component)

    std::string playerTag = "Player";
    bool oneShot = true;                      // start only on the first entry
    host::Ref<host::SceneObject> uiLightRoot;  // the hint: activated on start, searched for its light
    host::Ref<UIBlinkLight> uiLight;
    float startDelay = 0.0f;
    bool stopWhenExit = false;
    float autoStopAfter = 0.0f;  // stop this long after blinking started; 0: never

    void StartBlink();
    void _DelayedPlay();
    void StopBlink();
    // Finds the blink light in the hint when none is set; true when one is known.
    bool EnsureLight();

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    void ScheduleStop();

    bool used = false;
};

}  // namespace game
