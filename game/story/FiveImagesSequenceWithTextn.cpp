#include "game/story/FiveImagesSequenceWithTextn.h"

#include <algorithm>

#include "game/audio/BGMManager.h"
#include "game/fade/FadeToolkit.h"
#include "game/flow/SceneFader.h"
#include "host/core/Log.h"
#include "host/core/Math.h"
#include "host/core/SceneObject.h"

HOST_DEFINE_RECORD(game::ImageStep, "ImageStep") {
    using game::ImageStep;
    HOST_FIELD(r, image);
    HOST_FIELD(r, imageFadeSeconds);
    HOST_FIELD(r, imageTargetAlpha);
    HOST_FIELD(r, imageFromZero);
    HOST_FIELD(r, waitAfterThis);
    HOST_FIELD(r, text);
    HOST_FIELD(r, textFadeSeconds);
    HOST_FIELD(r, overrideTextFromZero);
    HOST_FIELD(r, textFromZero);
    HOST_FIELD(r, overrideTextTargetAlpha);
    HOST_FIELD(r, textTargetAlpha);
    HOST_FIELD(r, overrideTextOut);
    HOST_FIELD(r, textFadeOutSeconds);
    HOST_FIELD(r, deactivateTextAfterOut);
}

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(FiveImagesSequenceWithTextn, 0) {
    using S = FiveImagesSequenceWithTextn;
    HOST_FIELD(t, playOnEnable);
    HOST_FIELD(t, useUnscaledTime);
    HOST_FIELD(t, startDelay);
    HOST_FIELD(t, autoActivateTargets);
    HOST_FIELD(t, ease);
    HOST_FIELD(t, textsFromZero);
    HOST_FIELD(t, textsTargetAlpha);
    HOST_FIELD(t, textFadeOutBeforeNext);
    HOST_FIELD(t, textFadeOutSecondsDefault);
    HOST_FIELD(t, deactivateTextAfterOutDefault);
    HOST_FIELD(t, steps);
    HOST_FIELD(t, finalTexts);
    HOST_FIELD(t, finalSequential);
    HOST_FIELD(t, finalEachFadeSeconds);
    HOST_FIELD(t, finalBetweenInterval);
    HOST_FIELD(t, waitBeforeJumpSeconds);
    HOST_FIELD(t, nextSceneName);
    HOST_FIELD(t, nextSceneBuildIndex);
    HOST_FIELD(t, nextSceneLoadMode);
    HOST_FIELD(t, onSequenceComplete);
    HOST_FIELD(t, nextBGM);
    HOST_FIELD(t, nextBGMFadeSeconds);
    t.Operation("StartSequence", &S::StartSequence);
    t.Operation("StopSequence", &S::StopSequence);
    t.Operation("JumpToNextScene", &S::JumpToNextScene);
}

void FiveImagesSequenceWithTextn::OnEnable() {
    // Enabling the component again restarts the show from the first slide, because StartSequence
    // drops the current run.
    if (playOnEnable) StartSequence();
}

void FiveImagesSequenceWithTextn::StartSequence() {
    // Two runs at once would write the same images and captions, so the old one goes first.
    StopSequence();
    _running = StartRoutine(CoRun());
}

void FiveImagesSequenceWithTextn::StopSequence() {
    // Only the main run is held in this handle; the caption and hold routines it started are not
    // stopped here.
    if (_running.IsRunning()) StopRoutine(_running);
    _running = {};
}

void FiveImagesSequenceWithTextn::JumpToNextScene() {
    // The name takes precedence over the index. Index 0 is a valid scene, so only a negative index
    // means unset.
    if (!nextSceneName.empty()) {
        SceneFader::Go(nextSceneName, nextSceneLoadMode);
    } else if (nextSceneBuildIndex >= 0) {
        SceneFader::Go(nextSceneBuildIndex, nextSceneLoadMode);
    } else {
        Log::Warning("Next scene not set.");
    }
}

// ---- the fades, with this sequence's time base and easing ----------------------------------------

Routine FiveImagesSequenceWithTextn::Wait(float seconds) const { return fade::Wait(seconds, useUnscaledTime); }

Routine FiveImagesSequenceWithTextn::FadeImage(Ref<UiImage> image, float target, float seconds) const {
    fade::FadeStyle style;
    style.unscaledTime = useUnscaledTime;
    style.easing = fade::Easing::Curve;
    // The style gets a copy of the curve, so editing ease affects later fades and not one in
    // progress. A curve without keys falls back to smoothstep.
    style.curve = ease;
    return fade::FadeImageToAlpha(std::move(image), Clamp01(target), seconds, std::move(style));
}

Routine FiveImagesSequenceWithTextn::FadeText(Ref<UiText> text, float target, float seconds) const {
    fade::FadeStyle style;
    style.unscaledTime = useUnscaledTime;
    style.easing = fade::Easing::Curve;
    style.curve = ease;
    return fade::FadeTextToAlpha(std::move(text), Clamp01(target), seconds, std::move(style));
}

// ---- the run ---------------------------------------------------------------------------------------

Routine FiveImagesSequenceWithTextn::CoRun() {
    // 1. The start delay.
    if (startDelay > 0.0f) co_await Wait(startDelay);

    // 2. The music of the story.
    if (nextBGM) {
        // Without a music manager the switch is skipped and the slides still play.
        if (BGMManager* music = BGMManager::Instance()) {
            music->Play(nextBGM, nextBGMFadeSeconds);
            Log::Info("[FiveImagesSequenceWithTextn] 开始时切歌 → " + nextBGM->name());
        }
    }

    // 3. The slides, in order. The list is read by index: a scene may change it while a slide runs.
    std::vector<Ref<UiText>> appearedTexts;
    for (size_t i = 0; i < steps.size(); ++i) {
        // A copy, because the list may be changed while this slide is suspended, and a reference
        // into it could then dangle.
        const ImageStep step = steps[i];
        // 3.1 A slide without an image is skipped, caption and hold too.
        UiImage* image = step.image.Get();
        if (!image) continue;

        // 3.2 The image.
        fade::ActivateIfNeeded(&image->object(), autoActivateTargets);
        // This must come before FadeImage, which takes the current alpha as its starting point at
        // the call.
        if (step.imageFromZero) fade::SetImageAlpha(image, 0.0f);
        // Awaited in full, so the caption does not begin until the image has reached its target.
        co_await FadeImage(step.image, step.imageTargetAlpha, step.imageFadeSeconds);

        // 3.3 No caption: the hold alone.
        UiText* text = step.text.Get();
        if (!text) {
            if (step.waitAfterThis > 0.0f) co_await Wait(step.waitAfterThis);
            continue;
        }

        // 3.4 The caption: listed once, activated, its start and target by the slide's rules.
        if (std::find(appearedTexts.begin(), appearedTexts.end(), step.text) == appearedTexts.end())
            appearedTexts.push_back(step.text);
        fade::ActivateIfNeeded(&text->object(), autoActivateTargets);
        // The override flag decides whose value counts: with it off, the slide's own textFromZero
        // is ignored and the component's default applies. The target alpha below follows the same
        // pattern.
        const bool fromZero = step.overrideTextFromZero ? step.textFromZero : textsFromZero;
        if (fromZero) fade::SetTextAlpha(text, 0.0f);
        const float target = step.overrideTextTargetAlpha ? step.textTargetAlpha : textsTargetAlpha;

        // 3.5 Caption fade and hold side by side; the slide lasts as long as the longer one. The
        //     side routines belong to this component and outlive a stopped run.
        auto textInDone = std::make_shared<bool>(false);
        // The flags are shared with the callbacks rather than plain locals, because a side routine
        // may finish after a stopped run has released its own variables. With a caption fade of 1
        // second and a hold of 3, the slide moves on after about 3.
        auto waitDone = std::make_shared<bool>(false);
        std::function<void()> onTextIn = [textInDone] { *textInDone = true; };
        std::function<void()> onWait = [waitDone] { *waitDone = true; };
        // Wrap sets the flag even if the caption has vanished and there is no fade to run, so the
        // loop below still ends.
        StartRoutine(fade::Wrap(FadeText(step.text, target, step.textFadeSeconds), std::move(onTextIn)));
        StartRoutine(fade::Wrap(fade::Wait(step.waitAfterThis, useUnscaledTime), std::move(onWait)));
        bool* textIn = textInDone.get();
        bool* held = waitDone.get();
        while (!(*textIn && *held)) co_await NextFrame();

        // 3.6 Caption out before the next slide (never after the last one).
        if (i + 1 < steps.size() && textFadeOutBeforeNext) {
            // One flag, overrideTextOut, selects the slide's values for both the duration and the
            // deactivation.
            const float outSeconds = step.overrideTextOut ? step.textFadeOutSeconds : textFadeOutSecondsDefault;
            co_await FadeText(step.text, 0.0f, outSeconds);
            const bool deactivate = step.overrideTextOut ? step.deactivateTextAfterOut : deactivateTextAfterOutDefault;
            // The caption is looked up again because it may have been destroyed during the fade.
            if (UiText* t = step.text.Get(); t && deactivate) t->object().SetActive(false);
        }
        // 3.7 The image stays on screen until the scene changes.
    }

    // 4. The captions still visible fade out.
    std::vector<Ref<UiText>> toFade = finalTexts.empty() ? appearedTexts : finalTexts;
    // A non-empty finalTexts replaces the gathered list altogether. Captions already faded to 0
    // between slides, or deactivated, are dropped so that they cost no time in the sequential
    // mode: at 0.005 a caption is dropped, at 0.5 it is kept.
    std::erase_if(toFade, [](const Ref<UiText>& r) {
        UiText* t = r.Get();
        return !t || !t->object().activeInHierarchy() || t->color.a <= 0.01f;
    });
    if (!toFade.empty()) co_await CoFadeFinalTexts(std::move(toFade));

    // 5. A moment before the jump.
    if (waitBeforeJumpSeconds > 0.0f) co_await Wait(waitBeforeJumpSeconds);

    // 6. The next scene; the callbacks run while the fader's transition is under way.
    JumpToNextScene();
    onSequenceComplete.Invoke();
    // Clears the handle of the finished run, so a later StopSequence has nothing to stop.
    _running = {};
}

Routine FiveImagesSequenceWithTextn::CoFadeFinalTexts(std::vector<Ref<UiText>> texts) {
    if (finalSequential) {
        for (size_t i = 0; i < texts.size(); ++i) {
            // Three captions with a fade of 1 second and a pause of 0.5 take about 4 seconds,
            // since no pause follows the last one.
            co_await FadeText(texts[i], 0.0f, finalEachFadeSeconds);
            if (i + 1 < texts.size() && finalBetweenInterval > 0.0f) co_await Wait(finalBetweenInterval);
        }
        co_return;
    }
    // Together: one side fade per caption, counted down as each ends.
    auto pending = std::make_shared<int>(0);
    // Each caption is counted before its fade starts, so one that finishes immediately brings the
    // counter back to its earlier value instead of below zero. The counter is shared because the
    // side fades can outlive this routine.
    for (const Ref<UiText>& text : texts) {
        *pending += 1;
        std::function<void()> onDone = [pending] { *pending -= 1; };
        StartRoutine(fade::Wrap(FadeText(text, 0.0f, finalEachFadeSeconds), std::move(onDone)));
    }
    int* left = pending.get();
    while (*left >= 1) co_await NextFrame();
}

}  // namespace game
