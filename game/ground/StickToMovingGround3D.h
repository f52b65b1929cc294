// A rider on moving ground. Every physics step it probes the ground under its check point (and
// under both sides of its body's footprint) and,
// while that ground is a platform (the root of the hit collider's body, carrying `platformTag`),
// moves its own rigid body along with the platform's displacement since the previous step and
// keeps it pressed onto the surface. The first step on a new platform only remembers where the
// platform is; the platform's depth motion is never followed.
#pragma once

#include <string>

#include "host/core/Component.h"
#include "host/core/Layers.h"
#include "host/core/Math.h"
#include "host/physics/PhysicsTypes.h"

namespace host {
class Collider;
class RigidBody;
}

namespace game {

class StickToMovingGround3D : public host::Component {
    HOST_COMPONENT(StickToMovingGround3D, host::Component)

    host::Ref<host::Transform> groundCheck;
    float probeUp = 0.15f;
    float probeDown = 0.6f;
    float groundSkin = 0.02f;
    host::LayerMask groundMask{};
    std::string platformTag = "MovingPlatform";
    bool inheritHorizontal = true;
    bool inheritVertical = true;
    bool inheritRotation = false;
    bool followShake = true;
    float velSmooth = 0.5f;
    // The side probes of the footprint lie this far inside the edges of the body's solid
    // collider (world units): the outer strip of a box is not where its feet are. The default
    // puts them under the middle of the player's boots (a box 0.7 wide, boots 0.14 either side
    // of its middle).
    float footInset = 0.2f;

    // The transform of the first rigid body on `t`'s object or its parents, else `t`'s root.
    host::Transform* GetPlatformRoot(host::Transform& t) const;
    void ClearPlatform();

    host::Transform* currentPlatform() const { return _currPlat.Get(); }
    host::Vector3 platformVelocity() const { return _platVel; }

    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    // The highest surface found under one or more points, and the platform it belongs to.
    struct Probe {
        host::RaycastHit hit;
        host::Transform* platform = nullptr;
        bool found = false;
    };
    void ProbeAt(host::Vector3 at, Probe& probe) const;
    // The body's own solid collider, whose width is the footprint probed; none: the check
    // point alone.
    const host::Collider* FootprintCollider() const;

    host::Ref<host::RigidBody> _rb;
    host::Ref<host::Transform> _currPlat;
    host::Vector3 _platPrevPos{};
    host::Vector3 _platVel{};
    host::Quaternion _platPrevRot = host::Quaternion::Identity();
};

}  // namespace game
