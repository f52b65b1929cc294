// The thrown paper airplane: wind volumes carry it to the right, and it presses door and cage
// buttons it flies into.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace game {

class PaperAirplane : public host::Component {
    HOST_COMPONENT(PaperAirplane, host::Component)

    // Sends a newly made airplane off along `aim`: its x scale is made positive, it turns about
    // the vertical axis when the aim points left, and its body gets an impulse of `speed` along
    // the aim's direction in the x-y plane.
    static void Launch(host::SceneObject& plane, host::Vector2 aim, float speed);

    void OnTriggerStay(host::Collider& other) override;
    void OnContactStart(const host::Contact& c) override;
};

}  // namespace game
