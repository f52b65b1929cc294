// A push volume: bodies inside it are pushed along a direction, every physics step or once on
// entry.
#pragma once

#include <string>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Layers.h"
#include "host/physics/PhysicsTypes.h"
#include "host/physics/RigidBody.h"

namespace game {

class WindArea3D : public host::Component {
    HOST_COMPONENT(WindArea3D, host::Component)

    host::Vector3 pushDirection{-1.0f, 0.0f, 0.0f};
    float force = 50.0f;
    bool continuous = true;
    host::ForceMode mode = host::ForceMode::Acceleration;
    std::string requiredTag;
    host::LayerMask affectedLayers = host::LayerMask::All();

    host::Vector3 PushVector() const { return pushDirection.Normalized() * force; }

    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    void OnPhysicsStep() override;

private:
    std::vector<host::Ref<host::RigidBody>> _inside;  // the bodies in the volume
};

}  // namespace game
