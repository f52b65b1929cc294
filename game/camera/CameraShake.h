// Shakes the camera with a random offset every frame while shaking is on, and publishes the
// matching offset in UI pixels for UIShakeFollower.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace game {

class CameraShake : public host::Component {
    HOST_COMPONENT(CameraShake, host::Component)

    // The registered instance, or nullptr (an instance destroyed with its scene counts as absent).
    static CameraShake* instance();

    float shakeMagnitude = 0.1f;
    float uiPixelMultiplier = 30.0f;
    bool shouldShake = false;  // the stop volume clears it; the shake then ends at its next step

    host::Vector2 UiOffset() const { return uiOffset_; }

    void StartCameraShake();
    void StopCameraShake();

    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnDestroy() override;

private:
    host::Routine Shake();
    void ZeroOffsets();
    host::Vector2 uiOffset_;
    host::RoutineHandle shaking_;
};

}  // namespace game
