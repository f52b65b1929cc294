// An object held by an Entangler (a plank held by a vine). Released, its rigid body falls; then
// either it drifts along its own right direction until its local x is within 0.1 of
// `stopPosition`, or it first goes into the water: after `intoWaterTime` of free fall it is held
// kinematic, pushed forward for `forwardTime` while it straightens up, starts riding the waves
// (the water package's wave-alignment component) at `startFloatTime`, and then drifts.
#pragma once

#include <memory>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/packages/WaveAlign.h"
#include "host/physics/RigidBody.h"

namespace game {

class EntangledObject : public host::Component {
    HOST_COMPONENT(EntangledObject, host::Component)

    bool isGoingToWater = false;
    float intoWaterTime = 0.0f;
    float forwardTime = 0.0f;
    float startFloatTime = 0.0f;
    float stopPosition = 0.0f;
    float pushSpeed = 0.3f;
    float driftSpeed = 0.8f;
    std::shared_ptr<host::AudioClip> triggerClip;
    float sfxVolume = 1.0f;
    float sfxDelay = 0.0f;
    host::Ref<host::AudioSource> audioSource;

    // Releases the object; called by its entangler.
    void StartMove();

    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnFrame() override;

private:
    host::Routine CoReleaseSound();
    host::Routine CoIntoWater();

    bool startMove = false;       // drifting
    bool soundScheduled = false;  // the release sound has been started
    host::Ref<host::RigidBody> rb;
    host::Ref<host::WaveAlign> waveAlign;  // the water package's wave rider on the object
};

}  // namespace game
