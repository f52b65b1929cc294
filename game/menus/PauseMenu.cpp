/*
 * Runs the pause panel as a small state machine and hands scene changes to a separate object. Key
 * presses, focus loss and button clicks are dropped or turned into coroutines that fade the panel,
 * and the time scale is switched along with them. Restart and main menu close the panel at once
 * and start a runner whose routine outlives the menu: sound out, black overlay in, load, then both
 * back. The checkpoint path fades the panel first and then asks the checkpoint service. The static
 * one-shot flag carries "do not open" from the old scene's menu to the next one, and each path
 * that fails to change the scene has to take it back.
 */
#include "game/menus/PauseMenu.h"

#include <algorithm>

#include "game/audio/BGMManager.h"
#include "game/checkpoints/CheckpointService.h"
#include "game/settings/Controls.h"
#include "game/settings/GameSettings.h"
#include "host/audio/AudioSystem.h"
#include "host/core/Engine.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/core/Tween.h"
#include "host/data/SceneLoader.h"
#include "host/input/Input.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"

namespace game {

using namespace host;

namespace {

// Lower bound put on the menu, scene and music fades where they are used, so a field set to 0
// still gives a fade of 0.05 seconds.
constexpr float kShortestFade = 0.05f;
constexpr int kOverlaySortOrder = 32767;

// A linear fade of one value on unscaled time: the step adds the frame time, then writes.
Tween RealTimeFade(float duration, std::function<bool(float, bool)> write) {
    // Real time keeps these fades moving whatever the time scale is, which this menu itself sets
    // to 0 and 1.
    Tween t;
    t.duration = duration;
    t.timeBase = TimeBase::Real;
    t.write = std::move(write);
    return t;
}

}  // namespace

// One flag for all menus, kept outside any instance so that it survives the scene change. It is
// returned by reference because callers assign to it, and being a function-local static it exists
// by the time the registration below takes its address.
bool& PauseMenu::s_SuppressAutoOpenOnce() {
    static bool suppress = false;
    return suppress;
}

HOST_REGISTER_COMPONENT(PauseMenu, 0) {
    HOST_FIELD(t, menuRoot);
    HOST_FIELD(t, panelGroup);
    HOST_FIELD(t, resumeButton);
    HOST_FIELD(t, restartButton);
    HOST_FIELD(t, mainMenuButton);
    HOST_FIELD(t, loadCheckpointButton);
    HOST_FIELD(t, menuFade);
    HOST_FIELD(t, sceneFade);
    HOST_FIELD(t, musicFade);
    HOST_FIELD(t, toggleKey);
    HOST_FIELD(t, freezeTimeOnPause);
    HOST_FIELD(t, startOpen);
    HOST_FIELD(t, mainMenuSceneName);
    HOST_FIELD(t, isOpen);
    HOST_FIELD(t, isFading);
    HOST_FIELD(t, isTransitioning);
    t.Operation("Toggle", &PauseMenu::Toggle);
    t.Operation("OnClickResume", &PauseMenu::OnClickResume);
    t.Operation("OnClickRestart", &PauseMenu::OnClickRestart);
    t.Operation("OnClickMainMenu", &PauseMenu::OnClickMainMenu);
    t.Operation("OnClickLoadCheckpoint", &PauseMenu::OnClickLoadCheckpoint);
    t.Operation("HardCloseNow", &PauseMenu::HardCloseNow);
    t.Static("s_SuppressAutoOpenOnce", &PauseMenu::s_SuppressAutoOpenOnce());
}

// ---- creation -----------------------------------------------------------------------------------

void PauseMenu::OnCreate() {
    // 1. The panel's root is required.
    if (!menuRoot) {
        Log::Error("[PauseMenu] 请拖入 menuRoot。");
        // Leaves before `_ready` is set, so the frame, enable and toggle code stays inert even if
        // something enables the component again.
        SetEnabled(false);
        return;
    }
    // 2. The panel's canvas group, from the root or below it when not set.
    if (!panelGroup) panelGroup = menuRoot->GetComponentInChildren<CanvasGroup>(true);
    if (!panelGroup) {
        Log::Error("[PauseMenu] 缺少 CanvasGroup");
        SetEnabled(false);
        return;
    }
    // From here on both the root and the group were found. The click listeners do not test
    // `_ready`; they are attached only after this point.
    _ready = true;
    // 3. The buttons.
    if (UiButton* b = resumeButton.Get()) b->AddClickListener([this] { OnClickResume(); }, this);
    if (UiButton* b = restartButton.Get()) b->AddClickListener([this] { OnClickRestart(); }, this);
    if (UiButton* b = mainMenuButton.Get()) b->AddClickListener([this] { OnClickMainMenu(); }, this);
    if (UiButton* b = loadCheckpointButton.Get()) b->AddClickListener([this] { OnClickLoadCheckpoint(); }, this);
    // 4. Clicks need an event system.
    EnsureEventSystem();
    // 5. Closed.
    HardCloseNow();
    // 6. Open from the start when asked, unless a transition from a menu led here.
    if (!s_SuppressAutoOpenOnce() && startOpen) {
        // Opens without a fade, so `isFading` stays false and the key can close the panel right
        // away. The suppress flag is read here but not cleared; OnEnable does that.
        menuRoot->SetActive(true);
        panelGroup->alpha = 1.0f;
        panelGroup->interactable = true;
        panelGroup->blocksPointer = true;
        isOpen = true;
        if (freezeTimeOnPause) Time::SetScale(0.0f);
    }
}

void PauseMenu::OnEnable() {
    // A menu that failed its setup leaves the flag set for another one. The first ready menu to
    // get past this line uses it up, so a later enable keeps its panel as it is.
    if (!_ready || !s_SuppressAutoOpenOnce()) return;
    HardCloseNow();
    s_SuppressAutoOpenOnce() = false;
}

void PauseMenu::EnsureEventSystem() {
    if (Engine::Current().FindFirst<EventSystem>(true)) return;
    SceneObject::Create("EventSystem_Auto")->AddComponent<EventSystem>();
}

void PauseMenu::HardCloseNow() {
    // Each reference is tested on its own, so a missing group does not keep the root from being
    // hidden or time from running again. Running fades are not stopped here and `isTransitioning`
    // is left alone; StartTransition therefore stops the routines before it calls this.
    if (CanvasGroup* g = panelGroup.Get()) {
        g->alpha = 0.0f;
        g->blocksPointer = false;
        g->interactable = false;
    }
    if (SceneObject* root = menuRoot.Get(); root && root->activeSelf()) root->SetActive(false);
    if (freezeTimeOnPause) Time::SetScale(1.0f);
    isOpen = false;
    isFading = false;
}

// ---- the key and the panel fades ----------------------------------------------------------------

void PauseMenu::OnFrame() {
    if (!_ready || isTransitioning) return;
    // The toggle key (or the player's pause key once rebound) or the gamepad's pause button; a
    // settings panel binding a key takes every key.
    const Input& input = Input::Get();
    // The focus test below includes `!isOpen`, so losing focus can open the panel but never close
    // it. Both causes share one Toggle call: a key press and a focus loss in the same frame do not
    // cancel out.
    const bool pressed = Controls::Down(ControlAction::Pause, toggleKey);
    // With the setting on, losing the window's focus opens the menu.
    const bool focusLost = GameSettings::pauseOnFocusLoss() && input.focusLost() && !isOpen;
    if (pressed || focusLost) Toggle();
}

void PauseMenu::Toggle() {
    // `isOpen` is already true while the panel fades in and still true while it fades out, so it
    // cannot tell a moving panel from a resting one. `isFading` does that and keeps two fades from
    // writing the same alpha.
    if (!_ready || isTransitioning || isFading) return;
    if (isOpen)
        StartRoutine(FadeOutMenu(true));
    else
        StartRoutine(FadeInMenu());
}

Routine PauseMenu::FadeInMenu() {
    // Both flags are set before the first wait, so input arriving during the fade finds them.
    isOpen = true;
    isFading = true;
    if (SceneObject* root = menuRoot.Get()) root->SetActive(true);
    Ref<CanvasGroup> group = panelGroup;
    group->interactable = true;
    group->blocksPointer = true;
    group->alpha = 0.0f;
    // The lambda holds its own Ref and asks it again at each step, because the group may go away
    // during the fade. With `menuFade` at 0.35, 0.07 seconds in gives k = 0.2 and alpha 0.2.
    Tween fade = RealTimeFade(std::max(menuFade, kShortestFade), [group](float k, bool) {
        if (CanvasGroup* g = group.Get()) g->alpha = k;
        return true;
    });
    co_await RunTween(std::move(fade));
    // The step ignores its end flag, so the exact final value is written here.
    if (CanvasGroup* g = group.Get()) g->alpha = 1.0f;
    // Time stops only once the panel is fully visible; the game goes on during the fade in.
    if (freezeTimeOnPause) Time::SetScale(0.0f);
    isFading = false;
}

Routine PauseMenu::FadeOutMenu(bool resumeGame) {
    isFading = true;
    // The game runs again at once, while the panel fades.
    if (freezeTimeOnPause) Time::SetScale(1.0f);
    Ref<CanvasGroup> group = panelGroup;
    // Starts from the alpha the panel has now, so it does not jump. From 0.8, k = 0.25 gives 0.8 *
    // 0.75 = 0.6.
    const float a0 = group ? group->alpha : 0.0f;
    Tween fade = RealTimeFade(std::max(menuFade, kShortestFade), [group, a0](float k, bool) {
        if (CanvasGroup* g = group.Get()) g->alpha = a0 * (1.0f - k);
        return true;
    });
    co_await RunTween(std::move(fade));
    // The root is switched off only after the fade; doing it earlier would hide the panel at once.
    HardCloseNow();
    isOpen = false;
    isFading = false;
    if (resumeGame && freezeTimeOnPause) Time::SetScale(1.0f);
}

// ---- buttons ------------------------------------------------------------------------------------

void PauseMenu::OnClickResume() {
    // `isOpen` is tested because FadeOutMenu does not check it: without the test, a call on a
    // closed panel would run a whole fade out.
    if (isFading || isTransitioning || !isOpen) return;
    StartRoutine(FadeOutMenu(true));
}

void PauseMenu::OnClickRestart() {
    if (isFading || isTransitioning) return;
    StartTransition(Engine::Current().ActiveScene().name());
}

void PauseMenu::OnClickMainMenu() {
    if (isFading || isTransitioning) return;
    StartTransition(mainMenuSceneName);
}

void PauseMenu::OnClickLoadCheckpoint() {
    if (isFading || isTransitioning) return;
    StartRoutine(CoLoadCheckpoint());
}

void PauseMenu::StartTransition(const std::string& sceneName) {
    // The order matters. The flag blocks the key and the buttons, stopping the routines keeps a
    // panel fade from writing after the hard close, and the suppress flag must be set before the
    // runner can load a scene whose menu reads it. Nothing here resets `isTransitioning`; if the
    // load fails, the runner does.
    isTransitioning = true;
    StopAllRoutines();
    HardCloseNow();
    s_SuppressAutoOpenOnce() = true;
    TransitionRunner::Begin(sceneName, std::max(sceneFade, kShortestFade), std::max(musicFade, kShortestFade));
}

Routine PauseMenu::CoLoadCheckpoint() {
    // Set before the panel fade, so the key and the buttons stay blocked through the gap between
    // the end of the fade and the reload.
    isTransitioning = true;
    co_await FadeOutMenu(false);
    // Runs even when `freezeTimeOnPause` is off, unlike the other places that restore the time
    // scale.
    Time::SetScale(1.0f);
    // Set before the call, so that it already holds when the reload brings in a new menu; a
    // refused reload takes it back below.
    s_SuppressAutoOpenOnce() = true;
    if (!CheckpointService::Instance().ReloadToLastCheckpoint(std::max(sceneFade, kShortestFade),
                                                              std::max(musicFade, kShortestFade))) {
        // Nothing to go back to: the game goes on with the panel closed.
        s_SuppressAutoOpenOnce() = false;
        isTransitioning = false;
        Log::Warning("[PauseMenu] 没有可用的最近检查点。");
    }
}

// ---- the transition runner ----------------------------------------------------------------------

HOST_REGISTER_COMPONENT(PauseMenuTransitionRunner, 0) {}

// Returns at once; the work goes on in Run. The routine is started on the new persistent object,
// not on the menu, so neither the menu's StopAllRoutines nor the scene load ends it. The object is
// passed along so that Run can destroy it.
void PauseMenuTransitionRunner::Begin(const std::string& sceneName, float sceneFade, float musicFade) {
    SceneObject* o = SceneObject::Create("TransitionRunner");
    Engine::Current().MarkPersistent(*o);
    auto* runner = o->AddComponent<PauseMenuTransitionRunner>();
    runner->StartRoutine(runner->Run(sceneName, sceneFade, musicFade, o));
}

CanvasGroup* PauseMenuTransitionRunner::CreateFader() {
    SceneObject* o = SceneObject::Create("Fader_DDOL");
    // Persistent, because the black cover has to stay up while the load replaces the scene.
    Engine::Current().MarkPersistent(*o);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenOverlay;
    canvas->sortOrder = kOverlaySortOrder;
    auto* group = o->AddComponent<CanvasGroup>();
    // Starts transparent, so nothing shows until the first fade raises it.
    group->alpha = 0.0f;

    SceneObject* img = SceneObject::Create("Img");
    img->transform().SetParent(&o->transform(), false);
    auto* rect = img->AddComponent<UiRect>();
    // Anchors at opposite corners with a zero size delta stretch the image over the whole canvas
    // at any resolution.
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->sizeDelta = {0.0f, 0.0f};
    img->AddComponent<UiImage>()->color = Color{0.0f, 0.0f, 0.0f, 1.0f};
    return group;
}

Routine PauseMenuTransitionRunner::FadeCanvasGroup(Ref<CanvasGroup> group, float a0, float a1, float dur) {
    Tween fade = RealTimeFade(dur, [group, a0, a1](float k, bool atEnd) {
        if (CanvasGroup* g = group.Get()) g->alpha = TweenValue(a0, a1, k, atEnd);
        return true;
    });
    co_await RunTween(std::move(fade));
}

Routine PauseMenuTransitionRunner::FadeListenerVolume(float from, float to, float dur) {
    Tween fade = RealTimeFade(dur, [from, to](float k, bool atEnd) {
        // The listener volume belongs to the audio system and not to a scene, so the value reached
        // here stays after the load until something raises it again.
        AudioSystem::Get().SetListenerVolume(TweenValue(from, to, k, atEnd));
        return true;
    });
    co_await RunTween(std::move(fade));
}

// The name is taken by value because the routine outlives its caller: a reference to the menu's
// `mainMenuSceneName` would dangle once the menu is gone.
Routine PauseMenuTransitionRunner::Run(std::string sceneName, float sceneFade, float musicFade, Ref<SceneObject> host) {
    // 1. The music out: the manager fades and goes before its fade ends (the next scene's
    //    manager becomes the persistent one); without one the whole mix fades.
    if (BGMManager* music = BGMManager::Instance()) {
        music->FadeOut(musicFade);
        // With `musicFade` at 0.6 this waits 0.54 seconds, 0.06 short of the full fade. The
        // manager is looked up again afterwards, since it may have gone during the wait.
        co_await WaitRealSeconds(0.9f * musicFade);
        if (BGMManager* still = BGMManager::Instance()) Destroy(&still->object());
    } else {
        // Starts from the present volume, so a mix that is already lowered does not jump up first.
        co_await FadeListenerVolume(AudioSystem::Get().listenerVolume(), 0.0f, musicFade);
    }
    // 2. Cover the screen.
    Ref<CanvasGroup> overlay = CreateFader();
    co_await FadeCanvasGroup(overlay, 0.0f, 1.0f, sceneFade);
    // 3. Load alone, then a short real-time settle.
    std::shared_ptr<SceneLoadOperation> op = SceneLoader::Current().Load(sceneName, LoadMode::Single);
    co_await WaitForLoad(op);
    // A null operation counts as a failed load too.
    if (!op || op->failed) {
        // The scene stays: its menu takes the key again instead of waiting for a new scene.
        PauseMenu::s_SuppressAutoOpenOnce() = false;
        // The runner does not know which menu started it, so it releases them all. The routine
        // then carries on with the steps below, which is how the overlay and the sound go back on
        // the scene that stayed.
        for (PauseMenu* menu : Engine::Current().FindAll<PauseMenu>(true)) menu->isTransitioning = false;
    }
    co_await WaitRealSeconds(0.05f);
    // 4. Back in: the new scene's music with the picture, else the whole mix to full.
    if (BGMManager* music = BGMManager::Instance()) {
        // Not awaited, so music and picture come in together.
        music->FadeInCurrent(musicFade);
        co_await FadeCanvasGroup(overlay, 1.0f, 0.0f, sceneFade);
    } else {
        // Here the two fades run one after the other: with both at 0.6 the screen stays black for
        // 0.6 seconds and is clear after 1.2.
        co_await FadeListenerVolume(0.0f, 1.0f, musicFade);
        co_await FadeCanvasGroup(overlay, 1.0f, 0.0f, sceneFade);
    }
    // 5. Clean up.
    if (CanvasGroup* g = overlay.Get()) Destroy(&g->object());
    if (SceneObject* h = host.Get()) Destroy(h);
}

}  // namespace game
