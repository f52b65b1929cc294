// Gamepad buttons and sticks by name. The window maps its game controllers onto these (every
// controller feeds the same one logical gamepad); replays and the preferences write them by name
// ("A", "Start", "DPadLeft", "LeftX" ...). The face buttons are named by position on the usual
// layout: A at the bottom, B on the right, X on the left, Y at the top.
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class GamepadButton : int {
    None = 0,
    A, B, X, Y,
    Back, Guide, Start,
    LeftStick, RightStick,
    LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    LeftTrigger, RightTrigger,  // the triggers pressed past half way, as buttons
    Count
};

constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

// Stick axes read -1..1 with x to the right and y up (the window turns the controller's
// downward y round); the triggers read 0..1.
enum class GamepadAxis : int { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

std::string_view GamepadButtonName(GamepadButton button);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);
std::string_view GamepadAxisName(GamepadAxis axis);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

}  // namespace host
