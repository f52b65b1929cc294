// Internal to host/physics: calling the physics hooks of an object's components, shared by the
// 3D and 2D worlds.
#pragma once

#include <cstddef>

#include "host/core/SceneObject.h"

namespace host::physics_detail {

// Whether an object hears physics calls: active, not waiting for destruction, and not in the
// scene being unloaded.
inline bool Hears(const SceneObject& o, const Scene* unloading) {
    return o.activeInHierarchy() && !o.destroyPending() && (!unloading || o.scene() != unloading);
}

// Calls fn on every enabled component of the object while alive() holds, tolerating changes made
// by the calls themselves (components added, the object switched off or destroyed, the pair
// ended).
template <typename Alive, typename Fn>
void DeliverTo(SceneObject& o, const Scene* unloading, Alive& alive, Fn&& fn) {
    if (!Hears(o, unloading)) return;
    Ref<SceneObject> ref(&o);
    for (size_t i = 0;; ++i) {
        SceneObject* obj = ref.Get();
        if (!obj || i >= obj->components().size() || !alive()) return;
        Component* c = obj->components()[i].get();
        if (c->isActiveAndEnabled()) fn(*c);
    }
}

// One side of a pair: the collider's object, then its body's object when that is another one.
template <typename ColliderT, typename Alive, typename Fn>
void DeliverSide(ColliderT& self, const Scene* unloading, Alive& alive, Fn&& fn) {
    SceneObject& o = self.object();
    auto* body = self.attachedBody();
    Ref<SceneObject> bodyObject(body && &body->object() != &o ? &body->object() : nullptr);
    DeliverTo(o, unloading, alive, fn);
    if (SceneObject* bo = bodyObject.Get()) DeliverTo(*bo, unloading, alive, fn);
}

}  // namespace host::physics_detail
