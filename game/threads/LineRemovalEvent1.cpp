/*
 * Waits until every listed breakable body is demolished, then carries out one outcome: hides a
 * wall, lowers a cage with a fading sound, or plays an animator state and fades the objects out.
 * One handler, picked by eventType before the first frame, subscribes to the global demolition
 * notification and tests the list again on each call. A handler that has done its work removes
 * itself; the wall and cage handlers stay subscribed while their target is missing. The shared
 * steps come from line_removal, and the longer ones run as routines.
 */
#include "game/threads/LineRemovalEvent1.h"

#include <algorithm>

#include "game/fade/FadeTimes.h"
#include "host/core/Engine.h"
#include "host/core/Transform.h"
#include "host/core/Tween.h"

namespace game {

using namespace host;

namespace {
// Upper bound for cageMoveVolume: a set 8 becomes 5 and a set -1 becomes 0 before the fade takes
// it as its target.
constexpr float kVolumeCap = 5.0f;
}  // namespace

HOST_REGISTER_COMPONENT(LineRemovalEvent1, 0) {
    HOST_FIELD(t, eventType);
    HOST_FIELD(t, rigidList);
    HOST_FIELD(t, invisibleWall);
    HOST_FIELD(t, cage);
    HOST_FIELD(t, objectsWithAnimator);
    HOST_FIELD(t, animationName);
    HOST_FIELD(t, dropOffset);
    HOST_FIELD(t, dropTime);
    HOST_FIELD(t, cageMoveSFXSource);
    HOST_FIELD(t, cageMoveClip);
    HOST_FIELD(t, cageMoveVolume);
    HOST_FIELD(t, cageFadeIn);
    HOST_FIELD(t, cageFadeOut);
    HOST_FIELD(t, cageSpatialBlend);
}

bool LineRemovalEvent1::AllDemolished() const { return line_removal::AllDemolished(rigidList); }

// The source is emptied here and holds no clip until CoDropCage gives it one. The subscription is
// made once, so a later change of eventType does not change the handler.
void LineRemovalEvent1::OnBeforeFirstFrame() {
    if (AudioSource* src = cageMoveSFXSource.Get()) {
        src->SetPlayOnCreation(false);
        src->SetClip(nullptr);
        src->SetLoop(true);
        src->SetSpatialBlend(cageSpatialBlend);
    }
    _handler = line_removal::Subscribe(this, eventType, &LineRemovalEvent1::DestroyInvisibleWall, &LineRemovalEvent1::DropCage,
                                       &LineRemovalEvent1::PlayAnimation);
}

// Disabling leaves the handler in place; a component that is gone can no longer be called.
void LineRemovalEvent1::OnDestroy() { RemoveHandler(); }

void LineRemovalEvent1::RemoveHandler() {
    if (!_handler) return;
    BreakableBody::AnyDemolished().Remove(_handler);
    _handler = 0;
}

void LineRemovalEvent1::DestroyInvisibleWall(BreakableBody&) {
    if (!AllDemolished()) return;
    SceneObject* wall = invisibleWall.Get();
    if (!wall) return;
    wall->SetActive(false);
    RemoveHandler();
}

void LineRemovalEvent1::DropCage(BreakableBody&) {
    if (!AllDemolished()) return;
    if (!cage) return;
    // A disabled component cannot run the drop; it keeps listening until it can.
    if (!isActiveAndEnabled()) return;
    StartRoutine(CoDropCage());
    RemoveHandler();
}

void LineRemovalEvent1::PlayAnimation(BreakableBody&) {
    if (!AllDemolished()) return;
    for (const Ref<Animator>& ref : objectsWithAnimator) {
        Animator* anim = ref.Get();
        if (!anim) continue;
        // The state starts before the fade routine, which times itself on the state just played.
        // While this component is disabled the state still plays, but no fade runs and the object
        // stays.
        anim->Play(animationName, 0, 0.0f);
        if (isActiveAndEnabled()) StartRoutine(line_removal::FadeWithCurrentAnimation(anim));
    }
    RemoveHandler();
}

Routine LineRemovalEvent1::CoDropCage() {
    // 1. The move sound, on the set source or else on the cage's own, fades in first.
    Ref<AudioSource> sound;
    if (cageMoveClip) {
        AudioSource* src = cageMoveSFXSource.Get();
        if (!src) {
            if (Transform* c = cage.Get()) {
                src = c->object().GetComponent<AudioSource>();
                if (!src) src = c->object().AddComponent<AudioSource>();
                src->SetPlayOnCreation(false);
                src->SetLoop(true);
                src->SetSpatialBlend(cageSpatialBlend);
            }
        }
        if (src) {
            sound = src;
            src->SetClip(cageMoveClip);
            src->SetVolume(0.0f);
            src->SetSpatialBlend(cageSpatialBlend);
            src->SetLoop(true);
            src->Play();
            co_await line_removal::CoFade(sound, std::clamp(cageMoveVolume, 0.0f, kVolumeCap),
                                          std::max(cageFadeIn, fade::kShortestFade));
        }
    }
    // 2. By dropOffset over dropTime seconds: each step places the cage, then its time runs.
    if (Transform* c = cage.Get()) {
        Tween drop;
        drop.duration = dropTime;
        drop.writeBeforeAdvance = true;
        // The start is captured once and each step is measured from it, so rounding does not add
        // up: with the default offset of (0, -3, 0), k = 0.5 puts the cage 1.5 units below p0. The
        // cage is looked up on each step because it may go away during the drop.
        drop.write = [cageRef = cage, p0 = c->position(), offset = dropOffset](float k, bool) {
            Transform* t = cageRef.Get();
            if (!t) return false;
            t->SetPosition(p0 + offset * k);
            return true;
        };
        co_await RunTween(std::move(drop));
    }
    // 3. The sound fades out and stops.
    if (AudioSource* src = sound.Get(); src && src->isPlaying()) {
        co_await line_removal::CoFade(sound, 0.0f, std::max(cageFadeOut, fade::kShortestFade));
        if ((src = sound.Get())) {
            src->Stop();
            src->SetClip(nullptr);
        }
    }
}

}  // namespace game
