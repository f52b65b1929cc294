// A trigger volume that ends the camera shake when the player walks in.
#pragma once

#include "host/core/Component.h"

namespace game {

class StopCameraShake : public host::Component {
    HOST_COMPONENT(StopCameraShake, host::Component)

    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace game
