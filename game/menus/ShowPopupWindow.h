// Shows an authored popup the first time the player enters this object's trigger volume: the
// popup appears with its sound, the camera shakes, and `objectToDrop` is lowered to
// `objectTargetPosition` over 2 seconds of game time with a looping sound that fades in and out.
// Once per scene load.
#pragma once

#include <memory>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/core/Routine.h"

namespace game {

class ShowPopupWindow : public host::Component {
    HOST_COMPONENT(ShowPopupWindow, host::Component)

    host::Ref<host::SceneObject> popupWindowObject;  // required
    host::Ref<host::Transform> objectToDrop;         // required
    host::Vector3 objectTargetPosition;
    host::Ref<host::AudioSource> sfxSource;
    std::shared_ptr<host::AudioClip> popupSFX;
    float popupSFXVolume = 1.0f;  // in [0, 5]
    host::Ref<host::AudioSource> dropLoopSource;
    std::shared_ptr<host::AudioClip> dropLoopClip;
    float dropLoopVolume = 1.0f;  // in [0, 5]
    float dropFadeIn = 0.1f;
    float dropFadeOut = 0.3f;
    float dropSpatialBlend = 0.0f;  // in [0, 1]

    static constexpr float kDropSeconds = 2.0f;

    host::Routine DropObject();
    // The source's volume from where it is to `to` over `seconds` of game time.
    static host::Routine CoFade(host::Ref<host::AudioSource> src, float to, float seconds);

    void OnCreate() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    bool hasSeenPopup = false;
};

}  // namespace game
