/*
 * Pushes rigid bodies that enter a trigger volume, filtered by layer and tag. In continuous mode
 * entry only records the body and OnPhysicsStep does the pushing until exit; otherwise entry
 * pushes once and nothing is recorded.
 */
#include "game/player/WindArea3D.h"

#include <algorithm>

#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"

namespace game {

using namespace host;

HOST_REGISTER_COMPONENT(WindArea3D, 0) {
    HOST_FIELD(t, pushDirection);
    HOST_FIELD(t, force);
    HOST_FIELD(t, continuous);
    HOST_FIELD(t, mode);
    HOST_FIELD(t, requiredTag);
    HOST_FIELD(t, affectedLayers);
    HOST_FIELD(t, _inside);
}

void WindArea3D::OnTriggerEnter(Collider& other) {
    RigidBody* body = other.attachedBody();
    if (!body) return;
    SceneObject& o = body->object();
    if (!affectedLayers.Contains(o.layer())) return;
    // Layer and tag are those of the body's object, not of the collider that entered; an empty
    // requiredTag admits any tag.
    if (!requiredTag.empty() && !o.CompareTag(requiredTag)) return;
    if (continuous) {
        // A set: a body with two colliders in the volume is pushed once per step.
        if (std::none_of(_inside.begin(), _inside.end(), [body](const Ref<RigidBody>& r) { return r.Get() == body; }))
            _inside.emplace_back(body);
    } else {
        body->AddForce(PushVector(), mode);
    }
}

void WindArea3D::OnTriggerExit(Collider& other) {
    RigidBody* body = other.attachedBody();
    if (!body) return;
    std::erase_if(_inside, [body](const Ref<RigidBody>& r) { return r.Get() == body; });
}

void WindArea3D::OnPhysicsStep() {
    if (!continuous) return;
    // Only the direction of pushDirection counts: (-1, 0, 0) and (-3, 0, 0) both give (-50, 0, 0)
    // at force 50.
    const Vector3 push = PushVector();
    for (const Ref<RigidBody>& r : _inside)
        if (RigidBody* body = r.Get()) body->AddForce(push, mode);
    // Drops references whose body is gone, which may never have reported an exit.
    std::erase_if(_inside, [](const Ref<RigidBody>& r) { return !r; });
}

}  // namespace game
