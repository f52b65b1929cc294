#include "game/player/SpringPlacement.h"

#include <cmath>

#include "host/core/SceneObject.h"
#include "host/core/Transform.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"

namespace game {

using host::Vector3;

namespace {

// The spring's footprint seen from its base (its collider is 0.6 wide, 0.55 tall, standing on the
// base). The test starts 0.1 above the base so that the ground the spring stands on, which the
// base dips into by a few hundredths, never counts as a face.
constexpr float kHalfWidth = 0.3f;
constexpr float kFaceBottom = 0.1f;
constexpr float kFaceTop = 0.55f;
constexpr float kHalfDepth = 0.2f;
// The pull-back walks toward the character in coarse steps, then narrows the last step down.
constexpr float kCoarseStep = 0.1f;
constexpr int kRefineSteps = 6;

bool Blocked(Vector3 base, const host::Transform& character, const host::SceneObject* oldSpring) {
    const Vector3 centre{base.x, base.y + 0.5f * (kFaceBottom + kFaceTop), base.z};
    const Vector3 half{kHalfWidth, 0.5f * (kFaceTop - kFaceBottom), kHalfDepth};
    for (host::Collider* c : host::Physics::OverlapBox(centre, half, host::Quaternion::Identity(),
                                                       host::LayerMask::All(), host::QueryTriggers::Ignore)) {
        if (c->isTrigger()) continue;
        const host::Transform& t = c->transform();
        if (&t == &character || t.IsChildOf(character)) continue;
        if (oldSpring && (&t == &oldSpring->transform() || t.IsChildOf(oldSpring->transform()))) continue;
        return true;
    }
    return false;
}

}  // namespace

std::optional<Vector3> SpringSpot(const host::Transform& character, Vector3 ahead, const host::SceneObject* oldSpring) {
    if (!Blocked(ahead, character, oldSpring)) return ahead;
    const float originX = character.position().x;
    const float offset = ahead.x - originX;  // signed distance ahead of the character
    const float dir = offset < 0.0f ? -1.0f : 1.0f;
    const float reach = std::fabs(offset);
    auto at = [&](float d) { return Vector3{originX + dir * d, ahead.y, ahead.z}; };

    float blocked = reach;
    for (float d = reach - kCoarseStep;; d -= kCoarseStep) {
        if (d < 0.0f) d = 0.0f;
        if (!Blocked(at(d), character, oldSpring)) {
            // Free at d, blocked at `blocked`: narrow down to the spot flush against the face.
            float free = d;
            for (int i = 0; i < kRefineSteps; ++i) {
                const float mid = 0.5f * (free + blocked);
                if (Blocked(at(mid), character, oldSpring)) blocked = mid;
                else free = mid;
            }
            return at(free);
        }
        blocked = d;
        if (d <= 0.0f) return std::nullopt;
    }
}

}  // namespace game
