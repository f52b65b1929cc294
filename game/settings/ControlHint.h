// A hint text that names the player's controls: it shows `keyboardText` while the keyboard and
// mouse are in use and `gamepadText` while a gamepad is (Input::gamepadInUse). In either, a
// control's name in braces ("{Jump}", "{Pause}", "{Click}" ...) becomes the key or gamepad button
// bound to it now, so a rebinding shows too. An empty `keyboardText` is the text the object's
// UiText or WorldText held when the hint was created; an empty `gamepadText` keeps the keyboard
// text with a gamepad too. On a touch-first device (a phone or a tablet in the browser) a
// non-empty `touchText` is shown instead of the keyboard text while no gamepad is in use. The
// text is written only when what it should read changes.
#pragma once

#include <string>

#include "host/core/Component.h"

namespace game {

class ControlHint : public host::Component {
    HOST_COMPONENT(ControlHint, host::Component)

    std::string keyboardText;
    std::string gamepadText;
    std::string touchText;

    // The text for one device, with every "{Action}" replaced by that device's bound control
    // (an unknown name in braces stays as written).
    static std::string Fill(const std::string& text, bool gamepad);

    void OnCreate() override;
    void OnLateFrame() override;

private:
    std::string* Target();
    void Show(bool gamepad);

    bool shown_ = false;
    bool touchFirst_ = false;  // asked once: a device does not change its kind while it plays
    bool shownGamepad_ = false;
    uint64_t shownBindings_ = 0;
};

}  // namespace game
