// The scissor blade's cut trigger: a press of the primary pointer button while a cuttable
// collider is inside the blade's volume asks the player for the cut sound.
#pragma once

#include <memory>

#include "host/audio/AudioClip.h"
#include "host/core/Component.h"
#include "host/core/Layers.h"

namespace game {

class PlayerController;

class ScissorBladeTrigger : public host::Component {
    HOST_COMPONENT(ScissorBladeTrigger, host::Component)

    host::LayerMask cuttableMask;
    host::Ref<PlayerController> owner;
    std::shared_ptr<host::AudioClip> overrideCutClip;
    float cutCooldown = 0.05f;

    void OnTriggerStay(host::Collider& other) override;

private:
    float lastCutTime = -999.0f;
};

}  // namespace game
