/*
 * Computes opacity and scale each frame directly from the real-time clock while running is set.
 * OnCreate picks the opacity target and stores the starting alpha and scale, which the pulse
 * multiplies and Stop writes back. WriteAlpha sends the opacity to the group or, failing that, to
 * the graphic. Play, OnEnable and Stop only switch the state that OnFrame reads.
 */
#include "game/story/UIBlinkLight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(UIBlinkLight, 0) {
    t.Field("playOnAwake", &UIBlinkLight::playOnAwake);
    t.Field("mode", &UIBlinkLight::mode);
    t.Field("alphaMin", &UIBlinkLight::alphaMin);
    t.Field("alphaMax", &UIBlinkLight::alphaMax);
    t.Field("blinkHz", &UIBlinkLight::blinkHz);
    t.Field("scaleAmplitude", &UIBlinkLight::scaleAmplitude);
    t.Field("pulseHz", &UIBlinkLight::pulseHz);
    t.Field("destroyOnButtonClick", &UIBlinkLight::destroyOnButtonClick);
    t.Field("destroyParentIfNeeded", &UIBlinkLight::destroyParentIfNeeded);
    t.Field("cg", &UIBlinkLight::cg);
    t.Field("gfx", &UIBlinkLight::gfx);
    t.Field("initialAlpha", &UIBlinkLight::initialAlpha);
    t.Field("initialScale", &UIBlinkLight::initialScale);
    t.Field("running", &UIBlinkLight::running);
    t.Operation("Play", &UIBlinkLight::Play);
    t.Operation("Stop", &UIBlinkLight::Stop);
    t.Operation("StopByButton", &UIBlinkLight::StopByButton);
}

void UIBlinkLight::OnCreate() {
    if (!cg) cg = GetComponent<CanvasGroup>();
    if (!gfx) gfx = GetComponent<UiGraphic>();
    // The order matches WriteAlpha: the stored alpha must come from the same target that is
    // written later.
    if (CanvasGroup* group = cg.Get()) {
        initialAlpha = group->alpha;
    } else if (UiGraphic* g = gfx.Get()) {
        initialAlpha = g->color.a;
    }
    initialScale = transform().localScale();
}

void UIBlinkLight::OnEnable() {
    // With playOnAwake off, running is left alone, so a blink in progress when the object was
    // disabled resumes.
    if (playOnAwake) running = true;
}

void UIBlinkLight::WriteAlpha(float a) {
    if (CanvasGroup* group = cg.Get()) {
        group->alpha = a;
    } else if (UiGraphic* g = gfx.Get()) {
        g->color.a = a;
    }
}

void UIBlinkLight::OnFrame() {
    if (!running) return;
    // The phase comes from the clock and not from the moment of Play, so elements with equal rates
    // move in step and may start in mid-sweep.
    const float u = static_cast<float>(Time::UnscaledTime());
    if (mode == Mode::AlphaBlink || mode == Mode::Both) {
        // A triangle wave: up from alphaMin to alphaMax in 1 / blinkHz seconds and back.
        const float k = PingPong(u * std::max(0.1f, blinkHz), 1.0f);
        // At the defaults, u = 0.25 gives k = 0.5 and an alpha of 0.3 + 0.7 * 0.5 = 0.65.
        WriteAlpha(alphaMin + (alphaMax - alphaMin) * k);
    }
    if (mode == Mode::ScalePulse || mode == Mode::Both) {
        const float s = 1.0f + std::max(0.0f, scaleAmplitude) *
                                   std::sin(2.0f * std::numbers::pi_v<float> * std::max(0.1f, pulseHz) * u);
        // Multiplying the stored scale keeps the pulse from building up over frames. An amplitude
        // of 0.08 swings between 0.92 and 1.08 times that scale.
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
        // Stopping first restores the look, so the element is not left at a half-faded alpha when
        // it is shown again.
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
