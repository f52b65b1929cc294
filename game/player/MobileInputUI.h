// The on-screen input panel: the joystick, the jump button and the central touch area whose
// touches drive the abilities. On desktops the mouse acts as a touch, the arrow keys and A/D
// drive the joystick and Space presses the jump button.
#pragma once

#include "host/core/Component.h"
#include "host/input/Input.h"
#include "host/ui/OnScreenJoystick.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"

namespace game {

class MobileInputUI : public host::Component {
    HOST_COMPONENT(MobileInputUI, host::Component)

    host::Ref<host::OnScreenJoystick> joystick;
    host::Ref<host::UiButton> jumpButton;
    host::Ref<host::UiImage> centerImage;

    // The first current touch (in the platform's order) with this phase whose position lies in
    // the central touch area; false (and `result` cleared) when there is none.
    bool GetCenterTouch(host::TouchPhase phase, host::Touch& result) const;
    // Whether a screen point lies inside the central touch area's rectangle, taken as centred
    // on its pivot.
    bool IsInImage(host::Vector2 pos) const;
    // The joystick's horizontal value, 0 without a joystick.
    float Horizontal() const;

    // Desktop play: the Space key presses the jump button.
    void OnFrame() override;
};

}  // namespace game
