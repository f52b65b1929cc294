// The player's settings, remembered in the preferences store under keys of their own and applied
// at start (a start-up hook, before the first scene):
//
//   "PS_Settings_MusicVolume"       0..100 (100)  the music's mixer group
//   "PS_Settings_EffectsVolume"     0..100 (100)  every sound without a group of its own
//   "PS_Settings_Fullscreen"        0 / 1 (unset: the window mode stays as the game chose it)
//   "PS_Settings_ReducedMotion"     0 / 1 (0)     camera and interface shake off
//   "PS_Settings_PauseOnFocusLoss"  0 / 1 (0)     the pause menu opens when the window loses focus
//
// A stored value out of range or of the wrong kind gives one warning and the default. Setters
// apply at once and save the store. The defaults change nothing in how the game plays or sounds.
#pragma once

#include <memory>
#include <optional>

namespace host {
class MixerGroup;
class Prefs;
}  // namespace host

namespace game {

class GameSettings {
public:
    static constexpr const char* kMusicVolumeKey = "PS_Settings_MusicVolume";
    static constexpr const char* kEffectsVolumeKey = "PS_Settings_EffectsVolume";
    static constexpr const char* kFullscreenKey = "PS_Settings_Fullscreen";
    static constexpr const char* kReducedMotionKey = "PS_Settings_ReducedMotion";
    static constexpr const char* kPauseOnFocusLossKey = "PS_Settings_PauseOnFocusLoss";

    // Reads every setting from the store (defaults for missing keys) and applies them. A window
    // whose mode or size the command line chose (--fullscreen, --width, --height, a replay's
    // size) keeps it whatever was stored.
    static void Load(const host::Prefs& prefs);
    // Applies the settings in use: the two groups' volumes, the window mode if one was chosen.
    static void Apply();

    static int musicVolume();
    static int effectsVolume();
    static std::optional<bool> fullscreen();
    static bool reducedMotion();
    static bool pauseOnFocusLoss();

    // Each stores its value in the shared store, saves it and applies it.
    static void SetMusicVolume(int percent);
    static void SetEffectsVolume(int percent);
    static void SetFullscreen(bool on);
    static void SetReducedMotion(bool on);
    static void SetPauseOnFocusLoss(bool on);

    // The mixer group the music plays through and the one every sound without a group of its
    // own plays through; their volumes follow the settings.
    static const std::shared_ptr<host::MixerGroup>& MusicGroup();
    static const std::shared_ptr<host::MixerGroup>& EffectsGroup();

    // Back to the defaults in memory (tests; the store is not touched).
    static void ResetToDefaults();
};

}  // namespace game
