/*
 * Reacts once to the player entering a trigger: popup, one-shot sound and camera shake start
 * together, and a coroutine then lowers an object. The coroutine runs its three stages in
 * sequence, loop sound in, movement, loop sound out, each waiting for the one before. The sound
 * stages share CoFade and are skipped when no source or clip is set, so the movement does not
 * depend on them.
 */
#include "game/menus/ShowPopupWindow.h"

#include <algorithm>

#include "game/camera/CameraShake.h"
#include "game/fade/FadeTimes.h"
#include "host/core/Log.h"
#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/core/Tween.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

namespace {
constexpr float kMaxVolume = 5.0f;
}  // namespace

HOST_REGISTER_COMPONENT(ShowPopupWindow, 0) {
    HOST_FIELD(t, popupWindowObject);
    HOST_FIELD(t, objectToDrop);
    HOST_FIELD(t, objectTargetPosition);
    HOST_FIELD(t, sfxSource);
    HOST_FIELD(t, popupSFX);
    HOST_FIELD(t, popupSFXVolume);
    HOST_FIELD(t, dropLoopSource);
    HOST_FIELD(t, dropLoopClip);
    HOST_FIELD(t, dropLoopVolume);
    HOST_FIELD(t, dropFadeIn);
    HOST_FIELD(t, dropFadeOut);
    HOST_FIELD(t, dropSpatialBlend);
    HOST_FIELD(t, hasSeenPopup);
}

void ShowPopupWindow::OnCreate() {
    // Only a warning: the component stays enabled, and the same test in OnTriggerEnter turns each
    // entry away.
    if (!popupWindowObject || !objectToDrop)
        Log::Warning("[ShowPopupWindow] " + Log::Quote(object().name()) +
                     " needs popupWindowObject and objectToDrop; it shows nothing.");
    // 1. The sources play only when told to.
    if (AudioSource* s = sfxSource.Get()) {
        s->SetPlayOnCreation(false);
        s->SetClip(nullptr);
    }
    if (AudioSource* s = dropLoopSource.Get()) {
        s->SetPlayOnCreation(false);
        s->SetClip(nullptr);
        s->SetLoop(true);
        s->SetSpatialBlend(dropSpatialBlend);
    }
}

void ShowPopupWindow::OnTriggerEnter(Collider& other) {
    // 2. The player's first entry.
    if (!other.CompareTag("Player") || hasSeenPopup) return;
    // Tested before `hasSeenPopup` is set, so an entry with a missing reference does not use up
    // the single showing.
    if (!popupWindowObject || !objectToDrop) return;
    popupWindowObject->SetActive(true);
    hasSeenPopup = true;
    if (AudioSource* s = sfxSource.Get(); s && popupSFX) s->PlayOneShot(popupSFX, popupSFXVolume);
    if (CameraShake* shake = CameraShake::instance()) shake->StartCameraShake();
    StartRoutine(DropObject());
}

Routine ShowPopupWindow::DropObject() {
    // 1. The loop fades in.
    if (AudioSource* s = dropLoopSource.Get(); s && dropLoopClip) {
        s->SetClip(dropLoopClip);
        s->SetLoop(true);
        s->SetSpatialBlend(dropSpatialBlend);
        // Silent before Play, so the loop does not start with a burst at its old volume.
        s->SetVolume(0.0f);
        s->Play();
        // Awaited, so the object starts to move only when the loop has reached its volume. A
        // `dropLoopVolume` of 7 is limited to 5.
        co_await CoFade(dropLoopSource, Clamp(dropLoopVolume, 0.0f, kMaxVolume),
                        std::max(dropFadeIn, fade::kShortestFade));
    }
    // 2. The object moves to its place over 2 seconds of game time.
    if (Transform* drop = objectToDrop.Get()) {
        // The start is read after the sound fade, so a move made meanwhile is respected. Positions
        // are local: the target is relative to the object's parent.
        const Vector3 p0 = drop->localPosition();
        const Vector3 target = objectTargetPosition;
        Ref<Transform> moved = objectToDrop;
        Tween move;
        move.duration = kDropSeconds;
        move.timeBase = TimeBase::Game;
        move.write = [moved, p0, target](float k, bool atEnd) {
            Transform* tr = moved.Get();
            if (!tr) return false;
            // 3. Exactly the target at the end.
            tr->SetLocalPosition(atEnd ? target : p0 + (target - p0) * k);
            return true;
        };
        co_await RunTween(std::move(move));
    }
    // 4. The loop fades out and stops.
    if (AudioSource* s = dropLoopSource.Get(); s && s->isPlaying()) {
        co_await CoFade(dropLoopSource, 0.0f, std::max(dropFadeOut, fade::kShortestFade));
        // Asked again after the wait, since the source may have gone during the fade. Clearing the
        // clip puts it back as OnCreate left it.
        if (AudioSource* still = dropLoopSource.Get()) {
            still->Stop();
            still->SetClip(nullptr);
        }
    }
}

Routine ShowPopupWindow::CoFade(Ref<AudioSource> src, float to, float seconds) {
    AudioSource* s = src.Get();
    if (!s) co_return;
    // Taken once at the start, so the fade runs from whatever volume the source has then; the fade
    // out therefore needs no knowledge of the fade in.
    const float from = s->volume();
    Tween fade;
    fade.duration = std::max(seconds, fade::kShortestFade);
    fade.timeBase = TimeBase::Game;
    fade.write = [src, from, to](float k, bool atEnd) {
        AudioSource* a = src.Get();
        if (!a) return false;
        a->SetVolume(TweenValue(from, to, k, atEnd));
        return true;
    };
    co_await RunTween(std::move(fade));
}

}  // namespace game
