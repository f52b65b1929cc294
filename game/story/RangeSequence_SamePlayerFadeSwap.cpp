/*
 * Runs a scripted story beat that starts when the player enters a trigger volume or when End is
 * called. End locks the player and starts Run, which slides and fades out the moving objects one
 * by one, dims the player, switches the pose near the lowest alpha, brings the player back up and
 * then wakes the next sequence. The lock lives in static members, so all instances share it: one
 * instance takes it, and every instance's OnFrame helps to hold it. The run never releases it; the
 * shared state is cleared only by ResetStatics or a change of active scene.
 */
#include "game/story/RangeSequence_SamePlayerFadeSwap.h"

#include <algorithm>

#include "game/fade/FadeToolkit.h"
#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/core/Math.h"
#include "host/core/Tween.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/physics/RigidBody2D.h"

namespace game {

using namespace host;
using Swap = RangeSequence_SamePlayerFadeSwap;

bool Swap::s_GlobalHardLockActive = false;
Ref<PlayerController> Swap::s_Player;
RoutineHandle Swap::s_EnforceLoop;
// Keeps the one-time part of the lock from being applied again when another call or another
// instance takes the lock.
bool Swap::s_PlayerComponentsDisabled = false;

HOST_REGISTER_COMPONENT(RangeSequence_SamePlayerFadeSwap, RangeSequence_SamePlayerFadeSwap::kPriority) {
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, rangeObjects);
    HOST_FIELD(t, playerRoot);
    HOST_FIELD(t, playerAnimator);
    HOST_FIELD(t, anim_FinStand1);
    HOST_FIELD(t, anim_FinStand2);
    HOST_FIELD(t, moveScriptsToDisable);
    HOST_FIELD(t, fadeOutDuration);
    HOST_FIELD(t, fadeInDuration);
    HOST_FIELD(t, extraDestroyOnE);
    HOST_FIELD(t, movingObjects);
    HOST_FIELD(t, targetPoint);
    HOST_FIELD(t, useLocalMove);
    HOST_FIELD(t, moveDurationPerObj);
    HOST_FIELD(t, fadeDurationPerObj);
    HOST_FIELD(t, useDirectTargetPosition);
    HOST_FIELD(t, directTargetPosition);
    HOST_FIELD(t, forceMaterialTransparentIfNeeded);
    HOST_FIELD(t, switchAtAlpha);
    HOST_FIELD(t, anim2CrossFade);
    HOST_FIELD(t, fadeCurve);
    HOST_FIELD(t, minAlphaFloor);
    HOST_FIELD(t, floorHold);
    HOST_FIELD(t, nextSequence);
    HOST_FIELD(t, startNextOnComplete);
    HOST_FIELD(t, playerRef);
    HOST_FIELD(t, switchSFXSource);
    HOST_FIELD(t, switchSFX);
    HOST_FIELD(t, switchSFXVolume);
    HOST_FIELD(t, switchSFXDelay);
    HOST_FIELD(t, buttonsToDisableInThisScene);
    HOST_FIELD(t, imagesToDisableInThisScene);
    HOST_FIELD(t, started);
    HOST_FIELD(t, insideCount);
    HOST_FIELD(t, _playerInRange);
    t.Operation("End", &Swap::End);
    t.Static("s_GlobalHardLockActive", &Swap::s_GlobalHardLockActive);
    t.Static("s_Player", &Swap::s_Player);
    t.Static("s_PlayerComponentsDisabled", &Swap::s_PlayerComponentsDisabled);
}

namespace {
// The shortest player fade and the shortest per-object slide and fade.
constexpr float kShortestPlayerFade = 0.05f;
constexpr float kShortestObjectStep = 0.01f;

// Eases with zero slope at both ends, so a slide starts and stops softly. For k = 0.5 it gives
// 0.125 * (0.5 * (3 - 15) + 10) = 0.5; for k = 0.25 only about 0.10. Expects k within 0 to 1.
float SmootherStep(float k) { return k * k * k * (k * (6.0f * k - 15.0f) + 10.0f); }
}  // namespace

void Swap::ResetStatics() {
    // The loop has to be stopped before the handle is overwritten below, since the handle is the
    // only means kept here of reaching it.
    s_EnforceLoop.Stop();
    s_GlobalHardLockActive = false;
    s_Player.Reset(nullptr);
    s_EnforceLoop = {};
    s_PlayerComponentsDisabled = false;
}

// ---- lifecycle ---------------------------------------------------------------------------------------

void Swap::OnCreate() {
    // The range objects stay hidden until the player is inside the volume.
    SetRangeObjectsActive(false);
    if (AudioSource* src = switchSFXSource.Get()) {
        src->SetPlayOnCreation(false);
        // With no clip of its own the source sounds only through PlayOneShot, which is handed
        // switchSFX explicitly.
        src->SetClip(nullptr);
    }
    // A new active scene starts without the lock.
    _sceneChange = Engine::Current().activeSceneChanged.Add([this](Scene*, Scene&) {
        s_GlobalHardLockActive = false;
        s_Player.Reset(nullptr);
        s_EnforceLoop = {};
        // Clearing this lets the next player bound get the one-time lock in full; left true,
        // ApplyOneTimeHardLock would return early.
        s_PlayerComponentsDisabled = false;
        _playerInRange.Reset(nullptr);
    });
}

// The handler captures this, so it must be gone before the component is.
void Swap::OnDestroy() { Engine::Current().activeSceneChanged.Remove(_sceneChange); }

void Swap::OnFrame() {
    if (!s_GlobalHardLockActive) return;
    // The reference is looked up again only once it no longer points to a living player.
    if (!s_Player) s_Player.Reset(FindPlayer());
    EnforceHardLockNow();
}

// The player seen in the volume wins, then the assigned one; the scene-wide search is the last
// resort.
PlayerController* Swap::FindPlayer() const {
    if (PlayerController* p = _playerInRange.Get()) return p;
    if (PlayerController* p = playerRef.Get()) return p;
    return Engine::Current().FindFirst<PlayerController>(true);
}

// ---- the volume --------------------------------------------------------------------------------------

void Swap::OnTriggerEnter(Collider& other) {
    if (!other.object().CompareTag(playerTag)) return;
    // Counts colliders, not players. A player with two tagged colliders takes the count to 1 and
    // then 2, and the objects are shown only on the first step; they are hidden again when both
    // have left.
    insideCount += 1;
    if (insideCount == 1) SetRangeObjectsActive(true);
    if (!_playerInRange) _playerInRange.Reset(other.GetComponentInParent<PlayerController>(true));
    // Later entries still show the range objects but do not start the run again.
    if (!started) End();
}

void Swap::OnTriggerExit(Collider& other) {
    if (!other.object().CompareTag(playerTag)) return;
    // An exit without a counted entry leaves the count at 0; a negative count would keep the next
    // entry from reaching 1 and showing the objects.
    insideCount = std::max(insideCount - 1, 0);
    if (insideCount == 0) {
        SetRangeObjectsActive(false);
        _playerInRange.Reset(nullptr);
    }
}

void Swap::SetRangeObjectsActive(bool on) {
    // Walks backwards because dead entries are erased on the way: removing index 1 of three shifts
    // only index 2, which has already been handled.
    for (size_t i = rangeObjects.size(); i-- > 0;) {
        if (SceneObject* o = rangeObjects[i].Get()) {
            o->SetActive(on);
        } else {
            rangeObjects.erase(rangeObjects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Swap::End() {
    // The test of started is made by the trigger, not here, so a direct call always begins a run.
    // The buttons and images below are switched off even when no player is found, and nothing here
    // switches them on again.
    ForceHardLockNowAndBindPlayer();
    for (const Ref<UiButton>& b : buttonsToDisableInThisScene)
        if (UiButton* button = b.Get()) button->SetEnabled(false);
    for (const Ref<UiImage>& i : imagesToDisableInThisScene)
        if (UiImage* image = i.Get()) image->SetEnabled(false);
    started = true;  // set again by Run; an entry in the same step must not start a second run
    StartRoutine(Run());
}

// ---- the hard lock -----------------------------------------------------------------------------------

void Swap::ForceHardLockNowAndBindPlayer() {
    // Called by both End and Run, so it must bear repetition: the component part is guarded by a
    // flag and the loop by its handle. Without a player it returns before the lock flag is set,
    // and the run goes on unlocked.
    s_Player.Reset(FindPlayer());
    PlayerController* player = s_Player.Get();
    if (!player) return;
    s_GlobalHardLockActive = true;
    player->LockMovement(true);
    player->LockJump(true);
    ApplyOneTimeHardLock();
    EnforceHardLockNow();
    // The handle is static, so one loop serves all instances. It runs on the component that
    // started it, which therefore has to be active and enabled.
    if (!s_EnforceLoop.IsRunning() && isActiveAndEnabled()) s_EnforceLoop = StartRoutine(EnforceLoop());
}

void Swap::ApplyOneTimeHardLock() {
    PlayerController* player = s_Player.Get();
    if (!player || s_PlayerComponentsDisabled) return;
    SceneObject& root = player->object();
    player->SetEnabled(false);
    for (const Ref<Component>& c : moveScriptsToDisable)
        if (Component* comp = c.Get()) comp->SetEnabled(false);
    for (RigidBody* body : root.GetComponentsInChildren<RigidBody>(true)) {
        // Motion is cleared first and then the body is made kinematic and frozen, so no leftover
        // speed remains with it.
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
        body->SetKinematic(true);
        body->SetConstraints(RigidBody::kFreezeAll);
    }
    for (RigidBody2D* body : root.GetComponentsInChildren<RigidBody2D>(true)) {
        body->SetVelocity(Vector2::Zero());
        body->SetAngularVelocity(0.0f);
        body->SetSimulated(false);
    }
    for (CharacterController* cc : root.GetComponentsInChildren<CharacterController>(true)) cc->SetEnabled(false);
    // With root motion on, the poses played during the run could shift the player despite the
    // frozen bodies.
    for (Animator* a : root.GetComponentsInChildren<Animator>(true)) a->applyRootMotion = false;
    s_PlayerComponentsDisabled = true;
}

// The repeated part of the lock, cheap enough for each frame: it clears speed only on bodies of
// the player's own object, while child bodies are covered by the one-time part. Does nothing
// without the lock or a player.
void Swap::EnforceHardLockNow() {
    PlayerController* player = s_Player.Get();
    if (!s_GlobalHardLockActive || !player) return;
    if (RigidBody* body = player->object().GetComponent<RigidBody>()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
    if (RigidBody2D* body = player->object().GetComponent<RigidBody2D>()) {
        body->SetVelocity(Vector2::Zero());
        body->SetAngularVelocity(0.0f);
    }
}

Routine Swap::EnforceLoop() {
    // Clears speed twice per pass, once after the next frame begins and once at its end, to catch
    // motion added in between. Ends by itself when the flag is cleared or the player is gone.
    while (s_GlobalHardLockActive && s_Player) {
        EnforceHardLockNow();
        co_await NextFrame();
        EnforceHardLockNow();
        co_await EndOfFrame();
    }
    s_EnforceLoop = {};
}

// ---- the run -----------------------------------------------------------------------------------------

Vector3 Swap::ResolveTargetPosition() const {
    const Transform* target = targetPoint.Get();
    // The direct position also serves when no target is set. The caller applies the result in
    // local or world space according to useLocalMove, so a direct position must be given in that
    // same space, and a local target is measured from the target's own parent.
    if (useDirectTargetPosition || !target) return directTargetPosition;
    return useLocalMove ? target->localPosition() : target->position();
}

Routine Swap::Run() {
    // 1. The lock again, the extra object gone, the first pose.
    started = true;
    ForceHardLockNowAndBindPlayer();
    if (SceneObject* extra = extraDestroyOnE.Get()) Destroy(extra);
    if (Animator* a = playerAnimator.Get(); a && !anim_FinStand1.empty())
        a->CrossFadeInFixedTime(anim_FinStand1, 0.1f, 0);

    // 2. The moving objects, one after another: slide to the target, then fade out and go.
    for (size_t i = 0; i < movingObjects.size(); ++i) {
        // A Ref is held rather than a pointer because the object may be destroyed while the
        // routine waits; it is resolved anew after each wait.
        Ref<Transform> moving = movingObjects[i];
        Transform* m = moving.Get();
        if (!m) continue;
        const Vector3 start = useLocalMove ? m->localPosition() : m->position();
        // Read once per object, so a target that moves during a slide is not followed until the
        // next object starts.
        const Vector3 target = ResolveTargetPosition();
        const float duration = std::max(moveDurationPerObj, kShortestObjectStep);
        const bool local = useLocalMove;
        float elapsed = 0.0f;
        while (elapsed < duration) {
            // Time is added before the position is set, so the first step already moves. With a
            // duration of 0.01 and a frame of 0.016, the clamp gives 1 and the object arrives in a
            // single step.
            elapsed += Time::FrameTime();
            const float f = SmootherStep(Clamp01(elapsed / duration));
            m = moving.Get();
            // Leaves only the slide; the check after the loop then skips to the next object.
            if (!m) break;
            const Vector3 p = start + (target - start) * f;
            local ? m->SetLocalPosition(p) : m->SetPosition(p);
            EnforceHardLockNow();
            co_await NextFrame();
        }
        m = moving.Get();
        if (!m) continue;
        local ? m->SetLocalPosition(target) : m->SetPosition(target);
        // Awaited, so the next object starts to move only after this one has faded and been
        // destroyed.
        co_await FadeObject(Ref<SceneObject>(&m->object()), 1.0f, 0.0f, fadeDurationPerObj, true);
    }

    // 3. The player swap.
    co_await FadeOutSwitchToAnim2ThenFadeIn();

    // 4. The next story step. The lock stays.
    if (!startNextOnComplete) co_return;
    PinholeInlineSequence* next = nextSequence.Get();
    if (!next) {
        next = Engine::Current().FindFirst<PinholeInlineSequence>(true);
        // A sequence found by search is kept, so the field shows which one was started.
        nextSequence.Reset(next);
    }
    if (next) {
        if (!next->object().activeSelf()) next->object().SetActive(true);
        if (!next->enabled()) next->SetEnabled(true);
    }
}

namespace {
fade::CollectOptions SwapTargets(bool allowSwitch) {
    // Materials (switched to transparent where allowed), sprites and canvas groups.
    fade::CollectOptions o;
    o.includeChildren = true;
    o.groups = true;
    o.graphics = false;
    o.sprites = true;
    o.materials = true;
    o.switchMaterials = true;
    o.materialFade.allowTransparentSwitch = allowSwitch;
    o.materialFade.pipelineBySurfaceProperty = true;
    return o;
}
}  // namespace

Routine Swap::FadeObject(Ref<SceneObject> obj, float from, float to, float duration, bool destroyAtEnd) {
    SceneObject* o = obj.Get();
    if (!o) co_return;
    // Targets are gathered once, before the first step, so children added during the fade are not
    // included.
    fade::FadeTargets targets = fade::CollectFadeTargets(o, SwapTargets(forceMaterialTransparentIfNeeded));
    duration = std::max(duration, kShortestObjectStep);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += Time::FrameTime();
        targets.SetAll(from + (to - from) * Clamp01(elapsed / duration));
        EnforceHardLockNow();
        co_await NextFrame();
    }
    targets.SetAll(to);
    if (destroyAtEnd) {
        // The final alpha gets a frame before the object goes, and the reference is checked again
        // because something else may have destroyed it in that time.
        co_await NextFrame();
        if (SceneObject* still = obj.Get()) Destroy(still);
    }
}

void Swap::PlaySwitchSound() {
    AudioSource* src = switchSFXSource.Get();
    if (src && switchSFX) src->PlayOneShot(switchSFX, Clamp(switchSFXVolume, 0.0f, 5.0f));
}

Routine Swap::PlaySwitchSFXDelayed(float delay) {
    co_await WaitSeconds(delay);
    PlaySwitchSound();
}

Routine Swap::FadeOutSwitchToAnim2ThenFadeIn() {
    // 1. Nothing to fade without the player's visual root.
    SceneObject* root = playerRoot.Get();
    // This skips the second pose and its sound as well; Run still carries on to the next story
    // step.
    if (!root) co_return;

    // 2. The curve (an ease-in-out for good when it has no keys), the targets, the switch level.
    if (fadeCurve.keys.empty()) fadeCurve = Curve::EaseInOut();
    fade::FadeTargets targets = fade::CollectFadeTargets(root, SwapTargets(forceMaterialTransparentIfNeeded));
    const float floor = Clamp01(minAlphaFloor);
    // Alpha is not meant to drop below the floor, so a lower switch level is raised to it: with a
    // floor of 0.2 and a setting of 0.1, the switch happens at 0.2.
    const float switchLevel = std::max(Clamp01(switchAtAlpha), floor);
    bool switched = false;
    auto eased = [this](float elapsed, float duration) {
        return Clamp01(fadeCurve.Evaluate(Clamp01(elapsed / duration)));
    };

    // 3. Down to the floor; the second pose (and its sound) at the switch level.
    const float outSeconds = std::max(fadeOutDuration, kShortestPlayerFade);
    float elapsed = 0.0f;
    while (elapsed < outSeconds) {
        elapsed += Time::FrameTime();
        // Runs from 1 to the floor: with a floor of 0.2 and an eased value of 0.5, alpha is 1 -
        // 0.8 * 0.5 = 0.6.
        const float alpha = 1.0f + (floor - 1.0f) * eased(elapsed, outSeconds);
        targets.SetAll(alpha);
        if (!switched && alpha <= switchLevel) {
            if (Animator* a = playerAnimator.Get(); a && !anim_FinStand2.empty())
                a->CrossFadeInFixedTime(anim_FinStand2, std::max(anim2CrossFade, 0.0f), 0);
            if (switchSFXSource && switchSFX) {
                if (switchSFXDelay > 0.0f) {
                    // Started on its own and not awaited, so the fade continues while the sound
                    // waits.
                    StartRoutine(PlaySwitchSFXDelayed(switchSFXDelay));
                } else {
                    PlaySwitchSound();
                }
            }
            // Set even when there was no animator or sound, so the switch is tried once per fade.
            switched = true;
        }
        EnforceHardLockNow();
        co_await NextFrame();
    }

    // 4. The floor, held a while.
    targets.SetAll(floor);
    // This routine does not enforce the lock while it waits here; OnFrame and the enforce loop
    // cover the gap.
    if (floorHold > 0.0f) co_await WaitSeconds(floorHold);

    // 5.-6. Back up to full opacity.
    const float inSeconds = std::max(fadeInDuration, kShortestPlayerFade);
    elapsed = 0.0f;
    while (elapsed < inSeconds) {
        elapsed += Time::FrameTime();
        targets.SetAll(floor + (1.0f - floor) * eased(elapsed, inSeconds));
        EnforceHardLockNow();
        co_await NextFrame();
    }
    targets.SetAll(1.0f);
}

}  // namespace game
