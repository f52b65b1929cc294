// A click-to-continue element: it breathes in scale and blinks in opacity until the player clicks
// or taps it. The click plays up to five presentation segments (groups, images and texts fading
// in, a masked scroll), then lowers the music, arms the start menu's alternative background and
// changes scene through the scene fader, by default to the menu "Level0".
//
// A click can arrive by the element's button, by the UI pointer-down and pointer-click events and
// by the element's own test of taps against its rectangle, several in one frame: only the first
// counts. Every wait and fade runs on real time; the fades ease by smoothstep.
//
// The segments after the click (CoFadeInSequence):
//   1. `fadeInTarget`'s canvas groups to `fadeInTargetAlpha`;
//   2. `fadeInTarget2` to 1;  3. `fadeInTarget3` to `fadeInTargetAlpha3`, then its child texts;
//   4. `fadeInTarget4`'s group, `seg4SingleText`, the scroller; then "Level0" whatever
//      `levelToLoad` says (segment 5 is not played);
//   5. `fadeInTarget5` to `fadeInTargetAlpha5`, then its texts;  then the next scene.
#pragma once

#include <memory>
#include <string>

#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Math.h"
#include "host/core/SceneObject.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"

namespace game {

class TwoCharsScrollMaskedStable;

class UIPulseBlinkClickFx : public host::Component {
    HOST_COMPONENT(UIPulseBlinkClickFx, host::Component)

    // The menu scene that segment 4 always goes to.
    static constexpr const char* kMenuScene = "Level0";

    bool playOnEnable = true;
    bool enableScalePulse = true;
    float scaleMin = 0.95f;
    float scaleMax = 1.08f;
    float scaleSpeed = 2.0f;
    bool enableAlphaBlink = true;
    float alphaMin = 0.5f;
    float alphaMax = 1.0f;
    float alphaSpeed = 3.0f;
    bool randomPhase = true;
    bool listenSelfButton = true;
    bool listenChildButtons = true;
    bool alsoUseIPointerClick = true;
    bool enableTouchFallback = true;
    bool setSelfAlphaZeroOnClick = true;
    host::Ref<host::SceneObject> fadeInTarget;
    bool fadeInIncludeChildren = true;
    bool fadeInFromZero = true;
    float fadeInSeconds = 0.6f;
    float fadeInTargetAlpha = 1.0f;
    float waitTime = 0.2f;
    float waitTime2 = 0.2f;
    float waitAfter3To4 = 0.4f;
    float waitAfter4To5 = 0.4f;
    host::Ref<host::UiImage> fadeInTarget2;
    host::Ref<host::UiImage> fadeInTarget3;
    float fadeInTargetAlpha3 = 0.5f;
    float textWaitTime = 0.1f;
    host::Ref<host::UiImage> fadeInTarget4;
    host::Ref<host::UiText> seg4SingleText;
    host::Ref<TwoCharsScrollMaskedStable> seg4Scroller;
    float seg4FadeInTime = 0.5f;
    float seg4TextFadeInTime = 0.4f;
    float seg4HoldBeforeScroll = 0.1f;
    float seg4ObjectTargetAlpha = 1.0f;
    bool seg4FromZero = true;
    host::Ref<host::UiImage> fadeInTarget5;
    float fadeInTargetAlpha5 = 1.0f;
    float fifthTextInSeconds = 0.5f;
    float fifthTextHoldSeconds = 0.1f;
    bool fifthAffectAllChildText = true;
    bool forceTransparentBlend = true;
    bool autoLoadIfNoSegment = false;
    std::string levelToLoad = "Level0";
    float delayBeforeBlack = 0.2f;
    host::Ref<host::AudioSource> clickSFXSource;
    std::shared_ptr<host::AudioClip> clickSFXClip;
    float clickSFXVolume = 1.0f;

    // The click: once until enabled again.
    void OnClicked();
    // For scene bindings: logs, then OnClicked.
    void OnClickedProxy();
    bool clicked() const { return _clicked; }
    bool pulsing() const { return _pulsing; }

    host::Routine CoFadeInSequence();
    host::Routine CoGoNextScene();

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnPointerDown(const host::PointerEvent& e) override;
    void OnPointerClick(const host::PointerEvent& e) override;

private:
    void TouchFallback();
    void BindButton(host::UiButton* button);
    static void HideSystemPointer();

    host::Ref<host::UiRect> _rt;
    host::Ref<host::CanvasGroup> _selfCG;
    host::Vector3 _baseScale{1.0f, 1.0f, 1.0f};
    float _phase = 0.0f;
    bool _pulsing = false;
    bool _clicked = false;
    host::Ref<host::UiButton> _boundButton;
    host::ListenerId _binding = 0;
};

}  // namespace game
