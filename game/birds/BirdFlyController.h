// A perched bird that takes off when the player (tag `playerTag`) enters its trigger volume: it
// flies along a quadratic curve to the sky (to `skyTarget`, else 12 units straight up) over
// `duration`, turning in its flight direction unless its rotation is locked, then fades its
// sprites out and is destroyed (or deactivated).
#pragma once

#include <string>
#include <vector>

#include "host/anim/Animator.h"
#include "host/core/Component.h"
#include "host/core/Curve.h"
#include "host/physics/Collider.h"
#include "host/render/SpriteRenderer.h"

namespace game {

class BirdFlyController : public host::Component {
    HOST_COMPONENT(BirdFlyController, host::Component)

    host::Ref<host::Animator> anim;
    std::string flyBool = "IsFlying";
    std::string playerTag = "Player";
    host::Ref<host::Collider> triggerZone;
    bool oneShot = true;
    host::Ref<host::Transform> skyTarget;
    float arcHeight = 6.0f;
    float duration = 10.0f;
    host::Curve ease = host::Curve::EaseInOut();
    float fadeOutTime = 0.35f;
    bool destroyOnFinish = true;
    bool disableCollidersOnFly = true;
    bool lockRotation = true;

    // Take-off (once with oneShot).
    void StartFlight();

    void OnCreate() override;
    void OnBeforeFirstFrame() override;
    void OnLateFrame() override;
    void OnTriggerEnter(host::Collider& other) override;

private:
    host::Routine Fly();

    std::vector<host::Ref<host::SpriteRenderer>> sprites;
    bool triggered = false;
    host::Quaternion fixedRot = host::Quaternion::Identity();
};

}  // namespace game
