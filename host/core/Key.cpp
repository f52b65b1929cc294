/*
 * Converts keyboard keys to and from their text names through one table indexed by the enum value.
 * Lookup by name is a linear, case-sensitive scan.
 */
#include "host/core/Key.h"

#include <array>

namespace host {
namespace {

// Must follow the order of Key exactly, because the position alone links a name to its key.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",
    "Alpha9",
    "Escape", "Space", "Return", "Tab", "Backspace", "Delete", "BackQuote", "Minus", "Equals",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

}  // namespace

std::string_view KeyName(Key key) {
    int i = static_cast<int>(key);
    // Values outside the table read as "None".
    return i >= 0 && i < kKeyCount ? kNames[i] : kNames[0];
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    // An unknown name gives no value, which differs from the name "None", a valid match for
    // Key::None.
    return std::nullopt;
}

}  // namespace host
