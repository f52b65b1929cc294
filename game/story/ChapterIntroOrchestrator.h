// The presentation at the start of a chapter: a fixed chain of six optional steps of UI images
// and texts fading in and out, ending with an object and an image that fade out and are
// removed, after which `onSequenceComplete` fires. A step whose target is not set is skipped
// together with the waits that belong to it.
//
// Time base `useUnscaledTime`, easing Ease01 of `ease` (smoothstep without keys), shortest fade
// 0.0001 s. The step-2 fades run as routines of their own: stopping or restarting the sequence
// lets them finish, and their removal still happens.
#pragma once

#include <string>
#include <vector>

#include "game/fade/FadeToolkit.h"
#include "host/core/Component.h"
#include "host/core/Curve.h"
#include "host/core/SceneEvent.h"
#include "host/core/SceneObject.h"
#include "host/render/Shader.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"

namespace game {

class ChapterIntroOrchestrator : public host::Component {
    HOST_COMPONENT(ChapterIntroOrchestrator, host::Component)

    bool playOnEnable = true;
    bool useUnscaledTime = true;
    float startDelay = 0.0f;
    host::Curve ease;
    bool autoActivateTargets = true;

    host::Ref<host::UiImage> step0ImageIn;
    float step0InTargetAlpha = 1.0f;
    float step0InSeconds = 0.5f;
    bool step0InFromZero = true;
    float waitBeforeStep1 = 0.2f;

    std::vector<host::Ref<host::UiText>> step1Texts;
    float step1TargetAlpha = 1.0f;
    float step1FadeSeconds = 0.6f;
    bool step1FadeTogether = false;
    float step1PerItemInterval = 0.1f;
    bool step1FromZero = true;
    float waitAfterStep1 = 0.2f;

    host::Ref<host::UiImage> step2ImageIn;
    float step2InTargetAlpha = 1.0f;
    float step2InSeconds = 0.6f;
    bool step2InFromZero = true;
    host::Ref<host::UiImage> step2ImageOut;
    float step2OutSeconds = 0.6f;
    float step2OutDelay = 0.0f;
    bool step2OutDestroyAfter = true;
    float waitAfterStep2 = 0.2f;

    std::vector<host::Ref<host::UiText>> step3Texts;
    float step3TargetAlpha = 1.0f;
    float step3EachFadeSeconds = 0.5f;
    float step3BetweenInterval = 0.1f;
    bool step3FromZero = true;
    float waitAfterStep3 = 0.4f;

    host::Ref<host::SceneObject> step4ObjectOut;
    float step4OutSeconds = 0.6f;
    bool step4DestroyAfter = false;
    float waitAfterStep4 = 0.2f;

    host::Ref<host::UiImage> step5ImageOut;
    float step5OutSeconds = 0.6f;
    bool step5OutDestroyAfter = true;

    bool materialForceTransparentBlend = true;
    std::string pipelineBaseColorProp = host::Shader::kBaseColor;
    std::string standardColorProp = host::Shader::kMainColor;

    host::SceneEvent onSequenceComplete;

    // Stops a running sequence and starts it again from the beginning.
    void StartSequence();
    // Stops the running sequence; targets keep their current opacity.
    void StopSequence();
    bool IsRunning() const { return _running.IsRunning(); }

    void OnEnable() override;

private:
    host::Routine CoRun();
    host::Routine CoStep2Out();
    // Waits w seconds in the time base when w > 0; no wait at all otherwise.
    host::Routine WaitIfPositive(float w) const;
    // Fades the texts of a step one after another, pausing between two of them.
    host::Routine FadeTextsOneByOne(std::vector<host::Ref<host::UiText>> texts, float target, float seconds,
                                    float interval);
    void PrepareTexts(const std::vector<host::Ref<host::UiText>>& texts, bool fromZero) const;
    fade::FadeStyle Style() const;

    host::RoutineHandle _running;
};

}  // namespace game
