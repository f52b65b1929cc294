/*
 * Takes a bird from its perch along a curve, fades its sprites and removes it. The trigger
 * callback and the registered operation both go through StartFlight, which latches triggered,
 * switches the animation and colliders and starts Fly. Fly then sets the position each frame until
 * the curve ends. OnLateFrame has the last word on rotation: with lockRotation it overwrites the
 * turn that Fly makes.
 */
#include "game/birds/BirdFlyController.h"

#include <algorithm>

#include "host/core/Engine.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(BirdFlyController, 0) {
    HOST_FIELD(t, anim);
    HOST_FIELD(t, flyBool);
    HOST_FIELD(t, playerTag);
    HOST_FIELD(t, triggerZone);
    HOST_FIELD(t, oneShot);
    HOST_FIELD(t, skyTarget);
    HOST_FIELD(t, arcHeight);
    HOST_FIELD(t, duration);
    HOST_FIELD(t, ease);
    HOST_FIELD(t, fadeOutTime);
    HOST_FIELD(t, destroyOnFinish);
    HOST_FIELD(t, disableCollidersOnFly);
    HOST_FIELD(t, sprites);
    HOST_FIELD(t, triggered);
    HOST_FIELD(t, lockRotation);
    HOST_FIELD(t, fixedRot);
    t.Operation("StartFlight", &BirdFlyController::StartFlight);
}

void BirdFlyController::OnCreate() {
    // An easing curve needs two keys at least.
    if (ease.keys.size() <= 1) ease = Curve::EaseInOut();
    if (!triggerZone) triggerZone = GetComponent<Collider>();
    // Gathered once, inactive children included; sprites added later take no part in the fade.
    sprites.clear();
    for (SpriteRenderer* s : object().GetComponentsInChildren<SpriteRenderer>(true)) sprites.emplace_back(s);
}

void BirdFlyController::OnBeforeFirstFrame() { fixedRot = transform().rotation(); }

void BirdFlyController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    if (oneShot && triggered) return;
    StartFlight();
}

void BirdFlyController::StartFlight() {
    // Tested here as well as in the trigger callback, because the registered operation calls this
    // method directly.
    if (oneShot && triggered) return;
    triggered = true;
    if (Animator* a = anim.Get()) a->SetBool(flyBool, true);
    if (disableCollidersOnFly)
        for (Collider* c : object().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
    StartRoutine(Fly());
}

Routine BirdFlyController::Fly() {
    // A quadratic curve from the perch through a control point arcHeight above the midpoint.
    const Vector3 p0 = transform().position();
    const Vector3 p1 = skyTarget ? skyTarget->position() : p0 + Vector3{0.0f, 12.0f, 0.0f};
    // The curve bends towards this point without reaching it: halfway it is half of arcHeight
    // above the straight line. From a perch at the origin with the defaults, m is (0, 12, 0) and
    // the bird is at (0, 9, 0) when k is 0.5.
    const Vector3 m = (p0 + p1) * 0.5f + Vector3{0.0f, arcHeight, 0.0f};
    float u = 0.0f;
    while (true) {
        const float dt = Time::FrameTime();
        // The floor on duration prevents a division by zero. u may pass 1 on the last step, hence
        // the clamp before the curve is evaluated.
        u += dt / std::max(duration, 0.01f);
        const float k = Clamp01(ease.Evaluate(Clamp01(u)));
        const Vector3 a = Vector3::LerpUnclamped(p0, m, k);
        const Vector3 b = Vector3::LerpUnclamped(m, p1, k);
        transform().SetPosition(Vector3::LerpUnclamped(a, b, k));
        // Turn towards the horizontal direction of flight.
        const Vector3 d = b - a;
        if (d.SqrLength() > 0.0001f && d.x * d.x + d.z * d.z > 0.0001f) {
            const Quaternion look = Quaternion::LookRotation({d.x, 0.0f, d.z}, Vector3::Up());
            transform().SetRotation(Quaternion::Slerp(transform().rotation(), look, dt * 6.0f));
        }
        const bool reached = u >= 1.0f;
        co_await NextFrame();
        // Leaving only after the wait lets the end point stand for one frame before the fade
        // begins.
        if (reached) break;
    }
    // The sprites fade out and switch off; then the bird goes.
    if (fadeOutTime > 0.0f && !sprites.empty()) {
        std::vector<Color> colours;
        colours.reserve(sprites.size());
        // A sprite that is gone still gets an entry, since the fade pairs the two lists by index.
        for (const Ref<SpriteRenderer>& r : sprites) colours.push_back(r ? r->color : Color::White());
        float t = 0.0f;
        while (t < fadeOutTime) {
            t += Time::FrameTime();
            const float alpha = 1.0f - Clamp01(t / fadeOutTime);
            for (size_t i = 0; i < sprites.size(); ++i)
                if (SpriteRenderer* s = sprites[i].Get()) s->color = {colours[i].r, colours[i].g, colours[i].b, alpha};
            co_await NextFrame();
        }
        for (const Ref<SpriteRenderer>& r : sprites) {
            if (SpriteRenderer* s = r.Get()) {
                s->color.a = 0.0f;
                s->SetEnabled(false);
            }
        }
    }
    if (destroyOnFinish) Destroy(&object());
    else object().SetActive(false);
}

void BirdFlyController::OnLateFrame() {
    // After every other update: a locked bird keeps the rotation it had before its first frame.
    if (lockRotation) transform().SetRotation(fixedRot);
}

}  // namespace game
