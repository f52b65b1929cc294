// A short story told as a row of slides, then the next chapter. Each slide is a UI image that
// fades in, with an optional caption faded in over it; the caption stays for the slide's hold
// time and fades out before the next slide. After the last slide the captions still visible
// fade out, the sequence waits a moment and the scene fader loads the next scene. The music can
// change as the sequence starts.
//
// Started by name ("StartSequence", from the seat the character sits on) or by being enabled
// with `playOnEnable`. Waits and fades run on real time by default (`useUnscaledTime`), eased by
// `ease` (smoothstep without keys).
//
// One run, step by step:
//   1. wait `startDelay`;  2. switch the music to `nextBGM`;
//   3. each slide: image in; caption in while the hold runs (the longer of the two); caption out
//      before the next slide (never after the last); images stay on screen;
//   4. fade out the captions still visible (one after another or together);
//   5. wait `waitBeforeJumpSeconds`;  6. request the next scene and invoke `onSequenceComplete`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/core/Component.h"
#include "host/core/Curve.h"
#include "host/core/SceneEvent.h"
#include "host/data/SceneLoader.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"

namespace game {

// One slide: an image and an optional caption.
struct ImageStep {
    host::Ref<host::UiImage> image;  // a slide without an image is skipped entirely
    float imageFadeSeconds = 0.6f;
    float imageTargetAlpha = 1.0f;
    bool imageFromZero = true;
    float waitAfterThis = 0.8f;  // hold time, counted from the start of the caption
    host::Ref<host::UiText> text;
    float textFadeSeconds = 1.0f;
    bool overrideTextFromZero = false;
    bool textFromZero = true;
    bool overrideTextTargetAlpha = false;
    float textTargetAlpha = 1.0f;
    bool overrideTextOut = false;
    float textFadeOutSeconds = 0.5f;
    bool deactivateTextAfterOut = false;
};

class FiveImagesSequenceWithTextn : public host::Component {
    HOST_COMPONENT(FiveImagesSequenceWithTextn, host::Component)

    bool playOnEnable = false;
    bool useUnscaledTime = true;
    float startDelay = 0.0f;
    bool autoActivateTargets = true;
    host::Curve ease;
    bool textsFromZero = true;
    float textsTargetAlpha = 1.0f;
    bool textFadeOutBeforeNext = true;
    float textFadeOutSecondsDefault = 0.5f;
    bool deactivateTextAfterOutDefault = false;
    std::vector<ImageStep> steps;
    std::vector<host::Ref<host::UiText>> finalTexts;
    bool finalSequential = true;
    float finalEachFadeSeconds = 0.5f;
    float finalBetweenInterval = 0.1f;
    float waitBeforeJumpSeconds = 0.8f;
    std::string nextSceneName = "Chapter2";
    int nextSceneBuildIndex = -1;
    host::LoadMode nextSceneLoadMode = host::LoadMode::Single;
    host::SceneEvent onSequenceComplete;
    std::shared_ptr<host::AudioClip> nextBGM;
    float nextBGMFadeSeconds = 1.2f;

    // Stops a running run and starts a new one from the first slide (nothing is restored).
    void StartSequence();
    // Stops the running run; the side fades it started go on, nothing is restored.
    void StopSequence();
    // Requests the next scene through the scene fader: by name, else by build index.
    void JumpToNextScene();
    bool running() const { return _running.IsRunning(); }

    void OnEnable() override;

private:
    host::Routine CoRun();
    host::Routine CoFadeFinalTexts(std::vector<host::Ref<host::UiText>> texts);
    host::Routine Wait(float seconds) const;
    host::Routine FadeImage(host::Ref<host::UiImage> image, float target, float seconds) const;
    host::Routine FadeText(host::Ref<host::UiText> text, float target, float seconds) const;

    host::RoutineHandle _running;
};

}  // namespace game

HOST_RECORD(game::ImageStep)
