/*
 * Keeps a loop running silently from creation on and moves only its volume, so entering the area
 * never restarts the clip. The 3D and 2D trigger callbacks both go through StartFade, which holds
 * the one current fade in a handle, and CoFade writes the level once a frame.
 */
#include "game/audio/AreaLoopSimple.h"

#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(AreaLoopSimple, 0) {
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, loopClip);
    HOST_FIELD(t, fadeIn);
    HOST_FIELD(t, fadeOut);
    HOST_FIELD(t, volume);
    HOST_FIELD(t, _src);
    t.Operation("Reset", &AreaLoopSimple::Reset);
}

void AreaLoopSimple::Reset() {
    if (auto* c = GetComponent<Collider>()) c->SetTrigger(true);
    if (auto* c2 = GetComponent<Collider2D>()) c2->SetTrigger(true);
}

void AreaLoopSimple::OnCreate() {
    _src = GetComponent<AudioSource>();
    if (!_src) _src = object().AddComponent<AudioSource>();
    AudioSource* s = _src.Get();
    s->SetPlayOnCreation(false);
    s->SetLoop(true);
    s->SetSpatialBlend(0.0f);
    s->SetPriority(0);
    // A source already on the object is reused, so its own volume has to be overwritten before
    // Play, or the loop would be heard outside the area.
    s->SetVolume(0.0f);
    if (loopClip) {
        s->SetClip(loopClip);
        s->Play();
    }
}

void AreaLoopSimple::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(playerTag)) StartFade(volume, fadeIn);
}

void AreaLoopSimple::OnTriggerExit(Collider& other) {
    if (other.CompareTag(playerTag)) StartFade(0.0f, fadeOut);
}

void AreaLoopSimple::OnTriggerEnter2D(Collider2D& other) {
    if (other.CompareTag(playerTag)) StartFade(volume, fadeIn);
}

void AreaLoopSimple::OnTriggerExit2D(Collider2D& other) {
    if (other.CompareTag(playerTag)) StartFade(0.0f, fadeOut);
}

void AreaLoopSimple::StartFade(float to, float dur) {
    _fadeCo.Stop();
    _fadeCo = StartRoutine(CoFade(to, dur));
}

Routine AreaLoopSimple::CoFade(float to, float dur) {
    AudioSource* s = _src.Get();
    if (!s) co_return;
    const float from = s->volume();
    float t = 0.0f;
    // A duration of 0 or less skips the loop, so t / dur never divides by zero.
    while (dur > 0.0f) {
        t += Time::FrameTime();
        // From 0 to 1.5 over 1 s, t = 0.5 gives 0.75; the source's limit of 1 is reached at about
        // 0.67 s.
        if (AudioSource* src = _src.Get()) src->SetVolume(from + (to - from) * Clamp01(t / dur));
        if (t >= dur) break;
        co_await NextFrame();
    }
    if (AudioSource* src = _src.Get()) src->SetVolume(to);
    _fadeCo = {};
}

}  // namespace game
