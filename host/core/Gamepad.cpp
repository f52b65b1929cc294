/*
 * Converts gamepad buttons and axes to and from their text names. Each enum value is an index into
 * a name table, and the reverse lookup scans the same table, so both directions agree.
 */
#include "host/core/Gamepad.h"

#include <array>

namespace host {
namespace {

// Entries must stand in the order of GamepadButton; swapping two would make saved names load as
// the wrong button.
constexpr std::array<std::string_view, kGamepadButtonCount> kButtonNames = {
    "None", "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick",
    "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
    "LeftTrigger", "RightTrigger"};

constexpr std::array<std::string_view, kGamepadAxisCount> kAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

}  // namespace

std::string_view GamepadButtonName(GamepadButton button) {
    int i = static_cast<int>(button);
    // Count or a negative value gives "None".
    return i >= 0 && i < kGamepadButtonCount ? kButtonNames[i] : kButtonNames[0];
}

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    for (int i = 0; i < kGamepadButtonCount; ++i)
        if (kButtonNames[i] == name) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

std::string_view GamepadAxisName(GamepadAxis axis) {
    int i = static_cast<int>(axis);
    // Axes have no "None" entry, so an out-of-range value gives an empty name.
    return i >= 0 && i < kGamepadAxisCount ? kAxisNames[i] : std::string_view{};
}

std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    for (int i = 0; i < kGamepadAxisCount; ++i)
        if (kAxisNames[i] == name) return static_cast<GamepadAxis>(i);
    return std::nullopt;
}

}  // namespace host
