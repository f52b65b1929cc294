/*
 * Runs the chapter opening as one coroutine, CoRun, which awaits its fades and waits in turn, so
 * the order of its blocks is the order on screen. StartSequence launches it and keeps the handle
 * in _running; StopSequence ends it through that handle, and the completion event then does not
 * fire. Step 2 is the exception to plain awaiting: it starts separate routines and polls shared
 * flags until both have ended. Settings are read when a step reaches them, so a change during play
 * affects the steps still to come.
 */
#include "game/story/ChapterIntroOrchestrator.h"

#include <memory>

#include "host/core/Engine.h"
#include "host/core/Math.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ChapterIntroOrchestrator, 0) {
    using C = ChapterIntroOrchestrator;
    t.Field("playOnEnable", &C::playOnEnable);
    t.Field("useUnscaledTime", &C::useUnscaledTime);
    t.Field("startDelay", &C::startDelay);
    t.Field("ease", &C::ease);
    t.Field("autoActivateTargets", &C::autoActivateTargets);
    t.Field("step0ImageIn", &C::step0ImageIn);
    t.Field("step0InTargetAlpha", &C::step0InTargetAlpha);
    t.Field("step0InSeconds", &C::step0InSeconds);
    t.Field("step0InFromZero", &C::step0InFromZero);
    t.Field("waitBeforeStep1", &C::waitBeforeStep1);
    t.Field("step1Texts", &C::step1Texts);
    t.Field("step1TargetAlpha", &C::step1TargetAlpha);
    t.Field("step1FadeSeconds", &C::step1FadeSeconds);
    t.Field("step1FadeTogether", &C::step1FadeTogether);
    t.Field("step1PerItemInterval", &C::step1PerItemInterval);
    t.Field("step1FromZero", &C::step1FromZero);
    t.Field("waitAfterStep1", &C::waitAfterStep1);
    t.Field("step2ImageIn", &C::step2ImageIn);
    t.Field("step2InTargetAlpha", &C::step2InTargetAlpha);
    t.Field("step2InSeconds", &C::step2InSeconds);
    t.Field("step2InFromZero", &C::step2InFromZero);
    t.Field("step2ImageOut", &C::step2ImageOut);
    t.Field("step2OutSeconds", &C::step2OutSeconds);
    t.Field("step2OutDelay", &C::step2OutDelay);
    t.Field("step2OutDestroyAfter", &C::step2OutDestroyAfter);
    t.Field("waitAfterStep2", &C::waitAfterStep2);
    t.Field("step3Texts", &C::step3Texts);
    t.Field("step3TargetAlpha", &C::step3TargetAlpha);
    t.Field("step3EachFadeSeconds", &C::step3EachFadeSeconds);
    t.Field("step3BetweenInterval", &C::step3BetweenInterval);
    t.Field("step3FromZero", &C::step3FromZero);
    t.Field("waitAfterStep3", &C::waitAfterStep3);
    t.Field("step4ObjectOut", &C::step4ObjectOut);
    t.Field("step4OutSeconds", &C::step4OutSeconds);
    t.Field("step4DestroyAfter", &C::step4DestroyAfter);
    t.Field("waitAfterStep4", &C::waitAfterStep4);
    t.Field("step5ImageOut", &C::step5ImageOut);
    t.Field("step5OutSeconds", &C::step5OutSeconds);
    t.Field("step5OutDestroyAfter", &C::step5OutDestroyAfter);
    t.Field("materialForceTransparentBlend", &C::materialForceTransparentBlend);
    t.Field("pipelineBaseColorProp", &C::pipelineBaseColorProp);
    t.Field("standardColorProp", &C::standardColorProp);
    t.Field("onSequenceComplete", &C::onSequenceComplete);
    t.Operation("StartSequence", &C::StartSequence);
    t.Operation("StopSequence", &C::StopSequence);
}

// Built anew for each fade, so a change to useUnscaledTime or ease during the sequence counts from
// the next fade on. The waits read the same useUnscaledTime, which keeps fades and pauses on one
// clock.
fade::FadeStyle ChapterIntroOrchestrator::Style() const {
    fade::FadeStyle s;
    s.unscaledTime = useUnscaledTime;
    s.easing = fade::Easing::Curve;
    s.curve = ease;
    s.shortestFade = fade::kShortestFade;
    return s;
}

void ChapterIntroOrchestrator::OnEnable() {
    if (playOnEnable) StartSequence();
}

void ChapterIntroOrchestrator::StartSequence() {
    // Ending the old run first keeps two CoRun chains from advancing side by side; with nothing
    // running this only resets the handle.
    StopSequence();
    _running = StartRoutine(CoRun());
}

void ChapterIntroOrchestrator::StopSequence() {
    if (_running.IsRunning()) StopRoutine(_running);
    _running = {};
}

Routine ChapterIntroOrchestrator::WaitIfPositive(float w) const {
    if (w > 0.0f) co_await fade::Wait(w, useUnscaledTime);
}

// Called before the first fade of a step, so with fromZero the later texts are already invisible
// while the first one fades in, instead of showing at their old opacity until their turn.
void ChapterIntroOrchestrator::PrepareTexts(const std::vector<Ref<UiText>>& texts, bool fromZero) const {
    for (const Ref<UiText>& ref : texts) {
        UiText* text = ref.Get();
        if (!text) continue;
        fade::ActivateIfNeeded(&text->object(), autoActivateTargets);
        if (fromZero) fade::SetTextAlpha(text, 0.0f);
    }
}

// The list is taken by value because a coroutine keeps its parameters across suspensions; a
// reference to the field would follow edits made between two fades. With no entry missing, three
// texts at 0.5 s and an interval of 0.1 s take about 1.7 s: three fades and two pauses.
Routine ChapterIntroOrchestrator::FadeTextsOneByOne(std::vector<Ref<UiText>> texts, float target, float seconds,
                                                    float interval) {
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i]) continue;  // a missing entry adds no pause
        co_await fade::FadeTextToAlpha(texts[i], target, seconds, Style());
        if (i + 1 < texts.size()) co_await WaitIfPositive(interval);
    }
}

Routine ChapterIntroOrchestrator::CoRun() {
    // 1. The delay before the first step.
    co_await WaitIfPositive(startDelay);

    // 2. Step 0: the first image fades in.
    if (UiImage* image = step0ImageIn.Get()) {
        fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
        if (step0InFromZero) fade::SetImageAlpha(image, 0.0f);
        co_await fade::FadeImageToAlpha(step0ImageIn, Clamp01(step0InTargetAlpha), step0InSeconds, Style());
        // This wait sits inside the step 0 block, so without a step 0 image step 1 follows the
        // start delay directly.
        co_await WaitIfPositive(waitBeforeStep1);
    }

    // 3. Step 1: the first texts, together or one by one.
    if (!step1Texts.empty()) {
        PrepareTexts(step1Texts, step1FromZero);
        if (step1FadeTogether) {
            co_await fade::FadeTextGroup(step1Texts, Clamp01(step1TargetAlpha), step1FadeSeconds, Style());
        } else {
            co_await FadeTextsOneByOne(step1Texts, Clamp01(step1TargetAlpha), step1FadeSeconds, step1PerItemInterval);
        }
    }

    // 4. The wait after step 1 comes whether or not it had texts.
    co_await WaitIfPositive(waitAfterStep1);

    // 5. Step 2: one image fades in while another fades out, joined by their flags. The flags
    //    are shared with the routines, which may outlive this run.
    {
        // A flag starts as true when its image is missing, so the loop below does not wait for a
        // fade that was never started; with both missing it ends without a frame passing.
        auto inDone = std::make_shared<bool>(!step2ImageIn);
        auto outDone = std::make_shared<bool>(!step2ImageOut);
        if (UiImage* image = step2ImageIn.Get()) {
            fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
            if (step2InFromZero) fade::SetImageAlpha(image, 0.0f);
            // Started rather than awaited, so the fade-out below can begin alongside it. The step
            // lasts as long as its longer side: 0.6 s in, against a 0.5 s delay plus 0.6 s out,
            // gives about 1.1 s.
            StartRoutine(fade::Wrap(
                fade::FadeImageToAlpha(step2ImageIn, Clamp01(step2InTargetAlpha), step2InSeconds, Style()),
                [inDone] { *inDone = true; }));
        }
        if (UiImage* image = step2ImageOut.Get()) {
            fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
            StartRoutine(fade::Wrap(CoStep2Out(), [outDone] { *outDone = true; }));
        }
        while (!(*inDone && *outDone)) co_await NextFrame();
    }

    // 6. Step 3: the further texts, one after another.
    if (!step3Texts.empty()) {
        // waitAfterStep2 is spent only when step 3 has texts; otherwise the sequence goes from
        // step 2 straight on to step 4.
        co_await WaitIfPositive(waitAfterStep2);
        PrepareTexts(step3Texts, step3FromZero);
        co_await FadeTextsOneByOne(step3Texts, Clamp01(step3TargetAlpha), step3EachFadeSeconds, step3BetweenInterval);
    }

    // 7. Step 4: an object and everything under it fade out.
    if (SceneObject* obj = step4ObjectOut.Get()) {
        co_await WaitIfPositive(waitAfterStep3);
        fade::ActivateIfNeeded(obj, autoActivateTargets);
        fade::MaterialFade materials;
        materials.allowTransparentSwitch = materialForceTransparentBlend;
        materials.firstColorProp = pipelineBaseColorProp;
        materials.secondColorProp = standardColorProp;
        co_await fade::FadeObjectGeneric(step4ObjectOut, 1.0f, 0.0f, step4OutSeconds, step4DestroyAfter, Style(),
                                         materials);
    }

    // 8. Step 5: the last image fades out and is removed.
    if (UiImage* image = step5ImageOut.Get()) {
        co_await WaitIfPositive(waitAfterStep4);
        fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
        co_await fade::FadeImageToAlpha(step5ImageOut, 0.0f, step5OutSeconds, Style());
        // With the flag off the image is deactivated instead of destroyed. The Ref is read again
        // in either case, because the image may have gone during the fade or the extra frame.
        if (step5OutDestroyAfter) {
            co_await NextFrame();
            if (UiImage* live = step5ImageOut.Get()) Destroy(&live->object());
        } else if (UiImage* live = step5ImageOut.Get()) {
            live->object().SetActive(false);
        }
    }

    // 9. Done.
    onSequenceComplete.Invoke();
    _running = {};
}

// The delay belongs to this routine, so it holds back only the fade-out while the fade-in already
// runs. The removal is part of it too, so CoRun does not move on to step 3 before the image has
// been dealt with.
Routine ChapterIntroOrchestrator::CoStep2Out() {
    co_await WaitIfPositive(step2OutDelay);
    co_await fade::FadeImageToAlpha(step2ImageOut, 0.0f, step2OutSeconds, Style());
    if (step2OutDestroyAfter) {
        co_await NextFrame();
        if (UiImage* live = step2ImageOut.Get()) Destroy(&live->object());
    } else if (UiImage* live = step2ImageOut.Get()) {
        live->object().SetActive(false);
    }
}

}  // namespace game
