/*
 * Runs a scene change as one routine on a persistent object, so that it can carry on across the
 * load. The static Go forms make sure of a fader and start CoGo, which awaits FadeTo once to
 * darken and once to clear. Each fade step writes the overlay's alpha and derives the music
 * curtain from the same value. Two members settle overlaps: _fadeRoutine holds the fade that
 * currently owns the overlay, and _transition numbers the transitions so that an older one can
 * tell it has been overtaken.
 */
#include "game/flow/SceneFader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/audio/BGMManager.h"
#include "game/fade/FadeTimes.h"
#include "host/core/Engine.h"
#include "host/core/SceneObject.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"

namespace game {

using namespace host;

namespace {

constexpr float kVisibleAlpha = 0.001f;
constexpr int kOverlaySortOrder = 32767;

Ref<SceneFader>& InstanceRef() {
    static Ref<SceneFader> instance;
    return instance;
}

std::shared_ptr<AudioClip>& PendingRef() {
    static std::shared_ptr<AudioClip> pending;
    return pending;
}

// The music manager when the fader is to drive it.
BGMManager* Music(bool syncBGM) { return syncBGM ? BGMManager::Instance() : nullptr; }

}  // namespace

HOST_REGISTER_COMPONENT(SceneFader, -1000) {
    HOST_FIELD(t, color);
    HOST_FIELD(t, fadeOutSeconds);
    HOST_FIELD(t, fadeInSeconds);
    HOST_FIELD(t, ease);
    HOST_FIELD(t, blockInput);
    HOST_FIELD(t, fadeInOnStart);
    HOST_FIELD(t, fadeInUIOnSceneLoaded);
    HOST_FIELD(t, uiFadeInSeconds);
    HOST_FIELD(t, syncBGM);
    HOST_FIELD(t, bgmFadeInSeconds);
    HOST_FIELD(t, bgmFollowExponentOnFadeOut);
    HOST_FIELD(t, bgmFollowExponentOnFadeIn);
    HOST_FIELD(t, _group);
    HOST_FIELD(t, _img);
    t.Operation("ForceClear", &SceneFader::ForceClear);
    t.Static("Instance", &InstanceRef());
    t.Static("_pendingNextBGM", &PendingRef());
}

SceneFader* SceneFader::Instance() { return InstanceRef().Get(); }

const std::shared_ptr<AudioClip>& SceneFader::PendingNextBGM() { return PendingRef(); }

float SceneFader::UnscaledDt() { return Time::UnscaledFrameTime(); }

// ---- scene changes ------------------------------------------------------------------------------

void SceneFader::Go(const std::string& sceneName, std::shared_ptr<AudioClip> nextBGM) {
    Go(sceneName, LoadMode::Single, std::move(nextBGM));
}

void SceneFader::Go(int buildIndex, std::shared_ptr<AudioClip> nextBGM) {
    Go(buildIndex, LoadMode::Single, std::move(nextBGM));
}

void SceneFader::Go(const std::string& sceneName, LoadMode mode) {
    SceneFader* f = Ensure();
    f->StartTransition(f->CoGoByName(sceneName, mode));
}

void SceneFader::Go(int buildIndex, LoadMode mode) {
    SceneFader* f = Ensure();
    f->StartTransition(f->CoGoByIndex(buildIndex, mode));
}

void SceneFader::Go(const std::string& sceneName, LoadMode mode, std::shared_ptr<AudioClip> nextBGM) {
    // Stored outside the transition, so a clip still pending from an overtaken transition is
    // picked up by a newer one that was started without a clip argument.
    PendingRef() = std::move(nextBGM);
    Go(sceneName, mode);
}

void SceneFader::Go(int buildIndex, LoadMode mode, std::shared_ptr<AudioClip> nextBGM) {
    PendingRef() = std::move(nextBGM);
    Go(buildIndex, mode);
}

SceneFader* SceneFader::Ensure() {
    if (SceneFader* f = Instance()) return f;
    // Built inactive so that the fader's creation step sees fadeInOnStart off.
    SceneObject* o = SceneObject::Create("SceneFader (Auto)");
    o->SetActive(false);
    auto* f = o->AddComponent<SceneFader>();
    f->fadeInOnStart = false;
    // Registered before activation, so that OnCreate finds this very fader as the instance and
    // goes on to build the overlay instead of destroying itself.
    InstanceRef() = f;
    Engine::Current().MarkPersistent(*o);
    o->SetActive(true);
    return f;
}

void SceneFader::StartTransition(Routine transition) {
    // Counted up before the routine starts, because CoGo copies the number as its first step. If
    // the count goes from 4 to 5, the transition holding 4 ends at its next comparison.
    ++_transition;
    StartRoutine(std::move(transition));
}

// ---- creation -----------------------------------------------------------------------------------

void SceneFader::OnCreate() {
    // 1. One fader only: a later one goes, with its settings.
    if (SceneFader* existing = Instance(); existing && existing != this) {
        // Leaving here means the duplicate builds no overlay and sets no pending fade, so its
        // OnEnable does nothing.
        Destroy(&object());
        return;
    }
    // 2. Become the persistent fader, with its overlay.
    InstanceRef() = this;
    Engine::Current().MarkPersistent(object());
    // The overlay must exist before SetAlpha below, which writes through _img and _group and skips
    // whichever is null.
    BuildOverlay();
    BGMManager* music = Music(syncBGM);
    if (fadeInOnStart) {
        // 3. Start dark and clear.
        SetAlpha(1.0f);
        if (music) music->SetCurtainScale(0.0f);
        _startFadePending = true;
    } else {
        // 4. Start clear.
        SetAlpha(0.0f);
        if (music) music->SetCurtainScale(1.0f);
    }
}

void SceneFader::OnEnable() {
    if (!_startFadePending) return;
    // Cleared first, so that disabling and enabling the fader later does not play the start fade
    // again.
    _startFadePending = false;
    StartRoutine(FadeTo(0.0f, fadeInSeconds, true));
    if (fadeInUIOnSceneLoaded) StartRoutine(CoFadeInUI(uiFadeInSeconds));
}

void SceneFader::BuildOverlay() {
    SceneObject* canvasObject = SceneObject::Create("SceneFaderCanvas");
    // As a child of the fader, the canvas persists along with it through scene loads.
    canvasObject->transform().SetParent(&transform(), false);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenOverlay;
    canvas->sortOrder = kOverlaySortOrder;
    _group = canvasObject->AddComponent<CanvasGroup>();
    canvasObject->AddComponent<UiRaycastReceiver>();

    SceneObject* fade = SceneObject::Create("Fade");
    fade->transform().SetParent(&canvasObject->transform(), false);
    auto* rect = fade->AddComponent<UiRect>();
    // Anchors on opposite corners with a zero size delta stretch the image over the whole canvas
    // at any resolution.
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->sizeDelta = {0.0f, 0.0f};
    _img = fade->AddComponent<UiImage>();
    // Only red, green and blue of the configured color last: OnCreate sets the alpha through
    // SetAlpha right after this.
    _img->color = color;
    _img->raycastTarget = false;
}

// ---- the overlay --------------------------------------------------------------------------------

float SceneFader::alpha() const {
    const UiImage* img = _img.Get();
    return img ? img->color.a : 0.0f;
}

void SceneFader::SetAlpha(float a) {
    a = Clamp01(a);
    if (UiImage* img = _img.Get()) {
        img->color.a = a;
        // While it shows, the overlay itself takes the pointers that would reach the UI below.
        img->raycastTarget = blockInput && a > kVisibleAlpha;
    }
    if (CanvasGroup* g = _group.Get()) {
        bool blocking = a > kVisibleAlpha && blockInput;
        g->blocksPointer = blocking;
        g->interactable = blocking;
    }
}

void SceneFader::ForceClear() {
    SetAlpha(0.0f);
    if (BGMManager* music = Music(syncBGM)) music->SetCurtainScale(1.0f);
}

void SceneFader::UpdateCurtain(float a, float from, float target) {
    BGMManager* music = Music(syncBGM);
    if (!music) return;
    float exponent = target > from ? bgmFollowExponentOnFadeOut : bgmFollowExponentOnFadeIn;
    // At alpha 0.5 the default exponent 1.8 gives about 0.29 while darkening, and 1.0 gives 0.5
    // while clearing. The floor of 0.01 keeps the exponent positive; with an exponent of 0 the
    // music would stay at full scale under a black overlay, since pow(0, 0) is 1.
    music->SetCurtainScale(std::pow(1.0f - a, std::max(exponent, 0.01f)));
}

Routine SceneFader::FadeTo(float target, float seconds, bool forceUnscaled) {
    // The fade runs as a routine of its own so that a later call can stop it by its handle. The
    // stopped call's wait then ends just as if the fade had finished, so callers must check for
    // themselves whether they were overtaken.
    _fadeRoutine.Stop();
    RoutineHandle mine = StartRoutine(FadeToImpl(target, seconds, forceUnscaled));
    _fadeRoutine = mine;
    while (mine.IsRunning()) co_await NextFrame();
    // A newer fade may have stored its own handle by now; clearing that one would make fading()
    // report false while it runs.
    if (_fadeRoutine == mine) _fadeRoutine = {};
}

Routine SceneFader::FadeToImpl(float target, float seconds, bool forceUnscaled) {
    // 1. From the overlay's alpha, along the curve (the default ease when it has no keys).
    const float from = alpha();
    seconds = std::max(seconds, fade::kShortestFade);
    const Curve fallback = Curve::EaseInOut();
    const Curve& curve = ease.keys.empty() ? fallback : ease;
    float t = 0.0f;
    // 2. One step per frame.
    while (t < seconds) {
        t += forceUnscaled ? Time::UnscaledFrameTime() : Time::FrameTime();
        float k = Clamp01(curve.Evaluate(Clamp01(t / seconds)));
        // Starting from the current alpha avoids a jump when a fade takes over midway: from 0.4
        // towards 1, k = 0.5 gives 0.7. The new fade still takes its full duration.
        float a = from + (target - from) * k;
        SetAlpha(a);
        UpdateCurtain(a, from, target);
        co_await NextFrame();
    }
    // 3. Exactly the target.
    SetAlpha(target);
    UpdateCurtain(target, from, target);
}

// ---- the transition -----------------------------------------------------------------------------

Routine SceneFader::CoGoByName(std::string name, LoadMode mode) { return CoGo(std::move(name), false, 0, mode); }

Routine SceneFader::CoGoByIndex(int index, LoadMode mode) { return CoGo({}, true, index, mode); }

// The name is held by value because it is first used after the darkening, when the string passed
// to Go may no longer exist.
Routine SceneFader::CoGo(std::string name, bool byIndex, int index, LoadMode mode) {
    const uint64_t mine = _transition;
    // 1. Darken.
    co_await FadeTo(1.0f, fadeOutSeconds, true);
    if (mine != _transition) co_return;  // a newer transition took over
    // 2. Load and wait until the load is done (or refused: then the same scene clears again).
    std::shared_ptr<SceneLoadOperation> op =
        byIndex ? SceneLoader::Current().Load(index, mode) : SceneLoader::Current().Load(name, mode);
    co_await WaitForLoad(op);
    // 3. The end of that frame.
    co_await EndOfFrame();
    if (mine != _transition) co_return;
    // 4. Dark and silent; the next clip fades in behind the curtain.
    SetAlpha(1.0f);
    if (BGMManager* music = Music(syncBGM)) {
        music->SetCurtainScale(0.0f);
        if (PendingRef()) {
            // The overlay stays dark and the curtain at 0 until this routine ends; the fade to
            // clear then raises the curtain.
            RoutineHandle fadeIn = music->PlayWithFadeIn(PendingRef(), bgmFadeInSeconds);
            while (fadeIn.IsRunning()) co_await NextFrame();
            PendingRef() = nullptr;
        }
    }
    if (mine != _transition) co_return;
    // 5. Clear.
    co_await FadeTo(0.0f, fadeInSeconds, true);
    // FadeTo also returns when a newer transition stops it; without this check the UI would fade
    // in while that one is darkening.
    if (mine != _transition) co_return;
    // 6. The scene's canvas groups fade in.
    if (fadeInUIOnSceneLoaded) StartRoutine(CoFadeInUI(uiFadeInSeconds));
}

Routine SceneFader::CoFadeInUI(float seconds) {
    // 1. Every active group of a loaded scene (the persistent objects count as one), from 0.
    std::vector<Ref<CanvasGroup>> groups;
    // Groups are gathered once, so one that appears during the fade is left alone. They are held
    // as Refs because a group can be destroyed between frames.
    Engine::Current().ForEachOfType(CanvasGroup::StaticType(), false, [&](Component* c) {
        Scene* scene = c->object().scene();
        if (scene && (scene->isLoaded() || scene->isPersistent())) groups.emplace_back(static_cast<CanvasGroup*>(c));
    });
    // No null test is needed yet, as nothing has suspended since the gathering. A group's former
    // alpha is not kept: each survivor ends at 1.
    for (const Ref<CanvasGroup>& g : groups) g->alpha = 0.0f;
    // 2.-3. Linear, on unscaled time.
    seconds = std::max(seconds, fade::kShortestFade);
    float t = 0.0f;
    while (t < seconds) {
        t += Time::UnscaledFrameTime();
        float a = Clamp01(t / seconds);
        for (const Ref<CanvasGroup>& g : groups)
            if (CanvasGroup* group = g.Get()) group->alpha = a;
        co_await NextFrame();
    }
    // 4. Fully shown.
    for (const Ref<CanvasGroup>& g : groups)
        if (CanvasGroup* group = g.Get()) group->alpha = 1.0f;
}

}  // namespace game
