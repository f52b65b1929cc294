// The fracture stand-in: breakable bodies that can be demolished (by a slicing blade or by
// code) into two fragments that fall and vanish.
//
// Demolishing a body, in order: its `demolished` flag is set; the two fragments are made; the
// body's own notification is raised, then the global one (listeners of each in the order they
// were added); then the body's object is deactivated. The object is kept, not destroyed, so
// references to the body stay valid and its flag can be read afterwards.
//
// Fragments: the body's object is cut in two across its longest axis (the axis of its box
// collider, or of a unit box when it has none) at the cut point. Each half is a new object on
// the same layer with the body's world rotation, the box's half as its box collider, a dynamic
// rigid body that starts with the body's velocity plus a push away from the other half, and
// copies of the visual components (every component whose type name ends in "Renderer") of the
// object and of its children. A line on the body's object keeps only the part of its points
// inside the fragment's half, in the fragment's own space, so that it falls with it. Fragments
// are destroyed after `fragmentLifetime` seconds.
#pragma once

#include <vector>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Math.h"
#include "host/core/Reflection.h"

namespace host {

class RigidBody;

class BreakableBody : public Component {
    HOST_COMPONENT(BreakableBody, Component)

    // Held still (its rigid body kinematic) until Activate or a demolition.
    bool startInactive = false;
    // Seconds before the fragments are removed; 0 or less keeps them.
    float fragmentLifetime = 3.0f;
    // Speed at which the two fragments start to move apart.
    float fragmentSeparation = 0.5f;
    bool makeFragments = true;

    bool demolished() const { return demolished_; }
    bool activated() const { return activated_; }
    // The rigid body on the same object, or null.
    RigidBody* rigidBody() const;

    // Raised with the body when it is demolished: this body's listeners, then everyone's.
    Event<BreakableBody&> onDemolished;
    static Event<BreakableBody&>& AnyDemolished();

    // Lets an inactive body move under physics (its rigid body becomes dynamic) and wakes it.
    void Activate();
    // Demolishes the body, cut at its middle or at a world point. Nothing happens when it is
    // already demolished or not enabled on an active object.
    void Demolish();
    void DemolishAt(Vector3 cutPoint);
    // The fragments made by the demolition (empty refs once they are gone).
    const std::vector<Ref<SceneObject>>& fragments() const { return fragments_; }

    void OnCreate() override;

private:
    void MakeFragments(Vector3 cutPoint);

    bool demolished_ = false;
    bool activated_ = false;
    std::vector<Ref<SceneObject>> fragments_;
};

// A piece left by a demolition; removes its object after `lifetime` seconds of game time.
class BreakableFragment : public Component {
    HOST_COMPONENT(BreakableFragment, Component)

    float lifetime = 3.0f;
    float age = 0.0f;

    void OnFrame() override;
};

// Copies every registered field of `from` into `to` (same type): values, assets, curves, lists
// and records; references keep pointing at the same targets. Scene events are left out.
void CopyRegisteredFields(const Component& from, Component& to);

}  // namespace host
