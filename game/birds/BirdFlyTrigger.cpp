/*
 * Plays an animator state when the player enters and fades the bird's sprites over that state's
 * length. The 3D and 2D callbacks and the registered operation meet in TryRun, which holds the
 * oneShot latch and starts FlyAndFade. That routine sets no position itself; it changes the
 * sprites' alpha and finally destroys or deactivates birdRoot. References are fetched again after
 * waits, as their objects may have gone meanwhile.
 */
#include "game/birds/BirdFlyTrigger.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/render/SpriteRenderer.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(BirdFlyTrigger, 0) {
    HOST_FIELD(t, birdAnimator);
    HOST_FIELD(t, flyStateName);
    HOST_FIELD(t, birdRoot);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, oneShot);
    HOST_FIELD(t, fadeStartAt);
    HOST_FIELD(t, destroyAfter);
    HOST_FIELD(t, sfxSource);
    HOST_FIELD(t, flySFX);
    HOST_FIELD(t, flySFXVolume);
    HOST_FIELD(t, _triggered);
    t.Operation("TryRun", &BirdFlyTrigger::TryRun);
}

void BirdFlyTrigger::OnTriggerEnter(Collider& other) {
    if (enabled() && other.CompareTag(playerTag)) TryRun();
}

void BirdFlyTrigger::OnTriggerEnter2D(Collider2D& other) {
    if (enabled() && other.CompareTag(playerTag)) TryRun();
}

void BirdFlyTrigger::TryRun() {
    if (oneShot && _triggered) return;
    // Latched before the routine runs, so an attempt that ends early for want of an animator still
    // counts as the one shot.
    _triggered = true;
    StartRoutine(FlyAndFade());
}

Routine BirdFlyTrigger::FlyAndFade() {
    // 1. The fly state from its start; it is current after one frame.
    Animator* anim = birdAnimator.Get();
    if (!anim) co_return;
    if (!birdRoot) birdRoot = &anim->object();
    anim->Play(flyStateName, 0, 0.0f);
    co_await NextFrame();
    // 2. The take-off sound, now that the state has started.
    if (AudioSource* s = sfxSource.Get(); s && flySFX) {
        s->SetPlayOnCreation(false);
        s->SetClip(nullptr);
        s->PlayOneShot(flySFX, flySFXVolume);
    }
    // 3. The state's length in seconds at the animator's speed.
    float length = 0.0f;
    // A state of 2 seconds at speed 0.5 takes 4. The absolute value allows for a negative speed,
    // and the floor prevents a division by zero. If the animator has gone, length stays 0 and the
    // fade loop is skipped.
    if ((anim = birdAnimator.Get())) length = anim->CurrentState(0).length / std::max(std::fabs(anim->speed), 0.0001f);
    SceneObject* root = birdRoot.Get();
    if (!root) co_return;
    std::vector<Ref<SpriteRenderer>> sprites;
    for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>(true)) sprites.emplace_back(r);
    if (sprites.empty()) co_await WaitSeconds(length);
    // 4. Full alpha until fadeStartAt of the length, then a smooth fade to nothing.
    std::vector<float> alphas;
    alphas.reserve(sprites.size());
    // The 0 for a lost sprite keeps this list in step with sprites.
    for (const Ref<SpriteRenderer>& r : sprites) alphas.push_back(r ? r->color.a : 0.0f);
    const float fadeStart = length * Clamp01(fadeStartAt);
    float t = 0.0f;
    while (t < length) {
        t += Time::FrameTime();
        // With length 4 and fadeStartAt 0.5 the fade starts at 2 seconds; f is about 0.84 at 2.5
        // and 0.5 at 3. It scales the recorded alpha, so a sprite that began at 0.6 is then at
        // 0.3.
        const float f = t <= fadeStart ? 1.0f : 1.0f - SmoothStep(0.0f, 1.0f, Clamp01((t - fadeStart) / (length - fadeStart)));
        for (size_t i = 0; i < sprites.size(); ++i)
            if (SpriteRenderer* s = sprites[i].Get()) s->color.a = f * alphas[i];
        co_await NextFrame();
    }
    // 5. Gone.
    for (const Ref<SpriteRenderer>& r : sprites)
        if (SpriteRenderer* s = r.Get()) s->color.a = 0.0f;
    if ((root = birdRoot.Get())) {
        if (destroyAfter) Destroy(root);
        else root->SetActive(false);
    }
}

}  // namespace game
