// Shows an authored popup when the player enters this object's trigger volume, after `delay`
// whole seconds of game time (0: at once), with its sound; by default only the first time.
// Every entry during a delay starts a wait of its own, so each of them shows the popup.
#pragma once

#include <memory>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Routine.h"

namespace game {

class ShowPopupWindowOnly : public host::Component {
    HOST_COMPONENT(ShowPopupWindowOnly, host::Component)

    host::Ref<host::SceneObject> popupWindowObject;
    bool showOnlyOnce = true;
    int delay = 0;  // whole seconds
    host::Ref<host::AudioSource> sfxSource;
    std::shared_ptr<host::AudioClip> popupSFX;
    float popupSFXVolume = 1.0f;  // in [0, 5]

    void ShowPopup();
    void PlayPopupSFX();
    host::Routine DelayShowPopupWindow();

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    bool hasShown = false;
};

}  // namespace game
