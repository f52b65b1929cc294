// Catches the player's falls: while the player stands on safe ground (ground under both sides
// of the feet, not at an edge) that spot is remembered; when the player drops below
// `fallBelowY`, it is put back there, standing still. A stand-in for levels without
// checkpoints, so that no fall ends the game.
#pragma once

#include "host/core/Component.h"
#include "host/core/Math.h"

namespace host {
class RigidBody;
}  // namespace host

namespace game {

class PlayerController;

class FallCatcher : public host::Component {
    HOST_COMPONENT(FallCatcher, host::Component)

    host::Ref<PlayerController> player;  // the first player controller when empty
    float fallBelowY = -3.0f;            // a player below this height has fallen
    float safeMargin = 0.5f;             // ground must reach this far to both sides of the feet
    float probeDepth = 0.25f;            // how far below the feet the ground may be

    // Where the player stood last on safe ground.
    bool hasSafeGround() const { return _hasSafe; }
    host::Vector3 lastSafeGround() const { return _lastSafe; }

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    bool OnSafeGround(host::Vector3 feet) const;

    host::Vector3 _lastSafe;
    bool _hasSafe = false;
    host::Ref<host::RigidBody> body_;  // the player's body, found once
};

}  // namespace game
