// Internal to host/physics: calling the physics hooks of an object's components, shared by the
// 3D and 2D worlds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/core/SceneObject.h"

namespace host::physics_detail {

// Whether an object hears physics calls: active, not waiting for destruction, and not in the
// scene being unloaded.
inline bool Hears(const SceneObject& o, const Scene* unloading) {
    return o.activeInHierarchy() && !o.destroyPending() && (!unloading || o.scene() != unloading);
}

// The repeated calls that some component of the object overrides, as StayHooks bits.
enum StayHooks : uint8_t { kHearsContactStay = 1, kHearsTriggerStay = 2, kHearsTriggerStay2D = 4 };
inline uint8_t StayHooksOf(const SceneObject& o) {
    uint8_t bits = 0;
    for (const auto& c : o.components()) {
        const TypeInfo& t = c->Type();
        if (t.hasContactStay) bits |= kHearsContactStay;
        if (t.hasTriggerStay) bits |= kHearsTriggerStay;
        if (t.hasTriggerStay2D) bits |= kHearsTriggerStay2D;
    }
    return bits;
}

// The stay hooks overridden on a collider's side of a pair (its object and its body's object),
// kept in the collider's record until a component joins or leaves any object, or the collider
// moves to another body (Attach clears `hooksSeen`).
template <typename Rec>
[[gnu::noinline]] uint8_t RefreshStayHooks(Rec& r) {
    r.hooks = StayHooksOf(*r.object);
    if (r.body && r.body->object != r.object) r.hooks |= StayHooksOf(*r.body->object);
    r.hooksSeen = SceneObject::componentChanges();
    return r.hooks;
}
template <typename Rec>
inline uint8_t SideStayHooks(Rec& r) {
    return r.hooksSeen == SceneObject::componentChanges() ? r.hooks : RefreshStayHooks(r);
}

// Calls fn on every enabled component of the object while alive() holds, tolerating changes made
// by the calls themselves (components added, the object switched off or destroyed, the pair
// ended). `removals` counts the world's removals: while it stands still the object cannot have
// been deleted, so the handle is resolved again only after it moved.
template <typename Alive, typename Fn>
void DeliverTo(SceneObject& o, const Scene* unloading, const uint32_t& removals, Alive& alive, Fn&& fn) {
    if (!Hears(o, unloading)) return;
    Ref<SceneObject> ref(&o);
    SceneObject* obj = &o;
    uint32_t seen = removals;
    for (size_t i = 0;; ++i) {
        if (removals != seen) {
            seen = removals;
            obj = ref.Get();
            if (!obj) return;
        }
        if (i >= obj->components().size() || !alive()) return;
        Component* c = obj->components()[i].get();
        if (c->isActiveAndEnabled()) fn(*c);
    }
}

// One side of a pair: the collider's object, then its body's object when that is another one.
// `body` is the collider's attached body as collected with the event; it is asked for again
// when something was removed since.
template <typename ColliderT, typename BodyT, typename Alive, typename Fn>
void DeliverSide(ColliderT& self, BodyT* body, uint32_t epoch, const Scene* unloading, const uint32_t& removals,
                 Alive& alive, Fn&& fn) {
    SceneObject& o = self.object();
    if (removals != epoch) body = self.attachedBody();
    SceneObject* bodyObject = body && &body->object() != &o ? &body->object() : nullptr;
    Ref<SceneObject> bodyRef(bodyObject);
    const uint32_t seen = removals;
    DeliverTo(o, unloading, removals, alive, fn);
    if (!bodyObject) return;
    if (removals != seen) bodyObject = bodyRef.Get();
    if (bodyObject && alive()) DeliverTo(*bodyObject, unloading, removals, alive, fn);
}

}  // namespace host::physics_detail
