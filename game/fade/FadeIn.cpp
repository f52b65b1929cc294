/*
 * Fades objects in or out by collecting their fadeable elements and handing them to the shared
 * fade routines. A fade-in runs in a fixed order: activate, set alpha to 0, play the sound, then
 * collect and fade to 1, because collecting records the current alpha as the start. Fade-outs skip
 * the preparation and start from whatever alpha each element has. The fade-in coroutines hold Refs
 * instead of raw pointers, since the component or its objects may be destroyed while a fade is
 * running.
 */
#include "game/fade/FadeIn.h"

#include <algorithm>

#include "game/fade/FadeToolkit.h"
#include "game/fade/MoveAndScale.h"
#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(FadeIn, 0) {
    HOST_FIELD(t, fadeTime);
    HOST_FIELD(t, includeChildren);
    HOST_FIELD(t, autoActivateOnFadeIn);
    HOST_FIELD(t, extraTexts);
    HOST_FIELD(t, autoActivateExtra);
    HOST_FIELD(t, autoActivateExternalOnFadeIn);
    HOST_FIELD(t, fadeInSFXSource);
    HOST_FIELD(t, fadeInSFX);
    HOST_FIELD(t, fadeInSFXVolume);
    HOST_FIELD(t, playSFXOnFadeIn);
}

namespace {
// Game time, smoothstep, the usual shortest fade.
fade::FadeStyle Style() {
    fade::FadeStyle s;
    s.unscaledTime = false;
    s.easing = fade::Easing::SmoothStep;
    return s;
}

fade::CollectOptions Elements(bool includeChildren) {
    fade::CollectOptions o;
    o.includeChildren = includeChildren;
    o.onlyImagesAndTexts = false;  // every UI graphic
    o.materials = false;
    return o;
}

// Materials are not carried over; Elements switches them off, so both sides hold none here.
void Append(fade::FadeTargets& into, fade::FadeTargets&& more) {
    for (auto& e : more.groups) into.groups.push_back(e);
    for (auto& e : more.graphics) into.graphics.push_back(e);
    for (auto& e : more.sprites) into.sprites.push_back(e);
}
}  // namespace

// The sound is played as a one-shot from fadeInSFX, so the source needs no clip of its own and
// must not start by itself.
void FadeIn::OnCreate() {
    if (AudioSource* src = fadeInSFXSource.Get()) {
        src->SetPlayOnCreation(false);
        src->SetClip(nullptr);
    }
}

std::vector<Ref<SceneObject>> FadeIn::CollectTargets() const {
    std::vector<Ref<SceneObject>> out;
    out.reserve(1 + extraTexts.size());
    out.emplace_back(&object());
    for (const Ref<SceneObject>& e : extraTexts)
        if (e) out.push_back(e);
    return out;
}

void FadeIn::SetAlphaAll(SceneObject* root, float a) {
    if (!root) return;
    fade::CollectFadeTargets(root, Elements(true)).SetAll(a);
}

void FadeIn::TryPlayFadeInSFX() {
    AudioSource* src = fadeInSFXSource.Get();
    if (playSFXOnFadeIn && src && fadeInSFX) src->PlayOneShot(fadeInSFX, Clamp(fadeInSFXVolume, 0.0f, 5.0f));
}

Routine FadeIn::FadeGroupTo(std::vector<Ref<SceneObject>> group, float targetA, float duration) {
    fade::FadeTargets targets;
    for (const Ref<SceneObject>& o : group)
        if (SceneObject* obj = o.Get()) Append(targets, fade::CollectFadeTargets(obj, Elements(true)));
    // An empty list ends at once, while a list whose objects are all gone still falls through to
    // the timed wait below.
    if (group.empty()) return {};
    // Nothing to write still takes the fade's time, so that what follows the fade waits for it.
    if (targets.Empty()) return fade::WaitFrames(duration, Style());
    return fade::FadeTargetsTo(std::move(targets), targetA, duration, Style());
}

Routine FadeIn::FadeTo(SceneObject* root, float targetA, float duration) {
    if (!root) return {};
    fade::FadeTargets targets = fade::CollectFadeTargets(root, Elements(includeChildren));
    if (targets.Empty()) return fade::WaitFrames(duration, Style());
    return fade::FadeTargetsTo(std::move(targets), targetA, duration, Style());
}

Routine FadeIn::FadeInCoroutine() { return CoFadeInOwn(this); }

Routine FadeIn::CoFadeInOwn(Ref<FadeIn> self) {
    FadeIn* f = self.Get();
    if (!f) co_return;
    std::vector<Ref<SceneObject>> targets = f->CollectTargets();
    // CollectTargets puts the own object first, so index 0 takes its own activation flag and later
    // entries take the one for extras. Alpha must reach 0 before FadeGroupTo runs: it records
    // start values when called, and an element still at 1 would fade from 1 to 1.
    for (size_t i = 0; i < targets.size(); ++i) {
        SceneObject* o = targets[i].Get();
        fade::ActivateIfNeeded(o, i == 0 ? f->autoActivateOnFadeIn : f->autoActivateExtra);
        SetAlphaAll(o, 0.0f);
    }
    f->TryPlayFadeInSFX();
    // Taken before the wait because f may be dangling afterwards; past the co_await only this Ref
    // is consulted.
    Ref<SceneObject> own(&f->object());
    co_await f->FadeGroupTo(std::move(targets), 1.0f, f->fadeTime);
    SceneObject* o = own.Get();
    if (!o) co_return;
    // The movement begins only after the fade has ended, and the routine ends when the movement
    // does.
    if (MoveAndScale* mover = o->GetComponent<MoveAndScale>()) co_await mover->Run();
}

// Start alphas are read when this is called, so an element at 0.4 fades from 0.4 rather than
// jumping to 1 first.
Routine FadeIn::FadeOutCoroutine() { return FadeGroupTo(CollectTargets(), 0.0f, fadeTime); }

Routine FadeIn::FadeInCoroutine(SceneObject* target) { return CoFadeInTarget(this, target); }

Routine FadeIn::CoFadeInTarget(Ref<FadeIn> self, Ref<SceneObject> target) {
    FadeIn* f = self.Get();
    SceneObject* o = target.Get();
    if (!f || !o) co_return;
    fade::ActivateIfNeeded(o, f->autoActivateExternalOnFadeIn);
    SetAlphaAll(o, 0.0f);
    f->TryPlayFadeInSFX();
    co_await f->FadeTo(o, 1.0f, f->fadeTime);
}

// A null target gives an empty routine, which takes no time.
Routine FadeIn::FadeOutCoroutine(SceneObject* target) {
    if (!target) return {};
    return FadeTo(target, 0.0f, fadeTime);
}

}  // namespace game
