/*
 * Turns the first matching trigger contact into a single run of fades. Both trigger callbacks
 * apply the same tag test and end in TryStart, which lets one call through and starts Run. Run
 * decides whether the targets fade side by side or in turn, and FadeOutOne fades the sprites of
 * one target and then removes it.
 */
#include "game/story/FadeOutOnTriggerMulti.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/core/Math.h"
#include "host/core/Tween.h"
#include "host/physics/Collider.h"
#include "host/physics/Collider2D.h"
#include "host/render/SpriteRenderer.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(FadeOutOnTriggerMulti, 0) {
    HOST_FIELD(t, targets);
    HOST_FIELD(t, requiredTag);
    HOST_FIELD(t, fadeDuration);
    HOST_FIELD(t, startDelay);
    HOST_FIELD(t, staggerBetweenTargets);
    HOST_FIELD(t, destroyAfter);
    HOST_FIELD(t, _started);
    t.Operation("TryStart", &FadeOutOnTriggerMulti::TryStart);
}

void FadeOutOnTriggerMulti::OnTriggerEnter(Collider& other) {
    if (requiredTag.empty() || other.CompareTag(requiredTag)) TryStart();
}

void FadeOutOnTriggerMulti::OnTriggerEnter2D(Collider2D& other) {
    if (requiredTag.empty() || other.CompareTag(requiredTag)) TryStart();
}

void FadeOutOnTriggerMulti::TryStart() {
    if (_started) return;
    // Set before the routine starts, so a second collider that enters during startDelay does not
    // start another run.
    _started = true;
    StartRoutine(Run());
}

Routine FadeOutOnTriggerMulti::Run() {
    if (startDelay > 0.0f) co_await WaitSeconds(startDelay);

    // A negative stagger does not count as zero: the targets then fade one after another, with no
    // pause after a set one.
    if (Approximately(staggerBetweenTargets, 0.0f)) {
        // All together: one fade per set target, and the run ends once all have.
        std::vector<Routine> fades;
        fades.reserve(targets.size());
        for (const Ref<SceneObject>& target : targets)
            if (target) fades.push_back(FadeOutOne(target, nullptr));
        if (!fades.empty()) co_await WaitForAll(*this, std::move(fades));
        co_return;
    }
    // One after another; a missing entry still costs its pause.
    const std::vector<Ref<SceneObject>> list = targets;
    // Walks a copy, since a change to targets during one of the waits could invalidate the
    // iteration.
    for (const Ref<SceneObject>& entry : list) {
        if (!entry) {
            co_await WaitSeconds(staggerBetweenTargets);
            continue;
        }
        co_await FadeOutOne(entry, nullptr);
        if (staggerBetweenTargets > 0.0f) co_await WaitSeconds(staggerBetweenTargets);
    }
}

Routine FadeOutOnTriggerMulti::FadeOutOne(Ref<SceneObject> go, std::function<void()> onDone) {
    if (!go) {
        if (onDone) onDone();
        co_return;
    }
    struct Faded {
        Ref<SpriteRenderer> sprite;
        float start;
    };
    std::vector<Faded> sprites;
    for (SpriteRenderer* sr : go->GetComponentsInChildren<SpriteRenderer>(true)) sprites.push_back({sr, sr->color.a});
    // A target without sprites skips the tween and is removed at once.
    if (!sprites.empty()) {
        // Linear on game time, each sprite from its own alpha down to 0.
        Tween fade;
        fade.duration = fadeDuration;
        // The capture by reference holds because sprites lives in this routine, which stays
        // suspended until the tween ends. A sprite that starts at 0.8 has 0.8 × 0.75 = 0.6 at k =
        // 0.25.
        fade.write = [&sprites](float k, bool atEnd) {
            for (const Faded& f : sprites)
                if (SpriteRenderer* sr = f.sprite.Get()) sr->color.a = atEnd ? 0.0f : f.start * (1.0f - k);
            return true;
        };
        co_await RunTween(std::move(fade));
    }
    if (SceneObject* o = go.Get()) {
        if (destroyAfter) {
            host::Destroy(o);
        } else {
            // The sprites keep alpha 0, so activating the object again does not by itself make
            // them visible.
            o->SetActive(false);
        }
    }
    if (onDone) onDone();
}

}  // namespace game
