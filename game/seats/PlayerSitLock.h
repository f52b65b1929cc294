// On the player: walking into a free seat zone sits the character down. The controls are taken
// away, the sit-down animation plays while the character glides onto the seat point, the pose
// settles, and then the story sequence is started by name ("StartSequence" on the slide
// sequence, found by its type name when no component is set). The character never stands up
// again: the sequence leads on to the next scene.
//
// The sit, step by step (SitRoutine):
//   1. busy; the seat is taken;  2. the body is frozen and the colliders switched off;
//   3. the sit-down state plays;  4. wait for it (at most 0.25 s, then the fallback time);
//   5.-6. glide from the current pose to the seat as the state plays;
//   7. exactly on the seat, lifted once when overlapping, cross-fade to the seated pose;
//   8. optionally freeze the seated pose on its last frame;  9. optionally ride the seat;
//   10. seated: constraints freed, colliders back on;  11. no longer busy;
//   12. a pause;  13. the sequence starts.
#pragma once

#include <string>
#include <vector>

#include "host/anim/Animator.h"
#include "host/core/Component.h"
#include "host/core/Layers.h"
#include "host/core/SceneObject.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"

namespace game {

class PlayerController;
class SeatZone;

class PlayerSitLock : public host::Component {
    HOST_COMPONENT(PlayerSitLock, host::Component)

    host::Ref<PlayerController> playerController;  // empty: the one on this object
    host::Ref<host::Animator> anim;                // empty: the first under this object
    std::string sitEnterState = "Sit_Enter";
    std::string sitPostState = "Sit_Post";
    float sitEnterFallback = 0.6f;
    float waitTimeAfterSit = 0.5f;
    bool lockPoseAtEnd = false;
    std::vector<host::Ref<host::Component>> movementToDisable;
    bool followLog = false;
    float uprightLerp = 20.0f;
    float overlapLift = 0.02f;
    host::LayerMask overlapMask = host::LayerMask::All();
    host::Ref<host::SceneObject> sequenceRootToActivate;
    host::Ref<host::Component> sequenceComponent;
    std::string sequenceTypeName = "FiveImagesSequenceWithTextn";
    std::string startMethodName = "StartSequence";

    // Sits down in the zone entered, unless already busy or seated.
    void Sit();
    // Takes the controls away: the controller, the aim line and the listed components.
    void DisablePCNow();
    host::Routine SitRoutine(host::Ref<SeatZone> seat);
    // Activates and starts the sequence; warns once when there is none.
    void TriggerSequence();
    // The registered component type of that name, or null.
    static const host::TypeInfo* FindTypeByName(const std::string& typeName);
    // Lifts the character by |overlapLift| when its capsule overlaps something of another root.
    void TryLiftIfOverlapping();

    bool busy() const { return _busy; }
    bool sitting() const { return _sitting; }

    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

private:
    host::Animator* Anim() const;
    void SetCollidersEnabled(bool on);

    host::Ref<host::RigidBody> rb;
    host::Ref<SeatZone> zone;
    bool _busy = false;
    bool _sitting = false;
    std::vector<host::Ref<host::Collider>> myCols;
};

}  // namespace game
