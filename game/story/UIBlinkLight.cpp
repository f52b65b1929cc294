/*
 * Sets opacity and scale from the real-time clock on each frame while running is set. Both are
 * worked out from the clock itself rather than added up, so elements with equal settings move in
 * step and slow frames cause no drift. OnCreate takes the scale that the pulse is built on and the
 * alpha and scale that Stop puts back, so it has to run first.
 */
#include "game/story/UIBlinkLight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(UIBlinkLight, 0) {
    HOST_FIELD(t, playOnAwake);
    HOST_FIELD(t, mode);
    HOST_FIELD(t, alphaMin);
    HOST_FIELD(t, alphaMax);
    HOST_FIELD(t, blinkHz);
    HOST_FIELD(t, scaleAmplitude);
    HOST_FIELD(t, pulseHz);
    HOST_FIELD(t, destroyOnButtonClick);
    HOST_FIELD(t, destroyParentIfNeeded);
    HOST_FIELD(t, cg);
    HOST_FIELD(t, gfx);
    HOST_FIELD(t, initialAlpha);
    HOST_FIELD(t, initialScale);
    HOST_FIELD(t, running);
    t.Operation("Play", &UIBlinkLight::Play);
    t.Operation("Stop", &UIBlinkLight::Stop);
    t.Operation("StopByButton", &UIBlinkLight::StopByButton);
}

void UIBlinkLight::OnCreate() {
    if (!cg) cg = GetComponent<CanvasGroup>();
    if (!gfx) gfx = GetComponent<UiGraphic>();
    if (CanvasGroup* group = cg.Get()) {
        initialAlpha = group->alpha;
    } else if (UiGraphic* g = gfx.Get()) {
        initialAlpha = g->color.a;
    }
    initialScale = transform().localScale();
}

void UIBlinkLight::OnEnable() {
    if (playOnAwake) running = true;
}

void UIBlinkLight::WriteAlpha(float a) {
    // The same preference as in OnCreate, group before graphic, so that Stop writes initialAlpha
    // back to where it was read.
    if (CanvasGroup* group = cg.Get()) {
        group->alpha = a;
    } else if (UiGraphic* g = gfx.Get()) {
        g->color.a = a;
    }
}

void UIBlinkLight::OnFrame() {
    if (!running) return;
    const float u = static_cast<float>(Time::UnscaledTime());
    if (mode == Mode::AlphaBlink || mode == Mode::Both) {
        // A triangle wave: up from alphaMin to alphaMax in 1 / blinkHz seconds and back.
        const float k = PingPong(u * std::max(0.1f, blinkHz), 1.0f);
        // With alphas 0.3 and 1 and blinkHz 2, a clock of 0.25 s gives k = 0.5 and alpha 0.65;
        // 0.75 s gives the same on the way down.
        WriteAlpha(alphaMin + (alphaMax - alphaMin) * k);
    }
    if (mode == Mode::ScalePulse || mode == Mode::Both) {
        // An amplitude of 0.08 swings the size between 0.92 and 1.08 of initialScale.
        const float s = 1.0f + std::max(0.0f, scaleAmplitude) *
                                   std::sin(2.0f * std::numbers::pi_v<float> * std::max(0.1f, pulseHz) * u);
        transform().SetLocalScale(initialScale * s);
    }
}

void UIBlinkLight::Stop() {
    running = false;
    WriteAlpha(initialAlpha);
    transform().SetLocalScale(initialScale);
}

void UIBlinkLight::StopByButton() {
    if (!destroyOnButtonClick) {
        // Stopped before hiding, so that the element has its first alpha and scale when it is
        // shown again.
        Stop();
        object().SetActive(false);
        return;
    }
    if (destroyParentIfNeeded) {
        if (Transform* parent = transform().parent()) host::Destroy(&parent->object());
        return;
    }
    host::Destroy(&object());
}

}  // namespace game
