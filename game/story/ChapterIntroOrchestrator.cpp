/*
 * Plays the chain of fades as one routine, CoRun, which awaits each step before it looks at the
 * next, so order and timing follow from the order of its lines. StartSequence ends a run in
 * progress and starts CoRun; the fading itself is done by the game::fade functions, which take the
 * Style built from this component's time base and curve. Step 2 departs from the chain: its two
 * fades start as separate routines, and CoRun checks two flags once a frame until both are set. An
 * image or object is looked up when its step is reached, so one destroyed by then counts as not
 * set.
 */
#include "game/story/ChapterIntroOrchestrator.h"

#include <memory>

#include "host/core/Engine.h"
#include "host/core/Math.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(ChapterIntroOrchestrator, 0) {
    using C = ChapterIntroOrchestrator;
    HOST_FIELD(t, playOnEnable);
    HOST_FIELD(t, useUnscaledTime);
    HOST_FIELD(t, startDelay);
    HOST_FIELD(t, ease);
    HOST_FIELD(t, autoActivateTargets);
    HOST_FIELD(t, step0ImageIn);
    HOST_FIELD(t, step0InTargetAlpha);
    HOST_FIELD(t, step0InSeconds);
    HOST_FIELD(t, step0InFromZero);
    HOST_FIELD(t, waitBeforeStep1);
    HOST_FIELD(t, step1Texts);
    HOST_FIELD(t, step1TargetAlpha);
    HOST_FIELD(t, step1FadeSeconds);
    HOST_FIELD(t, step1FadeTogether);
    HOST_FIELD(t, step1PerItemInterval);
    HOST_FIELD(t, step1FromZero);
    HOST_FIELD(t, waitAfterStep1);
    HOST_FIELD(t, step2ImageIn);
    HOST_FIELD(t, step2InTargetAlpha);
    HOST_FIELD(t, step2InSeconds);
    HOST_FIELD(t, step2InFromZero);
    HOST_FIELD(t, step2ImageOut);
    HOST_FIELD(t, step2OutSeconds);
    HOST_FIELD(t, step2OutDelay);
    HOST_FIELD(t, step2OutDestroyAfter);
    HOST_FIELD(t, waitAfterStep2);
    HOST_FIELD(t, step3Texts);
    HOST_FIELD(t, step3TargetAlpha);
    HOST_FIELD(t, step3EachFadeSeconds);
    HOST_FIELD(t, step3BetweenInterval);
    HOST_FIELD(t, step3FromZero);
    HOST_FIELD(t, waitAfterStep3);
    HOST_FIELD(t, step4ObjectOut);
    HOST_FIELD(t, step4OutSeconds);
    HOST_FIELD(t, step4DestroyAfter);
    HOST_FIELD(t, waitAfterStep4);
    HOST_FIELD(t, step5ImageOut);
    HOST_FIELD(t, step5OutSeconds);
    HOST_FIELD(t, step5OutDestroyAfter);
    HOST_FIELD(t, materialForceTransparentBlend);
    HOST_FIELD(t, pipelineBaseColorProp);
    HOST_FIELD(t, standardColorProp);
    HOST_FIELD(t, onSequenceComplete);
    t.Operation("StartSequence", &C::StartSequence);
    t.Operation("StopSequence", &C::StopSequence);
}

fade::FadeStyle ChapterIntroOrchestrator::Style() const {
    fade::FadeStyle s;
    s.unscaledTime = useUnscaledTime;
    s.easing = fade::Easing::Curve;
    s.curve = ease;
    // Keeps the duration above zero even when a step's seconds are 0, because the fades divide
    // elapsed time by it.
    s.shortestFade = fade::kShortestFade;
    return s;
}

void ChapterIntroOrchestrator::OnEnable() {
    if (playOnEnable) StartSequence();
}

void ChapterIntroOrchestrator::StartSequence() {
    // The old run has to end first, otherwise two copies of CoRun would write the opacity of the
    // same targets.
    StopSequence();
    _running = StartRoutine(CoRun());
}

void ChapterIntroOrchestrator::StopSequence() {
    // A run stopped here does not fire onSequenceComplete, which CoRun invokes only after its last
    // step.
    if (_running.IsRunning()) StopRoutine(_running);
    _running = {};
}

Routine ChapterIntroOrchestrator::WaitIfPositive(float w) const {
    if (w > 0.0f) co_await fade::Wait(w, useUnscaledTime);
}

// Runs over the whole list before the first text fades. Without it, texts later in the list would
// stand at their old opacity while they wait for their turn. With fromZero off, each text keeps
// its opacity and fades from there.
void ChapterIntroOrchestrator::PrepareTexts(const std::vector<Ref<UiText>>& texts, bool fromZero) const {
    for (const Ref<UiText>& ref : texts) {
        UiText* text = ref.Get();
        if (!text) continue;
        fade::ActivateIfNeeded(&text->object(), autoActivateTargets);
        if (fromZero) fade::SetTextAlpha(text, 0.0f);
    }
}

// Takes the list by value, so the routine keeps its own copy across its waits. With three texts,
// 0.5 s each and an interval of 0.1 s, it lasts about 0.5 + 0.1 + 0.5 + 0.1 + 0.5 = 1.7 s.
Routine ChapterIntroOrchestrator::FadeTextsOneByOne(std::vector<Ref<UiText>> texts, float target, float seconds,
                                                    float interval) {
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i]) continue;  // a missing entry adds no pause
        co_await fade::FadeTextToAlpha(texts[i], target, seconds, Style());
        // The test looks at the position in the list, not at whether a later text is set: a set
        // text followed only by missing entries is still followed by one pause.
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
        // The target is clamped here because the fade passes it on as given. The fade reads its
        // starting opacity from the image during this call, so the reset to 0 has to come before
        // it.
        co_await fade::FadeImageToAlpha(step0ImageIn, Clamp01(step0InTargetAlpha), step0InSeconds, Style());
        co_await WaitIfPositive(waitBeforeStep1);
    }

    // 3. Step 1: the first texts, together or one by one.
    if (!step1Texts.empty()) {
        PrepareTexts(step1Texts, step1FromZero);
        // With three texts and the default 0.6 s and 0.1 s, fading together takes about 0.6 s and
        // one by one about 2.0 s.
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
        // A missing target counts as done from the start; otherwise the loop below would wait for
        // a flag that no routine sets.
        auto inDone = std::make_shared<bool>(!step2ImageIn);
        auto outDone = std::make_shared<bool>(!step2ImageOut);
        if (UiImage* image = step2ImageIn.Get()) {
            fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
            if (step2InFromZero) fade::SetImageAlpha(image, 0.0f);
            // Wrap sets the flag once the fade returns, and the fade also returns when its image
            // is destroyed on the way, so a lost image does not hold up the sequence.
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
        // This wait belongs to step 3 and is taken only when there are texts to show. In the same
        // way waitAfterStep3 is part of step 4, and waitAfterStep4 part of step 5.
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
        // Starting from 1 first sets everything under the object to full opacity, so a child at
        // 0.4 jumps up before it fades. When it is not destroyed, the object ends inactive,
        // because the target is 0.
        co_await fade::FadeObjectGeneric(step4ObjectOut, 1.0f, 0.0f, step4OutSeconds, step4DestroyAfter, Style(),
                                         materials);
    }

    // 8. Step 5: the last image fades out and is removed.
    if (UiImage* image = step5ImageOut.Get()) {
        co_await WaitIfPositive(waitAfterStep4);
        fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
        co_await fade::FadeImageToAlpha(step5ImageOut, 0.0f, step5OutSeconds, Style());
        if (step5OutDestroyAfter) {
            // The image stays one more frame at opacity 0 before it is destroyed, and is looked up
            // again because it may have gone during that frame.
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

// The delay, the fade and the removal all lie inside this routine, so its flag in CoRun is set
// only after the image is gone or inactive, and step 3 cannot begin before that.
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
