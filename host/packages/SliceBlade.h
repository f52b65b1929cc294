// The slicing blade of the fracture stand-in: while it and its collider are enabled, every
// breakable body on one of its sliceable layers that the collider touches (trigger overlap or
// solid contact, as the physics world reports them) is demolished, cut at the blade's position.
// The breakable body is looked up on the touched collider's object, then on its attached rigid
// body's object; the layer tested is the breakable body's object's. Each cut raises `onSlice`
// (a cut sound, for example).
//
// A blade that a finger drags jumps from where it was drawn last frame to where it is now; a
// thread between the two places is never touched by the collider itself. `SliceAlong` cuts
// whatever a sphere swept along that segment crosses, so a fast swipe cuts like a slow one.
#pragma once

#include "host/core/Component.h"
#include "host/core/Layers.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"
#include "host/core/SceneEvent.h"

namespace host {

class BreakableBody;
class Collider;

class SliceBlade : public Component {
    HOST_COMPONENT(SliceBlade, Component)

    LayerMask sliceableLayers = LayerMask::All();
    SceneEvent onSlice;

    // Demolishes the breakable body behind `other` when it may be sliced; true when it was.
    bool TrySlice(Collider& other);
    // Slices every breakable body that a sphere of `radius` crosses moving from `from` to `to`
    // (triggers included), each cut at the point of the segment nearest to it; returns how many
    // were cut.
    int SliceAlong(Vector3 from, Vector3 to, float radius);

    void OnTriggerEnter(Collider& other) override { TrySlice(other); }
    void OnTriggerStay(Collider& other) override { TrySlice(other); }
    void OnContactStart(const Contact& contact) override;
    void OnContactStay(const Contact& contact) override;

private:
    bool TrySliceAt(Collider& other, Vector3 at);
};

}  // namespace host
