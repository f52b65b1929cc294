/*
 * Each physics step does one of two things with the player's body: below the fall height it moves
 * the body back to the remembered spot, otherwise it may remember the current one. The spot and
 * its flag are registered fields, while the body is looked up when first needed.
 */
#include "game/player/FallCatcher.h"

#include <cmath>

#include "game/player/PlayerController.h"
#include "host/core/Engine.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(FallCatcher, 0) {
    HOST_FIELD(t, player);
    HOST_FIELD(t, fallBelowY);
    HOST_FIELD(t, safeMargin);
    HOST_FIELD(t, probeDepth);
    HOST_FIELD(t, _lastSafe);
    HOST_FIELD(t, _hasSafe);
}

namespace {
// Rays start this far above the feet, so that feet resting on the ground still see it.
constexpr float kProbeLift = 0.1f;
}  // namespace

void FallCatcher::OnCreate() {
    if (!player) player = FindFirst<PlayerController>();
}

// Dereferences the player unchecked, so callers must have made sure there is one.
bool FallCatcher::OnSafeGround(Vector3 feet) const {
    const PlayerController* p = player.Get();
    const float length = kProbeLift + probeDepth;
    // With feet at x = 2 and the default margin, rays start at 1.5, 2 and 2.5 and reach 0.35 down;
    // a single miss rejects the spot.
    for (float dx : {-safeMargin, 0.0f, safeMargin}) {
        const Vector3 from{feet.x + dx, feet.y + kProbeLift, feet.z};
        if (!Physics::Raycast(from, Vector3::Down(), length, p->groundLayer, QueryTriggers::Ignore)) return false;
    }
    return true;
}

void FallCatcher::OnPhysicsStep() {
    PlayerController* p = player.Get();
    if (!p || !p->isActiveAndEnabled()) return;
    if (!body_) {
        RigidBody* found = p->GetComponent<RigidBody>();
        body_ = found ? found : p->object().GetComponentInChildren<RigidBody>(true);
    }
    RigidBody* body = body_.Get();
    if (!body) return;
    const Vector3 at = body->position();
    if (at.y < fallBelowY) {
        // Without a remembered spot the player just keeps falling.
        if (!_hasSafe) return;
        body->SetPosition(_lastSafe);
        body->SetVelocity(Vector3::Zero());
        return;
    }
    // Only a body at rest vertically stands; the feet are the player's ground-check point.
    const Transform* check = p->groundCheckTransform.Get();
    if (!check || std::fabs(body->velocity().y) > 0.05f) return;
    if (OnSafeGround(check->position())) {
        // Stores the body's position, not the feet's, because SetPosition takes the body's.
        _lastSafe = at;
        _hasSafe = true;
    }
}

}  // namespace game
