// Moves a UI element with the camera shake, around its resting anchored position.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {
class UiRect;
}

namespace game {

class UIShakeFollower : public host::Component {
    HOST_COMPONENT(UIShakeFollower, host::Component)

    float extraMultiplier = 1.0f;

    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;

private:
    host::Ref<host::UiRect> rt;  // the own UI rectangle
    host::Vector2 basePos;       // its resting anchored position
};

}  // namespace game
