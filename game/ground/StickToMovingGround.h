// The simple rider: every physics step it looks for a MovingPlatform in a small sphere at its
// feet and moves its rigid body by that platform's velocity (measured at the last frame) times
// the physics step.
#pragma once

#include <vector>

#include "game/ground/MovingPlatform.h"
#include "host/core/Component.h"
#include "host/core/Layers.h"

namespace host {
class RigidBody;
class Collider;
}  // namespace host

namespace game {

class StickToMovingGround : public host::Component {
    HOST_COMPONENT(StickToMovingGround, host::Component)

    host::Ref<host::RigidBody> rb;
    host::LayerMask groundMask{};
    float groundCheckRadius = 0.1f;
    float groundCheckOffset = 0.05f;
    host::Ref<host::Transform> groundCheck;

    MovingPlatform* currentPlatform() const { return _currentPlatform.Get(); }

    void OnPhysicsStep() override;

private:
    host::Ref<MovingPlatform> _currentPlatform;
    std::vector<host::Collider*> _hits;  // reused by every probe
};

}  // namespace game
