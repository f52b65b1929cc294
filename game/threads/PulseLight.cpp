/*
 * Drives a looping highlight with one routine: StartPulsing launches Pulse, which awaits a rising
 * and then a falling Animate, and the tween steps go through Apply to the sprites, images and
 * scale root. The handle pulsing_ is what StartPulsing and StopPulsing share to end the running
 * loop.
 */
#include "game/threads/PulseLight.h"

#include "host/core/Engine.h"
#include "host/core/Tween.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(PulseLight, 0) {
    HOST_FIELD(t, targetSprites);
    HOST_FIELD(t, targetImages);
    HOST_FIELD(t, scaleRoot);
    HOST_FIELD(t, pulseDuration);
    HOST_FIELD(t, minAlpha);
    HOST_FIELD(t, maxAlpha);
    HOST_FIELD(t, minScale);
    HOST_FIELD(t, maxScale);
    HOST_FIELD(t, affectAlpha);
    HOST_FIELD(t, affectScale);
    t.Operation("StartPulsing", &PulseLight::StartPulsing);
    t.Operation("StopPulsing", &PulseLight::StopPulsing);
}

void PulseLight::OnCreate() {
    if (!scaleRoot) scaleRoot = &transform();
}

void PulseLight::StartPulsing() {
    // Ends a pulse already running; otherwise two loops would write the same targets.
    if (pulsing_) StopRoutine(pulsing_);
    pulsing_ = StartRoutine(Pulse());
}

void PulseLight::StopPulsing() {
    if (pulsing_) StopRoutine(pulsing_);
    pulsing_ = {};
    Apply(minAlpha, minScale);
}

Routine PulseLight::Pulse() {
    for (;;) {
        // The fields are read again for each half, so a change made while pulsing shows from the
        // next half on. With the default duration of 2 each half lasts 1 second.
        co_await Animate(minAlpha, maxAlpha, minScale, maxScale, pulseDuration / 2.0f);
        co_await Animate(maxAlpha, minAlpha, maxScale, minScale, pulseDuration / 2.0f);
        // A pulse of no length would otherwise spin without ever yielding the frame.
        if (!(pulseDuration > 0.0f)) co_await NextFrame();
    }
}

Routine PulseLight::Animate(float a0, float a1, float s0, float s1, float dur) {
    // Linear, and each step shows the progress before adding its frame time, so a pulse starts
    // from its bottom (or top) value.
    Tween half;
    half.duration = dur;
    half.writeBeforeAdvance = true;
    half.write = [this, a0, a1, s0, s1](float k, bool atEnd) {
        Apply(TweenValue(a0, a1, k, atEnd), TweenValue(s0, s1, k, atEnd));
        return true;
    };
    co_await RunTween(std::move(half));
}

void PulseLight::Apply(float alpha, float scale) {
    if (affectAlpha) {
        // Empty references are skipped, and the colour's red, green and blue stay as they are.
        for (const Ref<SpriteRenderer>& s : targetSprites)
            if (SpriteRenderer* sprite = s.Get()) sprite->color = sprite->color.WithAlpha(alpha);
        for (const Ref<UiImage>& i : targetImages)
            if (UiImage* image = i.Get()) image->color = image->color.WithAlpha(alpha);
    }
    if (affectScale)
        if (Transform* root = scaleRoot.Get()) root->SetLocalScale({scale, scale, scale});
}

}  // namespace game
