#include "game/menus/PauseWindowModeButton.h"

#include "game/settings/GameSettings.h"
#include "host/core/SceneObject.h"
#include "host/data/Prefs.h"

namespace game {

using namespace host;

namespace {

// The key as a text for the type's description.
const std::string& PrefKeyText() {
    // A function-local static lives until the program ends, so the address handed to the
    // registration stays valid.
    static const std::string key = PauseWindowModeButton::PREF_KEY;
    return key;
}

}  // namespace

HOST_REGISTER_COMPONENT(PauseWindowModeButton, 0) {
    HOST_FIELD(t, label);
    HOST_FIELD(t, fullscreenText);
    HOST_FIELD(t, windowedText);
    HOST_FIELD(t, windowHeightRatio);
    HOST_FIELD(t, hoverLightFullscreen);
    HOST_FIELD(t, hoverLightWindowed);
    HOST_FIELD(t, relatedButton);
    HOST_FIELD(t, _isFullscreen);
    HOST_FIELD(t, _isPointerOver);
    t.Static("PREF_KEY", &PrefKeyText());
    t.Operation("ToggleWindowMode", &PauseWindowModeButton::ToggleWindowMode);
    t.Operation("ApplyMode", &PauseWindowModeButton::ApplyMode);
    t.Operation("UpdateLabel", &PauseWindowModeButton::UpdateLabel);
    t.Operation("RefreshHoverLight", &PauseWindowModeButton::RefreshHoverLight);
}

// The button shows the mode the window is in and changes nothing: the stored choice was applied
// when the game started (or the command line's mode holds), and a player's window keeps its size
// and mode when the pause panel first appears.
void PauseWindowModeButton::OnCreate() {
    _isFullscreen = window_mode::IsFullscreen();
    UpdateLabel();
    HoverLightsOff();
}

// The settings panel (opened over the pause panel) can change the mode too: the label follows.
void PauseWindowModeButton::OnFrame() {
    if (window_mode::IsFullscreen() == _isFullscreen) return;
    _isFullscreen = !_isFullscreen;
    UpdateLabel();
    if (_isPointerOver) RefreshHoverLight();
}

void PauseWindowModeButton::ApplyMode(bool fullscreen) { window_mode::Apply(fullscreen, windowHeightRatio); }

void PauseWindowModeButton::UpdateLabel() {
    if (UiText* t = label.Get()) t->text = _isFullscreen ? fullscreenText : windowedText;
}

void PauseWindowModeButton::ToggleWindowMode() {
    // The flag must change before the calls below, because the label, the stored value and the
    // light all read it.
    _isFullscreen = !_isFullscreen;
    ApplyMode(_isFullscreen);
    UpdateLabel();
    Prefs& prefs = Prefs::Shared();
    prefs.SetInt(PREF_KEY, _isFullscreen ? 1 : 0);
    prefs.Save();
    // A full-screen choice made in the settings panel follows this one, so the next start
    // opens in the mode chosen last.
    if (prefs.HasKey(GameSettings::kFullscreenKey)) GameSettings::SetFullscreen(_isFullscreen);
    // With the pointer elsewhere both lights are already off, and the next pointer entry picks the
    // right one.
    if (_isPointerOver) RefreshHoverLight();
}

void PauseWindowModeButton::OnPointerEnter(const PointerEvent&) {
    _isPointerOver = true;
    UiButton* related = relatedButton.Get();
    // Without a related button the light is always shown on entry. With one, it has to be
    // interactable.
    if (!related || related->IsInteractable()) RefreshHoverLight();
}

void PauseWindowModeButton::OnPointerExit(const PointerEvent&) {
    _isPointerOver = false;
    HoverLightsOff();
}

void PauseWindowModeButton::HoverLightsOff() {
    if (SceneObject* o = hoverLightFullscreen.Get()) o->SetActive(false);
    if (SceneObject* o = hoverLightWindowed.Get()) o->SetActive(false);
}

void PauseWindowModeButton::RefreshHoverLight() {
    // Both go off first, so after a mode change the light of the old mode does not stay on beside
    // the new one.
    HoverLightsOff();
    SceneObject* on = _isFullscreen ? hoverLightFullscreen.Get() : hoverLightWindowed.Get();
    if (on) on->SetActive(true);
}

}  // namespace game
