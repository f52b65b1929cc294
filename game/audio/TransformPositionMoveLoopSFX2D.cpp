/*
 * Turns a transform's displacement per frame into the volume of a looping source. OnCreate
 * prepares the source, OnEnable sets the loop running and takes a fresh reference position, and
 * OnFrame then steers the volume while the loop keeps running underneath. OnDisable stops the loop
 * and clears _started, which makes OnFrame return at once until the next enable.
 */
#include "game/audio/TransformPositionMoveLoopSFX2D.h"

#include <algorithm>
#include <cstdio>

#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(TransformPositionMoveLoopSFX2D, 0) {
    HOST_FIELD(t, target);
    HOST_FIELD(t, source);
    HOST_FIELD(t, loopClip);
    HOST_FIELD(t, moveVolume);
    HOST_FIELD(t, positionEpsilon);
    HOST_FIELD(t, fadeOutSeconds);
    HOST_FIELD(t, debugLogs);
    HOST_FIELD(t, _lastPos);
    HOST_FIELD(t, _volVel);
    HOST_FIELD(t, _started);
    HOST_FIELD(t, _prevMoving);
}

float TransformPositionMoveLoopSFX2D::SmoothTowards(float current, float to, float& velocity, float smoothTime,
                                                    float dt) {
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - to;
    float q = (velocity + omega * change) * dt;
    velocity = (velocity - omega * q) * e;
    float out = to + (change + q) * e;
    // Never past the target.
    if ((to - current > 0.0f) == (out > to)) {
        out = to;
        velocity = 0.0f;
    }
    return out;
}

void TransformPositionMoveLoopSFX2D::OnCreate() {
    if (!target) target = &transform();
    if (!source) source = GetComponent<AudioSource>();
    if (!source) source = object().AddComponent<AudioSource>();
    AudioSource* s = source.Get();
    s->SetPlayOnCreation(false);
    s->SetLoop(true);
    s->SetClip(loopClip);
    s->SetSpatialBlend(0.0f);
    // Silent from the start, because OnEnable plays the loop before any movement has been seen.
    s->SetVolume(0.0f);
    _lastPos = target->position();
}

void TransformPositionMoveLoopSFX2D::OnEnable() {
    AudioSource* s = source.Get();
    if (s && s->clip() && !s->isPlaying()) s->Play();
    _started = true;
    // Taken again here, so that a move made while disabled does not count as one large step in the
    // first frame.
    if (Transform* t = target.Get()) _lastPos = t->position();
    _prevMoving = false;
}

void TransformPositionMoveLoopSFX2D::OnDisable() {
    if (AudioSource* s = source.Get(); s && s->isPlaying()) s->Stop();
    _started = false;
}

void TransformPositionMoveLoopSFX2D::OnFrame() {
    AudioSource* s = source.Get();
    Transform* t = target.Get();
    if (!_started || !s || !s->clip() || !t) return;
    // Displacement since the last frame.
    Vector3 pos = t->position();
    float sq = (pos - _lastPos).SqrLength();
    _lastPos = pos;
    // Both sides are squared to spare a root. The threshold is per frame, not per second: at 0.04
    // units per second a 60 Hz frame covers 0.00067 and counts as moving with the default epsilon,
    // a 120 Hz frame covers 0.00033 and does not.
    bool moving = sq >= positionEpsilon * positionEpsilon;
    if (debugLogs && moving != _prevMoving) {
        char line[96];
        if (moving)
            std::snprintf(line, sizeof line, "[MoveSFX2D] Moving=true  sqDelta=%.6f  vol->%g", sq, moveVolume);
        else
            std::snprintf(line, sizeof line, "[MoveSFX2D] Moving=false sqDelta=%.6f  vol->0", sq);
        Log::Info(line);
    }
    _prevMoving = moving;
    if (moving) {
        s->SetVolume(moveVolume);
        if (!s->isPlaying()) s->Play();
        return;
    }
    // Still: die away.
    if (fadeOutSeconds <= 0.0f) {
        s->SetVolume(0.0f);
        return;
    }
    // fadeOutSeconds is above 0 here, as SmoothTowards divides by it. _volVel carries the speed of
    // the fade from one frame to the next.
    float v = SmoothTowards(s->volume(), 0.0f, _volVel, fadeOutSeconds, Time::FrameTime());
    s->SetVolume(std::max(v, 0.0f));
}

void TransformPositionMoveLoopSFX2D::SetLoopClip(std::shared_ptr<AudioClip> clip, bool restart) {
    loopClip = std::move(clip);
    AudioSource* s = source.Get();
    if (!s) return;
    s->SetClip(loopClip);
    if (restart && loopClip) {
        s->Stop();
        s->Play();
    }
}

}  // namespace game
