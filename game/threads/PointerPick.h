// Pointer helpers of the pinholes: which pinhole a pointer release lands on, and where the
// pointer is in the world at a pinhole's depth.
#pragma once

#include "host/core/Layers.h"
#include "host/core/Math.h"
#include "host/core/SceneObject.h"
#include "host/physics/PhysicsTypes.h"

namespace host {
class Camera;
}  // namespace host

namespace game {

// The order in which the pick tries the three ways of finding what is under the pointer.
enum class PickOrder {
    SceneFirst,  // a 3D ray from the main camera, then a 2D point query, then the UI ray cast
    UiFirst,     // the UI ray cast, then the 3D ray, then the 2D point query
};

struct PickRule {
    PickOrder order = PickOrder::SceneFirst;
    host::LayerMask mask = host::LayerMask::All();  // what the 3D ray and the 2D query test
    host::QueryTriggers rayTriggers = host::QueryTriggers::Ignore;  // whether the 3D ray sees triggers
};

// The first object under the screen point `screen` that `accepts` takes (it returns non-null for
// such an object), or null. The 3D ray is 1000 units long from the main camera through the point;
// the 2D query is made at the point's world position at the distance |camera z|; the UI results
// are walked topmost first. A ray or query whose hit `accepts` refuses goes on to the next way.
// Without a main camera only the UI ray cast is tried.
host::Component* PickUnderPointer(host::Vector2 screen, const PickRule& rule,
                                  host::Component* (*accepts)(host::SceneObject&));

// The same, for the first component of type T on the hit object or one of its ancestors
// (inactive ones included).
template <typename T>
T* PickUnderPointer(host::Vector2 screen, const PickRule& rule) {
    return static_cast<T*>(PickUnderPointer(screen, rule, [](host::SceneObject& o) -> host::Component* {
        return o.GetComponentInParent<T>(true);
    }));
}

// The pointer's world point on the plane at depth `z`, seen through `cam` (the result's z is `z`
// exactly): where a pinhole's guide line ends.
host::Vector3 PointerAtDepth(const host::Camera& cam, float z);

}  // namespace game
