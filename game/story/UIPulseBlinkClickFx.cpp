/*
 * Breathes and blinks a UI element until it is pressed, then plays a chain of fade-ins and changes
 * the scene. Button listeners, pointer events and a per-frame touch test all lead to OnClicked,
 * where _clicked lets one press through per enable. From there CoFadeInSequence plays the segments
 * whose targets are set, in order, and CoGoNextScene lowers the music and loads levelToLoad. The
 * routines run on this component, so it has to stay enabled until the scene change. Targets are
 * held as Refs and looked up again after the waits, since they may be destroyed meanwhile.
 */
#include "game/story/UIPulseBlinkClickFx.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/audio/BGMManager.h"
#include "game/fade/FadeTimes.h"
#include "game/fade/FadeToolkit.h"
#include "game/flow/SceneFader.h"
#include "game/menus/MenuAltBg.h"
#include "game/story/TwoCharsScrollMaskedStable.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "host/render/Renderer.h"
#include "host/ui/PointerEvent.h"

namespace game {

using namespace host;
using Fx = UIPulseBlinkClickFx;

HOST_REGISTER_COMPONENT(UIPulseBlinkClickFx, 0) {
    HOST_FIELD(t, playOnEnable);
    HOST_FIELD(t, enableScalePulse);
    HOST_FIELD(t, scaleMin);
    HOST_FIELD(t, scaleMax);
    HOST_FIELD(t, scaleSpeed);
    HOST_FIELD(t, enableAlphaBlink);
    HOST_FIELD(t, alphaMin);
    HOST_FIELD(t, alphaMax);
    HOST_FIELD(t, alphaSpeed);
    HOST_FIELD(t, randomPhase);
    HOST_FIELD(t, listenSelfButton);
    HOST_FIELD(t, listenChildButtons);
    HOST_FIELD(t, alsoUseIPointerClick);
    HOST_FIELD(t, enableTouchFallback);
    HOST_FIELD(t, setSelfAlphaZeroOnClick);
    HOST_FIELD(t, fadeInTarget);
    HOST_FIELD(t, fadeInIncludeChildren);
    HOST_FIELD(t, fadeInFromZero);
    HOST_FIELD(t, fadeInSeconds);
    HOST_FIELD(t, fadeInTargetAlpha);
    HOST_FIELD(t, waitTime);
    HOST_FIELD(t, waitTime2);
    HOST_FIELD(t, waitAfter3To4);
    HOST_FIELD(t, waitAfter4To5);
    HOST_FIELD(t, fadeInTarget2);
    HOST_FIELD(t, fadeInTarget3);
    HOST_FIELD(t, fadeInTargetAlpha3);
    HOST_FIELD(t, textWaitTime);
    HOST_FIELD(t, fadeInTarget4);
    HOST_FIELD(t, seg4SingleText);
    HOST_FIELD(t, seg4Scroller);
    HOST_FIELD(t, seg4FadeInTime);
    HOST_FIELD(t, seg4TextFadeInTime);
    HOST_FIELD(t, seg4HoldBeforeScroll);
    HOST_FIELD(t, seg4ObjectTargetAlpha);
    HOST_FIELD(t, seg4FromZero);
    HOST_FIELD(t, fadeInTarget5);
    HOST_FIELD(t, fadeInTargetAlpha5);
    HOST_FIELD(t, fifthTextInSeconds);
    HOST_FIELD(t, fifthTextHoldSeconds);
    HOST_FIELD(t, fifthAffectAllChildText);
    HOST_FIELD(t, forceTransparentBlend);
    HOST_FIELD(t, autoLoadIfNoSegment);
    HOST_FIELD(t, levelToLoad);
    HOST_FIELD(t, delayBeforeBlack);
    HOST_FIELD(t, clickSFXSource);
    HOST_FIELD(t, clickSFXClip);
    HOST_FIELD(t, clickSFXVolume);
    HOST_FIELD(t, _rt);
    HOST_FIELD(t, _selfCG);
    HOST_FIELD(t, _baseScale);
    HOST_FIELD(t, _phase);
    HOST_FIELD(t, _pulsing);
    HOST_FIELD(t, _clicked);
    t.Operation("OnClicked", &Fx::OnClicked);
    t.Operation("OnClickedProxy", &Fx::OnClickedProxy);
}

namespace {
// Real time, smoothstep: the click effect's fades.
fade::FadeStyle Style() {
    // The sequence's own waits are on real time too, so a paused game clock does not hold it up;
    // the hold at the end of the segment 4 scroll is on game time.
    fade::FadeStyle s;
    s.unscaledTime = true;
    s.easing = fade::Easing::SmoothStep;
    return s;
}

// How long the music is lowered before the scene change, in real seconds.
constexpr float kMusicDownSeconds = 0.8f;

void SwitchToTransparent(Renderer* r) {
    for (const std::shared_ptr<Material>& m : r->materials()) fade::TrySetTransparent(m.get());
}
}  // namespace

// ---- set-up ----------------------------------------------------------------------------------------

void Fx::HideSystemPointer() {
    Input& input = Input::Get();
    // The pointer is hidden but left unlocked, so that it can still move and TouchFallback can use
    // its position.
    input.SetCursorVisible(false);
    input.SetCursorLock(CursorLock::None);
}

void Fx::BindButton(UiButton* button) {
    // Bound once: an earlier binding is removed first.
    if (UiButton* old = _boundButton.Get()) old->RemoveClickListener(_binding);
    // The button and the listener's id are kept together, as the removal here and in OnDestroy
    // needs both.
    _boundButton.Reset(button);
    _binding = button->AddClickListener([this] { OnClicked(); }, this);
}

void Fx::OnCreate() {
    _rt.Reset(GetComponent<UiRect>());
    // The size at rest: the pulse multiplies it and a click puts it back, so it is taken before
    // the first pulse.
    _baseScale = transform().localScale();
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = object().AddComponent<CanvasGroup>();
    _selfCG.Reset(group);
    // Shifts this element's clock, so that several of them do not pulse in step.
    if (randomPhase) _phase = Random::Value() * 10.0f;
    UiButton* own = GetComponent<UiButton>();
    if (listenSelfButton && own) BindButton(own);
    // A child button is bound only when the element has none of its own; with an own button and
    // listenSelfButton off, neither is bound.
    if (listenChildButtons && !own) {
        if (UiButton* child = object().GetComponentInChildren<UiButton>(true)) BindButton(child);
    }
    HideSystemPointer();
}

void Fx::OnDestroy() {
    // The listener captures this, so a button that outlives the component would otherwise call
    // into a destroyed object.
    if (UiButton* b = _boundButton.Get()) b->RemoveClickListener(_binding);
}

void Fx::OnEnable() {
    _clicked = false;
    _pulsing = playOnEnable;
    HideSystemPointer();
}

// ---- every frame -----------------------------------------------------------------------------------

void Fx::OnFrame() {
    // 1. The element's own tap test.
    if (enableTouchFallback) TouchFallback();
    // 2. Breathing and blinking.
    if (!_pulsing) return;
    const float u = static_cast<float>(Time::UnscaledTime()) + _phase;
    if (enableScalePulse) {
        // The sine is mapped from -1..1 to 0..1: a sine of 0 gives the middle of the range, 1
        // gives scaleMax. scaleSpeed is in radians per second, so at 2 a full breath takes about
        // 3.14 s.
        const float s = scaleMin + (scaleMax - scaleMin) * Clamp01((std::sin(u * scaleSpeed) + 1.0f) * 0.5f);
        transform().SetLocalScale(_baseScale * s);
    }
    if (CanvasGroup* g = _selfCG.Get(); enableAlphaBlink && g)
        g->alpha = alphaMin + Clamp01((std::sin(u * alphaSpeed) + 1.0f) * 0.5f) * (alphaMax - alphaMin);
}

void Fx::TouchFallback() {
    UiRect* rect = _rt.Get();
    if (_clicked || !object().activeInHierarchy() || !rect) return;
    const Input& input = Input::Get();
    Vector2 point;
    if (input.touchCount() > 0) {
        const Touch& touch = input.GetTouch(0);
        // Only the frame in which a finger lands counts, so holding or lifting it is no press.
        // While there is a touch, the pointer button is not asked.
        if (touch.phase != TouchPhase::Began) return;
        point = touch.position;
    } else {
        if (!input.GetButtonDown(0)) return;
        point = input.pointerPosition();
    }
    // Seen through the canvas camera, or as an overlay.
    if (rect->Contains(point, rect->eventCamera())) {
        Log::Info("[UIPulseBlinkClickFx] Touch Fallback 命中按钮");
        // OnFrame calls this before its pulse step; the click clears _pulsing, so that step no
        // longer overwrites the alpha and scale set by the click.
        OnClicked();
    } else {
        Log::Info("[UIPulseBlinkClickFx] Touch Fallback 没点中按钮");
    }
}

void Fx::OnPointerDown(const PointerEvent&) {
    Log::Info("[UIPulseBlinkClickFx] OnPointerDown 触发");
    if (alsoUseIPointerClick) OnClicked();
}

void Fx::OnPointerClick(const PointerEvent&) {
    Log::Info("[UIPulseBlinkClickFx] OnPointerClick 触发");
    if (alsoUseIPointerClick) OnClicked();
}

void Fx::OnClickedProxy() {
    Log::Info("[UIPulseBlinkClickFx] OnClickedProxy 触发");
    OnClicked();
}

// ---- the click -------------------------------------------------------------------------------------

void Fx::OnClicked() {
    // The first click path of the frame counts; the others find it clicked.
    if (_clicked || !object().activeInHierarchy()) return;
    Log::Info("[UIPulseBlinkClickFx] REAL CLICK TRIGGERED 真正点击成功");
    _clicked = true;
    if (AudioSource* src = clickSFXSource.Get(); src && clickSFXClip)
        src->PlayOneShot(clickSFXClip, Clamp(clickSFXVolume, 0.0f, 5.0f));
    _pulsing = false;
    // The pulse may stop at any point of its swing; without this the element would keep that size.
    transform().SetLocalScale(_baseScale);
    if (CanvasGroup* g = _selfCG.Get()) {
        g->interactable = false;
        g->blocksPointer = false;
        // Hidden by opacity rather than deactivated, as the sequence started below runs on this
        // component and would be stopped with it.
        if (setSelfAlphaZeroOnClick) g->alpha = 0.0f;
    }
    StartRoutine(CoFadeInSequence());
}

Routine Fx::CoFadeInSequence() {
    // The fade length shared by segments 1 to 3 and the image of segment 5, never below
    // kShortestFade; segment 4 has lengths of its own.
    const float d = std::max(fadeInSeconds, fade::kShortestFade);

    // 1. Nothing to present.
    if (!fadeInTarget && !fadeInTarget2 && !fadeInTarget3 && !fadeInTarget4 && !fadeInTarget5) {
        Log::Info(std::string("[UIPulseBlinkClickFx] 无段落可播。autoLoadIfNoSegment=") +
                  (autoLoadIfNoSegment ? "True" : "False"));
        // With the flag off the click ends here, and _clicked stays set until the next enable.
        if (autoLoadIfNoSegment) co_await CoGoNextScene();
        co_return;
    }

    // 2. Segment 1: the target's canvas groups.
    if (SceneObject* target = fadeInTarget.Get()) {
        Log::Info("[UIPulseBlinkClickFx] Run Segment-1");
        std::vector<Ref<CanvasGroup>> groups;
        if (fadeInIncludeChildren) {
            for (CanvasGroup* g : target->GetComponentsInChildren<CanvasGroup>(true)) groups.emplace_back(g);
            // The list must not be empty: the start alpha below is read from its first group.
            if (groups.empty()) groups.emplace_back(target->AddComponent<CanvasGroup>());
        } else {
            CanvasGroup* g = target->GetComponent<CanvasGroup>();
            groups.emplace_back(g ? g : target->AddComponent<CanvasGroup>());
        }
        // Zeroed before the activation, so that the target does not show at its old opacity for a
        // moment.
        if (fadeInFromZero)
            for (const Ref<CanvasGroup>& g : groups) g->alpha = 0.0f;
        if (!target->activeSelf()) target->SetActive(true);
        if (forceTransparentBlend) {
            if (fadeInIncludeChildren) {
                for (Renderer* r : target->GetComponentsInChildren<Renderer>(true)) SwitchToTransparent(r);
            } else {
                for (Renderer* r : target->GetComponents<Renderer>()) SwitchToTransparent(r);
            }
        }
        // One start alpha serves the whole list: without fadeInFromZero it is that of the first
        // group.
        const float start = fadeInFromZero ? 0.0f : groups.front()->alpha;
        co_await fade::FadeCanvasGroups(std::move(groups), start, Clamp01(fadeInTargetAlpha), d, Style());
    }

    // 3. Segment 2: an image to 1.
    if (fadeInTarget2) {
        Log::Info("[UIPulseBlinkClickFx] Run Segment-2");
        co_await WaitRealSeconds(std::max(0.0f, waitTime));
        // Looked up after the wait, as the image may have gone during it; the segment then ends
        // without a fade.
        if (UiImage* image = fadeInTarget2.Get()) {
            image->object().SetActive(true);
            const float start = fadeInFromZero ? 0.0f : image->color.a;
            co_await fade::FadeImageToAlpha(fadeInTarget2, 1.0f, d, Style(), start);
        }
    }

    // 4. Segment 3: an image, then the texts on its direct children one by one.
    if (fadeInTarget3) {
        Log::Info("[UIPulseBlinkClickFx] Run Segment-3");
        co_await WaitRealSeconds(std::max(0.0f, waitTime2));
        if (UiImage* image = fadeInTarget3.Get()) {
            image->object().SetActive(true);
            const float start = fadeInFromZero ? 0.0f : image->color.a;
            co_await fade::FadeImageToAlpha(fadeInTarget3, Clamp01(fadeInTargetAlpha3), d, Style(), start);
        }
        // Collected before the first text fade, because the children may change while the fades
        // wait. Each text is held as a Ref and skipped if it has gone by its turn.
        std::vector<Ref<UiText>> texts;
        if (UiImage* image = fadeInTarget3.Get())
            for (Transform* child : image->transform().children())
                if (UiText* text = child->object().GetComponent<UiText>()) texts.emplace_back(text);
        for (const Ref<UiText>& text : texts) {
            UiText* t = text.Get();
            if (!t) continue;
            t->object().SetActive(true);
            fade::SetTextAlpha(t, 0.0f);
            co_await fade::FadeTextToAlpha(text, 1.0f, d, Style());
            if (textWaitTime > 0.0f) co_await WaitRealSeconds(textWaitTime);
        }
    }

    // 5. Segment 4: a group, a text, the scroll; then always the menu.
    if (fadeInTarget4) {
        Log::Info("[UIPulseBlinkClickFx] Run Segment-4");
        co_await WaitRealSeconds(std::max(0.0f, waitAfter3To4));
        if (UiImage* image = fadeInTarget4.Get()) {
            image->object().SetActive(true);
            CanvasGroup* g = image->GetComponent<CanvasGroup>();
            if (!g) g = image->object().AddComponent<CanvasGroup>();
            const float start = seg4FromZero ? 0.0f : g->alpha;
            std::vector<Ref<CanvasGroup>> groups;
            groups.emplace_back(g);
            co_await fade::FadeCanvasGroups(std::move(groups), start, Clamp01(seg4ObjectTargetAlpha),
                                            std::max(seg4FadeInTime, fade::kShortestFade), Style());
        }
        if (UiText* text = seg4SingleText.Get()) {
            if (!text->object().activeSelf()) text->object().SetActive(true);
            fade::SetTextAlpha(text, 0.0f);
            co_await fade::FadeTextToAlpha(seg4SingleText, 1.0f,
                                           std::max(seg4TextFadeInTime, fade::kShortestFade), Style());
        }
        if (seg4HoldBeforeScroll > 0.0f) co_await WaitRealSeconds(seg4HoldBeforeScroll);
        if (TwoCharsScrollMaskedStable* scroller = seg4Scroller.Get()) {
            // Waits through both the scroll and its hold, so that the scene change does not cut
            // the strip short.
            co_await scroller->PlayAndWait();
        } else {
            Log::Warning("[UIPulseBlinkClickFx] seg4Scroller 未指定，跳过滚动等待。");
        }
        // CoGoNextScene reads levelToLoad after its waits, so the menu's name must stay in the
        // field until that call is done. The return below means that segment 5 does not play when
        // segment 4 is set.
        const std::string own = levelToLoad;
        levelToLoad = kMenuScene;
        co_await CoGoNextScene();
        levelToLoad = own;
        co_return;
    }

    // 6. Segment 5: an image, then its texts.
    if (fadeInTarget5) {
        Log::Info("[UIPulseBlinkClickFx] Run Segment-5");
        co_await WaitRealSeconds(std::max(0.0f, waitAfter4To5));
        if (UiImage* image = fadeInTarget5.Get()) {
            image->object().SetActive(true);
            const float start = fadeInFromZero ? 0.0f : image->color.a;
            co_await fade::FadeImageToAlpha(fadeInTarget5, Clamp01(fadeInTargetAlpha5), d, Style(), start);
        }
        std::vector<Ref<UiText>> texts;
        if (UiImage* image = fadeInTarget5.Get()) {
            if (fifthAffectAllChildText) {
                for (UiText* t : image->object().GetComponentsInChildren<UiText>(true)) texts.emplace_back(t);
            } else if (UiText* first = image->object().GetComponentInChildren<UiText>(true)) {
                texts.emplace_back(first);
            }
        }
        // The texts come one after another, each followed by its hold: three texts with 1 s of
        // fade and 0.5 s of hold take about 4.5 s.
        for (const Ref<UiText>& text : texts) {
            UiText* t = text.Get();
            if (!t) continue;
            t->object().SetActive(true);
            fade::SetTextAlpha(t, 0.0f);
            co_await fade::FadeTextToAlpha(text, 1.0f, fifthTextInSeconds, Style());
            if (fifthTextHoldSeconds > 0.0f) co_await WaitRealSeconds(fifthTextHoldSeconds);
        }
    }

    // 7. The next scene.
    co_await CoGoNextScene();
}

Routine Fx::CoGoNextScene() {
    // 1. A moment before the dark; a delay of 0 or less becomes 0.15 s for good.
    if (delayBeforeBlack <= 0.0f) delayBeforeBlack = 0.15f;
    // With a delay of 0.15 s and a music manager present, the scene change comes about 0.95 s
    // after this routine starts: 0.15 plus the 0.8 of the music.
    co_await WaitRealSeconds(delayBeforeBlack);

    // 2. The music down behind a falling curtain, then out.
    if (BGMManager* music = BGMManager::Instance()) {
        Ref<BGMManager> manager(music);
        float t = 0.0f;
        while (t < kMusicDownSeconds) {
            t += Time::UnscaledFrameTime();
            // At 0.2 s the scale is 0.75, at 0.6 s it is 0.25. The manager is looked up again each
            // frame, as it may be destroyed meanwhile.
            if (BGMManager* m = manager.Get()) m->SetCurtainScale(1.0f - Clamp01(t / kMusicDownSeconds));
            co_await NextFrame();
        }
        if (BGMManager* m = manager.Get()) {
            m->SetCurtainScale(0.0f);
            m->FadeOut(0.05f);
        }
        co_await NextFrame();
    }

    // 3. The menu's alternative background armed and stored, then the scene change.
    Log::Info("[UIPulseBlinkClickFx] Go Next Scene: " + levelToLoad);
    // Done before the change is asked for, since this component may go away with its scene.
    MenuAltBg::ArmLevel3ClearTokenAndPersist();
    if (SceneFader::Ensure()) {
        SceneFader::Go(levelToLoad);
    } else {
        SceneLoader::Current().Load(levelToLoad);
    }
}

}  // namespace game
