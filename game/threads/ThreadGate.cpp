/*
 * Climbs from the hit object through its parents and returns the nearest matching gate, or null
 * when nothing was hit or none matches.
 */
#include "game/threads/ThreadGate.h"

#include "host/core/SceneObject.h"
#include "host/core/Transform.h"

namespace game {

HOST_REGISTER_COMPONENT(ThreadGate, 0) { HOST_FIELD(t, type); }

ThreadGate* ThreadGate::Find(host::SceneObject* hit, ThreadGateType type, const ThreadGate* expected) {
    for (host::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        for (ThreadGate* gate : t->object().GetComponents<ThreadGate>()) {
            if (gate->type != type) continue;
            // Another gate of this type does not end the climb.
            if (expected && gate != expected) continue;
            return gate;
        }
    }
    return nullptr;
}

}  // namespace game
