#include "game/ground/StickToMovingGround.h"

#include "host/core/Engine.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/RigidBody.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(StickToMovingGround, 0) {
    HOST_FIELD(t, rb);
    HOST_FIELD(t, groundMask);
    HOST_FIELD(t, groundCheckRadius);
    HOST_FIELD(t, groundCheckOffset);
    HOST_FIELD(t, groundCheck);
    t.Field("currentPlatform", &StickToMovingGround::_currentPlatform);
}

void StickToMovingGround::OnPhysicsStep() {
    RigidBody* body = rb.Get();
    // 1. The check point: the set transform, else the feet of the capsule (or 0.5 below).
    Vector3 check;
    if (const Transform* g = groundCheck.Get()) {
        check = g->position();
    } else {
        const CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
        const float halfHeight = capsule ? capsule->height() * 0.5f : 0.5f;
        const Vector3 from = body ? body->position() : transform().position();
        check = from - Vector3{0.0f, halfHeight - groundCheckOffset, 0.0f};
    }
    // 2. The first MovingPlatform among the colliders there, in the order of the hits.
    _currentPlatform = nullptr;
    const int n = Physics::OverlapSphere(check, groundCheckRadius, _hits, groundMask, QueryTriggers::Ignore);
    for (int i = 0; i < n; ++i) {
        if (auto* p = _hits[static_cast<size_t>(i)]->object().GetComponentInParent<MovingPlatform>()) {
            _currentPlatform = p;
            break;
        }
    }
    // 3. Carried by the platform's last measured velocity.
    if (MovingPlatform* p = _currentPlatform.Get(); p && body) body->MovePosition(body->position() + p->Velocity * Time::PhysicsStep());
}

}  // namespace game
