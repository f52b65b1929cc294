// The order of the game's start-up hooks (HOST_STARTUP_HOOK, host/data/SceneLoader.h), in one
// place: they run before the first scene loads, the lowest number first.
#pragma once

namespace game::startup_order {

// The sound hub, before anything plays through it.
inline constexpr int kSoundHub = 10;
// The menu's background choice, before the first menu shows.
inline constexpr int kMenuBackground = 20;
// The window mode the pause panel's button stored...
inline constexpr int kWindowMode = 30;
// The player's bindings.
inline constexpr int kControls = 40;
// ...and then the settings, so that the settings panel's stored full-screen choice wins over it.
inline constexpr int kSettings = 50;

}  // namespace game::startup_order
