/*
 * Reveals a crane once and moves it by the player's own displacement in x. OnTriggerEnter latches
 * started, gathers what is to fade, fixes the target in world space and sets two things going side
 * by side: FadeInRoutine for the alpha and OnFrame for the walk. Both test the crane each frame
 * and give up through StopForMissingBird. Arriving ends only the walk; the fade runs on to its own
 * end.
 */
#include "game/birds/BirdCraneSequence.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(BirdCraneSequence, 0) {
    HOST_FIELD(t, bird);
    HOST_FIELD(t, birdAnimator);
    HOST_FIELD(t, includeChildren);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, player);
    HOST_FIELD(t, followPlayerMove);
    HOST_FIELD(t, flipSpriteByX);
    HOST_FIELD(t, targetIsLocal);
    HOST_FIELD(t, targetPosition);
    HOST_FIELD(t, arriveDistance);
    HOST_FIELD(t, targetAlpha);
    HOST_FIELD(t, fadeDuration);
    HOST_FIELD(t, autoDisableWhenTargetGone);
    HOST_FIELD(t, stopWhenTargetInactive);
    HOST_FIELD(t, started);
    HOST_FIELD(t, moving);
    HOST_FIELD(t, worldTarget);
    HOST_FIELD(t, originalScale);
    HOST_FIELD(t, lastPlayerPosition);
    HOST_FIELD(t, srs);
    HOST_FIELD(t, imgs);
    HOST_FIELD(t, cgs);
}

bool BirdCraneSequence::IsTargetValid() const {
    const Transform* b = bird.Get();
    if (!b) return false;
    return !stopWhenTargetInactive || b->object().activeInHierarchy();
}

void BirdCraneSequence::OnCreate() {
    // 1. The crane defaults to this object; it starts invisible.
    if (!bird) bird = &transform();
    if (!IsTargetValid()) return;
    originalScale = bird->localScale();
    Collect();
    SetAlpha(0.0f);
}

void BirdCraneSequence::Collect() {
    // 2. What the fade touches: everything under the crane (inactive included), or only the
    // crane's own sprite, image and group.
    srs.clear();
    imgs.clear();
    cgs.clear();
    if (!IsTargetValid()) return;
    SceneObject& o = bird->object();
    if (includeChildren) {
        for (SpriteRenderer* r : o.GetComponentsInChildren<SpriteRenderer>(true)) srs.emplace_back(r);
        for (UiImage* i : o.GetComponentsInChildren<UiImage>(true)) imgs.emplace_back(i);
        for (CanvasGroup* g : o.GetComponentsInChildren<CanvasGroup>(true)) cgs.emplace_back(g);
    } else {
        if (auto* r = o.GetComponent<SpriteRenderer>()) srs.emplace_back(r);
        if (auto* i = o.GetComponent<UiImage>()) imgs.emplace_back(i);
        if (auto* g = o.GetComponent<CanvasGroup>()) cgs.emplace_back(g);
    }
}

void BirdCraneSequence::SetAlpha(float a) {
    // 3. Colours kept, alpha replaced.
    for (const Ref<SpriteRenderer>& r : srs)
        if (SpriteRenderer* s = r.Get()) s->color.a = a;
    for (const Ref<UiImage>& r : imgs)
        if (UiImage* i = r.Get()) i->color.a = a;
    for (const Ref<CanvasGroup>& r : cgs)
        if (CanvasGroup* g = r.Get()) g->alpha = a;
}

void BirdCraneSequence::StopForMissingBird() {
    moving = false;
    if (autoDisableWhenTargetGone) SetEnabled(false);
}

void BirdCraneSequence::OnTriggerEnter(Collider& other) {
    // 4. Once, when the player comes in.
    if (started || !other.CompareTag(playerTag)) return;
    if (!IsTargetValid()) {
        if (autoDisableWhenTargetGone) SetEnabled(false);
        return;
    }
    started = true;
    if (!player) player = &other.transform();
    // The baseline for the first dx in OnFrame. With a stale value the crane would jump by all the
    // player had moved since.
    lastPlayerPosition = player->position();
    // An inactive crane gets this far only with stopWhenTargetInactive off; otherwise the check
    // above has already returned.
    if (!bird->object().activeSelf()) bird->object().SetActive(true);
    // Gathered anew, so that parts added to the crane since OnCreate fade in as well.
    Collect();
    SetAlpha(0.0f);
    const Transform* parent = bird->parent();
    // Worked out once, so the target stays put if the parent moves later. Local means relative to
    // the crane's parent: under an unrotated, unscaled parent at (10, 0, 0) the default target
    // becomes (10.618, 0, 0). Without a parent, targetPosition is taken as a world position.
    worldTarget = targetIsLocal && parent ? parent->TransformPoint(targetPosition) : targetPosition;
    moving = true;
    StartRoutine(FadeInRoutine());
}

Routine BirdCraneSequence::FadeInRoutine() {
    // 5. Fade in to targetAlpha over fadeDuration.
    float t = 0.0f;
    while (true) {
        if (!IsTargetValid()) {
            StopForMissingBird();
            co_return;
        }
        t += Time::FrameTime();
        // Leaving before the division lets a fadeDuration of 0 go straight to targetAlpha. With 2
        // seconds, t = 0.5 gives a quarter of targetAlpha.
        if (t >= fadeDuration) break;
        SetAlpha(targetAlpha * Clamp01(t / fadeDuration));
        co_await NextFrame();
    }
    SetAlpha(targetAlpha);
}

void BirdCraneSequence::OnFrame() {
    // 6. Walk with the player while walking.
    if (!IsTargetValid()) {
        StopForMissingBird();
        return;
    }
    const Transform* p = player.Get();
    if (!moving || !p) return;
    Animator* anim = birdAnimator.Get();
    if (followPlayerMove) {
        const Vector3 now = p->position();
        const float dx = now.x - lastPlayerPosition.x;
        Vector3 at = bird->position();
        at.x += dx;
        bird->SetPosition(at);
        if (std::fabs(dx) > 0.001f && flipSpriteByX) {
            // The facing is rebuilt from the recorded scale's magnitude, so repeated turns never
            // add up: a recorded x of -2 gives 2 when moving towards positive x and -2 the other
            // way. Steps of 0.001 or less keep the last facing.
            const float sx = std::fabs(originalScale.x);
            bird->SetLocalScale({dx >= 0.0f ? sx : -sx, originalScale.y, originalScale.z});
        }
        // Derived from the step per frame, not from a speed per second: a step of 0.05 gives 0.5.
        if (anim) anim->SetFloat("Speed", std::fabs(dx) * 10.0f);
        lastPlayerPosition = now;
    }
    // The distance includes y and z, which the walk leaves alone, so the crane can arrive only if
    // its offset in those is already within arriveDistance.
    if (Vector3::Distance(bird->position(), worldTarget) <= arriveDistance) {
        moving = false;
        if (anim) anim->SetFloat("Speed", 0.0f);
    }
}

}  // namespace game
