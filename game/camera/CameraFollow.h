// Keeps the camera at a fixed offset from the player in x and y, at a fixed depth, plus the
// shake offset written by CameraShake.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace game {

class CameraFollow : public host::Component {
    HOST_COMPONENT(CameraFollow, host::Component)

    host::Vector3 cameraOffset;  // x and y from the player; z is the camera's depth
    host::Ref<host::Transform> playerTransform;

    void SetShakeOffset(host::Vector3 offset) { shakeOffset_ = offset; }

    void OnBeforeFirstFrame() override;
    void OnLateFrame() override;

private:
    host::Vector3 shakeOffset_;
};

}  // namespace game
