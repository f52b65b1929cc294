// The player's controls: each action the player can take has a key and a gamepad button, the
// defaults below unless the player bound others in the settings panel. Bindings live in the
// preferences store ("PS_Bind_<action>_Key" and "PS_Bind_<action>_Pad", by name) and are read
// at start (`Load`); game code asks here whether an action went down this frame.
//
//   action    key (default)   gamepad (default)
//   Left      LeftArrow (and A, fixed)    d-pad left, left stick (fixed)
//   Right     RightArrow (and D, fixed)   d-pad right, left stick (fixed)
//   Jump      Space           A
//   Airplane  Alpha1          X
//   Spring    Alpha2          Y
//   Scissors  Alpha3          B
//   Thread    Alpha4          LeftShoulder
//   Pause     Escape          Start
//   Interact  E               Back
//   Click     (the mouse)     RightShoulder (the right stick moves the cursor)
//
// Components with a key field of their own (the pause menu's toggle key, the reset volume's
// interact key) keep it while the player has not rebound that action; once rebound, the
// player's key is used instead (`KeyFor`).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

#include "host/core/Gamepad.h"
#include "host/core/Key.h"

namespace host {
class Input;
class Prefs;
}  // namespace host

namespace game {

enum class ControlAction : int { Left = 0, Right, Jump, Airplane, Spring, Scissors, Thread, Pause, Interact, Click, Count };

constexpr int kControlActionCount = static_cast<int>(ControlAction::Count);

struct ControlBinding {
    host::Key key = host::Key::None;
    host::GamepadButton button = host::GamepadButton::None;
};

class Controls {
public:
    static std::string_view ActionName(ControlAction action);
    static std::optional<ControlAction> ActionFromName(std::string_view name);
    static ControlBinding Default(ControlAction action);

    // The bindings in use (the defaults until loaded or changed).
    static ControlBinding Binding(ControlAction action);
    // Binds an action and applies it to the current input service (axis keys, click button) if
    // there is one. A key or button taken by another action is taken from it: that action gets
    // what this one had, so no two actions share a control. Key::None / GamepadButton::None keep
    // what the action has.
    static void Bind(ControlAction action, ControlBinding binding);
    // Every action back to its default.
    static void ResetAll();

    // Reads the bindings from the store (a missing or unknown name keeps the default, with one
    // warning for an unknown one) and writes them back; neither saves the file.
    static void Load(const host::Prefs& prefs);
    static void Store(host::Prefs& prefs);
    // Gives the input service the bound axis keys and the click button.
    static void ApplyTo(host::Input& input);

    // The action's key or gamepad button went down this frame.
    static bool Down(ControlAction action);
    // The key a component with its own key field should read: the player's key once the action
    // is rebound, else the component's.
    static host::Key KeyFor(ControlAction action, host::Key authored);
    // Down, for a component with its own key field: that key (or the player's, once rebound) or
    // the action's gamepad button went down this frame.
    static bool Down(ControlAction action, host::Key authored);

    static std::string PrefsKey(ControlAction action, bool pad);
    static constexpr const char* kPrefsKeyPrefix = "PS_Bind_";

    // A key or gamepad button as a player reads it ("Space", "1", "`", "A", "RB" for the right
    // shoulder; "-" for none).
    static std::string KeyLabel(host::Key key);
    static std::string ButtonLabel(host::GamepadButton button);
    // Rises whenever a binding changes, so texts that name controls know when to update.
    static uint64_t Revision();

private:
    static std::array<ControlBinding, kControlActionCount>& Table();
};

}  // namespace game
