#include "game/menus/ShowPopupWindowOnly.h"

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ShowPopupWindowOnly, 0) {
    HOST_FIELD(t, popupWindowObject);
    HOST_FIELD(t, showOnlyOnce);
    HOST_FIELD(t, delay);
    HOST_FIELD(t, sfxSource);
    HOST_FIELD(t, popupSFX);
    HOST_FIELD(t, popupSFXVolume);
    HOST_FIELD(t, hasShown);
    t.Operation("ShowPopup", &ShowPopupWindowOnly::ShowPopup);
    t.Operation("PlayPopupSFX", &ShowPopupWindowOnly::PlayPopupSFX);
}

// The popup is switched off here even if the scene has it active.
void ShowPopupWindowOnly::OnCreate() {
    // 1. Hidden until shown; the sound plays only when told to.
    if (SceneObject* popup = popupWindowObject.Get()) popup->SetActive(false);
    if (AudioSource* s = sfxSource.Get()) {
        s->SetPlayOnCreation(false);
        s->SetClip(nullptr);
    }
}

void ShowPopupWindowOnly::OnTriggerEnter(Collider& other) {
    // 2. The player enters: now, or after the delay.
    if (!other.CompareTag("Player")) return;
    // With showOnlyOnce off, hasShown is still set but has no effect.
    if (showOnlyOnce && hasShown) return;
    if (delay != 0)
        StartRoutine(DelayShowPopupWindow());
    else
        ShowPopup();
}

Routine ShowPopupWindowOnly::DelayShowPopupWindow() {
    // Nothing is tested again after the wait, so the popup appears even if the player has left the
    // volume meanwhile.
    co_await WaitSeconds(delay);
    ShowPopup();
}

// It is also registered as an operation. A direct call skips the tag, delay and once-only tests,
// yet still uses up the single showing.
void ShowPopupWindowOnly::ShowPopup() {
    // 3. Shown, with its sound.
    if (SceneObject* popup = popupWindowObject.Get()) popup->SetActive(true);
    PlayPopupSFX();
    hasShown = true;
}

// Does nothing without a source or a clip, and leaves hasShown alone, so the sound can be played
// separately from the popup.
void ShowPopupWindowOnly::PlayPopupSFX() {
    // 4. The sound once, at its volume.
    if (AudioSource* s = sfxSource.Get(); s && popupSFX) s->PlayOneShot(popupSFX, popupSFXVolume);
}

}  // namespace game
