/*
 * StartMove is the way in: it frees the rigid body, starts the release sound and picks one of two
 * paths. The water path is a routine that moves the object itself and sets startMove when it ends;
 * the other path sets startMove at once. OnFrame does the drifting and idles until that flag is
 * set.
 */
#include "game/threads/EntangledObject.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/core/Transform.h"

namespace game {

using namespace host;

namespace {
constexpr float kStopDistance = 0.1f;
}  // namespace

HOST_REGISTER_COMPONENT(EntangledObject, 0) {
    HOST_FIELD(t, isGoingToWater);
    HOST_FIELD(t, intoWaterTime);
    HOST_FIELD(t, forwardTime);
    HOST_FIELD(t, startFloatTime);
    HOST_FIELD(t, stopPosition);
    HOST_FIELD(t, pushSpeed);
    HOST_FIELD(t, driftSpeed);
    HOST_FIELD(t, triggerClip);
    HOST_FIELD(t, sfxVolume);
    HOST_FIELD(t, sfxDelay);
    HOST_FIELD(t, audioSource);
    HOST_FIELD(t, startMove);
    HOST_FIELD(t, soundScheduled);
    HOST_FIELD(t, rb);
    HOST_FIELD(t, waveAlign);
    t.Operation("StartMove", &EntangledObject::StartMove);
}

void EntangledObject::OnCreate() {
    rb = GetComponent<RigidBody>();
    waveAlign = GetComponent<WaveAlign>();
    if (!audioSource) {
        AudioSource* src = GetComponent<AudioSource>();
        if (!src) {
            src = object().AddComponent<AudioSource>();
            src->SetPlayOnCreation(false);
        }
        audioSource = src;
    }
}

// A release has to come after this call, because a startMove set earlier would be cleared here.
void EntangledObject::OnBeforeFirstFrame() {
    startMove = false;
    soundScheduled = false;
}

void EntangledObject::StartMove() {
    // It falls.
    if (RigidBody* body = rb.Get()) body->SetKinematic(false);
    // The release sound, once.
    if (!soundScheduled && triggerClip) {
        // Set before the delay runs, so a second StartMove during the wait does not start the
        // sound again.
        soundScheduled = true;
        StartRoutine(CoReleaseSound());
    }
    if (isGoingToWater) {
        StartRoutine(CoIntoWater());
    } else {
        startMove = true;
    }
}

Routine EntangledObject::CoReleaseSound() {
    if (sfxDelay > 0.0f) co_await WaitSeconds(sfxDelay);
    if (AudioSource* src = audioSource.Get(); src && triggerClip) src->PlayOneShot(triggerClip, sfxVolume);
}

Routine EntangledObject::CoIntoWater() {
    const Quaternion fallen = transform().rotation();
    // Free fall first.
    if (intoWaterTime > 0.0f) co_await WaitSeconds(intoWaterTime);
    // Then held by code: pushed forward while it straightens up, riding the waves from
    // startFloatTime on.
    if (RigidBody* body = rb.Get()) body->SetKinematic(true);
    float t = 0.0f;
    // Time counts from the end of the free fall: with forwardTime 2, t = 0.5 gives a quarter of
    // the turn to upright. A forwardTime of 0 skips the loop, and with it the division and the
    // wave rider.
    while (t < forwardTime) {
        t += Time::FrameTime();
        transform().Translate(transform().right() * (pushSpeed * Time::FrameTime()));
        transform().SetRotation(Quaternion::Lerp(fallen, Quaternion::Identity(), Clamp01(t / forwardTime)));
        if (t >= startFloatTime) {
            if (WaveAlign* wave = waveAlign.Get()) wave->SetEnabled(true);
        }
        co_await NextFrame();
    }
    isGoingToWater = false;
    startMove = true;
}

void EntangledObject::OnFrame() {
    if (!startMove) return;
    // Only the distance is tested, not its sign, so the object must start on the side from which
    // its right direction leads to stopPosition.
    if (std::fabs(stopPosition - transform().localPosition().x) > kStopDistance)
        transform().Translate(transform().right() * (driftSpeed * Time::FrameTime()));
}

}  // namespace game
