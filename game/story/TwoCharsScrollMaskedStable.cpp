/*
 * Moves a strip from one height to another in a coroutine, with other components switched off
 * meanwhile. Play raises runToken and hands it to Run; isRunning admits one run at a time, and the
 * token tells a run after its first frame whether another Play has come since. Each way out of an
 * admitted run, OnDisable included, has to clear isRunning and switch the components on again, or
 * PlayAndWait would not return.
 */
#include "game/story/TwoCharsScrollMaskedStable.h"

#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Math.h"
#include "host/core/SceneObject.h"

namespace game {

using namespace host;
using Scroll = TwoCharsScrollMaskedStable;

HOST_REGISTER_COMPONENT(TwoCharsScrollMaskedStable, 0) {
    HOST_FIELD(t, maskImage);
    HOST_FIELD(t, move);
    HOST_FIELD(t, hold);
    HOST_FIELD(t, startY);
    HOST_FIELD(t, endY);
    HOST_FIELD(t, posX);
    HOST_FIELD(t, autoPlayOnEnable);
    HOST_FIELD(t, othersToDisable);
    HOST_FIELD(t, rt);
    HOST_FIELD(t, cg);
    HOST_FIELD(t, isRunning);
    HOST_FIELD(t, runToken);
    t.Operation("Play", &Scroll::Play);
}

void Scroll::OnCreate() {
    if (!rt) rt.Reset(GetComponent<UiRect>());
    if (!cg) {
        CanvasGroup* group = GetComponent<CanvasGroup>();
        if (!group) group = object().AddComponent<CanvasGroup>();
        cg.Reset(group);
    }
    if (CanvasGroup* group = cg.Get()) {
        group->alpha = 1.0f;
        group->interactable = false;
        group->blocksPointer = false;
    }
}

void Scroll::OnEnable() {
    if (autoPlayOnEnable) Play();
}

void Scroll::OnDisable() {
    // A run stopped by the disable can never finish: without this the strip would refuse every
    // later Play and PlayAndWait would wait for good.
    if (isRunning) {
        isRunning = false;
        SetOthersEnabled(true);
    }
}

void Scroll::Play() {
    if (!maskImage) {
        Log::Error("[TwoCharsScrollMaskedStable] 请把 maskImage 设为外层图片 UiRect（需挂 RectMask）");
        return;
    }
    runToken += 1;
    StartRoutine(Run(runToken));
}

Routine Scroll::PlayAndWait() {
    // With nothing running, a Play refused for want of a mask ends the wait at once. Otherwise the
    // wait relies on Run having set isRunning by the time Play returns.
    Play();
    while (isRunning) co_await NextFrame();
}

// Remembers no earlier state, so after a run the listed components are enabled even if they were
// off before it.
void Scroll::SetOthersEnabled(bool on) {
    for (const Ref<Component>& c : othersToDisable)
        if (Component* comp = c.Get()) comp->SetEnabled(on);
}

Routine Scroll::Run(int token) {
    // 1. One scroll at a time.
    if (isRunning) co_return;
    isRunning = true;
    SetOthersEnabled(false);
    if (UiRect* r = rt.Get()) r->anchoredPosition = {posX, startY};
    if (CanvasGroup* group = cg.Get()) group->alpha = 1.0f;
    co_await NextFrame();

    // 2. A newer Play came meanwhile: give up.
    if (token != runToken) {
        isRunning = false;
        SetOthersEnabled(true);
        co_return;
    }

    // 3. The scroll, linear on real time.
    if (move > 0.0f) {
        Ref<UiRect> strip = rt;
        const Vector2 from{posX, startY};
        const Vector2 to{posX, endY};
        std::function<void(float)> step = [strip, from, to](float k) {
            if (UiRect* r = strip.Get()) r->anchoredPosition = from + (to - from) * k;
        };
        co_await Tween(move, std::move(step));
    }

    // 4. The pause, on game time.
    if (hold > 0.0f) co_await WaitSeconds(hold);

    // 5. At the end, shown; the others back on.
    if (CanvasGroup* group = cg.Get()) group->alpha = 1.0f;
    if (UiRect* r = rt.Get()) r->anchoredPosition = {posX, endY};
    SetOthersEnabled(true);
    // Cleared before OnFinished, so that a callback which calls Play again is not turned away by
    // the check at the top of Run.
    isRunning = false;
    if (OnFinished) OnFinished();
}

Routine Scroll::Tween(float duration, std::function<void(float)> step) {
    float t = 0.0f;
    while (t < duration) {
        // The time is added first, so the first write is already one frame in. With a duration of
        // 1 and frames of 0.4 s, k is 0.4, 0.8 and then 1, clamped from 1.2.
        t += Time::UnscaledFrameTime();
        step(Clamp01(t / duration));
        co_await NextFrame();
    }
    step(1.0f);
}

}  // namespace game
