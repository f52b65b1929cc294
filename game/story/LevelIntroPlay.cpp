/*
 * Runs a one-way sequence: frozen at creation, playing after StandUp, finished in OnIntroDone. The
 * flags introPlaying and done gate those steps, so repeated presses or a second end signal do
 * nothing. The end signal comes from WaitThenEnable or from an animation event, and GiveBack
 * returns movement and animator speed when the component is disabled or destroyed.
 */
#include "game/story/LevelIntroPlay.h"

#include <algorithm>

#include "game/player/MobileInputUI.h"
#include "host/anim/AnimationClip.h"
#include "host/core/Engine.h"
#include "host/ui/UiButton.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(LevelIntroPlay, 0) {
    HOST_FIELD(t, anim);
    HOST_FIELD(t, introState);
    HOST_FIELD(t, idleState);
    HOST_FIELD(t, idleLayer);
    HOST_FIELD(t, idleCrossFade);
    HOST_FIELD(t, applyRootMotion);
    HOST_FIELD(t, movementScripts);
    HOST_FIELD(t, pressEUI);
    HOST_FIELD(t, useAnimationEvent);
    HOST_FIELD(t, fallbackSeconds);
    HOST_FIELD(t, introPlaying);
    HOST_FIELD(t, done);
    HOST_FIELD(t, mobileInputUI);
    t.Operation("StandUp", &LevelIntroPlay::StandUp);
    // The target of the intro clip's closing animation event.
    t.Operation("OnIntroDone", &LevelIntroPlay::OnIntroDone);
}

void LevelIntroPlay::OnCreate() {
    // 1. Hold the character: movement off, the intro's first frame shown and frozen.
    SetMovement(false);
    if (!anim) anim = object().GetComponentInChildren<Animator>(true);
    if (Animator* a = anim.Get()) {
        a->applyRootMotion = applyRootMotion;
        a->alwaysAnimate = true;
        a->Rebind();
        a->Evaluate(0.0f);
        if (!introState.empty()) {
            a->Play(introState, 0, 0.0f);
            a->Evaluate(0.0f);
        }
        // Zero speed holds the pose until StandUp sets it back to 1, so it must follow the
        // evaluations that apply the pose.
        a->speed = 0.0f;
    }
    // 2. The mobile jump button stands the character up.
    mobileInputUI = Engine::Current().FindFirst<MobileInputUI>();
    if (MobileInputUI* panel = mobileInputUI.Get()) {
        // The listener captures this, so its id is kept for OnDestroy to remove it.
        if (UiButton* jump = panel->jumpButton.Get()) standUpListener_ = jump->AddClickListener([this] { StandUp(); }, this);
    }
}

void LevelIntroPlay::StandUp() {
    if (introPlaying || done) return;
    if (SceneObject* prompt = pressEUI.Get()) prompt->SetActive(false);
    if (Animator* a = anim.Get()) a->speed = 1.0f;
    introPlaying = true;
    if (!useAnimationEvent) StartRoutine(WaitThenEnable());
}

Routine LevelIntroPlay::WaitThenEnable() {
    // The state name is compared with clip names, so a state whose clip is named differently
    // yields 0 and waits fallbackSeconds; a matching 1.4 s clip waits 1.4 s.
    float seconds = GetClipLength(anim.Get(), introState);
    if (seconds <= 0.0f) seconds = fallbackSeconds;
    co_await WaitSeconds(seconds);
    OnIntroDone();
}

void LevelIntroPlay::OnIntroDone() {
    if (done) return;
    done = true;
    SetMovement(true);
    if (Animator* a = anim.Get()) a->speed = 1.0f;
    TryGoIdle();
}

void LevelIntroPlay::TryGoIdle() {
    Animator* a = anim.Get();
    if (!a) return;
    // Without a clip named like idleState there is no cross-fade, and the animator carries on at
    // normal speed.
    if (idleState.empty() || !HasClip(a, idleState)) {
        a->speed = 1.0f;
        return;
    }
    // A negative fade time is raised to 0, so -0.2 asks for an immediate switch.
    a->CrossFadeInFixedTime(idleState, std::max(idleCrossFade, 0.0f), idleLayer);
}

float LevelIntroPlay::GetClipLength(Animator* animator, const std::string& stateName) {
    if (!animator || !animator->controller() || stateName.empty()) return 0.0f;
    for (const auto& clip : animator->Clips())
        if (clip && clip->name() == stateName) return clip->length();
    return 0.0f;
}

bool LevelIntroPlay::HasClip(Animator* animator, const std::string& clipName) {
    if (!animator || !animator->controller() || clipName.empty()) return false;
    const auto& clips = animator->Clips();
    return std::any_of(clips.begin(), clips.end(), [&](const auto& c) { return c && c->name() == clipName; });
}

void LevelIntroPlay::SetMovement(bool enable) {
    for (const Ref<Component>& ref : movementScripts)
        if (Component* c = ref.Get()) c->SetEnabled(enable);
}

// Leaves introPlaying and done untouched, and the freeze happens only in OnCreate, so enabling the
// component again does not hold the character a second time.
void LevelIntroPlay::GiveBack() {
    SetMovement(true);
    if (Animator* a = anim.Get()) a->speed = 1.0f;
}

void LevelIntroPlay::OnDisable() { GiveBack(); }

void LevelIntroPlay::OnDestroy() {
    GiveBack();
    if (MobileInputUI* panel = mobileInputUI.Get())
        if (UiButton* jump = panel->jumpButton.Get()) jump->RemoveClickListener(standUpListener_);
}

}  // namespace game
