// Moves a world object (the scissor blade used with the mouse) under the pointer, on a plane of
// fixed depth, while the cursor's scissor mode is active. It runs after every other component's
// late step, so the blade lands where the pointer is in the frame that is drawn.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/render/Camera.h"

namespace game {

class BladeCursorFollow : public host::Component {
    HOST_COMPONENT(BladeCursorFollow, host::Component)

    host::Ref<host::Camera> cam;         // the main camera when empty
    host::Ref<host::Transform> planeRef;  // when set, the plane lies at this transform's depth
    float targetZ = 0.0f;                 // the plane's depth without planeRef (the blade's own on creation)
    bool requireScissorMode = true;
    bool scissorActiveFallback = true;    // what counts as active without a cursor manager
    float maxRayDistance = 500.0f;

    // The first touch while it is down this frame (began, moved or still), else the pointer
    // while the primary button is held; false when neither.
    bool TryGetScreenPosition(host::Vector2& screen) const;

    void OnCreate() override;
    void OnLateFrame() override;

private:
    host::Ref<host::Camera> _cam;
};

}  // namespace game
