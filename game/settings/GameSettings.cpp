/*
 * Holds one set of the player's settings in memory and carries it to the mixer groups and the
 * window. The start-up hook fills the set from the preferences store through Load, which ends in
 * Apply. A setter changes the set first, then writes its key and saves the store. The volume and
 * full-screen setters finish with Apply, while reduced motion and pause on focus loss are only
 * held for callers to read.
 */
#include "game/settings/GameSettings.h"

#include <string>

#include "game/settings/StartupOrder.h"
#include "game/settings/WindowMode.h"
#include "host/audio/AudioSource.h"
#include "host/audio/MixerGroup.h"
#include "host/core/Log.h"
#include "host/data/Prefs.h"
#include "host/data/SceneLoader.h"
#include "host/render/Window.h"

namespace game {

using namespace host;

namespace {

struct Values {
    int musicVolume = 100;
    int effectsVolume = 100;
    // Empty means no choice was made, and Apply then leaves the window's mode alone.
    std::optional<bool> fullscreen;
    bool reducedMotion = false;
    bool pauseOnFocusLoss = false;
};

Values& Current() {
    static Values v;
    return v;
}

// The integer under `key` within lo..hi; `fallback` when missing, with one warning when the
// stored value is a text or out of range.
int ReadInt(const Prefs& prefs, const char* key, int lo, int hi, int fallback) {
    if (!prefs.HasKey(key)) return fallback;
    // The lowest int stands for a value that could not be read as a number. It lies outside the
    // ranges used here, so a stored number equal to it is refused as well.
    constexpr int kNotAnInt = -2147483647 - 1;
    const int v = prefs.GetInt(key, kNotAnInt);
    if (v == kNotAnInt || v < lo || v > hi) {
        Log::Warning(std::string("[Settings] \"") + key + "\" must be a whole number from " + std::to_string(lo) +
                     " to " + std::to_string(hi) + "; the default is used.");
        return fallback;
    }
    return v;
}

void Save(const char* key, int value) {
    Prefs& prefs = Prefs::Shared();
    prefs.SetInt(key, value);
    prefs.Save();
}

int ClampPercent(int p) { return p < 0 ? 0 : p > 100 ? 100 : p; }

}  // namespace

// The settings of an earlier run, applied before the first scene loads.
HOST_STARTUP_HOOK(GameSettingsRestore, startup_order::kSettings) { GameSettings::Load(Prefs::Shared()); }

const std::shared_ptr<MixerGroup>& GameSettings::MusicGroup() {
    static const std::shared_ptr<MixerGroup> group = MixerGroup::Make("Music");
    return group;
}

const std::shared_ptr<MixerGroup>& GameSettings::EffectsGroup() {
    static const std::shared_ptr<MixerGroup> group = MixerGroup::Make("Effects");
    return group;
}

void GameSettings::Load(const Prefs& prefs) {
    Values& v = Current();
    // Starts from the defaults because fullscreen is assigned below only when its key exists; a
    // second Load would otherwise keep the earlier choice.
    v = Values{};
    v.musicVolume = ReadInt(prefs, kMusicVolumeKey, 0, 100, 100);
    v.effectsVolume = ReadInt(prefs, kEffectsVolumeKey, 0, 100, 100);
    if (prefs.HasKey(kFullscreenKey)) {
        // The fallback -1 lies outside 0..1, so a bad stored value leaves fullscreen empty instead
        // of turning it off.
        const int f = ReadInt(prefs, kFullscreenKey, 0, 1, -1);
        if (f >= 0) v.fullscreen = f == 1;
    }
    v.reducedMotion = ReadInt(prefs, kReducedMotionKey, 0, 1, 0) == 1;
    v.pauseOnFocusLoss = ReadInt(prefs, kPauseOnFocusLossKey, 0, 1, 0) == 1;
    Engine* engine = Engine::Exists() ? &Engine::Current() : nullptr;
    // Must come before Apply, which would otherwise switch the window to the stored mode. Only the
    // value in memory is dropped; the key stays in the store.
    if (Window* w = engine ? engine->FindService<Window>() : nullptr; w && w->modeChosenAtOpen()) v.fullscreen.reset();
    Apply();
}

void GameSettings::Apply() {
    const Values& v = Current();
    MusicGroup()->volume = static_cast<float>(v.musicVolume) / 100.0f;
    EffectsGroup()->volume = static_cast<float>(v.effectsVolume) / 100.0f;
    AudioSource::SetDefaultGroup(EffectsGroup());
    // Apply also runs on each volume change, so the window is touched only when its mode differs
    // from the chosen one.
    if (v.fullscreen && Engine::Exists() && Engine::Current().FindService<Window>() &&
        Window::Fullscreen() != *v.fullscreen)
        window_mode::Apply(*v.fullscreen, window_mode::kDefaultHeightRatio);
}

int GameSettings::musicVolume() { return Current().musicVolume; }
int GameSettings::effectsVolume() { return Current().effectsVolume; }
std::optional<bool> GameSettings::fullscreen() { return Current().fullscreen; }
bool GameSettings::reducedMotion() { return Current().reducedMotion; }
bool GameSettings::pauseOnFocusLoss() { return Current().pauseOnFocusLoss; }

void GameSettings::SetMusicVolume(int percent) {
    Current().musicVolume = ClampPercent(percent);
    // Saves the clamped value: 130 is stored as 100, since Load would refuse 130 and fall back to
    // the default.
    Save(kMusicVolumeKey, Current().musicVolume);
    Apply();
}

void GameSettings::SetEffectsVolume(int percent) {
    Current().effectsVolume = ClampPercent(percent);
    Save(kEffectsVolumeKey, Current().effectsVolume);
    Apply();
}

void GameSettings::SetFullscreen(bool on) {
    Current().fullscreen = on;
    Save(kFullscreenKey, on ? 1 : 0);
    Apply();
}

void GameSettings::SetReducedMotion(bool on) {
    Current().reducedMotion = on;
    Save(kReducedMotionKey, on ? 1 : 0);
}

void GameSettings::SetPauseOnFocusLoss(bool on) {
    Current().pauseOnFocusLoss = on;
    Save(kPauseOnFocusLossKey, on ? 1 : 0);
}

void GameSettings::ResetToDefaults() {
    Current() = Values{};
    Apply();
}

}  // namespace game
