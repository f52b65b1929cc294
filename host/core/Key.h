// Keyboard keys by name. The window maps its own key codes onto these; scene files and replays
// write them by name ("E", "Escape", "BackQuote", "Space", "LeftArrow" ...).
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class Key : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Escape, Space, Return, Tab, Backspace, Delete, BackQuote, Minus, Equals,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace host
