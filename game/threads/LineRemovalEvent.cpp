/*
 * Waits for a set of breakable bodies to be demolished and then produces one of three outcomes: a
 * wall is switched off, a cage is lowered, or animated objects play a state, fade and are
 * destroyed. While enabled, the component is subscribed to the demolition event shared by all
 * breakable bodies; each handler checks the whole list, acts and then unsubscribes. Apart from
 * that it runs an ambient loop whose volume follows the player: LoopTrigger reports entering and
 * leaving the area, and StartLoopFade replaces the running fade.
 */
#include "game/threads/LineRemovalEvent.h"

#include <algorithm>
#include <cmath>

#include "game/fade/FadeToolkit.h"
#include "host/core/Engine.h"
#include "host/core/Transform.h"
#include "host/core/Tween.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

namespace {
constexpr float kCageDrop = 3.0f;          // units straight down
constexpr float kCageDropSeconds = 2.0f;
constexpr float kCageSoundShortest = 0.01f;
// Ceiling for the cage sound and the ambient loop; the one-shot animation sound is not clamped by
// it.
constexpr float kVolumeCap = 5.0f;
constexpr float kAnimatedFullShare = 0.85f;  // the sprites keep full alpha for this share of the state
constexpr float kStateSoundWindow = 1.0f;    // seconds the state sound waits for its state
}  // namespace

HOST_REGISTER_COMPONENT(LineRemovalEvent, 0) {
    HOST_FIELD(t, eventType);
    HOST_FIELD(t, rigidList);
    HOST_FIELD(t, invisibleWall);
    HOST_FIELD(t, cage);
    HOST_FIELD(t, objectsWithAnimator);
    HOST_FIELD(t, animationName);
    HOST_FIELD(t, sfxSource);
    HOST_FIELD(t, animationSFX);
    HOST_FIELD(t, sfxOnState);
    HOST_FIELD(t, sfxDelay);
    HOST_FIELD(t, animationSFXVolume);
    HOST_FIELD(t, loopArea);
    HOST_FIELD(t, loopSource);
    HOST_FIELD(t, loopClip);
    HOST_FIELD(t, fadeInTime);
    HOST_FIELD(t, fadeOutTime);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, loopMaxVolume);
    HOST_FIELD(t, cageMoveSFXSource);
    HOST_FIELD(t, cageMoveClip);
    HOST_FIELD(t, cageMoveVolume);
    HOST_FIELD(t, cageMoveFadeIn);
    HOST_FIELD(t, cageMoveFadeOut);
    HOST_FIELD(t, _playerInside);
    t.Operation("OnPlayerEnterArea", &LineRemovalEvent::OnPlayerEnterArea);
    t.Operation("OnPlayerExitArea", &LineRemovalEvent::OnPlayerExitArea);
}

HOST_REGISTER_COMPONENT(LoopTrigger, 0) {
    HOST_FIELD(t, owner);
    HOST_FIELD(t, playerTag);
}

// ---- shared pieces ------------------------------------------------------------------------------------

namespace line_removal {

// Null entries count as demolished. An empty list is therefore complete from the start, and the
// next demolition of any body, listed or not, sets off the outcome.
bool AllDemolished(const std::vector<Ref<BreakableBody>>& bodies) {
    for (const Ref<BreakableBody>& ref : bodies) {
        const BreakableBody* body = ref.Get();
        if (body && !body->demolished()) return false;
    }
    return true;
}

// The fade starts from the volume the source has at that moment, so one that replaces an
// interrupted fade continues without a jump. The source is looked up again at each write because
// it may be destroyed meanwhile.
Routine CoFade(Ref<AudioSource> source, float to, float duration) {
    AudioSource* src = source.Get();
    if (!src) co_return;
    Tween fade;
    fade.duration = duration;
    fade.shortest = fade::kShortestFade;
    fade.write = [source, from = src->volume(), to](float k, bool atEnd) {
        AudioSource* s = source.Get();
        if (!s) return false;
        s->SetVolume(TweenValue(from, to, k, atEnd));
        return true;
    };
    co_await RunTween(std::move(fade));
}

// Can be called repeatedly on the same area: existing components are reused and only their
// settings are written again. The body is kinematic and without gravity so that physics does not
// carry the area away.
void EnsureTriggerArea(SceneObject& area) {
    Collider* c = area.GetComponent<Collider>();
    if (!c) c = area.AddComponent<BoxCollider>();
    c->SetTrigger(true);
    RigidBody* rb = area.GetComponent<RigidBody>();
    if (!rb) rb = area.AddComponent<RigidBody>();
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
}

Routine FadeWithCurrentAnimation(Ref<Animator> animator) {
    Animator* anim = animator.Get();
    if (!anim) co_return;
    // 1. The sprites under the animated object, collected once.
    fade::CollectOptions only;
    only.groups = false;
    only.graphics = false;
    fade::FadeTargets sprites = fade::CollectFadeTargets(&anim->object(), only);
    // Without sprites the routine ends here, so the animated object is not destroyed either.
    if (sprites.sprites.empty()) co_return;
    // 2. A frame later the new state is the current one.
    co_await NextFrame();
    if (!(anim = animator.Get())) co_return;
    // 3. Its length at the animator's speed.
    // 4. Full alpha for the first 85 %, then down to 0 over the last 15 %; 5. then gone.
    Tween hold;
    // A state of length 2 at speed -0.5 lasts 4 seconds. The absolute value covers reversed
    // playback, and the floor avoids dividing by zero when the speed is 0.
    hold.duration = anim->CurrentState(0).length / std::max(std::fabs(anim->speed), 0.0001f);
    hold.writeBeforeAdvance = true;
    hold.write = [&sprites](float k, bool atEnd) {
        // Halfway through the last part, at k = 0.925, alpha is 1 - 0.075 / 0.15 = 0.5. The end is
        // written as exactly 0.
        const float alpha = atEnd ? 0.0f
                            : k < kAnimatedFullShare ? 1.0f
                                                     : 1.0f - (k - kAnimatedFullShare) / (1.0f - kAnimatedFullShare);
        sprites.SetAll(alpha);
        return true;
    };
    co_await RunTween(std::move(hold));
    // Looked up again, since the animator may have gone during the tween.
    if ((anim = animator.Get())) Destroy(&anim->object());
}

}  // namespace line_removal

// ---- listening ----------------------------------------------------------------------------------------

bool LineRemovalEvent::AllDemolished() const { return line_removal::AllDemolished(rigidList); }

void LineRemovalEvent::OnEnable() { AddHandler(); }
void LineRemovalEvent::OnDisable() { RemoveHandler(); }

void LineRemovalEvent::AddHandler() {
    // A nonzero id means subscribed; the test keeps a second call from adding another handler that
    // could no longer be removed.
    if (_handler) return;
    _handler = line_removal::Subscribe(this, eventType, &LineRemovalEvent::DestroyInvisibleWall, &LineRemovalEvent::DropCage,
                                       &LineRemovalEvent::PlayAnimation);
}

void LineRemovalEvent::RemoveHandler() {
    if (!_handler) return;
    BreakableBody::AnyDemolished().Remove(_handler);
    _handler = 0;
}

// ---- the three outcomes ---------------------------------------------------------------------------------

void LineRemovalEvent::DestroyInvisibleWall(BreakableBody&) {
    if (!AllDemolished()) return;
    SceneObject* wall = invisibleWall.Get();
    if (!wall) return;  // without a wall the handler stays
    wall->SetActive(false);
    RemoveHandler();
}

void LineRemovalEvent::DropCage(BreakableBody&) {
    if (!AllDemolished()) return;
    if (!cage) return;  // without a cage the handler stays
    StartRoutine(CoDropCage());
    // Unsubscribing at once, while the cage is still moving, keeps a later demolition from
    // starting a second drop.
    RemoveHandler();
}

void LineRemovalEvent::PlayAnimation(BreakableBody&) {
    if (!AllDemolished()) return;
    // 1. The ambient loop goes quiet.
    if (AudioSource* loop = loopSource.Get(); loop && loop->isPlaying()) StartLoopFade(0.0f, fadeOutTime);
    // 2. Every animator plays the state from its start, fades with it and may sound at a state.
    for (const Ref<Animator>& ref : objectsWithAnimator) {
        Animator* anim = ref.Get();
        if (!anim) continue;
        anim->Play(animationName, 0, 0.0f);
        // Each animator gets its own routine, so states of different length or speed fade and end
        // independently. It must start after Play, because it reads the length of the current
        // state one frame later.
        StartRoutine(line_removal::FadeWithCurrentAnimation(anim));
        if (sfxSource && animationSFX) StartRoutine(PlaySfxWhenState(anim, sfxOnState, sfxDelay));
    }
    // 3. Done for good.
    RemoveHandler();
}

// The steps run one after another: with a fade-in of 0.5 seconds the cage starts to move after
// about 0.5 and arrives after about 2.5. Without a source or clip the drop begins immediately.
Routine LineRemovalEvent::CoDropCage() {
    // 1. The move sound fades in before the cage moves.
    Ref<AudioSource> sound = cageMoveSFXSource;
    if (AudioSource* src = sound.Get(); src && cageMoveClip) {
        src->SetClip(cageMoveClip);
        src->SetLoop(true);
        // Silent before Play, so that the loop is not heard at its old volume before the fade
        // begins.
        src->SetVolume(0.0f);
        src->Play();
        co_await line_removal::CoFade(sound, std::clamp(cageMoveVolume, 0.0f, kVolumeCap),
                                      std::max(cageMoveFadeIn, kCageSoundShortest));
    }
    // 2. Three units straight down in two seconds; it stops in the step that reaches them.
    if (Transform* c = cage.Get()) {
        Tween drop;
        drop.duration = kCageDropSeconds;
        drop.endOnArrival = true;
        // Each position is computed from the starting point, not added to the last one, so frame
        // times cannot change the total distance: k = 0.5 is 1.5 units down.
        drop.write = [cageRef = cage, p0 = c->position()](float k, bool) {
            Transform* t = cageRef.Get();
            if (!t) return false;
            t->SetPosition(p0 + Vector3{0, -kCageDrop, 0} * k);
            return true;
        };
        co_await RunTween(std::move(drop));
    }
    // 3. The move sound fades out and stops.
    if (AudioSource* src = sound.Get(); src && src->isPlaying()) {
        co_await line_removal::CoFade(sound, 0.0f, std::max(cageMoveFadeOut, kCageSoundShortest));
        if ((src = sound.Get())) {
            src->Stop();
            src->SetClip(nullptr);
        }
    }
}

// The state name is taken by value because the routine outlives the call that started it. The
// first frame is skipped to let Play take effect.
Routine LineRemovalEvent::PlaySfxWhenState(Ref<Animator> animator, std::string stateName, float delay) {
    co_await NextFrame();
    // If the state does not turn up within the window, the routine ends without a sound. The delay
    // after a match is not counted in the window.
    for (float waited = 0.0f; waited <= kStateSoundWindow; waited += Time::FrameTime()) {
        Animator* anim = animator.Get();
        if (!anim) co_return;
        if (anim->CurrentState(0).IsName(stateName)) {
            if (delay > 0.0f) co_await WaitSeconds(delay);
            if (AudioSource* src = sfxSource.Get(); src && animationSFX) src->PlayOneShot(animationSFX, animationSFXVolume);
            co_return;
        }
        co_await NextFrame();
    }
}

// ---- the ambient loop -----------------------------------------------------------------------------------

void LineRemovalEvent::OnBeforeFirstFrame() {
    for (AudioSource* src : {sfxSource.Get(), cageMoveSFXSource.Get()}) {
        if (!src) continue;
        src->SetPlayOnCreation(false);
        src->SetClip(nullptr);
    }
    if (AudioSource* loop = loopSource.Get(); loop && loopClip) {
        loop->SetClip(loopClip);
        loop->SetLoop(true);
        loop->SetVolume(0.0f);
        // The loop keeps playing silently from the start; entering the area only raises its
        // volume, so it is heard from wherever it has got to.
        if (!loop->isPlaying()) loop->Play();
    }
    if (SceneObject* area = loopArea.Get()) {
        line_removal::EnsureTriggerArea(*area);
        LoopTrigger* trigger = area->GetComponent<LoopTrigger>();
        if (!trigger) trigger = area->AddComponent<LoopTrigger>();
        trigger->Init(this, playerTag);
    }
}

void LineRemovalEvent::OnFrame() {
    // Outside the area and between fades the loop is held silent.
    if (_playerInside || _loopFadeCo.IsRunning()) return;
    if (AudioSource* loop = loopSource.Get()) loop->SetVolume(0.0f);
}

void LineRemovalEvent::OnPlayerEnterArea() {
    _playerInside = true;
    StartLoopFade(loopMaxVolume, fadeInTime);
}

void LineRemovalEvent::OnPlayerExitArea() {
    _playerInside = false;
    StartLoopFade(0.0f, fadeOutTime);
}

void LineRemovalEvent::StartLoopFade(float to, float duration) {
    if (!loopSource) return;
    // Two fades at once would overwrite each other's volume, so the old one is stopped first.
    // Leaving when the fade-in has reached 0.4 then fades from 0.4 down to 0.
    if (_loopFadeCo.IsRunning()) StopRoutine(_loopFadeCo);
    _loopFadeCo = StartRoutine(line_removal::CoFade(loopSource, std::clamp(to, 0.0f, kVolumeCap), duration));
}

// ---- the loop area's trigger ------------------------------------------------------------------------------

void LoopTrigger::Init(LineRemovalEvent* ev, const std::string& tag) {
    // A trigger has one owner: if two events share a loop area, the last Init takes it over.
    owner = ev;
    playerTag = tag;
    line_removal::EnsureTriggerArea(object());
}

void LoopTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    if (LineRemovalEvent* ev = owner.Get()) ev->OnPlayerEnterArea();
}

void LoopTrigger::OnTriggerExit(Collider& other) {
    // Colliders are not counted, so the first one with the tag to leave ends the stay, even if
    // another is still inside.
    if (!other.CompareTag(playerTag)) return;
    if (LineRemovalEvent* ev = owner.Get()) ev->OnPlayerExitArea();
}

}  // namespace game
