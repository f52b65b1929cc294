// The on-screen input panel: the joystick, the jump button and the central touch area whose
// touches drive the abilities. On desktops the mouse acts as a touch, the arrow keys and A/D
// drive the joystick and Space presses the jump button; the keys 1 to 4 press the ability
// buttons. With a gamepad the left stick and d-pad drive the joystick, A jumps and X, Y, B and
// the left shoulder press the ability buttons (bindings in game/settings/Controls.h).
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

    // Desktop and gamepad play: the bound jump and ability controls press their buttons.
    void OnFrame() override;
};

}  // namespace game
