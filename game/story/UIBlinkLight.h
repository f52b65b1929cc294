// Makes a UI element blink in opacity and pulse in size on real time (so it blinks while the
// game is paused) until stopped; a button on the hint can stop it or remove it.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiGraphic.h"

namespace game {

class UIBlinkLight : public host::Component {
    HOST_COMPONENT(UIBlinkLight, host::Component)

    enum class Mode : int32_t { AlphaBlink = 0, ScalePulse = 1, Both = 2 };

    bool playOnAwake = false;  // start blinking whenever enabled
    Mode mode = Mode::Both;
    float alphaMin = 0.3f;
    float alphaMax = 1.0f;
    float blinkHz = 2.0f;          // one sweep between the alphas takes 1 / blinkHz seconds (at least 0.1)
    float scaleAmplitude = 0.08f;  // relative size swing (at least 0)
    float pulseHz = 2.0f;          // size pulses per second (at least 0.1)
    bool destroyOnButtonClick = true;
    bool destroyParentIfNeeded = false;
    host::Ref<host::CanvasGroup> cg;  // opacity target, preferred (the own one when empty)
    host::Ref<host::UiGraphic> gfx;   // opacity target without a group (the own one when empty)

    void Play() { running = true; }
    // Stops and puts back the opacity and scale taken on creation.
    void Stop();
    // Bound to a button on the hint: hides it, or destroys it (or its parent).
    void StopByButton();
    bool isRunning() const { return running; }

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void WriteAlpha(float a);

    float initialAlpha = 1.0f;
    host::Vector3 initialScale = host::Vector3::One();
    bool running = false;
};

}  // namespace game

HOST_ENUM(game::UIBlinkLight::Mode, "UIBlinkLight.Mode", {"AlphaBlink", 0}, {"ScalePulse", 1}, {"Both", 2})
