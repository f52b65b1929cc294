// Plays a bird's fly animation when the player (tag `playerTag`) enters this trigger volume (3D
// or 2D), with a take-off sound one frame later, fades the bird's sprites out over the end of
// the animation and then removes the bird.
#pragma once

#include <memory>
#include <string>

#include "host/anim/Animator.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"

namespace game {

class BirdFlyTrigger : public host::Component {
    HOST_COMPONENT(BirdFlyTrigger, host::Component)

    host::Ref<host::Animator> birdAnimator;
    std::string flyStateName = "bird_fly";
    host::Ref<host::SceneObject> birdRoot;
    std::string playerTag = "Player";
    bool oneShot = true;
    float fadeStartAt = 0.75f;
    bool destroyAfter = true;
    host::Ref<host::AudioSource> sfxSource;
    std::shared_ptr<host::AudioClip> flySFX;
    float flySFXVolume = 1.0f;

    // Starts the fly-and-fade routine (once with oneShot).
    void TryRun();

    bool hasRun() const { return _triggered; }

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerEnter2D(host::Collider2D& other) override;

private:
    host::Routine FlyAndFade();

    bool _triggered = false;
};

}  // namespace game
